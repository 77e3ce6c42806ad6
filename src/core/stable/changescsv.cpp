#include "core/stable/changescsv.h"

#include "core/csv.h"

namespace tavolin {

std::string changesCsv(const std::vector<ChangeRecord>& oldestFirst) {
    CsvWriter out;
    out.headingLine("일시,사용자,대상,키,내용");
    for (const ChangeRecord& change : oldestFirst) {
        out.text(change.when).text(change.user).text(change.target).text(change.key).text(change.text);
        out.endRow();
    }
    return out.csv();
}

} // namespace tavolin
