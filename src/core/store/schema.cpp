#include "core/store/schema.h"

#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationtext.h"
#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/defaultcatalogue.h"
#include "core/store/postgres.h"
#include "core/store/sqlite.h"
#include "core/store/tables.h"
#include "core/text.h"

#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tavolin {

namespace {

// What the messages call the place of the stable.
const char* stableNoun(const Database& db) {
    return db.dialect() == SqlDialect::Postgres ? "서버의 목장" : "데이터 파일";
}

bool hasColumn(Database& db, const char* table, std::string_view column) {
    for (const auto& name : tableColumns(db, table))
        if (sameColumnName(name, column))
            return true;
    return false;
}

// Adds to every table that exists the columns layout version `version` introduced, with their
// definitions; a column already there (added by hand or by an interrupted older program) is left alone.
void addColumnsOf(Database& db, int version) {
    for (const auto& table : storeTables()) {
        if (table.since >= version || tableColumns(db, table.name).empty())
            continue;
        for (const auto& column : table.columns)
            if (column.since == version && !hasColumn(db, table.name, column.name))
                db.exec(std::string("ALTER TABLE ") + quoteIdentifier(table.name) + " ADD COLUMN " +
                        columnDefinition(table, column, db.dialect()));
    }
}

// Creates the tables layout version `version` introduced that the file lacks.
void createTablesOf(Database& db, int version) {
    for (const auto& table : storeTables())
        if (table.since == version && tableColumns(db, table.name).empty())
            for (const auto& sql : createStatements(table, db.dialect()))
                db.exec(sql);
}

// The table's CREATE statement with the declared type of `column` replaced by TEXT; empty when the column
// is TEXT already (or cannot be found in the statement).
std::string withTextColumn(const std::string& createSql, const std::string& column) {
    const std::string quoted = quoteIdentifier(column);
    std::size_t at = createSql.find(quoted);
    std::size_t after = at == std::string::npos ? std::string::npos : at + quoted.size();
    if (at == std::string::npos) {
        at = createSql.find(column);
        after = at == std::string::npos ? std::string::npos : at + column.size();
    }
    if (after == std::string::npos)
        return {};
    std::size_t typeStart = after;
    while (typeStart < createSql.size() && createSql[typeStart] == ' ')
        ++typeStart;
    std::size_t typeEnd = typeStart;
    while (typeEnd < createSql.size() && std::isalpha(static_cast<unsigned char>(createSql[typeEnd])))
        ++typeEnd;
    const std::string type = createSql.substr(typeStart, typeEnd - typeStart);
    std::string upper;
    for (const char c : type)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "TEXT")
        return {};
    if (type.empty())
        return createSql.substr(0, after) + " TEXT" + createSql.substr(after);
    return createSql.substr(0, typeStart) + "TEXT" + createSql.substr(typeEnd);
}

// 마번 becomes a text column: racing and studbook numbers keep their leading zeros and may hold letters,
// which a NUMERIC column turns into a number ("0041201" into 41201) or refuses to compare as typed. SQLite
// cannot change a column's type, so the table is rebuilt in place with the same columns in the same order;
// every stored number is written as the text the program has always shown for it, and the record numbers
// (with the counter that hands out the next one) stay as they are.
void storeHorseNumbersAsText(Database& db) {
    std::string stored;
    {
        Statement master = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
        master.bind(1, std::string("개체"));
        if (!master.step())
            return;
        stored = toText(master.column(0));
    }
    const std::string createSql = withTextColumn(stored, "마번");
    if (createSql.empty())
        return;
    const std::string table = quoteIdentifier("개체");
    const std::string rebuilt = quoteIdentifier("개체_마번문자");
    const std::size_t nameAt = createSql.find(table);
    if (nameAt == std::string::npos)
        throw StoreError("데이터 파일의 '개체' 표를 고칠 수 없습니다.");
    db.exec(createSql.substr(0, nameAt) + rebuilt + createSql.substr(nameAt + table.size()));
    db.exec("INSERT INTO " + rebuilt + " SELECT * FROM " + table);
    {
        Statement numbers =
            db.prepare("SELECT \"번호\", \"마번\" FROM " + table + " WHERE \"마번\" IS NOT NULL");
        Statement write = db.prepare("UPDATE " + rebuilt + " SET \"마번\" = ?1 WHERE \"번호\" = ?2");
        while (numbers.step()) {
            write.reset();
            write.bind(1, toText(numbers.column(1))).bind(2, toInt(numbers.column(0)));
            write.step();
        }
    }
    std::optional<std::int64_t> counter;
    const bool hasSequence = !tableColumns(db, "sqlite_sequence").empty();
    if (hasSequence) {
        Statement sequence = db.prepare("SELECT seq FROM sqlite_sequence WHERE name = ?1");
        sequence.bind(1, std::string("개체"));
        if (sequence.step())
            counter = toInt(sequence.column(0));
        sequence.reset();
    }
    db.exec("DROP TABLE " + table);
    db.exec("ALTER TABLE " + rebuilt + " RENAME TO " + table);
    if (counter) {
        Statement keep = db.prepare("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2");
        keep.bind(1, *counter).bind(2, std::string("개체"));
        keep.step();
    }
}

// Gives `table` (사료, 도움말) its key 번호 as the first column, with the columns of today's layout. A plain
// scan of a table without an index visits its rows in the order they were stored, the order the program
// has always listed them in; the new keys are handed out in that order, so 1 is the first row. Columns the
// layout does not know (added by hand) are carried along untyped.
void giveTableItsKey(Database& db, const TableDefinition& definition) {
    const auto present = tableColumns(db, definition.name);
    std::vector<std::string> shared;
    std::vector<std::string> extra;
    for (const auto& name : present) {
        if (sameColumnName(name, definition.generatedKey))
            return; // keyed already
        (definition.column(name) ? shared : extra).push_back(name);
    }
    const std::string rebuilt = std::string(definition.name) + "_번호";
    std::string create = createStatements(definition, SqlDialect::Sqlite, rebuilt).front();
    create.pop_back();
    for (const auto& name : extra)
        create += ", " + quoteIdentifier(name);
    db.exec(create + ")");
    std::string columns;
    for (const auto& name : shared)
        columns += (columns.empty() ? "" : ", ") + quoteIdentifier(name);
    for (const auto& name : extra)
        columns += ", " + quoteIdentifier(name);
    db.exec("INSERT INTO " + quoteIdentifier(rebuilt) + " (" + columns + ") SELECT " + columns + " FROM " +
            quoteIdentifier(definition.name));
    db.exec("DROP TABLE " + quoteIdentifier(definition.name));
    db.exec("ALTER TABLE " + quoteIdentifier(rebuilt) + " RENAME TO " + quoteIdentifier(definition.name));
}

// Moves every saved ration from its text in 특이사항 (entries "position/amount;" naming feeds by their place
// in the catalogue) into rows of 사양구성 naming feeds by key, read by the rules a load has always used: at
// most 15 entries, an entry that is malformed, repeated or past the catalogue's end is left out and counted
// in `report`. 특이사항 keeps its text.
void moveSavedRations(Database& db, MigrationReport* report) {
    std::vector<std::int64_t> feedKeys;
    {
        Statement keys = db.prepare("SELECT \"번호\" FROM \"사료\" ORDER BY \"번호\"");
        while (keys.step())
            feedKeys.push_back(toInt(keys.column(0)));
    }
    Statement horses = db.prepare("SELECT \"번호\", \"마명\", \"마번\", \"특이사항\" FROM \"개체\" "
                                  "WHERE \"특이사항\" IS NOT NULL AND \"특이사항\" <> '' ORDER BY \"번호\"");
    Statement insert = db.prepare(
        "INSERT INTO \"사양구성\" (\"개체\", \"사료\", \"순서\", \"투입량\") VALUES (?1, ?2, ?3, ?4)");
    while (horses.step()) {
        const std::int64_t horse = toInt(horses.column(0));
        const ParsedRation parsed =
            parseRationText(trimmed(toText(horses.column(3))), static_cast<int>(feedKeys.size()));
        for (std::size_t slot = 0; slot < parsed.entries.size(); ++slot) {
            const RationEntry& entry = parsed.entries[slot];
            insert.reset();
            insert.bind(1, horse)
                .bind(2, feedKeys[static_cast<std::size_t>(entry.index)])
                .bind(3, static_cast<std::int64_t>(slot))
                .bind(4, entry.amount);
            insert.step();
        }
        if (parsed.skipped > 0 && report)
            report->droppedRationEntries.push_back(
                {horse, toText(horses.column(1)), toText(horses.column(2)), parsed.skipped});
    }
}

} // namespace

int storedSchemaVersion(Database& db) {
    if (!tableColumns(db, "스키마").empty()) {
        Statement version = db.prepare("SELECT \"버전\" FROM \"스키마\"");
        if (version.step())
            return static_cast<int>(toInt(version.column(0)));
    }
    if (db.dialect() != SqlDialect::Sqlite)
        return 0;
    Statement version = db.prepare("PRAGMA user_version");
    return version.step() ? static_cast<int>(toInt(version.column(0))) : 0;
}

namespace {

// Records the layout version in 스키마, with SQLite's own user_version kept in step for older programs,
// which read only that one.
void setSchemaVersion(Database& db, int version) {
    db.exec("DELETE FROM \"스키마\"");
    Statement insert = db.prepare("INSERT INTO \"스키마\" (\"버전\") VALUES (?1)");
    insert.bind(1, std::int64_t{version});
    insert.step();
    if (db.dialect() == SqlDialect::Sqlite)
        db.exec("PRAGMA user_version = " + std::to_string(version));
}

constexpr const char* kReaderRole = "tavolin_reader";
constexpr const char* kEditorRole = "tavolin_editor";

// Several programs may start on one server stable at once: the first to lock 스키마 migrates, the others
// wait for it and then find the layout current (false). Runs inside the migration's transaction.
bool lockServerLayout(Database& db, int versionSeen) {
    db.exec("LOCK TABLE \"스키마\" IN EXCLUSIVE MODE");
    return storedSchemaVersion(db) == versionSeen;
}

bool roleExists(Database& db, const char* role) {
    Statement select = db.prepare("SELECT 1 FROM pg_roles WHERE rolname = ?1");
    select.bind(1, std::string(role));
    return select.step();
}

// The two group roles of a server stable: tavolin_reader reads every table, tavolin_editor reads them and
// writes the stable's records, drawing new keys. A person gets one of them by GRANT (see the README); the
// program never makes logins. Roles are the server's, shared by its databases, so an existing one is reused;
// with `createMissing` false a missing role is left out (a layout added to by a later version).
void grantStableRoles(Database& db, bool createMissing) {
    std::vector<const char*> granted;
    for (const char* role : {kReaderRole, kEditorRole}) {
        if (roleExists(db, role)) {
            granted.push_back(role);
        } else if (createMissing) {
            try {
                // In a savepoint: a stable made at the same moment in another database of the server may
                // make the role first (roles are the server's; createServerStable locks only its database).
                Transaction creation(db);
                db.exec(std::string("CREATE ROLE ") + role + " NOLOGIN");
                creation.commit();
            } catch (const StoreError& error) {
                const std::string state = sqlState(error);
                if (state == "42710" || state == "23505") {
                    granted.push_back(role);
                    continue;
                }
                if (state != "42501")
                    throw;
                throw StoreError(std::string("서버에 역할 ") + role +
                                     "을(를) 만들 권한이 없습니다. 관리자가 CREATE ROLE " + role +
                                     " NOLOGIN; 으로 만든 뒤 다시 하십시오.",
                                 error.detail(), error.code());
            }
            granted.push_back(role);
        }
    }
    std::string tables;
    std::string edited;
    std::vector<std::string> sequences;
    for (const auto& table : storeTables()) {
        tables += (tables.empty() ? "" : ", ") + quoteIdentifier(table.name);
        if (ownerWritesOnly(table.name))
            continue;
        edited += (edited.empty() ? "" : ", ") + quoteIdentifier(table.name);
        if (!table.generatedKey)
            continue;
        Statement sequence = db.prepare("SELECT pg_get_serial_sequence(?1, ?2)");
        sequence.bind(1, quoteIdentifier(table.name)).bind(2, std::string(table.generatedKey));
        if (sequence.step() && !isNull(sequence.column(0)))
            sequences.push_back(toText(sequence.column(0)));
    }
    std::string schema;
    {
        Statement current = db.prepare("SELECT current_schema()");
        current.step();
        schema = quoteIdentifier(toText(current.column(0)));
    }
    for (const char* role : granted) {
        const bool editor = std::string_view(role) == kEditorRole;
        db.exec("GRANT USAGE ON SCHEMA " + schema + " TO " + role);
        db.exec("GRANT SELECT ON " + tables + " TO " + role);
        if (!editor)
            continue;
        db.exec("GRANT INSERT, UPDATE, DELETE ON " + edited + " TO " + role);
        for (const auto& sequence : sequences)
            db.exec("GRANT USAGE ON SEQUENCE " + sequence + " TO " + role);
    }
}

// Whether the database holds any table of a stable (a server database may hold other things, or nothing).
bool holdsStable(Database& db) {
    for (const auto& table : storeTables())
        if (!tableColumns(db, table.name).empty())
            return true;
    return false;
}

// Brings an older file up to kSchemaVersion, all steps in one transaction. Each step adds what its version
// introduced; nothing that was stored changes, except that the help text the first release delivered, left
// as it was, becomes today's.
void migrate(Database& db, MigrationReport* report) {
    const int version = storedSchemaVersion(db);
    if (version > kSchemaVersion)
        throw StoreError(std::string("이 프로그램보다 새로운 버전에서 만든 ") + stableNoun(db) + "입니다.");
    if (version == kSchemaVersion)
        return;
    Transaction transaction(db);
    if (db.dialect() == SqlDialect::Postgres && !lockServerLayout(db, version))
        return; // another program brought the layout up to date first
    // Version 0 (the right tables, made before versions were kept) and version 1: the delivered feeds among
    // their records gain what the delivered catalogue knows of them.
    if (version < 2) {
        addColumnsOf(db, 2);
        markDeliveredFeeds(db);
        replaceVersion1Help(db);
    }
    // The ration history and the weighings.
    if (version < 3)
        createTablesOf(db, 3);
    // The feeds' daily maximum (the delivered feeds the delivered value), the saved stage and level, the
    // stall; 마번 kept as text.
    if (version < 4) {
        addColumnsOf(db, 4);
        markDeliveredDailyMaximums(db);
        storeHorseNumbersAsText(db);
    }
    // Feeds and help lines gain a key, saved rations become rows naming feeds by it, and horses, rations
    // and feeds gain the counters of their writes; the version moves into a table.
    if (version < 5) {
        giveTableItsKey(db, storeTable("사료"));
        giveTableItsKey(db, storeTable("도움말"));
        addColumnsOf(db, 5);
        createTablesOf(db, 5);
        moveSavedRations(db, report);
    }
    // The change log and the triggers that write it; what was stored before is not logged.
    if (version < 6) {
        createTablesOf(db, 6);
        createChangeLogTriggers(db);
    }
    // A server's ration log kept its state in settings, one pair per horse written, which the server
    // sorts each time one is added, and its functions searched the session's temporary tables first: the
    // triggers are made again. A file's stay as they are.
    if (version == 6 && db.dialect() == SqlDialect::Postgres)
        createChangeLogTriggers(db);
    if (db.dialect() == SqlDialect::Postgres)
        grantStableRoles(db, false);
    setSchemaVersion(db, kSchemaVersion);
    transaction.commit();
}

void createNewFile(const std::filesystem::path& path) {
    // Built beside the final name and moved into place, so that an interrupted first run leaves no
    // half-made file behind.
    std::filesystem::path partial = path;
    partial += ".creating";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    try {
        Database db(partial.string(), Database::Mode::ReadWriteCreate);
        Transaction transaction(db);
        createSchema(db);
        insertDefaultContent(db);
        transaction.commit();
    } catch (const StoreError& error) {
        std::filesystem::remove(partial, ignored);
        throw StoreError(std::string("새 데이터 파일을 만들 수 없습니다. ") + error.what(), error.detail(),
                         error.code());
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, ignored);
        throw StoreError("새 데이터 파일을 만들 수 없습니다.", error.message());
    }
}

// Throws StoreError naming the first table or column of `tables` (those introduced up to `version`) the
// database lacks.
void requireLayout(Database& db, int version) {
    for (const auto& table : storeTables()) {
        if (table.since > version)
            continue;
        const auto present = tableColumns(db, table.name);
        if (present.empty())
            throw StoreError(std::string(stableNoun(db)) + "에 '" + table.name + "' 표가 없습니다.");
        for (const auto& column : table.columns) {
            if (column.since > version)
                continue;
            bool found = false;
            for (const auto& name : present)
                found = found || sameColumnName(name, column.name);
            if (!found)
                throw StoreError(std::string(stableNoun(db)) + "의 '" + table.name + "' 표에 '" +
                                 std::string(column.name) + "' 열이 없습니다.");
        }
    }
}

} // namespace

void createSchema(Database& db) {
    Transaction transaction(db);
    for (const auto& table : storeTables())
        for (const auto& sql : createStatements(table, db.dialect()))
            db.exec(sql);
    createChangeLogTriggers(db);
    setSchemaVersion(db, kSchemaVersion);
    transaction.commit();
}

void validateSchema(Database& db) {
    // What every version had; the history tables are the program's own from version 3 on, and what later
    // versions added is checked after the migration (an older file gains it there).
    requireLayout(db, storedSchemaVersion(db) >= 3 ? 3 : 1);
}

namespace {

constexpr const char* kNoStableOnServer =
    "서버의 데이터베이스에 Tavolin 목장 자료가 없습니다. 새 목장은 tavolin --database 주소 "
    "--create-data-file 로 만듭니다.";

// A stable this connection may not write, opened for reading only: nothing is migrated or written, so
// its layout must be the program's own; an older one waits for a login that may change the layout.
void requireCurrentLayoutForReading(Database& db, bool server) {
    validateSchema(db);
    const int version = storedSchemaVersion(db);
    if (version > kSchemaVersion)
        throw StoreError(server ? "이 프로그램보다 새로운 버전에서 만든 목장입니다."
                                : "이 프로그램보다 새로운 버전에서 만든 데이터 파일입니다.");
    if (version < kSchemaVersion)
        throw StoreError(
            server ? "이전 버전의 프로그램이 만든 목장이라 쓰기 권한이 없는 이 로그인으로는 열 수 "
                     "없습니다. 목장을 만든 로그인으로 이 버전의 Tavolin을 한 번 열면 새 형식으로 "
                     "바뀝니다."
                   : "이전 버전의 프로그램이 만든 데이터 파일이라 쓸 수 없는 채로는 열 수 없습니다. "
                     "쓰기 권한이 있는 사용자가 이 버전의 Tavolin으로 한 번 열면 새 형식으로 "
                     "바뀝니다.");
    requireLayout(db, kSchemaVersion);
}

// A stable on a server: no lock, because several programs work on it at once, and no daily backup,
// because the server's data is not a file beside the program: its administrator backs it up (or copies
// it into a data file with the program). Migrations run in one transaction, as on a file.
std::unique_ptr<Database> openServerStore(const std::string& uri, MigrationReport* report,
                                          StoreAccess access) {
    auto db = std::make_unique<Database>(openPostgres(uri));
    if (!holdsStable(*db))
        throw StoreError(kNoStableOnServer);
    if (db->isReadOnly()) {
        if (access != StoreAccess::ReadOnlyAllowed)
            throw StoreError("서버의 데이터베이스에 쓸 수 없습니다(읽기 전용).");
        requireCurrentLayoutForReading(*db, true);
        return db;
    }
    validateSchema(*db);
    migrate(*db, report);
    requireLayout(*db, kSchemaVersion);
    return db;
}

} // namespace

bool serverHoldsStable(const std::string& uri) {
    Database db(openPostgres(uri));
    if (!holdsStable(db))
        return false;
    validateSchema(db);
    return true;
}

bool createServerStable(const std::string& uri) {
    Database db(openPostgres(uri));
    Transaction transaction(db);
    // Two programs creating the same stable at once: the second waits here and then finds it made.
    db.exec("SELECT pg_advisory_xact_lock(hashtext('tavolin-create-stable'))");
    if (holdsStable(db))
        return false;
    try {
        createSchema(db);
        insertDefaultContent(db);
        grantStableRoles(db, true);
    } catch (const StoreError& error) {
        throw StoreError(std::string("서버에 새 목장을 만들 수 없습니다. ") + error.what(), error.detail(),
                         error.code());
    }
    transaction.commit();
    return true;
}

std::unique_ptr<Database> openStore(const std::string& pathText,
                                    const std::function<void(Database&)>& beforeMigration,
                                    MigrationReport* report, StoreAccess access) {
    if (isServerLocation(pathText))
        return openServerStore(pathText, report, access);
    const std::filesystem::path path(pathText);
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (error)
        throw StoreError("파일을 확인할 수 없습니다.", error.message());
    if (!exists)
        createNewFile(path);
    else if (std::filesystem::is_directory(path, error))
        throw StoreError("파일이 아니라 폴더입니다.");

    auto db = std::make_unique<Database>(pathText, Database::Mode::ReadWrite);
    // Reading the schema is the first access to the file: a file that is not a database fails here.
    db->exec("PRAGMA schema_version");
    if (db->isReadOnly()) {
        if (access != StoreAccess::ReadOnlyAllowed)
            throw StoreError("데이터 파일에 쓸 수 없습니다(읽기 전용).");
        requireCurrentLayoutForReading(*db, false);
        return db;
    }
    validateSchema(*db);
    if (beforeMigration)
        beforeMigration(*db);
    migrate(*db, report);
    // A file that claims the current version but lacks an added table or column (damaged by hand) is
    // refused here rather than failing at the first read.
    requireLayout(*db, kSchemaVersion);
    db->exec("PRAGMA synchronous = FULL");
    return db;
}

namespace {

// Whether this process may write the file and create and remove files in its folder (the journal).
bool writableWithFolder(const std::string& path) {
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The file opened for reading only. A rollback journal left by a program that stopped during a write
// (a hot journal) cannot be rolled back by a read-only connection, and every read would fail as
// "read-only": it is rolled back here by one read-write connection, as the program's start would do,
// when the file and its folder may be written; otherwise the message says what to do.
std::unique_ptr<Database> openReadOnlyRecovered(const std::string& path) {
    try {
        auto file = std::make_unique<Database>(path, Database::Mode::ReadOnly);
        file->exec("PRAGMA schema_version");
        return file;
    } catch (const StoreError& error) {
        if (!error.interruptedWrite())
            throw;
    }
    const std::string interrupted =
        "데이터 파일에 끝나지 않은 쓰기(쓰는 중에 멈춘 프로그램의 흔적)가 남아 있어 "
        "읽을 수 없습니다. ";
    if (!writableWithFolder(path))
        throw StoreError(interrupted + "이 파일과 폴더에 쓸 수 있는 사용자로 Tavolin을 시작하면 멈추기 전의 "
                                       "상태로 복구됩니다.",
                         path, SQLITE_READONLY_ROLLBACK);
    {
        // The first read of a read-write connection rolls the journal back.
        Database writer(path, Database::Mode::ReadWrite);
        try {
            writer.exec("PRAGMA schema_version");
        } catch (const StoreError& error) {
            throw StoreError(
                interrupted + "복구하지 못했습니다. Tavolin을 시작하여 복구하십시오. 원인: " + error.what(),
                error.detail(), error.code());
        }
    }
    auto file = std::make_unique<Database>(path, Database::Mode::ReadOnly);
    file->exec("PRAGMA schema_version");
    return file;
}

} // namespace

std::unique_ptr<Database> openForReading(const std::string& path) {
    if (isServerLocation(path)) {
        auto db = std::make_unique<Database>(openPostgres(path));
        if (!holdsStable(*db))
            throw StoreError(kNoStableOnServer);
        validateSchema(*db);
        const int version = storedSchemaVersion(*db);
        if (version > kSchemaVersion)
            throw StoreError("이 프로그램보다 새로운 버전에서 만든 목장입니다.");
        // An export only reads; the layout is brought up to date by the first program that opens it.
        if (version < kSchemaVersion)
            throw StoreError("이전 버전의 프로그램이 만든 목장입니다. 이 버전의 Tavolin 창을 한 번 열면 "
                             "새 형식으로 바뀝니다.");
        return db;
    }
    auto file = openReadOnlyRecovered(path);
    validateSchema(*file);
    const int version = storedSchemaVersion(*file);
    if (version > kSchemaVersion)
        throw StoreError("이 프로그램보다 새로운 버전에서 만든 데이터 파일입니다.");
    if (version == kSchemaVersion)
        return file;
    auto copy = std::make_unique<Database>(":memory:", Database::Mode::ReadWriteCreate);
    sqlite3_backup* backup = sqlite3_backup_init(sqliteHandle(*copy), "main", sqliteHandle(*file), "main");
    if (!backup)
        checkSqlite(*copy, sqlite3_errcode(sqliteHandle(*copy)), "backup");
    sqlite3_backup_step(backup, -1);
    checkSqlite(*copy, sqlite3_backup_finish(backup), "backup");
    migrate(*copy, nullptr);
    return copy;
}

} // namespace tavolin
