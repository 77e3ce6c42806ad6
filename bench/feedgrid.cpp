// The feed window's grid pass over a large catalogue, beside a bare SQLite read of the same table.
#include "core/feeds/feedcatalogue.h"
#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "gui/app/appearance.h"
#include "gui/feeds/feedwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>

using namespace tavolin;
using namespace tavolin::test;

namespace {

constexpr int kFeeds = 1001;

// 1,001 feeds: the delivered 25 and 976 more with every nutrient set.
void fillCatalogue(Database& db, int feeds) {
    std::string columns = "\"사료명\", \"사료종류\"";
    std::string params = "?1, ?2";
    for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i) {
        columns += ", " + quoteIdentifier(kCatalogueNutrients[i].column);
        params += ", ?" + std::to_string(i + 3);
    }
    Transaction transaction(db);
    Statement insert = db.prepare("INSERT INTO \"사료\" (" + columns + ") VALUES (" + params + ")");
    const int existing = static_cast<int>(readFeedCatalogue(db).size());
    for (int n = existing; n < feeds; ++n) {
        insert.reset();
        insert.bind(1, "사료 " + std::to_string(n)).bind(2, std::int64_t{n % 4});
        for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
            insert.bind(static_cast<int>(i + 3), n * 13.37 + static_cast<double>(i) * 1000.125);
        insert.step();
    }
    transaction.commit();
}

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_feedgrid";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static const bool styled = (applyAppearance(app), true);
    (void)styled;
    return app;
}

struct Window {
    TempStore store;
    std::unique_ptr<FeedWindow> window;
    explicit Window(bool shown) {
        application();
        fillCatalogue(store.db(), kFeeds);
        window = std::make_unique<FeedWindow>(store.db());
        window->resize(1400, 900);
        if (shown)
            window->show();
        window->firstDisplay();
        window->activate();
    }
};

// The pass as every command ends: read the table, look the search box up, sort by kind, reset the grid.
void BM_FillFeedGrid(benchmark::State& state) {
    Window w(false);
    w.window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("사료 500"));
    for (auto _ : state)
        w.window->fillFeedGrid();
    state.SetItemsProcessed(state.iterations() * kFeeds);
}
BENCHMARK(BM_FillFeedGrid)->Unit(benchmark::kMillisecond);

// The same pass on a shown window, with the grid drawn afterwards (visible rows and heading).
void BM_FillFeedGridAndPaint(benchmark::State& state) {
    Window w(true);
    auto* grid = w.window->findChild<QTableView*>(QStringLiteral("f"));
    for (auto _ : state) {
        w.window->fillFeedGrid();
        benchmark::DoNotOptimize(grid->grab()); // renders the visible rows and the heading
    }
    state.SetItemsProcessed(state.iterations() * kFeeds);
}
BENCHMARK(BM_FillFeedGridAndPaint)->Unit(benchmark::kMillisecond);

// Reading every column of every feed with one prepared statement, and nothing else.
void BM_BareSqliteRead(benchmark::State& state) {
    TempStore store;
    fillCatalogue(store.db(), kFeeds);
    for (auto _ : state) {
        Statement select = store.db().prepare("SELECT * FROM \"사료\" ORDER BY \"번호\"");
        double sum = 0;
        int rows = 0;
        while (select.step()) {
            for (int c = 0; c < select.columnCount(); ++c)
                benchmark::DoNotOptimize(select.column(c));
            sum += toDouble(select.column(2));
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kFeeds);
}
BENCHMARK(BM_BareSqliteRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
