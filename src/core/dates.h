#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavolin {

using Date = std::chrono::year_month_day;

// The sentinel written into 종부일1, 분만일 and 이유일 when no date is recorded.
inline constexpr std::string_view kNoDateText = "9999-01-01";
inline constexpr Date kNoDate{std::chrono::year{9999}, std::chrono::January, std::chrono::day{1}};

bool isNoDate(const Date& date);

// A real calendar date from its parts; empty when the parts do not form one.
std::optional<Date> makeDate(int year, int month, int day);

// Reads a stored date "YYYY-MM-DD" (month and day may also have one digit). Empty when the text is not
// a real calendar date.
std::optional<Date> parseIsoDate(std::string_view text);

// "YYYY-MM-DD" with four, two and two digits.
std::string formatIsoDate(const Date& date);

// Number of the current calendar month counted from the month of `date`, that month being 1; the days of
// the month play no part. Gives ages in months and months of pregnancy and lactation.
long monthNumber(const Date& date, const Date& today);

// Whole days from `from` to `to` (negative when `to` lies before `from`).
long long daysBetween(const Date& from, const Date& to);

} // namespace tavolin
