// The command-line export of a horse's ration history: tavolin --database FILE --export-history KEY OUT.csv

#include "core/clock.h"
#include "core/horses/rationhistory.h"
#include "core/horses/weightrecords.h"
#include "core/store/database.h"
#include "programrun.h"
#include "reportpdf.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <filesystem>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

TEST(HistoryCli, WritesTheHorsesSavedRationsOldestFirstAndLeavesTheFileAlone) {
    TempStore store;
    TempDir dir;
    const QString csv = q(dir.file("history.csv"));
    {
        FixedToday today(2026, 3, 14);
        const auto horse = addHorse(store.db(), {.name = "바람", .number = "12"});
        addHorse(store.db(), {.name = "구름", .number = "13"});
        RationSnapshot first;
        first.stage = 5;
        first.stageLevel = 0;
        first.bodyWeightKg = 505;
        first.ageMonths = 48;
        first.feeds = {{"알팔파 건초", "6.50"}, {"귀리:압편", "2.25"}};
        first.costPerDay = 4500;
        first.energyPercent = 99.94;
        setTimeOfDay(std::chrono::hours{8});
        ASSERT_TRUE(saveRationWithHistory(store.db(), horse, keyedRation(store.db(), "2/6.50;"), first));
        RationSnapshot second = first;
        second.feeds = {{"볏짚", "9"}};
        second.costPerDay.reset();
        second.energyPercent = 87.25;
        setTimeOfDay(std::chrono::hours{17});
        ASSERT_TRUE(saveRationWithHistory(store.db(), horse, keyedRation(store.db(), "4/9;"), second));
        setTimeOfDay(std::nullopt);
    }
    store.close();
    const QByteArray before = contents(q(store.path()));

    const ProgramRun run = runProgram({QStringLiteral("--database"), q(store.path()),
                                       QStringLiteral("--export-history"), QStringLiteral("12"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(QString::fromUtf8(contents(csv)),
              QStringLiteral(
                  "저장일시,사양단계,사양수준,체중,월령,사료,일일비용,가소화에너지%\r\n"
                  "2026-03-14 08:00:00,경주마,경훈련,505,48,알팔파 건초:6.50|귀리:압편:2.25,4500,99.9\r\n"
                  "2026-03-14 17:00:00,경주마,경훈련,505,48,볏짚:9,,87.3\r\n"));
    EXPECT_EQ(contents(q(store.path())), before) << "the data file is only read";

    // A horse without history: the header alone.
    ASSERT_EQ(runProgram({QStringLiteral("--database"), q(store.path()), QStringLiteral("--export-history"),
                          QStringLiteral("구름"), csv})
                  .exitCode,
              0);
    EXPECT_EQ(QString::fromUtf8(contents(csv)),
              QStringLiteral("저장일시,사양단계,사양수준,체중,월령,사료,일일비용,가소화에너지%\r\n"));
}

TEST(HistoryCli, RefusesAnUnknownHorseAMissingFileNameAndReadsAnOlderFile) {
    TempDir dir;
    const QString csv = q(dir.file("history.csv"));
    const std::string older = dir.file("version2.db");
    std::filesystem::copy_file(std::string(TAVOLIN_FIXTURES) + "/version2.db", older);
    const QByteArray before = contents(q(older));

    const ProgramRun unknown =
        runProgram({QStringLiteral("--database"), q(older), QStringLiteral("--export-history"),
                    QStringLiteral("없는말"), csv});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.standardError.contains(QStringLiteral("찾은 개체가 없습니다")));
    EXPECT_FALSE(QFileInfo::exists(csv));

    EXPECT_EQ(runProgram({QStringLiteral("--database"), q(older), QStringLiteral("--export-history"),
                          QStringLiteral("바람")})
                  .exitCode,
              2);

    // A version-2 file has no history yet: read through a migrated copy in memory, never written.
    const ProgramRun run = runProgram({QStringLiteral("--database"), q(older),
                                       QStringLiteral("--export-history"), QStringLiteral("바람"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(QString::fromUtf8(contents(csv)),
              QStringLiteral("저장일시,사양단계,사양수준,체중,월령,사료,일일비용,가소화에너지%\r\n"));
    EXPECT_EQ(contents(q(older)), before);
}

// The feeding plan of a horse with weights and saved rations gets a second page with both; a horse
// without either keeps the one page of the plan.
TEST(HistoryCli, FeedingPlanPrintsWeightsAndRationChangesOnAPageOfTheirOwn) {
    TempStore store;
    TempDir dir;
    {
        FixedToday today(2026, 3, 14);
        const auto horse = addHorse(store.db(), {.name = "바람", .number = "12", .ration = "0/6;"});
        addHorse(store.db(), {.name = "구름", .number = "13", .ration = "0/6;"});
        RationSnapshot saved;
        saved.bodyWeightKg = 512;
        saved.ageMonths = 60;
        saved.feeds = {{"화본과 건초", "6"}, {"귀리", "2.25"}};
        saved.costPerDay = 3900;
        saved.energyPercent = 101.25;
        ASSERT_TRUE(saveRationWithHistory(store.db(), horse, keyedRation(store.db(), "0/6;"), saved));
        addWeightRecord(store.db(), horse, {.date = ymd(2026, 2, 1), .weightKg = 518}, false);
        addWeightRecord(store.db(), horse,
                        {.date = ymd(2026, 3, 1),
                         .weightKg = 512.5,
                         .girthCm = 181,
                         .lengthCm = 165,
                         .method = WeightMethod::GirthAndLength},
                        false);
    }
    store.close();
    const QString pdf = q(dir.file("plan.pdf"));
    ASSERT_EQ(runProgram({QStringLiteral("--database"), q(store.path()),
                          QStringLiteral("--export-feeding-report"), QStringLiteral("12"), pdf})
                  .exitCode,
              0);
    // The plan, the adequacy page, then this one.
    ASSERT_EQ(pdfPageCount(pdf), 3);
    // Blanks drawn by this page come out of pdftotext as control characters: compare without either.
    const QString second =
        pdfText(pdf, 3, 3).remove(QRegularExpression(QStringLiteral("[\\s\\x{1}-\\x{1f}]")));
    for (const QString& expected :
         {QStringLiteral("체중기록과사양변경—바람"), QStringLiteral("2026-02-01518저울"),
          QStringLiteral("2026-03-01512.5흉위181cm·체장165cm추정"), QStringLiteral("귀리2.25kg"),
          QStringLiteral("3,900원"), QStringLiteral("101.3%")})
        EXPECT_TRUE(second.contains(expected)) << expected.toStdString() << "\n" << second.toStdString();

    ASSERT_EQ(runProgram({QStringLiteral("--database"), q(store.path()),
                          QStringLiteral("--export-feeding-report"), QStringLiteral("13"), pdf})
                  .exitCode,
              0);
    EXPECT_EQ(pdfPageCount(pdf), 2); // no weights and no saved rations: no history page
}
