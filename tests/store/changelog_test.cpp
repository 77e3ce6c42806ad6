// The change log on both engines: the triggers write one row per changed horse, feed, weight and saved
// ration, with who, when and what, and nothing for a write that changes nothing or is rolled back.

#include "core/clock.h"
#include "core/store/changelog.h"
#include "core/store/database.h"
#include "core/store/postgres.h"
#include "core/store/rations.h"
#include "core/store/tables.h"
#include "support/engines.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <pwd.h>
#include <regex>
#include <unistd.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

class ChangeLogTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Sqlite) {
            m_db = std::make_unique<Database>(m_dir.file("horse.db"), Database::Mode::ReadWriteCreate);
            m_user = ::getpwuid(::geteuid())->pw_name;
        } else {
            std::string whyNot;
            m_cluster = PgCluster::shared(whyNot);
            if (!m_cluster)
                GTEST_SKIP() << whyNot;
            m_db = std::make_unique<Database>(openPostgres(m_cluster->createDatabase()));
            m_user = "postgres"; // the login of the cluster's URI
        }
        const SqlDialect dialect = GetParam() == Engine::Sqlite ? SqlDialect::Sqlite : SqlDialect::Postgres;
        for (const auto& table : storeTables())
            for (const auto& sql : createStatements(table, dialect))
                m_db->exec(sql);
        createChangeLogTriggers(*m_db);
    }

    Database& db() { return *m_db; }
    bool onFile() const { return GetParam() == Engine::Sqlite; }

    void run(const std::string& sql) { db().exec(sql); }

    std::int64_t insertReturningKey(const std::string& sql) {
        Statement insert = db().prepare(sql + " RETURNING \"번호\"");
        return toInt(insert.runReturning());
    }

    std::vector<ChangeRecord> log() { return readChangeLog(db()); }

    // The rows logged since the log held `before` rows.
    std::vector<ChangeRecord> logSince(std::size_t before) {
        auto rows = log();
        return {rows.begin() + static_cast<std::ptrdiff_t>(std::min(before, rows.size())), rows.end()};
    }

    std::string m_user;
    PgCluster* m_cluster = nullptr;

private:
    TempDir m_dir;
    std::unique_ptr<Database> m_db;
};

const std::regex kTimeFormat(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");

} // namespace

// Each logged table, added, changed and deleted: one row each, naming the table, the row's key, the login
// and what changed, with numbers printed alike on both engines and the write counters left out.
TEST_P(ChangeLogTest, AdditionsChangesAndDeletionsOfEachTableLogOneRowEach) {
    const std::int64_t horse = insertReturningKey(
        "INSERT INTO \"개체\" (\"마명\", \"마번\", \"생년월일\") VALUES ('한라', '007', '2020-04-01')");
    const struct Case {
        const char* table;
        std::string insert;
        std::string added;
        std::string update;
        std::string changed;
        std::string deleted;
    } cases[] = {
        {"개체",
         "INSERT INTO \"개체\" (\"마명\", \"마번\", \"생년월일\", \"체중\") VALUES ('바람', '041201', "
         "'2019-05-02', 450)",
         "추가 (마명: 바람; 마번: 041201)",
         "UPDATE \"개체\" SET \"마명\" = '바람2', \"체중\" = 452.5, \"마방\" = 'A-2', \"버전\" = \"버전\" + "
         "1 "
         "WHERE \"번호\" = ?1",
         "마명: 바람 → 바람2; 체중: 450 → 452.5; 마방: (없음) → A-2", "삭제 (마명: 바람2; 마번: 041201)"},
        {"사료", "INSERT INTO \"사료\" (\"사료명\", \"단가\") VALUES ('귀리', 0.1)", "추가 (사료명: 귀리)",
         "UPDATE \"사료\" SET \"단가\" = NULL, \"조단백질\" = 11.25, \"버전\" = \"버전\" + 1 WHERE \"번호\" "
         "= ?1",
         "조단백질: 0 → 11.25; 단가: 0.1 → (없음)", "삭제 (사료명: 귀리)"},
        {"체중기록",
         "INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\") VALUES (" + std::to_string(horse) +
             ", '2026-12-01', 480.5)",
         "추가 (개체: " + std::to_string(horse) + "; 측정일: 2026-12-01; 체중: 480.5)",
         "UPDATE \"체중기록\" SET \"체중\" = 100000, \"방법\" = 1 WHERE \"번호\" = ?1",
         "체중: 480.5 → 100000; 방법: 0 → 1",
         "삭제 (개체: " + std::to_string(horse) + "; 측정일: 2026-12-01; 체중: 100000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::size_t before = log().size();
        const std::int64_t key = insertReturningKey(c.insert);
        Statement update = db().prepare(c.update);
        update.bind(1, key);
        update.step();
        Statement remove =
            db().prepare(std::string("DELETE FROM ") + quoteIdentifier(c.table) + " WHERE \"번호\" = ?1");
        remove.bind(1, key);
        remove.step();

        const auto rows = logSince(before);
        ASSERT_EQ(rows.size(), 3u);
        const std::string texts[] = {c.added, c.changed, c.deleted};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].target, c.table);
            EXPECT_EQ(rows[i].key, std::to_string(key));
            EXPECT_EQ(rows[i].user, m_user);
            EXPECT_TRUE(std::regex_match(rows[i].when, kTimeFormat)) << rows[i].when;
            EXPECT_EQ(rows[i].text, texts[i]);
        }
        EXPECT_LT(rows[0].number, rows[1].number);
        EXPECT_LT(rows[1].number, rows[2].number);
    }
}

// A write whose values are those already stored, or that raises only a counter, is not a change; neither
// is a write rolled back, whole or as a nested part.
TEST_P(ChangeLogTest, WritesThatChangeNothingOrAreRolledBackLogNothing) {
    const std::int64_t horse = insertReturningKey(
        "INSERT INTO \"개체\" (\"마명\", \"생년월일\", \"체중\") VALUES ('별님', '2018-01-01', 400)");
    const std::int64_t feed = insertReturningKey("INSERT INTO \"사료\" (\"사료명\") VALUES ('건초')");
    const std::size_t before = log().size();

    run("UPDATE \"개체\" SET \"마명\" = '별님', \"체중\" = 400.0, \"버전\" = \"버전\" + 1, \"사양버전\" = 3");
    run("UPDATE \"사료\" SET \"사료명\" = '건초', \"버전\" = 9");
    EXPECT_TRUE(logSince(before).empty());

    try {
        Transaction transaction(db());
        run("UPDATE \"개체\" SET \"마명\" = '샛별'");
        run("INSERT INTO \"사료\" (\"사료명\") VALUES ('보리')");
        EXPECT_TRUE(writeSavedRation(db(), horse, std::to_string(feed) + "/2;"));
        EXPECT_EQ(logSince(before).size(), 3u) << "logged inside the transaction";
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(logSince(before).empty());

    {
        Transaction outer(db());
        run("UPDATE \"개체\" SET \"체중\" = 410");
        try {
            Transaction inner(db());
            run("UPDATE \"사료\" SET \"사료명\" = '알팔파 건초'");
            throw std::runtime_error("stopped");
        } catch (const std::runtime_error&) {
        }
        outer.commit();
    }
    const auto rows = logSince(before);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "체중: 400 → 410");
}

// A saved ration is one row per horse and save, its rows before and after in slot order with the feeds'
// names; saving the same ration again logs nothing, and a ration back to what it was within one
// transaction leaves no row.
TEST_P(ChangeLogTest, ARationSaveIsOneRowPerHorseWithTheRationBeforeAndAfter) {
    const std::int64_t oats = insertReturningKey("INSERT INTO \"사료\" (\"사료명\") VALUES ('귀리')");
    const std::int64_t hay = insertReturningKey("INSERT INTO \"사료\" (\"사료명\") VALUES ('티모시 건초')");
    const std::int64_t first =
        insertReturningKey("INSERT INTO \"개체\" (\"마명\", \"생년월일\") VALUES ('바람', '2019-01-01')");
    const std::int64_t second =
        insertReturningKey("INSERT INTO \"개체\" (\"마명\", \"생년월일\") VALUES ('한라', '2019-01-01')");
    const std::string o = std::to_string(oats);
    const std::string h = std::to_string(hay);
    const auto save = [&](std::int64_t horse, const std::string& text) {
        Transaction transaction(db());
        ASSERT_TRUE(writeSavedRation(db(), horse, text));
        transaction.commit();
    };
    struct Step {
        const char* what;
        std::function<void()> write;
        std::vector<std::pair<std::int64_t, std::string>> logged; // horse, 내용
    };
    const std::vector<Step> steps = {
        {"a first ration",
         [&] { save(first, h + "/5;" + o + "/2.50;"); },
         {{first, "사양: (없음) → 티모시 건초 5, 귀리 2.50"}}},
        {"one amount changed",
         [&] { save(first, h + "/5;" + o + "/3;"); },
         {{first, "사양: 티모시 건초 5, 귀리 2.50 → 티모시 건초 5, 귀리 3"}}},
        {"the same ration again", [&] { save(first, h + "/5;" + o + "/3;"); }, {}},
        {"two horses in one transaction",
         [&] {
             Transaction transaction(db());
             writeSavedRation(db(), first, o + "/3;");
             writeSavedRation(db(), second, h + "/7;");
             writeSavedRation(db(), first, o + "/4;");
             transaction.commit();
         },
         {{first, "사양: 티모시 건초 5, 귀리 3 → 귀리 4"}, {second, "사양: (없음) → 티모시 건초 7"}}},
        {"changed and changed back in one transaction",
         [&] {
             Transaction transaction(db());
             writeSavedRation(db(), first, h + "/1;");
             writeSavedRation(db(), first, o + "/4;");
             transaction.commit();
         },
         {}},
        {"a fed feed deleted from the catalogue",
         [&] {
             Transaction transaction(db());
             removeFeedFromRations(db(), oats);
             run("DELETE FROM \"사료\" WHERE \"번호\" = " + o);
             transaction.commit();
         },
         {{first, "사양: 귀리 4 → (없음)"}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t before = log().size();
        step.write();
        std::vector<std::pair<std::int64_t, std::string>> logged;
        for (const auto& row : logSince(before))
            if (row.target == "사양구성") {
                EXPECT_EQ(row.user, m_user);
                logged.emplace_back(std::stoll(row.key), row.text);
            }
        EXPECT_EQ(logged, step.logged);
    }
    // The horse's last change is its ration's last save.
    const auto stamp = readLastChange(db(), "사양구성", first);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->text, "사양: 귀리 4 → (없음)");
    EXPECT_EQ(stamp->user, m_user);
}

// The last change of an object is its newest row, found by table and key together.
TEST_P(ChangeLogTest, TheLastChangeIsTheNewestRowOfThatTableAndKey) {
    const std::int64_t horse =
        insertReturningKey("INSERT INTO \"개체\" (\"마명\", \"생년월일\") VALUES ('바람', '2019-01-01')");
    const std::int64_t feed = insertReturningKey("INSERT INTO \"사료\" (\"사료명\") VALUES ('귀리')");
    ASSERT_EQ(horse, feed) << "the same key in two tables";
    run("UPDATE \"개체\" SET \"마명\" = '바람2'");
    run("UPDATE \"개체\" SET \"마명\" = '바람3'");

    const auto horseStamp = readLastChange(db(), "개체", horse);
    ASSERT_TRUE(horseStamp);
    EXPECT_EQ(horseStamp->text, "마명: 바람2 → 바람3");
    EXPECT_EQ(horseStamp->user, m_user);
    EXPECT_TRUE(std::regex_match(horseStamp->when, kTimeFormat)) << horseStamp->when;
    const auto feedStamp = readLastChange(db(), "사료", feed);
    ASSERT_TRUE(feedStamp);
    EXPECT_EQ(feedStamp->text, "추가 (사료명: 귀리)");
    EXPECT_FALSE(readLastChange(db(), "개체", horse + 1));
    EXPECT_FALSE(readLastChange(db(), "체중기록", horse));
}

// On a file the log's time is the program's clock, the same one a saved ration's 사양이력 row is stamped
// with; a server stamps its own local time.
TEST_P(ChangeLogTest, TheTimeIsTheProgramsClockOnAFileAndTheServersOnAServer) {
    if (onFile()) {
        FixedToday day(2026, 12, 13);
        setTimeOfDay(std::chrono::hours(8) + std::chrono::minutes(30) + std::chrono::seconds(5));
        run("INSERT INTO \"사료\" (\"사료명\") VALUES ('귀리')");
        setTimeOfDay(std::nullopt);
        EXPECT_EQ(log().back().when, "2026-12-13 08:30:05");
        return;
    }
    Statement serverNow = db().prepare("SELECT to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS')");
    ASSERT_TRUE(serverNow.step());
    const std::string before = toText(serverNow.column(0));
    run("INSERT INTO \"사료\" (\"사료명\") VALUES ('귀리')");
    serverNow.reset();
    ASSERT_TRUE(serverNow.step());
    const std::string after = toText(serverNow.column(0));
    const std::string when = log().back().when;
    EXPECT_LE(before, when);
    EXPECT_LE(when, after);
}

// On a server the log is written with the rights of the stable's owner: a login that may edit the horses
// but only read the log is logged under its own name, and cannot write the log itself.
TEST_P(ChangeLogTest, AnEditorIsLoggedUnderItsLoginAndCannotWriteTheLog) {
    if (onFile())
        GTEST_SKIP() << "a data file has no logins";
    run("CREATE ROLE editor LOGIN");
    run("GRANT SELECT, INSERT, UPDATE, DELETE ON \"개체\" TO editor");
    run("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO editor");
    run("GRANT SELECT ON \"변경기록\" TO editor");
    Statement name = db().prepare("SELECT current_database()");
    ASSERT_TRUE(name.step());
    Database editor(openPostgres(m_cluster->uri(toText(name.column(0)), "editor")));
    editor.exec("INSERT INTO \"개체\" (\"마명\", \"생년월일\") VALUES ('바람', '2019-01-01')");
    const auto rows = readChangeLog(editor);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, "editor");
    EXPECT_EQ(rows[0].text, "추가 (마명: 바람; 마번: (없음))");
    for (const char* forged :
         {"INSERT INTO \"변경기록\" (\"내용\") VALUES ('거짓')",
          "UPDATE \"변경기록\" SET \"사용자\" = 'postgres'", "DELETE FROM \"변경기록\""}) {
        SCOPED_TRACE(forged);
        try {
            editor.exec(forged);
            ADD_FAILURE() << "the editor wrote the log";
        } catch (const StoreError& error) {
            EXPECT_EQ(sqlState(error), "42501") << error.detail();
        }
    }
    EXPECT_EQ(readChangeLog(db()).size(), 1u);

    // Tables of the editor's own under the log's names: the session's temporary tables are searched
    // first unless a function says otherwise. The log still gets its row, and a ration state planted
    // for the log to take as "before" is refused with the write.
    run("GRANT SELECT, INSERT, UPDATE, DELETE ON \"사양구성\" TO editor");
    const std::int64_t oats = insertReturningKey("INSERT INTO \"사료\" (\"사료명\") VALUES ('귀리')");
    editor.exec("CREATE TEMPORARY TABLE \"변경기록\" (LIKE public.\"변경기록\" INCLUDING ALL)");
    const std::size_t logged = readChangeLog(db()).size();
    editor.exec("UPDATE \"개체\" SET \"마명\" = '바람2'");
    EXPECT_EQ(readChangeLog(db()).size(), logged + 1) << "the log row went into the editor's table";
    editor.exec("CREATE TEMPORARY TABLE \"사양변경\" (\"개체\" bigint PRIMARY KEY, \"이전\" text NOT NULL, "
                "\"기록\" bigint)");
    editor.exec("INSERT INTO \"사양변경\" SELECT \"번호\", '거짓 사료 9', NULL FROM \"개체\"");
    try {
        editor.exec("INSERT INTO \"사양구성\" (\"개체\", \"사료\", \"순서\", \"투입량\") SELECT \"번호\", " +
                    std::to_string(oats) + ", 0, '2' FROM \"개체\"");
        ADD_FAILURE() << "a ration was written against a planted state";
    } catch (const StoreError&) {
    }
    EXPECT_EQ(readChangeLog(db()).size(), logged + 1);
}

// A transaction that writes the rations of many horses (a feed deleted from every ration, a stable copied
// onto the server) keeps no state per horse in the session, whose settings the server sorts at each new
// one: the last ration of a thousand horses is as quick to log as the first.
TEST_P(ChangeLogTest, ManyHorsesRationsInOneTransactionAreLoggedWithoutAStatePerHorseInTheSession) {
    const std::int64_t oats = insertReturningKey("INSERT INTO \"사료\" (\"사료명\") VALUES ('귀리')");
    {
        Transaction transaction(db());
        for (int i = 0; i < 1000; ++i) {
            const std::int64_t horse =
                insertReturningKey("INSERT INTO \"개체\" (\"마명\", \"생년월일\") VALUES ('말" +
                                   std::to_string(i) + "', '2019-01-01')");
            ASSERT_TRUE(writeSavedRation(db(), horse, std::to_string(oats) + "/2;"));
        }
        transaction.commit();
    }
    std::size_t rations = 0;
    for (const auto& row : log())
        rations += row.target == "사양구성" && row.text == "사양: (없음) → 귀리 2";
    EXPECT_EQ(rations, 1000u);
    if (!onFile()) {
        // A setting made for a horse stays defined in the session after its transaction, reading ''.
        Statement settings =
            db().prepare("SELECT count(*) FROM \"개체\" WHERE current_setting('tavolin.ration_' || \"번호\", "
                         "true) IS NOT NULL");
        ASSERT_TRUE(settings.step());
        EXPECT_EQ(toInt(settings.column(0)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ChangeLogTest, bothEngines(), engineName);
