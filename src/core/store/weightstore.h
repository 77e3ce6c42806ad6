#pragma once
// The dated body weights of the horses (체중기록), and the weight a weighing sets on its horse.

#include "core/dates.h"

#include <cstdint>
#include <optional>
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

} // namespace tavolin
