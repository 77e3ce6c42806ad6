#include "core/store/database.h"
#include "core/store/defaultcatalogue.h"
#include "core/store/schema.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sqlite3.h>

using namespace tavolin;
using namespace tavolin::test;

class Store : public StoreTest {};

namespace {
// The texts of one column of `table`, in its natural order.
std::vector<std::string> names(Database& db, const char* table, const char* column) {
    Statement select = db.prepare("SELECT " + quoteIdentifier(column) + " FROM " + quoteIdentifier(table) +
                                  " ORDER BY \"번호\"");
    std::vector<std::string> out;
    while (select.step())
        out.push_back(toText(select.column(0)));
    return out;
}

// Drops `column` of 개체 the way a hand edit would, with the change log's triggers that name it.
void dropHorseColumn(Database& db, const char* column) {
    std::vector<std::string> triggers;
    Statement select =
        db.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '개체'");
    while (select.step())
        triggers.push_back(toText(select.column(0)));
    for (const auto& trigger : triggers)
        db.exec("DROP TRIGGER " + quoteIdentifier(trigger));
    db.exec("ALTER TABLE \"개체\" DROP COLUMN " + quoteIdentifier(column));
}

long long rowCount(Database& db, const char* table) {
    Statement count = db.prepare("SELECT COUNT(*) FROM " + quoteIdentifier(table));
    count.step();
    return toInt(count.column(0));
}
} // namespace

TEST_P(Store, FirstRunCreatesTablesCatalogueAndVersion) {
    const auto catalogue = parseFeedCatalogueCsv(defaultFeedsCsv());
    ASSERT_EQ(rowCount(store().db(), "사료"), static_cast<long long>(catalogue.size()));
    EXPECT_GE(catalogue.size(), 20u);
    Statement feeds = store().db().prepare(
        "SELECT \"사료명\", \"고정\", \"가에너지\", \"Riboflavin\" FROM \"사료\" ORDER BY \"번호\"");
    bool pasture = false;
    bool first = true;
    while (feeds.step()) {
        EXPECT_TRUE(toBool(feeds.column(1))) << toText(feeds.column(0));
        pasture = pasture || toText(feeds.column(0)) == "방목초지";
        if (first) {
            // The first feed's values arrive as written in the catalogue file.
            EXPECT_EQ(toText(feeds.column(0)), catalogue[0].name);
            EXPECT_DOUBLE_EQ(toDouble(feeds.column(2)), catalogue[0].nutrients[0]);
            EXPECT_DOUBLE_EQ(toDouble(feeds.column(3)), catalogue[0].nutrients[20]);
            first = false;
        }
    }
    EXPECT_TRUE(pasture);

    Statement version = store().db().prepare("SELECT \"버전\" FROM \"스키마\"");
    ASSERT_TRUE(version.step());
    EXPECT_EQ(toInt(version.column(0)), kSchemaVersion);
    if (!onServer()) {
        Statement user = store().db().prepare("PRAGMA user_version");
        ASSERT_TRUE(user.step());
        EXPECT_EQ(toInt(user.column(0)), kSchemaVersion);
    }
    EXPECT_EQ(rowCount(store().db(), "개체"), 0);
}

TEST_P(Store, NaturalOrderSurvivesDeletesAndAdds) {
    Database& db = store().db();
    db.exec("DELETE FROM \"사료\"");
    for (const char* name : {"a", "b", "c", "d"})
        addFeed(db, name, 1);
    db.exec("DELETE FROM \"사료\" WHERE \"사료명\" = 'b'");
    db.exec("INSERT INTO \"사료\" (\"사료명\") VALUES ('e')");
    EXPECT_EQ(names(db, "사료", "사료명"), (std::vector<std::string>{"a", "c", "d", "e"}));
    // A record added with only its name is not protected and has numbers in every nutrient column.
    Statement added = db.prepare("SELECT \"고정\", \"Zn\" FROM \"사료\" WHERE \"사료명\" = 'e'");
    ASSERT_TRUE(added.step());
    EXPECT_FALSE(toBool(added.column(0)));
    EXPECT_EQ(toDouble(added.column(1)), 0.0);

    // Deleting the last record and adding another still puts the new one last.
    db.exec("DELETE FROM \"사료\" WHERE \"사료명\" = 'e'");
    db.exec("INSERT INTO \"사료\" (\"사료명\") VALUES ('f')");
    EXPECT_EQ(names(db, "사료", "사료명"), (std::vector<std::string>{"a", "c", "d", "f"}));
}

TEST_P(Store, HorseNumbersAreNeverReused) {
    const auto first = addHorse(store().db(), {.name = "가"});
    const auto second = addHorse(store().db(), {.name = "나"});
    Statement remove = store().db().prepare("DELETE FROM \"개체\" WHERE \"번호\" = ?1");
    remove.bind(1, std::int64_t{second});
    remove.step();
    const auto third = addHorse(store().db(), {.name = "다"});
    EXPECT_GT(third, second);
    EXPECT_GT(second, first);
}

TEST_P(Store, ColumnNamesIgnoreLetterCaseOfAsciiOnly) {
    const auto columns = tableColumns(store().db(), "사료");
    EXPECT_NE(std::find(columns.begin(), columns.end(), "Riboflavin"), columns.end());
    EXPECT_TRUE(tableColumns(store().db(), "없는표").empty());
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"VitA", "vitA", true}, {"CA", "Ca", true},   {"사료명", "사료명", true},
                 {"Ca", "Cu", false},    {"Zn", "Zn ", false}, {"RIBOFLAVIN", "Riboflavin", true}};
    for (const auto& c : cases)
        EXPECT_EQ(sameColumnName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST_P(Store, DateTextsReadBackAsWritten) {
    addHorse(store().db(), {.name = "가", .birth = "2009-07-20"});
    EXPECT_EQ(names(store().db(), "개체", "생년월일"), std::vector<std::string>{"2009-07-20"});
    EXPECT_EQ(names(store().db(), "개체", "분만일"), std::vector<std::string>{"9999-01-01"});
}

TEST_P(Store, TransactionIsAllOrNothing) {
    Database& db = store().db();
    {
        Transaction transaction(db);
        addHorse(db, {.name = "가"});
        addHorse(db, {.name = "나"});
        // leaves the scope without commit
    }
    EXPECT_EQ(rowCount(db, "개체"), 0);
    {
        Transaction outer(db);
        addHorse(db, {.name = "가"});
        {
            Transaction inner(db);
            addHorse(db, {.name = "나"});
        }
        outer.commit();
    }
    EXPECT_EQ(names(db, "개체", "마명"), std::vector<std::string>{"가"});
}

// What a command learns from its statements, the same on every engine: the rows a write changed (so
// that a command on a record that is gone reports it), and the key of a new record.
TEST_P(Store, StatementsReportChangedRowsAndNewKeys) {
    Database& db = store().db();
    const long long first = addHorse(db, {.name = "가"});
    const long long second = addHorse(db, {.name = "나"});
    EXPECT_EQ(second, first + 1);

    Statement insert = db.prepare("INSERT INTO \"개체\" (\"마명\", \"생년월일\") VALUES ('다', "
                                  "'2015-01-01') RETURNING \"번호\"");
    EXPECT_EQ(toInt(insert.runReturning()), second + 1);
    EXPECT_EQ(insert.changes(), 1);

    Statement update = db.prepare("UPDATE \"개체\" SET \"마번\" = ?1 WHERE \"번호\" >= ?2");
    update.bind(1, std::string("7")).bind(2, second);
    update.step();
    EXPECT_EQ(update.changes(), 2);
    update.reset();
    update.bind(1, std::string("8")).bind(2, second + 100);
    update.step();
    EXPECT_EQ(update.changes(), 0); // no such record: nothing changed, and the command can say so

    Statement read = db.prepare("SELECT \"마명\" FROM \"개체\"");
    while (read.step()) {
    }
    EXPECT_EQ(read.changes(), 0);

    Statement none = db.prepare("INSERT INTO \"개체\" (\"마명\", \"생년월일\") SELECT '라', '2015-01-01' "
                                "WHERE 1 = 0 RETURNING \"번호\"");
    EXPECT_THROW(none.runReturning(), StoreError);
}

// On a data file only, as the faults of a file below are (not a database, a folder, an older release's
// layout, deleted or replaced under the program): the full disk is SQLite's page limit. A server's own
// faults (stopped, refusing) are tests/store's.
TEST(StoreOnFile, DiskFullIsReportedAndChangesNothing) {
    TempStore store;
    Database& db = store.db();
    addHorse(db, {.name = "가", .ration = "0/5;"});
    Statement pages = db.prepare("PRAGMA page_count");
    ASSERT_TRUE(pages.step());
    db.exec("PRAGMA max_page_count = " + std::to_string(toInt(pages.column(0))));
    try {
        Transaction transaction(db);
        Statement update = db.prepare("UPDATE \"개체\" SET \"마명\" = ?1");
        update.bind(1, std::string(200000, 'x'));
        update.step();
        transaction.commit();
        FAIL() << "the write should not fit";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.code() & 0xff, SQLITE_FULL);
        EXPECT_NE(std::string(error.what()).find("디스크 공간"), std::string::npos);
    }
    EXPECT_EQ(names(db, "개체", "마명"), std::vector<std::string>{"가"});
}

TEST(StoreFaults, UnusableFilesAreRefusedWithTheirCause) {
    TempDir dir;
    struct Case {
        const char* label;
        std::function<std::string()> make;
        const char* cause;
    };
    const Case cases[] = {
        {"not a database",
         [&] {
             std::ofstream(dir.file("text.db"))
                 << "this is not a database file, just some words.............."
                    "................................................";
             return dir.file("text.db");
         },
         "SQLite 데이터베이스 파일이 아닙니다"},
        {"missing table",
         [&] {
             Database db(dir.file("notable.db"), Database::Mode::ReadWriteCreate);
             createSchema(db);
             db.exec("DROP TABLE \"도움말\"");
             return dir.file("notable.db");
         },
         "'도움말' 표가 없습니다"},
        {"missing column",
         [&] {
             Database db(dir.file("nocolumn.db"), Database::Mode::ReadWriteCreate);
             createSchema(db);
             dropHorseColumn(db, "특이사항");
             return dir.file("nocolumn.db");
         },
         "'특이사항' 열이 없습니다"},
        {"current version without an added column",
         [&] {
             Database db(dir.file("noadded.db"), Database::Mode::ReadWriteCreate);
             createSchema(db);
             dropHorseColumn(db, "급여횟수");
             return dir.file("noadded.db");
         },
         "'급여횟수' 열이 없습니다"},
        {"newer version",
         [&] {
             Database db(dir.file("newer.db"), Database::Mode::ReadWriteCreate);
             createSchema(db);
             db.exec("UPDATE \"스키마\" SET \"버전\" = 99");
             db.exec("PRAGMA user_version = 99");
             return dir.file("newer.db");
         },
         "새로운 버전"},
        {"a folder",
         [&] {
             std::filesystem::create_directory(dir.path() / "folder.db");
             return dir.file("folder.db");
         },
         "폴더"},
        {"folder that does not exist", [&] { return dir.file("nowhere/horse.db"); }, "만들 수 없습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = c.make();
        const auto before = std::filesystem::exists(path) && std::filesystem::is_regular_file(path)
                                ? std::filesystem::file_size(path)
                                : 0;
        try {
            openStore(path);
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find(c.cause), std::string::npos) << error.what();
        }
        if (before) {
            EXPECT_EQ(std::filesystem::file_size(path), before);
        }
    }
}

TEST(StoreFaults, OlderFileWithTheTablesIsMigrated) {
    TempDir dir;
    {
        Database db(dir.file("old.db"), Database::Mode::ReadWriteCreate);
        createSchema(db);
    }
    auto db = openStore(dir.file("old.db"));
    Statement version = db->prepare("PRAGMA user_version");
    ASSERT_TRUE(version.step());
    EXPECT_EQ(toInt(version.column(0)), kSchemaVersion);
}

TEST(CatalogueCsv, ReadsQuotedFieldsAndSkipsBlankNames) {
    std::string csv = "\xEF\xBB\xBF사료명,사료종류";
    for (const char* column :
         {"가에너지", "조단백질", "라이신", "Ca", "p",  "Mg",   "Cl",   "k",    "Na",      "s",         "Cu",
          "i",        "Fe",       "Mn",     "Se", "Zn", "vitA", "vitD", "vitE", "Thiamin", "Riboflavin"})
        csv += std::string(",") + column;
    csv += ",notes\r\n";
    csv += "\"건초, \"\"상\"\"\",1,1.5,,,,,,,,,,,,,,,,,,,,2.5,\"여러\n줄\"\r\n";
    csv += " ,2,9\n";
    csv += "귀리,7,x\n";
    const auto feeds = parseFeedCatalogueCsv(csv);
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[0].name, "건초, \"상\"");
    EXPECT_EQ(feeds[0].kind, 1);
    EXPECT_EQ(feeds[0].nutrients[0], 1.5);
    EXPECT_EQ(feeds[0].nutrients[20], 2.5);
    EXPECT_EQ(feeds[1].kind, 3);
    EXPECT_EQ(feeds[1].nutrients[0], 0.0);
    EXPECT_THROW(parseFeedCatalogueCsv("사료명,사료종류\n"), std::invalid_argument);
    EXPECT_THROW(parseFeedCatalogueCsv(""), std::invalid_argument);
}

TEST(StoreFaults, WritesAreRefusedWhenTheFileWasDeletedOrReplaced) {
    const struct {
        const char* label;
        std::function<void(const std::string&)> fault;
    } cases[] = {
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
        {"moved away", [](const std::string& path) { std::filesystem::rename(path, path + ".moved"); }},
        {"replaced",
         [](const std::string& path) {
             std::filesystem::rename(path, path + ".old");
             std::filesystem::copy_file(path + ".old", path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempStore store;
        addHorse(store.db(), {.name = "가"});
        c.fault(store.path());
        try {
            Transaction transaction(store.db());
            FAIL() << "a write was allowed";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find("지워졌거나 다른 파일로 바뀌었습니다"),
                      std::string::npos);
        }
    }
    // An untouched file writes as before.
    TempStore store;
    Transaction transaction(store.db());
    addHorse(store.db(), {.name = "가"});
    transaction.commit();
    EXPECT_EQ(rowCount(store.db(), "개체"), 1);
}

// A statement given up half-way is kept for the next prepare() of its text: that one starts from the first
// row with nothing bound, and the one given up holds no read open that would keep a write out.
TEST_P(Store, AStatementPreparedAgainStartsFreshAndHoldsNothingOpen) {
    Database& db = store().db();
    addHorse(db, {.name = "가"});
    addHorse(db, {.name = "나"});
    const std::string sql = "SELECT \"마명\" FROM \"개체\" WHERE \"번호\" >= ?1 ORDER BY \"번호\"";
    {
        Statement first = db.prepare(sql);
        first.bind(1, std::int64_t{1});
        ASSERT_TRUE(first.step());
        EXPECT_EQ(toText(first.column(0)), "가");
    }
    {
        Statement again = db.prepare(sql);
        EXPECT_FALSE(again.step()) << "nothing bound: ?1 is NULL and no row compares with it";
        again.reset();
        again.bind(1, std::int64_t{2});
        ASSERT_TRUE(again.step());
        EXPECT_EQ(toText(again.column(0)), "나");
    }
    // Another connection can write at once: no read of this one is left open.
    const auto other = openStore(store().location());
    other->exec(onServer() ? "SET lock_timeout = 1" : "PRAGMA busy_timeout = 0");
    EXPECT_NO_THROW(other->exec("UPDATE \"개체\" SET \"마명\" = '다' WHERE \"번호\" = 1"));
}

INSTANTIATE_TEST_SUITE_P(, Store, bothEngines(), engineName);
