// What only the server engine does: types by the server's column types, read-only sessions and logins,
// connection failures, the SQLSTATE carried in a StoreError.

#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/postgres.h"
#include "core/store/rations.h"
#include "core/store/schema.h"
#include "core/store/tables.h"
#include "support/pgcluster.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavolin;
using namespace tavolin::test;

namespace {

class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        m_cluster = PgCluster::shared(whyNot);
        if (!m_cluster)
            GTEST_SKIP() << whyNot;
        m_uri = m_cluster->createDatabase();
        m_db = std::make_unique<Database>(openPostgres(m_uri));
    }

    std::string databaseName() {
        Statement name = m_db->prepare("SELECT current_database()");
        name.step();
        return toText(name.column(0));
    }

    PgCluster* m_cluster = nullptr;
    std::string m_uri;
    std::unique_ptr<Database> m_db;
};

} // namespace

TEST_F(PostgresTest, ColumnsAreTypedByTheServersColumnTypes) {
    Statement select = m_db->prepare("SELECT 1::int2, 2::int4, 9223372036854775807::int8, 1.5::float4, "
                                     "0.25::numeric, 1e-300::float8, true, '말'::text, '2026-01-02'::date, "
                                     "NULL::int8, NULL::text");
    ASSERT_TRUE(select.step());
    const std::vector<Value> expected = {std::int64_t{1},
                                         std::int64_t{2},
                                         std::numeric_limits<std::int64_t>::max(),
                                         1.5,
                                         0.25,
                                         1e-300,
                                         std::string("t"),
                                         std::string("말"),
                                         std::string("2026-01-02"),
                                         std::monostate{},
                                         std::monostate{}};
    ASSERT_EQ(select.columnCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(select.column(static_cast<int>(i)), expected[i]) << "column " << i;
}

TEST_F(PostgresTest, ReadOnlyWhenTheSessionOrTheLoginMayNotWrite) {
    for (const auto& sql : createStatements(storeTable("개체"), SqlDialect::Postgres))
        m_db->exec(sql);
    EXPECT_FALSE(m_db->isReadOnly());

    // A login that may read the tables but not add to them.
    m_db->exec("CREATE ROLE reader LOGIN");
    m_db->exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader");
    Database reader(openPostgres(m_cluster->uri(databaseName(), "reader")));
    EXPECT_TRUE(reader.isReadOnly());
    try {
        reader.exec("INSERT INTO \"개체\" (\"생년월일\") VALUES ('2020-01-01')");
        ADD_FAILURE() << "a login without INSERT added a horse";
    } catch (const StoreError& error) {
        EXPECT_EQ(sqlState(error), "42501") << error.detail();
    }

    // A database whose sessions are read-only by default.
    m_db->exec("ALTER DATABASE " + quoteIdentifier(databaseName()) +
               " SET default_transaction_read_only = on");
    Database session(openPostgres(m_uri));
    EXPECT_TRUE(session.isReadOnly());
    try {
        session.exec("INSERT INTO \"개체\" (\"생년월일\") VALUES ('2020-01-01')");
        ADD_FAILURE() << "a read-only session added a horse";
    } catch (const StoreError& error) {
        EXPECT_EQ(sqlState(error), "25006") << error.detail();
    }
}

TEST_F(PostgresTest, ConnectionsFailWithAKoreanMessageAndKeepNoPassword) {
    try {
        openPostgres(m_cluster->uri("no_such_stable"));
        ADD_FAILURE() << "connected to a database that does not exist";
    } catch (const StoreError& error) {
        EXPECT_EQ(sqlState(error), "08001");
        // The message names the server's socket, the database and libpq's own cause.
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with("데이터베이스 서버에 연결할 수 없습니다(서버: 소켓 /")) << message;
        EXPECT_NE(message.find(", 포트 "), std::string::npos) << message;
        EXPECT_NE(message.find("; 데이터베이스: no_such_stable): "), std::string::npos) << message;
        EXPECT_NE(message.find(error.detail()), std::string::npos) << message;
        EXPECT_NE(error.detail().find("no_such_stable"), std::string::npos) << error.detail();
    }
    // The description shown for the connection names database and user, never the password.
    const std::string withPassword =
        "postgresql://postgres:geheim@/" + databaseName() + m_uri.substr(m_uri.find('?'));
    Database db(openPostgres(withPassword));
    EXPECT_EQ(db.path().find("geheim"), std::string::npos) << db.path();
    EXPECT_NE(db.path().find(databaseName()), std::string::npos) << db.path();
}

TEST_F(PostgresTest, AnEmptyDatabaseIsRefusedUntilAStableIsMadeWithItsTwoRoles) {
    for (const bool reading : {false, true}) {
        try {
            reading ? openForReading(m_uri) : openStore(m_uri);
            ADD_FAILURE() << "opened a database without a stable";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find("목장 자료가 없습니다"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(createServerStable(m_uri));
    EXPECT_FALSE(createServerStable(m_uri));

    // A person is added to a role by the administrator's two lines.
    m_db->exec("CREATE ROLE kim LOGIN; GRANT tavolin_reader TO kim");
    m_db->exec("CREATE ROLE lee LOGIN; GRANT tavolin_editor TO lee");
    Database reader(openPostgres(m_cluster->uri(databaseName(), "kim")));
    Database editor(openPostgres(m_cluster->uri(databaseName(), "lee")));
    EXPECT_TRUE(reader.isReadOnly());
    EXPECT_FALSE(editor.isReadOnly());
    for (const auto& table : storeTables()) {
        SCOPED_TRACE(table.name);
        for (Database* db : {&reader, &editor})
            EXPECT_NO_THROW(db->prepare(std::string("SELECT * FROM ") + quoteIdentifier(table.name)).step());
    }
    const char* writes[] = {
        "INSERT INTO \"개체\" (\"생년월일\") VALUES ('2020-01-01')",
        "INSERT INTO \"사료\" (\"사료명\") VALUES ('시험')",
        "UPDATE \"사료\" SET \"단가\" = 1 WHERE \"번호\" = 1",
        "DELETE FROM \"도움말\" WHERE \"번호\" = 1",
    };
    for (const char* write : writes) {
        SCOPED_TRACE(write);
        EXPECT_NO_THROW(editor.exec(write));
        try {
            reader.exec(write);
            ADD_FAILURE() << "a reader wrote";
        } catch (const StoreError& error) {
            EXPECT_EQ(sqlState(error), "42501") << error.detail();
        }
    }
    // Neither may change the layout, its version or the change log.
    for (const char* forged :
         {"DROP TABLE \"사양이력\"", "UPDATE \"스키마\" SET \"버전\" = 99",
          "INSERT INTO \"변경기록\" (\"내용\") VALUES ('거짓')", "DELETE FROM \"변경기록\""}) {
        SCOPED_TRACE(forged);
        for (Database* db : {&reader, &editor}) {
            try {
                db->exec(forged);
                ADD_FAILURE() << "written";
            } catch (const StoreError& error) {
                EXPECT_EQ(sqlState(error), "42501") << error.detail();
            }
        }
    }
    // The editor opens the stable as the program does; the reader only for the exports.
    EXPECT_NO_THROW(openStore(m_cluster->uri(databaseName(), "lee")));
    EXPECT_NO_THROW(openForReading(m_cluster->uri(databaseName(), "kim")));
}

TEST_F(PostgresTest, AServerThatWantsAPasswordSaysSoAndTakesItFromTheAddress) {
    m_db->exec(std::string("CREATE ROLE ") + PgCluster::kPasswordLogins + " NOLOGIN");
    m_db->exec(std::string("CREATE ROLE park LOGIN PASSWORD 'sesame' IN ROLE ") + PgCluster::kPasswordLogins);
    const std::string park = m_cluster->uri(databaseName(), "park");
    const struct {
        std::string uri;
        const char* state; // empty: connects
    } cases[] = {
        {park, "28P01"},                     // none given: the dialog asks for it
        {park + "&password=wrong", "08001"}, // given and refused: said like any other failure
        {park + "&password=sesame", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        try {
            Database db(openPostgres(c.uri));
            EXPECT_STREQ(c.state, "");
        } catch (const StoreError& error) {
            EXPECT_EQ(sqlState(error), c.state) << error.what();
            EXPECT_EQ(error.passwordWanted(), std::string_view(c.state) == "28P01");
            EXPECT_TRUE(std::string(error.what()).starts_with("데이터베이스 서버에 연결할 수 없습니다"));
            EXPECT_EQ(std::string(error.what()).find("sesame"), std::string::npos);
        }
    }
}

TEST(PostgresLocation, ServerAddressesAreToldFromFilesAndShownWithoutPassword) {
    const struct {
        const char* given;
        bool server;
        const char* shown;
    } cases[] = {
        {"/home/kim/horse.db", false, "/home/kim/horse.db"},
        {"postgresql.db", false, "postgresql.db"},
        {"postgresql://kim@barn/stable", true, "postgresql://kim@barn/stable"},
        {"postgres://kim:secret@barn:5433/stable", true, "postgres://kim@barn:5433/stable"},
        {"postgresql://kim:p%40ss@barn/stable?sslmode=require", true,
         "postgresql://kim@barn/stable?sslmode=require"},
        {"postgresql:///stable?password=secret&host=/run/postgresql", true,
         "postgresql:///stable?host=/run/postgresql"},
        {"postgresql:///stable?host=/tmp&password=secret", true, "postgresql:///stable?host=/tmp"},
        {"postgresql://[::1]:5432/stable", true, "postgresql://[::1]:5432/stable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(isServerLocation(c.given), c.server);
        EXPECT_EQ(shownLocation(c.given), c.shown);
    }
}

TEST(PostgresSqlState, CodesGiveTheirFiveCharactersBack) {
    for (const char* state : {"23505", "42501", "42P01", "40P01", "08006", "XX000", "ZZZZZ", "00000"}) {
        SCOPED_TRACE(state);
        const int code = sqlStateCode(state);
        EXPECT_GE(code, 1 << 30);
        EXPECT_EQ(sqlState(StoreError("", "", code)), state);
    }
    EXPECT_EQ(sqlStateCode("23505"), 1077247509);
    // A data file's own codes are not read as a server's.
    EXPECT_EQ(sqlState(StoreError("", "", 14)), "");
}

TEST_F(PostgresTest, AReadersLoginOpensTheStableOnlyWhenReadingIsAllowedAndOnlyAtTheCurrentLayout) {
    ASSERT_TRUE(createServerStable(m_uri));
    const std::string login = "reads_" + databaseName(); // roles are the server's, shared by its databases
    m_db->exec("CREATE ROLE " + login + " LOGIN; GRANT tavolin_reader TO " + login);
    const std::string reader = m_cluster->uri(databaseName(), login);

    try {
        openStore(reader);
        ADD_FAILURE() << "a reader's login was opened for writing";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("읽기 전용"), std::string::npos) << error.what();
    }
    {
        auto db = openStore(reader, {}, nullptr, StoreAccess::ReadOnlyAllowed);
        EXPECT_TRUE(db->isReadOnly());
        Statement feeds = db->prepare("SELECT count(*) FROM \"사료\"");
        ASSERT_TRUE(feeds.step());
        EXPECT_GT(toInt(feeds.column(0)), 0);
        try {
            db->exec("DELETE FROM \"사료\"");
            ADD_FAILURE() << "a reader deleted feeds";
        } catch (const StoreError& error) {
            EXPECT_TRUE(error.permissionDenied()) << error.detail();
        }
    }
    // A layout older than the program's needs a migration, which only a login that may write can run:
    // the reader is told who must open it first, and nothing is changed.
    m_db->exec("UPDATE \"스키마\" SET \"버전\" = " + std::to_string(kSchemaVersion - 1));
    try {
        openStore(reader, {}, nullptr, StoreAccess::ReadOnlyAllowed);
        ADD_FAILURE() << "an older layout was opened without its migration";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("목장을 만든 로그인으로 이 버전의 Tavolin을 한 번 열면"),
                  std::string::npos)
            << error.what();
        EXPECT_FALSE(error.permissionDenied());
    }
    EXPECT_EQ(storedSchemaVersion(*m_db), kSchemaVersion - 1);
}

// A server stable made by the release before layout 7 (tests/fixtures/server-version6.sql): opened by this
// release, its ration log's functions are made again, keeping every row; a ration save is then logged as
// before, with no per-horse state left in the session.
TEST(ServerMigration, AStableOfLayout6GainsTheNewRationLogAndKeepsEverything) {
    std::string whyNot;
    PgCluster* cluster = PgCluster::shared(whyNot);
    if (!cluster)
        GTEST_SKIP() << whyNot;
    const std::string uri = cluster->createDatabase();
    ASSERT_TRUE(cluster->runSqlFile(uri, std::string(TAVOLIN_FIXTURES) + "/server-version6.sql"));
    const auto function = [](Database& db, const char* name) {
        Statement select = db.prepare("SELECT prosrc, array_to_string(proconfig, ';') FROM pg_proc WHERE "
                                      "proname = ?1");
        select.bind(1, std::string(name));
        EXPECT_TRUE(select.step()) << name;
        return std::pair{toText(select.column(0)), toText(select.column(1))};
    };
    std::vector<ChangeRecord> logged;
    {
        Database before(openPostgres(uri));
        ASSERT_EQ(storedSchemaVersion(before), 6);
        logged = readChangeLog(before);
        EXPECT_NE(function(before, "변경기록_사양구성_전").first.find("set_config"), std::string::npos);
    }
    auto db = openStore(uri);
    EXPECT_EQ(storedSchemaVersion(*db), kSchemaVersion);
    EXPECT_EQ(readChangeLog(*db), logged);
    for (const char* name : {"변경기록_사양구성_전", "변경기록_사양구성", "변경기록_개체", "변경기록_사료",
                             "변경기록_체중기록"}) {
        SCOPED_TRACE(name);
        const auto [body, settings] = function(*db, name);
        EXPECT_EQ(body.find("set_config"), std::string::npos);
        EXPECT_EQ(settings, "search_path=public, pg_temp");
    }

    Statement fed =
        db->prepare("SELECT \"개체\", count(*) FROM \"사양구성\" GROUP BY \"개체\" ORDER BY \"개체\"");
    ASSERT_TRUE(fed.step());
    const std::int64_t horse = toInt(fed.column(0));
    fed.reset();
    const std::string before = readHorseRecord(*db, horse)->savedRation;
    ASSERT_FALSE(before.empty());
    {
        Transaction transaction(*db);
        ASSERT_TRUE(writeSavedRation(*db, horse, before.substr(0, before.find(';') + 1)));
        transaction.commit();
    }
    const auto stamp = readLastChange(*db, "사양구성", horse);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->text.rfind("사양: ", 0), 0u) << stamp->text;
    EXPECT_EQ(readChangeLog(*db).size(), logged.size() + 1);
    Statement settings = db->prepare(
        "SELECT count(*) WHERE current_setting('tavolin.ration_' || CAST(?1 AS text), true) IS NOT NULL");
    settings.bind(1, std::to_string(horse));
    ASSERT_TRUE(settings.step());
    EXPECT_EQ(toInt(settings.column(0)), 0) << "a setting was made for the horse in the session";
}
