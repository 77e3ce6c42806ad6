/*
 * Tests the feed catalogue in two layers. Pure helpers map kind codes to labels and editor
 * options, choose the commands the feed editor offers, find a feed by exact name, order the grid
 * and read typed nutrient boxes. Store-backed writes (register, modify, delete and the delete
 * plan) run once per engine from bothEngines(). Those fixtures empty the catalogue table first, so
 * feeds added with addFeed take positions 0, 1, 2 in order. rationPositions shows a horse's saved
 * ration as "position/amount;" pairs, which is how deletes are checked against every horse.
 */
#include "core/feeds/feedcatalogue.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// A store with an empty catalogue, so that positions in the natural order are the test's own.
class FeedRecords : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A skipped run leaves the store alone; otherwise the catalogue table is emptied so the
        // positions in these tests start at 0.
        if (!IsSkipped())
            db().exec("DELETE FROM \"사료\"");
    }
};
// The same fixture under its own name, with its own instantiation at the end of the file.
class FeedDelete : public FeedRecords {};

FeedRecord record(std::string name, double kind, bool fixed = false) {
    FeedRecord feed;
    feed.name = std::move(name);
    // The kind code is kept as the first value, as a double.
    feed.values[0] = kind;
    feed.fixed = fixed;
    return feed;
}

std::vector<std::string> names(Database& db) {
    std::vector<std::string> result;
    for (const auto& feed : readFeedCatalogue(db))
        result.push_back(feed.name);
    return result;
}

// The horse's saved ration with feeds by catalogue position.
std::string ration(Database& db, long long horse) {
    return rationPositions(db, horse);
}

FeedEntry entry(std::string name, int kind, double energy) {
    FeedEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.nutrients[0] = energy;
    // Nutrient 20 is set to ten times the energy so tests can check both ends of the array were
    // written; 9.5 gives 95.
    e.nutrients[20] = energy * 10;
    return e;
}

} // namespace

TEST(FeedKinds, LabelsOptionsAndCodes) {
    const struct {
        double code;
        const char* label;
        int option;
    } cases[] = {
        {1, "조사료", 0},   {2, "농후사료", 1},  {3, "기타사료", 2},   {0, "기타사료", 2},
        {7, "기타사료", 2}, {-1, "기타사료", 2}, {1.5, "기타사료", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feedKindLabel(c.code), c.label) << c.code;
        // Any code other than exactly 1, 2 or 3 (0, 7, -1, 1.5) shares the third label with code
        // 3. Every one of them therefore comes back as option 2, and option 2 turns into kind 3.
        EXPECT_EQ(kindOptionForLabel(feedKindLabel(c.code)), c.option) << c.code;
    }
    EXPECT_EQ(feedKindForOption(0), 1);
    EXPECT_EQ(feedKindForOption(1), 2);
    EXPECT_EQ(feedKindForOption(2), 3);
}

TEST(FeedEditorModes, CommandsOffered) {
    EXPECT_TRUE(commandsFor(FeedEditorMode::Blank).registerFeed);
    EXPECT_FALSE(commandsFor(FeedEditorMode::Blank).modifyFeed ||
                 commandsFor(FeedEditorMode::Blank).deleteFeed);
    EXPECT_FALSE(commandsFor(FeedEditorMode::Editable).registerFeed);
    EXPECT_TRUE(commandsFor(FeedEditorMode::Editable).modifyFeed &&
                commandsFor(FeedEditorMode::Editable).deleteFeed);
    // Locked, which a fixed feed found by name gets, offers no command at all.
    const auto locked = commandsFor(FeedEditorMode::Locked);
    EXPECT_FALSE(locked.registerFeed || locked.modifyFeed || locked.deleteFeed);
}

TEST(FeedLookup, ExactNameLastMatchDecides) {
    const std::vector<FeedRecord> catalogue = {
        record("Hay", 1),    record("귀리", 2, true), record("Hay", 3, true),
        record("", 3, true), record("Hay", 2),
    };
    const struct {
        const char* search;
        std::optional<std::size_t> match;
        FeedEditorMode mode;
        bool sorted;
    } cases[] = {
        {"Hay", 4, FeedEditorMode::Editable, true}, // the last of three; it is not fixed
        {"귀리", 1, FeedEditorMode::Locked, true},
        {"hay", std::nullopt, FeedEditorMode::Blank, false},  // letter case counts
        {" Hay", std::nullopt, FeedEditorMode::Blank, false}, // blanks count
        {"Hay ", std::nullopt, FeedEditorMode::Blank, false},
        {"", 3, FeedEditorMode::Editable, true}, // a fixed nameless feed does not lock an empty search
    };
    for (const auto& c : cases) {
        // Matching is exact, with no trimming or case folding. Among records sharing the name the
        // last one decides, and its fixed flag picks Locked or Editable. sortByKind is false only
        // for a non-empty search that finds nothing. The empty search matches the nameless record
        // at 3, yet opens Editable although that record is fixed.
        const FeedLookup lookup = lookUpFeed(catalogue, c.search);
        EXPECT_EQ(lookup.match, c.match) << c.search;
        EXPECT_EQ(lookup.mode, c.mode) << c.search;
        EXPECT_EQ(lookup.sortByKind, c.sorted) << c.search;
    }
    const FeedLookup none = lookUpFeed({record("a", 1)}, "");
    EXPECT_FALSE(none.match);
    EXPECT_EQ(none.mode, FeedEditorMode::Blank);
    EXPECT_TRUE(none.sortByKind); // an empty search that finds nothing still sorts
}

TEST(FeedLookup, GridOrderIsAStableSortByKindLabel) {
    const std::vector<FeedRecord> catalogue = {
        record("a", 1), record("b", 2), record("c", 0), record("d", 1),
        record("e", 3), record("f", 2), record("g", 7),
    };
    // Labels sort as text. That puts the third label's group (c, e, g) first, then kind 2 (b, f),
    // then kind 1 (a, d), each group keeping catalogue order. Unsorted is plain catalogue order.
    EXPECT_EQ(feedGridOrder(catalogue, true), (std::vector<std::size_t>{2, 4, 6, 1, 5, 0, 3}));
    EXPECT_EQ(feedGridOrder(catalogue, false), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(feedGridOrder({}, true).empty());
}

TEST(FeedEntryReading, NameTrimmedKindFromOptionNutrientsLenient) {
    std::array<std::string, 21> texts;
    texts[0] = "12,000.00";
    texts[1] = "3.5 kg";
    texts[2] = "abc";
    texts[3] = "";
    texts[4] = " 1 234.5";
    texts[5] = "-2.5e2";
    texts[6] = "1e999"; // does not fit a double
    texts[20] = "0.125";
    // Reading is lenient. Blanks around the name go, grouping commas and inner spaces are dropped,
    // and a trailing unit is ignored. Non-numbers, an empty box and a value too big for a double
    // all give 0. Option 1 means kind 2 and option 2 means kind 3.
    const FeedEntry e = readFeedEntry("  알팔파 건초 ", 1, texts);
    EXPECT_EQ(e.name, "알팔파 건초");
    EXPECT_EQ(e.kind, 2);
    EXPECT_DOUBLE_EQ(e.nutrients[0], 12000);
    EXPECT_DOUBLE_EQ(e.nutrients[1], 3.5);
    EXPECT_DOUBLE_EQ(e.nutrients[2], 0);
    EXPECT_DOUBLE_EQ(e.nutrients[3], 0);
    EXPECT_DOUBLE_EQ(e.nutrients[4], 1234.5);
    EXPECT_DOUBLE_EQ(e.nutrients[5], -250);
    EXPECT_DOUBLE_EQ(e.nutrients[6], 0);
    EXPECT_DOUBLE_EQ(e.nutrients[20], 0.125);
    EXPECT_EQ(readFeedEntry("x", 2, texts).kind, 3);
}

TEST(FeedEntryReading, AnUntouchedBoxKeepsTheLoadedValueAtFullPrecision) {
    struct Case {
        const char* text;
        std::optional<double> loaded;
        double expected;
    };
    const Case cases[] = {
        {"0.05", 0.053, 0.053},           // shown rounded, not edited: the stored value stays
        {"1,234.57", 1234.567, 1234.567}, // grouping and rounding as shown
        {"12,000.00", 12000.0, 12000.0},
        {"-0.00", -0.004, -0.004}, // a small negative value shows as -0.00
        {"0.00", 0.0, 0.0},
        {"1234.57", 1234.567, 1234.57}, // the same number typed another way is the user's own
        {"0.06", 0.053, 0.06},          // changed text is read as typed
        {"", 0.053, 0.0},               // an emptied box stores 0
        {"0.05", std::nullopt, 0.05},   // nothing loaded (or the box was edited): read as typed
        {"1,234.57", std::nullopt, 1234.57},
    };
    // readNutrientBox returns the loaded value only when the text equals that value as the editor
    // formats it, with grouping and two decimals. 1234.567 shows as 1,234.57, so that text keeps
    // 1234.567, while 1234.57 without the comma is read as typed.
    for (const Case& c : cases)
        EXPECT_EQ(readNutrientBox(c.text, c.loaded), c.expected) << c.text;

    // Box by box in a whole entry: only boxes with a loaded value and their shown text keep it.
    std::array<std::string, 21> texts;
    texts.fill("0.00");
    texts[0] = "1,234.57";
    texts[1] = "15.5";
    texts[14] = "0.05";
    LoadedNutrients loaded;
    loaded[0] = 1234.567;
    loaded[1] = 12.345;
    loaded[20] = 0.001;
    // Box 0 matches its loaded value's display and keeps 1234.567. Box 1 shows 15.5 against
    // 12.345, so it is read as typed. Box 20's 0.00 is how 0.001 shows, so 0.001 stays.
    const FeedEntry e = readFeedEntry("사료", 0, texts, loaded);
    EXPECT_EQ(e.nutrients[0], 1234.567);
    EXPECT_EQ(e.nutrients[1], 15.5);
    EXPECT_EQ(e.nutrients[14], 0.05); // no loaded value for this box
    EXPECT_EQ(e.nutrients[20], 0.001);
    // Without loaded values the same text is only what it says.
    EXPECT_EQ(readFeedEntry("사료", 0, texts).nutrients[0], 1234.57);
}

TEST_P(FeedRecords, RegisterAppendsAnUnprotectedRecordWithEveryColumn) {
    addFeed(db(), "first", 1);
    FeedEntry e = entry("새 사료", 2, 3.25);
    // Each nutrient gets a distinct value, i + 0.5, so a value written to the wrong column would
    // show.
    for (std::size_t i = 0; i < e.nutrients.size(); ++i)
        e.nutrients[i] = static_cast<double>(i) + 0.5;
    const FeedWriteResult result = registerFeedRecord(db(), e);
    EXPECT_EQ(result.outcome, FeedWriteOutcome::Written);
    const auto catalogue = readFeedCatalogue(db());
    ASSERT_EQ(catalogue.size(), 2u);
    // A registered feed goes after the existing ones, at the end of the natural order.
    const FeedRecord& added = catalogue[1];
    EXPECT_EQ(added.name, "새 사료");
    EXPECT_EQ(added.kindCode(), 2);
    EXPECT_FALSE(added.fixed);
    for (std::size_t i = 0; i < 21; ++i)
        EXPECT_DOUBLE_EQ(added.nutrient(i), static_cast<double>(i) + 0.5) << i;

    // Names are data, never SQL.
    const std::string odd = "a'b\"; DROP TABLE \"사료\"; --";
    EXPECT_EQ(registerFeedRecord(db(), entry(odd, 1, 1)).outcome, FeedWriteOutcome::Written);
    EXPECT_EQ(modifyFeedRecords(db(), odd, entry(odd + "2", 1, 2)).records, 1);
    // The table still reads after the odd name, and modify found the record by that name and
    // renamed it.
    EXPECT_EQ(names(db()), (std::vector<std::string>{"first", "새 사료", odd + "2"}));
}

TEST_P(FeedRecords, BlankNameIsNeitherRegisteredNorWrittenByModify) {
    addFeed(db(), "a", 1);
    for (const char* blank : {"", "   "}) {
        // Blanks alone count as an empty name, both for register and for the new name of a modify,
        // and nothing is written.
        EXPECT_EQ(registerFeedRecord(db(), entry(blank, 1, 1)).outcome, FeedWriteOutcome::EmptyName);
        EXPECT_EQ(modifyFeedRecords(db(), "a", entry(blank, 1, 1)).outcome, FeedWriteOutcome::EmptyName);
    }
    EXPECT_EQ(names(db()), (std::vector<std::string>{"a"}));
}

TEST_P(FeedRecords, ModifyRewritesEveryUnprotectedMatchAndRenames) {
    addFeed(db(), "twin", 1, 1.0);
    addFeed(db(), "other", 1, 2.0);
    addFeed(db(), "twin", 1, 3.0);

    // The key is trimmed, so "  twin " finds both twin records. Each match gets the new name, kind
    // and nutrients, while "other" keeps its 2.0.
    FeedWriteResult result = modifyFeedRecords(db(), "  twin ", entry("renamed", 3, 9.5));
    EXPECT_EQ(result.outcome, FeedWriteOutcome::Written);
    EXPECT_EQ(result.records, 2);
    const auto catalogue = readFeedCatalogue(db());
    EXPECT_EQ(names(db()), (std::vector<std::string>{"renamed", "other", "renamed"}));
    EXPECT_DOUBLE_EQ(catalogue[0].nutrient(0), 9.5);
    EXPECT_DOUBLE_EQ(catalogue[0].nutrient(20), 95);
    EXPECT_EQ(catalogue[2].kindCode(), 3);
    EXPECT_DOUBLE_EQ(catalogue[1].nutrient(0), 2.0);

    // An unknown key changes nothing and reports NotFound.
    result = modifyFeedRecords(db(), "missing", entry("x", 1, 0));
    EXPECT_EQ(result.outcome, FeedWriteOutcome::NotFound);
    EXPECT_EQ(names(db()), (std::vector<std::string>{"renamed", "other", "renamed"}));
}

TEST_P(FeedRecords, ProtectedFeedsAreNeverChangedOrDeleted) {
    addFeed(db(), "귀리", 2, 2.93, true);
    addFeed(db(), "mine", 1, 1.0);

    // When the only records with the key are fixed, modify refuses and counts no record written.
    FeedWriteResult result = modifyFeedRecords(db(), "귀리", entry("귀리", 1, 0));
    EXPECT_EQ(result.outcome, FeedWriteOutcome::RefusedFixed);
    EXPECT_EQ(result.records, 0);
    result = deleteFeedRecord(db(), "귀리");
    EXPECT_EQ(result.outcome, FeedWriteOutcome::RefusedFixed);

    auto catalogue = readFeedCatalogue(db());
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[0].name, "귀리");
    EXPECT_EQ(catalogue[0].kindCode(), 2);
    EXPECT_DOUBLE_EQ(catalogue[0].nutrient(0), 2.93);
    EXPECT_TRUE(catalogue[0].fixed);

    // A user's feed may share the name: it alone is modified, and it is the one deleted.
    addFeed(db(), "귀리", 1, 5.0);
    // With a fixed and a user record of one name, only the user record at position 2 is rewritten;
    // the fixed one is counted in skippedFixed. Keeping the record's own name is not a duplicate.
    result = modifyFeedRecords(db(), "귀리", entry("귀리", 3, 7.0));
    EXPECT_EQ(result.outcome, FeedWriteOutcome::Written);
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(result.skippedFixed, 1);
    catalogue = readFeedCatalogue(db());
    EXPECT_DOUBLE_EQ(catalogue[0].nutrient(0), 2.93);
    EXPECT_DOUBLE_EQ(catalogue[2].nutrient(0), 7.0);

    // Delete passes over the fixed record and removes the user one, leaving the fixed feed and
    // mine.
    result = deleteFeedRecord(db(), "귀리");
    EXPECT_EQ(result.outcome, FeedWriteOutcome::Written);
    catalogue = readFeedCatalogue(db());
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_TRUE(catalogue[0].fixed);
    EXPECT_EQ(catalogue[1].name, "mine");
}

// A saved ration names its feeds by key: the delete takes the feed's slot out of the rations that feed it
// and writes no other horse; every ration still names the same feeds.
TEST_P(FeedRecords, DeleteRemovesOnlyTheFirstMatchAndOnlyItsRationSlots) {
    addFeed(db(), "a", 1);    // 0
    addFeed(db(), "twin", 2); // 1
    addFeed(db(), "b", 2);    // 2
    addFeed(db(), "twin", 3); // 3
    addFeed(db(), "d", 3);    // 4
    const long long before = addHorse(db(), {.name = "앞", .ration = "0/5;"});
    const long long across = addHorse(db(), {.name = "가", .ration = "0/5;1/2.5;3/1;4/;"});
    const long long none = addHorse(db(), {.name = "나"});
    const long long odd = addHorse(db(), {.name = "다", .ration = "x/1;2/3"});
    // This per-horse column goes up by one when a horse's ration is rewritten, so comparing it
    // shows which horses the delete wrote.
    const auto counterOf = [&](long long horse) { return horseColumn(db(), horse, "사양버전"); };
    const std::vector<std::string> untouched{counterOf(before), counterOf(none), counterOf(odd)};
    const std::string acrossCounter = counterOf(across);

    // The key is trimmed and the first twin, at position 1, is removed. 가 loses 1/2.5 and its
    // later positions shift down by one (3 to 2, 4 to 3), 다's 2/3 becomes 1/3, and 앞 names only
    // position 0, which does not move.
    const FeedWriteResult result = deleteFeedRecord(db(), " twin");
    EXPECT_EQ(result.outcome, FeedWriteOutcome::Written);
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(result.rationsLosingFeed, 1) << "only \"가\" feeds the first twin";
    EXPECT_EQ((std::vector<std::string>{counterOf(before), counterOf(none), counterOf(odd)}), untouched);
    EXPECT_EQ(counterOf(across), std::to_string(std::stoi(acrossCounter) + 1));
    const auto catalogue = readFeedCatalogue(db());
    ASSERT_EQ(catalogue.size(), 4u);
    EXPECT_EQ(names(db()), (std::vector<std::string>{"a", "b", "twin", "d"}));
    EXPECT_EQ(catalogue[2].kindCode(), 3); // the second twin stays

    EXPECT_EQ(ration(db(), before), "0/5;");
    EXPECT_EQ(ration(db(), across), "0/5;2/1;3/;"); // same feeds as before, at their new positions
    EXPECT_EQ(ration(db(), none), "");
    EXPECT_EQ(ration(db(), odd), "1/3;"); // the entry without a number was never stored

    EXPECT_EQ(deleteFeedRecord(db(), "missing").outcome, FeedWriteOutcome::NotFound);
    // A delete that finds nothing leaves the catalogue as large as it was.
    EXPECT_EQ(catalogue.size(), readFeedCatalogue(db()).size());
}

TEST_P(FeedRecords, DeleteIsUndoneWholeWhenARationCannotBeWritten) {
    addFeed(db(), "a", 1);
    addFeed(db(), "b", 1);
    const long long horse = addHorse(db(), {.name = "가", .ration = "1/2;"});
    // Deletes on the ration table are refused, so the ration write fails. The expectations after
    // it show that the feed removal and the ration rewrites are undone together and no transaction
    // is left open.
    refuseWrites(db(), "refuse", "DELETE", "사양구성");

    EXPECT_THROW(deleteFeedRecord(db(), "b"), StoreError);
    EXPECT_EQ(names(db()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ration(db(), horse), "1/2;");
    EXPECT_FALSE(db().inTransaction());
}

// A second feed of a name makes look-ups find only one of them: 등록 and 수정 refuse a name the catalogue
// already holds; records that already share a name (older files) are still modified together.
TEST_P(FeedRecords, ANameAlreadyInTheCatalogueIsRefused) {
    addFeed(db(), "귀리", 2, 2.93, true);
    addFeed(db(), "mine", 1, 1.0);
    addFeed(db(), "twin", 1, 1.0);
    addFeed(db(), "twin", 1, 2.0);
    const std::vector<std::string> before = names(db());

    const struct {
        const char* label;
        std::optional<std::string> key; // 수정 of this name; 등록 when empty
        std::string newName;
        FeedWriteOutcome outcome;
    } cases[] = {
        {"register a delivered feed's name", std::nullopt, "귀리", FeedWriteOutcome::DuplicateName},
        {"register a user feed's name", std::nullopt, "mine", FeedWriteOutcome::DuplicateName},
        {"register with blanks around", std::nullopt, " mine ", FeedWriteOutcome::DuplicateName},
        {"rename to a delivered feed's name", "mine", "귀리", FeedWriteOutcome::DuplicateName},
        {"rename to another user feed's name", "mine", "twin", FeedWriteOutcome::DuplicateName},
        {"rename shared records to a taken name", "twin", "mine", FeedWriteOutcome::DuplicateName},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        // An empty key means register, otherwise modify of that key. Either way a taken name, even
        // with blanks around it, gives DuplicateName with no record written and the catalogue
        // unchanged, mine's value at position 1 included.
        const FeedWriteResult result = k.key ? modifyFeedRecords(db(), *k.key, entry(k.newName, 1, 9))
                                             : registerFeedRecord(db(), entry(k.newName, 1, 9));
        EXPECT_EQ(result.outcome, k.outcome);
        EXPECT_EQ(result.records, 0);
        EXPECT_EQ(names(db()), before);
        EXPECT_DOUBLE_EQ(readFeedCatalogue(db())[1].nutrient(0), 1.0);
    }

    // Keeping its own name, or a name nobody has, is fine; shared records stay modified together.
    EXPECT_EQ(modifyFeedRecords(db(), "mine", entry("mine", 1, 4)).outcome, FeedWriteOutcome::Written);
    // Renaming shared records to their own name is allowed, and both twin records are rewritten.
    EXPECT_EQ(modifyFeedRecords(db(), "twin", entry("twin", 1, 5)).records, 2);
    // A name nobody has registers and goes to the end.
    EXPECT_EQ(registerFeedRecord(db(), entry("새 귀리", 2, 3)).outcome, FeedWriteOutcome::Written);
    EXPECT_EQ(names(db()), (std::vector<std::string>{"귀리", "mine", "twin", "twin", "새 귀리"}));
}

TEST_P(FeedDelete, PlanNamesWhatWouldGoAndChangesNothing) {
    addFeed(db(), "귀리", 2, 2.93, true); // 0
    addFeed(db(), "twin", 1);             // 1
    addFeed(db(), "twin", 1);             // 2
    addFeed(db(), "b", 1);                // 3
    addHorse(db(), {.name = "가", .ration = "1/2;3/1;"});
    addHorse(db(), {.name = "나", .ration = "0/1;1/;"}); // an empty amount still names the feed
    addHorse(db(), {.name = "다", .ration = "2/4;"});    // the second twin, which stays
    addHorse(db(), {.name = "라", .ration = "x/1;3/2"});
    addHorse(db(), {.name = "마"});

    const struct {
        const char* name;
        FeedWriteOutcome outcome;
        int rations;
    } cases[] = {
        {"twin", FeedWriteOutcome::Written, 2},  {" twin ", FeedWriteOutcome::Written, 2},
        {"b", FeedWriteOutcome::Written, 2},     {"귀리", FeedWriteOutcome::RefusedFixed, 0},
        {"없음", FeedWriteOutcome::NotFound, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The plan counts rations naming the first unprotected match. For twin that is position 1,
        // named by 가 and by 나. For b at position 3 it is 가 and 라, whose x/1 was never stored. 다
        // names only the second twin.
        const FeedDeletePlan plan = planFeedDelete(db(), k.name);
        EXPECT_EQ(plan.outcome, k.outcome);
        EXPECT_EQ(plan.rationsLosingFeed, k.rations);
    }
    EXPECT_EQ(readFeedCatalogue(db()).size(), 4u);
    // The count is what the delete then does.
    EXPECT_EQ(deleteFeedRecord(db(), "b").rationsLosingFeed, 2);
    // The first twin: two rations lose it as the plan said; the second twin's ration keeps its feed.
    const FeedWriteResult twin = deleteFeedRecord(db(), "twin");
    // With b gone the first twin is still at position 1, so 가 and 나 are again the two rations that
    // lose it.
    EXPECT_EQ(twin.rationsLosingFeed, 2);
    EXPECT_EQ(readFeedCatalogue(db()).size(), 2u);
}

TEST(FeedEntryReading, ANutrientBoxIsStoredOnlyWhenItHoldsAPlainNumber) {
    const struct {
        const char* text;
        std::size_t nutrient;
        std::optional<double> loaded;
        bool plain;
    } cases[] = {
        {"", 0, std::nullopt, true},
        {"  ", 0, std::nullopt, true},
        {"3.25", 0, std::nullopt, true},
        {" 3.25 ", 0, std::nullopt, true},
        {"0", 0, std::nullopt, true},
        {".5", 0, std::nullopt, true},
        {"３.２５", 0, std::nullopt, true}, // full-width digits
        {"3.25 Mcal/kg", 0, std::nullopt, true},
        {"3.25Mcal/kg", 0, std::nullopt, true},
        {"120 g/kg", 1, std::nullopt, true},
        {"120 mg/kg", 1, std::nullopt, false}, // another nutrient's unit
        {"3.25 (Mcal/kg)", 0, std::nullopt, false},
        {"abc", 0, std::nullopt, false},
        {"-3", 0, std::nullopt, false},
        {"1,5", 0, std::nullopt, false},
        {"1e3", 0, std::nullopt, false},
        {"3.2.5", 0, std::nullopt, false},
        {"Mcal/kg", 0, std::nullopt, false},
        {"1,234.50", 16, std::nullopt, false},
        {"1,234.50", 16, 1234.5, true}, // the loaded value as the editor shows it
        {"1,234.50", 16, 1234.4, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // A box is plain when it is empty or blank, or a non-negative decimal (full-width digits
        // and a leading dot allowed), optionally followed by this nutrient's own unit with or
        // without a space. Signs, exponents, decimal commas, extra dots, brackets and a bare unit
        // are not. Grouping commas pass only when the text is exactly how the loaded value
        // displays: 1234.5 shows as 1,234.50, 1234.4 does not.
        EXPECT_EQ(nutrientBoxIsPlain(k.text, k.nutrient, k.loaded), k.plain);
    }
    std::array<std::string, 21> texts{};
    EXPECT_EQ(firstUnplainNutrientBox(texts), std::nullopt);
    texts[4] = "1";
    texts[7] = "x";
    texts[9] = "-1";
    // Boxes are checked in order with no loaded values: box 4's 1 passes, so box 7's x is found
    // before box 9's -1.
    EXPECT_EQ(firstUnplainNutrientBox(texts), 7u);
}

// Each store fixture runs once per engine from bothEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(, FeedRecords, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(, FeedDelete, bothEngines(), engineName);
