#pragma once

#include "core/store/changelog.h"

#include <string>
#include <vector>

namespace tavolin {

// The change log as CSV, oldest first: 일시,사용자,대상,키,내용 (every cell text).
std::string changesCsv(const std::vector<ChangeRecord>& oldestFirst);

} // namespace tavolin
