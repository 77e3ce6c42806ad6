#pragma once

#include <chrono>
#include <optional>

namespace tavolin {

// Today's date for every rule of the program that depends on the calendar.
std::chrono::year_month_day today();

// Fixes the date returned by today(); an empty value returns to the system clock.
void setToday(std::optional<std::chrono::year_month_day> fixed);

} // namespace tavolin
