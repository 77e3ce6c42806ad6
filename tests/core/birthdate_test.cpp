// A birth date known by its year only, or not at all: how the boxes read it, how the file keeps it, the
// age it gives, and that a horse of unknown age is fed as an adult.

#include "core/clock.h"
#include "core/horses/birthdate.h"
#include "core/horses/horseentry.h"
#include "core/horses/horseload.h"
#include "core/horses/horsestatus.h"
#include "core/horses/horsestore.h"
#include "core/nutrition/requirements.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

class BirthDateStore : public StoreTest {};

namespace {

std::string storedColumn(Database& db, std::int64_t id, const char* name) {
    Statement s =
        db.prepare(std::string("SELECT ") + quoteIdentifier(name) + " FROM \"개체\" WHERE \"번호\" = ?1");
    s.bind(1, id);
    return s.step() ? toText(s.column(0)) : std::string("<none>");
}

} // namespace

TEST(BirthDate, TheBoxesTheFileAndTheAgeAgree) {
    const Date today = ymd(2026, 12, 13);
    const struct {
        DateRowTexts boxes;
        std::optional<std::string> stored; // empty: the boxes are refused
        std::optional<long> age;           // empty: unknown, fed as an adult
    } cases[] = {
        {{"2015", "3", "4"}, "2015-03-04", 142},
        {{"2015", "모름", "모름"}, "2015-00-00", 138}, // counted from 2015-07-01
        {{"2015", "모름", "선택"}, "2015-00-00", 138}, // the day is not read
        {{"2026", "모름", "모름"}, "2026-00-00", 6},
        {{"모름", "모름", "모름"}, "0000-00-00", std::nullopt},
        {{"모름", "선택", "선택"}, "0000-00-00", std::nullopt},
        {{"2015", "3", "모름"}, std::nullopt, std::nullopt}, // a month without a day is not a form kept
        {{"이천", "모름", "모름"}, std::nullopt, std::nullopt},
        {{"2015", "2", "30"}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes.year + "/" + c.boxes.month + "/" + c.boxes.day);
        const auto birth = readBirthRow(c.boxes);
        ASSERT_EQ(birth.has_value(), c.stored.has_value());
        if (!birth)
            continue;
        EXPECT_EQ(storedBirthText(*birth), *c.stored);
        EXPECT_EQ(parseStoredBirth(*c.stored), birth);
        EXPECT_EQ(birthAgeMonths(*birth, today), c.age);
    }
    // The boxes a stored text gives back read as the same birth.
    for (const char* stored : {"2015-03-04", "2015-00-00", "0000-00-00"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(readBirthRow(birthRowFromStored(stored)), parseStoredBirth(stored));
    }
    EXPECT_EQ(birthRowFromStored("2015-00-00"), (DateRowTexts{"2015", "모름", "모름"}));
    EXPECT_FALSE(parseStoredBirth("2015-13-00").has_value());
    // A year whose July 1 is still to come counts one month.
    EXPECT_EQ(birthAgeMonths(birthInYear(2026), ymd(2026, 3, 1)), 1);

    EXPECT_TRUE(birthRowMissing({"선택", "선택", "선택"}));
    EXPECT_TRUE(birthRowMissing({"2015", "3", "선택"}));
    EXPECT_FALSE(birthRowMissing({"모름", "선택", "선택"}));
    EXPECT_FALSE(birthRowMissing({"2015", "모름", "선택"}));
}

// The entry takes "모름" and a year only; a year after this one is refused, and a year-only birth still
// bars a breeding date before that year.
TEST(BirthDate, TheEntryTakesAnUnknownBirthAndAYearOnly) {
    FixedToday fixed(2026, 12, 13);
    HorseEntry entry;
    entry.name = "구름";
    entry.birth = {"모름", "선택", "선택"};
    auto reading = readRegisterEntry(entry);
    ASSERT_TRUE(reading.ok()) << reading.error->message;
    EXPECT_EQ(reading.fields->birth, unknownBirth());

    entry.birth = {"2027", "모름", "모름"};
    reading = readRegisterEntry(entry);
    ASSERT_FALSE(reading.ok());
    EXPECT_EQ(reading.error->message, kBirthAfterTodayMessage);

    entry.birth = {"2015", "모름", "모름"};
    entry.pregnancyAttempt = true;
    entry.breeding = {"2014", "5", "1"};
    reading = readRegisterEntry(entry);
    ASSERT_FALSE(reading.ok());
    EXPECT_EQ(reading.error->field, EntryField::Breeding);
    entry.breeding = {"2015", "1", "1"};
    reading = readModifyEntry(entry);
    ASSERT_TRUE(reading.ok()) << reading.error->message;
    EXPECT_EQ(reading.fields->birth, birthInYear(2015));
}

// A horse registered without a birth date is an adult: never growing, stored with the adult age, loaded
// as unknown; the start-up refresh keeps it so and moves a growing horse whose age became unknown.
TEST_P(BirthDateStore, AHorseOfUnknownAgeIsStoredLoadedAndRefreshedAsAnAdult) {
    FixedToday fixed(2026, 12, 13);
    Database& db = store().db();
    HorseFields fields;
    fields.name = "구름";
    fields.birth = unknownBirth();
    fields.stagePosition = HorseStatus::kGrowing;
    const auto id = registerHorse(db, fields);
    EXPECT_EQ(storedColumn(db, id, "생년월일"), "0000-00-00");
    EXPECT_EQ(storedColumn(db, id, "월령"), std::to_string(kUnknownAgeStoredMonths));
    EXPECT_EQ(storedColumn(db, id, "말상태"), std::to_string(HorseStatus::kResting));

    const auto yearOnly = addHorse(db, {.name = "해", .birth = "2025-00-00", .status = 2});
    const auto lostAge = addHorse(db, {.name = "달", .birth = "0000-00-00", .ageMonths = 3, .status = 2});
    const RefreshResult refreshed = refreshHorseAges(db, today());
    EXPECT_TRUE(refreshed.skipped.empty());
    EXPECT_EQ(loadHorse(db, yearOnly, today())->ageMonths, 18);
    EXPECT_EQ(storedColumn(db, yearOnly, "말상태"), "2");
    EXPECT_EQ(storedColumn(db, lostAge, "월령"), std::to_string(kUnknownAgeStoredMonths));
    EXPECT_EQ(storedColumn(db, lostAge, "말상태"), "0");

    const auto horse = loadHorse(db, id, today());
    ASSERT_TRUE(horse.has_value());
    EXPECT_TRUE(horse->ageUnknown);
    EXPECT_FALSE(horse->birthYearOnly);
    EXPECT_EQ(horse->birth, (DateRowTexts{"모름", "모름", "모름"}));
    const auto young = loadHorse(db, yearOnly, today());
    ASSERT_TRUE(young.has_value());
    EXPECT_TRUE(young->birthYearOnly);
    EXPECT_FALSE(young->ageUnknown);
    EXPECT_EQ(young->stage, HorseStatus::kGrowing);
}

// Unknown age: every stage's requirement is that of an adult (age plays no part), and 육성마, which needs an
// age, is 휴양마 at the average level with the weight as given, not a one-month foal.
TEST(BirthDate, TheRequirementOfAHorseOfUnknownAgeIsThatOfAnAdult) {
    for (int stage = 0; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        RequirementState unknown;
        RequirementState adult;
        const int option = stage == 2 ? 0 : 1;
        computeRequirements({.stage = stage,
                             .option = option,
                             .bodyWeightKg = 520,
                             .ageMonths = 0,
                             .pregnancyMonth = 6,
                             .lactationMonth = 2,
                             .ageUnknown = true},
                            unknown);
        computeRequirements({.stage = stage == 2 ? 0 : stage,
                             .option = stage == 2 ? 1 : option,
                             .bodyWeightKg = 520,
                             .ageMonths = 120,
                             .pregnancyMonth = 6,
                             .lactationMonth = 2},
                            adult);
        EXPECT_EQ(unknown.requirement, adult.requirement);
        EXPECT_DOUBLE_EQ(bodyWeightForChecks(stage, 520, 0, std::nullopt, true), 520.0);
    }
    // The foal it used to become: far below an adult's energy.
    RequirementState foal;
    computeRequirements({.stage = 2, .option = 0, .bodyWeightKg = 520, .ageMonths = 0}, foal);
    RequirementState unknown;
    computeRequirements({.stage = 2, .option = 0, .bodyWeightKg = 520, .ageUnknown = true}, unknown);
    EXPECT_GT(unknown.requirement[1], foal.requirement[1]);
}

INSTANTIATE_TEST_SUITE_P(, BirthDateStore, bothEngines(), engineName);
