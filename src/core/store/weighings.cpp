#include "core/store/weighings.h"

#include "core/store/database.h"

#include <cstdio>

namespace tavolin {

void forEachWeighingSince(Database& db, int fromYear,
                          const std::function<void(const StoredWeighing&)>& visit) {
    char year[16];
    std::snprintf(year, sizeof year, "%04d", fromYear);
    Statement select =
        db.prepare("SELECT \"개체\", \"측정일\", \"체중\" FROM \"체중기록\" WHERE \"측정일\" >= ?1 "
                   "ORDER BY \"개체\", \"측정일\", \"번호\"");
    select.bind(1, std::string(year));
    StoredWeighing weighing;
    while (select.step()) {
        weighing.horse = toInt(select.column(0));
        weighing.date = toText(select.column(1));
        weighing.weightKg = toDouble(select.column(2));
        visit(weighing);
    }
}

} // namespace tavolin
