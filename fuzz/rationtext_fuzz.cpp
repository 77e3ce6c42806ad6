// A ration as text, which an older file's 특이사항 may fill with anything a file written elsewhere put
// there: reading it by position, writing it back, and the same entries by feed key (the saved ration as
// the store hands it out) against a catalogue whose keys have gaps.
// Input: byte 0 the catalogue size, byte 1 the spacing of its keys, the rest the text.
#include "core/nutrition/rationtext.h"
#include "fuzzcheck.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavolin;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int feedCount = data[0] % 64;
    const int spacing = 1 + data[1] % 7;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    // What the ration window reads: at most 15 entries, each naming a feed of the catalogue once.
    const ParsedRation parsed = parseRationText(text, feedCount);
    FUZZ_CHECK(parsed.entries.size() <= static_cast<std::size_t>(kMaxRationEntries));
    FUZZ_CHECK(parsed.skipped >= 0);
    std::set<int> seen;
    for (const auto& entry : parsed.entries) {
        FUZZ_CHECK(entry.index >= 0 && entry.index < feedCount);
        FUZZ_CHECK(seen.insert(entry.index).second);
        FUZZ_CHECK(entry.amount.find(';') == std::string::npos);
    }

    // Written back and read again, the entries are the same and nothing is skipped.
    const ParsedRation again = parseRationText(formatRationText(parsed.entries), feedCount);
    FUZZ_CHECK(again.entries == parsed.entries);
    FUZZ_CHECK(again.skipped == 0);

    // By key: keys 1, 1 + spacing, … in catalogue order. The entries written by key read back as the same
    // positions; the text read by key with none of its keys in the catalogue keeps nothing.
    std::vector<std::int64_t> keys;
    for (int i = 0; i < feedCount; ++i)
        keys.push_back(1 + std::int64_t{i} * spacing);
    const std::string byKey = formatSavedRation(parsed.entries, keys);
    const ParsedRation back = parseSavedRation(byKey, keys);
    FUZZ_CHECK(back.entries == parsed.entries);
    FUZZ_CHECK(back.skipped == 0);
    const ParsedRation byKeyRead = parseSavedRation(text, keys);
    FUZZ_CHECK(byKeyRead.entries.size() <= parsed.entries.size() + static_cast<std::size_t>(parsed.skipped));
    for (const auto& entry : byKeyRead.entries)
        FUZZ_CHECK(entry.index >= 0 && entry.index < feedCount);
    const ParsedRation noCatalogue = parseSavedRation(text, {});
    FUZZ_CHECK(noCatalogue.entries.empty());
    return 0;
}
