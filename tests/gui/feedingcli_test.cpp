// The command-line export of a horse's feeding plan: tavolin --database FILE --export-feeding-report KEY
// OUT.pdf

#include "core/clock.h"
#include "core/horses/birthdate.h"
#include "core/reports/feedingplan.h"
#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "gui/ration/rationwindow.h"
#include "programrun.h"
#include "reportpdf.h"
#include "support/guisupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The labels the plan of the horse `key` finds carries, from a ration window in this process.
FeedingPlanLabels expectedLabels(Database& db, const QString& key) {
    MessageCapture messages;
    RationWindow window(db);
    window.firstDisplay();
    window.searchFor(key);
    EXPECT_TRUE(window.loadedHorseId().has_value());
    EXPECT_TRUE(messages.messages().isEmpty());
    return feedingPlanLabels(window.feedingReportData());
}

QString valueLine(const char* heading, const std::array<std::string, 23>& values) {
    QStringList line{QString::fromUtf8(heading)};
    for (std::size_t j = 1; j <= 22; ++j)
        if (j != 11)
            line << q(values[j]);
    return line.join(QLatin1Char(' '));
}

struct Stable {
    TempStore store;
    TempDir dir;
    QString database = QString::fromStdString(store.path());
    QString pdf = QString::fromStdString(dir.file("plan.pdf"));

    Stable() {
        addHorse(store.db(),
                 {.name = "한라", .number = "12", .ageMonths = 60, .status = 0, .ration = "12/2.5;9/;"});
        addHorse(store.db(),
                 {.name = "쌍둥이", .number = "40", .ageMonths = 60, .status = 5, .ration = "0/3;"});
        addHorse(
            store.db(),
            {.name = "쌍둥이", .number = "41", .breed = 1, .ageMonths = 60, .status = 1, .ration = "10/4;"});
        addHorse(store.db(), {.name = "빈손", .number = "50", .ageMonths = 60});
    }
    ProgramRun exportPlan(const QString& key) {
        return runProgram(
            {QStringLiteral("--database"), database, QStringLiteral("--export-feeding-report"), key, pdf});
    }
};

} // namespace

TEST(FeedingCommandLine, ExportsThePlanOfTheHorseTheKeyFinds) {
    Stable stable;
    const FeedingPlanLabels byNumber = expectedLabels(stable.store.db(), QStringLiteral("12번"));
    const FeedingPlanLabels twin = expectedLabels(stable.store.db(), QStringLiteral("41"));
    stable.store.close();
    const QByteArray before = contents(stable.database);

    ProgramRun run = stable.exportPlan(QStringLiteral("12번"));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QString text = pdfText(stable.pdf);
    keepForLooking(stable.pdf, QStringLiteral("feeding-report-cli"));
    EXPECT_TRUE(text.contains(QStringLiteral("사양 정보 Report")));
    EXPECT_EQ(bare(lineWith(text, QStringLiteral("마번"))),
              QStringLiteral("마명:한라마번:12말종류:더러브렛"));
    EXPECT_EQ(bare(lineWith(text, QStringLiteral("사양단계"))), QStringLiteral("사양단계:휴양마"));
    // The stage panel's default for a resting horse is the average level.
    EXPECT_EQ(bare(lineWith(text, QStringLiteral("사양수준"))), QStringLiteral("사양수준:평균사양"));
    ASSERT_TRUE(q(byNumber.feeds).startsWith(QStringLiteral("방목초지 : ")));
    EXPECT_TRUE(q(byNumber.feeds).endsWith(QStringLiteral("kg, 보리 : 2.5kg")));
    EXPECT_EQ(lineWith(text, QStringLiteral("급여 사료")),
              QStringLiteral("2. 영양소 정보 급여 사료 : ") + q(byNumber.feeds));
    EXPECT_FALSE(byNumber.requirement[1].empty());
    EXPECT_EQ(lineWith(text, QStringLiteral("요구량")), valueLine("요구량", byNumber.requirement));
    EXPECT_EQ(lineWith(text, QStringLiteral("과부족량")), valueLine("과부족량", byNumber.balance));

    // Several horses of one name: none is picked; the message names each by number and 마번.
    std::filesystem::remove(stable.pdf.toStdString());
    run = stable.exportPlan(QStringLiteral("쌍둥이"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("'쌍둥이'(으)로 찾은 개체가 2마리입니다")))
        << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("번호 2, 마명 쌍둥이, 마번 40")));
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("번호 3, 마명 쌍둥이, 마번 41")));
    EXPECT_FALSE(std::filesystem::exists(stable.pdf.toStdString()));
    // Its number finds the one meant.
    run = stable.exportPlan(QStringLiteral("41"));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    text = pdfText(stable.pdf);
    EXPECT_EQ(bare(lineWith(text, QStringLiteral("마번"))),
              QStringLiteral("마명:쌍둥이마번:41말종류:제주마"));
    EXPECT_EQ(bare(lineWith(text, QStringLiteral("번식여부"))), QStringLiteral("번식여부:번식기"));
    EXPECT_EQ(lineWith(text, QStringLiteral("요구량")), valueLine("요구량", twin.requirement));
    EXPECT_EQ(lineWith(text, QStringLiteral("과부족량")), valueLine("과부족량", twin.balance));

    EXPECT_EQ(contents(stable.database), before);
}

TEST(FeedingCommandLine, FailuresExitWithAMessage) {
    Stable stable;
    stable.store.close();

    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{QStringLiteral("--database"), stable.database, QStringLiteral("--export-feeding-report"),
          QStringLiteral("없는말"), stable.pdf},
         QStringLiteral("'없는말'(으)로 찾은 개체가 없습니다")},
        {{QStringLiteral("--database"), stable.database, QStringLiteral("--export-feeding-report"),
          QStringLiteral("99"), stable.pdf},
         QStringLiteral("'99'(으)로 찾은 개체가 없습니다")},
        {{QStringLiteral("--database"), stable.database, QStringLiteral("--export-feeding-report"),
          QStringLiteral("빈손"), stable.pdf},
         QStringLiteral("투입 사료량을 선택하시길 바랍니다.")},
        {{QStringLiteral("--database"), stable.database, QStringLiteral("--export-feeding-report"),
          QStringLiteral("한라")},
         QStringLiteral("사용법")},
        {{QStringLiteral("--database"), QString::fromStdString(stable.dir.file("none.db")),
          QStringLiteral("--export-feeding-report"), QStringLiteral("한라"), stable.pdf},
         QStringLiteral("데이터 파일이 없습니다")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const ProgramRun run = runProgram(c.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.standardError.contains(c.message)) << run.standardError.toStdString();
        EXPECT_FALSE(QFileInfo::exists(stable.pdf));
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(stable.dir.file("none.db"))));
}

// Ages and stages as stored are last month's when the program has not run since: the plan uses them as
// the program's start would bring them up to today, and the file is not written.
TEST(FeedingCommandLine, ThePlanUsesAgesAndStagesOfToday) {
    Stable stable;
    using namespace std::chrono;
    const Date thirteenMonthsAgo{sys_days(today()) - days(396)};
    // A growing horse stored at 3 months (now about 13), and a growing horse stored at 20 months that is
    // now an adult and rests.
    addHorse(stable.store.db(), {.name = "새싹",
                                 .number = "70",
                                 .birth = formatIsoDate(thirteenMonthsAgo),
                                 .ageMonths = 3,
                                 .status = 2,
                                 .ration = "12/2.5;"});
    addHorse(stable.store.db(), {.name = "어른",
                                 .number = "71",
                                 .birth = "2015-01-01",
                                 .ageMonths = 20,
                                 .status = 2,
                                 .ration = "12/3;"});
    const FeedingPlanLabels staleAdult = expectedLabels(stable.store.db(), QStringLiteral("어른"));
    // The expected plans come from a copy whose stored 월령 is today's as well, so that they hold whether
    // the age is read from that column or counted from the birth date.
    const auto refreshed = copyIntoMemory(stable.store.db());
    refreshHorseAges(*refreshed, today());
    Statement setAge = refreshed->prepare("UPDATE \"개체\" SET \"월령\" = ?1 WHERE \"마명\" = '새싹'");
    setAge.bind(1, std::int64_t{*birthAgeMonths(birthOnDay(thirteenMonthsAgo), today())});
    setAge.step();
    const FeedingPlanLabels young = expectedLabels(*refreshed, QStringLiteral("새싹"));
    const FeedingPlanLabels adult = expectedLabels(*refreshed, QStringLiteral("어른"));
    ASSERT_NE(adult.stage, staleAdult.stage);
    stable.store.close();
    const QByteArray before = contents(stable.database);

    ProgramRun run = stable.exportPlan(QStringLiteral("새싹"));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QString text = pdfText(stable.pdf);
    EXPECT_EQ(bare(lineWith(text, QStringLiteral("생년월일"))),
              QStringLiteral("생년월일:") + bare(q(young.birth)));
    EXPECT_EQ(lineWith(text, QStringLiteral("요구량")), valueLine("요구량", young.requirement));

    run = stable.exportPlan(QStringLiteral("어른"));
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    text = pdfText(stable.pdf);
    EXPECT_EQ(bare(lineWith(text, QStringLiteral("사양단계"))), QStringLiteral("사양단계:휴양마"));
    EXPECT_EQ(lineWith(text, QStringLiteral("요구량")), valueLine("요구량", adult.requirement));
    EXPECT_EQ(contents(stable.database), before);
}
