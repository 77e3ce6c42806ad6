#include "core/nutrition/rationtext.h"

#include <gtest/gtest.h>

using namespace tavolin;

TEST(RationText, BuildsEntriesInListOrder) {
    EXPECT_EQ(formatRationText({{0, "5"}, {3, "2.5"}}), "0/5;3/2.5;");
    EXPECT_EQ(formatRationText({}), "");
    EXPECT_EQ(formatRationText({{2, ""}, {7, "8.00"}}), "2/;7/8.00;");
}

TEST(RationText, ReadsBackAmountsExactly) {
    const auto parsed = parseRationText("0/5;3/2.5;5/;7/0.05;9/8.00;", 10);
    EXPECT_EQ(parsed.skipped, 0);
    EXPECT_EQ(parsed.entries,
              (std::vector<RationEntry>{{0, "5"}, {3, "2.5"}, {5, ""}, {7, "0.05"}, {9, "8.00"}}));
    // A "/" inside an amount is part of the amount.
    EXPECT_EQ(parseRationText("1/2/3;", 5).entries, (std::vector<RationEntry>{{1, "2/3"}}));
}

TEST(RationText, SkipsWhatCannotBeRestored) {
    const struct {
        const char* text;
        std::vector<RationEntry> entries;
        int skipped;
    } cases[] = {
        {"", {}, 0},
        {"0/5;9/1;", {{0, "5"}}, 1},          // position past the catalogue
        {"x/5;1/2;", {{1, "2"}}, 1},          // index is not a number
        {"5;1/2;", {{1, "2"}}, 1},            // no separator
        {"1.5/2;", {}, 1},                    // not a whole number
        {"-1/2;", {}, 1},                     // negative
        {"1/2;1/3;", {{1, "2"}}, 1},          // the same feed twice
        {"1/2;3/4", {{1, "2"}, {3, "4"}}, 0}, // last entry without ";"
        {";;1/2;", {{1, "2"}}, 2},            // empty entries
        {" 2 /7;", {{2, "7"}}, 0},            // blanks around the index
        {"99999999999999/1;", {}, 1},         // does not fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseRationText(c.text, 8);
        EXPECT_EQ(parsed.entries, c.entries);
        EXPECT_EQ(parsed.skipped, c.skipped);
    }
}

TEST(RationText, KeepsTheFirstFifteenEntries) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += std::to_string(i) + "/" + std::to_string(i) + ";";
    const auto parsed = parseRationText(text, 30);
    ASSERT_EQ(parsed.entries.size(), 15u);
    EXPECT_EQ(parsed.entries.back().index, 14);
    EXPECT_EQ(parsed.skipped, 5);
}

// A saved ration names its feeds by key; read against the catalogue's keys each entry gets its feed's
// position, and an entry naming no feed of the catalogue is counted with the unreadable ones.
TEST(RationText, SavedRationsNameFeedsByKey) {
    const std::vector<std::int64_t> keys{3, 7, 8, 20}; // a catalogue whose feeds 4 to 6 were deleted
    const struct {
        const char* text;
        std::vector<RationEntry> entries;
        int skipped;
    } cases[] = {
        {"20/1;3/2.5;", {{3, "1"}, {0, "2.5"}}, 0}, // slot order kept, not catalogue order
        {"5/1;7/;", {{1, ""}}, 1},                  // 5 was deleted
        {"x/1;8/2;8/3", {{2, "2"}}, 2},
        {"0/1;21/1;", {}, 2},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedRation parsed = parseSavedRation(c.text, keys);
        EXPECT_EQ(parsed.entries, c.entries);
        EXPECT_EQ(parsed.skipped, c.skipped);
    }
    // At most 15 entries, counted among those that name a feed: one naming none does not take a slot.
    std::vector<std::int64_t> many;
    std::string text = "5/1;";
    for (int k = 1; k <= 16; ++k) {
        many.push_back(k * 10);
        text += std::to_string(k * 10) + "/1;";
    }
    const ParsedRation limited = parseSavedRation(text, many);
    EXPECT_EQ(limited.entries.size(), 15u);
    EXPECT_EQ(limited.entries.front().index, 0);
    EXPECT_EQ(limited.skipped, 2); // key 5, and the sixteenth feed

    // Written from positions, in the order given; a position outside the catalogue is left out.
    EXPECT_EQ(formatSavedRation({{3, "1"}, {0, "2.5"}, {4, "9"}, {-1, "1"}}, keys), "20/1;3/2.5;");
    EXPECT_EQ(parseSavedRation(formatSavedRation({{2, "0.75"}, {1, "4"}}, keys), keys).entries,
              (std::vector<RationEntry>{{2, "0.75"}, {1, "4"}}));
}
