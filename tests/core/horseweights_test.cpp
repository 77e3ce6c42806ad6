// A horse's weighings: the measurement date is kept as typed or refused with the reason; a record can be
// corrected or deleted; a growing horse's weighing is its current weight (intake and checks) and never its
// mature weight (the growth formulas).
#include "core/clock.h"
#include "core/horses/horseload.h"
#include "core/horses/weightrecords.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/stagepanel.h"
#include "core/stable/stableoverview.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

class WeightRecords : public StoreTest {};
class GrowingWeightStore : public StoreTest {};

TEST(MeasuredDate, TypedInFullIsKeptOrRefusedWithTheReason) {
    const Date today = ymd(2026, 12, 13);
    struct Case {
        const char* text;
        std::optional<Date> date;
        const char* reason; // part of the refusal
    };
    const Case cases[] = {
        {"2026-12-13", ymd(2026, 12, 13), ""},
        {" 2026-01-13 ", ymd(2026, 1, 13), ""},
        {"2026.12.1", ymd(2026, 12, 1), ""},
        {"2025/02/28", ymd(2025, 2, 28), ""},
        {"2026-12-14", std::nullopt, "오늘(2026-12-13)보다 뒤"},
        {"2027-01-13", std::nullopt, "오늘(2026-12-13)보다 뒤"},
        {"2026-02-30", std::nullopt, "없는 날짜"},
        {"2026-13-01", std::nullopt, "없는 날짜"},
        {"2026-12", std::nullopt, "년-월-일"},
        {"26-12-13", std::nullopt, "년-월-일"},
        {"2026-12.13", std::nullopt, "년-월-일"},
        {"20261213", std::nullopt, "년-월-일"},
        {"", std::nullopt, "년-월-일"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MeasuredDateReading reading = readMeasuredDate(c.text, today);
        EXPECT_EQ(reading.date, c.date);
        if (c.date)
            EXPECT_TRUE(reading.error.empty());
        else
            EXPECT_NE(reading.error.find(c.reason), std::string::npos) << reading.error;
    }
}

TEST_P(WeightRecords, ACorrectionAndADeletionTouchOnlyTheirRecord) {
    Database& db = store().db();
    const long long horse = addHorse(db, {.name = "바람", .status = 0});
    const long long other = addHorse(db, {.name = "구름", .status = 0});
    WeightRecord record;
    record.date = ymd(2026, 12, 1);
    record.weightKg = 560;
    const std::int64_t first = addWeightRecord(db, horse, record, true);
    record.date = ymd(2026, 12, 10);
    record.weightKg = 555;
    const std::int64_t second = addWeightRecord(db, horse, record, false);
    const std::int64_t foreign = addWeightRecord(db, other, record, false);

    // The first weighing was 558 kg on the 2nd, and the horse's 체중 follows when asked.
    WeightRecord corrected = weightRecords(db, horse)[0];
    ASSERT_EQ(corrected.id, first);
    corrected.date = ymd(2026, 12, 2);
    corrected.weightKg = 558;
    ASSERT_TRUE(updateWeightRecord(db, horse, corrected, true));
    auto records = weightRecords(db, horse);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].date, ymd(2026, 12, 2));
    EXPECT_EQ(records[0].weightKg, 558);
    EXPECT_EQ(records[1].weightKg, 555);
    EXPECT_EQ(loadHorse(db, horse, ymd(2026, 12, 13))->body.weightKg, 558);

    // Another horse's record is not reached through this horse.
    corrected.id = foreign;
    EXPECT_FALSE(updateWeightRecord(db, horse, corrected, true));
    EXPECT_FALSE(deleteWeightRecord(db, horse, foreign));
    EXPECT_EQ(weightRecords(db, other).at(0).weightKg, 555);

    ASSERT_TRUE(deleteWeightRecord(db, horse, second));
    records = weightRecords(db, horse);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, first);
    EXPECT_EQ(loadHorse(db, horse, ymd(2026, 12, 13))->body.weightKg, 558) << "a deletion leaves 체중 alone";
    EXPECT_FALSE(deleteWeightRecord(db, horse, second));
}

TEST_P(GrowingWeightStore, AWeighingIsTheCurrentWeightNotTheMatureOne) {
    FixedToday fixedToday{2026, 12, 13};
    Database& db = store().db();
    // An 18-month thoroughbred yearling: mature weight the breed's 580 kg.
    const long long id = addHorse(
        db, {.name = "한라", .birth = "2025-07-01", .ageMonths = 18, .status = 2, .ration = "0/8;10/2.5;"});
    const auto before = loadHorse(db, id, today());
    ASSERT_FALSE(before->recentWeightKg);
    const HorseOnLoad unweighed = horseOnLoad(*before, StableCatalogue(readFeedCatalogue(db)));
    const double curve = growingCurrentWeightKg(580, 18);
    EXPECT_NEAR(curve, 449.4971, 1e-4);
    // The checks use the weight the requirement is computed for, not the mature 580 kg.
    EXPECT_DOUBLE_EQ(unweighed.checkWeightKg, curve);
    EXPECT_NEAR(unweighed.requirement[0], 0.025 * curve, 1e-9);

    // Weighed at 452 kg (weighings for a growing horse leave its 체중 alone).
    WeightRecord record;
    record.date = ymd(2026, 12, 1);
    record.weightKg = 452;
    ASSERT_GT(addWeightRecord(db, id, record, false), 0);
    const auto weighed = loadHorse(db, id, today());
    EXPECT_EQ(weighed->bodyWeightKg, 580);
    EXPECT_FALSE(weighed->weightMeasured);
    ASSERT_TRUE(weighed->recentWeightKg);
    EXPECT_EQ(*weighed->recentWeightKg, 452);
    const HorseOnLoad loaded = horseOnLoad(*weighed, StableCatalogue(readFeedCatalogue(db)));
    EXPECT_DOUBLE_EQ(loaded.checkWeightKg, 452);
    EXPECT_NEAR(loaded.requirement[0], 0.025 * 452, 1e-9) << "the intake follows the scale";
    // The growth formulas keep the mature weight: energy and protein as before.
    EXPECT_DOUBLE_EQ(loaded.requirement[1], unweighed.requirement[1]);
    EXPECT_DOUBLE_EQ(loaded.requirement[2], unweighed.requirement[2]);
    const auto rows = computeStableOverview(db, today());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bodyWeightKg, 580);

    // A weighing older than kRecentWeightDays no longer tells the current weight.
    EXPECT_FALSE(loadHorse(db, id, ymd(2027, 1, 31))->recentWeightKg);
    EXPECT_TRUE(loadHorse(db, id, ymd(2027, 1, 30))->recentWeightKg);
}

TEST(GrowingWeight, OnlyTheGrowingStageChecksAgainstTheCurrentWeight) {
    struct Case {
        int stage;
        std::optional<double> measured;
        double expected;
    };
    const double curve = growingCurrentWeightKg(580, 18);
    const Case cases[] = {
        {kGrowingStage, std::nullopt, curve}, {kGrowingStage, 452.0, 452.0},
        {kRestingStage, std::nullopt, 580.0}, {kRestingStage, 452.0, 580.0},
        {kRacehorseStage, 452.0, 580.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_DOUBLE_EQ(bodyWeightForChecks(c.stage, 580, 18, c.measured), c.expected);
    }
    // The engine's own current weight is the same curve (vitamin A is 45 × Wc).
    RequirementState state;
    computeRequirements({.stage = kGrowingStage, .option = 0, .bodyWeightKg = 580, .ageMonths = 18}, state);
    EXPECT_NEAR(state.requirement[18] / 45.0, curve, 1e-9);
}

// The whole stable's recent weights, read at once, are each horse's own recent weighing: stored dates as
// typed by hand ("2026-12-5" after "2026-12-10" in the stored order), weighings of last year within the 60
// days and before them, a date after today, an unreadable date, and a horse weighed only long ago.
TEST_P(WeightRecords, RecentWeightsOfTheStableAreEachHorsesRecentRecord) {
    Database& db = store().db();
    const Date today = ymd(2027, 1, 20); // 60 days back is 2026-11-21
    struct Weighing {
        int horse; // index into the horses added
        const char* date;
        double kg;
    };
    const Weighing weighings[] = {
        {0, "2026-12-10", 501}, {0, "2026-12-5", 502},  {0, "2026-11-20", 503}, // the text order decides
        {1, "2026-11-21", 511}, {1, "2026-11-20", 512},                         // the first day counts
        {2, "2027-01-21", 521}, {2, "2027-01-20", 522}, {2, "2026-13-01", 523}, // tomorrow; no such day
        {3, "2025-12-30", 531}, {3, "2026-01-02", 532},                         // long ago only
        {4, "2026-12-31", 541}, {4, "2027-1-2", 542},   {4, "1월 3일", 543},
    };
    std::vector<std::int64_t> horses;
    for (int i = 0; i < 6; ++i) // the last one never weighed
        horses.push_back(addHorse(db, {.name = "말" + std::to_string(i), .status = 0}));
    Statement insert =
        db.prepare("INSERT INTO \"체중기록\" (\"개체\", \"측정일\", \"체중\") VALUES (?1, ?2, ?3)");
    for (const Weighing& w : weighings) {
        insert.reset();
        insert.bind(1, horses[static_cast<std::size_t>(w.horse)]).bind(2, std::string(w.date)).bind(3, w.kg);
        insert.step();
    }

    const auto recent = recentWeights(db, today);
    const std::optional<double> expected[] = {502, 511, 522, std::nullopt, 542, std::nullopt};
    for (std::size_t i = 0; i < horses.size(); ++i) {
        SCOPED_TRACE(i);
        const auto one = recentWeightRecord(db, horses[i], today);
        const auto found = recent.find(horses[i]);
        const std::optional<double> all =
            found == recent.end() ? std::nullopt : std::optional<double>(found->second);
        EXPECT_EQ(all, expected[i]);
        EXPECT_EQ(one ? std::optional<double>(one->weightKg) : std::nullopt, expected[i]);
    }
    EXPECT_EQ(recent.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(, WeightRecords, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(, GrowingWeightStore, bothEngines(), engineName);
