#pragma once
// Two saves of one horse's ration: the ration another program stored since this one was loaded ("theirs")
// beside the one on the screen ("mine"), feed by feed, and "mine" put over "theirs" for the feeds changed
// on the screen since the load. Rations are saved texts, feeds by key (parseSavedRation).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// One feed of either ration, with its amount text in each ("" where that ration does not feed it).
struct RationComparisonRow {
    std::int64_t feedKey = 0;
    std::string theirs;
    std::string mine;
    bool differs() const { return theirs != mine; }
};

// The feeds of both rations: those of `theirs` in its slot order, then those only `mine` feeds in its.
std::vector<RationComparisonRow> compareRations(std::string_view theirs, std::string_view mine);

// `theirs` with the changes made on the screen since the load put over it: every feed whose amount in
// `mine` differs from `loaded` (added, changed or taken out) takes its amount from `mine` (a feed taken
// out leaves); the other feeds stay as `theirs` has them. Feeds keep their slots in `theirs`; one added
// comes after them, in the order of `mine`.
std::string applyMyChanges(std::string_view loaded, std::string_view mine, std::string_view theirs);

} // namespace tavolin
