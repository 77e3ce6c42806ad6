// Two programs on one stable: a save names the counter its data was loaded with and is refused, with
// nothing written, when another program wrote the record since; a new 마번 or feed name is checked and
// written under one lock. Each program here is a connection of its own to one data file, or to one
// database of the test's server.

#include "core/feeds/feedcatalogue.h"
#include "core/horses/horselookup.h"
#include "core/horses/horsestore.h"
#include "core/horses/rationconflict.h"
#include "core/horses/rationhistory.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/history.h"
#include "core/store/horses.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "core/store/tables.h"
#include "core/store/versions.h"
#include "support/engines.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <iostream>
#include <thread>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// A stable with the program's tables, reached by as many connections as a test asks for.
class Stable {
public:
    explicit Stable(Engine engine) : m_engine(engine) {}

    // False (with the reason) when the engine cannot be run here.
    bool open(std::string& whyNot) {
        if (m_engine == Engine::Sqlite) {
            m_path = m_dir.file("horse.db");
            m_first = openStore(m_path);
            return true;
        }
        PgCluster* cluster = PgCluster::shared(whyNot);
        if (!cluster)
            return false;
        m_path = cluster->createDatabase();
        m_first = std::make_unique<Database>(openPostgres(m_path));
        for (const TableDefinition& table : storeTables())
            for (const std::string& sql : createStatements(table, SqlDialect::Postgres))
                m_first->exec(sql);
        return true;
    }
    Database& db() { return *m_first; }
    std::unique_ptr<Database> connect() const {
        if (m_engine == Engine::Sqlite)
            return std::make_unique<Database>(m_path, Database::Mode::ReadWrite);
        return std::make_unique<Database>(openPostgres(m_path));
    }

private:
    Engine m_engine;
    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<Database> m_first;
};

long long count(Database& db, const std::string& sql) {
    Statement select = db.prepare(sql);
    select.step();
    return toInt(select.column(0));
}

RationSnapshot snapshotOf(const std::string& feedName, const std::string& amount) {
    RationSnapshot snapshot;
    snapshot.stage = 1;
    snapshot.bodyWeightKg = 500;
    snapshot.feeds = {{feedName, amount}};
    return snapshot;
}

// ---------------------------------------------------------------------------------------------------
// One horse's ration saved in two programs (a data file: the whole 사양등록 as the ration window runs it)

class TwoPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(m_stable.open(whyNot)) << whyNot;
        m_a = m_stable.connect();
        m_b = m_stable.connect();
        m_horse = addHorse(m_stable.db(), {.name = "번개", .birth = "2015-03-01", .ageMonths = 120});
        keys = feedKeys(m_stable.db());
        ASSERT_GE(keys.size(), 4u);
    }
    Database& a() { return *m_a; }
    Database& b() { return *m_b; }
    // "key/amount;" of feed `position` of the catalogue.
    std::string entry(std::size_t position, const std::string& amount) const {
        return std::to_string(keys[position]) + "/" + amount + ";";
    }

    Stable m_stable{Engine::Sqlite};
    std::unique_ptr<Database> m_a;
    std::unique_ptr<Database> m_b;
    std::int64_t m_horse = 0;
    std::vector<std::int64_t> keys;
};

TEST_F(TwoPrograms, ASaveOverAnotherProgramsSaveOfTheRationIsRefusedAndEachChoiceStoresItsRation) {
    const std::string start = entry(0, "3") + entry(1, "8");
    ASSERT_EQ(saveLoadedRation(a(), m_horse, start, snapshotOf("a", "3"), 0), CheckedWrite::Written);

    // Both load; B changes feed 1 and saves first; A changed feed 0 and added feed 2.
    const HorseRecord loadedA = *readHorseRecord(a(), m_horse);
    const HorseRecord loadedB = *readHorseRecord(b(), m_horse);
    const std::string theirs = entry(0, "3") + entry(1, "9") + entry(3, "1");
    const std::string mine = entry(0, "4") + entry(1, "8") + entry(2, "0.5");
    ASSERT_EQ(saveLoadedRation(b(), m_horse, theirs, snapshotOf("b", "9"), loadedB.rationVersion),
              CheckedWrite::Written);
    EXPECT_EQ(saveLoadedRation(a(), m_horse, mine, snapshotOf("a", "4"), loadedA.rationVersion),
              CheckedWrite::ChangedElsewhere);
    const HorseRecord stored = *readHorseRecord(a(), m_horse);
    EXPECT_EQ(stored.savedRation, theirs) << "nothing of A's refused save was written";
    EXPECT_EQ(stored.rationVersion, loadedA.rationVersion + 1);
    ASSERT_EQ(rationHistory(a(), m_horse).size(), 2u);

    // The three answers, each from the same refused save; their save stays in the history whatever A
    // chooses, and only A's choice is added after it.
    struct Case {
        const char* choice;
        std::optional<std::string> saved; // what A saves over theirs; empty: A loads theirs
        std::string expected;
    };
    const std::string merged = entry(0, "4") + entry(1, "9") + entry(3, "1") + entry(2, "0.5");
    const Case cases[] = {
        {"load theirs", std::nullopt, theirs},
        {"apply my changed feeds", applyMyChanges(start, mine, stored.savedRation), merged},
        {"save mine anyway", mine, mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Transaction undo(a()); // each case starts from the refused save
        if (c.saved) {
            EXPECT_EQ(saveLoadedRation(a(), m_horse, *c.saved, snapshotOf("a", "mine"), stored.rationVersion),
                      CheckedWrite::Written);
        }
        EXPECT_EQ(readHorseRecord(a(), m_horse)->savedRation, c.expected);
        const std::vector<HistoryEntry> history = rationHistory(a(), m_horse);
        ASSERT_EQ(history.size(), c.saved ? 3u : 2u);
        const HistoryEntry& theirRow = history[c.saved ? 1 : 0];
        ASSERT_EQ(theirRow.ration.feeds.size(), 1u);
        EXPECT_EQ(theirRow.ration.feeds[0].amount, "9") << "B's save is kept in the history";
    }
}

TEST_F(TwoPrograms, AHorsesFieldsOrAFeedWrittenElsewhereAreNotOverwritten) {
    // The horse: B's 수정 first; A's, from the counter it loaded, is refused until it takes B's counter.
    const HorseRecord loaded = *readHorseRecord(a(), m_horse);
    HorseFields fields;
    fields.name = "번개";
    fields.birth = ymd(2015, 3, 1);
    fields.number = std::string("B-1");
    ASSERT_EQ(modifyLoadedHorse(b(), m_horse, fields, loaded.version), CheckedWrite::Written);
    fields.number = std::string("A-1");
    EXPECT_EQ(modifyLoadedHorse(a(), m_horse, fields, loaded.version), CheckedWrite::ChangedElsewhere);
    EXPECT_EQ(toText(readHorseRecord(a(), m_horse)->number), "B-1");
    const std::int64_t theirs = readHorseCounters(a(), m_horse)->fields;
    EXPECT_GT(theirs, loaded.version);
    EXPECT_EQ(modifyLoadedHorse(a(), m_horse, fields, theirs), CheckedWrite::Written);
    EXPECT_EQ(toText(readHorseRecord(a(), m_horse)->number), "A-1");
    EXPECT_EQ(modifyLoadedHorse(a(), 9999, fields, 0), CheckedWrite::Gone);

    // A feed: the same with the feed editor's 수정 by name.
    FeedEntry feed;
    feed.name = "시험 귀리";
    ASSERT_EQ(registerFeedRecord(a(), feed).outcome, FeedWriteOutcome::Written);
    const FeedRecord shown = readFeedRecordsNamed(a(), {feed.name}).front();
    feed.price = 500.0;
    ASSERT_EQ(modifyFeedRecords(b(), feed.name, feed, LoadedFeed{shown.key, shown.version}).outcome,
              FeedWriteOutcome::Written);
    feed.price = 700.0;
    EXPECT_EQ(modifyFeedRecords(a(), feed.name, feed, LoadedFeed{shown.key, shown.version}).outcome,
              FeedWriteOutcome::ChangedElsewhere);
    EXPECT_EQ(readFeedRecordsNamed(a(), {feed.name}).front().price, 500.0);
    const std::int64_t now = *readFeedCounter(a(), shown.key);
    EXPECT_EQ(modifyFeedRecords(a(), feed.name, feed, LoadedFeed{shown.key, now}).outcome,
              FeedWriteOutcome::Written);
    EXPECT_EQ(readFeedRecordsNamed(a(), {feed.name}).front().price, 700.0);
}

// ---------------------------------------------------------------------------------------------------
// Many programs at once, on a data file and on a server

class ManyPrograms : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        std::string whyNot;
        if (!m_stable.open(whyNot))
            GTEST_SKIP() << whyNot;
    }
    Stable m_stable{GetParam()};
};

// A ration save as a program makes it: the counter read with the load, then the whole 사양등록 (claim,
// ration rows, counter raised, history row) in one transaction.
CheckedWrite saveAt(Database& db, std::int64_t horse, std::int64_t loaded, int saver) {
    return saveLoadedRation(db, horse, "", snapshotOf("saver", std::to_string(saver)), loaded);
}

TEST_P(ManyPrograms, EightProgramsSavingLoseNoSave) {
    constexpr int kPrograms = 8;
    // A server takes the full run; a data file, which serves one program at a time, a shorter one.
    const int kSaves = GetParam() == Engine::Postgres ? 200 : 50;
    std::vector<std::int64_t> own;
    for (int p = 0; p < kPrograms; ++p)
        own.push_back(addHorse(m_stable.db(),
                               {.name = "말" + std::to_string(p), .birth = "2015-03-01", .ageMonths = 120}));
    const std::int64_t shared =
        addHorse(m_stable.db(), {.name = "모두의 말", .birth = "2015-03-01", .ageMonths = 120});

    struct Tally {
        std::atomic<int> applied{0}, refused{0}, failed{0};
    };
    Tally ownTally, sharedTally;
    std::vector<std::thread> programs;
    for (int p = 0; p < kPrograms; ++p) {
        programs.emplace_back([&, p] {
            std::unique_ptr<Database> db = m_stable.connect();
            for (int k = 0; k < kSaves; ++k) {
                for (auto [horse, tally] : {std::pair{own[static_cast<std::size_t>(p)], &ownTally},
                                            std::pair{shared, &sharedTally}}) {
                    try {
                        const std::int64_t loaded = readHorseCounters(*db, horse)->ration;
                        const CheckedWrite written = saveAt(*db, horse, loaded, p);
                        ++(written == CheckedWrite::Written ? tally->applied : tally->refused);
                    } catch (const StoreError& error) {
                        // A data file serves one program (its lock file): eight writing at once may wait
                        // longer than its busy timeout, and that save ends with the message, unwritten.
                        ++tally->failed;
                        if (GetParam() == Engine::Postgres)
                            ADD_FAILURE() << error.what() << " " << error.detail();
                    }
                }
            }
        });
    }
    for (std::thread& program : programs)
        program.join();

    // Every save was applied or refused as changed elsewhere; every applied one raised the counter once
    // and left its history row: none was lost or written twice.
    const int total = kPrograms * kSaves;
    EXPECT_EQ(ownTally.refused, 0) << "nobody else saves a program's own horse";
    EXPECT_EQ(ownTally.applied + ownTally.failed, total);
    EXPECT_EQ(sharedTally.applied + sharedTally.refused + sharedTally.failed, total);
    EXPECT_GT(sharedTally.applied, 0);
    EXPECT_EQ(readHorseCounters(m_stable.db(), shared)->ration, sharedTally.applied);
    const auto rows = [&](std::int64_t horse) {
        return count(m_stable.db(),
                     "SELECT count(*) FROM \"사양이력\" WHERE \"개체\" = " + std::to_string(horse));
    };
    EXPECT_EQ(rows(shared), sharedTally.applied);
    long long ownApplied = 0;
    for (const std::int64_t horse : own) {
        EXPECT_EQ(readHorseCounters(m_stable.db(), horse)->ration, rows(horse));
        ownApplied += rows(horse);
    }
    EXPECT_EQ(ownApplied, ownTally.applied);
    std::cout << "[ figures  ] " << (GetParam() == Engine::Sqlite ? "file" : "server") << ": own horses "
              << ownTally.applied << " applied; one horse " << sharedTally.applied << " applied, "
              << sharedTally.refused << " asked, " << sharedTally.failed + ownTally.failed
              << " not written with a message (busy), " << rows(shared) - sharedTally.applied << " lost\n";
}

TEST_P(ManyPrograms, TwoProgramsRegisteringOneNumberOrFeedNameAtOnceLetExactlyOneThrough) {
    constexpr int kRounds = 20;
    std::unique_ptr<Database> first = m_stable.connect();
    std::unique_ptr<Database> second = m_stable.connect();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::string number = "R-" + std::to_string(round);
        const std::string feedName = "동시 사료 " + std::to_string(round);
        std::atomic<int> horsesAdded{0}, horsesRefused{0}, feedsAdded{0}, feedsRefused{0};
        std::barrier start(2);
        auto registerBoth = [&](Database& db) {
            // 개체등록 as the horse entry writes it: the lock, the check, the insert.
            {
                Transaction transaction(db);
                lockRegistration(db);
                if (numberClash(db, number, std::nullopt)) {
                    ++horsesRefused;
                } else {
                    HorseFields fields;
                    fields.name = "동시";
                    fields.number = number;
                    fields.birth = ymd(2015, 3, 1);
                    registerHorse(db, fields);
                    ++horsesAdded;
                }
                transaction.commit();
            }
            FeedEntry feed;
            feed.name = feedName;
            const FeedWriteOutcome outcome = registerFeedRecord(db, feed).outcome;
            ++(outcome == FeedWriteOutcome::Written ? feedsAdded : feedsRefused);
        };
        auto program = [&](Database& db) noexcept {
            start.arrive_and_wait();
            try {
                registerBoth(db);
            } catch (const StoreError& error) {
                ADD_FAILURE() << error.what() << " " << error.detail();
            }
        };
        std::thread other([&] { program(*second); });
        program(*first);
        other.join();
        EXPECT_EQ(horsesAdded, 1);
        EXPECT_EQ(horsesRefused, 1);
        EXPECT_EQ(feedsAdded, 1);
        EXPECT_EQ(feedsRefused, 1);
    }
    EXPECT_EQ(count(m_stable.db(), "SELECT count(*) FROM \"개체\""), kRounds);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ManyPrograms, bothEngines(), engineName);

} // namespace
