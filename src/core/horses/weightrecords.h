#pragma once

#include "core/dates.h"
#include "core/store/weightstore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavolin {

class Database;

// Body weight from heart girth and body length (both in cm): girth² × length ÷ divisor, in kg. The
// divisor of adult horses, 11,880, is the Carroll & Huntington (1988) form of the extension services'
// "girth² × length ÷ 330" (inches, pounds); the same tables give 301 for yearlings and 280 for weanlings,
// here in cm and kg (× 36, as 330 becomes 11,880). Ponies use the adult divisor: Carroll & Huntington fitted
// it on horses of every height. Sources are listed in the help text.
inline constexpr double kAdultGirthDivisor = 11880.0;
inline constexpr double kYearlingGirthDivisor = 10836.0;
inline constexpr double kWeanlingGirthDivisor = 10080.0;

// The divisor for a horse of this age: under 12 months a weanling, under 24 a yearling, else adult.
double girthDivisorForAge(long ageMonths);
double estimateWeightKg(double girthCm, double lengthCm, long ageMonths);

// The measured lengths a tape gives a horse, in cm; outside them an entry is refused.
inline constexpr double kMinTapeCm = 50.0;
inline constexpr double kMaxTapeCm = 300.0;

// The weight entry boxes as typed: a scale weight, or girth and length for an estimate.
struct WeightEntryTexts {
    WeightMethod method = WeightMethod::Scale;
    std::string weight;
    std::string girth;
    std::string length;
};

// Either the record to write (id 0) or the Korean sentence saying why not.
struct WeightEntryReading {
    std::optional<WeightRecord> record;
    std::string error;
};
WeightEntryReading readWeightEntry(const WeightEntryTexts& texts, const Date& date, long ageMonths);

// The measurement date box: "YYYY-MM-DD" (also with '.' or '/' between the parts, blanks around allowed),
// a real date not after `today`. Either the date as typed or the sentence saying why it is refused; a
// date is never moved to another one.
struct MeasuredDateReading {
    std::optional<Date> date;
    std::string error;
};
MeasuredDateReading readMeasuredDate(std::string_view text, const Date& today);

// How long a weighing stands for a growing horse's current weight: it gains up to about a kilogram a day,
// so an older record no longer tells its weight and the growth curve is used instead (a stated choice).
inline constexpr int kRecentWeightDays = 60;
// The first day of the kRecentWeightDays before `today`.
Date recentWeightSince(const Date& today);
// The latest record of the horse dated within kRecentWeightDays before `today`; empty when there is none.
std::optional<WeightRecord> recentWeightRecord(Database& db, std::int64_t horseId, const Date& today);

// The weight of recentWeightRecord of every horse that has one, by 번호, read at once for the whole stable.
std::unordered_map<std::int64_t, double> recentWeights(Database& db, const Date& today);

} // namespace tavolin
