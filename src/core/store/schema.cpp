#include "core/store/schema.h"

#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "core/store/defaultcatalogue.h"
#include "core/store/sqlite.h"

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

struct TableColumns {
    const char* table;
    std::vector<std::string> columns;
};

std::vector<TableColumns> requiredColumns() {
    std::vector<std::string> feedColumns{"사료명", "사료종류"};
    for (const auto& n : kCatalogueNutrients)
        feedColumns.emplace_back(n.column);
    feedColumns.emplace_back("고정");
    return {
        {"개체",
         {"번호", "마명", "마번", "말종류", "생년월일", "월령", "말상태", "임신시도", "종부일1", "분만일",
          "이유일", "특이사항"}},
        {"사료", feedColumns},
        {"도움말", {"도움"}},
    };
}

// Columns added by version 2, in the order they are added: feed dry matter, starch, price and the
// nutrients not analysed; the horse's measured weight, meals per day and sex. All may be empty except the
// meals, which start at 2.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
};
constexpr AddedColumn kVersion2Columns[] = {
    {"사료", "건물", "REAL"},    {"사료", "전분", "REAL"},
    {"사료", "단가", "REAL"},    {"사료", "미분석", "TEXT NOT NULL DEFAULT ''"},
    {"개체", "체중", "REAL"},    {"개체", "급여횟수", "INTEGER NOT NULL DEFAULT 2"},
    {"개체", "성별", "INTEGER"},
};

// Columns added by version 4: the most of a feed that may be fed a day (kg as fed; empty: no maximum); the
// stage and the stage level a 사양등록 stored with the horse's ration (empty until the first one, or when
// the start-up moved the horse to another stage: the load then shows the stored 말상태 at its default
// level); the horse's stall (empty when not given).
constexpr AddedColumn kVersion4Columns[] = {
    {"사료", "일일최대", "REAL"},
    {"개체", "사양단계", "INTEGER"},
    {"개체", "사양수준", "INTEGER"},
    {"개체", "마방", "TEXT"},
};

bool hasColumn(Database& db, const char* table, const char* column) {
    for (const auto& name : tableColumns(db, table))
        if (sameColumnName(name, column))
            return true;
    return false;
}

void addVersion2Columns(Database& db) {
    for (const auto& added : kVersion2Columns)
        if (!hasColumn(db, added.table, added.column))
            db.exec(std::string("ALTER TABLE ") + quoteIdentifier(added.table) + " ADD COLUMN " +
                    quoteIdentifier(added.column) + " " + added.definition);
}

void addVersion4Columns(Database& db) {
    for (const auto& added : kVersion4Columns)
        if (!hasColumn(db, added.table, added.column))
            db.exec(std::string("ALTER TABLE ") + quoteIdentifier(added.table) + " ADD COLUMN " +
                    quoteIdentifier(added.column) + " " + added.definition);
}

// Tables added by version 3: every saved ration of a horse (사양이력) and its dated body weights
// (체중기록). Rows name their horse by 개체.번호; the ration is kept by feed name, so that it outlives
// the catalogue's renumbering, renames and deletes.
void addVersion3Tables(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS \"사양이력\" ("
            "\"번호\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"개체\" INTEGER NOT NULL, "
            "\"저장일시\" TEXT NOT NULL, "
            "\"사양단계\" INTEGER NOT NULL, "
            "\"사양수준\" INTEGER NOT NULL, "
            "\"체중\" REAL NOT NULL, "
            "\"월령\" INTEGER NOT NULL, "
            "\"사료\" TEXT NOT NULL DEFAULT '', "
            "\"일일비용\" REAL, "
            "\"가격없는사료\" INTEGER NOT NULL DEFAULT 0, "
            "\"가소화에너지\" REAL, "
            "\"조단백질\" REAL, "
            "\"부적합\" INTEGER)");
    db.exec("CREATE INDEX IF NOT EXISTS \"사양이력_개체\" ON \"사양이력\" (\"개체\", \"번호\")");
    db.exec("CREATE TABLE IF NOT EXISTS \"체중기록\" ("
            "\"번호\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"개체\" INTEGER NOT NULL, "
            "\"측정일\" TEXT NOT NULL, "
            "\"체중\" REAL NOT NULL, "
            "\"흉위\" REAL, "
            "\"체장\" REAL, "
            "\"방법\" INTEGER NOT NULL DEFAULT 0)");
    db.exec("CREATE INDEX IF NOT EXISTS \"체중기록_개체\" ON \"체중기록\" (\"개체\", \"측정일\")");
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
            db.prepare("SELECT rowid, \"마번\" FROM " + table + " WHERE \"마번\" IS NOT NULL");
        Statement write = db.prepare("UPDATE " + rebuilt + " SET \"마번\" = ?1 WHERE rowid = ?2");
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

} // namespace

int storedSchemaVersion(Database& db) {
    Statement version = db.prepare("PRAGMA user_version");
    return version.step() ? static_cast<int>(toInt(version.column(0))) : 0;
}

namespace {

void setUserVersion(Database& db, int version) {
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

// Brings an older file up to kSchemaVersion, all steps in one transaction.
void migrate(Database& db) {
    const int version = storedSchemaVersion(db);
    if (version > kSchemaVersion)
        throw StoreError("이 프로그램보다 새로운 버전에서 만든 데이터 파일입니다.");
    if (version == kSchemaVersion)
        return;
    Transaction transaction(db);
    // Version 0 (the right tables, made before versions were kept) and version 1 gain the columns of
    // version 2; the delivered feeds among their records gain what the delivered catalogue knows of them.
    // Every older version gains the history tables of version 3, and the columns of version 4 with the
    // delivered feeds' daily maximums. Nothing that was stored changes, except that the help text the
    // first release delivered, left as it was, becomes today's.
    if (version < 2) {
        addVersion2Columns(db);
        markDeliveredFeeds(db);
        replaceVersion1Help(db);
    }
    addVersion3Tables(db);
    // Every older version gains the feeds' daily maximum (the delivered feeds the delivered value) and the
    // saved stage and level, and keeps 마번 as text.
    if (version < 4) {
        addVersion4Columns(db);
        markDeliveredDailyMaximums(db);
        storeHorseNumbersAsText(db);
    }
    setUserVersion(db, kSchemaVersion);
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
        setUserVersion(db, kSchemaVersion);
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

} // namespace

void createSchema(Database& db) {
    std::string feeds = "CREATE TABLE \"사료\" (\"사료명\" TEXT NOT NULL DEFAULT '', "
                        "\"사료종류\" INTEGER NOT NULL DEFAULT 1";
    for (const auto& n : kCatalogueNutrients)
        feeds += ", " + quoteIdentifier(n.column) + " REAL NOT NULL DEFAULT 0";
    feeds += ", \"고정\" BOOLEAN NOT NULL DEFAULT 0)";

    Transaction transaction(db);
    db.exec("CREATE TABLE \"개체\" ("
            "\"번호\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"마명\" TEXT, "
            "\"마번\" TEXT, "
            "\"말종류\" INTEGER NOT NULL DEFAULT 3, "
            "\"생년월일\" TEXT NOT NULL, "
            "\"월령\" INTEGER NOT NULL DEFAULT 0, "
            "\"말상태\" INTEGER NOT NULL DEFAULT 0, "
            "\"임신시도\" BOOLEAN NOT NULL DEFAULT 0, "
            "\"종부일1\" TEXT NOT NULL DEFAULT '9999-01-01', "
            "\"분만일\" TEXT NOT NULL DEFAULT '9999-01-01', "
            "\"이유일\" TEXT NOT NULL DEFAULT '9999-01-01', "
            "\"특이사항\" TEXT)");
    db.exec(feeds);
    db.exec("CREATE TABLE \"도움말\" (\"도움\" TEXT)");
    // A new file gets the added columns and tables the way a migrated one does, so both have the same
    // layout.
    addVersion2Columns(db);
    addVersion3Tables(db);
    addVersion4Columns(db);
    transaction.commit();
}

void validateSchema(Database& db) {
    auto tables = requiredColumns();
    // The history tables are the program's own from version 3 on; an older file gains them on migration.
    if (storedSchemaVersion(db) >= 3) {
        tables.push_back({"사양이력",
                          {"번호", "개체", "저장일시", "사양단계", "사양수준", "체중", "월령", "사료",
                           "일일비용", "가격없는사료", "가소화에너지", "조단백질", "부적합"}});
        tables.push_back({"체중기록", {"번호", "개체", "측정일", "체중", "흉위", "체장", "방법"}});
    }
    for (const auto& required : tables) {
        const auto present = tableColumns(db, required.table);
        if (present.empty())
            throw StoreError(std::string("데이터 파일에 '") + required.table + "' 표가 없습니다.");
        for (const auto& column : required.columns) {
            bool found = false;
            for (const auto& name : present)
                found = found || sameColumnName(name, column);
            if (!found)
                throw StoreError(std::string("데이터 파일의 '") + required.table + "' 표에 '" + column +
                                 "' 열이 없습니다.");
        }
    }
}

std::unique_ptr<Database> openStore(const std::string& pathText,
                                    const std::function<void(Database&)>& beforeMigration) {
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
    if (db->isReadOnly())
        throw StoreError("데이터 파일에 쓸 수 없습니다(읽기 전용).");
    validateSchema(*db);
    if (beforeMigration)
        beforeMigration(*db);
    migrate(*db);
    // A file that claims the current version but lacks an added column (damaged by hand) is refused here
    // rather than failing at the first read.
    const auto requireAdded = [&db](const auto& columns) {
        for (const AddedColumn& added : columns)
            if (!hasColumn(*db, added.table, added.column))
                throw StoreError(std::string("데이터 파일의 '") + added.table + "' 표에 '" + added.column +
                                 "' 열이 없습니다.");
    };
    requireAdded(kVersion2Columns);
    requireAdded(kVersion4Columns);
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
    migrate(*copy);
    return copy;
}

} // namespace tavolin
