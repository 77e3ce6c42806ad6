#pragma once
// One store test body on both engines: a data file and a database on the throw-away server.
//
//     class HorseStore : public StoreTest {};
//     TEST_P(HorseStore, ...) { ... db() ... }
//     INSTANTIATE_TEST_SUITE_P(, HorseStore, bothEngines(), engineName);

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tavolin::test {

// "File" or "Server": the last part of the test's name, and the parameter as GoogleTest prints it.
std::string engineName(const ::testing::TestParamInfo<Engine>& info);
void PrintTo(Engine engine, std::ostream* out);

inline auto bothEngines() {
    return ::testing::Values(Engine::Sqlite, Engine::Postgres);
}

// A test with a new stable of its own on the engine of its parameter; skipped when no server can be run.
class StoreTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    TempStore& store() { return *m_store; }
    Database& db() { return m_store->db(); }
    bool onServer() const { return GetParam() == Engine::Postgres; }

private:
    std::optional<TempStore> m_store;
};

} // namespace tavolin::test
