// The feed nutrient report of a full catalogue (1,001 feeds) written as PDF.
#include "gui/reports/feedreport.h"
#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "gui/app/appearance.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_feedreport";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static const bool styled = (applyAppearance(app), true);
    (void)styled;
    return app;
}

// Fills the catalogue up to `feeds` records with long names and large values.
void fillCatalogue(Database& db, int feeds) {
    Transaction transaction(db);
    Statement count = db.prepare("SELECT count(*) FROM \"사료\"");
    count.step();
    const auto existing = static_cast<int>(toInt(count.column(0)));
    for (int i = existing; i < feeds; ++i) {
        const long long row = addFeed(db, "시험 사료 " + std::to_string(i) + " (배합, 고단백)", 1 + i % 3);
        for (std::size_t n = 0; n < kCatalogueNutrients.size(); ++n) {
            Statement update =
                db.prepare("UPDATE \"사료\" SET " + quoteIdentifier(kCatalogueNutrients[n].column) +
                           " = ?1 WHERE \"번호\" = ?2");
            update.bind(1, static_cast<double>(i) * 137.25 + static_cast<double>(n))
                .bind(2, std::int64_t{row});
            update.step();
        }
    }
    transaction.commit();
}

void BM_FeedReportPdf(benchmark::State& state) {
    application();
    TempStore store;
    fillCatalogue(store.db(), static_cast<int>(state.range(0)));
    TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("feeds.pdf"));
    for (auto _ : state) {
        QString error;
        if (!exportFeedReportPdf(store.db(), pdf, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FeedReportPdf)->Arg(1001)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
