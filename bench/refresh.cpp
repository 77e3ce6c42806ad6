// Start-up refresh of a large stable on a day the calendar moves nobody (the first iteration moves the
// horses the generator made inconsistent; every later one only reads), beside a bare SQLite read of the
// same columns of the same rows.
#include "core/store/refresh.h"
#include "core/dates.h"
#include "core/store/database.h"
#include "support/testsupport.h"

#include <benchmark/benchmark.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

void fillStable(Database& db, int horses) {
    Transaction transaction(db);
    for (int i = 0; i < horses; ++i) {
        HorseRow horse;
        horse.name = "말" + std::to_string(i);
        horse.number = std::to_string(i + 1);
        horse.birth = (i % 3 == 0) ? "2024-06-15" : "2012-03-01";
        horse.status = i % 6;
        horse.foaling = (i % 6 == 4) ? "2026-10-01" : "9999-01-01";
        addHorse(db, horse);
    }
    transaction.commit();
}

void BM_RefreshHorseAges(benchmark::State& state) {
    TempStore store;
    fillStable(store.db(), static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(refreshHorseAges(store.db(), ymd(2026, 12, 13)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefreshHorseAges)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BareSqliteRead(benchmark::State& state) {
    TempStore store;
    fillStable(store.db(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Statement select =
            store.db().prepare("SELECT \"번호\", \"생년월일\", \"말상태\", \"분만일\", "
                               "\"사양단계\", \"마명\", \"마번\" FROM \"개체\" ORDER BY \"번호\"");
        std::size_t bytes = 0;
        while (select.step())
            bytes += toText(select.column(1)).size() + toText(select.column(3)).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareSqliteRead)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
