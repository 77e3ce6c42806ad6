// The functions of libxlsxwriter that stablexlsx.cpp calls, each handing over to the library loaded at the
// first workbook (loadedlibrary.h): the program does not link it, so a start that writes no workbook
// never loads it nor the compression and crypto libraries it brings.
#include "core/loadedlibrary.h"

#include <xlsxwriter.h>

namespace {

// The library's own function `name`, of the type declared in its header.
template <typename Function> Function* writerFunction(const char* name) {
    return reinterpret_cast<Function*>(
        tavolin::librarySymbol(TAVOLIN_XLSXWRITER_SONAME, tavolin::LibraryKind::System, name));
}

} // namespace

#define TAVOLIN_LOADED(function) writerFunction<decltype(::function)>(#function)

extern "C" {

lxw_workbook* workbook_new(const char* filename) {
    return TAVOLIN_LOADED(workbook_new)(filename);
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    return TAVOLIN_LOADED(workbook_add_worksheet)(workbook, sheetname);
}

lxw_format* workbook_add_format(lxw_workbook* workbook) {
    return TAVOLIN_LOADED(workbook_add_format)(workbook);
}

lxw_error workbook_close(lxw_workbook* workbook) {
    return TAVOLIN_LOADED(workbook_close)(workbook);
}

void format_set_bold(lxw_format* format) {
    TAVOLIN_LOADED(format_set_bold)(format);
}

void format_set_bottom(lxw_format* format, uint8_t style) {
    TAVOLIN_LOADED(format_set_bottom)(format, style);
}

void format_set_num_format(lxw_format* format, const char* num_format) {
    TAVOLIN_LOADED(format_set_num_format)(format, num_format);
}

void format_set_text_wrap(lxw_format* format) {
    TAVOLIN_LOADED(format_set_text_wrap)(format);
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format) {
    return TAVOLIN_LOADED(worksheet_write_string)(worksheet, row, col, string, format);
}

lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format* format) {
    return TAVOLIN_LOADED(worksheet_write_number)(worksheet, row, col, number, format);
}

lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col,
                               double width, lxw_format* format) {
    return TAVOLIN_LOADED(worksheet_set_column)(worksheet, first_col, last_col, width, format);
}

void worksheet_freeze_panes(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col) {
    TAVOLIN_LOADED(worksheet_freeze_panes)(worksheet, row, col);
}

char* lxw_strerror(lxw_error error_num) {
    return TAVOLIN_LOADED(lxw_strerror)(error_num);
}

} // extern "C"
