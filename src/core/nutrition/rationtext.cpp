#include "core/nutrition/rationtext.h"

#include "core/numbers.h"
#include "core/text.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tavolin {

namespace {

// The whole number of an index text, or nothing when it holds anything else.
std::optional<int> readIndex(std::string_view text) {
    return wholeNumber(text, 9);
}

// Calls `visit(entryText)` for every entry of `text`, with or without its closing ";".
template <typename Visit> void forEachEntry(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view entry = text.substr(0, end);
        if (!trimmed(entry).empty() || end != std::string_view::npos)
            visit(entry, end != std::string_view::npos);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

} // namespace

std::string formatRationText(const std::vector<RationEntry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        text += std::to_string(entry.index);
        text += '/';
        text += entry.amount;
        text += ';';
    }
    return text;
}

ParsedRation parseRationText(std::string_view text, int feedCount, int maxEntries) {
    ParsedRation parsed;
    // An index was seen when an entry kept has it (a ration holds a handful of entries).
    const auto seen = [&parsed](int index) {
        return std::any_of(parsed.entries.begin(), parsed.entries.end(),
                           [index](const RationEntry& e) { return e.index == index; });
    };
    forEachEntry(text, [&](std::string_view entry, bool /*terminated*/) {
        const std::size_t slash = entry.find('/');
        const auto index = slash == std::string_view::npos ? std::nullopt : readIndex(entry.substr(0, slash));
        if (!index || *index >= feedCount || seen(*index) ||
            static_cast<int>(parsed.entries.size()) >= maxEntries) {
            ++parsed.skipped;
            return;
        }
        if (parsed.entries.empty())
            parsed.entries.reserve(static_cast<std::size_t>(std::min(maxEntries, kMaxRationEntries)));
        parsed.entries.push_back({*index, std::string(entry.substr(slash + 1))});
    });
    return parsed;
}

ParsedRation parseSavedRation(std::string_view text, const std::vector<std::int64_t>& feedKeys,
                              int maxEntries) {
    // Read with keys for indexes, then each key looked up among the catalogue's; the limit counts only
    // the entries that name a feed.
    ParsedRation byKey =
        parseRationText(text, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    ParsedRation parsed;
    parsed.skipped = byKey.skipped;
    parsed.entries.reserve(std::min(byKey.entries.size(), static_cast<std::size_t>(kMaxRationEntries)));
    for (auto& entry : byKey.entries) {
        const auto found = std::lower_bound(feedKeys.begin(), feedKeys.end(), std::int64_t{entry.index});
        if (found == feedKeys.end() || *found != entry.index ||
            static_cast<int>(parsed.entries.size()) >= maxEntries) {
            ++parsed.skipped;
            continue;
        }
        parsed.entries.push_back({static_cast<int>(found - feedKeys.begin()), std::move(entry.amount)});
    }
    return parsed;
}

std::string formatSavedRation(const std::vector<RationEntry>& entries,
                              const std::vector<std::int64_t>& feedKeys) {
    std::vector<RationEntry> byKey;
    byKey.reserve(entries.size());
    for (const auto& entry : entries)
        if (entry.index >= 0 && entry.index < static_cast<int>(feedKeys.size()))
            byKey.push_back(
                {static_cast<int>(feedKeys[static_cast<std::size_t>(entry.index)]), entry.amount});
    return formatRationText(byKey);
}

} // namespace tavolin
