#include "core/horses/weightrecords.h"

#include "core/horses/horsebody.h"
#include "core/numbers.h"
#include "core/store/database.h"
#include "core/store/weighings.h"

#include "core/text.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>

namespace tavolin {

namespace {

std::optional<double> readLength(std::string_view text) {
    const auto value = plainAmount(text, "cm");
    if (!value || *value < kMinTapeCm || *value > kMaxTapeCm)
        return std::nullopt;
    return value;
}

void setHorseWeight(Database& db, std::int64_t horseId, double weightKg) {
    // 개체.체중 holds whole kilograms, as the entry box does.
    Statement update = db.prepare("UPDATE \"개체\" SET \"체중\" = ?1 WHERE \"번호\" = ?2");
    update.bind(1, static_cast<std::int64_t>(std::lround(weightKg))).bind(2, horseId);
    update.step();
}

} // namespace

double girthDivisorForAge(long ageMonths) {
    if (ageMonths < 12)
        return kWeanlingGirthDivisor;
    if (ageMonths < 24)
        return kYearlingGirthDivisor;
    return kAdultGirthDivisor;
}

double estimateWeightKg(double girthCm, double lengthCm, long ageMonths) {
    return girthCm * girthCm * lengthCm / girthDivisorForAge(ageMonths);
}

WeightEntryReading readWeightEntry(const WeightEntryTexts& texts, const Date& date, long ageMonths) {
    WeightEntryReading reading;
    WeightRecord record;
    record.date = date;
    record.method = texts.method;
    if (texts.method == WeightMethod::Scale) {
        const auto weight = plainAmount(texts.weight, "kg");
        if (!weight) {
            reading.error = "체중을 숫자(kg)로 입력하십시오.";
            return reading;
        }
        record.weightKg = *weight;
    } else {
        record.girthCm = readLength(texts.girth);
        record.lengthCm = readLength(texts.length);
        if (!record.girthCm || !record.lengthCm) {
            reading.error = "흉위와 체장을 " + std::to_string(static_cast<int>(kMinTapeCm)) + "~" +
                            std::to_string(static_cast<int>(kMaxTapeCm)) + " cm 사이의 숫자로 입력하십시오.";
            return reading;
        }
        record.weightKg =
            std::round(estimateWeightKg(*record.girthCm, *record.lengthCm, ageMonths) * 10.0) / 10.0;
    }
    if (record.weightKg < kMinBodyWeightKg || record.weightKg > kMaxBodyWeightKg) {
        reading.error = "체중 " + formatNumber(record.weightKg) + " kg은 " +
                        std::to_string(kMinBodyWeightKg) + "~" + std::to_string(kMaxBodyWeightKg) +
                        " kg 범위를 벗어나 기록하지 않았습니다.";
        return reading;
    }
    reading.record = record;
    return reading;
}

std::int64_t addWeightRecord(Database& db, std::int64_t horseId, const WeightRecord& record,
                             bool updateHorse) {
    Transaction transaction(db);
    Statement exists = db.prepare("SELECT 1 FROM \"개체\" WHERE \"번호\" = ?1");
    exists.bind(1, horseId);
    if (!exists.step())
        return 0;
    Statement insert =
        db.prepare("INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\", \"흉위\", \"체장\", "
                   "\"방법\") VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, horseId)
        .bind(2, formatIsoDate(record.date))
        .bind(3, record.weightKg)
        .bind(4, record.girthCm ? Value{*record.girthCm} : Value{})
        .bind(5, record.lengthCm ? Value{*record.lengthCm} : Value{})
        .bind(6, std::int64_t{static_cast<int>(record.method)});
    insert.step();
    const std::int64_t id = db.lastInsertRowId();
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
    if (sqlite3_changes(db.handle()) == 0)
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
    if (sqlite3_changes(db.handle()) == 0)
        return false;
    transaction.commit();
    return true;
}

MeasuredDateReading readMeasuredDate(std::string_view text, const Date& today) {
    MeasuredDateReading reading;
    const std::string_view typed = trimmed(text);
    // Three groups of digits, four, one or two and one or two, with one separator kind between them.
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    char separator = 0;
    bool wellFormed = !typed.empty();
    for (const char c : typed) {
        if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + (c - '0');
            if (++digits[part] > 4)
                wellFormed = false;
        } else if ((c == '-' || c == '.' || c == '/') && part < 2 && (separator == 0 || separator == c)) {
            separator = c;
            ++part;
        } else {
            wellFormed = false;
        }
    }
    wellFormed = wellFormed && part == 2 && digits[0] == 4 && digits[1] >= 1 && digits[1] <= 2 &&
                 digits[2] >= 1 && digits[2] <= 2;
    if (!wellFormed) {
        reading.error = "측정일을 2026-12-13처럼 년-월-일로 입력하십시오.";
        return reading;
    }
    const auto date = makeDate(parts[0], parts[1], parts[2]);
    if (!date) {
        reading.error = "측정일 " + std::string(typed) + "은 없는 날짜입니다. 년, 월, 일을 확인하십시오.";
        return reading;
    }
    if (*date > today) {
        reading.error = "측정일 " + formatIsoDate(*date) + "이 오늘(" + formatIsoDate(today) +
                        ")보다 뒤입니다. 잰 날짜를 입력하십시오.";
        return reading;
    }
    reading.date = date;
    return reading;
}

namespace {

Date recentSince(const Date& today) {
    return std::chrono::sys_days(today) - std::chrono::days(kRecentWeightDays);
}

bool isRecent(const Date& date, const Date& today) {
    return date >= recentSince(today) && date <= today;
}

} // namespace

std::optional<WeightRecord> recentWeightRecord(Database& db, std::int64_t horseId, const Date& today) {
    std::optional<WeightRecord> recent;
    for (const WeightRecord& record : weightRecords(db, horseId))
        if (isRecent(record.date, today))
            recent = record;
    return recent;
}

std::unordered_map<std::int64_t, double> recentWeights(Database& db, const Date& today) {
    // The records weightRecords keeps, in its order: the last recent one of each horse stays.
    std::unordered_map<std::int64_t, double> weights;
    forEachWeighingSince(db, static_cast<int>(recentSince(today).year()),
                         [&](const StoredWeighing& weighing) {
                             const auto date = parseIsoDate(weighing.date);
                             if (date && std::isfinite(weighing.weightKg) && isRecent(*date, today))
                                 weights[weighing.horse] = weighing.weightKg;
                         });
    return weights;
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

} // namespace tavolin
