// One keystroke in an amount box of the ration window with 15 feeds chosen from a catalogue of 1,001: the
// whole update (supply, grid, adequacy rules, panel repaint offscreen), beside the grid-only update the
// window did before the adequacy panel, and the adequacy part alone.
#include "core/nutrition/balance.h"
#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationadequacy.h"
#include "core/nutrition/supply.h"
#include "core/store/database.h"
#include "gui/app/appearance.h"
#include "gui/ration/adequacypanel.h"
#include "gui/ration/balancegrid.h"
#include "gui/ration/rationwindow.h"
#include "support/guisupport.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace tavolin;
using namespace tavolin::test;

namespace {

constexpr int kCatalogueSize = 1001;

// The delivered catalogue filled up to 1,001 feeds with made-up contents, dry matter, starch and price
// (every third without a price, every fifth with iodine not analysed); a horse with a 15-feed ration on
// the screen.
struct Screen {
    TempStore store;
    std::unique_ptr<RationWindow> window;
    std::vector<RationSlot> rationSlots;
    std::vector<RationEntry> entries;

    Screen() {
        Database& db = store.db();
        const int delivered = fillCatalogueTo(db, kCatalogueSize);
        {
            // Fifteen feeds spread over the table, by list position, the pasture among them.
            Statement pasture =
                db.prepare("SELECT count(*) FROM \"사료\" WHERE \"번호\" < (SELECT \"번호\" FROM "
                           "\"사료\" WHERE \"사료명\" = '방목초지')");
            pasture.step();
            entries.push_back({static_cast<int>(toInt(pasture.column(0))), ""});
            for (int k = 1; k < 15; ++k)
                entries.push_back({delivered + k * 60, "2.5"});
        }
        window = showAdultRationWindow(db, entries);
        QApplication::processEvents();
        const std::vector<RationEntry> shown = window->rationEntries();
        if (shown.size() != 15)
            throw std::runtime_error("the ration did not take 15 feeds");
        Statement names = db.prepare("SELECT \"사료명\" FROM \"사료\" ORDER BY \"번호\"");
        std::vector<std::string> list;
        while (names.step())
            list.push_back(toText(names.column(0)));
        for (const RationEntry& entry : shown)
            rationSlots.push_back({list[static_cast<std::size_t>(entry.index)], entry.amount});
    }
    QLineEdit* amountBox() const { return window->findChild<QLineEdit*>(QStringLiteral("투입량_1")); }
    QWidget* canvas() const { return window->findChild<QWidget*>(QStringLiteral("충족도그림")); }
};

// The keystroke as the user makes it: the box's text changes, the window recomputes the supply, redraws
// the balance row, judges the ration and the panel repaints (forced at once instead of at the next
// event-loop turn).
void BM_KeystrokeWholeUpdate(benchmark::State& state) {
    Screen screen;
    QLineEdit* box = screen.amountBox();
    QWidget* canvas = screen.canvas();
    bool flip = false;
    for (auto _ : state) {
        box->setText(flip ? QStringLiteral("2.5") : QStringLiteral("2.6"));
        canvas->repaint();
        flip = !flip;
    }
}
BENCHMARK(BM_KeystrokeWholeUpdate)->Unit(benchmark::kMicrosecond);

// What a keystroke did before the adequacy panel: supply from the store and the balance row.
void BM_KeystrokeGridOnly(benchmark::State& state) {
    Screen screen;
    auto* grid = screen.window->findChild<BalanceGrid*>(QStringLiteral("f1"));
    const NutrientVector requirement = screen.window->requirement();
    for (auto _ : state) {
        const NutrientVector supply = computeRationSupply(screen.store.db(), screen.rationSlots, requirement);
        grid->setRowCount(kBalanceRows);
        grid->showBalance(supply, requirement, false);
    }
}
BENCHMARK(BM_KeystrokeGridOnly)->Unit(benchmark::kMicrosecond);

// The adequacy part alone: read the 15 records, judge, hand to the panel and repaint it.
void BM_AdequacyAndRepaint(benchmark::State& state) {
    Screen screen;
    auto* panel = screen.window->findChild<AdequacyPanel*>(QStringLiteral("영양충족도"));
    QWidget* canvas = screen.canvas();
    const NutrientVector requirement = screen.window->requirement();
    const AdequacyHorse horse{500.0, 2, 0};
    for (auto _ : state) {
        panel->showReport(assessRationOnScreen(screen.store.db(), screen.rationSlots, requirement, horse),
                          true);
        canvas->repaint();
    }
}
BENCHMARK(BM_AdequacyAndRepaint)->Unit(benchmark::kMicrosecond);

// The panel's repaint alone, the report unchanged.
void BM_PanelRepaintOnly(benchmark::State& state) {
    Screen screen;
    QWidget* canvas = screen.canvas();
    for (auto _ : state)
        canvas->repaint();
}
BENCHMARK(BM_PanelRepaintOnly)->Unit(benchmark::kMicrosecond);

// The rules alone, from records already read.
void BM_AdequacyRulesOnly(benchmark::State& state) {
    Screen screen;
    const NutrientVector requirement = screen.window->requirement();
    const std::vector<FeedRecord> records = readRationFeeds(screen.store.db(), screen.rationSlots);
    const AdequacyHorse horse{500.0, 2, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            assessRation(rationAdequacyInput(records, screen.rationSlots, requirement, horse)));
}
BENCHMARK(BM_AdequacyRulesOnly)->Unit(benchmark::kMicrosecond);

} // namespace

// The application lives in main, so that it goes before Qt's own statics at exit.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppearance(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
