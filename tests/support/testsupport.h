#pragma once

#include "core/dates.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {
class Database;
}

namespace tavolin::test {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Fixes today's date for the lifetime of the object.
class FixedToday {
public:
    explicit FixedToday(const Date& date);
    FixedToday(int year, int month, int day);
    ~FixedToday();
};

Date ymd(int year, int month, int day);

enum class Engine { Sqlite, Postgres };

// A new stable with the schema, the delivered catalogue and the help: a data file in its own temporary
// folder, or a database of its own on the test server (PgCluster::shared(); check that it runs first).
class TempStore {
public:
    explicit TempStore(Engine engine = Engine::Sqlite);
    ~TempStore();
    Database& db() { return *m_db; }
    // The data file's path or the server database's URI, as openStore() takes it.
    const std::string& location() const { return m_location; }
    // The data file (a stable on a file only).
    const std::string& path() const { return m_location; }
    // Closes the connection (for tests that reopen the stable).
    void close();
    // Closes the connection and opens the stable again as the program does.
    void reopen();

private:
    TempDir m_dir;
    std::string m_location;
    std::unique_ptr<Database> m_db;
};

// Adds a horse with the given columns and returns its 번호.
struct HorseRow {
    std::string name;
    std::string number; // empty: stored without a number
    int breed = 3;
    // 생년월일; left empty, the first day of the month that gives `ageMonths` today (the program counts the
    // age from it), or 2015-01-01 without an age.
    std::string birth;
    int ageMonths = 0; // 월령 as stored
    int status = 0;
    bool pregnancyAttempt = false;
    std::string breeding = "9999-01-01";
    std::string foaling = "9999-01-01";
    std::string weaning = "9999-01-01";
    // The saved ration, feeds by their position in the catalogue ("0/5;3/2.5;"); stored by key. Entries
    // that name no feed or cannot be read are not stored.
    std::string ration;
};
long long addHorse(Database& db, const HorseRow& horse);

// The catalogue's feed keys in catalogue order, as the ration window holds them.
std::vector<std::int64_t> feedKeys(Database& db);
// A ration text with feeds by catalogue position turned into one by key, as the store takes it.
std::string keyedRation(Database& db, std::string_view positions);
// The saved ration of horse `id` with its feeds by catalogue position ("0/5;3/2.5;"; "" when none,
// "<none>" when there is no such horse).
std::string rationPositions(Database& db, std::int64_t id);

// One column of the horse `id` as text; "<none>" when there is no such horse.
std::string horseColumn(Database& db, std::int64_t id, const char* name);

// A trigger `name` that refuses every row `event` ("INSERT", "UPDATE" or "DELETE") would write to
// `table`, as a write the engine fails half-way; dropRefusal() takes it away again.
void refuseWrites(Database& db, const std::string& name, const std::string& event, const std::string& table);
void dropRefusal(Database& db, const std::string& name, const std::string& table);

// Adds a feed (not protected unless `fixed`) and returns its key.
long long addFeed(Database& db, const std::string& name, int kind, double firstNutrient = 0.0,
                  bool fixed = false);

// The benchmarks' stable at scale. Made-up feeds "시험사료 N" (every kind, dry matter, starch, a price on
// two in three, one in five with a value not analysed) after the delivered ones, up to `size` records.
// Returns how many records there were before (the first made-up feed's number).
int fillCatalogueTo(Database& db, int size);
// `count` horses "말N" numbered from 1: one in three born 2024, the rest 2012, every stage in turn
// (the lactating ones foaled 2026-10-01), each with the same three-feed ration.
void addSampleHorses(Database& db, int count);

} // namespace tavolin::test
