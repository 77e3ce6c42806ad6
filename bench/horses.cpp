// A stable of 10,000 horses: the horse list, a search by name and by number, and loading one horse with a
// 15-feed ration, each beside a bare SQLite read of the same rows.
#include "core/dates.h"
#include "core/horses/horseload.h"
#include "core/horses/horselookup.h"
#include "core/nutrition/rationtext.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "support/testsupport.h"

#include <benchmark/benchmark.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

constexpr int kHorses = 10000;

struct Stable {
    TempStore store;
    std::int64_t lastId = 0;
    Stable() {
        std::vector<RationEntry> ration;
        for (int i = 0; i < 15; ++i)
            ration.push_back({i, std::to_string(i) + ".5"});
        Transaction transaction(store.db());
        for (int i = 0; i < kHorses; ++i) {
            HorseRow horse;
            horse.name = "말" + std::to_string(i);
            horse.number = std::to_string(i + 1);
            horse.birth = "2015-03-12";
            horse.status = i % 6;
            horse.ration = formatRationText(ration);
            lastId = addHorse(store.db(), horse);
        }
        transaction.commit();
    }
};

Stable& stable() {
    static Stable instance;
    return instance;
}

void BM_HorseList(benchmark::State& state) {
    Database& db = stable().store.db();
    for (auto _ : state)
        benchmark::DoNotOptimize(horseList(db));
}
BENCHMARK(BM_HorseList)->Unit(benchmark::kMillisecond);

void BM_BareReadOfNamesAndNumbers(benchmark::State& state) {
    Database& db = stable().store.db();
    for (auto _ : state) {
        Statement select = db.prepare("SELECT \"번호\", \"마명\", \"마번\" FROM \"개체\" ORDER BY \"번호\"");
        std::vector<std::pair<std::int64_t, std::string>> rows;
        while (select.step())
            rows.emplace_back(toInt(select.column(0)), toText(select.column(1)));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareReadOfNamesAndNumbers)->Unit(benchmark::kMillisecond);

void BM_SearchByName(benchmark::State& state) {
    Database& db = stable().store.db();
    for (auto _ : state)
        benchmark::DoNotOptimize(findHorses(db, "말9876"));
}
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMicrosecond);

void BM_SearchByNumber(benchmark::State& state) {
    Database& db = stable().store.db();
    for (auto _ : state)
        benchmark::DoNotOptimize(findHorses(db, "9876"));
}
BENCHMARK(BM_SearchByNumber)->Unit(benchmark::kMicrosecond);

void BM_BareSearchByName(benchmark::State& state) {
    Database& db = stable().store.db();
    for (auto _ : state) {
        Statement select = db.prepare("SELECT \"번호\" FROM \"개체\" WHERE \"마명\" = ?1 ORDER BY \"번호\"");
        select.bind(1, std::string("말9876"));
        std::vector<std::int64_t> ids;
        while (select.step())
            ids.push_back(toInt(select.column(0)));
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_BareSearchByName)->Unit(benchmark::kMicrosecond);

void BM_LoadHorseWithRation(benchmark::State& state) {
    Database& db = stable().store.db();
    const std::int64_t id = stable().lastId;
    // The ration window holds the catalogue's keys while it is open.
    const std::vector<std::int64_t> keys = feedKeys(db);
    for (auto _ : state) {
        auto horse = loadHorse(db, id, ymd(2026, 12, 13));
        benchmark::DoNotOptimize(parseSavedRation(horse->savedRation, keys));
    }
}
BENCHMARK(BM_LoadHorseWithRation)->Unit(benchmark::kMicrosecond);

void BM_BareReadOfOneHorse(benchmark::State& state) {
    Database& db = stable().store.db();
    const std::int64_t id = stable().lastId;
    for (auto _ : state) {
        Statement select = db.prepare("SELECT * FROM \"개체\" WHERE \"번호\" = ?1");
        select.bind(1, id);
        std::vector<Value> values;
        if (select.step())
            for (int i = 0; i < select.columnCount(); ++i)
                values.push_back(select.column(i));
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_BareReadOfOneHorse)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
