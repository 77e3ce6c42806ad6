#pragma once

#include "core/dates.h"
#include "core/horses/daterow.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavolin {

// The text of the birth-date boxes for a part that is not known.
inline constexpr std::string_view kUnknownText = "모름";

// A birth date as far as it is known. Second-hand horses often come without one: a year only, or nothing.
struct BirthDate {
    enum class Known { Day, Year, Nothing };
    Known known = Known::Day;
    Date date{}; // Day: the birth day; Year: July 1 of the year; Nothing: unused

    BirthDate() = default;
    // A known birth day, by far the common case, converts.
    BirthDate(const Date& day) : date(day) {} // NOLINT(google-explicit-constructor)
    BirthDate(Known known, const Date& date) : known(known), date(date) {}
    bool operator==(const BirthDate&) const = default;
};
BirthDate birthOnDay(const Date& day);
BirthDate birthInYear(int year);
BirthDate unknownBirth();

// How the 생년월일 column (TEXT NOT NULL, "YYYY-MM-DD") holds the unknown parts, chosen so that an older
// program reading the file sees a text that is not a date and leaves the record as it is: "YYYY-00-00" for
// a year only, "0000-00-00" when nothing is known.
inline constexpr std::string_view kUnknownBirthStored = "0000-00-00";
std::string storedBirthText(const BirthDate& birth);
// Reads the column; empty when the text is none of these forms.
std::optional<BirthDate> parseStoredBirth(std::string_view stored);
// The boxes for the column: "모름" in the parts not known; otherwise as dateRowFromStored.
DateRowTexts birthRowFromStored(std::string_view stored);

// Reads the birth-date boxes: "모름" in the year box gives an unknown birth (month and day not read),
// "모름" in the month box a year only (day not read), otherwise a real date as readDateRow reads it.
// Empty when the boxes hold none of these; kNoDate for the day when a box that is read holds "선택".
std::optional<BirthDate> readBirthRow(const DateRowTexts& row);
// True when a box that readBirthRow reads holds "선택".
bool birthRowMissing(const DateRowTexts& row);

// Age in months as the requirement uses it: from the birth day, or for a year only from July 1 of that
// year (the middle of the year, so never more than six months off; one month when that day is still to
// come); empty when the birth is not known: such a horse is fed as an adult.
std::optional<long> birthAgeMonths(const BirthDate& birth, const Date& today);

// The 월령 stored for a horse of unknown age, so that anything reading that column takes it as an adult.
inline constexpr long kUnknownAgeStoredMonths = 60;
// The 월령 a record has today: from its birth date (kUnknownAgeStoredMonths when not known), so that the
// stored column, written only when a horse is saved or its stage moves, is never shown stale; a birth
// text that cannot be read (`birth` empty) keeps `storedMonths`, as the start-up leaves such a record.
long currentAgeMonths(const std::optional<BirthDate>& birth, long storedMonths, const Date& today);
// What the age boxes and lists show for it.
inline constexpr std::string_view kUnknownAgeText = "나이 모름(성마로 계산)";

} // namespace tavolin
