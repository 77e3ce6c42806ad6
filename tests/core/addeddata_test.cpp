// The feed and horse fields added by data file version 2: dry matter, starch, price and values not
// analysed; measured weight, meals per day and sex. Editor readings, round trips through the store,
// hand-edited values, and the supply's list of feeds with unknown values.
#include "core/feeds/feedcatalogue.h"
#include "core/feeds/feedfields.h"
#include "core/horses/horsebody.h"
#include "core/horses/horseentry.h"
#include "core/horses/horseload.h"
#include "core/horses/horsestore.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/supply.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

class FeedStore : public StoreTest {};
class SupplyUnknownValues : public StoreTest {};
class HorseBodyFieldsStore : public StoreTest {};

namespace {

std::array<std::string, 21> boxes(const std::string& fill) {
    std::array<std::string, 21> texts;
    texts.fill(fill);
    return texts;
}

const FeedRecord& findFeed(const std::vector<FeedRecord>& catalogue, const std::string& name) {
    for (const auto& feed : catalogue)
        if (feed.name == name)
            return feed;
    throw std::runtime_error("no feed " + name);
}

HorseFields horse(const std::string& name, int breed) {
    HorseFields fields;
    fields.name = name;
    fields.birth = ymd(2015, 3, 1);
    fields.breedCode = breed;
    fields.stagePosition = 0;
    return fields;
}

} // namespace

TEST(UnknownNutrients, MarksReadAndWriteByColumnName) {
    UnknownNutrients unknown{};
    unknown[0] = unknown[11] = unknown[20] = true; // 가에너지, i, Riboflavin
    EXPECT_EQ(formatUnknownNutrients(unknown), "가에너지|i|Riboflavin");
    EXPECT_EQ(formatUnknownNutrients({}), "");

    const auto reading = parseUnknownNutrients(" I | riboflavin||가에너지 ");
    EXPECT_EQ(reading.unknown, unknown);
    EXPECT_TRUE(reading.badName.empty());
    const auto bad = parseUnknownNutrients("vitA|비타민|Se");
    EXPECT_EQ(bad.badName, "비타민");
    EXPECT_TRUE(bad.unknown[16] && bad.unknown[14]);
}

TEST(FeedEditor, EmptyBoxIsUnknownAndTypedZeroIsZero) {
    auto texts = boxes("0");
    texts[11] = "";    // i left empty
    texts[16] = " - "; // vitA shown as "-"
    texts[1] = "117.3";
    const FeedEntry entry = readFeedEntry(" 우리 건초 ", 0, texts);
    EXPECT_EQ(entry.name, "우리 건초");
    EXPECT_TRUE(entry.unknown[11]);
    EXPECT_TRUE(entry.unknown[16]);
    EXPECT_FALSE(entry.unknown[0]) << "a typed 0 is a real zero";
    EXPECT_EQ(entry.nutrients[11], 0.0);
    EXPECT_EQ(entry.nutrients[1], 117.3);
}

TEST(FeedEditor, AddedBoxesAreCheckedWithClearMessages) {
    const struct {
        FeedAddedTexts texts;
        bool ok;
        AddedFeedField field;
        const char* words;
    } cases[] = {
        {{"88.3", "19.6", "450"}, true, AddedFeedField::DryMatter, ""},
        {{"", "", ""}, true, AddedFeedField::DryMatter, ""},
        {{"100", "0", "0"}, true, AddedFeedField::DryMatter, ""},
        {{"0", "", ""}, false, AddedFeedField::DryMatter, "건물은 0보다 크고 100 이하"},
        {{"100.1", "", ""}, false, AddedFeedField::DryMatter, "건물은 0보다 크고 100 이하"},
        {{"-5", "", ""}, false, AddedFeedField::DryMatter, "건물"},
        {{"많음", "", ""}, false, AddedFeedField::DryMatter, "건물"},
        {{"90", "1200", ""}, false, AddedFeedField::Starch, "전분은 0에서 1,000 g/kg"},
        {{"90", "", "abc"}, false, AddedFeedField::Price, "단가는 0 이상"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.dryMatter + "/" + c.texts.starch + "/" + c.texts.price);
        FeedEntry entry;
        const auto reading = readAddedFeedFields(c.texts, entry);
        EXPECT_EQ(reading.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(reading.field, c.field);
            EXPECT_NE(reading.message.find(c.words), std::string::npos) << reading.message;
        }
    }
    FeedEntry entry;
    ASSERT_TRUE(readAddedFeedFields({"８８.３", "", "1200"}, entry).ok);
    EXPECT_EQ(entry.dryMatter, 88.3);
    EXPECT_FALSE(entry.starch);
    EXPECT_EQ(entry.price, 1200.0);
}

TEST_P(FeedStore, AddedFieldsRoundTripAndPriceIsTheOnlyChangeToAProtectedFeed) {
    auto texts = boxes("1");
    texts[13] = "";
    FeedEntry entry = readFeedEntry("시험 펠릿", 1, texts);
    ASSERT_TRUE(readAddedFeedFields({"89.5", "", "780"}, entry).ok);
    ASSERT_EQ(registerFeedRecord(store().db(), entry).outcome, FeedWriteOutcome::Written);

    auto catalogue = readFeedCatalogue(store().db());
    const FeedRecord& own = catalogue.back();
    EXPECT_EQ(own.name, "시험 펠릿");
    EXPECT_EQ(own.dryMatter, 89.5);
    EXPECT_FALSE(own.starch);
    EXPECT_EQ(own.price, 780.0);
    EXPECT_TRUE(own.unknown[13]);
    EXPECT_EQ(own.nutrient(13), 0.0);
    EXPECT_FALSE(own.badStoredValue);

    // Modify writes the added fields too; a price removed is empty again.
    ASSERT_TRUE(readAddedFeedFields({"90", "12.5", ""}, entry).ok);
    entry.unknown = {};
    ASSERT_EQ(modifyFeedRecords(store().db(), "시험 펠릿", entry).outcome, FeedWriteOutcome::Written);
    catalogue = readFeedCatalogue(store().db());
    EXPECT_EQ(catalogue.back().starch, 12.5);
    EXPECT_FALSE(catalogue.back().price);
    EXPECT_FALSE(catalogue.back().unknown[13]);

    // A delivered feed: modify is refused, its price may be set and cleared, nothing else moves.
    const FeedRecord before = findFeed(catalogue, "귀리");
    ASSERT_TRUE(before.fixed);
    EXPECT_FALSE(before.price) << "delivered feeds start without a price";
    entry.name = "귀리";
    EXPECT_EQ(modifyFeedRecords(store().db(), "귀리", entry).outcome, FeedWriteOutcome::RefusedFixed);
    ASSERT_EQ(setFeedPrice(store().db(), " 귀리 ", 650.0).records, 1);
    FeedRecord after = findFeed(readFeedCatalogue(store().db()), "귀리");
    EXPECT_EQ(after.price, 650.0);
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(after.dryMatter, before.dryMatter);
    EXPECT_EQ(after.starch, before.starch);
    EXPECT_EQ(after.unknown, before.unknown);
    EXPECT_TRUE(after.fixed);
    setFeedPrice(store().db(), "귀리", std::nullopt);
    EXPECT_FALSE(findFeed(readFeedCatalogue(store().db()), "귀리").price);
    EXPECT_EQ(setFeedPrice(store().db(), "없는 사료", 1.0).outcome, FeedWriteOutcome::NotFound);
}

TEST_P(FeedStore, DeliveredCatalogueCarriesDryMatterStarchAndMarks) {
    const auto catalogue = readFeedCatalogue(store().db());
    ASSERT_EQ(catalogue.size(), 25u);
    int withDryMatter = 0;
    for (const auto& feed : catalogue) {
        withDryMatter += feed.dryMatter.has_value();
        EXPECT_FALSE(feed.price) << feed.name;
        EXPECT_FALSE(feed.badStoredValue) << feed.name;
    }
    // Every feed but the one tabled per kg of dry matter without a sourced percentage.
    EXPECT_EQ(withDryMatter, 24);
    EXPECT_FALSE(findFeed(catalogue, "이탈리안 라이그라스 건초").dryMatter);
    EXPECT_EQ(findFeed(catalogue, "방목초지").dryMatter, 100.0);
    EXPECT_EQ(findFeed(catalogue, "볏짚").dryMatter, 91.0);
    EXPECT_EQ(findFeed(catalogue, "보리").starch, 502.9);
    EXPECT_FALSE(findFeed(catalogue, "볏짚").starch);
    EXPECT_EQ(formatUnknownNutrients(findFeed(catalogue, "귀리").unknown), "i|vitA|vitD|vitE|Riboflavin");
    EXPECT_EQ(formatUnknownNutrients(findFeed(catalogue, "식염").unknown), "");
}

// On a data file only: a hand edit can leave text in a number column of a file; the server's typed columns
// refuse such a value, so a server stable cannot hold one.
TEST(HandEditedFile, UnreadableAddedValuesReadAsUnknownAndAreListedOnce) {
    TempStore store;
    const long long feed = addFeed(store.db(), "손으로 고친 사료", 2, 3.0);
    store.db().exec("UPDATE \"사료\" SET \"건물\" = 'abc', \"전분\" = 2000, \"미분석\" = 'Se|비타민' "
                    "WHERE \"번호\" = " +
                    std::to_string(feed));
    store.db().exec("UPDATE \"사료\" SET \"단가\" = -3 WHERE \"사료명\" = '귀리'");
    const long long good = addHorse(store.db(), {.name = "고른말"});
    const long long bad = addHorse(store.db(), {.name = "이상한말"});
    store.db().exec(
        "UPDATE \"개체\" SET \"체중\" = 9999, \"급여횟수\" = 'x', \"성별\" = 7 WHERE \"번호\" = " +
        std::to_string(bad));

    const auto catalogue = readFeedCatalogue(store.db());
    const FeedRecord& edited = findFeed(catalogue, "손으로 고친 사료");
    EXPECT_TRUE(edited.badStoredValue);
    EXPECT_FALSE(edited.dryMatter);
    EXPECT_FALSE(edited.starch);
    EXPECT_TRUE(edited.unknown[14]) << "the readable name still counts";
    EXPECT_FALSE(findFeed(catalogue, "귀리").price);

    const auto unreadable = findUnreadableAddedValues(store.db());
    EXPECT_EQ(unreadable.feeds, (std::vector<std::string>{"귀리", "손으로 고친 사료"}));
    EXPECT_EQ(unreadable.horses, (std::vector<std::int64_t>{bad}));

    const auto loaded = loadHorse(store.db(), bad, ymd(2026, 12, 13));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->badBodyValue);
    EXPECT_EQ(loaded->bodyWeightKg, 580);
    EXPECT_FALSE(loaded->weightMeasured);
    EXPECT_EQ(loaded->body.mealsPerDay, 2);
    EXPECT_FALSE(loaded->body.sex);
    EXPECT_FALSE(loadHorse(store.db(), good, ymd(2026, 12, 13))->badBodyValue);
}

TEST_P(SupplyUnknownValues, NamesTheFeedsWhoseValueIsUnknownPerNutrient) {
    const auto catalogue = readFeedCatalogue(store().db());
    NutrientVector requirement{};
    requirement[0] = 10.0; // dry-matter intake: not what the pasture slot feeds
    const std::vector<RationSlot> slots{{"귀리", "2"},
                                        {"이탈리안 라이그라스 건초", "5"},
                                        {"식염", "0"},      // not fed: no list
                                        {"방목초지", "6"}}; // 6 kg DM grazed
    const auto unknown = feedsWithUnknownValues(catalogue, slots, requirement);
    EXPECT_EQ(unknown[0], (std::vector<std::string>{"이탈리안 라이그라스 건초"}));
    EXPECT_EQ(unknown[13],
              (std::vector<std::string>{"귀리", "이탈리안 라이그라스 건초", "방목초지"})); // iodine
    EXPECT_EQ(unknown[3], (std::vector<std::string>{"이탈리안 라이그라스 건초"}));         // lysine
    EXPECT_TRUE(unknown[4].empty());                                                       // calcium
    EXPECT_TRUE(unknown[11].empty());                                                      // cobalt
    EXPECT_EQ(unknown[21], (std::vector<std::string>{"방목초지"}));                        // thiamin
    // An empty pasture box grazes nothing, so it names nothing.
    EXPECT_TRUE(feedsWithUnknownValues(catalogue, {{"방목초지", ""}}, requirement)[21].empty());
}

TEST(HorseBodyFields, EntryReadingTable) {
    const struct {
        HorseBodyTexts texts;
        std::optional<int> weight;
        int meals;
        std::optional<HorseSex> sex;
        std::optional<BodyField> error;
    } cases[] = {
        {{"", "2", -1}, std::nullopt, 2, std::nullopt, std::nullopt},
        {{"512", "3", 0}, 512, 3, HorseSex::Mare, std::nullopt},
        {{" 512 kg ", "", 2}, 512, 2, HorseSex::Gelding, std::nullopt},
        {{"511.6", "6", 1}, 512, 6, HorseSex::Stallion, std::nullopt},
        {{"50", "1", -1}, 50, 1, std::nullopt, std::nullopt},
        {{"1200", "1", -1}, 1200, 1, std::nullopt, std::nullopt},
        {{"49", "2", -1}, std::nullopt, 2, std::nullopt, BodyField::Weight},
        {{"1201", "2", -1}, std::nullopt, 2, std::nullopt, BodyField::Weight},
        {{"오백", "2", -1}, std::nullopt, 2, std::nullopt, BodyField::Weight},
        {{"500", "0", -1}, std::nullopt, 2, std::nullopt, BodyField::Meals},
        {{"500", "7", -1}, std::nullopt, 2, std::nullopt, BodyField::Meals},
        {{"500", "2.5", -1}, std::nullopt, 2, std::nullopt, BodyField::Meals},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.weight + " / " + c.texts.meals);
        const BodyReading reading = readHorseBody(c.texts);
        if (c.error) {
            EXPECT_FALSE(reading.body);
            EXPECT_EQ(reading.field, c.error);
            EXPECT_EQ(reading.message,
                      *c.error == BodyField::Weight ? kBodyWeightRangeMessage : kMealsRangeMessage);
            continue;
        }
        ASSERT_TRUE(reading.body);
        EXPECT_EQ(reading.body->weightKg, c.weight);
        EXPECT_EQ(reading.body->mealsPerDay, c.meals);
        EXPECT_EQ(reading.body->sex, c.sex);
    }
}

TEST_P(HorseBodyFieldsStore, MeasuredWeightReachesTheEngineAndModifyWithoutTheFieldsKeepsThem) {
    FixedToday today(2026, 12, 13);
    HorseFields fields = horse("실측마", 3);
    fields.body = HorseBody{512, 3, HorseSex::Gelding};
    const auto id = registerHorse(store().db(), fields);
    auto loaded = loadHorse(store().db(), id, ymd(2026, 12, 13));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bodyWeightKg, 512);
    EXPECT_TRUE(loaded->weightMeasured);
    EXPECT_EQ(usedWeightText({loaded->bodyWeightKg, loaded->weightMeasured}), "실측 512 kg");
    EXPECT_EQ(loaded->body.mealsPerDay, 3);
    EXPECT_EQ(loaded->body.sex, HorseSex::Gelding);

    RequirementState state;
    computeRequirements({.stage = 0, .option = 1, .bodyWeightKg = loaded->bodyWeightKg}, state);
    EXPECT_NEAR(state.requirement[0], 10.24, 1e-9);
    EXPECT_NEAR(state.requirement[1], 16.896, 1e-9);

    // A window that does not show the fields leaves them alone.
    HorseFields renamed = horse("이름바꾼말", 3);
    ASSERT_TRUE(modifyHorse(store().db(), id, renamed));
    loaded = loadHorse(store().db(), id, ymd(2026, 12, 13));
    EXPECT_EQ(loaded->name, "이름바꾼말");
    EXPECT_EQ(loaded->bodyWeightKg, 512);
    EXPECT_EQ(loaded->body.sex, HorseSex::Gelding);

    // Clearing the weight returns to the breed's standard.
    renamed.body = HorseBody{};
    ASSERT_TRUE(modifyHorse(store().db(), id, renamed));
    loaded = loadHorse(store().db(), id, ymd(2026, 12, 13));
    EXPECT_EQ(usedWeightText({loaded->bodyWeightKg, loaded->weightMeasured}), "표준 580 kg");
    EXPECT_EQ(loaded->body.mealsPerDay, 2);
    EXPECT_FALSE(loaded->body.sex);

    // A new horse without the fields: no weight, two meals, no sex.
    const auto plain = registerHorse(store().db(), horse("제주마", 1));
    loaded = loadHorse(store().db(), plain, ymd(2026, 12, 13));
    EXPECT_EQ(loaded->bodyWeightKg, 300);
    EXPECT_EQ(loaded->body.mealsPerDay, 2);
}

TEST(HorseBodyFields, SexThatContradictsTheStageIsAWarning) {
    const struct {
        std::optional<HorseSex> sex;
        int stage;
        bool warns;
    } cases[] = {
        {HorseSex::Stallion, 3, true},  {HorseSex::Stallion, 4, true}, {HorseSex::Gelding, 3, true},
        {HorseSex::Gelding, 4, true},   {HorseSex::Mare, 1, true},     {HorseSex::Gelding, 1, true},
        {HorseSex::Stallion, 1, false}, {HorseSex::Mare, 3, false},    {HorseSex::Mare, 4, false},
        {HorseSex::Gelding, 5, false},  {HorseSex::Mare, 0, false},    {std::nullopt, 3, false},
        {std::nullopt, 1, false},
    };
    for (const auto& c : cases) {
        const auto warning = sexStageWarning(c.sex, c.stage);
        EXPECT_EQ(warning.has_value(), c.warns) << (c.sex ? horseSexLabel(*c.sex) : "없음") << " " << c.stage;
    }
    EXPECT_EQ(*sexStageWarning(HorseSex::Gelding, 4),
              "거세마인데 사양단계가 포유마입니다. 성별이나 사양단계를 확인하십시오.");
}

INSTANTIATE_TEST_SUITE_P(, FeedStore, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(, SupplyUnknownValues, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(, HorseBodyFieldsStore, bothEngines(), engineName);
