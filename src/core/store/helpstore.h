#pragma once
// The help text (도움말), one row per line.

#include <string>
#include <vector>

namespace tavolin {

class Database;

// Every line of table 도움말 (column 도움) in natural order; an empty (null) line reads as "".
// Throws StoreError when the table cannot be read.
std::vector<std::string> readHelpLines(Database& db);

} // namespace tavolin
