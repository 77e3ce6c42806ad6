// The program's own command-line answers: help, version, a wrong option, and making a data file.
#include "programrun.h"

#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/filelock.h"
#include "core/store/schema.h"
#include "core/store/value.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

bool hasHangul(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[\\x{AC00}-\\x{D7A3}]")));
}

// What the program itself wrote on standard error: Qt's notes about the test machine's environment (no
// XDG_RUNTIME_DIR) are left out.
QString ownErrorText(const ProgramRun& run) {
    QStringList lines = run.standardError.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("QStandardPaths: ")); });
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(ProgramOptions, HelpListsEveryOptionInKoreanWithoutADisplay) {
    const ProgramRun run = runProgram({QStringLiteral("--help")}, /*offscreen=*/false);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(ownErrorText(run).isEmpty()) << run.standardError.toStdString();
    const QString help = run.standardOutput;
    EXPECT_TRUE(help.startsWith(QStringLiteral("사용법: "))) << help.toStdString();
    for (const char* english : {"Usage", "Options:", "Arguments:", "[options]", "Displays"})
        EXPECT_FALSE(help.contains(QString::fromLatin1(english))) << english;

    // Every option line carries its name as typed and a Korean description.
    const QStringList options = {
        QStringLiteral("-h, --help"),
        QStringLiteral("-v, --version"),
        QStringLiteral("--database <FILE>"),
        QStringLiteral("--export-feed-report <PDF>"),
        QStringLiteral("--export-feeding-report <KEY>"),
        QStringLiteral("--export-feeds-csv <CSV>"),
        QStringLiteral("--import-feeds-csv <CSV>"),
        QStringLiteral("--export-ration-check <KEY>"),
        QStringLiteral("--export-history <KEY>"),
        QStringLiteral("--export-stable-overview <OUT>"),
        QStringLiteral("--export-purchase-list <OUT>"),
        QStringLiteral("--export-barn-sheet <PDF>"),
        QStringLiteral("--export-changes <CSV>"),
        QStringLiteral("--balance-ration <KEY>"),
        QStringLiteral("--objective <cost|change>"),
        QStringLiteral("--export-feeds-template <CSV>"),
        QStringLiteral("--create-data-file"),
        QStringLiteral("--copy-data <FROM>"),
    };
    const QStringList lines = help.split(QLatin1Char('\n'));
    for (const QString& option : options) {
        SCOPED_TRACE(option.toStdString());
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            return l.trimmed().startsWith(option + QLatin1Char(' '));
        });
        ASSERT_NE(line, lines.end()) << help.toStdString();
        EXPECT_TRUE(hasHangul(line->mid(line->indexOf(option) + option.size())));
    }
    // And no option is listed that the test does not know of: a new option is added here too.
    int optionLines = 0;
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("  -")))
            ++optionLines;
    EXPECT_EQ(optionLines, options.size()) << help.toStdString();
}

TEST(ProgramOptions, VersionPrintsTheProjectVersion) {
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const ProgramRun run = runProgram({option}, /*offscreen=*/false);
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        EXPECT_EQ(run.standardOutput, QStringLiteral("Tavolin %1\n").arg(QStringLiteral(TAVOLIN_VERSION)));
    }
}

TEST(ProgramOptions, WrongCommandLineEndsWithOneKoreanLineAndCode2) {
    const struct {
        QStringList arguments;
        const char16_t* says;
    } cases[] = {
        {{QStringLiteral("--no-such-option")}, u"알 수 없는 옵션입니다: --no-such-option"},
        {{QStringLiteral("-z")}, u"알 수 없는 옵션입니다: -z"},
        {{QStringLiteral("--database")}, u"--database 옵션 다음에 값이 없습니다"},
        {{QStringLiteral("--version=3")}, u"--version 옵션은 값을 받지 않습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(c.arguments, /*offscreen=*/false);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.standardOutput.isEmpty());
        const QString error = ownErrorText(run);
        EXPECT_TRUE(error.startsWith(QStringLiteral("tavolin: ") + QString::fromUtf16(c.says)))
            << error.toStdString();
        EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << "one line";
    }
}

TEST(ProgramOptions, WithoutADisplayTheWindowIsRefusedAndNoFileIsMade) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("horse.db"));
    const ProgramRun run = runProgram({QStringLiteral("--database"), path}, /*offscreen=*/false);
    EXPECT_EQ(run.exitCode, 1);
    const QString error = ownErrorText(run);
    EXPECT_TRUE(error.startsWith(QStringLiteral("화면(디스플레이)이 없어 창을 열 수 없습니다")))
        << error.toStdString();
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << "one line";
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ProgramOptions, CreateDataFileMakesAUsableFileOnceAndExportsReadIt) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("fresh.db"));
    const ProgramRun made =
        runProgram({QStringLiteral("--database"), path, QStringLiteral("--create-data-file")},
                   /*offscreen=*/false);
    ASSERT_EQ(made.exitCode, 0) << made.standardError.toStdString();
    EXPECT_EQ(made.standardOutput, QStringLiteral("새 데이터 파일을 만들었습니다: %1\n").arg(path));
    {
        auto db = openStore(path.toStdString());
        Statement count = db->prepare("SELECT COUNT(*) FROM \"사료\"");
        ASSERT_TRUE(count.step());
        EXPECT_GT(toInt(count.column(0)), 0) << "the delivered catalogue";
    }

    const ProgramRun again =
        runProgram({QStringLiteral("--database"), path, QStringLiteral("--create-data-file")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.standardOutput, QStringLiteral("데이터 파일이 이미 있습니다: %1\n").arg(path));

    const QString pdf = QString::fromStdString(dir.file("feeds.pdf"));
    const ProgramRun exported =
        runProgram({QStringLiteral("--database"), path, QStringLiteral("--export-feed-report"), pdf});
    EXPECT_EQ(exported.exitCode, 0) << exported.standardError.toStdString();
    EXPECT_TRUE(contents(pdf).startsWith("%PDF"));

    // The file open in another program, named by another path (a symbolic link, a hard link in another
    // folder): the lock follows the real file.
    {
        FileLock window(lockPathFor(path.toStdString()), path.toStdString());
        ASSERT_EQ(window.result(), FileLock::Result::Locked);
        const std::string link = dir.file("link.db");
        std::filesystem::create_symlink(path.toStdString(), link);
        std::filesystem::create_directory(dir.file("other"));
        const std::string hardLink = dir.file("other/hard.db");
        std::filesystem::create_hard_link(path.toStdString(), hardLink);
        for (const std::string& name : {link, hardLink}) {
            SCOPED_TRACE(name);
            const ProgramRun locked = runProgram({QStringLiteral("--database"), QString::fromStdString(name),
                                                  QStringLiteral("--create-data-file")});
            EXPECT_EQ(locked.exitCode, 1);
            EXPECT_TRUE(locked.standardError.contains(QStringLiteral("다른 Tavolin 프로그램이")))
                << locked.standardError.toStdString();
        }
    }

    // A folder that cannot hold the file: an error, no file.
    const ProgramRun failed =
        runProgram({QStringLiteral("--database"), QStringLiteral("/proc/no-such/fresh.db"),
                    QStringLiteral("--create-data-file")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.standardError.isEmpty());
}

// An older file is copied into the daily backup before it is migrated; without that copy it is not
// migrated at all.
TEST(ProgramOptions, CreateDataFileBacksUpAnOlderFileBeforeMigratingIt) {
    TempDir dir;
    const std::string path = dir.file("horse.db");
    const std::string folder = backupFolder(path);
    const auto version = [](const std::string& file) {
        Database db(file, Database::Mode::ReadOnly);
        return storedSchemaVersion(db);
    };
    const auto run = [&] {
        return runProgram({QStringLiteral("--database"), QString::fromStdString(path),
                           QStringLiteral("--create-data-file")},
                          /*offscreen=*/false);
    };

    // The backup folder cannot be made (a file has its name): nothing migrated, the reason said.
    std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES) + "/version3.db", path);
    std::ofstream(folder) << "not a folder";
    const ProgramRun refused = run();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.standardError.contains(QStringLiteral("백업")))
        << refused.standardError.toStdString();
    EXPECT_EQ(version(path), 3);

    std::filesystem::remove(folder);
    const ProgramRun migrated = run();
    ASSERT_EQ(migrated.exitCode, 0) << migrated.standardError.toStdString();
    EXPECT_EQ(version(path), kSchemaVersion);
    std::vector<std::filesystem::path> backups;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(version(backups[0].string()), 3) << "the backup holds the file as it was";

    // A current file whose backup cannot be made is still opened, with the failure said.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    const ProgramRun current = run();
    EXPECT_EQ(current.exitCode, 0);
    EXPECT_TRUE(current.standardError.contains(QStringLiteral("백업 파일을 만들지 못했습니다")))
        << current.standardError.toStdString();
}
