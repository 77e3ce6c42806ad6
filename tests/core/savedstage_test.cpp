// The stage and level a 사양등록 stores with the ration: the horse reopens with them, the whole stable and
// the exports judge its ration at them, the start-up moves them on only when the calendar moves the horse's
// stage (and lists that change once), and a 수정 whose stage the registry rules decide takes their place.
#include "core/clock.h"
#include "core/horses/horseload.h"
#include "core/horses/horsestore.h"
#include "core/horses/rationhistory.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/stagepanel.h"
#include "core/stable/stableoverview.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavolin;
using namespace tavolin::test;

class SavedStage : public StoreTest {};

namespace {

// Timothy hay 8 kg and oats 2.5 kg, as list positions of the delivered catalogue.
const std::string kRation = "0/8;10/2.5;";

RationSnapshot shown(int stage, int level) {
    RationSnapshot snapshot;
    snapshot.stage = stage;
    snapshot.stageLevel = level;
    snapshot.bodyWeightKg = 580;
    return snapshot;
}

std::pair<Value, Value> savedColumns(Database& db, long long id) {
    Statement select = db.prepare("SELECT \"사양단계\", \"사양수준\" FROM \"개체\" WHERE \"번호\" = ?1");
    select.bind(1, static_cast<std::int64_t>(id));
    EXPECT_TRUE(select.step());
    return {select.column(0), select.column(1)};
}

const OverviewRow& rowOf(const std::vector<OverviewRow>& rows, long long id) {
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const OverviewRow& r) { return r.id == id; });
    EXPECT_NE(found, rows.end());
    return *found;
}

} // namespace

TEST_P(SavedStage, TheHorseReopensAtTheStageAndLevelSavedWithItsRation) {
    FixedToday fixedToday{2026, 12, 13};
    Database& db = store().db();
    struct Case {
        const char* label;
        int status; // 말상태 as registered
        int age;
        int savedStage;
        int savedLevel;
        int loadedStage; // what the load and the overview show
        int loadedLevel;
        const char* stageText;
    };
    const Case cases[] = {
        // Registered resting, fed as a racehorse in very heavy work: saved that way, reopened that way.
        {"racehorse saved over resting", 0, 60, kRacehorseStage, 3, kRacehorseStage, 3, "경주마 최강훈련"},
        {"resting at its lowest level", 0, 60, kRestingStage, 0, kRestingStage, 0, "휴양마 최저"},
        {"yearling in moderate work", 2, 18, kGrowingStage, 2, kGrowingStage, 2, "육성마 중훈련"},
        // A level the panel does not offer for that stage and age reads as the stage's default.
        {"foal with a training level", 2, 8, kGrowingStage, 3, kGrowingStage, 0, "육성마"},
    };
    std::vector<long long> ids;
    for (const Case& c : cases) {
        const long long id =
            addHorse(db, {.name = c.label, .ageMonths = c.age, .status = c.status, .ration = kRation});
        ids.push_back(id);
        ASSERT_TRUE(saveRationWithHistory(db, id, kRation, shown(c.savedStage, c.savedLevel)));
    }
    const auto rows = computeStableOverview(db, today());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        const auto horse = loadHorse(db, ids[i], today());
        ASSERT_TRUE(horse);
        EXPECT_EQ(horse->status, c.status) << "말상태 is the registry's and stays";
        EXPECT_EQ(horse->stage, c.loadedStage);
        EXPECT_EQ(levelOnLoad(horse->stage, horse->ageMonths, horse->savedLevel), c.loadedLevel);

        const OverviewRow& row = rowOf(rows, ids[i]);
        EXPECT_EQ(row.stage, c.loadedStage);
        EXPECT_EQ(row.option, c.loadedLevel);
        EXPECT_EQ(row.stageText, c.stageText);
        // The percentages are those of the saved level's requirement.
        RequirementState state;
        computeRequirements(
            {.stage = c.loadedStage, .option = c.loadedLevel, .bodyWeightKg = 580, .ageMonths = c.age},
            state);
        const HorseOnLoad loaded = horseOnLoad(*horse, StableCatalogue(readFeedCatalogue(db)));
        EXPECT_DOUBLE_EQ(loaded.requirement[1], state.requirement[1]);
    }
    // Without a saved stage (an older file, or before the first 사양등록) the stored stage at its default.
    const long long plain = addHorse(db, {.name = "plain", .ageMonths = 60, .status = kRacehorseStage});
    const auto horse = loadHorse(db, plain, today());
    EXPECT_FALSE(horse->savedStage || horse->savedLevel);
    EXPECT_EQ(horse->stage, kRacehorseStage);
    EXPECT_EQ(levelOnLoad(horse->stage, horse->ageMonths, horse->savedLevel), 1);
}

TEST_P(SavedStage, TheCalendarMovesASavedStageOnceAndSaysSo) {
    Database& db = store().db();
    // A yearling saved at 중훈련 turns 25 months; a lactating mare saved at her stage leaves lactation; a
    // horse of 20 months the user chose to feed as a racehorse keeps that choice when it grows up.
    const long long yearling =
        addHorse(db, {.name = "한라", .number = "0041201", .birth = "2024-12-31", .status = 2});
    const long long mare =
        addHorse(db, {.name = "백록", .birth = "2015-05-05", .status = 4, .foaling = "2026-06-30"});
    const long long chosen = addHorse(db, {.name = "오름", .birth = "2024-12-20", .status = 2});
    const long long unsaved = addHorse(db, {.name = "들불", .birth = "2024-12-01", .status = 2});
    ASSERT_TRUE(saveRationWithHistory(db, yearling, kRation, shown(kGrowingStage, 2)));
    ASSERT_TRUE(saveRationWithHistory(db, mare, kRation, shown(kLactatingStage, 0)));
    ASSERT_TRUE(saveRationWithHistory(db, chosen, kRation, shown(kRacehorseStage, 2)));

    const RefreshResult first = refreshHorseAges(db, ymd(2026, 12, 13));
    const std::vector<StageChange> expected{
        {yearling, "한라", "0041201", kGrowingStage, kRestingStage},
        {mare, "백록", "", kLactatingStage, kRestingStage},
        {unsaved, "들불", "", kGrowingStage, kRestingStage},
    };
    EXPECT_EQ(first.stageChanges, expected);
    for (const long long id : {yearling, mare, unsaved}) {
        const auto [stage, level] = savedColumns(db, id);
        EXPECT_TRUE(isNull(stage) && isNull(level)) << id;
        EXPECT_EQ(loadHorse(db, id, ymd(2026, 12, 13))->stage, kRestingStage);
    }
    const auto [stage, level] = savedColumns(db, chosen);
    EXPECT_EQ(toInt(stage), kRacehorseStage);
    EXPECT_EQ(toInt(level), 2);

    const std::string message = stageChangesMessage(first.stageChanges);
    EXPECT_NE(message.find("번호 " + std::to_string(yearling) + ", 마명 한라, 마번 0041201: 육성마 → 휴양마"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("포유마 → 휴양마"), std::string::npos) << message;

    // The next start finds nothing more to move: the change is said once.
    EXPECT_TRUE(refreshHorseAges(db, ymd(2026, 12, 14)).stageChanges.empty());
}

TEST_P(SavedStage, AModifyStoresTheStageTheRegistryRulesGive) {
    FixedToday fixedToday{2026, 12, 13};
    Database& db = store().db();
    HorseFields fields;
    fields.name = "바람";
    fields.birth = ymd(2018, 4, 2);
    fields.stagePosition = kRestingStage;
    const std::int64_t id = registerHorse(db, fields);

    // Saved as a racehorse, then modified with the racehorse stage shown: the rules agree, level kept.
    ASSERT_TRUE(saveRationWithHistory(db, id, kRation, shown(kRacehorseStage, 3)));
    fields.stagePosition = kRacehorseStage;
    ASSERT_TRUE(modifyHorse(db, id, fields));
    auto [stage, level] = savedColumns(db, id);
    EXPECT_EQ(toInt(stage), kRacehorseStage);
    EXPECT_EQ(toInt(level), 3);

    // Saved as 육성마 (the rules give an adult no such stage), then modified: the stored 휴양마 shows.
    ASSERT_TRUE(saveRationWithHistory(db, id, kRation, shown(kGrowingStage, 1)));
    fields.stagePosition = kGrowingStage;
    ASSERT_TRUE(modifyHorse(db, id, fields));
    std::tie(stage, level) = savedColumns(db, id);
    EXPECT_TRUE(isNull(stage) && isNull(level));
    EXPECT_EQ(loadHorse(db, id, today())->stage, kRestingStage);
}

INSTANTIATE_TEST_SUITE_P(, SavedStage, bothEngines(), engineName);
