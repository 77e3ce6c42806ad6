// The balancer fed from the program's data: the request built from the slots and the catalogue, the
// amounts as the slot boxes take them, and the command line's CSV.

#include "core/balance/balanceinput.h"

#include "core/balance/rationbalancer.h"
#include "core/feeds/feedcatalogue.h"
#include "core/horses/horsestatus.h"
#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationadequacy.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/supply.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavolin;
using namespace tavolin::test;

class BalanceInputStore : public StoreTest {};

namespace {

constexpr int DE = 1, I = 13, Se = 17;

void setColumn(Database& db, long long rowId, const std::string& column, const Value& value) {
    Statement update =
        db.prepare("UPDATE \"사료\" SET " + quoteIdentifier(column) + " = ?1 WHERE \"번호\" = ?2");
    update.bind(1, value).bind(2, std::int64_t{rowId});
    update.step();
}

NutrientVector restingRequirement(int bodyWeightKg) {
    RequirementState state;
    computeRequirements(
        {.stage = HorseStatus::kResting, .option = 1, .bodyWeightKg = bodyWeightKg, .ageMonths = 60}, state);
    return state.requirement;
}

BalanceFeed feed(std::string name, BalanceFeedKind kind, double dmPercent, double energy,
                 std::optional<double> price = {}, double current = 0.0) {
    BalanceFeed f;
    f.name = std::move(name);
    f.kind = kind;
    f.dmPercent = dmPercent;
    f.perKg[DE] = energy;
    f.pricePerKg = price;
    f.current = current;
    return f;
}

BalanceHorse horse(double bodyWeight, double intake, double energy) {
    BalanceHorse h;
    h.bodyWeightKg = bodyWeight;
    h.requirement[0] = intake;
    h.requirement[DE] = energy;
    return h;
}

} // namespace

// The request holds the slots as the supply and the adequacy rules read them: the balancer's feeds at
// their current amounts give the grid's supply and the panel's dry matter, nutrient by nutrient.
TEST_P(BalanceInputStore, RequestFromTheSlotsGivesTheSupplyOfTheGrid) {
    Database& db = store().db();
    // Two records of one name: the slot feeds both, as the supply counts each.
    const long long first = addFeed(db, "자가 배합", 2, 2.0);
    setColumn(db, first, "Se", 0.3);
    setColumn(db, first, "건물", 90.0);
    setColumn(db, first, "단가", 100.0);
    setColumn(db, first, "전분", 200.0);
    const long long second = addFeed(db, "자가 배합", 2, 1.0);
    setColumn(db, second, "건물", 80.0);
    setColumn(db, second, "단가", 50.0);
    setColumn(db, second, "미분석", "Se");
    ASSERT_EQ(setFeedPrice(db, "알팔파 건초", 450).records, 1);
    const std::vector<FeedRecord> catalogue = readFeedCatalogue(db);

    const NutrientVector requirement = restingRequirement(500);
    const std::vector<RationSlot> slots{
        {"알팔파 건초", "6.5"}, {"자가 배합", "2kg"}, {"방목초지", "4.5 kg"}, {"식염", "0.05"}};
    const std::vector<SlotBounds> bounds{
        {}, {.locked = true}, {.minimum = 1.0}, {.minimum = 0.02, .maximum = 0.1}};
    const AdequacyHorse adequacyHorse{500.0, 3, HorseStatus::kResting};
    const BalanceRequest request = balanceRequestFor(catalogue, slots, bounds, requirement, adequacyHorse);

    ASSERT_EQ(request.feeds.size(), 4u);
    const BalanceFeed& alfalfa = request.feeds[0];
    const BalanceFeed& own = request.feeds[1];
    const BalanceFeed& pasture = request.feeds[2];
    const BalanceFeed& salt = request.feeds[3];
    EXPECT_EQ(alfalfa.kind, BalanceFeedKind::Forage);
    EXPECT_EQ(own.kind, BalanceFeedKind::Concentrate);
    EXPECT_EQ(pasture.kind, BalanceFeedKind::Pasture);
    EXPECT_EQ(salt.kind, BalanceFeedKind::Other);
    EXPECT_DOUBLE_EQ(alfalfa.current, 6.5);
    EXPECT_DOUBLE_EQ(own.current, 2.0);
    EXPECT_DOUBLE_EQ(pasture.current, 4.5); // kg DM grazed as typed, not the intake
    EXPECT_EQ(pasture.dmPercent, 100.0);
    EXPECT_EQ(alfalfa.pricePerKg, 450.0);
    EXPECT_FALSE(salt.pricePerKg.has_value());
    // The two records add up; one not analysing selenium makes the sum a lower bound.
    EXPECT_DOUBLE_EQ(own.perKg[DE], 3.0);
    EXPECT_EQ(own.dmPercent, 170.0);
    EXPECT_EQ(own.pricePerKg, 150.0);
    EXPECT_FALSE(own.starchGPerKg.has_value());
    EXPECT_TRUE(own.unknown[Se]);
    // The bounds, none for the pasture.
    EXPECT_FALSE(alfalfa.locked);
    EXPECT_TRUE(own.locked);
    EXPECT_FALSE(pasture.minimum.has_value());
    EXPECT_EQ(salt.minimum, 0.02);
    EXPECT_EQ(salt.maximum, 0.1);
    // The horse and the limits as the adequacy rules have them.
    EXPECT_EQ(request.horse.requirement, requirement);
    EXPECT_EQ(request.horse.bodyWeightKg, 500.0);
    EXPECT_EQ(request.horse.mealsPerDay, 3);
    EXPECT_EQ(request.horse.stage, HorseStatus::kResting);
    ASSERT_EQ(request.limits.size(), deliveredUpperLimits().size());
    for (std::size_t i = 0; i < request.limits.size(); ++i) {
        EXPECT_EQ(request.limits[i].slot, deliveredUpperLimits()[i].slot);
        EXPECT_EQ(request.limits[i].perKgDm, deliveredUpperLimits()[i].perKgDm);
        EXPECT_EQ(request.limits[i].confirmed, deliveredUpperLimits()[i].confirmed);
    }

    // Supply and dry matter from the request equal the grid's and the panel's.
    const NutrientVector supply = computeRationSupply(db, slots, requirement);
    NutrientVector fromRequest{};
    double dryMatter = 0.0;
    for (const BalanceFeed& f : request.feeds) {
        for (std::size_t slot = 1; slot < fromRequest.size(); ++slot)
            fromRequest[slot] += f.perKg[slot] * f.current;
        dryMatter += *f.dmPercent / 100.0 * f.current;
    }
    for (std::size_t slot = 1; slot < supply.size(); ++slot) {
        if (static_cast<int>(slot) == kCobaltSlot)
            continue;
        SCOPED_TRACE(slot);
        EXPECT_NEAR(fromRequest[slot], supply[slot], 1e-9 * std::max(1.0, supply[slot]));
    }
    const AdequacyReport report =
        assessRation(rationAdequacyInput(catalogue, slots, requirement, adequacyHorse));
    EXPECT_NEAR(dryMatter, report.totalDryMatterKg, 1e-9);

    // Suggestions come from the rest of the catalogue, each name once.
    std::vector<std::string> names;
    for (const BalanceFeed& f : request.catalogue)
        names.push_back(f.name);
    EXPECT_EQ(names.size(), catalogue.size() - 5); // 5 records in the slots
    for (const RationSlot& slot : slots)
        EXPECT_EQ(std::count(names.begin(), names.end(), slot.feedName), 0) << slot.feedName;
    EXPECT_EQ(std::count(names.begin(), names.end(), "귀리"), 1);
}

// The catalogue's daily maximum reaches the balancer (the smallest of a name's records), for the
// selected feeds and the suggestions alike; a slot whose name has no record is marked and not set.
TEST_P(BalanceInputStore, RequestCarriesTheDailyMaximumAndMarksAMissingName) {
    Database& db = store().db();
    addFeed(db, "미네랄 프리믹스", 3, 1.0);
    addFeed(db, "미네랄 프리믹스", 3, 2.0);
    std::vector<FeedRecord> catalogue = readFeedCatalogue(db);
    std::vector<double> premixMaximums{0.1, 0.05};
    for (FeedRecord& record : catalogue) {
        if (record.name == "미네랄 프리믹스") {
            record.dryMatter = 95.0;
            record.dailyMaximumKg = premixMaximums.front();
            premixMaximums.erase(premixMaximums.begin());
        } else if (record.name == "귀리") {
            record.dailyMaximumKg = 3.0;
        }
    }
    ASSERT_TRUE(premixMaximums.empty());

    const std::vector<RationSlot> slots{
        {"미네랄 프리믹스", "0.03"}, {"사라진 사료", "2.5"}, {"식염", "0.05"}};
    const BalanceRequest request = balanceRequestFor(catalogue, slots, {}, restingRequirement(500),
                                                     AdequacyHorse{500.0, 2, HorseStatus::kResting});
    ASSERT_EQ(request.feeds.size(), 3u);
    const BalanceFeed& premix = request.feeds[0];
    const BalanceFeed& missing = request.feeds[1];
    const BalanceFeed& salt = request.feeds[2];
    EXPECT_EQ(premix.kind, BalanceFeedKind::Other);
    EXPECT_EQ(premix.dailyMaximumKg, 0.05);
    EXPECT_FALSE(premix.missing);
    EXPECT_TRUE(balancerSetsAmount(premix));
    EXPECT_EQ(salt.dailyMaximumKg, 0.1); // the delivered catalogue's
    EXPECT_FALSE(salt.missing);
    EXPECT_TRUE(missing.missing);
    EXPECT_DOUBLE_EQ(missing.current, 2.5);
    EXPECT_FALSE(balancerSetsAmount(missing));

    const auto oats = std::find_if(request.catalogue.begin(), request.catalogue.end(),
                                   [](const BalanceFeed& f) { return f.name == "귀리"; });
    ASSERT_NE(oats, request.catalogue.end());
    EXPECT_EQ(oats->dailyMaximumKg, 3.0);
    EXPECT_FALSE(oats->missing);
}

TEST(BalanceInput, BoxAmountsAndWhatTheBoxesKeep) {
    const std::vector<std::pair<double, std::string>> texts{{2.0, "2.00"},       {0.125, "0.13"},
                                                            {12.3449, "12.34"},  {-0.001, "0.00"},
                                                            {1234.5, "1234.50"}, {1e-9, "0.00"}};
    for (const auto& [kg, text] : texts)
        EXPECT_EQ(boxAmountText(kg), text) << kg;

    // Hay is chosen (5 kg, the forage minimum, for at least 17.035 Mcal); the oats are locked at an
    // amount typed with three decimals and the feed without dry matter keeps its typed amount (its label
    // allows 1 kg a day): those boxes keep their text, and the amounts kept as typed are no rounding
    // trouble.
    BalanceFeed oats = feed("귀리", BalanceFeedKind::Concentrate, 90, 3.0, 300, 2.345);
    oats.locked = true;
    BalanceFeed noDm = feed("건물 모름", BalanceFeedKind::Other, 0, 1.0, {}, 0.5);
    noDm.dmPercent.reset();
    noDm.dailyMaximumKg = 1.0;
    BalanceRequest request{{feed("건초", BalanceFeedKind::Forage, 90, 2.0, 200, 1.0), oats, noDm},
                           horse(300, 8, 17.035)};
    const BalanceResult result = balanceRation(request);
    ASSERT_EQ(result.status, BalanceStatus::Optimal);
    EXPECT_NEAR(result.amounts[0], 5.0, 1e-6);
    EXPECT_EQ(result.amounts, result.boxAmounts); // solved on the boxes' grid
    EXPECT_EQ(result.amounts[2], 0.5);
    for (const std::string& note : result.notes)
        EXPECT_EQ(note.find("반올림"), std::string::npos) << note;
    const std::vector<RationSlot> applied =
        balancedSlots({{"건초", "1"}, {"귀리", "2.345"}, {"건물 모름", "0.5 kg"}}, request, result);
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].amountText, "5.00");
    EXPECT_EQ(applied[1].amountText, "2.345");
    EXPECT_EQ(applied[2].amountText, "0.5 kg");

    // Least cost is offered only when every feed the balancer chooses freely has a price.
    EXPECT_TRUE(leastCostPossible(request)); // the unpriced one keeps its amount
    request.feeds[1].pricePerKg.reset();
    EXPECT_TRUE(leastCostPossible(request)); // locked
    request.feeds[1].locked = false;
    EXPECT_FALSE(leastCostPossible(request));
}

TEST(BalanceInput, CsvOfAProposalAndOfAnImpossibleRation) {
    // Hay gives DE at 100 원/Mcal, oats at 150: hay alone, 8 kg.
    BalanceRequest feasible{{feed("건초", BalanceFeedKind::Forage, 90, 2.0, 200, 6.0),
                             feed("귀리, 압편", BalanceFeedKind::Concentrate, 90, 3.0, 412.5, 1.0)},
                            horse(400, 8, 16)};
    EXPECT_EQ(balanceCsv(feasible, balanceRation(feasible)), "\xEF\xBB\xBF사료명,현재,제안,단가\r\n"
                                                             "건초,6.00,8.00,200\r\n"
                                                             "\"귀리, 압편\",1.00,0.00,412.5\r\n"
                                                             "상태,최적\r\n");

    // No selected feed carries iodine: one reason, the blocking requirement.
    BalanceRequest impossible{{feed("건초", BalanceFeedKind::Forage, 90, 2.0, {}, 7.0)}, horse(300, 9, 10)};
    impossible.horse.requirement[I] = 1.2;
    const BalanceResult result = balanceRation(impossible);
    ASSERT_EQ(result.status, BalanceStatus::Infeasible);
    ASSERT_EQ(result.blocking.size(), 1u);
    const std::string csv = balanceCsv(impossible, result);
    EXPECT_EQ(csv, "\xEF\xBB\xBF사료명,현재,제안,단가\r\n건초,7.00," + boxAmountText(result.amounts[0]) +
                       ",\r\n상태,불가능\r\n이유,요오드는 요구량 1.2 mg 이상이어야 합니다.\r\n");

    // Hay held between 8.004 and 8.006 kg: a ration exists, none on the boxes' 0.01 kg grid. The
    // proposal as the boxes hold it, 근사, and a reason line for every rule it breaks.
    BalanceRequest offGrid = feasible;
    offGrid.feeds[0].minimum = 8.004;
    offGrid.feeds[0].maximum = 8.006;
    const BalanceResult approximate = balanceRation(offGrid);
    ASSERT_EQ(approximate.status, BalanceStatus::Approximate);
    ASSERT_FALSE(approximate.broken.empty());
    const double box = approximate.boxAmounts[0];
    EXPECT_TRUE(box == 8.0 || box == 8.01) << box;
    std::string reasons;
    for (const std::string& sentence : approximate.broken) {
        EXPECT_NE(sentence.find("건초"), std::string::npos) << sentence;
        reasons += "이유," + sentence + "\r\n";
    }
    EXPECT_EQ(balanceCsv(offGrid, approximate),
              "\xEF\xBB\xBF사료명,현재,제안,단가\r\n건초,6.00," + boxAmountText(box) +
                  ",200\r\n\"귀리, 압편\",1.00,0.00,412.5\r\n상태,근사\r\n" + reasons);

    // Nothing to balance (no requirement): 불가능 with the reason.
    BalanceRequest noHorse{{feed("건초", BalanceFeedKind::Forage, 90, 2.0, 200, 7.0)}, BalanceHorse{}};
    EXPECT_EQ(balanceCsv(noHorse, balanceRation(noHorse)),
              "\xEF\xBB\xBF사료명,현재,제안,단가\r\n건초,7.00,7.00,200\r\n상태,불가능\r\n"
              "이유,말의 요구량이 없어 배합할 수 없습니다(사양단계와 체중을 먼저 정하세요).\r\n");
}

INSTANTIATE_TEST_SUITE_P(, BalanceInputStore, bothEngines(), engineName);
