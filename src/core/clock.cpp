#include "core/clock.h"

namespace tavolin {

namespace {
std::optional<std::chrono::year_month_day>& fixedDay() {
    static std::optional<std::chrono::year_month_day> day;
    return day;
}
} // namespace

std::chrono::year_month_day today() {
    if (fixedDay())
        return *fixedDay();
    // The stable works on local calendar days.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

void setToday(std::optional<std::chrono::year_month_day> fixed) {
    fixedDay() = fixed;
}

} // namespace tavolin
