#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// A ration as text, entries "index/amount;", amount the text of its amount box exactly as shown. The
// releases before saved rations became rows kept it in 개체.특이사항 with index the 0-based position of the
// feed in the catalogue; a saved ration is now handed out and taken in with index the feed's key (사료.번호),
// entries in slot order (see parseSavedRation and formatSavedRation).
struct RationEntry {
    int index = 0;
    std::string amount;
    bool operator==(const RationEntry&) const = default;
};

// The most feeds a ration holds (the ration window has 15 slots).
inline constexpr int kMaxRationEntries = 15;

// Builds the saved text from entries in ascending index order; no entries give "".
std::string formatRationText(const std::vector<RationEntry>& entries);

struct ParsedRation {
    std::vector<RationEntry> entries; // valid entries in saved order; an amount belongs to its index
    int skipped = 0;                  // entries that were malformed, repeated, out of range or past the limit
};

// Reads a saved text. An entry is valid when the text before its first "/" is a whole number (blanks
// around it allowed) naming a position below `feedCount`, and the index was not seen before. Entries end
// with ";"; a last entry without one is read as well. At most `maxEntries` valid entries are kept.
ParsedRation parseRationText(std::string_view text, int feedCount, int maxEntries = kMaxRationEntries);

// A saved ration, entries naming feeds by key, read against the catalogue's keys in catalogue order
// (ascending): each entry's index becomes the feed's position in `feedKeys`. An entry naming no feed of the
// list is skipped and counted, like one that cannot be read.
ParsedRation parseSavedRation(std::string_view text, const std::vector<std::int64_t>& feedKeys,
                              int maxEntries = kMaxRationEntries);

// The saved text of entries whose index is a position in `feedKeys`: each names its feed by key, in the
// order given (the slots'). An entry whose position is outside the list is left out.
std::string formatSavedRation(const std::vector<RationEntry>& entries,
                              const std::vector<std::int64_t>& feedKeys);

} // namespace tavolin
