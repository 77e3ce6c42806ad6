#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavolin {

class Database;

// Version of the layout, kept in the table 스키마 (and, in a data file, in step in PRAGMA user_version,
// which is where versions before 5 kept it); openStore() migrates older files.
inline constexpr int kSchemaVersion = 7;

// What a migration could not carry over, for the user to hear once.
struct MigrationReport {
    struct DroppedEntries {
        std::int64_t horse = 0;
        std::string name;
        std::string number;
        int entries = 0; // entries of the saved ration that no load could read (see parseRationText)
    };
    std::vector<DroppedEntries> droppedRationEntries;
};

// Creates the tables, with every column of kSchemaVersion, in an empty database.
void createSchema(Database& db);

// Throws StoreError (a Korean sentence) when a table or a column the program uses is missing.
void validateSchema(Database& db);

// Whether openStore gives a stable this connection may not write (a login with only tavolin_reader's
// rights, a data file the user may not write): such a stable is opened for reading only, nothing is
// migrated and its layout must be the program's own.
enum class StoreAccess { WriteRequired, ReadOnlyAllowed };

// Opens the stable's database file, or the stable on a server when `path` is a connection URI (see
// isServerLocation; a server database without a stable is refused: createServerStable makes one, and no
// backup or lock is taken there). A file that does not exist is created with the tables, the
// delivered feed catalogue and the help text; an existing file is checked (a SQLite database, writable,
// every table and column present) and migrated to kSchemaVersion. `beforeMigration`, when given, runs on
// the file after the checks and before any migration (the daily backup, so that it holds the
// file as it was). Throws StoreError with the cause.
// `report`, when given, receives what the migration left out. A stable the connection may not write is
// refused unless `access` allows it (see StoreAccess; Database::isReadOnly() then tells).
std::unique_ptr<Database> openStore(const std::string& path,
                                    const std::function<void(Database&)>& beforeMigration = {},
                                    MigrationReport* report = nullptr,
                                    StoreAccess access = StoreAccess::WriteRequired);

// Makes a stable in the empty server database that `uri` (a libpq connection URI) names: the tables,
// the delivered feed catalogue and help text, and the group roles tavolin_reader and tavolin_editor
// (created when the server has none, which takes a login allowed to create roles) with their rights on
// the tables. All or nothing. False when the database holds a stable already (it is left as it is).
// Throws StoreError.
bool createServerStable(const std::string& uri);

// Whether the server database `uri` names holds a stable (its layout checked as openStore checks it
// before migrating): false when it holds no table of one. Throws StoreError (a connection refused, a
// stable missing a table).
bool serverHoldsStable(const std::string& uri);

// The layout version the database records.
int storedSchemaVersion(Database& db);

// Opens the file at `path` for reading only, for the exports: its tables are checked; a file of an older
// version is copied into memory and migrated there, so that readers see the current columns while the file
// itself is not written. Throws StoreError.
std::unique_ptr<Database> openForReading(const std::string& path);

} // namespace tavolin
