// The history of a horse: every 사양등록 adds one 사양이력 row in the save's own transaction, the ration
// kept by feed name with its amounts exactly as typed; the row outlives changes to the catalogue and goes
// with its horse. Weights: the girth-and-length estimate and the 체중기록 rows.
#include "core/clock.h"
#include "core/feeds/feedcatalogue.h"
#include "core/horses/horsestore.h"
#include "core/horses/rationhistory.h"
#include "core/horses/weightrecords.h"
#include "core/nutrition/rationtext.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavolin;
using namespace tavolin::test;

class RationHistoryStore : public StoreTest {};
class BodyWeightStore : public StoreTest {};

namespace {

class FixedTime {
public:
    explicit FixedTime(int hour, int minute, int second) {
        setTimeOfDay(std::chrono::seconds{hour * 3600 + minute * 60 + second});
    }
    ~FixedTime() { setTimeOfDay(std::nullopt); }
};

long long count(Database& db, const std::string& sql) {
    Statement select = db.prepare(sql);
    select.step();
    return toInt(select.column(0));
}

// The saved ration as the store hands it out (feeds by key).
std::string storedRation(Database& db, std::int64_t id) {
    return readHorseRecord(db, id)->savedRation;
}

RationSnapshot snapshot(std::vector<HistoryFeed> feeds) {
    RationSnapshot s;
    s.stage = 5;
    s.stageLevel = 2;
    s.bodyWeightKg = 512;
    s.ageMonths = 70;
    s.feeds = std::move(feeds);
    s.costPerDay = 4321.5;
    s.unpricedFeeds = 1;
    s.energyPercent = 103.25;
    s.proteinPercent = 88.5;
    return s;
}

FeedEntry priced(const std::string& name, double price) {
    FeedEntry entry;
    entry.name = name;
    entry.kind = 2;
    entry.price = price;
    return entry;
}

} // namespace

TEST_P(RationHistoryStore, SaveAddsOneRowWithTheRationByNameAndExactAmounts) {
    FixedToday today(2026, 3, 14);
    FixedTime time(7, 5, 9);
    const auto horse = addHorse(store().db(), {.name = "바람", .number = "1"});
    // Amounts as typed, names with the characters the stored form and the export use as separators.
    const std::vector<HistoryFeed> feeds{
        {"알팔파 건초", "6.50"}, {"귀리:압편|A", " 0.1kg"}, {"탭\t과\\줄\n바꿈", "3"}, {"방목초지", "9.87"}};
    ASSERT_TRUE(saveRationWithHistory(store().db(), horse, "2/6.50;", snapshot(feeds)));

    EXPECT_EQ(storedRation(store().db(), horse), "2/6.50;");
    const auto history = rationHistory(store().db(), horse);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].savedAt, "2026-03-14 07:05:09");
    const RationSnapshot& r = history[0].ration;
    EXPECT_EQ(r.feeds, feeds);
    EXPECT_EQ(r.stage, 5);
    EXPECT_EQ(r.stageLevel, 2);
    EXPECT_EQ(r.bodyWeightKg, 512);
    EXPECT_EQ(r.ageMonths, 70);
    EXPECT_EQ(r.costPerDay, 4321.5);
    EXPECT_EQ(r.unpricedFeeds, 1);
    EXPECT_EQ(r.energyPercent, 103.25);
    EXPECT_EQ(r.proteinPercent, 88.5);
    EXPECT_FALSE(r.failedChecks.has_value()) << "not judged until the adequacy checks exist";

    // A second save adds a second row; the list is newest first.
    ASSERT_TRUE(saveRationWithHistory(store().db(), horse, "", snapshot({})));
    const auto two = rationHistory(store().db(), horse);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two[0].ration.feeds.empty());
    EXPECT_EQ(two[1].ration.feeds, feeds);

    // No horse of that number: nothing written.
    EXPECT_FALSE(saveRationWithHistory(store().db(), 999, "1/1;", snapshot(feeds)));
    EXPECT_EQ(count(store().db(), "SELECT COUNT(*) FROM \"사양이력\""), 2);
}

// A failure inside the save (here a trigger that refuses the history row) leaves neither the ration nor
// a history row: the two are one write.
TEST_P(RationHistoryStore, AFailedHistoryWriteRollsTheRationBack) {
    const auto horse = addHorse(store().db(), {.name = "바람", .number = "1", .ration = "0/1;"});
    refuseWrites(store().db(), "refuse", "INSERT", "사양이력");
    EXPECT_THROW(saveRationWithHistory(store().db(), horse, "3/2.5;", snapshot({{"귀리", "2.5"}})),
                 StoreError);
    EXPECT_EQ(storedRation(store().db(), horse), "1/1;");
    EXPECT_EQ(count(store().db(), "SELECT COUNT(*) FROM \"사양이력\""), 0);

    // And the other way: a ration update that fails writes no history.
    dropRefusal(store().db(), "refuse", "사양이력");
    refuseWrites(store().db(), "refuse", "UPDATE", "개체");
    EXPECT_THROW(saveRationWithHistory(store().db(), horse, "3/2.5;", snapshot({{"귀리", "2.5"}})),
                 StoreError);
    EXPECT_EQ(count(store().db(), "SELECT COUNT(*) FROM \"사양이력\""), 0);
}

TEST_P(RationHistoryStore, SurvivesFeedDeleteAndRenameAndGoesWithItsHorse) {
    ASSERT_EQ(registerFeedRecord(store().db(), priced("자가 귀리", 700)).outcome, FeedWriteOutcome::Written);
    ASSERT_EQ(registerFeedRecord(store().db(), priced("농장 건초", 300)).outcome, FeedWriteOutcome::Written);
    const auto a = addHorse(store().db(), {.name = "가", .number = "1"});
    const auto b = addHorse(store().db(), {.name = "나", .number = "2"});
    const std::vector<HistoryFeed> feeds{{"자가 귀리", "2.25"}, {"농장 건초", "8"}};
    ASSERT_TRUE(
        saveRationWithHistory(store().db(), a, keyedRation(store().db(), "25/2.25;26/8;"), snapshot(feeds)));
    ASSERT_TRUE(
        saveRationWithHistory(store().db(), b, keyedRation(store().db(), "25/2.25;"), snapshot({feeds[0]})));
    ASSERT_EQ(addWeightRecord(store().db(), a, {.date = ymd(2026, 1, 2), .weightKg = 500}, false) > 0, true);
    const auto before = rationHistory(store().db(), a);

    ASSERT_EQ(deleteFeedRecord(store().db(), "자가 귀리").outcome, FeedWriteOutcome::Written);
    FeedEntry renamed = priced("새 건초", 300);
    ASSERT_EQ(modifyFeedRecords(store().db(), "농장 건초", renamed).outcome, FeedWriteOutcome::Written);
    const auto after = rationHistory(store().db(), a);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].ration.feeds, feeds) << "history names what was fed then";
    EXPECT_EQ(after[0].savedAt, before[0].savedAt);
    EXPECT_EQ(rationPositions(store().db(), a), "25/8;") << "the saved ration loses only the deleted feed";

    ASSERT_TRUE(deleteHorse(store().db(), a));
    EXPECT_EQ(count(store().db(), "SELECT COUNT(*) FROM \"사양구성\" WHERE \"개체\" = " + std::to_string(a)),
              0);
    EXPECT_TRUE(rationHistory(store().db(), a).empty());
    EXPECT_TRUE(weightRecords(store().db(), a).empty());
    EXPECT_EQ(rationHistory(store().db(), b).size(), 1u) << "another horse's history stays";
}

TEST_P(RationHistoryStore, SnapshotTakesPercentagesFromSupplyAndCostFromPrices) {
    ASSERT_EQ(registerFeedRecord(store().db(), priced("자가 귀리", 700)).outcome, FeedWriteOutcome::Written);
    FeedEntry unpriced = priced("농장 건초", 0);
    unpriced.price.reset();
    ASSERT_EQ(registerFeedRecord(store().db(), unpriced).outcome, FeedWriteOutcome::Written);
    NutrientVector requirement{};
    NutrientVector supply{};
    requirement[1] = 20.0; // DE Mcal
    supply[1] = 21.5;
    requirement[2] = 800.0; // CP g
    supply[2] = 600.0;
    const std::vector<RationSlot> slots{{"자가 귀리", "2.5kg"}, {"농장 건초", "8"}, {"자가 귀리", ""}};
    const RationSnapshot s = snapshotRation(store().db(), 0, 1, 580, 60, slots, requirement, supply);
    EXPECT_DOUBLE_EQ(*s.energyPercent, 107.5);
    EXPECT_DOUBLE_EQ(*s.proteinPercent, 75.0);
    EXPECT_DOUBLE_EQ(*s.costPerDay, 1750.0);
    EXPECT_EQ(s.unpricedFeeds, 1);
    ASSERT_EQ(s.feeds.size(), 3u);
    EXPECT_EQ(s.feeds[0], (HistoryFeed{"자가 귀리", "2.5kg"}));

    // Nothing priced: no cost rather than 0 원. No requirement: no percentage.
    const RationSnapshot none =
        snapshotRation(store().db(), 0, 0, 580, 60, {{"농장 건초", "8"}}, NutrientVector{}, supply);
    EXPECT_FALSE(none.costPerDay.has_value());
    EXPECT_FALSE(none.energyPercent.has_value());
}

TEST_P(RationHistoryStore, ExportWritesOldestFirstWithNamesAndAmounts) {
    FixedToday today(2026, 3, 14);
    const auto horse = addHorse(store().db(), {.name = "바람", .number = "1"});
    {
        FixedTime time(8, 0, 0);
        RationSnapshot s = snapshot({{"알팔파 건초", " 6.50 "}, {"귀리, 압편", "0.1kg"}});
        s.stage = 0;
        s.stageLevel = 1;
        ASSERT_TRUE(saveRationWithHistory(store().db(), horse, "x", s));
    }
    {
        FixedTime time(9, 30, 0);
        RationSnapshot s = snapshot({});
        s.costPerDay.reset();
        s.energyPercent.reset();
        ASSERT_TRUE(saveRationWithHistory(store().db(), horse, "", s));
    }
    EXPECT_EQ(historyCsv(rationHistory(store().db(), horse)),
              "\xEF\xBB\xBF저장일시,사양단계,사양수준,체중,월령,사료,일일비용,가소화에너지%\r\n"
              "2026-03-14 08:00:00,휴양마,평균,512,70,\"알팔파 건초:6.50|귀리, 압편:0.1kg\",4321.5,103.3\r\n"
              "2026-03-14 09:30:00,경주마,강훈련,512,70,,,\r\n");
}

TEST(RationHistory, RestoreMatchesByNameAndNamesTheMissing) {
    const std::vector<std::string> catalogue{"볏짚", "귀리", "귀리", "알팔파 건초"};
    const auto restore = matchHistoryFeeds(
        {{"귀리", "1"}, {"없어진 사료", "2"}, {"귀리", "3"}, {"알팔파 건초", "4.5"}, {"귀리", "5"}},
        catalogue);
    EXPECT_EQ(restore.entries, (std::vector<std::pair<int, std::string>>{{1, "1"}, {2, "3"}, {3, "4.5"}}));
    EXPECT_EQ(restore.missing, (std::vector<std::string>{"없어진 사료", "귀리"}));
}

TEST(RationHistory, StoredFeedsRoundTripAnyName) {
    for (const std::vector<HistoryFeed>& feeds : std::vector<std::vector<HistoryFeed>>{
             {},
             {{"", ""}},
             {{"a\\tb", "1\\"}, {"\t", "\n"}, {"콜론:과|막대", "2"}},
             {{"볏짚", ""}, {"", "3"}},
         }) {
        EXPECT_EQ(parseHistoryFeeds(formatHistoryFeeds(feeds)), feeds);
    }
}

// Carroll & Huntington's girth² × length ÷ 11,880 (cm, kg) and the extension services' form in inches and
// pounds (÷ 330; 301 yearlings, 280 weanlings), whose worked example is a horse of 71 in girth and 64 in
// length: 71 × 71 × 64 ÷ 330 = 977 lb (443 kg). The metric constants are the imperial ones × 36, so the two
// forms agree to within the rounding of that factor (2.54³ ÷ 0.4536 = 36.13).
TEST(BodyWeight, GirthAndLengthEstimateMatchesTheSourcesWorkedExample) {
    // The source's result (977 lb, the quotient cut to whole pounds) in kg.
    const double sourceKg = 977.0 * 0.45359237;
    EXPECT_NEAR(estimateWeightKg(71.0 * 2.54, 64.0 * 2.54, 60), sourceKg, sourceKg * 0.005);
    struct Case {
        long ageMonths;
        double imperialDivisor;
    };
    for (const Case c : {Case{60, 330.0}, Case{18, 301.0}, Case{8, 280.0}}) {
        SCOPED_TRACE(c.ageMonths);
        const double pounds = 71.0 * 71.0 * 64.0 / c.imperialDivisor;
        const double kg = estimateWeightKg(71.0 * 2.54, 64.0 * 2.54, c.ageMonths);
        EXPECT_NEAR(kg, pounds * 0.45359237, pounds * 0.45359237 * 0.005);
    }
    EXPECT_DOUBLE_EQ(estimateWeightKg(200.0, 170.0, 48), 200.0 * 200.0 * 170.0 / 11880.0);
    EXPECT_EQ(girthDivisorForAge(11), kWeanlingGirthDivisor);
    EXPECT_EQ(girthDivisorForAge(12), kYearlingGirthDivisor);
    EXPECT_EQ(girthDivisorForAge(24), kAdultGirthDivisor);
}

TEST_P(BodyWeightStore, EntryReadingAndRecords) {
    const Date day = ymd(2026, 5, 1);
    struct Case {
        WeightEntryTexts texts;
        std::optional<double> kg;
    };
    const Case cases[] = {
        {{WeightMethod::Scale, "512", "", ""}, 512.0},
        {{WeightMethod::Scale, "512.5kg", "", ""}, 512.5},
        {{WeightMethod::Scale, "", "", ""}, std::nullopt},
        {{WeightMethod::Scale, "-5", "", ""}, std::nullopt},
        {{WeightMethod::Scale, "1500", "", ""}, std::nullopt},
        {{WeightMethod::GirthAndLength, "", "180", "160"}, std::round(180.0 * 180 * 160 / 11880 * 10) / 10},
        {{WeightMethod::GirthAndLength, "", "180cm", "40"}, std::nullopt},
        {{WeightMethod::GirthAndLength, "", "", "160"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.weight + "/" + c.texts.girth + "/" + c.texts.length);
        const auto reading = readWeightEntry(c.texts, day, 60);
        ASSERT_EQ(reading.record.has_value(), c.kg.has_value()) << reading.error;
        if (c.kg) {
            EXPECT_DOUBLE_EQ(reading.record->weightKg, *c.kg);
        } else {
            EXPECT_FALSE(reading.error.empty());
        }
    }

    const auto horse = addHorse(store().db(), {.name = "바람", .number = "1"});
    const auto estimate = readWeightEntry({WeightMethod::GirthAndLength, "", "180", "160"}, day, 60).record;
    ASSERT_GT(addWeightRecord(store().db(), horse, *estimate, false), 0);
    EXPECT_EQ(count(store().db(), "SELECT COUNT(*) FROM \"개체\" WHERE \"체중\" IS NULL"), 1)
        << "not asked to update";
    ASSERT_GT(addWeightRecord(store().db(), horse, {.date = ymd(2026, 4, 1), .weightKg = 498.6}, true), 0);
    EXPECT_EQ(count(store().db(), "SELECT \"체중\" FROM \"개체\""), 499);
    EXPECT_EQ(addWeightRecord(store().db(), 999, *estimate, true), 0);

    const auto records = weightRecords(store().db(), horse);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].date, ymd(2026, 4, 1)) << "oldest first";
    EXPECT_EQ(records[0].method, WeightMethod::Scale);
    EXPECT_EQ(records[1].method, WeightMethod::GirthAndLength);
    EXPECT_EQ(records[1].girthCm, 180.0);
    EXPECT_EQ(records[1].lengthCm, 160.0);
}

INSTANTIATE_TEST_SUITE_P(, RationHistoryStore, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(, BodyWeightStore, bothEngines(), engineName);
