/*
 * Names the engine parameter in test names and printed output, and gives each store test a fresh
 * store.
 */
#include "support/engines.h"

#include "support/pgcluster.h"

namespace tavolin::test {

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "File" : "Server";
}

void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::Sqlite ? "File" : "Server");
}

void StoreTest::SetUp() {
    std::string whyNot;
    // GTEST_SKIP returns from SetUp here, leaving m_store empty, and the test body is not run.
    if (GetParam() == Engine::Postgres && !PgCluster::shared(whyNot))
        GTEST_SKIP() << whyNot;
    m_store.emplace(GetParam());
}

} // namespace tavolin::test
