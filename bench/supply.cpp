// One supply computation of a 15-feed ration over a catalogue of 1,001 feeds, beside a bare SQLite read
// of the same table.
#include "core/nutrition/supply.h"
#include "core/nutrition/nutrients.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "support/testsupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tavolin;
using namespace tavolin::test;

namespace {

constexpr int kCatalogueSize = 1001;

// The delivered catalogue filled up to 1,001 feeds with made-up contents.
struct Catalogue {
    TempStore store;
    std::vector<RationSlot> slots;

    Catalogue() {
        Database& db = store.db();
        Transaction transaction(db);
        Statement count = db.prepare("SELECT COUNT(*) FROM \"사료\"");
        count.step();
        const int delivered = static_cast<int>(toInt(count.column(0)));
        std::string sql = "INSERT INTO \"사료\" (\"사료명\", \"사료종류\"";
        for (const auto& n : kCatalogueNutrients)
            sql += ", " + quoteIdentifier(n.column);
        sql += ") VALUES (?1, 2";
        for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
            sql += ", ?" + std::to_string(i + 2);
        sql += ")";
        Statement insert = db.prepare(sql);
        for (int i = delivered; i < kCatalogueSize; ++i) {
            insert.reset();
            insert.bind(1, "시험사료 " + std::to_string(i));
            for (std::size_t j = 0; j < kCatalogueNutrients.size(); ++j)
                insert.bind(static_cast<int>(j) + 2,
                            0.5 * static_cast<double>(i % 17) + static_cast<double>(j));
            insert.step();
        }
        transaction.commit();
        // Fifteen feeds spread over the table, the pasture among them.
        slots.push_back({std::string(kPastureFeedName), "11.60"});
        for (int k = 1; k < 15; ++k)
            slots.push_back({"시험사료 " + std::to_string(delivered + k * 60), "2.5"});
    }
};

void BM_ComputeSupply(benchmark::State& state) {
    Catalogue catalogue;
    NutrientVector requirement{};
    requirement[0] = 11.6;
    for (auto _ : state)
        benchmark::DoNotOptimize(computeRationSupply(catalogue.store.db(), catalogue.slots, requirement));
    state.SetItemsProcessed(state.iterations() * kCatalogueSize);
}
BENCHMARK(BM_ComputeSupply)->Unit(benchmark::kMicrosecond);

// The same statement prepared and stepped through with SQLite's own calls, every column read.
void BM_BareSqliteRead(benchmark::State& state) {
    Catalogue catalogue;
    sqlite3* db = sqliteHandle(catalogue.store.db());
    const std::string& sql = feedContentsQuery();
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        double sum = 0.0;
        std::size_t nameBytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            nameBytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            for (int column = 1; column <= static_cast<int>(kCatalogueNutrients.size()); ++column)
                sum += sqlite3_column_double(statement, column);
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(nameBytes);
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueSize);
}
BENCHMARK(BM_BareSqliteRead)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
