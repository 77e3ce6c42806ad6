#include "core/store/weightstore.h"

#include "core/store/database.h"

#include <cmath>
#include <cstdio>

namespace tavolin {

namespace {

void setHorseWeight(Database& db, std::int64_t horseId, double weightKg) {
    // 개체.체중 holds whole kilograms, as the entry box does.
    Statement update = db.prepare("UPDATE \"개체\" SET \"체중\" = ?1, \"버전\" = \"버전\" + CASE WHEN "
                                  "\"체중\" IS NOT DISTINCT FROM ?1 THEN 0 ELSE 1 END WHERE \"번호\" = ?2");
    update.bind(1, static_cast<std::int64_t>(std::lround(weightKg))).bind(2, horseId);
    update.step();
}

} // namespace

std::int64_t addWeightRecord(Database& db, std::int64_t horseId, const WeightRecord& record,
                             bool updateHorse) {
    Transaction transaction(db);
    Statement exists = db.prepare("SELECT 1 FROM \"개체\" WHERE \"번호\" = ?1");
    exists.bind(1, horseId);
    if (!exists.step())
        return 0;
    Statement insert =
        db.prepare("INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\", \"흉위\", \"체장\", "
                   "\"방법\") VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING \"번호\"");
    insert.bind(1, horseId)
        .bind(2, formatIsoDate(record.date))
        .bind(3, record.weightKg)
        .bind(4, record.girthCm ? Value{*record.girthCm} : Value{})
        .bind(5, record.lengthCm ? Value{*record.lengthCm} : Value{})
        .bind(6, std::int64_t{static_cast<int>(record.method)});
    const std::int64_t id = toInt(insert.runReturning());
    if (updateHorse)
        setHorseWeight(db, horseId, record.weightKg);
    transaction.commit();
    return id;
}

bool updateWeightRecord(Database& db, std::int64_t horseId, const WeightRecord& record, bool updateHorse) {
    Transaction transaction(db);
    Statement update = db.prepare("UPDATE \"체중기록\" SET \"측정일\" = ?1, \"체중\" = ?2, \"흉위\" = ?3, "
                                  "\"체장\" = ?4, \"방법\" = ?5 WHERE \"번호\" = ?6 AND \"개체\" = ?7");
    update.bind(1, formatIsoDate(record.date))
        .bind(2, record.weightKg)
        .bind(3, record.girthCm ? Value{*record.girthCm} : Value{})
        .bind(4, record.lengthCm ? Value{*record.lengthCm} : Value{})
        .bind(5, std::int64_t{static_cast<int>(record.method)})
        .bind(6, record.id)
        .bind(7, horseId);
    update.step();
    if (update.changes() == 0)
        return false;
    if (updateHorse)
        setHorseWeight(db, horseId, record.weightKg);
    transaction.commit();
    return true;
}

bool deleteWeightRecord(Database& db, std::int64_t horseId, std::int64_t recordId) {
    Transaction transaction(db);
    Statement remove = db.prepare("DELETE FROM \"체중기록\" WHERE \"번호\" = ?1 AND \"개체\" = ?2");
    remove.bind(1, recordId).bind(2, horseId);
    remove.step();
    if (remove.changes() == 0)
        return false;
    transaction.commit();
    return true;
}

std::vector<WeightRecord> weightRecords(Database& db, std::int64_t horseId) {
    Statement select = db.prepare("SELECT \"번호\", \"측정일\", \"체중\", \"흉위\", \"체장\", \"방법\" FROM "
                                  "\"체중기록\" WHERE \"개체\" = ?1 ORDER BY \"측정일\", \"번호\"");
    select.bind(1, horseId);
    std::vector<WeightRecord> records;
    while (select.step()) {
        const auto date = parseIsoDate(toText(select.column(1)));
        const double weight = toDouble(select.column(2));
        if (!date || !std::isfinite(weight))
            continue; // a hand-edited row that cannot be drawn
        WeightRecord record;
        record.id = toInt(select.column(0));
        record.date = *date;
        record.weightKg = weight;
        if (!isNull(select.column(3)))
            record.girthCm = toDouble(select.column(3));
        if (!isNull(select.column(4)))
            record.lengthCm = toDouble(select.column(4));
        record.method = toInt(select.column(5)) == 1 ? WeightMethod::GirthAndLength : WeightMethod::Scale;
        records.push_back(record);
    }
    return records;
}

void forEachWeighingSince(Database& db, int fromYear,
                          const std::function<void(const StoredWeighing&)>& visit) {
    char year[16];
    std::snprintf(year, sizeof year, "%04d", fromYear);
    Statement select =
        db.prepare("SELECT \"개체\", \"측정일\", \"체중\" FROM \"체중기록\" WHERE \"측정일\" >= ?1 "
                   "ORDER BY \"개체\", \"측정일\", \"번호\"");
    select.bind(1, std::string(year));
    StoredWeighing weighing;
    while (select.step()) {
        weighing.horse = toInt(select.column(0));
        weighing.date = toText(select.column(1));
        weighing.weightKg = toDouble(select.column(2));
        visit(weighing);
    }
}

} // namespace tavolin
