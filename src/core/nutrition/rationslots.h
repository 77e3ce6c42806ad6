#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// The ration window has this many slots (feed label and amount box).
inline constexpr int kRationSlotCount = 15;

// An item of the feed list: the 사료 record it stands for (its key) and the name shown.
struct ListedFeed {
    std::int64_t feedId = 0;
    std::string name;
};

// The content of one slot in use.
struct PlacedSlot {
    std::int64_t feedId = 0;
    std::string name;
    std::string amountText;
    bool pasture = false; // the amount box holds the DM grazed a day (kg), starting at the whole intake
};

// Whether a slot of this feed name is laid out as pasture (name trimmed of blanks equals 방목초지).
bool isPastureSlot(std::string_view feedName);

// Lays the selected feeds (ascending list order) into slots from slot 0, at most kRationSlotCount.
// A feed takes its amount from `restoredAmounts` when given there, else keeps the amount its slot had in
// `previous` (the same 사료 record), else starts empty; a new pasture slot starts at `pastureText`.
std::vector<PlacedSlot> layoutRationSlots(const std::vector<ListedFeed>& selected,
                                          const std::vector<PlacedSlot>& previous,
                                          const std::map<std::int64_t, std::string>& restoredAmounts,
                                          const std::string& pastureText);

// The years offered in the year boxes of the date rows: from `yearsBack` years before `currentYear` up
// to it.
std::vector<int> yearEntries(int currentYear, int yearsBack = 30);

} // namespace tavolin
