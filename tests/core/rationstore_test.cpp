// The saved ration as the store keeps it: what a write changes, and that every reader sees the text the
// last write left. A change of where rations are kept must keep these.
#include "core/feeds/feedcatalogue.h"
#include "core/horses/horseload.h"
#include "core/horses/horsestore.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/rations.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

class RationStore : public StoreTest {};
class WriteCounters : public StoreTest {};

TEST_P(RationStore, AWriteReplacesTheTextAndTouchesTheStageOnlyWhenGiven) {
    Database& db = store().db();
    HorseRow row;
    row.name = "한라";
    row.status = 1;
    const std::int64_t id = addHorse(db, row);
    const std::int64_t other = addHorse(db, row);
    const auto stageOf = [&db](std::int64_t horse) {
        return std::pair{horseColumn(db, horse, "사양단계"), horseColumn(db, horse, "사양수준")};
    };

    const auto counterOf = [&db](std::int64_t horse) { return horseColumn(db, horse, "사양버전"); };

    // Feeds by key, in slot order (not key order); an entry naming no feed, or unreadable, is not kept.
    ASSERT_TRUE(writeSavedRation(db, id, "20/1.5;3/2;9999/1;x/1;", RationStage{3, 2}));
    EXPECT_EQ(readHorseRecord(db, id)->savedRation, "20/1.5;3/2;");
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"3", "2"}));
    EXPECT_EQ(counterOf(id), "1");
    Statement slots =
        db.prepare("SELECT \"순서\", \"사료\" FROM \"사양구성\" WHERE \"개체\" = ?1 ORDER BY \"순서\"");
    slots.bind(1, id);
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    while (slots.step())
        rows.emplace_back(toInt(slots.column(0)), toInt(slots.column(1)));
    EXPECT_EQ(rows, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 20}, {1, 3}}));

    // Without a stage the one saved before stays; an empty part of one is stored as none. Every write
    // raises the ration's counter and leaves the other horse alone.
    ASSERT_TRUE(writeSavedRation(db, id, "2/4;"));
    EXPECT_EQ(readHorseRecord(db, id)->savedRation, "2/4;");
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"3", "2"}));
    ASSERT_TRUE(writeSavedRation(db, id, "2/4;", RationStage{4, std::nullopt}));
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"4", ""}));
    EXPECT_EQ(counterOf(id), "3");
    EXPECT_EQ(counterOf(other), "0");

    // A stage that is not the registry's 말상태 gives way to it; one that is stays.
    clearSavedStageUnlessStatus(db, id);
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"", ""}));
    ASSERT_TRUE(writeSavedRation(db, id, "2/4;", RationStage{1, 0}));
    clearSavedStageUnlessStatus(db, id);
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"1", "0"}));

    EXPECT_FALSE(writeSavedRation(db, id + 100, "1/1;"));
    EXPECT_EQ(readHorseRecord(db, other)->savedRation, "");
    ASSERT_TRUE(writeSavedRation(db, id, ""));
    EXPECT_EQ(readHorseRecord(db, id)->savedRation, "");
}

TEST_P(RationStore, EveryReaderSeesEachHorsesOwnRation) {
    Database& db = store().db();
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 4; ++i) {
        HorseRow row;
        row.name = "말" + std::to_string(i);
        ids.push_back(addHorse(db, row));
    }
    writeSavedRation(db, ids[0], " 1/1; ");
    writeSavedRation(db, ids[2], "5/2.25;3/;");
    writeSavedRation(db, ids[3], "");

    const std::vector<SavedRation> all = readSavedRations(db);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].horseId, ids[0]);
    EXPECT_EQ(all[0].text, "1/1;");
    EXPECT_EQ(all[1].horseId, ids[2]);
    EXPECT_EQ(all[1].text, "5/2.25;3/;");

    // One horse at a time and the whole stable alike.
    const std::vector<std::string> expected{"1/1;", "", "5/2.25;3/;", ""};
    const Date today = ymd(2026, 12, 13);
    const std::vector<LoadedHorse> horses = loadAllHorses(db, today);
    ASSERT_EQ(horses.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(horses[i].id, ids[i]);
        EXPECT_EQ(horses[i].savedRation, expected[i]);
        EXPECT_EQ(loadHorse(db, ids[i], today)->savedRation, expected[i]);
    }
}

// The write counters: a horse's (its own fields), its ration's and a feed's each move with the writes that
// change what they count, and with nothing else.
TEST_P(WriteCounters, EachWriteRaisesOnlyItsOwnCounter) {
    Database& db = store().db();
    const std::int64_t horse = addHorse(db, {.name = "한라"});
    const std::int64_t other = addHorse(db, {.name = "백두"});
    const auto counters = [&db](std::int64_t id) {
        return std::pair{horseColumn(db, id, "버전"), horseColumn(db, id, "사양버전")};
    };
    const auto feedCounter = [&db](const char* name) {
        Statement select = db.prepare("SELECT \"버전\" FROM \"사료\" WHERE \"사료명\" = ?1");
        select.bind(1, std::string(name));
        select.step();
        return toInt(select.column(0));
    };
    using Pair = std::pair<std::string, std::string>;
    ASSERT_EQ(counters(horse), (Pair{"0", "0"}));

    const HorseBodyFields body{.weightKg = 512, .mealsPerDay = 3, .sex = 1, .stall = "A-1"};
    writeHorseBody(db, horse, body);
    EXPECT_EQ(counters(horse), (Pair{"1", "0"}));
    writeHorseBody(db, horse, body); // the same values again: nothing changed
    EXPECT_EQ(counters(horse), (Pair{"1", "0"}));
    writeHorseBody(db, horse, {.weightKg = 520, .mealsPerDay = 3, .sex = 1, .stall = "A-1"});
    EXPECT_EQ(counters(horse), (Pair{"2", "0"}));

    ASSERT_TRUE(saveRation(db, horse, "1/2;"));
    EXPECT_EQ(counters(horse), (Pair{"2", "1"}));
    EXPECT_EQ(counters(other), (Pair{"0", "0"}));

    const std::string name = readFeedList(db).front().name;
    const std::string second = readFeedList(db).at(1).name;
    ASSERT_EQ(setFeedPrice(db, name, 700.0).outcome, FeedWriteOutcome::Written);
    EXPECT_EQ(feedCounter(name.c_str()), 1);
    EXPECT_EQ(feedCounter(second.c_str()), 0);
    EXPECT_EQ(counters(horse), (Pair{"2", "1"})) << "a feed's price is not the ration's";
}

INSTANTIATE_TEST_SUITE_P(, RationStore, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(, WriteCounters, bothEngines(), engineName);
