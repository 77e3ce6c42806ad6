#pragma once
// The dated body weights of the horses (체중기록), and the weight a weighing sets on its horse.

#include "core/dates.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavolin {

class Database;

enum class WeightMethod : int { Scale = 0, GirthAndLength = 1 };

// A row of 체중기록.
struct WeightRecord {
    std::int64_t id = 0;
    Date date{};
    double weightKg = 0.0;
    std::optional<double> girthCm;
    std::optional<double> lengthCm;
    WeightMethod method = WeightMethod::Scale;
};

// Adds the record for horse `horseId`; with `updateHorse`, also sets 개체.체중 to its weight rounded to
// the kg, in the same transaction. Returns the new row's 번호, or 0 when the horse is not there (nothing
// is written).
std::int64_t addWeightRecord(Database& db, std::int64_t horseId, const WeightRecord& record,
                             bool updateHorse);

// The horse's 체중기록, oldest first (by date, then by entry).
std::vector<WeightRecord> weightRecords(Database& db, std::int64_t horseId);

// Corrects the record `record.id` of horse `horseId` (date, weight, girth, length, method); with
// `updateHorse`, also sets 개체.체중 to its weight rounded to the kg, in the same transaction. False when
// there is no such record of that horse (nothing is written).
bool updateWeightRecord(Database& db, std::int64_t horseId, const WeightRecord& record, bool updateHorse);
// Deletes the record `recordId` of horse `horseId`; 개체.체중 is left as it is. False when there is none.
bool deleteWeightRecord(Database& db, std::int64_t horseId, std::int64_t recordId);

// One row of 체중기록 as stored.
struct StoredWeighing {
    std::int64_t horse = 0; // 개체
    std::string date;       // 측정일 as stored
    double weightKg = 0.0;  // 체중
};

// Every weighing whose 측정일 text is not before `fromYear` (a date of that year or later starts with its
// four digits), horse by horse, each horse's in 측정일 and then 번호 order.
void forEachWeighingSince(Database& db, int fromYear,
                          const std::function<void(const StoredWeighing&)>& visit);

} // namespace tavolin
