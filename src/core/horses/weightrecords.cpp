#include "core/horses/weightrecords.h"

#include "core/horses/horsebody.h"
#include "core/numbers.h"

#include "core/text.h"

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

bool isRecent(const Date& date, const Date& today) {
    return date >= recentWeightSince(today) && date <= today;
}

} // namespace

Date recentWeightSince(const Date& today) {
    return std::chrono::sys_days(today) - std::chrono::days(kRecentWeightDays);
}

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
    forEachWeighingSince(db, static_cast<int>(recentWeightSince(today).year()),
                         [&](const StoredWeighing& weighing) {
                             const auto date = parseIsoDate(weighing.date);
                             if (date && std::isfinite(weighing.weightKg) && isRecent(*date, today))
                                 weights[weighing.horse] = weighing.weightKg;
                         });
    return weights;
}

} // namespace tavolin
