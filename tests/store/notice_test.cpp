// Seeing the others' work: a server announces every committed write of a horse, a ration, a feed or a
// weight to the connections that listen; a data file, written by one program at a time, announces nothing.

#include "core/feeds/feedcatalogue.h"
#include "core/horses/horsestore.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/postgres.h"
#include "core/store/schema.h"
#include "core/store/weightstore.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>

using namespace tavolin;
using namespace tavolin::test;

namespace {

std::int64_t firstFeedKey(Database& db) {
    return readFeedList(db).front().key;
}

// The notices `listener` receives within `limit`, waiting on its socket as the program does; returns as
// soon as `enough` of them have come.
std::vector<ChangeNotice> noticesWithin(Database& listener, std::size_t enough,
                                        const Database* writer = nullptr,
                                        std::chrono::milliseconds limit = std::chrono::milliseconds(1000)) {
    std::vector<ChangeNotice> received;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (received.size() < enough) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd descriptor{listener.changeNoticeSocket(), POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
            break;
        for (ChangeNotice& notice : listener.takeChangeNotices(writer))
            received.push_back(std::move(notice));
    }
    return received;
}

class ServerNotices : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        PgCluster* cluster = PgCluster::shared(whyNot);
        if (!cluster)
            GTEST_SKIP() << whyNot;
        m_uri = cluster->createStable();
        m_listener = std::make_unique<Database>(openPostgres(m_uri));
        m_writer = std::make_unique<Database>(openPostgres(m_uri));
        m_listener->listenForChanges();
    }

    std::string m_uri;
    std::unique_ptr<Database> m_listener;
    std::unique_ptr<Database> m_writer;
};

TEST_F(ServerNotices, EveryCommittedWriteOfAnotherConnectionIsAnnouncedWithItsTableAndKey) {
    Database& other = *m_writer;
    const std::int64_t horse = addHorse(other, {.name = "번개", .birth = "2015-03-01", .ageMonths = 120});
    const std::int64_t feed = firstFeedKey(other);
    ASSERT_EQ(noticesWithin(*m_listener, 1).front(), (ChangeNotice{"개체", horse, other.sessionId(), false}));

    struct Case {
        const char* what;
        std::function<void(Database&)> write;
        ChangeNotice expected;
    };
    const Case cases[] = {
        {"horse fields",
         [&](Database& db) {
             HorseRegistryFields fields;
             fields.name = "번개2";
             fields.birth = "2015-03-01";
             ASSERT_TRUE(updateHorseRecord(db, horse, fields));
         },
         {"개체", horse}},
        {"ration",
         [&](Database& db) { ASSERT_TRUE(saveRation(db, horse, std::to_string(feed) + "/3;")); },
         {"사양구성", horse}},
        {"feed price", [&](Database& db) { setFeedRecordPrices(db, {feed}, 420.0); }, {"사료", 0}},
        {"weight",
         [&](Database& db) {
             addWeightRecord(db, horse, {0, ymd(2024, 5, 1), 480.0}, true);
         },
         {"체중기록", horse}},
        {"horse deleted", [&](Database& db) { ASSERT_TRUE(deleteHorse(db, horse)); }, {"개체", horse}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write(other);
        const std::vector<ChangeNotice> notices =
            noticesWithin(*m_listener, 64, nullptr, std::chrono::milliseconds(300));
        ASSERT_FALSE(notices.empty()) << "no notice within the time";
        ChangeNotice expected = c.expected;
        expected.session = other.sessionId();
        EXPECT_NE(std::find(notices.begin(), notices.end(), expected), notices.end());
        for (const ChangeNotice& notice : notices)
            EXPECT_FALSE(notice.ownSession);
    }
}

// An import writes thousands of feeds in one transaction: the listeners hear of it once.
TEST_F(ServerNotices, ManyFeedsWrittenInOneTransactionAreOneNotice) {
    Database& other = *m_writer;
    {
        Transaction transaction(other);
        for (int i = 0; i < 2000; ++i)
            other.exec("INSERT INTO \"사료\" (\"사료명\") VALUES ('가져온 사료 " + std::to_string(i) + "')");
        other.exec("UPDATE \"사료\" SET \"단가\" = 100");
        transaction.commit();
    }
    const std::vector<ChangeNotice> notices =
        noticesWithin(*m_listener, 2, nullptr, std::chrono::milliseconds(500));
    EXPECT_EQ(notices, (std::vector<ChangeNotice>{{"사료", 0, other.sessionId(), false}}));
}

TEST_F(ServerNotices, OnlyCommittedWritesAreAnnouncedAndTheProgramsOwnAreMarked) {
    Database& other = *m_writer;
    {
        Transaction undone(other);
        addHorse(other, {.name = "취소될 말", .birth = "2015-03-01", .ageMonths = 120});
    } // rolled back: nothing to see
    EXPECT_TRUE(noticesWithin(*m_listener, 1, nullptr, std::chrono::milliseconds(200)).empty());

    // The listener's program writes through its own connection `other`: the notices name that session.
    const std::int64_t horse = addHorse(other, {.name = "번개", .birth = "2015-03-01", .ageMonths = 120});
    const std::vector<ChangeNotice> own = noticesWithin(*m_listener, 1, &other);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own.front().key, horse);
    EXPECT_TRUE(own.front().ownSession);

    // A write on the listening connection itself is its own too; its notice comes in with the write's
    // answer, so it is waiting already and the socket stays quiet.
    addHorse(*m_listener, {.name = "천둥", .birth = "2015-03-01", .ageMonths = 120});
    const std::vector<ChangeNotice> self = m_listener->takeChangeNotices();
    ASSERT_EQ(self.size(), 1u);
    EXPECT_TRUE(self.front().ownSession);
}

TEST_F(ServerNotices, ALostConnectionIsAnErrorNotSilence) {
    Statement end = m_writer->prepare("SELECT pg_terminate_backend(CAST(?1 AS integer))");
    end.bind(1, static_cast<std::int64_t>(m_listener->sessionId()));
    ASSERT_TRUE(end.step());
    // The listener learns it at a read the socket wakes it for (the server's farewell may take two).
    const auto readUntilLost = [&] {
        for (int i = 0; i < 3; ++i) {
            pollfd descriptor{m_listener->changeNoticeSocket(), POLLIN, 0};
            ASSERT_EQ(poll(&descriptor, 1, 2000), 1) << "the socket turns readable when the server ends it";
            m_listener->takeChangeNotices();
        }
    };
    EXPECT_THROW(readUntilLost(), StoreError);
}

TEST(FileNotices, ADataFileAnnouncesNothing) {
    TempDir dir;
    std::unique_ptr<Database> db = openStore(dir.file("horse.db"));
    db->listenForChanges();
    EXPECT_EQ(db->changeNoticeSocket(), -1);
    EXPECT_EQ(db->sessionId(), 0);
    addHorse(*db, {.name = "번개", .birth = "2015-03-01", .ageMonths = 120});
    EXPECT_TRUE(db->takeChangeNotices().empty());
}

} // namespace
