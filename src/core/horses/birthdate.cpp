#include "core/horses/birthdate.h"

#include "core/numbers.h"
#include "core/text.h"

#include <cstdio>

namespace tavolin {

namespace {

constexpr int kLastYear = 9998; // 9999 is the year of the no-date sentinel

bool isUnknown(std::string_view box) {
    return trimmed(box) == kUnknownText;
}

} // namespace

BirthDate birthOnDay(const Date& day) {
    return {BirthDate::Known::Day, day};
}

BirthDate birthInYear(int year) {
    return {BirthDate::Known::Year, Date{std::chrono::year{year}, std::chrono::July, std::chrono::day{1}}};
}

BirthDate unknownBirth() {
    return {BirthDate::Known::Nothing, Date{}};
}

std::string storedBirthText(const BirthDate& birth) {
    switch (birth.known) {
    case BirthDate::Known::Nothing:
        return std::string(kUnknownBirthStored);
    case BirthDate::Known::Year: {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-00-00", static_cast<int>(birth.date.year()));
        return text;
    }
    case BirthDate::Known::Day:
        break;
    }
    return formatIsoDate(birth.date);
}

std::optional<BirthDate> parseStoredBirth(std::string_view stored) {
    if (stored == kUnknownBirthStored)
        return unknownBirth();
    if (stored.size() == 10 && stored.substr(4) == "-00-00") {
        const auto year = wholeNumber(stored.substr(0, 4), 4);
        if (year && *year >= 1 && *year <= kLastYear)
            return birthInYear(*year);
        return std::nullopt;
    }
    const auto day = parseIsoDate(stored);
    if (!day)
        return std::nullopt;
    return birthOnDay(*day);
}

DateRowTexts birthRowFromStored(std::string_view stored) {
    const auto birth = parseStoredBirth(stored);
    const std::string unknown(kUnknownText);
    if (birth && birth->known == BirthDate::Known::Nothing)
        return {unknown, unknown, unknown};
    if (birth && birth->known == BirthDate::Known::Year)
        return {std::string(stored.substr(0, 4)), unknown, unknown};
    return dateRowFromStored(stored);
}

bool birthRowMissing(const DateRowTexts& row) {
    if (isUnknown(row.year))
        return false;
    if (row.year == kChooseText)
        return true;
    if (isUnknown(row.month))
        return false;
    return rowHoldsChoose(row);
}

std::optional<BirthDate> readBirthRow(const DateRowTexts& row) {
    if (isUnknown(row.year))
        return unknownBirth();
    if (isUnknown(row.month)) {
        const auto year = wholeNumber(row.year, 6);
        if (!year || *year < 1 || *year > kLastYear)
            return std::nullopt;
        return birthInYear(*year);
    }
    if (isUnknown(row.day))
        return std::nullopt;
    const auto day = readDateRow(row);
    if (!day)
        return std::nullopt;
    return birthOnDay(*day);
}

std::optional<long> birthAgeMonths(const BirthDate& birth, const Date& today) {
    if (birth.known == BirthDate::Known::Nothing)
        return std::nullopt;
    const long months = monthNumber(birth.date, today);
    if (birth.known == BirthDate::Known::Year && months < 1)
        return 1;
    return months;
}

long currentAgeMonths(const std::optional<BirthDate>& birth, long storedMonths, const Date& today) {
    if (!birth)
        return storedMonths;
    return birthAgeMonths(*birth, today).value_or(kUnknownAgeStoredMonths);
}

} // namespace tavolin
