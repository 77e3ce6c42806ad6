// The adequacy panel of the ration window, its printed page and its command-line export.

#include "core/nutrition/adequacy.h"
#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "gui/app/mainwindow.h"
#include "gui/ration/adequacypainter.h"
#include "gui/ration/adequacypanel.h"
#include "gui/ration/rationwindow.h"
#include "gui/reports/feedingreport.h"
#include "programrun.h"
#include "reportpdf.h"
#include "support/guisupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

namespace {

constexpr int kProtein = 2, kSelenium = 17;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

void setColumn(Database& db, const std::string& name, const std::string& column, const Value& value) {
    Statement update =
        db.prepare("UPDATE \"사료\" SET " + quoteIdentifier(column) + " = ?1 WHERE \"사료명\" = ?2");
    update.bind(1, value).bind(2, name);
    update.step();
}

// Two feeds of known content: a hay (8 % protein as 80 g/kg, 0.05 mg selenium, 88 % DM, 300 원/kg) and a
// selenium supplement (50 mg/kg, 95 % DM, no price, starch not known).
void addTestFeeds(Database& db) {
    addFeed(db, "시험건초", 1);
    setColumn(db, "시험건초", "조단백질", 80.0);
    setColumn(db, "시험건초", "Se", 0.05);
    setColumn(db, "시험건초", "Ca", 4.0);
    setColumn(db, "시험건초", "p", 2.0);
    setColumn(db, "시험건초", "건물", 88.0);
    setColumn(db, "시험건초", "전분", 20.0);
    setColumn(db, "시험건초", "단가", 300.0);
    addFeed(db, "셀레늄보충제", 3);
    setColumn(db, "셀레늄보충제", "Se", 50.0);
    setColumn(db, "셀레늄보충제", "건물", 95.0);
}

struct PanelFixture {
    FixedToday fixedToday{2026, 12, 13};
    TempStore store;
    MessageCapture messages;
    std::unique_ptr<RationWindow> window;

    PanelFixture() {
        addTestFeeds(store.db());
        window = std::make_unique<RationWindow>(store.db());
        window->resize(1600, 900);
        window->show();
        window->firstDisplay();
        child<QLineEdit>(window.get(), QStringLiteral("Text2"))->setText(QStringLiteral("한라"));
        window->setAgeMonths(60);
        window->setBodyWeightKg(500);
        window->setMealsPerDay(2);
        window->setStage(0);
        window->setFeedListEnabled(true);
        window->configureStagePanel();
        window->computeRequirements();
        window->computeSupply();
    }
    AdequacyPanel* panel() const { return child<AdequacyPanel>(window.get(), QStringLiteral("영양충족도")); }
    QWidget* canvas() const { return child<QWidget>(window.get(), QStringLiteral("충족도그림")); }
    QLineEdit* amount(int slot) const {
        return child<QLineEdit>(window.get(), QStringLiteral("투입량_%1").arg(slot));
    }
    void pick(const QString& name) const {
        auto* list = child<QListWidget>(window.get(), QStringLiteral("사료목록"));
        list->findItems(name, Qt::MatchExactly).first()->setSelected(true);
    }
    // Pixels of `colour` in the bar row of `slot`, as the panel is drawn now.
    int pixelsOf(int slot, const QColor& colour) const {
        QApplication::processEvents();
        const QImage image = canvas()->grab().toImage();
        const QRect row = panel()->barRowRect(slot);
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (image
                        .pixelColor(x * image.width() / canvas()->width(),
                                    y * image.height() / canvas()->height())
                        .rgb() == colour.rgb())
                    ++count;
        return count;
    }
};

} // namespace

TEST(AdequacyPanel, EveryKeystrokeUpdatesTheBars) {
    PanelFixture f;
    EXPECT_TRUE(f.panel()->horseLoaded());
    f.pick(QStringLiteral("시험건초"));
    const double need = f.window->requirement()[kProtein];
    ASSERT_GT(need, 0.0);
    QString typed;
    for (const QChar c : QStringLiteral("12.5")) {
        QTest::keyClick(f.amount(0), c.toLatin1());
        typed += c;
        const double kg = typed.toDouble();
        const NutrientAdequacy& protein = f.panel()->report().nutrients[kProtein];
        SCOPED_TRACE(typed.toStdString());
        EXPECT_NEAR(protein.supply, kg * 80.0, 1e-9);
        EXPECT_NEAR(protein.supply, f.window->supply()[kProtein], 1e-9); // the grid's figure
        ASSERT_TRUE(protein.percent);
        EXPECT_NEAR(*protein.percent, std::round(kg * 80.0 / need * 1000.0) / 10.0, 1e-9);
        EXPECT_NEAR(f.panel()->report().totalDryMatterKg, kg * 0.88, 1e-9);
    }
    // Cost follows too: 12.5 kg × 300 원.
    EXPECT_EQ(f.window->adequacy().checks[static_cast<std::size_t>(CheckKind::Cost)].value, 3750.0);
    EXPECT_TRUE(f.messages.messages().isEmpty()) << f.messages.last().toStdString();
}

// The screen panel keeps column widths and laid-out check sentences from one drawing to the next: a
// drawing through that cache is, pixel for pixel, the drawing without it, whatever changed in between
// (the figures and sentences, the size, the selection).
TEST(AdequacyPanel, DrawingThroughTheCacheIsTheDrawingWithoutIt) {
    PanelFixture f;
    f.pick(QStringLiteral("시험건초"));
    f.pick(QStringLiteral("셀레늄보충제"));
    std::vector<AdequacyReport> reports;
    for (const char* kg : {"12.5", "3", "12.5", "0.1"}) {
        f.amount(0)->setText(QString::fromLatin1(kg));
        f.amount(1)->setText(QStringLiteral("0.02"));
        reports.push_back(f.window->adequacy());
    }
    ASSERT_NE(reports[0].checks[0].sentence, reports[1].checks[0].sentence);
    const auto draw = [](const AdequacyReport& report, const QSize& size, AdequacyPaintCache* cache,
                         std::optional<int> selected) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        AdequacyPaintOptions options;
        options.selectedSlot = selected;
        options.cache = cache;
        paintAdequacy(painter, QRectF(QPointF(4, 2), QSizeF(size) - QSizeF(8, 4)), report, options);
        return image;
    };
    AdequacyPaintCache cache;
    const struct {
        std::size_t report;
        QSize size;
        std::optional<int> selected;
    } drawings[] = {
        {0, {420, 620}, std::nullopt},
        {0, {420, 620}, 3},
        {1, {420, 620}, 3},
        {2, {420, 620}, 3},
        {2, {460, 620}, 3},
        {2, {900, 500}, std::nullopt},
        {3, {900, 500}, std::nullopt},
        {3, {420, 620}, std::nullopt},
    };
    for (const auto& d : drawings) {
        SCOPED_TRACE(testing::Message() << "report " << d.report << ", " << d.size.width() << " wide");
        EXPECT_EQ(draw(reports[d.report], d.size, &cache, d.selected),
                  draw(reports[d.report], d.size, nullptr, d.selected));
    }
}

// A keystroke repaints only the bar rows and checks it changed (with what reaches into them from beside):
// what the screen then shows is, pixel for pixel, the whole panel drawn afresh.
TEST(AdequacyPanel, APartialRepaintShowsWhatAWholeRepaintShows) {
    PanelFixture f;
    f.pick(QStringLiteral("시험건초"));
    f.pick(QStringLiteral("셀레늄보충제"));
    f.amount(0)->setText(QStringLiteral("12.5"));
    f.amount(1)->setText(QStringLiteral("0.02"));
    QApplication::processEvents();
    QWidget* canvas = f.canvas();
    struct PaintRegions : QObject {
        std::vector<QRegion> regions;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                regions.push_back(static_cast<QPaintEvent*>(event)->region());
            return false;
        }
    } paints;
    canvas->installEventFilter(&paints);
    const auto shown = [&] {
        const QPoint at = canvas->mapTo(canvas->window(), QPoint(0, 0));
        return canvas->screen()
            ->grabWindow(canvas->window()->winId(), at.x(), at.y(), canvas->width(), canvas->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Up and down, through a limit (the selenium bar turns red and back), then one bar selected.
    QRegion repainted;
    for (const char* kg : {"12", "1", "1.5", "90", "0", "7"}) {
        SCOPED_TRACE(kg);
        paints.regions.clear();
        QTest::keyClick(f.amount(0), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.amount(0), QString::fromLatin1(kg));
        QApplication::processEvents();
        ASSERT_FALSE(paints.regions.empty());
        for (const QRegion& region : paints.regions)
            repainted += region;
        EXPECT_EQ(shown(), canvas->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    // Never the whole panel: the rows of what the hay does not feed stayed as they were, and no bar's
    // name, which no keystroke changes, was drawn again.
    EXPECT_FALSE(QRegion(canvas->rect()).subtracted(repainted).isEmpty());
    const AdequacyGeometry& g = f.panel()->geometry();
    const QRectF names(g.barsRect.left(), g.barsRect.top(),
                       g.axisLeft - g.barsRect.left() - 0.1 * g.rowHeight - 2.0, g.barsRect.height());
    ASSERT_GT(names.width(), 0.0);
    EXPECT_FALSE(repainted.intersects(names.toAlignedRect()));
    f.panel()->selectSlot(kSelenium);
    f.amount(1)->setText(QStringLiteral("0.01"));
    QApplication::processEvents();
    EXPECT_EQ(shown(), canvas->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(AdequacyPanel, ALimitCrossingTurnsItsBarRed) {
    PanelFixture f;
    f.pick(QStringLiteral("시험건초"));
    f.pick(QStringLiteral("셀레늄보충제"));
    QTest::keyClicks(f.amount(0), QStringLiteral("10"));
    QTest::keyClicks(f.amount(1), QStringLiteral("0.1")); // 5.5 mg against 2 mg/kg × 8.9 kg DM
    const QColor red = zoneColour(Zone::Over);
    const NutrientAdequacy& selenium = f.window->adequacy().nutrients[kSelenium];
    EXPECT_NE(selenium.zone, Zone::Over);
    EXPECT_EQ(f.pixelsOf(kSelenium, red), 0);
    const int limitTick = f.pixelsOf(kSelenium, QColor(0xc6, 0x28, 0x28));
    EXPECT_GT(limitTick, 0); // the limit is drawn on the bar

    QTest::keyClicks(f.amount(1), QStringLiteral("5")); // 0.15 kg: 8 mg against 17.9 mg: still under
    EXPECT_NE(f.window->adequacy().nutrients[kSelenium].zone, Zone::Over);
    QTest::keyClick(f.amount(1), Qt::Key_Backspace);
    QTest::keyClick(f.amount(1), Qt::Key_Backspace);
    QTest::keyClicks(f.amount(1), QStringLiteral("5")); // 0.5 kg: 25.5 mg against 18.55 mg
    const NutrientAdequacy& over = f.window->adequacy().nutrients[kSelenium];
    ASSERT_EQ(over.zone, Zone::Over);
    EXPECT_GT(f.pixelsOf(kSelenium, red), 100);
    EXPECT_EQ(f.pixelsOf(kProtein, red), 0);
    EXPECT_EQ(zoneScreenWord(over), QStringLiteral("과잉"));
}

// Enough forage for the body weight still fails when the rest of the ration outweighs it: forage is at
// least half of the dry matter. 10 kg of hay give 8.8 kg DM (7.5 kg needed for 500 kg); oats at 89.3 % DM
// may add at most 9.85 kg.
TEST(AdequacyPanel, ForageUnderHalfTheDryMatterFailsWithItsSentence) {
    PanelFixture f;
    Statement oatsDm = f.store.db().prepare("SELECT \"건물\" FROM \"사료\" WHERE \"사료명\" = '귀리'");
    ASSERT_TRUE(oatsDm.step());
    ASSERT_EQ(toDouble(oatsDm.column(0)), 89.3);
    f.pick(QStringLiteral("시험건초"));
    f.pick(QStringLiteral("귀리")); // earlier in the list: slot 0
    f.amount(1)->setText(QStringLiteral("10"));
    const auto forage = [&] {
        return f.window->adequacy().checks[static_cast<std::size_t>(CheckKind::Forage)];
    };
    const struct {
        const char* oats;
        Verdict verdict;
    } cases[] = {
        {"0", Verdict::Pass}, {"9.85", Verdict::Pass}, {"9.86", Verdict::Fail}, {"11", Verdict::Fail}};
    for (const auto& c : cases) {
        f.amount(0)->setText(QString::fromLatin1(c.oats));
        EXPECT_EQ(forage().verdict, c.verdict) << c.oats << ": " << forage().sentence;
    }
    EXPECT_EQ(forage().sentence,
              "조사료 건물 8.80 kg/일은 전체 건물 18.62 kg의 47.3 %로 절반(9.31 kg)보다 적습니다.");
}

TEST(AdequacyPanel, PointingAtABarTellsWhereTheNutrientComesFrom) {
    PanelFixture f;
    f.pick(QStringLiteral("시험건초"));
    QTest::keyClicks(f.amount(0), QStringLiteral("10"));
    QApplication::processEvents();
    QTest::mouseClick(f.canvas(), Qt::LeftButton, {}, f.panel()->barRowRect(kProtein).center());
    ASSERT_EQ(f.panel()->selectedSlot(), kProtein);
    const QString detail = f.panel()->detailText();
    EXPECT_TRUE(detail.contains(QStringLiteral("시험건초 10.00 kg × 80.00 g/kg = 800.00 g (100.0 %)")))
        << detail.toStdString();
    EXPECT_TRUE(detail.contains(q(deliveredNutrientNotes()[kProtein].text))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("출처:")));
    // A second click lets the bar go.
    QTest::mouseClick(f.canvas(), Qt::LeftButton, {}, f.panel()->barRowRect(kProtein).center());
    EXPECT_FALSE(f.panel()->selectedSlot());
}

TEST(AdequacyPanel, ThePrintedSecondPageShowsTheSameVerdicts) {
    PanelFixture f;
    TempDir dir;
    f.pick(QStringLiteral("시험건초"));
    f.pick(QStringLiteral("셀레늄보충제"));
    QTest::keyClicks(f.amount(0), QStringLiteral("10"));
    QTest::keyClicks(f.amount(1), QStringLiteral("0.5"));
    const AdequacyReport& report = f.window->adequacy();
    ASSERT_EQ(report.nutrients[kSelenium].zone, Zone::Over);

    const QString pdf = QString::fromStdString(dir.file("plan.pdf"));
    QString error;
    ASSERT_TRUE(exportFeedingReportPdf(f.window->feedingReportData(), pdf, &error)) << error.toStdString();
    keepForLooking(pdf, QStringLiteral("feeding-report-adequacy"));
    ASSERT_EQ(pdfPageCount(pdf), 2);
    EXPECT_TRUE(bare(pdfText(pdf, 1, 1)).contains(QStringLiteral("1.기본정보"))); // the design's page first

    // Each bar's row on page 2 ends with the word the screen shows.
    std::vector<PdfWord> page2;
    for (const PdfWord& word : pdfWords(pdf))
        if (word.page == 2)
            page2.push_back(word);
    double pageRight = 0;
    for (const PdfWord& word : page2)
        pageRight = std::max(pageRight, word.right);
    for (int slot = 0; slot < kAdequacyBars; ++slot) {
        const QString name = slot == 0
                                 ? QStringLiteral("건물")
                                 : q(std::string(kRationNutrients[static_cast<std::size_t>(slot)].name));
        const auto label = std::find_if(page2.begin(), page2.end(), [&](const PdfWord& w) {
            return w.text == name && w.left < pageRight * 0.2;
        });
        ASSERT_NE(label, page2.end()) << name.toStdString();
        QStringList row;
        for (const PdfWord& word : page2) {
            const double middle = (word.top + word.bottom) / 2;
            if (middle > label->top && middle < label->bottom && word.left > label->right &&
                word.right < pageRight * 0.62)
                row << word.text;
        }
        // Blanks are compared away: the PDF's text runs may or may not keep them.
        const QString expected = bare(zoneScreenWord(report.nutrients[static_cast<std::size_t>(slot)]));
        EXPECT_TRUE(bare(row.join(QString()).remove(QChar(1))).endsWith(expected))
            << name.toStdString() << ": " << row.join(QLatin1Char(' ')).toStdString();
    }
    // The checks' column read word by word: where a sentence wraps depends on the room the bars leave,
    // so blanks and line ends are compared away.
    QString checks;
    for (const PdfWord& word : page2)
        if (word.left > pageRight * 0.6)
            checks += word.text;
    checks = bare(checks.remove(QChar(1)));
    for (const CheckResult& check : report.checks)
        EXPECT_TRUE(checks.contains(QStringLiteral("[%1]").arg(q(std::string(verdictWord(check.verdict))))));
    EXPECT_TRUE(checks.contains(bare(QStringLiteral("가격 없는 사료 1종")))) << checks.toStdString();
}

TEST(AdequacyPanel, CommandLineWritesTheRationCheck) {
    FixedToday fixedToday(2026, 12, 13);
    TempStore store;
    TempDir dir;
    addTestFeeds(store.db());
    const QString database = QString::fromStdString(store.path());
    const QString csv = QString::fromStdString(dir.file("check.csv"));
    // The ration names the feeds by their list position: the two test feeds come last.
    const int feeds = [&] {
        Statement count = store.db().prepare("SELECT count(*) FROM \"사료\"");
        count.step();
        return static_cast<int>(toInt(count.column(0)));
    }();
    addHorse(store.db(), {.name = "한라",
                          .number = "12",
                          .ageMonths = 60,
                          .status = 0,
                          .ration = std::to_string(feeds - 2) + "/9;" + std::to_string(feeds - 1) + "/0.5;"});

    // What the window computes for the same horse, in this process.
    std::string expected;
    {
        MessageCapture messages;
        RationWindow window(store.db());
        window.firstDisplay();
        window.searchFor(QStringLiteral("한라"));
        ASSERT_TRUE(window.loadedHorseId());
        expected = rationCheckCsv(window.adequacy());
    }
    store.close();

    ProgramRun run = runProgram({QStringLiteral("--database"), database,
                                 QStringLiteral("--export-ration-check"), QStringLiteral("한라"), csv});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_EQ(written.toStdString(), expected);
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(written).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 29);
    EXPECT_EQ(lines[0], QStringLiteral("항목,요구량,공급량,충족률,상한,판정"));
    EXPECT_TRUE(lines[kSelenium].startsWith(QStringLiteral("셀레늄,"))) << lines[kSelenium].toStdString();
    EXPECT_TRUE(lines[kSelenium].endsWith(QStringLiteral(",과잉")));
    EXPECT_TRUE(lines[28].startsWith(QStringLiteral("일일비용,,2700.00,")));
    EXPECT_TRUE(lines[28].endsWith(QStringLiteral(",자료부족"))); // the supplement has no price

    const ProgramRun unknown =
        runProgram({QStringLiteral("--database"), database, QStringLiteral("--export-ration-check"),
                    QStringLiteral("없는말"), csv});
    EXPECT_EQ(unknown.exitCode, 1);
    const ProgramRun noFile = runProgram({QStringLiteral("--database"), database,
                                          QStringLiteral("--export-ration-check"), QStringLiteral("한라")});
    EXPECT_EQ(noFile.exitCode, 2);
}

namespace {

// The list position of a feed, for a saved ration.
int feedPosition(Database& db, const std::string& name) {
    Statement names = db.prepare("SELECT \"사료명\" FROM \"사료\" ORDER BY rowid");
    for (int position = 0; names.step(); ++position)
        if (toText(names.column(0)) == name)
            return position;
    ADD_FAILURE() << "no feed " << name;
    return 0;
}

std::string ration(Database& db, const std::vector<std::pair<std::string, std::string>>& feeds) {
    std::string text;
    for (const auto& [name, amount] : feeds)
        text += std::to_string(feedPosition(db, name)) + "/" + amount + ";";
    return text;
}

// 잘먹는말: a racehorse fed well from the delivered catalogue.
void addWellFedRacehorse(Database& db) {
    addHorse(db, {.name = "잘먹는말",
                  .number = "7",
                  .ageMonths = 60,
                  .status = 5,
                  .ration = ration(db, {{"화본과 건초(티모시 등 중기 수확)", "10"},
                                        {"알팔파 건초", "2.5"},
                                        {"귀리", "1"},
                                        {"쌀겨(미강)", "1"},
                                        {"비타민·미량광물질 프리믹스(범용)", "0.3"},
                                        {"식염", "0.06"}})});
}

} // namespace

// The panel as a stable manager sees it at 1600 × 900: a racehorse fed well from the delivered catalogue,
// and a resting horse on grain with too little forage.
TEST(AdequacyPanel, ScreenshotsOfAWellFedHorseAndOneWithProblems) {
    FixedToday fixedToday(2026, 12, 13);
    MessageCapture messages;
    TempStore store;
    const std::string path = store.path();
    {
        Database& db = store.db();
        addWellFedRacehorse(db);
        addHorse(db, {.name = "문제말",
                      .number = "8",
                      .ageMonths = 60,
                      .status = 0,
                      .ration = ration(db, {{"볏짚", "3"},
                                            {"귀리", "5"},
                                            {"밀기울", "2"},
                                            {"비타민·미량광물질 프리믹스(범용)", "0.3"}})});
        Statement price = db.prepare("UPDATE \"사료\" SET \"단가\" = ?1 WHERE \"사료명\" = ?2");
        for (const auto& [name, won] :
             std::vector<std::pair<std::string, double>>{{"화본과 건초(티모시 등 중기 수확)", 450},
                                                         {"알팔파 건초", 800},
                                                         {"귀리", 650},
                                                         {"쌀겨(미강)", 400},
                                                         {"비타민·미량광물질 프리믹스(범용)", 6000},
                                                         {"식염", 300}}) {
            price.reset();
            price.bind(1, won).bind(2, name);
            price.step();
        }
    }
    store.close();
    MainWindow frame(QString::fromStdString(path));
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1600, 900);
    frame.show();
    frame.showWindow(MainWindow::Window::Ration);
    auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(w, nullptr);
    auto* panel = child<AdequacyPanel>(w, QStringLiteral("영양충족도"));
    for (const QString& name : {QStringLiteral("잘먹는말"), QStringLiteral("문제말")}) {
        w->searchFor(name);
        ASSERT_TRUE(w->loadedHorseId());
        QApplication::processEvents();
        // Everything of the panel lies inside the window: nothing to scroll to.
        const QRect inFrame(panel->mapTo(&frame, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(frame.rect().contains(inFrame)) << name.toStdString();
        EXPECT_GE(panel->height(), 380) << name.toStdString();
        // ... beside the balance grid and the history, none of them cut off or drawn over another.
        for (const char* other : {"f1", "이력탭"}) {
            const QWidget* widget = child<QWidget>(w, QString::fromUtf8(other));
            EXPECT_TRUE(frame.rect().contains(QRect(widget->mapTo(&frame, QPoint(0, 0)), widget->size())))
                << other;
        }
        EXPECT_GE(child<QWidget>(panel, QStringLiteral("충족도설명"))->y(),
                  child<QWidget>(panel, QStringLiteral("충족도그림"))->geometry().bottom());
        const QString file = name == QStringLiteral("잘먹는말") ? QStringLiteral("adequacy_wellfed")
                                                                : QStringLiteral("adequacy_problems");
        saveScreenshot(&frame, file);
        saveScreenshot(panel, file + QStringLiteral("_panel"));
        TempDir pdfDir;
        const QString pdf = QString::fromStdString(pdfDir.file("plan.pdf"));
        QString error;
        ASSERT_TRUE(exportFeedingReportPdf(w->feedingReportData(), pdf, &error)) << error.toStdString();
        keepForLooking(pdf, file);
    }
    const AdequacyReport& problems = w->adequacy();
    EXPECT_EQ(problems.checks[static_cast<std::size_t>(CheckKind::Forage)].verdict, Verdict::Fail);
    EXPECT_EQ(problems.checks[static_cast<std::size_t>(CheckKind::ConcentratePerMeal)].verdict,
              Verdict::Fail);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.last().toStdString();
}

namespace {

// Paints `report` into an image of `size`, as the screen panel does, and returns where it drew.
AdequacyGeometry drawReport(const AdequacyReport& report, const QSize& size, QImage* image = nullptr) {
    QImage local(size, QImage::Format_ARGB32_Premultiplied);
    QImage& target = image ? *image : local;
    target = QImage(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    return paintAdequacy(painter, QRectF(QPointF(4, 2), QSizeF(size) - QSizeF(8, 4)), report, {});
}

// The right end of the bar coloured `colour` in the middle line of `track`, or -1.
int barEnd(const QImage& image, const QRectF& track, const QColor& colour) {
    const int y = static_cast<int>(track.center().y());
    int end = -1;
    for (int x = static_cast<int>(track.left()); x < static_cast<int>(track.right()); ++x)
        if (image.pixelColor(x, y).rgb() == colour.rgb())
            end = x;
    return end;
}

// A stable with a horse fed well from the delivered catalogue and one given every supplement in
// handfuls.
struct TwoHorses {
    FixedToday fixedToday{2026, 12, 13};
    MessageCapture messages;
    TempStore store;

    TwoHorses() {
        Database& db = store.db();
        addWellFedRacehorse(db);
        addHorse(db, {.name = "보충제말",
                      .number = "9",
                      .ageMonths = 60,
                      .status = 0,
                      .ration = ration(db, {{"화본과 건초(티모시 등 중기 수확)", "9"},
                                            {"알팔파 건초", "3"},
                                            {"대두박", "1.5"},
                                            {"비타민·미량광물질 프리믹스(범용)", "1.5"},
                                            {"식염", "0.4"},
                                            {"석회석", "0.3"},
                                            {"산화마그네슘", "0.15"}})});
    }
};

bool aboveHundredAndGreen(const NutrientAdequacy& line) {
    return line.zone == Zone::Met && line.percent &&
           *line.percent >
               (line.dailyLimit ? *line.dailyLimit / line.requirement * 100.0 : kPlentyAbovePercent);
}

} // namespace

// The axis is one scale for every horse: the heading with its marks is the same picture for a well-fed
// and an over-supplemented horse, and every bar ends where its percentage lies on that axis. The
// over-supplemented horse's bars above their reference are not green. The window and the printed plan of
// both are kept for looking.
TEST(AdequacyPanel, EveryHorseIsDrawnOnTheSameAxis) {
    TwoHorses stable;
    const std::string path = stable.store.path();
    stable.store.close();
    MainWindow frame(QString::fromStdString(path));
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1600, 900);
    frame.show();
    frame.showWindow(MainWindow::Window::Ration);
    auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(w, nullptr);
    auto* panel = child<AdequacyPanel>(w, QStringLiteral("영양충족도"));
    auto* canvas = child<QWidget>(panel, QStringLiteral("충족도그림"));
    std::vector<AdequacyGeometry> geometries;
    std::vector<QImage> headings;
    for (const QString& name : {QStringLiteral("잘먹는말"), QStringLiteral("보충제말")}) {
        SCOPED_TRACE(name.toStdString());
        w->searchFor(name);
        ASSERT_TRUE(w->loadedHorseId());
        QApplication::processEvents();
        const QImage image = canvas->grab().toImage();
        ASSERT_EQ(image.size(), canvas->size()); // one image pixel a widget pixel
        const AdequacyGeometry& g = panel->geometry();
        geometries.push_back(g);
        // The heading's whole pixel rows: the next one is shared with the first bar's marks.
        headings.push_back(image.copy(0, 0, image.width(), static_cast<int>(std::floor(g.barsRect.top()))));
        const AdequacyReport& report = w->adequacy();
        for (int slot = 0; slot < kAdequacyBars; ++slot) {
            const NutrientAdequacy& line = report.nutrients[static_cast<std::size_t>(slot)];
            if (!line.percent || line.zone == Zone::NotComputed || *line.percent < 1.0)
                continue;
            SCOPED_TRACE(slot);
            const QRectF& track = g.tracks[static_cast<std::size_t>(slot)];
            const int end = barEnd(image, track, zoneColour(line.zone));
            // Drawn up to its place on the axis; a mark across the bar (at most 0.12 of a row wide) may
            // hide its last pixels and its antialiased edge, the arrow those of a bar beyond the end.
            const double expected = adequacyAxisX(g, *line.percent);
            EXPECT_LE(end, expected + 1.0) << *line.percent;
            EXPECT_GE(end, std::min(expected, track.right() - track.height()) - g.rowHeight * 0.12 - 2.5)
                << *line.percent;
            EXPECT_FALSE(aboveHundredAndGreen(line)) << *line.percent;
        }
        const QString file = name == QStringLiteral("잘먹는말") ? QStringLiteral("chart_wellfed")
                                                                : QStringLiteral("chart_oversupplied");
        saveScreenshot(&frame, file);
        saveScreenshot(panel, file + QStringLiteral("_panel"));
        TempDir pdfDir;
        const QString pdf = QString::fromStdString(pdfDir.file("plan.pdf"));
        QString error;
        ASSERT_TRUE(exportFeedingReportPdf(w->feedingReportData(), pdf, &error)) << error.toStdString();
        keepForLooking(pdf, file);
    }
    EXPECT_EQ(geometries[0].axisLeft, geometries[1].axisLeft);
    EXPECT_EQ(geometries[0].axisWidth, geometries[1].axisWidth);
    EXPECT_EQ(headings[0], headings[1]);
    // The over-supplemented horse shows both kinds of too much.
    std::set<Zone> zones;
    for (const NutrientAdequacy& line : w->adequacy().nutrients)
        zones.insert(line.zone);
    EXPECT_TRUE(zones.count(Zone::Plenty));
    EXPECT_TRUE(zones.count(Zone::Over));
    EXPECT_TRUE(stable.messages.messages().isEmpty()) << stable.messages.last().toStdString();
}

// The legend names every colour and mark of the bars: on the screen it lies between the bars and the
// checks and shows the limit marks; on paper its words can be read.
TEST(AdequacyPanel, ALegendNamesTheColoursAndMarks) {
    PanelFixture f;
    f.pick(QStringLiteral("시험건초"));
    QTest::keyClicks(f.amount(0), QStringLiteral("10"));
    QApplication::processEvents();
    const QImage image = f.canvas()->grab().toImage();
    const AdequacyGeometry& g = f.panel()->geometry();
    ASSERT_FALSE(g.legendRect.isEmpty());
    EXPECT_GE(g.legendRect.top(), g.barsRect.bottom());
    EXPECT_TRUE(QRectF(f.canvas()->rect()).contains(g.legendRect));
    const auto colourIn = [&](const QRectF& area, const QColor& colour) {
        const QRect r = area.toAlignedRect().intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
        return false;
    };
    for (Zone zone : {Zone::Short, Zone::Near, Zone::Met, Zone::Plenty, Zone::Over, Zone::EnergyExcess})
        EXPECT_TRUE(colourIn(g.legendRect, zoneColour(zone))) << zoneWord(zone);
    EXPECT_TRUE(colourIn(g.legendRect, QColor(0xc6, 0x28, 0x28))); // the confirmed limit's mark

    TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("plan.pdf"));
    QString error;
    ASSERT_TRUE(exportFeedingReportPdf(f.window->feedingReportData(), pdf, &error)) << error.toStdString();
    const QString page = bare(pdfText(pdf, 2, 2).remove(QChar(1)));
    for (const char* words : {"부족", "근접", "충족", "많음", "과잉", "체중 증가", "자료 부족", "90 %",
                              "100 %", "300 % 많음 기준", "안전 상한", "참고 상한", "10,000 % 넘음"})
        EXPECT_TRUE(page.contains(bare(QString::fromUtf8(words)))) << words;
}

// 99,999 kg typed: every figure stays in its own column, never over a bar, at the window's size, at the
// smallest the panel gets and on a page; the bars beyond the axis end in an arrow.
TEST(AdequacyPanel, FiguresNeverOverlapTheBars) {
    PanelFixture f;
    f.pick(QStringLiteral("시험건초"));
    f.pick(QStringLiteral("셀레늄보충제"));
    QTest::keyClicks(f.amount(0), QStringLiteral("99999"));
    QTest::keyClicks(f.amount(1), QStringLiteral("99999"));
    QApplication::processEvents();
    const AdequacyReport& report = f.window->adequacy();
    ASSERT_GT(report.nutrients[kSelenium].percent.value_or(0), 1e6);
    for (const QSize& size : {f.canvas()->size(), QSize(360, 400), QSize(9000, 12600)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " × " << size.height());
        QImage image;
        const AdequacyGeometry g = drawReport(report, size, &image);
        for (int slot = 0; slot < kAdequacyBars; ++slot) {
            SCOPED_TRACE(slot);
            const auto i = static_cast<std::size_t>(slot);
            ASSERT_FALSE(g.percentTexts[i].isEmpty());
            EXPECT_FALSE(g.percentTexts[i].intersects(g.tracks[i]));
            EXPECT_GE(g.percentTexts[i].left(), g.tracks[i].right());
        }
        const QRectF& track = g.tracks[static_cast<std::size_t>(kSelenium)];
        const QPoint tip(static_cast<int>(track.right() - track.height() * 0.4),
                         static_cast<int>(track.center().y()));
        EXPECT_EQ(image.pixelColor(tip).rgb(), QColor(0x21, 0x21, 0x21).rgb()); // the arrow
    }
}

// Pointing at a bar opens its detail without moving any bar: the rows under the pointer stay put however
// long the detail is.
TEST(AdequacyPanel, TheDetailOpensWithoutMovingTheBars) {
    PanelFixture f;
    f.pick(QStringLiteral("시험건초"));
    f.pick(QStringLiteral("셀레늄보충제"));
    QTest::keyClicks(f.amount(0), QStringLiteral("10"));
    QTest::keyClicks(f.amount(1), QStringLiteral("0.1"));
    QApplication::processEvents();
    const QString idle = f.panel()->detailText();
    const QRect canvas = f.canvas()->geometry();
    std::vector<QRect> rows;
    for (int slot = 0; slot < kAdequacyBars; ++slot)
        rows.push_back(f.panel()->barRowRect(slot));
    for (int slot : {kSelenium, kProtein, 0}) {
        SCOPED_TRACE(slot);
        QTest::mouseMove(f.canvas(), f.panel()->barRowRect(slot).center());
        QApplication::processEvents();
        EXPECT_NE(f.panel()->detailText(), idle);
        EXPECT_TRUE(f.panel()->detailText().contains(QStringLiteral("출처:")));
        EXPECT_EQ(f.canvas()->geometry(), canvas);
        for (int other = 0; other < kAdequacyBars; ++other)
            EXPECT_EQ(f.panel()->barRowRect(other), rows[static_cast<std::size_t>(other)]) << other;
    }
}
