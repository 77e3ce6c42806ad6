#pragma once
// The stable's tables, described once: the file's layout and a server's are rendered from this list, the
// migrations add what a version introduced from it, and the checks of an opened file read it.

#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// The SQL dialects the tables are rendered for.
enum class SqlDialect { Sqlite, Postgres };

// Logical column types. Booleans are kept as 0 and 1 on both engines, so that a value reads and binds the
// same everywhere.
enum class ColumnType { Integer, Real, Text, Boolean };

struct ColumnDefinition {
    std::string_view name;
    ColumnType type;
    bool notNull = false;
    const char* defaultValue = nullptr; // an SQL literal both dialects read alike ("0", "''", "'9999-01-01'")
    int since = 1;                      // the layout version that introduced the column
};

struct IndexDefinition {
    const char* name;
    std::vector<const char*> columns;
};

struct TableDefinition {
    const char* name;
    std::vector<ColumnDefinition> columns;
    // The column that is the table's own key, handed out by the engine (AUTOINCREMENT, identity); nullptr
    // when the table has none.
    const char* generatedKey = nullptr;
    // A key made of several columns, when the table has no generated one.
    std::vector<const char*> compositeKey = {};
    std::vector<IndexDefinition> indexes = {};
    int since = 1;
    // Rows kept in the order of the composite key (SQLite's table option for it), for a table read by its
    // key's leading column: a horse's ration is one seek and one run of rows, the stable's one pass, and the
    // file holds no second index of the key.
    bool clustered = false;

    const ColumnDefinition* column(const std::string& name) const;
};

// Every table of the current layout, in creation order.
const std::vector<TableDefinition>& storeTables();

// The table named `name`; throws std::out_of_range for a name that is not one.
const TableDefinition& storeTable(const std::string& name);

// Whether `table` is written only with the rights of the stable's owner: the layout version (by
// migrations) and the change log (by its triggers). On a server a login that edits the stable may read
// these and cannot forge them.
bool ownerWritesOnly(std::string_view table);

// A column's definition as it stands in CREATE TABLE and ALTER TABLE … ADD COLUMN.
std::string columnDefinition(const TableDefinition& table, const ColumnDefinition& column,
                             SqlDialect dialect);

// CREATE TABLE for `table` under the name `as` (the table's own name when empty), then its CREATE INDEX
// statements (only with the table's own name).
std::vector<std::string> createStatements(const TableDefinition& table, SqlDialect dialect,
                                          const std::string& as = {});

} // namespace tavolin
