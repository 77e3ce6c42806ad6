// The saved ration as the store keeps it: what a write changes, and that every reader sees the text the
// last write left. A change of where rations are kept must keep these.
#include "core/horses/horseload.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/rations.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

TEST(RationStore, AWriteReplacesTheTextAndTouchesTheStageOnlyWhenGiven) {
    TempStore store;
    Database& db = store.db();
    HorseRow row;
    row.name = "한라";
    row.status = 1;
    const std::int64_t id = addHorse(db, row);
    const std::int64_t other = addHorse(db, row);
    const auto stageOf = [&db](std::int64_t horse) {
        return std::pair{horseColumn(db, horse, "사양단계"), horseColumn(db, horse, "사양수준")};
    };

    ASSERT_TRUE(writeSavedRation(db, id, "0/1.5;", RationStage{3, 2}));
    EXPECT_EQ(readHorseRecord(db, id)->savedRation, "0/1.5;");
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"3", "2"}));

    // Without a stage the one saved before stays; an empty part of one is stored as none.
    ASSERT_TRUE(writeSavedRation(db, id, "2/4;"));
    EXPECT_EQ(readHorseRecord(db, id)->savedRation, "2/4;");
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"3", "2"}));
    ASSERT_TRUE(writeSavedRation(db, id, "2/4;", RationStage{4, std::nullopt}));
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"4", ""}));

    // A stage that is not the registry's 말상태 gives way to it; one that is stays.
    clearSavedStageUnlessStatus(db, id);
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"", ""}));
    ASSERT_TRUE(writeSavedRation(db, id, "2/4;", RationStage{1, 0}));
    clearSavedStageUnlessStatus(db, id);
    EXPECT_EQ(stageOf(id), (std::pair<std::string, std::string>{"1", "0"}));

    EXPECT_FALSE(writeSavedRation(db, id + 100, "0/1;"));
    EXPECT_EQ(readHorseRecord(db, other)->savedRation, "");
}

TEST(RationStore, EveryReaderSeesEachHorsesOwnRation) {
    TempStore store;
    Database& db = store.db();
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 4; ++i) {
        HorseRow row;
        row.name = "말" + std::to_string(i);
        ids.push_back(addHorse(db, row));
    }
    writeSavedRation(db, ids[0], " 0/1; ");
    writeSavedRation(db, ids[2], "5/2.25;");
    writeSavedRation(db, ids[3], "");

    const std::vector<SavedRation> all = readSavedRations(db);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].horseId, ids[0]);
    EXPECT_EQ(all[0].text, " 0/1; ");
    EXPECT_EQ(all[1].horseId, ids[2]);
    EXPECT_EQ(all[1].text, "5/2.25;");

    // A load shows the text trimmed, one horse at a time and the whole stable alike.
    const std::vector<std::string> expected{"0/1;", "", "5/2.25;", ""};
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
