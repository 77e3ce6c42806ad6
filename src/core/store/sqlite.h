#pragma once
// The SQLite engine behind a Database on a data file. Only the store's own files use it directly, for the
// work that is SQLite's alone (the online backup of a file).

#include "core/store/database.h"

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace tavolin {

std::unique_ptr<DatabaseEngine> openSqlite(const std::string& path, Database::Mode mode);

// The SQLite connection behind `db`; StoreError when `db` is on another engine.
sqlite3* sqliteHandle(Database& db);

// Raises StoreError for `rc` when it is not SQLITE_OK/ROW/DONE; `what` names the action.
void checkSqlite(Database& db, int rc, std::string_view what);

} // namespace tavolin
