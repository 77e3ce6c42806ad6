// Files written by the version-1 and version-2 releases (tests/fixtures) opened by this program: the added
// columns and tables arrive, the delivered feeds of a version-1 file get what the catalogue knows of them,
// nothing stored changes, and a second start changes nothing at all. On files only: a server stable is
// made at the current layout, so there is no older server layout to migrate.
#include "core/feeds/feedfields.h"
#include "core/horses/horseload.h"
#include "core/nutrition/rationtext.h"
#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/defaultcatalogue.h"
#include "core/store/schema.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

namespace {

const std::string kFixture = std::string(TAVOLIN_FIXTURES) + "/version1.db";
const std::string kVersion2Fixture = std::string(TAVOLIN_FIXTURES) + "/version2.db";
const std::string kVersion3Fixture = std::string(TAVOLIN_FIXTURES) + "/version3.db";

using Rows = std::vector<std::vector<Value>>;

// Every row of `table` with only the listed columns, in natural order.
Rows readColumns(Database& db, const char* table, const std::vector<std::string>& columns) {
    std::string list;
    for (const auto& column : columns)
        list += (list.empty() ? "" : ", ") + quoteIdentifier(column);
    Statement select = db.prepare("SELECT " + list + " FROM " + quoteIdentifier(table) + " ORDER BY rowid");
    Rows rows;
    while (select.step()) {
        std::vector<Value> row;
        for (int c = 0; c < select.columnCount(); ++c)
            row.push_back(select.column(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows with 마번 as the program reads it: a number stored by an older file is text from version 4 on,
// and must read as the same text.
Rows withNumbersAsText(const std::vector<std::string>& columns, Rows rows) {
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c] == "마번")
            for (auto& row : rows)
                if (!isNull(row[c]))
                    row[c] = toText(row[c]);
    return rows;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> layout(Database& db, const char* table) {
    Statement info = db.prepare(std::string("PRAGMA table_info(") + quoteIdentifier(table) + ")");
    std::vector<std::string> columns;
    while (info.step())
        columns.push_back(toText(info.column(1)) + " " + toText(info.column(2)) + " " +
                          toText(info.column(3)) + " " + toText(info.column(4)));
    return columns;
}

} // namespace

TEST(Migration, VersionOneFileGainsTheNewColumnsAndKeepsEveryStoredByte) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    std::filesystem::copy_file(kFixture, path);

    std::map<std::string, std::vector<std::string>> oldColumns;
    std::map<std::string, Rows> before;
    {
        Database db(path, Database::Mode::ReadOnly);
        ASSERT_EQ(storedSchemaVersion(db), 1);
        for (const char* table : {"사료", "개체", "도움말"}) {
            oldColumns[table] = tableColumns(db, table);
            before[table] = readColumns(db, table, oldColumns[table]);
        }
    }
    ASSERT_EQ(before["사료"].size(), 27u);
    ASSERT_EQ(before["개체"].size(), 3u);

    int versionSeenBefore = -1;
    {
        auto db = openStore(path, [&](Database& file) { versionSeenBefore = storedSchemaVersion(file); });
        EXPECT_EQ(versionSeenBefore, 1) << "the hook (the daily backup) runs before the migration";
        EXPECT_EQ(storedSchemaVersion(*db), kSchemaVersion);
        for (const char* table : {"사료", "개체"})
            EXPECT_EQ(withNumbersAsText(oldColumns[table], readColumns(*db, table, oldColumns[table])),
                      withNumbersAsText(oldColumns[table], before[table]))
                << table;
        // The help text as the first release delivered it becomes today's help text.
        std::vector<std::string> help;
        for (const auto& row : before["도움말"])
            help.push_back(toText(row[0]));
        EXPECT_EQ(help, splitLines(version1HelpText()));
        help.clear();
        for (const auto& row : readColumns(*db, "도움말", {"도움"}))
            help.push_back(toText(row[0]));
        EXPECT_EQ(help, splitLines(defaultHelpText()));

        // The layout of a migrated file is the layout of a new one.
        TempStore fresh;
        for (const char* table : {"사료", "개체", "도움말", "사양이력", "체중기록"})
            EXPECT_EQ(layout(*db, table), layout(fresh.db(), table)) << table;
        for (const char* table : {"사양이력", "체중기록"})
            EXPECT_TRUE(readColumns(*db, table, {"번호"}).empty()) << table;

        // Horses: no measured weight, two meals, no sex.
        for (const auto& row : readColumns(*db, "개체", {"체중", "급여횟수", "성별"})) {
            EXPECT_TRUE(isNull(row[0]));
            EXPECT_EQ(toInt(row[1]), 2);
            EXPECT_TRUE(isNull(row[2]));
        }

        // Delivered feeds: the catalogue's marks of values not analysed by name; dry matter only where the
        // stored analysis is the delivered one; no prices. The user's own feeds stay empty.
        std::map<std::string, CatalogueFeed> delivered;
        for (const auto& feed : parseFeedCatalogueCsv(defaultFeedsCsv()))
            delivered[feed.name] = feed;
        const auto feeds =
            readColumns(*db, "사료", {"사료명", "고정", "건물", "전분", "단가", "미분석", "가에너지"});
        int sameAnalysis = 0;
        for (const auto& row : feeds) {
            const std::string name = toText(row[0]);
            SCOPED_TRACE(name);
            EXPECT_TRUE(isNull(row[4]));
            if (!toBool(row[1])) {
                EXPECT_TRUE(isNull(row[2]));
                EXPECT_TRUE(isNull(row[3]));
                EXPECT_EQ(toText(row[5]), "");
                continue;
            }
            const CatalogueFeed& feed = delivered.at(name);
            EXPECT_EQ(toText(row[5]), formatUnknownNutrients(feed.unknown));
            if (toDouble(row[6]) == feed.nutrients[0]) {
                EXPECT_EQ(isNull(row[2]), !feed.dryMatter.has_value());
                if (feed.dryMatter) {
                    EXPECT_EQ(toDouble(row[2]), *feed.dryMatter);
                }
                EXPECT_EQ(isNull(row[3]), !feed.starch.has_value());
                ++sameAnalysis;
            } else {
                // Tabled per kg of dry matter by the version-1 catalogue: its dry matter stays unknown.
                EXPECT_TRUE(isNull(row[2]));
                EXPECT_TRUE(isNull(row[3]));
                EXPECT_EQ(name, "볏짚");
            }
        }
        EXPECT_EQ(sameAnalysis, 24);
        EXPECT_EQ(toText(feeds[0][5]), "i|vitA|vitD|vitE|Thiamin|Riboflavin");
    }

    // A second start finds the current version and writes nothing.
    const std::string migrated = fileBytes(path);
    openStore(path, [](Database&) {}).reset();
    EXPECT_EQ(fileBytes(path), migrated);
}

TEST(Migration, VersionOneHelpSomeoneChangedIsKept) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    std::filesystem::copy_file(kFixture, path);
    std::vector<std::string> changed;
    {
        Database db(path, Database::Mode::ReadWrite);
        db.exec("UPDATE \"도움말\" SET \"도움\" = '우리 마방: 귀리는 아침에만' WHERE rowid = 3");
        for (const auto& row : readColumns(db, "도움말", {"도움"}))
            changed.push_back(toText(row[0]));
    }
    ASSERT_NE(changed, splitLines(version1HelpText()));
    auto db = openStore(path, [](Database&) {});
    std::vector<std::string> help;
    for (const auto& row : readColumns(*db, "도움말", {"도움"}))
        help.push_back(toText(row[0]));
    EXPECT_EQ(help, changed);
}

// The exports read an older file without writing it: the migration happens in a copy in memory.
TEST(Migration, ReadingAnOlderFileForAnExportLeavesTheFileAlone) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    std::filesystem::copy_file(kFixture, path);
    const std::string original = fileBytes(path);
    auto db = openForReading(path);
    EXPECT_EQ(storedSchemaVersion(*db), kSchemaVersion);
    Statement count = db->prepare("SELECT count(*) FROM \"사료\" WHERE \"미분석\" <> ''");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(toInt(count.column(0)), 22);
    db.reset();
    EXPECT_EQ(fileBytes(path), original);
}

// A version-2 file gains the history tables and nothing else: its added fields (prices, marks of values
// not analysed, measured weights) are the user's and stay exactly as they were.
TEST(Migration, VersionTwoFileGainsTheHistoryTablesAndKeepsEverything) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    std::filesystem::copy_file(kVersion2Fixture, path);

    std::map<std::string, std::vector<std::string>> columns;
    std::map<std::string, Rows> before;
    {
        Database db(path, Database::Mode::ReadOnly);
        ASSERT_EQ(storedSchemaVersion(db), 2);
        EXPECT_TRUE(tableColumns(db, "사양이력").empty());
        for (const char* table : {"사료", "개체", "도움말"}) {
            columns[table] = tableColumns(db, table);
            before[table] = readColumns(db, table, columns[table]);
        }
    }
    ASSERT_EQ(before["사료"].size(), 27u);
    ASSERT_EQ(before["개체"].size(), 3u);

    {
        auto db = openStore(path);
        EXPECT_EQ(storedSchemaVersion(*db), kSchemaVersion);
        TempStore fresh;
        // 사료 and 도움말 gain their key before the columns they had; after them 사료 gains the feed's daily
        // maximum and its write counter, 개체 the saved stage and level, the stall and its two counters. 마번
        // reads as the same text.
        const std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> gained{
            {"사료", {{"번호"}, {"일일최대", "버전"}}},
            {"개체", {{}, {"사양단계", "사양수준", "마방", "버전", "사양버전"}}},
            {"도움말", {{"번호"}, {}}},
        };
        for (const char* table : {"사료", "개체", "도움말"}) {
            std::vector<std::string> expected = gained.at(table).first;
            expected.insert(expected.end(), columns[table].begin(), columns[table].end());
            expected.insert(expected.end(), gained.at(table).second.begin(), gained.at(table).second.end());
            EXPECT_EQ(tableColumns(*db, table), expected) << table;
            EXPECT_EQ(withNumbersAsText(columns[table], readColumns(*db, table, columns[table])),
                      withNumbersAsText(columns[table], before[table]))
                << table;
        }
        for (const char* table : {"사료", "개체", "도움말", "사양이력", "체중기록"})
            EXPECT_EQ(layout(*db, table), layout(fresh.db(), table)) << table;
        // The fixture's own values, read back: a price set on a delivered feed, a measured weight.
        const auto priced = readColumns(*db, "사료", {"사료명", "단가"});
        int withPrice = 0;
        for (const auto& row : priced)
            withPrice += !isNull(row[1]);
        EXPECT_EQ(withPrice, 2);
        EXPECT_EQ(toInt(readColumns(*db, "개체", {"체중"})[0][0]), 512);
    }

    const std::string migrated = fileBytes(path);
    openStore(path).reset();
    EXPECT_EQ(fileBytes(path), migrated);

    // The export's read-only opening migrates a copy in memory and leaves the file as it is.
    std::filesystem::copy_file(kVersion2Fixture, path, std::filesystem::copy_options::overwrite_existing);
    const std::string original = fileBytes(path);
    auto copy = openForReading(path);
    EXPECT_EQ(storedSchemaVersion(*copy), kSchemaVersion);
    EXPECT_FALSE(tableColumns(*copy, "사양이력").empty());
    copy.reset();
    EXPECT_EQ(fileBytes(path), original);
}

// A file that says version 3 but lacks a history table (hand-edited) is refused with the table's name
// rather than failing at the first save.
TEST(Migration, VersionThreeFileWithoutItsHistoryTableIsRefused) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    openStore(path).reset();
    {
        Database db(path, Database::Mode::ReadWrite);
        db.exec("DROP TABLE \"체중기록\"");
    }
    try {
        openStore(path);
        FAIL() << "opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("체중기록"), std::string::npos) << error.what();
    }
}

// Versions 1, 2 and 3 gain 사료.일일최대: each delivered (고정) feed the value the delivered catalogue gives
// it, every other feed none, and every column the file had keeps every value.
TEST(Migration, EveryOlderVersionGainsTheDailyMaximumAndNothingElseChanges) {
    TempDir dir;
    std::map<std::string, std::optional<double>> deliveredMaximum;
    for (const auto& feed : parseFeedCatalogueCsv(defaultFeedsCsv()))
        deliveredMaximum[feed.name] = feed.dailyMaximumKg;

    const struct {
        std::string name;
        std::string source;
        int version;
    } files[] = {
        {"version 1", kFixture, 1}, {"version 2", kVersion2Fixture, 2}, {"version 3", kVersion3Fixture, 3}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir.file("migrated.db");
        std::filesystem::copy_file(file.source, path, std::filesystem::copy_options::overwrite_existing);
        std::map<std::string, std::vector<std::string>> columns;
        std::map<std::string, Rows> before;
        {
            Database db(path, Database::Mode::ReadOnly);
            ASSERT_EQ(storedSchemaVersion(db), file.version);
            for (const char* table : {"사료", "개체"}) {
                columns[table] = tableColumns(db, table);
                before[table] = readColumns(db, table, columns[table]);
            }
            ASSERT_EQ(std::count(columns["사료"].begin(), columns["사료"].end(), "일일최대"), 0);
        }
        auto db = openStore(path);
        EXPECT_EQ(storedSchemaVersion(*db), kSchemaVersion);
        // Every column the file had keeps every value (the horses' and feeds' alike; 마번 as the same text).
        for (const char* table : {"사료", "개체"})
            EXPECT_EQ(withNumbersAsText(columns[table], readColumns(*db, table, columns[table])),
                      withNumbersAsText(columns[table], before[table]))
                << table;
        const auto maximums = readColumns(*db, "사료", {"사료명", "고정", "일일최대"});
        ASSERT_EQ(maximums.size(), before["사료"].size());
        for (const auto& row : maximums) {
            SCOPED_TRACE(toText(row[0]));
            const auto found = deliveredMaximum.find(toText(row[0]));
            const std::optional<double> expected =
                toBool(row[1]) && found != deliveredMaximum.end() ? found->second : std::nullopt;
            EXPECT_EQ(isNull(row[2]), !expected.has_value());
            if (expected && !isNull(row[2])) {
                EXPECT_EQ(toDouble(row[2]), *expected);
            }
        }
    }
}

// What the migration gives the delivered feeds: only protected feeds of those names, only where the file
// has none.
TEST(Migration, DeliveredDailyMaximumsGoToProtectedFeedsWithoutOne) {
    TempStore store;
    Database& db = store.db();
    std::map<std::string, std::optional<double>> delivered;
    for (const auto& feed : parseFeedCatalogueCsv(defaultFeedsCsv()))
        delivered[feed.name] = feed.dailyMaximumKg;
    ASSERT_EQ(delivered.at("식염"), 0.1);
    // As an older file stands: no maximums; the user's own 석회석 is not protected, and the protected salt
    // was given a value by hand.
    db.exec("UPDATE \"사료\" SET \"일일최대\" = NULL");
    addFeed(db, "석회석", 3, 0.0);
    db.exec("UPDATE \"사료\" SET \"일일최대\" = 9 WHERE \"고정\" = 1 AND \"사료명\" = '식염'");
    {
        Transaction transaction(db);
        markDeliveredDailyMaximums(db);
        transaction.commit();
    }
    int given = 0;
    for (const auto& row : readColumns(db, "사료", {"사료명", "고정", "일일최대"})) {
        const std::string name = toText(row[0]);
        SCOPED_TRACE(name);
        const auto found = delivered.find(name);
        if (name == "식염") {
            EXPECT_EQ(toDouble(row[2]), 9.0);
        } else if (toBool(row[1]) && found != delivered.end() && found->second) {
            EXPECT_EQ(toDouble(row[2]), *found->second);
            ++given;
        } else {
            EXPECT_TRUE(isNull(row[2]));
        }
    }
    EXPECT_EQ(given, 4); // limestone, dicalcium phosphate, magnesium oxide, premix
}

// Version 4: every older file gains the stage and level saved with a ration (empty: the horse shows its
// 말상태 at the default level, as before), and 마번 becomes text: a stored number reads as the same text, the
// record numbers and the counter that hands out the next one are kept, and a number typed with leading zeros
// or letters is stored as typed.
TEST(Migration, OlderFilesGainTheSavedStageAndKeepTheirHorseNumbersAsText) {
    for (const std::string& fixture : {kFixture, kVersion2Fixture, kVersion3Fixture}) {
        SCOPED_TRACE(fixture);
        TempDir dir;
        const std::string path = dir.file("horse.db");
        std::filesystem::copy_file(fixture, path);
        Rows before;
        std::map<std::string, Rows> otherTables;
        std::int64_t counter = 0;
        {
            Database db(path, Database::Mode::ReadOnly);
            before = readColumns(db, "개체", {"번호", "마명", "마번"});
            for (const char* table : {"사양이력", "체중기록"})
                if (!tableColumns(db, table).empty())
                    otherTables[table] = readColumns(db, table, tableColumns(db, table));
            Statement sequence = db.prepare("SELECT seq FROM sqlite_sequence WHERE name = '개체'");
            ASSERT_TRUE(sequence.step());
            counter = toInt(sequence.column(0));
        }
        auto db = openStore(path);
        for (const auto& [table, rows] : otherTables)
            EXPECT_EQ(readColumns(*db, table.c_str(), tableColumns(*db, table.c_str())), rows) << table;
        const Rows after = readColumns(*db, "개체", {"번호", "마명", "마번", "사양단계", "사양수준"});
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i][0], before[i][0]);
            EXPECT_EQ(after[i][1], before[i][1]);
            EXPECT_EQ(toText(after[i][2]), toText(before[i][2]));
            EXPECT_EQ(isNull(after[i][2]), isNull(before[i][2]));
            EXPECT_TRUE(isNull(after[i][2]) || std::holds_alternative<std::string>(after[i][2]));
            EXPECT_TRUE(isNull(after[i][3]) && isNull(after[i][4]));
        }
        Statement insert = db->prepare("INSERT INTO \"개체\" (\"마번\", \"생년월일\") VALUES ('0041201', "
                                       "'2015-01-01') RETURNING \"번호\"");
        EXPECT_EQ(toInt(insert.runReturning()), counter + 1);
        const Rows stored = readColumns(*db, "개체", {"마번"});
        EXPECT_EQ(stored.back()[0], Value{std::string("0041201")});
    }
}

// Version 4 also gives every horse of an older file an empty stall, in the file opened for the program and
// in the copy an export reads; the horses load without one and can be given one.
TEST(Migration, OlderFilesGainAnEmptyStall) {
    const Date day = ymd(2026, 12, 13);
    for (const std::string& fixture : {kFixture, kVersion2Fixture, kVersion3Fixture}) {
        SCOPED_TRACE(fixture);
        TempDir dir;
        const std::string path = dir.file("horse.db");
        std::filesystem::copy_file(fixture, path);
        {
            Database db(path, Database::Mode::ReadOnly);
            const auto columns = tableColumns(db, "개체");
            ASSERT_EQ(std::count(columns.begin(), columns.end(), "마방"), 0);
        }
        {
            auto exported = openForReading(path);
            const Rows stalls = readColumns(*exported, "개체", {"마방"});
            ASSERT_FALSE(stalls.empty());
            for (const auto& row : stalls)
                EXPECT_TRUE(isNull(row[0]));
        }
        auto db = openStore(path);
        const Rows stalls = readColumns(*db, "개체", {"마방"});
        ASSERT_FALSE(stalls.empty());
        for (const auto& row : stalls)
            EXPECT_TRUE(isNull(row[0]));
        const auto horses = loadAllHorses(*db, day);
        ASSERT_EQ(horses.size(), stalls.size());
        for (const auto& horse : horses)
            EXPECT_EQ(horse.body.stall, "") << horse.name;
        db->exec("UPDATE \"개체\" SET \"마방\" = 'A-1' WHERE \"번호\" = " + std::to_string(horses[0].id));
        EXPECT_EQ(loadHorse(*db, horses[0].id, day)->body.stall, "A-1");
    }
}

namespace {

// The feed names a saved text names, by the rules a load of the earlier releases used.
std::vector<std::pair<std::string, std::string>> namedFeeds(const std::string& text,
                                                            const std::vector<std::string>& catalogue) {
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& entry : parseRationText(text, static_cast<int>(catalogue.size())).entries)
        named.emplace_back(catalogue[static_cast<std::size_t>(entry.index)], entry.amount);
    return named;
}

} // namespace

// Every earlier version moves to keyed feeds and help lines and to saved rations as rows: the keys follow the
// order the catalogue and the help were shown in, each ration names the feeds its text named (an entry no
// load could read is left out and reported once), the text stays in 특이사항, and the version is kept in
// 스키마 and in user_version alike. One fixture has lost a feed in the middle of the catalogue and gained
// one at its end, so that stored order and keys differ.
TEST(Migration, FeedsGetKeysInCatalogueOrderAndSavedRationsBecomeRowsNamingTheSameFeeds) {
    TempDir dir;
    const std::string kVersion4Fixture = std::string(TAVOLIN_FIXTURES) + "/version4.db";
    const struct {
        const char* name;
        std::string source;
        bool reshuffled;
    } files[] = {{"version 1", kFixture, false},
                 {"version 2", kVersion2Fixture, false},
                 {"version 3", kVersion3Fixture, false},
                 {"version 4", kVersion4Fixture, false},
                 {"version 4, a feed deleted and one added", kVersion4Fixture, true}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir.file("keyed.db");
        std::filesystem::copy_file(file.source, path, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> catalogue;
        std::vector<std::string> help;
        std::map<std::int64_t, std::string> texts;
        std::map<std::int64_t, std::string> horseNames;
        {
            Database db(path, Database::Mode::ReadWrite);
            if (file.reshuffled) {
                // An earlier release deleted the fourth feed (renumbering the rations) and then added one;
                // a third horse's text holds an entry past the end and a malformed one.
                db.exec("DELETE FROM \"사료\" WHERE rowid = 4");
                db.exec("INSERT INTO \"사료\" (\"사료명\") VALUES ('나중에 넣은 사료')");
                db.exec("UPDATE \"개체\" SET \"특이사항\" = '26/1;1/2.5;' WHERE \"번호\" = 1");
                db.exec("UPDATE \"개체\" SET \"특이사항\" = '27/0.5;40/1;x/2;3/1' WHERE \"번호\" = 3");
            }
            for (const auto& row : readColumns(db, "사료", {"사료명"}))
                catalogue.push_back(toText(row[0]));
            for (const auto& row : readColumns(db, "도움말", {"도움"}))
                help.push_back(toText(row[0]));
            for (const auto& row : readColumns(db, "개체", {"번호", "특이사항", "마명"})) {
                texts[toInt(row[0])] = isNull(row[1]) ? "" : toText(row[1]);
                horseNames[toInt(row[0])] = toText(row[2]);
            }
        }

        MigrationReport report;
        auto db = openStore(path, {}, &report);
        EXPECT_EQ(storedSchemaVersion(*db), kSchemaVersion);
        {
            Statement user = db->prepare("PRAGMA user_version");
            ASSERT_TRUE(user.step());
            EXPECT_EQ(toInt(user.column(0)), kSchemaVersion) << "older releases read only this one";
        }

        // Keys 1, 2, … in the order shown before.
        std::vector<std::string> keyed;
        Statement feeds =
            db->prepare("SELECT \"번호\", \"사료명\", \"버전\" FROM \"사료\" ORDER BY \"번호\"");
        std::map<std::int64_t, std::string> feedByKey;
        while (feeds.step()) {
            EXPECT_EQ(toInt(feeds.column(0)), static_cast<std::int64_t>(keyed.size() + 1));
            EXPECT_EQ(toInt(feeds.column(2)), 0);
            keyed.push_back(toText(feeds.column(1)));
            feedByKey[toInt(feeds.column(0))] = keyed.back();
        }
        EXPECT_EQ(keyed, catalogue);
        std::vector<std::string> helpNow;
        Statement lines = db->prepare("SELECT \"도움\" FROM \"도움말\" ORDER BY \"번호\"");
        while (lines.step())
            helpNow.push_back(toText(lines.column(0)));
        if (std::string(file.name) != "version 1") { // the first release's help becomes today's (above)
            EXPECT_EQ(helpNow, help);
        }

        // Each ration names, slot by slot, the feeds and amounts its text named; 특이사항 is left as it was.
        std::map<std::string, int> dropped;
        for (const auto& entry : report.droppedRationEntries)
            dropped[entry.name] += entry.entries;
        std::map<std::string, int> expectedDropped;
        for (const auto& [horse, text] : texts) {
            SCOPED_TRACE(horseNames[horse]);
            std::vector<std::pair<std::string, std::string>> rows;
            Statement slots = db->prepare("SELECT \"사료\", \"순서\", \"투입량\" FROM \"사양구성\" "
                                          "WHERE \"개체\" = ?1 ORDER BY \"순서\"");
            slots.bind(1, horse);
            while (slots.step()) {
                EXPECT_EQ(toInt(slots.column(1)), static_cast<std::int64_t>(rows.size()));
                rows.emplace_back(feedByKey.at(toInt(slots.column(0))), toText(slots.column(2)));
            }
            EXPECT_EQ(rows, namedFeeds(text, catalogue));
            const int skipped = parseRationText(text, static_cast<int>(catalogue.size())).skipped;
            if (skipped > 0)
                expectedDropped[horseNames[horse]] = skipped;
            Statement kept =
                db->prepare("SELECT \"특이사항\", \"버전\", \"사양버전\" FROM \"개체\" WHERE \"번호\" = ?1");
            kept.bind(1, horse);
            ASSERT_TRUE(kept.step());
            EXPECT_EQ(isNull(kept.column(0)) ? "" : toText(kept.column(0)), text);
            EXPECT_EQ(toInt(kept.column(1)), 0);
            EXPECT_EQ(toInt(kept.column(2)), 0);
        }
        EXPECT_EQ(dropped, expectedDropped);
        if (std::string(file.name) == "version 1") {
            EXPECT_EQ(dropped, (std::map<std::string, int>{{"번개", 1}})) << "27/1.2 is past the 27 feeds";
        }
        if (file.reshuffled) {
            EXPECT_EQ(dropped, (std::map<std::string, int>{{"한라", 2}}))
                << "40 is past the end, x no number";
        }
        db.reset();

        // The next start finds nothing to move and reports nothing.
        MigrationReport again;
        openStore(path, {}, &again).reset();
        EXPECT_TRUE(again.droppedRationEntries.empty());
    }
}

// Every earlier version gains the change log, empty (what was stored before is nobody's change), with the
// triggers a new file has; from then on a write is logged, and a second start adds nothing. Older programs
// refuse the file: versions up to 4 read user_version, version 5 reads 스키마.
TEST(Migration, EveryEarlierVersionGainsAnEmptyChangeLogThatLogsTheNextWrite) {
    TempDir dir;
    const auto triggers = [](Database& db) {
        Statement select =
            db.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
        std::vector<std::pair<std::string, std::string>> out;
        while (select.step())
            out.emplace_back(toText(select.column(0)), toText(select.column(1)));
        return out;
    };
    TempStore fresh;
    const auto freshTriggers = triggers(fresh.db());
    ASSERT_FALSE(freshTriggers.empty());
    for (int version = 1; version <= 5; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string path = dir.file("changes.db");
        std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES) + "/version" + std::to_string(version) +
                                       ".db",
                                   path, std::filesystem::copy_options::overwrite_existing);
        {
            auto db = openStore(path);
            EXPECT_EQ(storedSchemaVersion(*db), kSchemaVersion);
            Statement user = db->prepare("PRAGMA user_version");
            ASSERT_TRUE(user.step());
            EXPECT_EQ(toInt(user.column(0)), kSchemaVersion);
            EXPECT_TRUE(readChangeLog(*db).empty());
            EXPECT_EQ(triggers(*db), freshTriggers);

            Statement first =
                db->prepare("SELECT \"번호\", \"마명\" FROM \"개체\" ORDER BY \"번호\" LIMIT 1");
            ASSERT_TRUE(first.step());
            const std::int64_t horse = toInt(first.column(0));
            const std::string name = toText(first.column(1));
            first.reset();
            Statement rename = db->prepare("UPDATE \"개체\" SET \"마명\" = ?1 WHERE \"번호\" = ?2");
            rename.bind(1, name + " 2세").bind(2, horse);
            rename.step();
            const auto stamp = readLastChange(*db, "개체", horse);
            ASSERT_TRUE(stamp);
            EXPECT_EQ(stamp->text, "마명: " + name + " → " + name + " 2세");
        }
        auto again = openStore(path);
        EXPECT_EQ(readChangeLog(*again).size(), 1u);
        EXPECT_EQ(triggers(*again), freshTriggers);
    }
}
