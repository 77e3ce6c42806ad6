// The whole stable: what the user waits for when 마사 현황 is chosen (every horse read, computed, put in
// the table and sorted as the window sorts it: by 마명, or by another column the user clicked) at 1,000,
// 10,000 and 100,000 horses with 15-feed rations, beside a bare SQLite read of the same rows (horses and
// ration rows) in the same run; the barn sheet of 1,000 horses to PDF.
#include "core/horses/horseload.h"
#include "core/nutrition/rationtext.h"
#include "core/stable/stableoverview.h"
#include "core/store/database.h"
#include "gui/reports/stablereports.h"
#include "gui/stable/stablemodel.h"
#include "gui/stable/stablewindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <memory>

using namespace tavolin;
using namespace tavolin::test;

namespace {

const Date kToday = ymd(2026, 12, 13);

// Korean names of two or three syllables, many of them borne by several horses, as in a real stable.
std::string horseName(int i) {
    static const char* const syllables[] = {"한", "라", "백", "두", "천", "마", "금", "별", "바", "람",
                                            "구", "름", "달", "빛", "솔", "새", "온", "누", "리"};
    constexpr int n = static_cast<int>(std::size(syllables));
    std::string name = std::string(syllables[i % n]) + syllables[(i / n) % n];
    if (i % 3 != 0)
        name += syllables[(i / (n * n)) % n];
    return name;
}

struct Stable {
    TempStore store;
    explicit Stable(int horses) {
        // Every horse a different 15 of the 25 delivered feeds, amounts varying; one horse in four weighed
        // every quarter over the last year; stalls in rows A to H.
        Transaction transaction(store.db());
        for (int i = 0; i < horses; ++i) {
            std::vector<RationEntry> ration;
            for (int k = 0; k < 15; ++k)
                ration.push_back(
                    {(i + k) % 25, std::to_string(1 + (i + k) % 7) + "." + std::to_string(k % 10)});
            std::sort(ration.begin(), ration.end(),
                      [](const RationEntry& a, const RationEntry& b) { return a.index < b.index; });
            HorseRow horse;
            horse.name = horseName(i);
            horse.number = std::to_string(i + 1);
            horse.birth = "2015-03-12";
            horse.ageMonths = 20 + i % 200;
            horse.status = i % 6;
            horse.ration = formatRationText(ration);
            addHorse(store.db(), horse);
        }
        store.db().prepare("UPDATE \"사료\" SET \"단가\" = 500 + \"번호\"").step();
        store.db()
            .prepare(
                "UPDATE \"개체\" SET \"마방\" = char(65 + \"번호\" % 8) || '-' || (\"번호\" / 8 % 200 + 1)")
            .step();
        Statement weigh = store.db().prepare(
            "INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\", \"방법\") "
            "SELECT \"번호\", ?1, 450 + \"번호\" % 100, 0 FROM \"개체\" WHERE \"번호\" % 4 = 0");
        for (const char* date : {"2026-01-20", "2026-04-20", "2026-07-20", "2026-10-20"}) {
            weigh.reset();
            weigh.bind(1, std::string(date));
            weigh.step();
        }
        transaction.commit();
    }
};

Stable& stable(int horses) {
    static std::map<int, std::unique_ptr<Stable>> stables;
    auto& instance = stables[horses];
    if (!instance)
        instance = std::make_unique<Stable>(horses);
    return *instance;
}

// CPU time of the whole process so far, every thread counted.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// StableWindow::refresh as the window runs it when chosen: read, rules, table filled and sorted.
void refreshSortedBy(benchmark::State& state, int column) {
    Database& db = stable(static_cast<int>(state.range(0))).store.db();
    StableWindow window(db);
    window.table()->sortByColumn(column, Qt::AscendingOrder);
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        window.refresh();
        benchmark::DoNotOptimize(window.filter()->rowCount());
    }
    state.counters["horses"] = static_cast<double>(window.model()->rowCount());
    // The work of every thread, which on a busy machine is what the wall time waits for.
    state.counters["cpu_all_threads_ms"] =
        (processCpuMs() - cpuBefore) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// By 마명, the window's own order.
void BM_OverviewRefreshByName(benchmark::State& state) {
    refreshSortedBy(state, StableOverviewModel::Name);
}
BENCHMARK(BM_OverviewRefreshByName)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// By 사양단계: text with many horses alike.
void BM_OverviewRefreshByStage(benchmark::State& state) {
    refreshSortedBy(state, StableOverviewModel::Stage);
}
BENCHMARK(BM_OverviewRefreshByStage)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rows the overview reads, read and kept, nothing computed: the horses' columns and the rows of their
// saved rations.
void BM_BareReadOfTheSameRows(benchmark::State& state) {
    Database& db = stable(static_cast<int>(state.range(0))).store.db();
    for (auto _ : state) {
        Statement select = db.prepare(
            "SELECT \"마명\", \"마번\", \"월령\", \"말종류\", \"생년월일\", \"말상태\", \"임신시도\", "
            "\"종부일1\", \"분만일\", \"이유일\", \"체중\", \"급여횟수\", \"성별\", \"번호\", "
            "\"사양단계\", \"사양수준\", \"마방\" FROM \"개체\"");
        std::vector<std::vector<Value>> rows;
        while (select.step()) {
            std::vector<Value> row;
            row.reserve(17);
            for (int c = 0; c < 17; ++c)
                row.push_back(select.column(c));
            rows.push_back(std::move(row));
        }
        Statement rations = db.prepare("SELECT \"개체\", \"사료\", \"투입량\" FROM \"사양구성\"");
        std::vector<std::array<Value, 3>> rationRows;
        while (rations.step())
            rationRows.push_back({rations.column(0), rations.column(1), rations.column(2)});
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(rationRows);
    }
}
BENCHMARK(BM_BareReadOfTheSameRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Only the reading of the horses as the overview reads them (no requirement, supply or adequacy).
void BM_LoadAllHorses(benchmark::State& state) {
    Database& db = stable(static_cast<int>(state.range(0))).store.db();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadAllHorses(db, kToday));
}
BENCHMARK(BM_LoadAllHorses)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarnSheetOf1000HorsesToPdf(benchmark::State& state) {
    std::vector<OverviewRow> rows = computeStableOverview(stable(1000).store.db(), kToday);
    const QString path = QDir::temp().filePath(QStringLiteral("tavolin-bench-barnsheet.pdf"));
    for (auto _ : state) {
        QString error;
        if (!exportBarnSheetPdf(rows, path, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    QFile::remove(path);
}
BENCHMARK(BM_BarnSheetOf1000HorsesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const FixedToday today(kToday);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
