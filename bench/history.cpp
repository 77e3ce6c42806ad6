// Loading a horse with 1,000 saved rations (and 200 weights) beside loading one without any history: the
// store's reads alone, and the ration window's whole horse load (entry, stage, ration, grid, history
// panel) offscreen, without and with the repaint that follows it (there beside a horse with 20 rations,
// which fills the list as well).
#include "core/dates.h"
#include "core/horses/horseload.h"
#include "core/horses/rationhistory.h"
#include "core/horses/weightrecords.h"
#include "core/nutrition/rationtext.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "gui/ration/rationwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace tavolin;
using namespace tavolin::test;

namespace {

constexpr int kRations = 1000;
constexpr int kWeights = 200;

struct Stable {
    TempStore store;
    std::int64_t plain = 0;
    std::int64_t withHistory = 0;
    std::int64_t shortHistory = 0; // 20 saved rations: a full list on the screen, little to read
    Stable() {
        const std::string ration = formatRationText({{0, "6.5"}, {5, "2.25"}, {24, "0.1"}});
        Transaction transaction(store.db());
        plain = addHorse(store.db(), {.name = "새말", .number = "1", .ration = ration});
        withHistory = addHorse(store.db(), {.name = "오래된말", .number = "2", .ration = ration});
        shortHistory = addHorse(store.db(), {.name = "짧은말", .number = "3", .ration = ration});
        for (int i = 0; i < kRations + 20; ++i) {
            RationSnapshot s;
            s.stage = i % 6;
            s.stageLevel = i % 3;
            s.bodyWeightKg = 500 + i % 50;
            s.ageMonths = 60 + i / 30;
            s.feeds = {{"화본과 건초(티모시 등 중기 수확)", std::to_string(6 + i % 4) + ".5"},
                       {"귀리", "2.25"},
                       {"비타민·미량광물질 프리믹스(병용)", "0.1"}};
            s.costPerDay = 4000 + i;
            s.energyPercent = 95 + i % 20;
            s.proteinPercent = 110 + i % 30;
            saveRationWithHistory(store.db(), i < kRations ? withHistory : shortHistory, ration, s);
        }
        for (int i = 0; i < kWeights; ++i) {
            WeightRecord w;
            w.date = Date{std::chrono::sys_days{ymd(2020, 1, 1)} + std::chrono::days{i * 9}};
            w.weightKg = 520 + i % 17;
            addWeightRecord(store.db(), withHistory, w, false);
        }
        transaction.commit();
    }
};

Stable& stable() {
    static Stable instance;
    return instance;
}

void coreLoad(benchmark::State& state, bool history) {
    Database& db = stable().store.db();
    const std::int64_t id = history ? stable().withHistory : stable().plain;
    const std::vector<std::int64_t> keys = feedKeys(db);
    for (auto _ : state) {
        auto horse = loadHorse(db, id, ymd(2026, 12, 13));
        benchmark::DoNotOptimize(parseSavedRation(horse->savedRation, keys));
        benchmark::DoNotOptimize(rationHistory(db, id));
        benchmark::DoNotOptimize(weightRecords(db, id));
    }
}

void BM_CoreLoadHorseWithoutHistory(benchmark::State& state) {
    coreLoad(state, false);
}
BENCHMARK(BM_CoreLoadHorseWithoutHistory)->Unit(benchmark::kMicrosecond);

void BM_CoreLoadHorseWith1000Rations(benchmark::State& state) {
    coreLoad(state, true);
}
BENCHMARK(BM_CoreLoadHorseWith1000Rations)->Unit(benchmark::kMicrosecond);

// `events`: the window's pending events run after each load as well (layout and repaint: the visible rows
// of the list, the chart), as they would before the user sees the horse.
void windowLoad(benchmark::State& state, const QString& key, bool events) {
    RationWindow window(stable().store.db());
    window.resize(1600, 900);
    window.show();
    window.firstDisplay();
    for (auto _ : state) {
        window.searchFor(key);
        if (events)
            QApplication::processEvents();
        if (!window.loadedHorseId())
            state.SkipWithError("not loaded");
    }
}

void BM_WindowLoadHorseWithoutHistory(benchmark::State& state) {
    windowLoad(state, QStringLiteral("새말"), false);
}
BENCHMARK(BM_WindowLoadHorseWithoutHistory)->Unit(benchmark::kMillisecond);

void BM_WindowLoadHorseWith1000Rations(benchmark::State& state) {
    windowLoad(state, QStringLiteral("오래된말"), false);
}
BENCHMARK(BM_WindowLoadHorseWith1000Rations)->Unit(benchmark::kMillisecond);

void BM_WindowLoadAndShowWithoutHistory(benchmark::State& state) {
    windowLoad(state, QStringLiteral("새말"), true);
}
BENCHMARK(BM_WindowLoadAndShowWithoutHistory)->Unit(benchmark::kMillisecond);

void BM_WindowLoadAndShowWith20Rations(benchmark::State& state) {
    windowLoad(state, QStringLiteral("짧은말"), true);
}
BENCHMARK(BM_WindowLoadAndShowWith20Rations)->Unit(benchmark::kMillisecond);

void BM_WindowLoadAndShowWith1000Rations(benchmark::State& state) {
    windowLoad(state, QStringLiteral("오래된말"), true);
}
BENCHMARK(BM_WindowLoadAndShowWith1000Rations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
