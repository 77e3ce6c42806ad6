#include "core/dates.h"

#include <charconv>
#include <cstdio>

namespace tavolin {

bool isNoDate(const Date& date) {
    return date == kNoDate;
}

std::optional<Date> makeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const Date date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                    std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok())
        return std::nullopt;
    return date;
}

namespace {
// Reads one run of digits of length [minDigits, maxDigits] starting at `pos`.
std::optional<int> readDigits(std::string_view text, std::size_t& pos, std::size_t minDigits,
                              std::size_t maxDigits) {
    std::size_t end = pos;
    while (end < text.size() && end - pos < maxDigits && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end - pos < minDigits)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data() + pos, text.data() + end, value);
    pos = end;
    return value;
}
} // namespace

std::optional<Date> parseIsoDate(std::string_view text) {
    std::size_t pos = 0;
    const auto year = readDigits(text, pos, 4, 4);
    if (!year || pos >= text.size() || text[pos] != '-')
        return std::nullopt;
    ++pos;
    const auto month = readDigits(text, pos, 1, 2);
    if (!month || pos >= text.size() || text[pos] != '-')
        return std::nullopt;
    ++pos;
    const auto day = readDigits(text, pos, 1, 2);
    if (!day || pos != text.size())
        return std::nullopt;
    return makeDate(*year, *month, *day);
}

std::string formatIsoDate(const Date& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

long monthNumber(const Date& date, const Date& today) {
    const long current = static_cast<long>(static_cast<int>(today.year())) * 12 +
                         static_cast<long>(static_cast<unsigned>(today.month()));
    const long start = static_cast<long>(static_cast<int>(date.year())) * 12 +
                       static_cast<long>(static_cast<unsigned>(date.month()));
    return current - start + 1;
}

long long daysBetween(const Date& from, const Date& to) {
    return (std::chrono::sys_days{to} - std::chrono::sys_days{from}).count();
}

} // namespace tavolin
