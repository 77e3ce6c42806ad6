#include "core/store/helpstore.h"

#include "core/store/database.h"

namespace tavolin {

std::vector<std::string> readHelpLines(Database& db) {
    Statement statement = db.prepare("SELECT \"도움\" FROM \"도움말\" ORDER BY \"번호\"");
    std::vector<std::string> lines;
    while (statement.step())
        lines.push_back(toText(statement.column(0)));
    return lines;
}

} // namespace tavolin
