// 자동 배합 in the ration window: the preview of a balanced ration, 적용 putting its amounts into the
// boxes as typing would, 취소 changing nothing, and the explanation of a ration that cannot be balanced.

#include "gui/ration/balancepreview.h"

#include "core/balance/balanceinput.h"
#include "core/feeds/feedcatalogue.h"
#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "core/store/schema.h"
#include "gui/app/mainwindow.h"
#include "gui/ration/adequacypanel.h"
#include "gui/ration/rationwindow.h"
#include "support/guisupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString n(const char16_t* name, int index) {
    return QString::fromUtf16(name) + QStringLiteral("_") + QString::number(index);
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

const QString kTimothy = QStringLiteral("화본과 건초(티모시 등 중기 수확)");
const QString kAlfalfa = QStringLiteral("알팔파 건초");
const QString kOats = QStringLiteral("귀리");
const QString kSalt = QStringLiteral("식염");
const QString kLimestone = QStringLiteral("석회석");
const QString kPremix = QStringLiteral("비타민·미량광물질 프리믹스(범용)");

// Runs `work` on the preview that the next click opens (the dialog runs modal); fails when none opens.
void onPreview(std::function<void(BalancePreview*)> work) {
    QTimer::singleShot(0, qApp, [work] {
        auto* preview = qobject_cast<BalancePreview*>(QApplication::activeModalWidget());
        if (!preview) {
            ADD_FAILURE() << "no preview opened";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        work(preview);
        if (preview->isVisible())
            preview->reject();
    });
}

struct BalanceFixture {
    FixedToday fixedToday{2026, 12, 13};
    TempDir dir;
    MessageCapture messages;
    std::unique_ptr<MainWindow> frame;
    RationWindow* window = nullptr;
    std::unique_ptr<Database> connection;
    std::int64_t horse = 0;

    BalanceFixture() {
        const std::string path = dir.file("horse.db");
        {
            auto db = openStore(path);
            for (const auto& [name, price] :
                 {std::pair{kTimothy, 300.0}, std::pair{kAlfalfa, 450.0}, std::pair{kOats, 700.0},
                  std::pair{kSalt, 500.0}, std::pair{kLimestone, 300.0}, std::pair{kPremix, 6000.0}})
                setFeedPrice(*db, name.toStdString(), price);
            horse = addHorse(*db, {.name = "바람", .number = "7", .birth = "2015-04-02", .status = 0});
        }
        frame = std::make_unique<MainWindow>(QString::fromStdString(path));
        frame->setWindowState(Qt::WindowNoState);
        frame->resize(1600, 900);
        frame->show();
        frame->showWindow(MainWindow::Window::Ration);
        window = dynamic_cast<RationWindow*>(frame->workingWindow(MainWindow::Window::Ration));
        connection = std::make_unique<Database>(path, Database::Mode::ReadWrite);
    }
    template <typename T> T* get(const QString& name) const { return child<T>(window, name); }
    QPushButton* balanceButton() const { return get<QPushButton>(QStringLiteral("자동배합")); }
    void pick(const QString& name, const QString& amount) const {
        const auto found = get<QListWidget>(QStringLiteral("사료목록"))->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        found.first()->setSelected(true);
        for (int k = 0; k < kRationSlotCount; ++k)
            if (!amount.isNull() && get<QLabel>(n(u"투입사료명", k))->text() == name)
                get<QLineEdit>(n(u"투입량", k))->setText(amount);
    }
    void pickWellFedRation() const {
        pick(kTimothy, QStringLiteral("6"));
        pick(kAlfalfa, QStringLiteral("2"));
        pick(kOats, QStringLiteral("1"));
        pick(kSalt, QStringLiteral("0.05"));
        pick(kLimestone, QStringLiteral("0.05"));
        pick(kPremix, QStringLiteral("0.1"));
    }
    QStringList boxes() const {
        QStringList texts;
        for (int k = 0; k < window->slotsInUse(); ++k)
            texts << get<QLineEdit>(n(u"투입량", k))->text();
        return texts;
    }
    std::string storedRation() { return rationPositions(*connection, horse); }
};

QString cell(BalancePreview* preview, int row, int column) {
    return child<QTableWidget>(preview, QStringLiteral("배합표"))->item(row, column)->text();
}

} // namespace

TEST(BalancePreview, ProposalAppliedToTheBoxesAgreesWithTheGridAndPanel) {
    BalanceFixture f;
    EXPECT_FALSE(f.balanceButton()->isEnabled()) << "no horse loaded";
    f.window->searchFor(QStringLiteral("바람"));
    ASSERT_TRUE(f.window->loadedHorseId());
    EXPECT_FALSE(f.balanceButton()->isEnabled()) << "no feed selected";
    f.pickWellFedRation();
    ASSERT_TRUE(f.balanceButton()->isEnabled());
    const std::string stored = f.storedRation();

    std::vector<RationSlot> applied;
    std::vector<double> amounts;
    AdequacyReport proposal;
    onPreview([&](BalancePreview* p) {
        EXPECT_EQ(p->objectName(), QStringLiteral("자동배합미리보기"));
        ASSERT_EQ(p->result().status, BalanceStatus::Optimal);
        // Every feed priced: least cost, the default.
        auto* cost = child<QRadioButton>(p, QStringLiteral("최소비용"));
        EXPECT_TRUE(cost->isEnabled());
        EXPECT_TRUE(cost->isChecked());
        EXPECT_EQ(p->result().objective, BalanceObjective::LeastCost);
        ASSERT_EQ(p->request().feeds.size(), 6u);
        EXPECT_EQ(cell(p, 0, BalancePreview::Current), QStringLiteral("6.00"));
        EXPECT_EQ(cell(p, 5, BalancePreview::Price), QStringLiteral("6,000"));
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(cell(p, k, BalancePreview::Proposed),
                      q(boxAmountText(p->result().boxAmounts[static_cast<std::size_t>(k)])));
        EXPECT_TRUE(child<QLabel>(p, QStringLiteral("배합사료비"))->text().contains(QStringLiteral("원")));

        // Least change instead, then the salt locked at 0.05 kg.
        child<QRadioButton>(p, QStringLiteral("최소변경"))->setChecked(true);
        EXPECT_EQ(p->result().objective, BalanceObjective::LeastChange);
        child<QCheckBox>(p, n(u"배합고정", 3))->setChecked(true);
        ASSERT_EQ(p->result().status, BalanceStatus::Optimal) << p->result().explanation;
        EXPECT_EQ(cell(p, 3, BalancePreview::Proposed), QStringLiteral("0.05"));
        EXPECT_FALSE(child<QLineEdit>(p, n(u"배합최소", 3))->isEnabled()) << "a locked feed has no bounds";
        // No premix at all cannot be balanced, and the maximum is named; cleared, the proposal is back.
        auto* premixMaximum = child<QLineEdit>(p, n(u"배합최대", 5));
        premixMaximum->setText(QStringLiteral("0"));
        ASSERT_EQ(p->result().status, BalanceStatus::Infeasible);
        EXPECT_TRUE(
            child<QLabel>(p, QStringLiteral("배합결과"))->text().contains(QStringLiteral("최대량 0 kg")))
            << p->result().explanation;
        premixMaximum->clear();
        ASSERT_EQ(p->result().status, BalanceStatus::Optimal);

        applied = p->appliedSlots();
        amounts = p->result().boxAmounts;
        proposal = p->proposalReport();
        // What the proposal's panel shows is the proposal as the boxes will hold it.
        EXPECT_EQ(child<AdequacyPanel>(p, QStringLiteral("제안충족도"))->report().cost.perDay,
                  proposal.cost.perDay);
        QApplication::processEvents();
        saveScreenshot(p, QStringLiteral("balui-proposal"));
        child<QPushButton>(p, QStringLiteral("배합적용"))->click();
    });
    f.balanceButton()->click();
    ASSERT_EQ(applied.size(), 6u);

    // The boxes hold the proposal with two decimals; grid and panel are recomputed from them.
    const QStringList boxes = f.boxes();
    ASSERT_EQ(boxes.size(), 6);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        if (k == 3) {
            EXPECT_EQ(boxes[k], QStringLiteral("0.05")) << "the locked salt keeps its text";
            continue;
        }
        EXPECT_EQ(boxes[k], q(boxAmountText(amounts[static_cast<std::size_t>(k)])));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{2}$")).match(boxes[k]).hasMatch());
    }
    const AdequacyReport& shown = f.window->adequacy();
    for (int slot = 0; slot < 23; ++slot) {
        SCOPED_TRACE(slot);
        const auto s = static_cast<std::size_t>(slot);
        EXPECT_NEAR(shown.nutrients[s].supply, proposal.nutrients[s].supply, 1e-9);
        EXPECT_EQ(shown.nutrients[s].zone, proposal.nutrients[s].zone);
        if (slot > 0) {
            EXPECT_NEAR(f.window->supply()[s], proposal.nutrients[s].supply, 1e-9); // the grid's supply
        }
    }
    EXPECT_EQ(child<AdequacyPanel>(f.window, QStringLiteral("영양충족도"))->report().cost.perDay,
              proposal.cost.perDay);
    for (const CheckResult& check : shown.checks) {
        if (check.kind != CheckKind::Cost) {
            EXPECT_NE(check.verdict, Verdict::Fail) << check.sentence;
        }
    }
    // Nothing stored until 사양등록.
    EXPECT_TRUE(f.window->rationUnsaved());
    EXPECT_EQ(f.storedRation(), stored);
    EXPECT_TRUE(f.messages.messages().isEmpty()) << f.messages.last().toStdString();
}

TEST(BalancePreview, CancelChangesNothing) {
    BalanceFixture f;
    f.window->searchFor(QStringLiteral("바람"));
    f.pickWellFedRation();
    const QStringList before = f.boxes();
    const NutrientVector supply = f.window->supply();
    bool opened = false;
    onPreview([&](BalancePreview* p) {
        opened = true;
        EXPECT_NE(q(boxAmountText(p->result().boxAmounts[0])), before[0]) << "the proposal differs";
        child<QCheckBox>(p, n(u"배합고정", 0))->setChecked(true);
        // Enter after typing a bound does not apply.
        auto* maximum = child<QLineEdit>(p, n(u"배합최대", 1));
        maximum->setFocus();
        QTest::keyClicks(maximum, QStringLiteral("9"));
        QTest::keyClick(maximum, Qt::Key_Return);
        EXPECT_TRUE(p->isVisible());
        child<QPushButton>(p, QStringLiteral("배합취소"))->click();
    });
    f.balanceButton()->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(f.boxes(), before);
    EXPECT_EQ(f.window->supply(), supply);
}

TEST(BalancePreview, ImpossibleRationIsExplainedWithTheNearestAndFeedsToAdd) {
    BalanceFixture f;
    f.window->searchFor(QStringLiteral("바람"));
    f.pick(QStringLiteral("볏짚"), QStringLiteral("9"));
    f.pick(QStringLiteral("방목초지"), QStringLiteral("2")); // a short turnout: 2 kg DM grazed
    const QString pastureBox = f.boxes()[1];
    bool opened = false;
    onPreview([&](BalancePreview* p) {
        opened = true;
        const BalanceResult& r = p->result();
        ASSERT_EQ(r.status, BalanceStatus::Infeasible);
        ASSERT_FALSE(r.blocking.empty());
        const QString status = child<QLabel>(p, QStringLiteral("배합결과"))->text();
        EXPECT_TRUE(status.startsWith(q(r.explanation))) << status.toStdString();
        EXPECT_TRUE(status.startsWith(QStringLiteral("선택한 사료"))) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("모자라는 영양소"))) << status.toStdString();
        // The nearest ration is the proposal; the pasture stays at the 2 kg DM typed, not the intake, and
        // cannot be bound.
        EXPECT_EQ(cell(p, 0, BalancePreview::Proposed), q(boxAmountText(r.boxAmounts[0])));
        EXPECT_EQ(r.boxAmounts[1], 2.0);
        EXPECT_EQ(cell(p, 1, BalancePreview::Proposed), QStringLiteral("2.00"));
        EXPECT_FALSE(child<QCheckBox>(p, n(u"배합고정", 1))->isEnabled());
        // Straw and pasture have no price: least change only.
        EXPECT_FALSE(child<QRadioButton>(p, QStringLiteral("최소비용"))->isEnabled());
        auto* suggestions = child<QLabel>(p, QStringLiteral("추천사료"));
        ASSERT_FALSE(r.suggestions.empty());
        EXPECT_LE(r.suggestions.size(), 3u);
        EXPECT_FALSE(suggestions->isHidden());
        for (const FeedSuggestion& s : r.suggestions)
            EXPECT_TRUE(suggestions->text().contains(q(s.name))) << s.name;
        QApplication::processEvents();
        saveScreenshot(p, QStringLiteral("balui-explanation"));
        child<QPushButton>(p, QStringLiteral("배합취소"))->click();
    });
    f.balanceButton()->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(f.boxes()[1], pastureBox);
}

TEST(BalancePreview, TabMovesFromMinimumToMaximumAndOnToTheNextRow) {
    BalanceFixture f;
    f.window->searchFor(QStringLiteral("바람"));
    f.pickWellFedRation();
    bool opened = false;
    onPreview([&](BalancePreview* p) {
        opened = true;
        p->activateWindow();
        auto* minimum = child<QLineEdit>(p, n(u"배합최소", 0));
        minimum->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), minimum);
        // Typed as a person types: every key goes to the box that has the focus.
        const auto type = [](const QString& keys) { QTest::keyClicks(QApplication::focusWidget(), keys); };
        const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        type(QStringLiteral("6"));
        tab();
        type(QStringLiteral("8"));
        EXPECT_EQ(minimum->text(), QStringLiteral("6"));
        EXPECT_EQ(child<QLineEdit>(p, n(u"배합최대", 0))->text(), QStringLiteral("8"));
        tab();
        EXPECT_EQ(QApplication::focusWidget(), child<QCheckBox>(p, n(u"배합고정", 1)));
        tab();
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(p, n(u"배합최소", 1)));
        // Backwards the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(p, n(u"배합최대", 0)));
    });
    f.balanceButton()->click();
    EXPECT_TRUE(opened);
}
