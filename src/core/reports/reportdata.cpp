#include "core/reports/reportdata.h"

#include "core/store/database.h"

namespace tavolin {

ReportData::ReportData(std::vector<std::string> columns) : m_columns(std::move(columns)) {}

std::optional<std::size_t> ReportData::columnIndex(std::string_view column) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (sameColumnName(m_columns[i], column))
            return i;
    return std::nullopt;
}

void ReportData::addRow(std::vector<Value> values) {
    values.resize(m_columns.size());
    m_rows.push_back(std::move(values));
}

} // namespace tavolin
