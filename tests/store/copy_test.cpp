// A whole stable copied between a data file and a server: every row and key arrives as it was, the key
// counters go on where the source's stood, and a target holding the user's data is refused untouched.

#include "core/store/copystable.h"
#include "core/store/database.h"
#include "core/store/schema.h"
#include "core/store/tables.h"
#include "support/engines.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Every row of every table but the version's, in key order, each value with its type: what a copy must
// give back exactly.
std::vector<std::string> dump(Database& db) {
    std::vector<std::string> rows;
    for (const TableDefinition& table : storeTables()) {
        if (std::string_view(table.name) == "스키마")
            continue;
        std::string columns;
        for (const ColumnDefinition& column : table.columns)
            columns += (columns.empty() ? "" : ", ") + quoteIdentifier(column.name);
        std::string order = table.generatedKey ? quoteIdentifier(table.generatedKey) : "";
        for (const char* column : table.compositeKey)
            order += (order.empty() ? "" : ", ") + quoteIdentifier(column);
        Statement select =
            db.prepare("SELECT " + columns + " FROM " + quoteIdentifier(table.name) + " ORDER BY " + order);
        while (select.step()) {
            std::string row = table.name;
            for (int c = 0; c < select.columnCount(); ++c) {
                const Value value = select.column(c);
                char number[40];
                if (isNull(value))
                    row += "|null";
                else if (const auto* whole = std::get_if<std::int64_t>(&value))
                    row += "|i" + std::to_string(*whole);
                else if (const auto* real = std::get_if<double>(&value)) {
                    std::snprintf(number, sizeof number, "|r%.17g", *real);
                    row += number;
                } else
                    row += "|t" + toText(value);
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

void run(Database& db, const std::string& sql) {
    db.prepare(sql).step();
}

std::int64_t insertedKey(Database& db, const std::string& sql) {
    Statement insert = db.prepare(sql);
    EXPECT_TRUE(insert.step());
    return toInt(insert.column(0));
}

// A stable with something in every table: horses with rations, a weighing, a saved ration's history, a
// feed of the user's, a delivered feed deleted and the last horse deleted (so that the key counters stand
// above the highest key), and help.
void fillSource(Database& db) {
    Transaction transaction(db);
    HorseRow first;
    first.name = "바람";
    first.number = "0041201"; // the zeros are kept
    first.ration = "0/5;3/2.5;";
    HorseRow second;
    second.name = "별님";
    second.number = "K-7";
    second.ration = "4/1.25;1/0.5;";
    const long long wind = addHorse(db, first);
    addHorse(db, second);
    HorseRow gone;
    gone.name = "떠난말";
    run(db, "DELETE FROM \"개체\" WHERE \"번호\" = " + std::to_string(addHorse(db, gone)));
    run(db, "UPDATE \"개체\" SET \"체중\" = 512.3, \"마방\" = 'A-1', \"버전\" = 3 WHERE \"번호\" = " +
                std::to_string(wind));
    run(db, "INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\", \"흉위\", \"방법\") VALUES (" +
                std::to_string(wind) + ", '2026-11-02', 508.5, 181.2, 1)");
    run(db,
        "INSERT INTO \"사양이력\" (\"개체\", \"저장일시\", \"사양단계\", \"사양수준\", \"체중\", \"월령\", "
        "\"사료\", \"일일비용\") VALUES (" +
            std::to_string(wind) + ", '2026-12-01 09:30', 1, 0, 512.3, 60, '알팔파 건초/5;', 4100.5)");
    run(db, "INSERT INTO \"사료\" (\"사료명\", \"사료종류\", \"단가\", \"버전\") VALUES ('우리 목장 귀리', "
            "2, 0.1, 2)");
    run(db, "DELETE FROM \"사료\" WHERE \"번호\" = 2");
    run(db, "INSERT INTO \"도움말\" (\"도움\") VALUES ('우리 목장의 도움말')");
    transaction.commit();
}

class CopyTest : public ::testing::TestWithParam<Engine> {
protected:
    // A new stable on the engine of the test's parameter, as --create-data-file makes it.
    std::unique_ptr<Database> newStable(const std::string& name) {
        if (GetParam() == Engine::Sqlite)
            return openStore(m_dir.file(name + ".db"));
        std::string whyNot;
        PgCluster* cluster = PgCluster::shared(whyNot);
        if (!cluster)
            return nullptr;
        const std::string uri = cluster->createDatabase();
        EXPECT_TRUE(createServerStable(uri));
        return openStore(uri);
    }
    std::unique_ptr<Database> source() {
        auto db = openStore(m_dir.file("source.db"));
        fillSource(*db);
        return db;
    }

    TempDir m_dir;
};

} // namespace

TEST_P(CopyTest, EveryRowKeyAndCounterArrivesAndTheSourceIsOnlyRead) {
    auto from = source();
    auto to = newStable("target");
    if (!to)
        GTEST_SKIP() << "no PostgreSQL server programs here";
    const std::vector<std::string> before = dump(*from);

    const StableCopy copy = copyStable(*from, *to);
    ASSERT_EQ(copy.refusal, "");
    EXPECT_EQ(dump(*from), before);
    EXPECT_EQ(dump(*to), before);
    for (const CopiedTable& table : copy.tables) {
        if (table.table == "개체") {
            EXPECT_EQ(table.rows, 2);
        }
    }

    // The next keys follow the source's counters, past the deleted horse and the deleted feed's key.
    const std::string newHorse =
        "INSERT INTO \"개체\" (\"마명\", \"생년월일\") VALUES ('새말', '2020-01-01') "
        "RETURNING \"번호\"";
    const std::string newFeed = "INSERT INTO \"사료\" (\"사료명\") VALUES ('새 사료') RETURNING \"번호\"";
    EXPECT_EQ(insertedKey(*to, newHorse), insertedKey(*from, newHorse));
    EXPECT_EQ(insertedKey(*to, newFeed), insertedKey(*from, newFeed));
}

TEST_P(CopyTest, ATargetHoldingTheUsersDataIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Database&)> prepare;
        const char* named; // what the refusal names
    };
    const Case cases[] = {
        {"a horse", [](Database& db) { addHorse(db, HorseRow{.name = "먼저온말"}); }, "개체 1건"},
        {"a feed of the user's",
         [](Database& db) { run(db, "INSERT INTO \"사료\" (\"사료명\") VALUES ('다른 사료')"); }, "사료 1건"},
        {"a delivered feed changed",
         [](Database& db) { run(db, "UPDATE \"사료\" SET \"버전\" = 1, \"단가\" = 900 WHERE \"번호\" = 1"); },
         "사료 1건"},
        {"a weighing",
         [](Database& db) {
             run(db,
                 "INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\") VALUES (7, '2026-01-01', 500)");
         },
         "체중 기록 1건"},
    };
    auto from = source();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto to = newStable(std::string("target-") + std::to_string(&c - cases));
        if (!to)
            GTEST_SKIP() << "no PostgreSQL server programs here";
        c.prepare(*to);
        const std::vector<std::string> before = dump(*to);
        const StableCopy copy = copyStable(*from, *to);
        EXPECT_NE(copy.refusal.find(c.named), std::string::npos) << copy.refusal;
        EXPECT_TRUE(copy.tables.empty());
        EXPECT_EQ(dump(*to), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyTest, bothEngines(), engineName);

TEST(CopyRoundTrip, AFileCopiedToAServerAndBackHoldsEveryRowAsItWas) {
    std::string whyNot;
    PgCluster* cluster = PgCluster::shared(whyNot);
    if (!cluster)
        GTEST_SKIP() << whyNot;
    TempDir dir;
    auto from = openStore(dir.file("source.db"));
    fillSource(*from);
    const std::string uri = cluster->createDatabase();
    ASSERT_TRUE(createServerStable(uri));
    auto server = openStore(uri);
    ASSERT_EQ(copyStable(*from, *server).refusal, "");
    auto back = openStore(dir.file("back.db"));
    ASSERT_EQ(copyStable(*server, *back).refusal, "");
    EXPECT_EQ(dump(*back), dump(*from));
}
