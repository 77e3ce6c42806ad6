#pragma once

#include <string>
#include <string_view>

namespace tavolin {

// Removes leading and trailing blanks (spaces).
std::string_view trimmed(std::string_view text);
inline std::string trim(std::string_view text) {
    return std::string(trimmed(text));
}

} // namespace tavolin
