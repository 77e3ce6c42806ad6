// Every export the command line offers, from the data file of each earlier release, compared with what
// the release that made the last of those fixtures wrote from them (tests/fixtures/exports). A change to
// how the data are stored must leave every one of them as it was. CSV files are compared byte for byte;
// a workbook by its sheet's XML (the package also holds its time of writing); a PDF by its text as
// pdftotext lays it out (the file also holds its time of writing and font subset names).
//
// The exit code and what goes to standard error are compared too.
//
// TAVOLIN_RECORD_EXPORTS=1 writes the expected files instead of comparing, for a deliberate change of an
// export; look at the difference (git diff) before committing it.
#include "cli.h"
#include "core/clock.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"
#include "support/xlsxread.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace tavolin {
namespace {

using test::TempDir;

const QString kExpectedFolder = QStringLiteral(TAVOLIN_FIXTURES "/exports");

struct Fixture {
    const char* file;
    std::vector<const char*> horses; // 마명, each finding one horse
};

const Fixture kFixtures[] = {
    {"version1", {"번개", "바람", "새벽"}},           {"version2", {"바람", "별님", "한라"}},
    {"version3", {"바람", "별님", "한라"}},           {"version4", {"바람", "별님", "한라", "모름이"}},
    {"version5", {"바람", "별님", "한라", "모름이"}},
};

struct Export {
    std::string name;               // the output's file name, which also names its expected file
    std::vector<std::string> words; // the arguments after --database FILE; OUT stands for the output's path
};

std::vector<Export> exportsOf(const Fixture& fixture) {
    std::vector<Export> all = {
        {"feed-report.pdf", {"--export-feed-report", "OUT"}},
        {"feeds.csv", {"--export-feeds-csv", "OUT"}},
        {"overview.csv", {"--export-stable-overview", "OUT"}},
        {"overview.xlsx", {"--export-stable-overview", "OUT"}},
        {"purchase.csv", {"--export-purchase-list", "OUT"}},
        {"purchase.xlsx", {"--export-purchase-list", "OUT"}},
        {"purchase.pdf", {"--export-purchase-list", "OUT"}},
        {"barn-sheet.pdf", {"--export-barn-sheet", "OUT"}},
    };
    int n = 0;
    for (const char* horse : fixture.horses) {
        const std::string key = horse;
        const std::string tag = "horse" + std::to_string(++n);
        all.push_back({tag + "-feeding-report.pdf", {"--export-feeding-report", key, "OUT"}});
        all.push_back({tag + "-ration-check.csv", {"--export-ration-check", key, "OUT"}});
        all.push_back({tag + "-history.csv", {"--export-history", key, "OUT"}});
        all.push_back({tag + "-balance-cost.csv", {"--balance-ration", key, "OUT", "--objective", "cost"}});
        all.push_back(
            {tag + "-balance-change.csv", {"--balance-ration", key, "OUT", "--objective", "change"}});
    }
    return all;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What is compared of an output: see the head of the file.
QByteArray comparable(const QString& path) {
    if (path.endsWith(QStringLiteral(".xlsx"))) {
        const test::XlsxSheet sheet = test::readFirstSheet(path.toStdString());
        return QByteArray::fromStdString(sheet.name + "\n" + sheet.xml);
    }
    if (path.endsWith(QStringLiteral(".pdf"))) {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
            return QByteArray("pdftotext failed");
        return pdftotext.readAllStandardOutput();
    }
    return readAll(path);
}

// What the program writes to standard error while `work` runs.
template <typename Work> std::string standardErrorOf(const std::string& scratch, Work work) {
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    work();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return readAll(QString::fromStdString(scratch)).toStdString();
}

std::string expectedName(const std::string& outputName) {
    if (outputName.ends_with(".pdf"))
        return outputName + ".txt";
    if (outputName.ends_with(".xlsx"))
        return outputName + ".sheet.xml";
    return outputName;
}

// Runs the program's command line `arguments` (without the program's name) in this process; gives the exit
// code and what went to standard error.
std::pair<int, std::string> runCommandLine(TempDir& dir, const QStringList& arguments) {
    std::variant<int, QString> answer;
    const std::string errors = standardErrorOf(dir.file("stderr.txt"), [&] {
        answer = answerCommandLine(QStringList{QStringLiteral("tavolin")} + arguments);
    });
    EXPECT_TRUE(std::holds_alternative<int>(answer));
    return {std::holds_alternative<int>(answer) ? std::get<int>(answer) : -1, errors};
}

// Runs every export of `fixture` on the stable at `data` (a file or a server) and compares each with its
// expected file; with `record`, writes the expected files instead.
void compareExports(const Fixture& fixture, const std::string& data, TempDir& dir, bool record) {
    const QString folder = kExpectedFolder + QStringLiteral("/") + QString::fromUtf8(fixture.file);
    if (record)
        QDir().mkpath(folder);
    for (const Export& each : exportsOf(fixture)) {
        SCOPED_TRACE(each.name);
        const QString out = QString::fromStdString(dir.file(each.name));
        QStringList arguments = {QStringLiteral("--database"), QString::fromStdString(data)};
        for (const std::string& word : each.words)
            arguments << (word == "OUT" ? out : QString::fromStdString(word));
        const auto [exitCode, errors] = runCommandLine(dir, arguments);
        // Exit code and messages first, then what was written (nothing after a refusal).
        QByteArray written =
            QByteArray::fromStdString("exit " + std::to_string(exitCode) + "\n" + errors + "----\n");
        if (exitCode == 0) {
            const QByteArray output = comparable(out);
            ASSERT_FALSE(output.isEmpty());
            written += output;
        }
        const QString expectedPath =
            folder + QStringLiteral("/") + QString::fromStdString(expectedName(each.name));
        if (record) {
            QFile file(expectedPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(written);
            continue;
        }
        const QByteArray expected = readAll(expectedPath);
        ASSERT_FALSE(expected.isEmpty()) << "no expected file " << expectedPath.toStdString();
        EXPECT_EQ(written.toStdString(), expected.toStdString());
    }
}

TEST(ExportsOfEarlierFiles, EveryExportOfEveryReleasesFileStaysAsItWas) {
    const bool record = qEnvironmentVariableIsSet("TAVOLIN_RECORD_EXPORTS");
    // The fixtures were made on this day; ages, stages and printed dates follow it.
    test::FixedToday today(2026, 12, 13);
    setTimeOfDay(std::chrono::hours(9));
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.file);
        TempDir dir;
        const std::string data = dir.file("horse.db");
        std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES "/") + fixture.file + ".db", data);
        compareExports(fixture, data, dir, record);
    }
    setTimeOfDay(std::nullopt);
}

// A stable moved with --copy-data, file to server and back to a file (file to file where no server can be
// run here), exports exactly as the original does.
TEST(ExportsOfEarlierFiles, AStableCopiedToAServerAndBackExportsAsItDid) {
    test::FixedToday today(2026, 12, 13);
    setTimeOfDay(std::chrono::hours(9));
    const Fixture& fixture = kFixtures[std::size(kFixtures) - 1]; // the current release's file
    TempDir dir;
    const std::string original = dir.file("original.db");
    std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES "/") + fixture.file + ".db", original);
    std::string whyNot;
    test::PgCluster* cluster = test::PgCluster::shared(whyNot);
    const std::string server = cluster ? cluster->createDatabase() : dir.file("middle.db");
    const std::string back = dir.file("back.db");
    for (const auto& [from, to] : {std::pair{original, server}, std::pair{server, back}}) {
        const auto [exitCode, errors] = runCommandLine(
            dir, {QStringLiteral("--copy-data"), QString::fromStdString(from), QString::fromStdString(to)});
        ASSERT_EQ(exitCode, 0) << errors;
    }
    compareExports(fixture, back, dir, false);

    // A second copy into the stable that now holds the horses is refused and writes nothing.
    const auto [exitCode, errors] = runCommandLine(
        dir, {QStringLiteral("--copy-data"), QString::fromStdString(original), QString::fromStdString(back)});
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(errors.find("대상에 이미 사용자의 데이터가 있어 복사하지 않았습니다"), std::string::npos)
        << errors;
    compareExports(fixture, back, dir, false);
    setTimeOfDay(std::nullopt);
}

} // namespace
} // namespace tavolin
