// A stable on a PostgreSQL server beside the same stable in a data file, in the same run: loading one horse
// with a 15-feed ration, and 마사 현황 of 10,000 horses (read, computed, filled and sorted by 마명) beside a
// bare libpq read of the same rows (the horses' columns and their ration rows, every value fetched as
// text). The server is the benchmark's own throw-away cluster on a Unix socket (no TCP); without the
// server programs the server cases are skipped.
#include "core/dates.h"
#include "core/horses/horseload.h"
#include "core/nutrition/rationtext.h"
#include "core/store/copystable.h"
#include "core/store/database.h"
#include "core/store/schema.h"
#include "gui/stable/stablemodel.h"
#include "gui/stable/stablewindow.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

using namespace tavolin;
using namespace tavolin::test;

namespace {

const Date kToday = ymd(2026, 12, 13);
constexpr int kHorses = 10000;

// 10,000 horses, each a different 15 of the delivered feeds; the file, and the same stable copied to the
// server as --copy-data copies it.
struct Stables {
    TempStore file;
    std::string serverUri;
    std::unique_ptr<Database> server;
    std::int64_t lastId = 0;
    std::string whyNoServer;

    Stables() {
        {
            Transaction transaction(file.db());
            for (int i = 0; i < kHorses; ++i) {
                std::vector<RationEntry> ration;
                for (int k = 0; k < 15; ++k)
                    ration.push_back({(i + k) % 25, std::to_string(1 + (i + k) % 7) + ".5"});
                std::sort(ration.begin(), ration.end(),
                          [](const RationEntry& a, const RationEntry& b) { return a.index < b.index; });
                HorseRow horse;
                horse.name = "말" + std::to_string(i % 3000);
                horse.number = std::to_string(i + 1);
                horse.birth = "2015-03-12";
                horse.status = i % 6;
                horse.ration = formatRationText(ration);
                lastId = addHorse(file.db(), horse);
            }
            transaction.commit();
        }
        PgCluster* cluster = PgCluster::shared(whyNoServer);
        if (!cluster)
            return;
        serverUri = cluster->createDatabase();
        createServerStable(serverUri);
        server = openStore(serverUri);
        copyStable(file.db(), *server);
    }
};

Stables& stables() {
    static Stables instance;
    return instance;
}

// The file's database for range 0, the server's for range 1; nullptr (and the case skipped) without one.
Database* database(benchmark::State& state) {
    if (state.range(0) == 0)
        return &stables().file.db();
    if (!stables().server)
        state.SkipWithError(("no server: " + stables().whyNoServer).c_str());
    return stables().server.get();
}

void BM_LoadHorseWithRation(benchmark::State& state) {
    Database* db = database(state);
    if (!db)
        return;
    const std::vector<std::int64_t> keys = feedKeys(*db);
    for (auto _ : state) {
        auto horse = loadHorse(*db, stables().lastId, kToday);
        benchmark::DoNotOptimize(parseSavedRation(horse->savedRation, keys));
    }
}
BENCHMARK(BM_LoadHorseWithRation)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OverviewRefreshByName(benchmark::State& state) {
    Database* db = database(state);
    if (!db)
        return;
    StableWindow window(*db);
    window.table()->sortByColumn(StableOverviewModel::Name, Qt::AscendingOrder);
    for (auto _ : state) {
        window.refresh();
        benchmark::DoNotOptimize(window.filter()->rowCount());
    }
    state.counters["horses"] = static_cast<double>(window.model()->rowCount());
}
BENCHMARK(BM_OverviewRefreshByName)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick: libpq alone, the same rows the overview reads, each value copied out as text.
void BM_BareLibpqReadOfTheSameRows(benchmark::State& state) {
    if (!stables().server) {
        state.SkipWithError(("no server: " + stables().whyNoServer).c_str());
        return;
    }
    PGconn* connection = PQconnectdb(stables().serverUri.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(connection));
        PQfinish(connection);
        return;
    }
    const char* const queries[] = {
        "SELECT \"마명\", \"마번\", \"월령\", \"말종류\", \"생년월일\", \"말상태\", \"임신시도\", "
        "\"종부일1\", "
        "\"분만일\", \"이유일\", \"체중\", \"급여횟수\", \"성별\", \"번호\", \"사양단계\", \"사양수준\", "
        "\"마방\" "
        "FROM \"개체\"",
        "SELECT \"개체\", \"사료\", \"투입량\" FROM \"사양구성\" ORDER BY \"개체\", \"순서\""};
    for (auto _ : state) {
        std::vector<std::string> values;
        for (const char* query : queries) {
            PGresult* result = PQexec(connection, query);
            const int rows = PQntuples(result);
            const int columns = PQnfields(result);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    values.emplace_back(PQgetvalue(result, r, c), PQgetlength(result, r, c));
            PQclear(result);
        }
        benchmark::DoNotOptimize(values);
    }
    PQfinish(connection);
}
BENCHMARK(BM_BareLibpqReadOfTheSameRows)->Unit(benchmark::kMillisecond)->UseRealTime();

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
