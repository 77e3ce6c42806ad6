#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavolin {

class Database;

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
