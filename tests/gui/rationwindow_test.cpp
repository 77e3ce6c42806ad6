/*
 * Drives a RationWindow built on a temporary feed store and checks what its named child widgets
 * show: the stage panel, the date rows, the feed list and its amount slots, and the requirement
 * and balance rows of the grid. The free helpers build indexed widget names, convert strings, and
 * write or read one nutrient column of the feed table directly, so tests can change the catalogue
 * behind the window's back. Controls finds every control by its object name. RationFixture adds
 * two feeds of known content, then shows the window and calls firstDisplay. Its showHorse calls
 * the window's entry points in the order a horse load uses them, so later picks and typed amounts
 * produce a filled grid.
 */
#include "gui/ration/rationpanel.h"
#include "gui/ration/rationwindow.h"

#include "core/numbers.h"
#include "core/nutrition/balance.h"
#include "core/nutrition/nutrients.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/stagepanel.h"
#include "core/store/database.h"
#include "gui/app/mainwindow.h"
#include "support/guisupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Indexed controls are named as the base name, an underscore and the index, so n(2, u"Combo1")
// gives "Combo1_2"; every per-slot and per-button lookup below goes through this form.
QString n(int index, const char16_t* name) {
    return QString::fromUtf16(name) + QStringLiteral("_") + QString::number(index);
}

// Turns the std::string results of formatNumber and balanceCell into QString (UTF-8) so they
// compare directly with grid and box texts.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Sets one nutrient column of the feeds named `name`.
void setContent(Database& db, const std::string& name, const char* column, double value) {
    // The column name is spliced into the SQL, so it is quoted as an identifier; the value and the
    // feed name are bound. Every row with that name is updated by the single step.
    Statement update = db.prepare(std::string("UPDATE \"사료\" SET ") + quoteIdentifier(column) +
                                  " = ?1 WHERE \"사료명\" = ?2");
    update.bind(1, value).bind(2, name);
    update.step();
}

// Crude protein per kg of the first feed named `name`.
double proteinOf(Database& db, const QString& name) {
    // Reads only the first row with that name and gives 0.0 when there is none, which is why
    // callers that need a real value assert that it is positive.
    Statement s = db.prepare("SELECT \"조단백질\" FROM \"사료\" WHERE \"사료명\" = ?1");
    s.bind(1, name.toStdString());
    return s.step() ? toDouble(s.column(0)) : 0.0;
}

// Helpers over the controls of a ration window, found by their names.
struct Controls {
    // Null until the fixture has built the window, so no helper may be called before that
    // assignment.
    QWidget* w;
    template <typename T> T* get(const QString& name) const { return child<T>(w, name); }
    template <typename T> T* get(const char16_t* name) const { return get<T>(QString::fromUtf16(name)); }
    QTableWidget* f1() const { return get<QTableWidget>(u"f1"); }
    // Dereferences the item directly, so it relies on every grid cell having an item.
    QString cell(int row, int column) const { return f1()->item(row, column)->text(); }
    QColor textColour(int row, int column) const { return f1()->item(row, column)->foreground().color(); }
    QListWidget* feeds() const { return get<QListWidget>(u"사료목록"); }
    // Exact-match lookup that gives the first matching row, so with two feeds of one name (the
    // second 보리 added in the activation test) it finds the earlier one; -1 when absent.
    int feedRow(const QString& name) const {
        const auto found = feeds()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? -1 : feeds()->row(found.first());
    }
    // Changes the selection through the item rather than a click, so the tests rely on the window
    // reacting to selection changes however they arise.
    void pick(const QString& name, bool on = true) const { feeds()->item(feedRow(name))->setSelected(on); }
    QLineEdit* amount(int slot) const { return get<QLineEdit>(n(slot, u"투입량")); }
    QLabel* slotName(int slot) const { return get<QLabel>(n(slot, u"투입사료명")); }
    QRadioButton* option(int i) const { return get<QRadioButton>(n(i, u"Option2")); }
    QLineEdit* text2() const { return get<QLineEdit>(u"Text2"); }
    // A slot counts only when both its name label and its amount box are unhidden. isHidden checks
    // the explicit hidden state, not whether a parent is shown. The loop runs over the fifteen
    // slots the window offers, the limit the sixteenth-feed test checks.
    int slotsShown() const {
        int shown = 0;
        for (int k = 0; k < 15; ++k)
            if (!slotName(k)->isHidden() && !amount(k)->isHidden())
                ++shown;
        return shown;
    }
    // Grid column c shows requirement index c, and column 0 holds the row label, so the check
    // starts at 1; each value must equal formatNumber of the window's own requirement.
    void expectRequirementRowShows(const RationWindow& window) const {
        for (int c = 1; c < kBalanceColumns; ++c)
            EXPECT_EQ(cell(1, c), q(formatNumber(window.requirement()[static_cast<std::size_t>(c)])))
                << "column " << c;
    }
    // Ignores column 0, whose label is always filled, and is blank only if every value column is
    // empty.
    bool rowBlank(int row) const {
        for (int c = 1; c < kBalanceColumns; ++c)
            if (!cell(row, c).isEmpty())
                return false;
        return true;
    }
};

struct RationFixture {
    // Pins today's date so the birth-date defaults and the year list are the same on every run.
    FixedToday fixedToday{2026, 12, 13};
    // Each fixture gets its own store, so catalogue edits in one test never reach another.
    TempStore store;
    // Collects the messages the window would show, so tests assert on them instead of waiting on
    // dialogs.
    MessageCapture messages;
    std::unique_ptr<RationWindow> window;
    // Starts without a window; the constructor fills it in once the window exists.
    Controls ui{nullptr};

    RationFixture() {
        // Two feeds of known content after the delivered catalogue: 시험사료 feeds, 결손사료 takes away.
        addFeed(store.db(), "시험사료", 2, 2.0);
        // 100 g of crude protein per kg makes supply traceable: 1 kg gives 100, 2.5 kg gives 250.
        setContent(store.db(), "시험사료", "조단백질", 100.0);
        addFeed(store.db(), "결손사료", 3);
        // A negative content lets 1 kg of this feed drive the protein balance to -2.00 in the
        // colour test.
        setContent(store.db(), "결손사료", "조단백질", -2.0);
        // The window is sized and shown before firstDisplay so the isVisible checks that follow
        // reflect its real state.
        window = std::make_unique<RationWindow>(store.db());
        ui.w = window.get();
        window->resize(1600, 950);
        window->show();
        window->firstDisplay();
    }

    // Puts a horse on the screen through the window's own entry points, in the order the horse load
    // uses them.
    void showHorse(const QString& name, int stage, int ageMonths = 60, int bodyWeight = 580) {
        // The name goes in first: with an empty name both value rows are blanked, as the colour
        // test shows.
        ui.text2()->setText(name);
        window->setAgeMonths(ageMonths);
        window->setBodyWeightKg(bodyWeight);
        // The stage is set after age and weight because the stage panel's picture and default
        // level depend on stage and age together.
        window->setStage(stage);
        // First display leaves the feed list disabled, so without this no pick would be accepted.
        window->setFeedListEnabled(true);
        window->configureStagePanel();
        // Requirements come before supply because the balance row compares the supply against
        // them.
        window->computeRequirements();
        window->computeSupply();
    }
};

} // namespace

TEST(RationWindow, FirstDisplayShowsAnEmptyEntryForANewHorse) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    EXPECT_EQ(w.objectName(), QStringLiteral("사양입력"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("사양 입력"));
    // After firstDisplay the initialising flag is cleared, so option clicks recompute from here
    // on.
    EXPECT_FALSE(w.initialising());

    auto* combo5 = ui.get<QComboBox>(u"Combo5");
    // Index -1 means no stage is chosen yet, which is what lets the placeholder text show.
    EXPECT_EQ(combo5->currentIndex(), -1);
    EXPECT_EQ(combo5->placeholderText(), QStringLiteral("사양단계"));
    QStringList stages;
    for (int i = 0; i < combo5->count(); ++i)
        stages << combo5->itemText(i);
    // The list order fixes the stage numbers used with setStage elsewhere: 0 is 휴양마, 3 is 임신마, 4
    // is 포유마 and 5 is 경주마.
    EXPECT_EQ(stages.join(u','), QStringLiteral("휴양마,씨수마,육성마,임신마,포유마,경주마"));

    // The stage panel: plain picture, no buttons, button 0 selected.
    EXPECT_EQ(w.stagePanelPicture(), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(ui.option(i)->isVisible()) << i;
    // Button 0 is checked even though every button is hidden.
    EXPECT_TRUE(ui.option(0)->isChecked());

    // The date rows and their picture are hidden, every box showing "선택".
    EXPECT_FALSE(ui.get<QCheckBox>(u"Check1")->isChecked());
    EXPECT_FALSE(ui.get<QFrame>(u"Image1")->isVisible());
    for (const char16_t* row : {u"Combo2", u"Combo3", u"Combo4"}) {
        for (int i = 0; i < 3; ++i) {
            auto* box = ui.get<QComboBox>(n(i, row));
            EXPECT_FALSE(box->isVisible()) << box->objectName().toStdString();
            EXPECT_EQ(box->currentText(), QStringLiteral("선택"));
        }
    }
    // The date lists: years thirty back to this year, months, days.
    auto* year = ui.get<QComboBox>(n(0, u"Combo2"));
    // Thirty years back plus the current year gives 31 entries.
    ASSERT_EQ(year->count(), 31);
    EXPECT_EQ(year->itemText(0), QStringLiteral("1996"));
    EXPECT_EQ(year->itemText(30), QStringLiteral("2026"));
    EXPECT_EQ(ui.get<QComboBox>(n(1, u"Combo4"))->count(), 12);
    // The day list runs to 31 whatever month is chosen.
    EXPECT_EQ(ui.get<QComboBox>(n(2, u"Combo3"))->itemText(30), QStringLiteral("31"));
    // Birth date today, plain numbers; breed 더러브렛.
    EXPECT_EQ(ui.get<QComboBox>(n(0, u"Combo1"))->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(ui.get<QComboBox>(n(1, u"Combo1"))->currentText(), QStringLiteral("12"));
    EXPECT_EQ(ui.get<QComboBox>(n(2, u"Combo1"))->currentText(), QStringLiteral("13"));
    EXPECT_TRUE(ui.get<QRadioButton>(n(2, u"Option1"))->isChecked());
    EXPECT_EQ(ui.get<QRadioButton>(n(1, u"Option1"))->text(), QStringLiteral("제주산마"));

    // Commands of a new-horse entry; the print command is always there.
    EXPECT_TRUE(ui.get<QPushButton>(u"개체등록")->isEnabled());
    EXPECT_TRUE(ui.text2()->isEnabled());
    EXPECT_FALSE(ui.get<QPushButton>(u"수정")->isEnabled());
    EXPECT_FALSE(ui.get<QPushButton>(u"삭제")->isEnabled());
    EXPECT_FALSE(ui.get<QPushButton>(u"사양등록")->isEnabled());
    EXPECT_TRUE(ui.get<QPushButton>(u"Command1")->isEnabled());
    EXPECT_TRUE(ui.get<QLabel>(u"월령")->text().isEmpty());

    // The feed list holds the catalogue in table order, disabled; no slot is shown.
    EXPECT_FALSE(ui.feeds()->isEnabled());
    // The delivered catalogue holds 25 feeds, and the fixture's two make 27: 시험사료 at row 25 and
    // 결손사료 at row 26, in table order.
    EXPECT_EQ(ui.feeds()->count(), 27);
    EXPECT_EQ(ui.feeds()->item(25)->text(), QStringLiteral("시험사료"));
    EXPECT_EQ(w.feedCount(), 27);
    EXPECT_EQ(ui.slotsShown(), 0);

    // The grid: headings, row labels, colours, and both value rows blank.
    QTableWidget* f1 = ui.f1();
    ASSERT_EQ(f1->rowCount(), 3);
    ASSERT_EQ(f1->columnCount(), 23);
    EXPECT_EQ(ui.cell(0, 0), QStringLiteral("내용"));
    EXPECT_EQ(ui.cell(0, 1), QStringLiteral("가소화에너지\n(Mcal/d)"));
    EXPECT_EQ(ui.cell(0, 11), QStringLiteral("코발트\n(mg/d)"));
    EXPECT_EQ(ui.cell(0, 22), QStringLiteral("리보플라빈\n(mg/d)"));
    EXPECT_EQ(ui.cell(1, 0), QStringLiteral("요 구 량"));
    EXPECT_EQ(ui.cell(2, 0), QStringLiteral("과 부 족"));
    EXPECT_EQ(f1->item(0, 5)->background().color(), QColor(206, 234, 252));
    EXPECT_EQ(f1->item(1, 0)->background().color(), QColor(255, 255, 128));
    EXPECT_EQ(f1->item(2, 9)->background().color(), QColor(255, 192, 255));
    EXPECT_EQ(ui.textColour(2, 9), QColor(0, 0, 0));
    EXPECT_EQ(f1->item(1, 3)->textAlignment(), int(Qt::AlignCenter));
    // Widths are given in twips and converted with the window's logical DPI, so the test holds at
    // any screen density. Row heights are only a lower bound because a row may grow to fit the
    // two-line headings.
    EXPECT_EQ(f1->columnWidth(0), twipsToPixels(1700, w.logicalDpiX()));
    EXPECT_EQ(f1->columnWidth(22), twipsToPixels(1700, w.logicalDpiX()));
    EXPECT_GE(f1->rowHeight(0), twipsToPixels(500, w.logicalDpiY()));
    EXPECT_GE(f1->rowHeight(1), twipsToPixels(300, w.logicalDpiY()));
    EXPECT_TRUE(ui.rowBlank(1));
    EXPECT_TRUE(ui.rowBlank(2));
    // First display reports nothing.
    EXPECT_TRUE(f.messages.messages().isEmpty());
}

TEST(RationWindow, StagePanelFollowsStageAndAge) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    const struct {
        int stage;
        int age;
        int picture;
        const char* heading;
        std::vector<const char*> captions; // of the visible buttons, from button 0
        // A case with -1 expects the panel to leave the selection alone, so the 2 chosen just
        // before must survive.
        int selected;                      // -1: the selection made before is kept
    } cases[] = {
        {-1, 60, 4, "", {}, -1},
        {0, 60, 1, "[사양 수준]", {"최저", "평균", "최대"}, 1},
        {1, 60, 2, "[번식 여부]", {"비번식기", "번식기"}, 1},
        {2, 13, 3, "[훈련 강도]", {"비훈련", "경훈련", "중훈련", "강훈련", "최강훈련"}, 0},
        {2, 12, 4, "", {}, 0},
        {3, 60, 4, "", {}, -1},
        {4, 60, 4, "", {}, -1},
        {5, 60, 6, "[훈련 강도]", {"경훈련", "중훈련", "강훈련", "최강훈련"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " age " << c.age);
        // selectOption(2) runs before the panel is configured, so a kept selection shows up as 2
        // and a changed one as the case's value.
        w.setStage(c.stage);
        w.setAgeMonths(c.age);
        w.selectOption(2);
        w.configureStagePanel();
        // For example stage 2 at 13 months gives picture 3 with five buttons and selects 0, while
        // at 12 months it gives picture 4 with no buttons but still selects 0.
        EXPECT_EQ(w.stagePanelPicture(), c.picture);
        EXPECT_EQ(ui.get<QLabel>(u"Picture1제목")->text(), QString::fromUtf8(c.heading));
        for (int i = 0; i < 5; ++i) {
            const bool shown = i < static_cast<int>(c.captions.size());
            EXPECT_EQ(ui.option(i)->isVisible(), shown) << "button " << i;
            // The cases run in turn on one window, so hidden buttons must also lose their
            // captions; otherwise text from the previous case would linger.
            EXPECT_EQ(ui.get<QLabel>(n(i, u"Picture1설명"))->text(),
                      shown ? QString::fromUtf8(c.captions[static_cast<std::size_t>(i)]) : QString())
                << "button " << i;
        }
        EXPECT_EQ(w.selectedOption(), c.selected < 0 ? 2 : c.selected);
    }
}

TEST(RationWindow, StageChoiceTicksPregnancyAttemptWhichShowsTheDateRows) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    auto* check1 = ui.get<QCheckBox>(u"Check1");
    auto* image1 = ui.get<QFrame>(u"Image1");
    auto dateBoxes = [&] {
        std::vector<QComboBox*> boxes;
        for (const char16_t* row : {u"Combo2", u"Combo3", u"Combo4"})
            for (int i = 0; i < 3; ++i)
                boxes.push_back(ui.get<QComboBox>(n(i, row)));
        return boxes;
    };

    // Chosen in the list as a user would.
    ui.get<QComboBox>(u"Combo5")->setCurrentIndex(3);
    EXPECT_TRUE(check1->isChecked());
    EXPECT_TRUE(image1->isVisible());
    for (QComboBox* box : dateBoxes())
        EXPECT_TRUE(box->isVisible() && box->isEnabled()) << box->objectName().toStdString();
    // The rows run 종부일, 분만일, 이유일 from top to bottom.
    EXPECT_LT(ui.get<QComboBox>(n(0, u"Combo2"))->y(), ui.get<QComboBox>(n(0, u"Combo4"))->y());
    EXPECT_LT(ui.get<QComboBox>(n(0, u"Combo4"))->y(), ui.get<QComboBox>(n(0, u"Combo3"))->y());

    // A typed year, set before hiding, proves later that hiding and showing keep the texts.
    ui.get<QComboBox>(n(0, u"Combo2"))->setEditText(QStringLiteral("2025"));
    w.setStage(5);
    EXPECT_FALSE(check1->isChecked());
    EXPECT_FALSE(image1->isVisible());
    for (QComboBox* box : dateBoxes())
        EXPECT_FALSE(box->isVisible());
    // 포유마 ticks the box again, just as 임신마 did.
    w.setStage(4);
    EXPECT_TRUE(check1->isChecked());
    w.setStage(-1);
    EXPECT_FALSE(check1->isChecked());

    // The box itself: ticking shows the rows again with their texts unchanged.
    check1->click();
    EXPECT_TRUE(image1->isVisible());
    EXPECT_EQ(ui.get<QComboBox>(n(0, u"Combo2"))->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(ui.get<QComboBox>(n(1, u"Combo2"))->currentText(), QStringLiteral("선택"));
}

TEST(RationWindow, ChoosingAStageSelectsItsDefaultLevelAndRecomputesAtOnce) {
    // Each of the six stages is tried at a young and an adult age, each with a fresh fixture,
    // twelve runs in all.
    for (const int age : {6, 60}) {
        for (int stage = 0; stage < 6; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage) + ", " + std::to_string(age) + " months");
            RationFixture f;
            const Controls& ui = f.ui;
            RationWindow& w = *f.window;
            // The horse starts on a stage other than the target, so setCurrentIndex really changes
            // the index and the window's stage handler runs.
            const int before = stage == 2 ? 0 : 2;
            f.showHorse(QStringLiteral("한라"), before, age);
            ui.pick(QStringLiteral("시험사료"));
            ui.amount(0)->setText(QStringLiteral("1"));
            // Level 4 is chosen so that the new stage's default selection can be seen replacing
            // it.
            w.selectOption(4); // a level the new stage's default is not
            // The catalogue changes too, and the ration panel reads it again without the window
            // recomputing: the stage's recomputation shows it.
            setContent(f.store.db(), "시험사료", "조단백질", 300.0);
            // The panel now holds 300 g per kg, but the window has not recomputed. A supply of 300
            // at the end therefore shows that the stage choice recomputed the supply too.
            w.findChild<RationPanel*>()->refreshCatalogue();

            ui.get<QComboBox>(u"Combo5")->setCurrentIndex(stage);
            // The core function gives the expected picture and, where the stage has one, the
            // default level; with no default the selection is not checked.
            const StagePanelSetting setting = stagePanelSetting(stage, age);
            EXPECT_EQ(w.stagePanelPicture(), setting.picture);
            if (setting.selected) {
                EXPECT_EQ(w.selectedOption(), *setting.selected);
            }
            RequirementState engine;
            // An independent computation with the window's own level and months must match the
            // window column by column.
            computeRequirements({.stage = stage,
                                 .option = w.selectedOption(),
                                 .bodyWeightKg = 580,
                                 .ageMonths = age,
                                 .pregnancyMonth = w.pregnancyMonth(),
                                 .lactationMonth = w.lactationMonth()},
                                engine);
            for (std::size_t c = 0; c < engine.requirement.size(); ++c)
                EXPECT_DOUBLE_EQ(w.requirement()[c], engine.requirement[c]) << "column " << c;
            ui.expectRequirementRowShows(w);
            // 1 kg at 300 g per kg.
            EXPECT_DOUBLE_EQ(w.supply()[2], 300.0);
            EXPECT_EQ(ui.cell(2, 2), q(balanceCell(300.0, w.requirement()[2], false).text));
        }
    }
}

TEST(RationWindow, AnAmountThatIsNotAPlainNumberIsMarkedWithWhatItCountsAs) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    f.showHorse(QStringLiteral("한라"), 0);
    ui.pick(QStringLiteral("시험사료")); // 100 g of crude protein per kg
    const struct {
        const char16_t* text;
        double countsAs;
        const char16_t* tip; // empty: not marked
    } cases[] = {
        {u"2.5", 2.5, u""},
        {u"2.5kg", 2.5, u""},
        {u" 3 kg ", 3.0, u""},
        {u"２", 2.0, u""},
        {u"", 0.0, u""}, // nothing typed yet is not a misreading
        {u"abc", 0.0, u"0 kg으로 계산됨"},
        {u"-2", -2.0, u"-2 kg으로 계산됨"},
        {u"1,5", 1.0, u"1 kg으로 계산됨"},
        {u"1e3", 1000.0, u"1000 kg으로 계산됨"},
        {u"2.5 g", 2.5, u"2.5 kg으로 계산됨"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        ui.amount(0)->setText(text);
        const QString tip = QString::fromUtf16(c.tip);
        // Live computation keeps the lenient reading.
        EXPECT_DOUBLE_EQ(w.supply()[2], 100.0 * c.countsAs);
        // The misread property and a border in the style sheet both follow the marking, so either
        // can be checked.
        EXPECT_EQ(ui.amount(0)->property("misread").toBool(), !tip.isEmpty());
        EXPECT_EQ(ui.amount(0)->styleSheet().contains(QStringLiteral("border")), !tip.isEmpty());
        if (tip.isEmpty()) {
            EXPECT_TRUE(ui.amount(0)->toolTip().isEmpty());
        } else {
            // Only the end of the tip is fixed, so leading text in the tip does not break the
            // check.
            EXPECT_TRUE(ui.amount(0)->toolTip().endsWith(tip)) << ui.amount(0)->toolTip().toStdString();
        }
    }
    ui.amount(0)->setText(QStringLiteral("abc"));
    saveScreenshot(ui.get<QWidget>(u"투입사료틀"), QStringLiteral("rationwindow_marked_amount"));
    // The tip is shown below the box by hand so it can be captured; Qt's tooltip widget is a
    // top-level QTipLabel, found by class name and saved only if visible.
    QToolTip::showText(ui.amount(0)->mapToGlobal(QPoint(0, ui.amount(0)->height())), ui.amount(0)->toolTip(),
                       ui.amount(0));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible())
            saveScreenshot(top, QStringLiteral("rationwindow_marked_amount_tip"));
    QToolTip::hideText();
}

TEST(RationWindow, OptionClickRecomputesExceptWhileInitialising) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    ui.text2()->setText(QStringLiteral("한라"));
    // With initialising set, neither the stage nor the option selection fills the grid.
    w.setInitialising(true);
    w.setStage(0);
    w.selectOption(2);
    EXPECT_TRUE(ui.rowBlank(1));
    EXPECT_TRUE(ui.rowBlank(2));

    // Selected from code, as the stage panel does: the option click runs.
    w.setInitialising(false);
    // For stage 0 the panel selects button 1, and that selection runs the option handler, which
    // now recomputes.
    w.configureStagePanel(); // selects button 1
    EXPECT_EQ(w.selectedOption(), 1);
    ui.expectRequirementRowShows(w);
    // The balance row fills even without any feed, against a zero supply.
    EXPECT_FALSE(ui.rowBlank(2));
}

TEST(RationWindow, AClickOnTheSelectedOptionRecomputesWithTheStageChosenByHand) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    f.showHorse(QStringLiteral("한라"), 0);
    // Stage 0 comes up with the default level 1 (평균).
    ASSERT_EQ(w.selectedOption(), 1);
    ui.pick(QStringLiteral("시험사료"));
    ui.amount(0)->setText(QStringLiteral("1"));
    // Kept so that switching back to stage 0 later can be compared exactly.
    const NutrientVector resting = w.requirement();

    // 경주마 chosen by hand, then a click on 평균, which is already selected: both rows follow the racehorse.
    w.setStage(5);
    RequirementState racehorse{w.requirement(), w.sweatLoss()};
    // The state starts from the window's current values and is recomputed for 경주마 at level 1,
    // giving the requirement the click must produce.
    computeRequirements({.stage = 5, .option = 1, .bodyWeightKg = 580, .ageMonths = 60}, racehorse);
    // Ensures the two stages differ, so the comparison below tells them apart.
    ASSERT_NE(racehorse.requirement, resting);
    setContent(f.store.db(), "시험사료", "조단백질", 300.0);
    w.findChild<RationPanel*>()->refreshCatalogue(); // the click's recomputation shows it
    // A click on an already checked radio button does not toggle it, so the recomputation must
    // hang on the click itself; the refreshed 300 g shows that the supply was recomputed as well.
    QTest::mouseClick(ui.option(1), Qt::LeftButton);
    EXPECT_EQ(w.selectedOption(), 1);
    EXPECT_EQ(w.requirement(), racehorse.requirement);
    ui.expectRequirementRowShows(w);
    EXPECT_DOUBLE_EQ(w.supply()[2], 300.0);
    EXPECT_EQ(ui.cell(2, 2), q(balanceCell(300.0, w.requirement()[2], false).text));

    // The keyboard does the same: space on the focused, selected button.
    w.setStage(0);
    ui.option(1)->setFocus();
    // Space on a focused radio button clicks it, so the keyboard path must recompute the same way.
    QTest::keyClick(ui.option(1), Qt::Key_Space);
    EXPECT_EQ(w.requirement(), resting);
    ui.expectRequirementRowShows(w);
}

TEST(RationWindow, EnableNewHorseEntryReopensTheEntryAndComputesRequirementsOnly) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    std::vector<QWidget*> entry{ui.get<QWidget>(u"Combo5"), ui.text2()};
    for (int i = 0; i < 3; ++i) {
        entry.push_back(ui.get<QWidget>(n(i, u"Option1")));
        entry.push_back(ui.get<QWidget>(n(i, u"Combo1")));
    }
    // The entry controls are disabled first so that re-enabling them can be seen.
    for (QWidget* widget : entry)
        widget->setEnabled(false);
    ui.text2()->setText(QStringLiteral("한라"));
    // Re-enables the entry and fills only the requirement row; the balance row stays blank.
    w.enableNewHorseEntry();
    for (QWidget* widget : entry)
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    ui.expectRequirementRowShows(w);
    EXPECT_TRUE(ui.rowBlank(2));
}

TEST(RationWindow, TypedAmountRecomputesTheBalanceRow) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    f.showHorse(QStringLiteral("한라"), 0);
    ASSERT_TRUE(ui.feeds()->isEnabled());

    QListWidget* list = ui.feeds();
    QListWidgetItem* item = list->item(ui.feedRow(QStringLiteral("시험사료")));
    // The item is scrolled into view so that its rectangle lies within the viewport when clicked.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    ASSERT_TRUE(item->isSelected());
    ASSERT_EQ(ui.slotsShown(), 1);
    EXPECT_EQ(ui.slotName(0)->text(), QStringLiteral("시험사료"));
    EXPECT_TRUE(ui.amount(0)->isEnabled());
    // A new feed's slot starts empty.
    EXPECT_EQ(ui.amount(0)->text(), QString());

    // Typed one key at a time, "2.5kg" counts as 2.5 kg.
    QTest::keyClicks(ui.amount(0), QStringLiteral("2.5kg"));
    EXPECT_DOUBLE_EQ(w.supply()[1], 5.0);   // 2.5 kg × 2 Mcal
    EXPECT_DOUBLE_EQ(w.supply()[2], 250.0); // 2.5 kg × 100 g
    // Cobalt supply is held equal to its requirement rather than computed.
    EXPECT_EQ(w.supply()[kCobaltSlot], w.requirement()[kCobaltSlot]);
    for (int c : {1, 2})
        EXPECT_EQ(ui.cell(2, c), q(balanceCell(w.supply()[static_cast<std::size_t>(c)],
                                               w.requirement()[static_cast<std::size_t>(c)], false)
                                       .text))
            << "column " << c;
    // Cobalt is not computed: a dash, not a 0.00 that reads as exactly met.
    EXPECT_EQ(ui.cell(2, kCobaltSlot), QStringLiteral("-"));
    EXPECT_FALSE(ui.cell(1, kCobaltSlot).isEmpty()) << "its requirement is shown";

    // A keystroke works from the records the window holds, without the store; a catalogue change
    // counts from the refresh point on (the window's activation), in the grid and the adequacy alike.
    setContent(f.store.db(), "시험사료", "조단백질", 200.0);
    // Backspace leaves "2.5k", which still reads as 2.5, and the supply stays 250 because a
    // keystroke uses the feed records the window already holds.
    QTest::keyClick(ui.amount(0), Qt::Key_Backspace); // "2.5k"
    EXPECT_DOUBLE_EQ(w.supply()[2], 250.0);
    // After the refresh the new content counts: 2.5 kg × 200 g gives 500, in the supply and the
    // adequacy alike.
    w.refreshCatalogue();
    EXPECT_DOUBLE_EQ(w.supply()[2], 500.0);
    EXPECT_DOUBLE_EQ(w.adequacy().nutrients[2].supply, 500.0);
    QTest::keyClick(ui.amount(0), Qt::Key_Backspace); // "2.5"
    EXPECT_DOUBLE_EQ(w.supply()[2], 500.0);
    EXPECT_EQ(ui.cell(2, 2), q(balanceCell(500.0, w.requirement()[2], false).text));
}

TEST(RationWindow, PastureSlotStartsAtTheIntakeAndFollowsItUntilTyped) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    Database& db = f.store.db();
    f.showHorse(QStringLiteral("한라"), 0);
    ui.pick(QStringLiteral("방목초지"));
    ASSERT_EQ(ui.slotsShown(), 1);
    const int pasture = ui.feedRow(QStringLiteral("방목초지"));
    const double protein = proteinOf(db, QStringLiteral("방목초지"));
    ASSERT_GT(protein, 0.0);
    EXPECT_TRUE(ui.amount(0)->isEnabled());
    // The pasture slot starts filled with the formatted intake, requirement index 0, rather than
    // empty.
    EXPECT_EQ(ui.amount(0)->text(), q(formatNumber(w.requirement()[0])));
    EXPECT_EQ(w.rationEntries(), (std::vector<RationEntry>{{pasture, formatNumber(w.requirement()[0])}}));
    // Pasture supply is intake × protein per kg.
    EXPECT_DOUBLE_EQ(w.supply()[2], w.requirement()[0] * protein);

    // Untouched, the box follows the intake of a lighter horse.
    const double before = w.requirement()[0];
    // A lighter horse changes the intake; the untouched box and the supply follow it.
    w.setBodyWeightKg(450);
    w.computeRequirements();
    ASSERT_NE(w.requirement()[0], before);
    EXPECT_EQ(ui.amount(0)->text(), q(formatNumber(w.requirement()[0])));
    EXPECT_DOUBLE_EQ(w.supply()[2], w.requirement()[0] * protein);

    // Typed, it is the DM grazed a day and stays when the intake changes again.
    ui.amount(0)->setText(QStringLiteral("4.5"));
    EXPECT_DOUBLE_EQ(w.supply()[2], 4.5 * protein);
    EXPECT_FALSE(ui.amount(0)->property("misread").toBool());
    w.setBodyWeightKg(580);
    w.computeRequirements();
    EXPECT_EQ(ui.amount(0)->text(), QStringLiteral("4.5"));
    // The typed text is what the ration stores.
    EXPECT_EQ(w.rationEntries(), (std::vector<RationEntry>{{pasture, "4.5"}}));
    EXPECT_DOUBLE_EQ(w.supply()[2], 4.5 * protein);

    // A misread amount is marked like any feed's.
    ui.amount(0)->setText(QStringLiteral("사"));
    EXPECT_TRUE(ui.amount(0)->property("misread").toBool());
}

TEST(RationWindow, PickingAnotherFeedKeepsTheAmountsAlreadyTyped) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    f.showHorse(QStringLiteral("한라"), 0);
    ui.pick(QStringLiteral("시험사료"));
    ui.amount(0)->setText(QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(w.supply()[2], 300.0);

    // 보리 comes earlier in the list: it takes slot 0, empty, and 시험사료 moves on with its amount.
    ui.pick(QStringLiteral("보리"));
    ASSERT_EQ(ui.slotsShown(), 2);
    EXPECT_EQ(ui.slotName(0)->text(), QStringLiteral("보리"));
    EXPECT_EQ(ui.amount(0)->text(), QString());
    EXPECT_EQ(ui.slotName(1)->text(), QStringLiteral("시험사료"));
    EXPECT_EQ(ui.amount(1)->text(), QStringLiteral("3"));
    // The new empty slot adds nothing, so supply stays at 3 × 100.
    EXPECT_DOUBLE_EQ(w.supply()[2], 300.0);

    ui.amount(0)->setText(QStringLiteral("2"));
    ui.pick(QStringLiteral("방목초지"));
    EXPECT_EQ(ui.slotsShown(), 3);
    // Removing 보리 moves every later slot up by one: the pasture takes slot 0 with the intake
    // again, 시험사료 takes slot 1 with its "3", and slot 2 is hidden and emptied.
    ui.pick(QStringLiteral("보리"), false);
    ASSERT_EQ(ui.slotsShown(), 2);
    EXPECT_EQ(ui.slotName(0)->text(), QStringLiteral("방목초지"));
    EXPECT_EQ(ui.amount(0)->text(), q(formatNumber(w.requirement()[0])));
    EXPECT_EQ(ui.amount(1)->text(), QStringLiteral("3"));
    EXPECT_TRUE(ui.amount(2)->isHidden());
    EXPECT_TRUE(ui.amount(2)->text().isEmpty());

    // Deselecting everything empties every slot.
    w.clearRation();
    EXPECT_EQ(ui.slotsShown(), 0);
    EXPECT_EQ(w.supply()[2], 0.0);
}

TEST(RationWindow, RefusesASixteenthFeed) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    f.showHorse(QStringLiteral("한라"), 0);
    // The first fifteen rows fill all fifteen slots.
    for (int row = 0; row < 15; ++row)
        ui.feeds()->item(row)->setSelected(true);
    ASSERT_EQ(ui.slotsShown(), 15);
    ui.amount(14)->setText(QStringLiteral("4"));
    EXPECT_TRUE(f.messages.messages().isEmpty());

    // Row 20 would be a sixteenth feed: it is deselected again and one message names the 15가지
    // limit, while slots, selection and the typed "4" stay unchanged.
    ui.feeds()->item(20)->setSelected(true);
    EXPECT_EQ(f.messages.messages().size(), 1);
    EXPECT_TRUE(f.messages.last().contains(QStringLiteral("15가지")));
    EXPECT_FALSE(ui.feeds()->item(20)->isSelected());
    EXPECT_EQ(ui.feeds()->selectedItems().size(), 15);
    EXPECT_EQ(ui.slotsShown(), 15);
    EXPECT_EQ(ui.amount(14)->text(), QStringLiteral("4"));
    EXPECT_EQ(w.rationEntries().size(), 15u);

    // With one let go, another can be picked.
    ui.feeds()->item(0)->setSelected(false);
    ui.feeds()->item(20)->setSelected(true);
    EXPECT_EQ(f.messages.messages().size(), 1);
    EXPECT_EQ(ui.slotName(14)->text(), ui.feeds()->item(20)->text());
    EXPECT_EQ(ui.amount(13)->text(), QStringLiteral("4"));
}

TEST(RationWindow, RestoresARationByListPositionWithExactAmounts) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    f.showHorse(QStringLiteral("한라"), 0);
    ui.pick(QStringLiteral("결손사료")); // something on the screen before: replaced by the restore
    const int pasture = ui.feedRow(QStringLiteral("방목초지"));
    const int test = ui.feedRow(QStringLiteral("시험사료"));

    // The flag is set before the call, and the restore clears it when done.
    w.setRestoringRation(true);
    // Row 99 lies outside the list and is dropped, the second row 0 is dropped so its first amount
    // "5" stays, and row 3 is kept with an empty amount. The four left are shown in list order: 0,
    // 3, pasture, test.
    w.restoreRation({{test, "2.5"}, {0, "5"}, {pasture, "8.00"}, {99, "1"}, {0, "7"}, {3, ""}});
    EXPECT_FALSE(w.restoringRation());
    ASSERT_EQ(ui.slotsShown(), 4);
    // The pasture's saved amount too, not today's intake.
    ASSERT_NE(formatNumber(w.requirement()[0]), "8.00");
    EXPECT_EQ(w.rationEntries(),
              (std::vector<RationEntry>{{0, "5"}, {3, ""}, {pasture, "8.00"}, {test, "2.5"}}));
    EXPECT_FALSE(ui.feeds()->item(ui.feedRow(QStringLiteral("결손사료")))->isSelected());
    Database& db = f.store.db();
    // 2.5 kg × 100 g from 시험사료, 5 kg of the first feed, 8 kg of pasture; row 3's empty amount adds
    // nothing.
    EXPECT_DOUBLE_EQ(w.supply()[2], 2.5 * 100.0 + 5 * proteinOf(db, ui.feeds()->item(0)->text()) +
                                        8.0 * proteinOf(db, QStringLiteral("방목초지")));
    EXPECT_EQ(ui.cell(2, 2), q(balanceCell(w.supply()[2], w.requirement()[2], false).text));
}

TEST(RationWindow, BalanceColoursFollowTheSignAndAZeroKeepsTheColour) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    // No stage: the requirement stays as the window began, all zero.
    f.showHorse(QStringLiteral("한라"), -1);
    ASSERT_EQ(w.requirement()[2], 0.0);
    ui.pick(QStringLiteral("시험사료"));
    ui.pick(QStringLiteral("결손사료"));
    ASSERT_EQ(ui.slotName(1)->text(), QStringLiteral("결손사료"));

    // 1 kg × -2 g gives -2.00, shown in red.
    ui.amount(1)->setText(QStringLiteral("1")); // -2 g of protein
    EXPECT_EQ(ui.cell(2, 2), QStringLiteral("-2.00"));
    EXPECT_EQ(ui.textColour(2, 2), QColor(255, 0, 0));
    // 0.02 kg × 100 g makes +2, so the balance is 0. The zero keeps the red of the value before
    // it.
    ui.amount(0)->setText(QStringLiteral("0.02")); // +2 g: balance 0
    EXPECT_EQ(ui.cell(2, 2), QStringLiteral("0.00"));
    EXPECT_EQ(ui.textColour(2, 2), QColor(255, 0, 0));
    // 12.365 × 100 = 1236.5, less 2 is 1234.5: positive values get a plus sign and a thousands
    // separator, and turn black.
    ui.amount(0)->setText(QStringLiteral("12.365"));
    EXPECT_EQ(ui.cell(2, 2), QStringLiteral("+1,234.50"));
    EXPECT_EQ(ui.textColour(2, 2), QColor(0, 0, 0));
    // Back to zero after a positive value: the zero keeps black this time.
    ui.amount(0)->setText(QStringLiteral("0.02"));
    EXPECT_EQ(ui.cell(2, 2), QStringLiteral("0.00"));
    EXPECT_EQ(ui.textColour(2, 2), QColor(0, 0, 0));
    EXPECT_EQ(ui.cell(1, 2), QStringLiteral("0.00"));

    // Without a name both rows are blanked; a name of blanks counts as a name.
    ui.text2()->setText(QString());
    w.computeRequirements();
    w.computeSupply();
    EXPECT_TRUE(ui.rowBlank(1));
    EXPECT_TRUE(ui.rowBlank(2));
    // A single blank counts as a name, so computing the supply alone fills the balance row again.
    ui.text2()->setText(QStringLiteral(" "));
    w.computeSupply();
    EXPECT_EQ(ui.cell(2, 2), QStringLiteral("0.00"));
}

TEST(RationWindow, ActivationReloadsAChangedCatalogueAndKeepsTheRation) {
    RationFixture f;
    const Controls& ui = f.ui;
    RationWindow& w = *f.window;
    f.showHorse(QStringLiteral("한라"), 0);
    ui.pick(QStringLiteral("보리"));
    ui.pick(QStringLiteral("시험사료"));
    ui.pick(QStringLiteral("결손사료"));
    ui.amount(0)->setText(QStringLiteral("2"));
    ui.amount(1)->setText(QStringLiteral("3"));
    ui.amount(2)->setText(QStringLiteral("1"));

    // Nothing changed: activation leaves the list alone.
    w.activate();
    EXPECT_EQ(ui.slotsShown(), 3);
    EXPECT_EQ(ui.amount(1)->text(), QStringLiteral("3"));

    // A feed added at the end reloads the list; the whole ration stays, and nothing is said.
    Database& db = f.store.db();
    // An added feed changes the count to 28 and reloads the list, yet the three slots and their
    // amounts stay and nothing is reported.
    addFeed(db, "끝사료", 2);
    w.activate();
    EXPECT_EQ(ui.feeds()->count(), 28);
    ASSERT_EQ(ui.slotsShown(), 3);
    EXPECT_EQ(ui.amount(2)->text(), QStringLiteral("1"));
    EXPECT_TRUE(f.messages.messages().isEmpty());
    db.exec("DELETE FROM \"사료\" WHERE \"사료명\" = '끝사료'");

    // The first feed goes, 결손사료 goes (its rowid is then given to the added feed), 시험사료 is renamed,
    // and a second 보리 is added after the first.
    db.exec("DELETE FROM \"사료\" WHERE rowid = (SELECT MIN(rowid) FROM \"사료\")");
    db.exec("DELETE FROM \"사료\" WHERE \"사료명\" = '결손사료'");
    db.exec("UPDATE \"사료\" SET \"사료명\" = '새 시험사료' WHERE \"사료명\" = '시험사료'");
    // Then 27 - 2 + 2 leaves 27. 추가사료 takes the rowid 결손사료 had, and the test shows that it does
    // not inherit 결손사료's place in the ration.
    addFeed(db, "추가사료", 2);
    addFeed(db, "보리", 2);
    w.activate();

    // The renamed and the deleted feed left the ration on the screen: one message names them with
    // their amounts, so that the next 사양등록 does not store the ration without them unnoticed.
    EXPECT_EQ(f.messages.messages(),
              QStringList{QStringLiteral("사료 목록이 바뀌어 다음 사료가 화면의 사양에서 빠졌습니다: "
                                         "시험사료 (투입량 3), 결손사료 (투입량 1)\n"
                                         "필요하면 사료 목록에서 다시 고른 뒤 사양등록을 누르십시오.")});
    EXPECT_EQ(ui.feeds()->count(), 27);
    EXPECT_EQ(w.feedCount(), 27);
    EXPECT_TRUE(ui.feeds()->isEnabled());
    // Deleting row 0 moves every later feed up one: the renamed feed is at 24, 추가사료 at 25 and the
    // second 보리 at 26.
    EXPECT_EQ(ui.feeds()->item(24)->text(), QStringLiteral("새 시험사료"));
    EXPECT_EQ(ui.feeds()->item(25)->text(), QStringLiteral("추가사료"));
    ASSERT_EQ(ui.slotsShown(), 1);
    // 보리 survives under its name and is matched with the first 보리, not the one added last.
    EXPECT_EQ(ui.slotName(0)->text(), QStringLiteral("보리"));
    EXPECT_EQ(ui.amount(0)->text(), QStringLiteral("2"));
    EXPECT_FALSE(ui.feeds()->item(26)->isSelected()); // the other 보리
    EXPECT_EQ(w.rationEntries(), (std::vector<RationEntry>{{ui.feedRow(QStringLiteral("보리")), "2"}}));
    // Only 2 kg of 보리 is left in the supply.
    EXPECT_DOUBLE_EQ(w.supply()[2], 2 * proteinOf(db, QStringLiteral("보리")));
}

TEST(RationWindow, ResizingTheFrameKeepsTheHorseAndTheRation) {
    TempDir dir;
    MessageCapture messages;
    // A full main window on a fresh database file, so the ration window is the one the frame
    // manages.
    MainWindow frame(QString::fromStdString(dir.file("horse.db")));
    frame.resize(1200, 800);
    frame.show();
    frame.showWindow(MainWindow::Window::Ration);
    auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(w, nullptr);
    const Controls ui{w};
    ui.text2()->setText(QStringLiteral("한라"));
    w->setStage(0);
    w->setFeedListEnabled(true);
    w->configureStagePanel();
    ui.pick(QStringLiteral("보리"));
    ui.amount(0)->setText(QStringLiteral("4"));

    frame.resize(1600, 1000);
    // Lets the resize events run before the window is switched away and back.
    QApplication::processEvents();
    frame.showWindow(MainWindow::Window::Feed);
    frame.showWindow(MainWindow::Window::Ration);
    QApplication::processEvents();

    EXPECT_EQ(ui.text2()->text(), QStringLiteral("한라"));
    // Stage, panel picture, slot and amount all survive the resize and the switch, with no
    // message.
    EXPECT_EQ(w->stage(), 0);
    EXPECT_EQ(w->stagePanelPicture(), 1);
    ASSERT_EQ(ui.slotsShown(), 1);
    EXPECT_EQ(ui.amount(0)->text(), QStringLiteral("4"));
    EXPECT_TRUE(ui.feeds()->isEnabled());
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST(RationWindow, PrintCommandAsksForTheReport) {
    RationFixture f;
    // printRequested is emitted once per click, even when the report will not open.
    QSignalSpy spy(f.window.get(), &RationWindow::printRequested);
    f.ui.get<QPushButton>(u"Command1")->click();
    EXPECT_EQ(spy.count(), 1);
    // No feed is selected: the report says so instead of opening.
    EXPECT_EQ(f.messages.messages(), QStringList{QStringLiteral("투입 사료량을 선택하시길 바랍니다.")});
}

TEST(RationWindow, ScreenshotWithAStageARationAndTheBalance) {
    FixedToday fixedToday(2026, 12, 13);
    TempDir dir;
    MessageCapture messages;
    MainWindow frame(QString::fromStdString(dir.file("horse.db")));
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1600, 1000);
    frame.show();
    frame.showWindow(MainWindow::Window::Ration);
    auto* w = dynamic_cast<RationWindow*>(frame.workingWindow(MainWindow::Window::Ration));
    ASSERT_NE(w, nullptr);
    const Controls ui{w};
    ui.text2()->setText(QStringLiteral("한라"));
    ui.get<QLineEdit>(u"text4")->setText(QStringLiteral("12"));
    ui.get<QLabel>(u"월령")->setText(QStringLiteral("60"));
    ui.get<QLabel>(u"번호")->setText(QStringLiteral("1"));
    w->setAgeMonths(60);
    w->setBodyWeightKg(580);
    // Stage 4 with a lactation month is shown first and then stage 0, so the screenshot captures a
    // panel that has been reconfigured.
    w->setStage(4);
    w->setLactationMonth(2);
    w->setFeedListEnabled(true);
    w->configureStagePanel();
    w->setStage(0);
    w->configureStagePanel();
    w->setPregnancyAttempt(true);
    // The pasture is restored with an empty amount.
    w->restoreRation({{0, "5"},
                      {3, "2.5"},
                      {ui.feedRow(QStringLiteral("방목초지")), ""},
                      {ui.feedRow(QStringLiteral("비타민·미량광물질 프리믹스(범용)")), "0.1"}});
    w->computeRequirements();
    w->computeSupply();
    QApplication::processEvents();
    EXPECT_EQ(ui.slotsShown(), 4);
    EXPECT_TRUE(messages.messages().isEmpty());
    saveScreenshot(&frame, QStringLiteral("rationwindow"));
    saveScreenshot(ui.get<QWidget>(u"개체정보틀"), QStringLiteral("rationwindow_entry"));
    saveScreenshot(ui.get<QWidget>(u"투입사료틀"), QStringLiteral("rationwindow_slots"));
    // The panel with the most captions, for growing horses in training and racehorses.
    w->setStage(2);
    w->setAgeMonths(18);
    w->configureStagePanel();
    saveScreenshot(ui.get<QWidget>(u"사양단계틀"), QStringLiteral("rationwindow_panel_growing"));
    w->setStage(5);
    w->configureStagePanel();
    saveScreenshot(ui.get<QWidget>(u"사양단계틀"), QStringLiteral("rationwindow_panel_racehorse"));
}

TEST(RationWindow, FeedNamesInSlotsAndTooltipsAreNotMarkup) {
    RationFixture f;
    // A feed name containing tags is added and the catalogue reloaded by activation, so it can be
    // picked.
    addFeed(f.store.db(), "<b>보리</b>", 2);
    f.window->activate();
    f.showHorse(QStringLiteral("한라"), 0);
    f.ui.pick(QStringLiteral("<b>보리</b>"));
    ASSERT_EQ(f.ui.slotsShown(), 1);
    QLabel* name = f.ui.slotName(0);
    // The slot label shows plain text, so the tags appear as typed.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    QTextDocument shown;
    // The tooltip is rich text, so it is parsed as HTML; the name must come back as literal
    // characters, which means it was escaped.
    shown.setHtml(name->toolTip());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>보리</b>"));
}
