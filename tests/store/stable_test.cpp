// A whole stable on both engines: made, opened and checked the same way on a data file and on a server,
// and the catalogue's and the registry's statements giving the same answers on each.

#include "core/horses/horseload.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/defaultcatalogue.h"
#include "core/store/helpstore.h"
#include "core/store/horses.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "core/store/tables.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace tavolin;
using namespace tavolin::test;

namespace {

enum class Engine { Sqlite, Postgres };

class StableTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Sqlite) {
            m_location = m_dir.file("horse.db");
        } else {
            std::string whyNot;
            m_cluster = PgCluster::shared(whyNot);
            if (!m_cluster)
                GTEST_SKIP() << whyNot;
            m_location = m_cluster->createDatabase();
            ASSERT_TRUE(createServerStable(m_location));
        }
        m_db = openStore(m_location);
    }

    Database& db() { return *m_db; }
    const std::string& location() const { return m_location; }
    bool server() const { return GetParam() == Engine::Postgres; }

    std::int64_t count(const char* table) {
        Statement select = db().prepare("SELECT count(*) FROM " + quoteIdentifier(table));
        select.step();
        return toInt(select.column(0));
    }

    std::int64_t addHorse(const std::string& name, const std::string& number) {
        HorseRegistryFields fields;
        fields.name = name;
        fields.number = number.empty() ? Value{} : Value{number};
        fields.birth = "2015-01-01";
        fields.breedCode = 3;
        return insertHorseRecord(db(), fields);
    }

    PgCluster* m_cluster = nullptr;
    std::unique_ptr<Database> m_db;

private:
    TempDir m_dir;
    std::string m_location;
};

std::vector<std::int64_t> ids(const std::vector<HorseNames>& horses) {
    std::vector<std::int64_t> out;
    for (const auto& horse : horses)
        out.push_back(horse.id);
    return out;
}

} // namespace

TEST_P(StableTest, ANewStableHoldsTheLayoutTheDeliveredCatalogueAndTheHelp) {
    EXPECT_EQ(storedSchemaVersion(db()), kSchemaVersion);
    EXPECT_NO_THROW(validateSchema(db()));
    for (const auto& table : storeTables()) {
        SCOPED_TRACE(table.name);
        std::vector<std::string> expected;
        for (const auto& column : table.columns)
            expected.emplace_back(column.name);
        EXPECT_EQ(tableColumns(db(), table.name), expected);
    }
    EXPECT_TRUE(tableColumns(db(), "없는표").empty());

    const auto delivered = parseFeedCatalogueCsv(defaultFeedsCsv());
    const auto feeds = readFeedRecords(db());
    ASSERT_EQ(feeds.size(), delivered.size());
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        SCOPED_TRACE(delivered[i].name);
        EXPECT_EQ(feeds[i].key, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(feeds[i].name, delivered[i].name);
        EXPECT_TRUE(feeds[i].fixed);
        EXPECT_EQ(feeds[i].price, delivered[i].price);
        EXPECT_EQ(feeds[i].dailyMaximumKg, delivered[i].dailyMaximumKg);
        EXPECT_DOUBLE_EQ(feeds[i].values[1], delivered[i].nutrients[0]); // values[0] is the kind
    }
    EXPECT_EQ(readHelpLines(db()), splitLines(defaultHelpText()));
    EXPECT_EQ(count("개체"), 0);

    // Opening it again neither makes nor changes anything.
    m_db.reset();
    if (server()) {
        EXPECT_FALSE(createServerStable(location()));
    }
    m_db = openStore(location());
    EXPECT_EQ(readFeedRecords(db()).size(), delivered.size());
    EXPECT_EQ(readHelpLines(db()).size(), splitLines(defaultHelpText()).size());
    EXPECT_EQ(storedSchemaVersion(db()), kSchemaVersion);
}

TEST_P(StableTest, AStableMissingATableOrAColumnIsRefusedNamingIt) {
    // The exports' reading checks what every version had; a start checks the whole current layout.
    const struct {
        const char* table;
        const char* change;
        const char* named;
        bool refusedForReading;
    } cases[] = {
        {"사양이력", "DROP TABLE \"사양이력\"", "'사양이력' 표가 없습니다", true},
        {"사료", "ALTER TABLE \"사료\" DROP COLUMN \"일일최대\"", "'일일최대' 열이 없습니다", false},
        {"개체", "ALTER TABLE \"개체\" DROP COLUMN \"사양버전\"", "'사양버전' 열이 없습니다", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        {
            Transaction transaction(db());
            // A hand edit that drops a column drops the change log's triggers that name it first.
            std::vector<std::string> triggers;
            Statement select = db().prepare(
                server()
                    ? "SELECT tgname FROM pg_trigger WHERE tgrelid = to_regclass(quote_ident(?1)) AND NOT "
                      "tgisinternal"
                    : "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1");
            select.bind(1, std::string(c.table));
            while (select.step())
                triggers.push_back(toText(select.column(0)));
            for (const auto& trigger : triggers)
                db().exec("DROP TRIGGER " + quoteIdentifier(trigger) +
                          (server() ? " ON " + quoteIdentifier(c.table) : std::string()));
            db().exec(c.change);
            transaction.commit();
        }
        for (const bool reading : {false, true}) {
            if (reading && !c.refusedForReading)
                continue;
            try {
                reading ? openForReading(location()) : openStore(location());
                ADD_FAILURE() << "opened";
            } catch (const StoreError& error) {
                EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
            }
        }
        // Put back for the next case: the stable is made again from nothing.
        m_db.reset();
        if (server()) {
            Database wipe(openPostgres(location()));
            for (const auto& table : storeTables())
                wipe.exec(std::string("DROP TABLE IF EXISTS ") + quoteIdentifier(table.name));
            ASSERT_TRUE(createServerStable(location()));
        } else {
            std::filesystem::remove(location());
        }
        m_db = openStore(location());
    }
}

TEST_P(StableTest, AFixedFeedsPriceIsWrittenOnlyWhenItDiffers) {
    const std::string name = readFeedRecords(db()).front().name;
    const std::int64_t before = count("사료");
    const struct {
        std::optional<double> price;
        int changed;
    } steps[] = {{12.5, 1}, {12.5, 0}, {std::nullopt, 1}, {std::nullopt, 0}, {0.0, 1}, {0.0, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.price ? std::to_string(*step.price) : "none");
        EXPECT_EQ(setFixedFeedPrice(db(), name, step.price), step.changed);
        EXPECT_EQ(readFeedRecords(db()).front().price, step.price);
    }
    EXPECT_EQ(setFixedFeedPrice(db(), "없는 사료", 1.0), 0);
    EXPECT_EQ(count("사료"), before);
}

TEST_P(StableTest, FeedsAreAddedRewrittenAndErasedByKey) {
    FeedEntry entry{.name = "시험 귀리", .kind = 2, .dryMatter = 88.5, .price = 700.0};
    entry.nutrients[0] = 3.25;
    entry.nutrients[20] = 0.125;
    insertFeedRecord(db(), entry);
    const FeedRecord added = readFeedRecords(db()).back();
    EXPECT_EQ(added.name, "시험 귀리");
    EXPECT_FALSE(added.fixed);
    EXPECT_EQ(added.dryMatter, 88.5);
    EXPECT_EQ(added.starch, std::nullopt);
    EXPECT_DOUBLE_EQ(added.values[1], 3.25);

    entry.name = "시험 보리";
    entry.price = std::nullopt;
    updateFeedRecords(db(), {added.key}, entry);
    const auto named = readFeedRecordsNamed(db(), {"시험 보리", "시험 귀리"});
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named.front().key, added.key);
    EXPECT_EQ(named.front().price, std::nullopt);

    eraseFeedRecord(db(), added.key);
    EXPECT_TRUE(readFeedRecordsNamed(db(), {"시험 보리"}).empty());
    // A key is never handed out twice.
    insertFeedRecord(db(), entry);
    EXPECT_GT(readFeedRecords(db()).back().key, added.key);
}

TEST_P(StableTest, HorsesAreFoundByNumberNameAndPartOfTheName) {
    const std::int64_t zeroes = addHorse("청풍", "0041");
    const std::int64_t plain = addHorse("백운 100%", "41");
    const std::int64_t lettered = addHorse("청운", "K41");
    const std::int64_t none = addHorse("무번", "");
    const std::int64_t longNumber = addHorse("긴번호", "1234567890123456789"); // 19 digits: text only

    const struct {
        const char* typed;
        Value whole;
        bool byName;
        std::vector<std::int64_t> found;
    } searches[] = {
        {"41", std::int64_t{41}, false, {zeroes, plain}},
        {"0041", std::int64_t{41}, false, {zeroes, plain}},
        {"0041", Value{}, false, {zeroes}},
        {"K41", Value{}, false, {lettered}},
        {"청풍", Value{}, true, {zeroes}},
        {"청풍", Value{}, false, {}},
        {"1234567890123456789", Value{}, false, {longNumber}},
        {"123456789012345678", std::int64_t{123456789012345678}, false, {}},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.typed);
        EXPECT_EQ(ids(readHorsesMatching(db(), search.typed, search.whole, search.byName)), search.found);
    }

    EXPECT_EQ(ids(readHorsesNamedLike(db(), "운")), (std::vector<std::int64_t>{plain, lettered}));
    EXPECT_EQ(ids(readHorsesNamedLike(db(), "%")), (std::vector<std::int64_t>{plain}));
    EXPECT_EQ(ids(readHorsesNamedLike(db(), "_")), std::vector<std::int64_t>{});
    EXPECT_EQ(readAllHorseNames(db()).size(), 5u);
    EXPECT_EQ(readAllHorseNames(db())[3], (HorseNames{none, "무번", ""}));

    EXPECT_EQ(firstHorseWithNumber(db(), std::string("41"), std::nullopt)->id, plain);
    EXPECT_EQ(firstHorseWithNumber(db(), std::string("41"), plain), std::nullopt);
    EXPECT_EQ(firstHorseWithNumber(db(), std::string("0041"), plain)->id, zeroes);
    EXPECT_TRUE(horseHasNumber(db(), lettered, std::string("K41")));
    EXPECT_FALSE(horseHasNumber(db(), lettered, std::string("41")));
}

TEST_P(StableTest, RegistryWritesRaiseTheHorsesCounterOnlyWhenSomethingChanged) {
    const std::int64_t id = addHorse("청풍", "7");
    auto version = [&] {
        Statement select = db().prepare("SELECT \"버전\" FROM \"개체\" WHERE \"번호\" = ?1");
        select.bind(1, id);
        select.step();
        return toInt(select.column(0));
    };
    const std::int64_t first = version();
    HorseRegistryFields same;
    same.name = "청풍";
    same.number = std::string("7");
    same.birth = "2015-01-01";
    same.breedCode = 3;
    EXPECT_TRUE(updateHorseRecord(db(), id, same));
    EXPECT_EQ(version(), first);
    same.name = "청풍2";
    EXPECT_TRUE(updateHorseRecord(db(), id, same));
    EXPECT_EQ(version(), first + 1);

    writeHorseBody(db(), id, {.weightKg = 480, .mealsPerDay = 3, .sex = 1, .stall = "A-2"});
    writeHorseBody(db(), id, {.weightKg = 480, .mealsPerDay = 3, .sex = 1, .stall = "A-2"});
    EXPECT_EQ(version(), first + 2);

    EXPECT_FALSE(updateHorseRecord(db(), id + 100, same));
    EXPECT_TRUE(deleteHorseRecord(db(), id));
    EXPECT_FALSE(deleteHorseRecord(db(), id));
    EXPECT_EQ(count("개체"), 0);
}

TEST_P(StableTest, AHorsesRecentWeightReadWithItsRecordIsTheOneTheWholeStableReads) {
    // A horse's load takes its latest weighing of the last 60 days in the record's statement, picked by
    // 측정일 as text; dates not written in full and rows that do not read must give what judging every
    // record gives, as the whole stable's read does.
    const Date today = ymd(2026, 12, 14);
    const std::string infinite = server() ? "'Infinity'" : "9e999";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> weighings; // 측정일 text, 체중 literal
        std::optional<double> expected;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"recent", {{"2026-10-01", "470"}, {"2026-12-04", "480"}}, 480},
        {"only old", {{"2026-10-14", "470"}}, std::nullopt},
        {"first day of the window", {{"2026-10-15", "471"}}, 471},
        {"same day, the later entry", {{"2026-12-01", "481"}, {"2026-12-01", "482"}}, 482},
        {"after today", {{"2026-12-01", "483"}, {"2026-12-15", "900"}}, 483},
        {"day without its zero", {{"2026-12-01", "484"}, {"2026-12-3", "485"}}, 485},
        {"month without its zero", {{"2026-11-20", "486"}, {"2026-12-01", "487"}, {"2026-9-1", "488"}}, 487},
        {"latest does not read", {{"2026-12-01", "489"}, {"2026-12-0x", "700"}}, 489},
        {"latest not finite", {{"2026-12-01", "490"}, {"2026-12-10", infinite}}, 490},
    };
    std::vector<std::pair<std::int64_t, std::optional<double>>> horses;
    for (const auto& c : cases) {
        const std::int64_t id = addHorse(c.name, "");
        for (const auto& [date, weight] : c.weighings)
            db().exec("INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\") VALUES (" +
                      std::to_string(id) + ", '" + date + "', " + weight + ")");
        horses.emplace_back(id, c.expected);
    }
    std::map<std::int64_t, std::optional<double>> wholeStable;
    forEachHorse(db(), today, [&](LoadedHorse&& horse) { wholeStable[horse.id] = horse.recentWeightKg; });
    for (std::size_t i = 0; i < horses.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto loaded = loadHorse(db(), horses[i].first, today);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->recentWeightKg, horses[i].second);
        EXPECT_EQ(wholeStable[horses[i].first], horses[i].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StableTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return info.param == Engine::Sqlite ? "File" : "Server"; });
