#pragma once

#include "core/store/helpstore.h"

namespace tavolin {

// The help page shows this many lines at once.
inline constexpr int kHelpPageLines = 18;

// Highest top line of the page: the last position leaves the bottom field one past the last line.
constexpr int helpMaxTopLine(int lineCount) {
    const int top = lineCount - (kHelpPageLines - 1);
    return top > 0 ? top : 0;
}

} // namespace tavolin
