// A server that goes away: stopped at once (pg_ctl stop -m immediate, as a crash or a pulled cable) while
// the program works. What the failed command wrote is gone with the server's session, the caller is told
// the connection was lost, and the same Database connects again for the next command once the server is
// back. The server here is one of the test's own, so that stopping it disturbs no other test.

#include "core/feeds/feedcatalogue.h"
#include "core/feeds/feedcsv.h"
#include "core/horses/rationhistory.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "support/pgcluster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace tavolin;
using namespace tavolin::test;

namespace {

class ServerLoss : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_cluster = PgCluster::startOwn(s_whyNot); }
    static void TearDownTestSuite() { s_cluster.reset(); }

    void SetUp() override {
        if (!s_cluster)
            GTEST_SKIP() << s_whyNot;
        // A test that failed half-way may have left the server stopped.
        s_cluster->startServer();
        m_uri = s_cluster->createDatabase();
        ASSERT_TRUE(createServerStable(m_uri));
        m_db = openStore(m_uri);
    }

    Database& db() { return *m_db; }
    // The name of the test's database in its URI, postgresql:///NAME?host=….
    std::string databaseName() const {
        const std::size_t start = m_uri.find(":///") + 4;
        return m_uri.substr(start, m_uri.find('?') - start);
    }

    std::int64_t newHorse(const std::string& name) {
        HorseRegistryFields fields;
        fields.name = name;
        fields.birth = "2015-03-01";
        fields.ageMonths = 120;
        fields.breedCode = 3;
        return insertHorseRecord(db(), fields);
    }

    static long long count(Database& db, const std::string& sql) {
        Statement select = db.prepare(sql);
        select.step();
        return toInt(select.column(0));
    }

    static RationSnapshot snapshotOf(const std::string& amount) {
        RationSnapshot snapshot;
        snapshot.stage = 1;
        snapshot.bodyWeightKg = 500;
        snapshot.feeds = {{"보리", amount}};
        return snapshot;
    }

    static inline std::unique_ptr<PgCluster> s_cluster;
    static inline std::string s_whyNot;
    std::string m_uri;
    std::unique_ptr<Database> m_db;
};

TEST_F(ServerLoss, ASaveWhileTheServerIsDownWritesNothingAndTheNextSaveOnTheSameConnectionWorks) {
    const std::int64_t horse = newHorse("번개");
    const std::string feed = std::to_string(readFeedCatalogue(db()).front().key);
    ASSERT_EQ(saveLoadedRation(db(), horse, feed + "/3;", snapshotOf("3"), 0), CheckedWrite::Written);
    const std::int64_t version = readHorseRecord(db(), horse)->rationVersion;

    s_cluster->stopServer();
    // Twice: the first finds the session gone, the second finds no server to connect to again. Both are
    // a lost connection, told at once (not after the connection's 5 s timeout), naming the server.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto started = std::chrono::steady_clock::now();
        std::optional<StoreError> failure;
        try {
            saveLoadedRation(db(), horse, feed + "/9;", snapshotOf("9"), version);
        } catch (const StoreError& error) {
            failure = error;
        }
        ASSERT_TRUE(failure) << "a save with the server down must fail";
        EXPECT_TRUE(failure->connectionLost()) << failure->what() << " / " << failure->detail();
        EXPECT_NE(std::string(failure->what()).find(databaseName()), std::string::npos) << failure->what();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
        EXPECT_FALSE(db().inTransaction());
    }

    s_cluster->startServer();
    ASSERT_EQ(saveLoadedRation(db(), horse, feed + "/7;", snapshotOf("7"), version), CheckedWrite::Written);
    const HorseRecord stored = *readHorseRecord(db(), horse);
    EXPECT_EQ(stored.savedRation, feed + "/7;");
    EXPECT_EQ(stored.rationVersion, version + 1);
    const std::vector<HistoryEntry> history = rationHistory(db(), horse);
    ASSERT_EQ(history.size(), 2u) << "the failed save left no history row";
    EXPECT_EQ(history[0].ration.feeds.at(0).amount, "7");
    EXPECT_EQ(history[1].ration.feeds.at(0).amount, "3");
}

TEST_F(ServerLoss, AConnectionLostInsideATransactionIsNotMadeAgainBeforeTheTransactionEnds) {
    const long long before = count(db(), "SELECT COUNT(*) FROM \"개체\"");
    {
        Transaction transaction(db());
        newHorse("first");
        s_cluster->stopServer();
        s_cluster->startServer();
        // The server is back, but the transaction died with the session: the rest of the command must
        // not go on in a new session, outside any transaction, writing its second half alone.
        for (const char* name : {"second", "third"}) {
            SCOPED_TRACE(name);
            try {
                newHorse(name);
                ADD_FAILURE() << "a write after the lost connection went through";
            } catch (const StoreError& error) {
                EXPECT_TRUE(error.connectionLost()) << error.what() << " / " << error.detail();
            }
            EXPECT_TRUE(db().inTransaction());
        }
        try {
            Transaction nested(db());
            ADD_FAILURE() << "a savepoint on the lost connection was taken";
        } catch (const StoreError& error) {
            EXPECT_TRUE(error.connectionLost());
        }
    }
    // The scope's end closed the transaction; the next command connects again.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM \"개체\""), before);
    newHorse("after");
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM \"개체\""), before + 1);
}

TEST_F(ServerLoss, AnImportWhoseServerStopsPartWayLeavesNoneOfItsFeeds) {
    // 30,000 new feeds, each a copy of a delivered one under a name of its own, through the CSV the
    // import reads.
    std::vector<FeedRecord> records(30000, readFeedCatalogue(db()).front());
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].name = "수입 사료 " + std::to_string(i + 1);
    const ImportedFeedFile file = readFeedImportCsv(writeFeedCatalogueCsv(records));
    ASSERT_TRUE(file.error.empty()) << file.error;
    const std::vector<ImportPlanRow> plan = planFeedImport(file, readFeedCatalogue(db()));
    ASSERT_EQ(plan.size(), records.size());
    const long long feedsBefore = count(db(), "SELECT COUNT(*) FROM \"사료\"");

    // Another program holds the change log: each feed the import adds is logged, so the import stops at
    // its first row, with that row written in its transaction, until the server is stopped under it.
    Database blocker(openPostgres(m_uri));
    blocker.exec("BEGIN");
    blocker.exec("LOCK TABLE \"변경기록\" IN EXCLUSIVE MODE");

    std::optional<StoreError> failure;
    bool otherFailure = false;
    std::thread import([&] {
        try {
            applyFeedImport(db(), plan, SameNameChoice::Skip);
        } catch (const StoreError& error) {
            failure = error;
        } catch (...) {
            otherFailure = true;
        }
    });
    // Waits until the import waits for the change log (pg_stat_activity of the other session).
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waiting = count(blocker, "SELECT COUNT(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
                                 "datname = current_database() AND wait_event_type = 'Lock'") > 0;
    }
    EXPECT_TRUE(waiting) << "the import never reached the change log";
    s_cluster->stopServer();
    import.join();

    ASSERT_TRUE(failure) << "the import reported no error";
    EXPECT_FALSE(otherFailure);
    EXPECT_TRUE(failure->connectionLost()) << failure->what() << " / " << failure->detail();
    s_cluster->startServer();
    // The importer's own connection comes back as well, and neither it nor a new one sees any of the feeds.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM \"사료\""), feedsBefore);
    Database fresh(openPostgres(m_uri));
    EXPECT_EQ(count(fresh, "SELECT COUNT(*) FROM \"사료\" WHERE \"사료명\" LIKE '수입 사료 %'"), 0);
}

} // namespace
