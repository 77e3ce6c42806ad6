#include "core/horses/rationconflict.h"

#include "core/nutrition/rationtext.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tavolin {

namespace {

// The entries of a saved text by key, in slot order (no bound on the keys, as the store reads them).
std::vector<RationEntry> entriesOf(std::string_view text) {
    return parseRationText(text, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()).entries;
}

std::optional<std::string> amountOf(const std::vector<RationEntry>& entries, int key) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [key](const RationEntry& e) { return e.index == key; });
    return found == entries.end() ? std::nullopt : std::optional<std::string>(found->amount);
}

} // namespace

std::vector<RationComparisonRow> compareRations(std::string_view theirs, std::string_view mine) {
    const std::vector<RationEntry> their = entriesOf(theirs);
    const std::vector<RationEntry> my = entriesOf(mine);
    std::vector<RationComparisonRow> rows;
    for (const RationEntry& entry : their)
        rows.push_back({entry.index, entry.amount, amountOf(my, entry.index).value_or("")});
    for (const RationEntry& entry : my)
        if (!amountOf(their, entry.index))
            rows.push_back({entry.index, "", entry.amount});
    return rows;
}

std::string applyMyChanges(std::string_view loaded, std::string_view mine, std::string_view theirs) {
    const std::vector<RationEntry> base = entriesOf(loaded);
    const std::vector<RationEntry> my = entriesOf(mine);
    std::vector<RationEntry> merged = entriesOf(theirs);
    const auto changedOnScreen = [&](int key) { return amountOf(base, key) != amountOf(my, key); };
    // Changed or taken out: over their entry, or it leaves.
    std::vector<RationEntry> kept;
    for (const RationEntry& entry : merged) {
        if (!changedOnScreen(entry.index)) {
            kept.push_back(entry);
        } else if (const auto amount = amountOf(my, entry.index)) {
            kept.push_back({entry.index, *amount});
        }
    }
    // Added on the screen (or changed where they took it out): after their slots.
    for (const RationEntry& entry : my)
        if (changedOnScreen(entry.index) && !amountOf(kept, entry.index))
            kept.push_back(entry);
    return formatRationText(kept);
}

} // namespace tavolin
