#include "core/store/horses.h"

#include "core/store/database.h"
#include "core/store/rations.h"
#include "core/store/tables.h"

#include <string>

namespace tavolin {

namespace {

// The record's columns; the saved ration comes from its own table (rations.h).
constexpr std::string_view kHorseColumns =
    "SELECT \"마명\", \"마번\", \"월령\", \"말종류\", \"생년월일\", \"말상태\", \"임신시도\", "
    "\"종부일1\", \"분만일\", \"이유일\", \"체중\", \"급여횟수\", \"성별\", \"번호\", \"사양단계\", "
    "\"사양수준\", \"마방\", \"버전\", \"사양버전\" FROM \"개체\"";

HorseRecord horseRecord(const Statement& select) {
    HorseRecord horse;
    horse.name = select.column(0);
    horse.number = select.column(1);
    horse.ageMonths = select.column(2);
    horse.breed = select.column(3);
    horse.birth = select.column(4);
    horse.status = select.column(5);
    horse.pregnancyAttempt = select.column(6);
    horse.breeding = select.column(7);
    horse.foaling = select.column(8);
    horse.weaning = select.column(9);
    horse.bodyWeight = select.column(10);
    horse.mealsPerDay = select.column(11);
    horse.sex = select.column(12);
    horse.id = toInt(select.column(13));
    horse.savedStage = select.column(14);
    horse.savedLevel = select.column(15);
    horse.stall = select.column(16);
    horse.version = toInt(select.column(17));
    horse.rationVersion = toInt(select.column(18));
    return horse;
}

std::vector<HorseNames> readNames(Statement& select) {
    std::vector<HorseNames> found;
    while (select.step())
        found.push_back({toInt(select.column(0)), toText(select.column(1)), toText(select.column(2))});
    return found;
}

Value optionalText(const std::optional<std::string>& text) {
    return text ? Value{*text} : Value{};
}

// Binds ?1..?10 in the column order of the two write statements below: NULL for a pregnancy field stands
// for "not written" and keeps the column as it is through COALESCE (for a new record, its default).
void bindRegistryFields(Statement& statement, const HorseRegistryFields& fields) {
    statement.bind(1, fields.name)
        .bind(2, fields.number)
        .bind(3, fields.birth)
        .bind(4, std::int64_t{fields.ageMonths})
        .bind(5, std::int64_t{fields.breedCode})
        .bind(6, std::int64_t{fields.status})
        .bind(7, fields.pregnancyAttempt ? Value{std::int64_t{*fields.pregnancyAttempt ? 1 : 0}} : Value{})
        .bind(8, optionalText(fields.breeding))
        .bind(9, optionalText(fields.foaling))
        .bind(10, optionalText(fields.weaning));
}

// The exact search, with `digitsOnly` the engine's test that 마번 is a whole number of at most 18 digits.
std::string matchingSql(const std::string& digitsOnly) {
    return "SELECT \"번호\", \"마명\", \"마번\" FROM \"개체\" WHERE (CAST(?3 AS bigint) = 0 AND \"마명\" = "
           "?1) "
           "OR \"마번\" = ?1 OR (CAST(?2 AS bigint) IS NOT NULL AND CASE WHEN " +
           digitsOnly + " THEN CAST(\"마번\" AS bigint) END = ?2) ORDER BY \"번호\"";
}

} // namespace

std::optional<HorseRecord> readHorseRecord(Database& db, std::int64_t id,
                                           const std::optional<WeighingWindow>& window) {
    // One statement, the ration (and the latest weighing) joined beside the record: on a server every
    // statement is a round trip.
    static const auto sqlFor = [](SqlDialect dialect, bool weighing) {
        std::string columns = ", " + savedRationColumn(dialect);
        if (weighing) {
            const std::string latest =
                " FROM \"체중기록\" WHERE \"체중기록\".\"개체\" = \"개체\".\"번호\" AND "
                "\"측정일\" BETWEEN ?2 AND ?3 ORDER BY \"측정일\" DESC, \"번호\" DESC LIMIT 1)";
            columns +=
                ", (SELECT \"측정일\"" + latest + ", (SELECT \"체중\"" + latest +
                ", (SELECT count(*) FROM \"체중기록\" WHERE \"체중기록\".\"개체\" = \"개체\".\"번호\" AND "
                "length(\"측정일\") <> 10)";
        }
        std::string sql(kHorseColumns);
        sql.insert(sql.rfind(" FROM "), columns);
        return sql + " WHERE \"번호\" = ?1";
    };
    static const std::string sqlite = sqlFor(SqlDialect::Sqlite, false);
    static const std::string server = sqlFor(SqlDialect::Postgres, false);
    static const std::string sqliteWeighed = sqlFor(SqlDialect::Sqlite, true);
    static const std::string serverWeighed = sqlFor(SqlDialect::Postgres, true);
    const bool onFile = db.dialect() == SqlDialect::Sqlite;
    Statement select =
        db.prepare(window ? (onFile ? sqliteWeighed : serverWeighed) : (onFile ? sqlite : server));
    select.bind(1, id);
    if (window)
        select.bind(2, window->from).bind(3, window->to);
    if (!select.step())
        return std::nullopt;
    HorseRecord horse = horseRecord(select);
    horse.savedRation = toText(select.column(19));
    if (window) {
        horse.weighedOn = select.column(20);
        horse.weighedKg = select.column(21);
        horse.oddWeighingDates = toInt(select.column(22));
    }
    return horse;
}

void forEachHorseRecord(Database& db, const std::function<void(HorseRecord&&)>& visit) {
    // The whole stable: the rations in one pass in horse order beside the horses in theirs, rather than a
    // look-up of each horse's rows.
    const std::vector<SavedRation> rations = readSavedRations(db);
    auto ration = rations.begin();
    static const std::string sql = std::string(kHorseColumns) + " ORDER BY \"번호\"";
    Statement select = db.prepare(sql);
    while (select.step()) {
        HorseRecord horse = horseRecord(select);
        while (ration != rations.end() && ration->horseId < horse.id)
            ++ration;
        if (ration != rations.end() && ration->horseId == horse.id)
            horse.savedRation = ration->text;
        visit(std::move(horse));
    }
}

std::vector<HorseNames> readHorsesMatching(Database& db, const std::string& typed, const Value& wholeNumber,
                                           bool byName) {
    // A 마번 of up to 18 digits (a bigint whatever the digits) is compared as the number too; the CASE
    // keeps the cast away from every other 마번, in whatever order the engine weighs the conditions.
    static const std::string sqlite = matchingSql("\"마번\" <> '' AND \"마번\" NOT GLOB '*[^0-9]*' AND "
                                                  "length(\"마번\") <= 18");
    static const std::string server = matchingSql("\"마번\" ~ '^[0-9]{1,18}$'");
    Statement select = db.prepare(db.dialect() == SqlDialect::Sqlite ? sqlite : server);
    select.bind(1, typed).bind(2, wholeNumber).bind(3, std::int64_t{byName ? 0 : 1});
    return readNames(select);
}

std::vector<HorseNames> readHorsesNamedLike(Database& db, const std::string& part) {
    // instr (strpos on a server), not LIKE: the key is plain text, '%' and '_' included, and letter case
    // counts as in the exact search.
    Statement select =
        db.prepare(db.dialect() == SqlDialect::Sqlite ? "SELECT \"번호\", \"마명\", \"마번\" FROM \"개체\" "
                                                        "WHERE instr(\"마명\", ?1) > 0 ORDER BY \"번호\""
                                                      : "SELECT \"번호\", \"마명\", \"마번\" FROM \"개체\" "
                                                        "WHERE strpos(\"마명\", ?1) > 0 ORDER BY \"번호\"");
    select.bind(1, part);
    return readNames(select);
}

std::vector<HorseNames> readAllHorseNames(Database& db) {
    Statement select = db.prepare("SELECT \"번호\", \"마명\", \"마번\" FROM \"개체\" ORDER BY \"번호\"");
    return readNames(select);
}

bool horseHasNumber(Database& db, std::int64_t id, const Value& number) {
    Statement keeps = db.prepare("SELECT 1 FROM \"개체\" WHERE \"번호\" = ?1 AND \"마번\" = ?2");
    keeps.bind(1, id).bind(2, number);
    return keeps.step();
}

std::optional<NumberHolder> firstHorseWithNumber(Database& db, const Value& number,
                                                 std::optional<std::int64_t> except) {
    Statement select = db.prepare(
        "SELECT \"번호\", \"마명\" FROM \"개체\" WHERE \"마번\" = ?1 AND \"번호\" IS DISTINCT FROM ?2 "
        "ORDER BY \"번호\" LIMIT 1");
    select.bind(1, number).bind(2, except ? Value{*except} : Value{});
    if (!select.step())
        return std::nullopt;
    return NumberHolder{toInt(select.column(0)), toText(select.column(1))};
}

std::int64_t insertHorseRecord(Database& db, const HorseRegistryFields& fields) {
    Statement insert = db.prepare(
        "INSERT INTO \"개체\" (\"마명\", \"마번\", \"생년월일\", \"월령\", \"말종류\", \"말상태\", "
        "\"임신시도\", \"종부일1\", \"분만일\", \"이유일\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
        "COALESCE(?7, 0), COALESCE(?8, '9999-01-01'), COALESCE(?9, '9999-01-01'), "
        "COALESCE(?10, '9999-01-01')) RETURNING \"번호\"");
    bindRegistryFields(insert, fields);
    return toInt(insert.runReturning());
}

bool updateHorseRecord(Database& db, std::int64_t id, const HorseRegistryFields& fields) {
    Statement update =
        db.prepare("UPDATE \"개체\" SET \"마명\" = ?1, \"마번\" = ?2, \"생년월일\" = ?3, \"월령\" = ?4, "
                   "\"말종류\" = ?5, \"말상태\" = ?6, \"임신시도\" = COALESCE(?7, \"임신시도\"), "
                   "\"종부일1\" = COALESCE(?8, \"종부일1\"), \"분만일\" = COALESCE(?9, \"분만일\"), "
                   "\"이유일\" = COALESCE(?10, \"이유일\"), \"버전\" = \"버전\" + CASE WHEN "
                   "\"마명\" IS NOT DISTINCT FROM ?1 AND \"마번\" IS NOT DISTINCT FROM ?2 AND "
                   "\"생년월일\" IS NOT DISTINCT FROM ?3 AND \"월령\" IS NOT DISTINCT FROM ?4 AND "
                   "\"말종류\" IS NOT DISTINCT FROM ?5 AND \"말상태\" IS NOT DISTINCT FROM ?6 AND "
                   "(?7 IS NULL OR \"임신시도\" = ?7) AND (?8 IS NULL OR \"종부일1\" = ?8) AND "
                   "(?9 IS NULL OR \"분만일\" = ?9) AND (?10 IS NULL OR \"이유일\" = ?10) THEN 0 ELSE 1 END "
                   "WHERE \"번호\" = ?11");
    bindRegistryFields(update, fields);
    update.bind(11, id);
    update.step();
    return update.changes() > 0;
}

void writeHorseBody(Database& db, std::int64_t id, const HorseBodyFields& body) {
    Statement update = db.prepare(
        "UPDATE \"개체\" SET \"체중\" = ?1, \"급여횟수\" = ?2, \"성별\" = ?3, \"마방\" = ?4, "
        "\"버전\" = \"버전\" + CASE WHEN \"체중\" IS NOT DISTINCT FROM ?1 AND \"급여횟수\" IS NOT DISTINCT "
        "FROM ?2 "
        "AND \"성별\" IS NOT DISTINCT FROM ?3 AND \"마방\" IS NOT DISTINCT FROM ?4 THEN 0 ELSE 1 END "
        "WHERE \"번호\" = ?5");
    update.bind(1, body.weightKg ? Value{std::int64_t{*body.weightKg}} : Value{})
        .bind(2, std::int64_t{body.mealsPerDay})
        .bind(3, body.sex ? Value{std::int64_t{*body.sex}} : Value{})
        .bind(4, body.stall.empty() ? Value{} : Value{body.stall})
        .bind(5, id);
    update.step();
}

bool deleteHorseRecord(Database& db, std::int64_t id) {
    Statement remove = db.prepare("DELETE FROM \"개체\" WHERE \"번호\" = ?1");
    remove.bind(1, id);
    remove.step();
    if (remove.changes() == 0)
        return false;
    // The horse's ration and history go with it: nothing is kept that names a horse no longer there.
    deleteSavedRation(db, id);
    for (const char* table : {"사양이력", "체중기록"}) {
        Statement history =
            db.prepare(std::string("DELETE FROM ") + quoteIdentifier(table) + " WHERE \"개체\" = ?1");
        history.bind(1, id);
        history.step();
    }
    return true;
}

} // namespace tavolin
