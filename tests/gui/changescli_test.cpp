// The command-line export of the change log: tavolin --database FILE --export-changes OUT.csv

#include "core/clock.h"
#include "core/store/database.h"
#include "core/store/rations.h"
#include "programrun.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string feedName(Database& db, std::int64_t key) {
    Statement name = db.prepare("SELECT \"사료명\" FROM \"사료\" WHERE \"번호\" = ?1");
    name.bind(1, key);
    return name.step() ? toText(name.column(0)) : std::string();
}

} // namespace

// Oldest first, each cell as the one CSV writer writes it (a 내용 holding a comma or a quote is quoted), and
// the data file only read.
TEST(ChangesCli, WritesTheLogOldestFirstAndLeavesTheFileAlone) {
    TempStore store;
    TempDir dir;
    const QString csv = q(dir.file("changes.csv"));
    const std::string user = ::getpwuid(::geteuid())->pw_name;
    {
        // The log of this test's writes alone, not of the delivered catalogue.
        store.db().exec("DELETE FROM \"변경기록\"");
        FixedToday today(2026, 3, 14);
        setTimeOfDay(std::chrono::hours{8});
        store.db().exec(
            "INSERT INTO \"개체\" (\"마명\", \"마번\", \"생년월일\") VALUES ('바람', '12', '2020-01-01')");
        setTimeOfDay(std::chrono::hours{9});
        {
            Transaction save(store.db()); // as every save: one transaction, one log row
            ASSERT_TRUE(writeSavedRation(store.db(), 1, "1/6.50;2/2;"));
            save.commit();
        }
        setTimeOfDay(std::chrono::hours{17});
        store.db().exec("UPDATE \"개체\" SET \"마명\" = '바람 \"2세\"'");
        setTimeOfDay(std::nullopt);
    }
    const std::string ration = feedName(store.db(), 1) + " 6.50, " + feedName(store.db(), 2) + " 2";
    store.close();
    const QByteArray before = contents(q(store.path()));

    const ProgramRun run =
        runProgram({QStringLiteral("--database"), q(store.path()), QStringLiteral("--export-changes"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const std::string expected = "\xEF\xBB\xBF일시,사용자,대상,키,내용\r\n"
                                 "2026-03-14 08:00:00," +
                                 user +
                                 ",개체,1,추가 (마명: 바람; 마번: 12)\r\n"
                                 "2026-03-14 09:00:00," +
                                 user + ",사양구성,1,\"사양: (없음) → " + ration +
                                 "\"\r\n"
                                 "2026-03-14 17:00:00," +
                                 user + ",개체,1,\"마명: 바람 → 바람 \"\"2세\"\"\"\r\n";
    EXPECT_EQ(contents(csv).toStdString(), expected);
    EXPECT_EQ(contents(q(store.path())), before) << "the data file is only read";
}

// A file of an older version has no log yet (the header alone, the file untouched); a missing file or a
// missing output name is refused.
TEST(ChangesCli, ReadsAnOlderFileAndRefusesAMissingFileOrName) {
    TempDir dir;
    const QString csv = q(dir.file("changes.csv"));
    const std::string older = dir.file("version5.db");
    std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES) + "/version5.db", older);
    const QByteArray before = contents(q(older));

    const ProgramRun run =
        runProgram({QStringLiteral("--database"), q(older), QStringLiteral("--export-changes"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(QString::fromUtf8(contents(csv)), QStringLiteral("일시,사용자,대상,키,내용\r\n"));
    EXPECT_EQ(contents(q(older)), before);

    QFile::remove(csv);
    const ProgramRun missing = runProgram(
        {QStringLiteral("--database"), q(dir.file("none.db")), QStringLiteral("--export-changes"), csv});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.standardError.contains(QStringLiteral("데이터 파일이 없습니다")));
    EXPECT_FALSE(QFileInfo::exists(csv));
    EXPECT_FALSE(QFileInfo::exists(q(dir.file("none.db"))));

    EXPECT_EQ(
        runProgram({QStringLiteral("--database"), q(older), QStringLiteral("--export-changes")}).exitCode, 2);
}

// The log of a version-6 file as that release wrote it reads back as it was exported then.
TEST(ChangesCli, AVersionSixFilesLogExportsAsKept) {
    TempDir dir;
    const QString csv = q(dir.file("changes.csv"));
    const std::string file = dir.file("version6.db");
    std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES) + "/version6.db", file);
    const ProgramRun run =
        runProgram({QStringLiteral("--database"), q(file), QStringLiteral("--export-changes"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(contents(csv), contents(q(std::string(TAVOLIN_FIXTURES) + "/version6-changes.csv")));
}
