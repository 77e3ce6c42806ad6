#include "support/testsupport.h"
#include "support/pgcluster.h"

#include "core/clock.h"
#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationtext.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/rations.h"
#include "core/store/schema.h"
#include "core/store/tables.h"

#include <limits>
#include <random>
#include <stdexcept>

namespace tavolin::test {

TempDir::TempDir() {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        m_path = base / ("tavolin-test-" + std::to_string(device()));
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

Date ymd(int year, int month, int day) {
    return Date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                std::chrono::day{static_cast<unsigned>(day)}};
}

FixedToday::FixedToday(const Date& date) {
    setToday(date);
}

FixedToday::FixedToday(int year, int month, int day) : FixedToday(ymd(year, month, day)) {}

FixedToday::~FixedToday() {
    setToday(std::nullopt);
}

TempStore::TempStore(Engine engine) {
    if (engine == Engine::Sqlite) {
        m_location = m_dir.file("horse.db");
    } else {
        std::string whyNot;
        PgCluster* cluster = PgCluster::shared(whyNot);
        if (!cluster)
            throw std::runtime_error(whyNot);
        m_location = cluster->createStable();
    }
    m_db = openStore(m_location);
}

TempStore::~TempStore() = default;

void TempStore::close() {
    m_db.reset();
}

void TempStore::reopen() {
    m_db.reset();
    m_db = openStore(m_location);
}

long long addHorse(Database& db, const HorseRow& horse) {
    Statement insert = db.prepare("INSERT INTO \"개체\" (\"마명\", \"마번\", \"말종류\", \"생년월일\", "
                                  "\"월령\", \"말상태\", \"임신시도\", "
                                  "\"종부일1\", \"분만일\", \"이유일\") VALUES (?1, ?2, ?3, "
                                  "?4, ?5, ?6, ?7, ?8, ?9, ?10) RETURNING \"번호\"");
    insert.bind(1, horse.name);
    if (horse.number.empty())
        insert.bind(2, std::monostate{});
    else
        insert.bind(2, horse.number); // 마번 is text, kept as typed
    std::string birth = horse.birth;
    if (birth.empty() && horse.ageMonths > 0) {
        // Born this month is month 1.
        const auto month = std::chrono::year_month(today().year(), today().month()) -
                           std::chrono::months(horse.ageMonths - 1);
        birth = formatIsoDate(month / std::chrono::day(1));
    } else if (birth.empty()) {
        birth = "2015-01-01";
    }
    insert.bind(3, std::int64_t{horse.breed}).bind(4, birth).bind(5, std::int64_t{horse.ageMonths});
    insert.bind(6, std::int64_t{horse.status}).bind(7, std::int64_t{horse.pregnancyAttempt ? 1 : 0});
    insert.bind(8, horse.breeding).bind(9, horse.foaling).bind(10, horse.weaning);
    const std::int64_t id = toInt(insert.runReturning());
    if (!horse.ration.empty())
        writeSavedRation(db, id, keyedRation(db, horse.ration));
    return id;
}

std::vector<std::int64_t> feedKeys(Database& db) {
    std::vector<std::int64_t> keys;
    for (const auto& item : readFeedList(db))
        keys.push_back(item.key);
    return keys;
}

std::string keyedRation(Database& db, std::string_view positions) {
    const ParsedRation parsed = parseRationText(positions, std::numeric_limits<int>::max());
    return formatSavedRation(parsed.entries, feedKeys(db));
}

std::string rationPositions(Database& db, std::int64_t id) {
    const auto horse = readHorseRecord(db, id);
    if (!horse)
        return "<none>";
    return formatRationText(parseSavedRation(horse->savedRation, feedKeys(db)).entries);
}

int fillCatalogueTo(Database& db, int size) {
    Transaction transaction(db);
    Statement count = db.prepare("SELECT COUNT(*) FROM \"사료\"");
    count.step();
    const int delivered = static_cast<int>(toInt(count.column(0)));
    std::string sql =
        "INSERT INTO \"사료\" (\"사료명\", \"사료종류\", \"건물\", \"전분\", \"단가\", \"미분석\"";
    for (const auto& n : kCatalogueNutrients)
        sql += ", " + quoteIdentifier(n.column);
    sql += ") VALUES (?1, ?2, ?3, ?4, ?5, ?6";
    for (std::size_t i = 0; i < kCatalogueNutrients.size(); ++i)
        sql += ", ?" + std::to_string(i + 7);
    sql += ")";
    Statement insert = db.prepare(sql);
    for (int i = delivered; i < size; ++i) {
        insert.reset();
        insert.bind(1, "시험사료 " + std::to_string(i)).bind(2, std::int64_t{1 + i % 3});
        insert.bind(3, 85.0 + i % 10).bind(4, 10.0 * (i % 40));
        if (i % 3 != 0)
            insert.bind(5, 300.0 + i % 500);
        insert.bind(6, std::string(i % 5 == 0 ? "i" : ""));
        for (std::size_t j = 0; j < kCatalogueNutrients.size(); ++j)
            insert.bind(static_cast<int>(j) + 7, 0.5 * static_cast<double>(i % 17) + static_cast<double>(j));
        insert.step();
    }
    transaction.commit();
    return delivered;
}

void addSampleHorses(Database& db, int count) {
    Transaction transaction(db);
    const std::string ration = keyedRation(db, "0/5;3/2.5;7/1;");
    for (int i = 0; i < count; ++i) {
        const auto id = addHorse(db, {.name = "말" + std::to_string(i),
                                      .number = std::to_string(i + 1),
                                      .birth = (i % 3 == 0) ? "2024-06-15" : "2012-03-01",
                                      .status = i % 6,
                                      .foaling = (i % 6 == 4) ? "2026-10-01" : "9999-01-01"});
        writeSavedRation(db, id, ration);
    }
    transaction.commit();
}

long long addFeed(Database& db, const std::string& name, int kind, double firstNutrient, bool fixed) {
    Statement insert = db.prepare(
        "INSERT INTO \"사료\" (\"사료명\", \"사료종류\", \"가에너지\", \"고정\") VALUES (?1, ?2, ?3, ?4) "
        "RETURNING \"번호\"");
    insert.bind(1, name)
        .bind(2, std::int64_t{kind})
        .bind(3, firstNutrient)
        .bind(4, std::int64_t{fixed ? 1 : 0});
    return toInt(insert.runReturning());
}

void refuseWrites(Database& db, const std::string& name, const std::string& event, const std::string& table) {
    const std::string trigger = quoteIdentifier(name);
    if (db.dialect() == SqlDialect::Sqlite) {
        db.exec("CREATE TRIGGER " + trigger + " BEFORE " + event + " ON " + quoteIdentifier(table) +
                " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        return;
    }
    db.exec("CREATE FUNCTION " + trigger +
            "() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$");
    db.exec("CREATE TRIGGER " + trigger + " BEFORE " + event + " ON " + quoteIdentifier(table) +
            " FOR EACH ROW EXECUTE FUNCTION " + trigger + "()");
}

void dropRefusal(Database& db, const std::string& name, const std::string& table) {
    const std::string trigger = quoteIdentifier(name);
    if (db.dialect() == SqlDialect::Sqlite) {
        db.exec("DROP TRIGGER " + trigger);
        return;
    }
    db.exec("DROP TRIGGER " + trigger + " ON " + quoteIdentifier(table));
    db.exec("DROP FUNCTION " + trigger + "()");
}

std::string horseColumn(Database& db, std::int64_t id, const char* name) {
    Statement s =
        db.prepare(std::string("SELECT ") + quoteIdentifier(name) + " FROM \"개체\" WHERE \"번호\" = ?1");
    s.bind(1, id);
    return s.step() ? toText(s.column(0)) : std::string("<none>");
}

} // namespace tavolin::test
