#include "core/clock.h"
#include "core/horses/horseload.h"
#include "core/horses/horselookup.h"
#include "core/horses/horsestore.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

class HorseLookupStore : public StoreTest {};
class HorseLoad : public StoreTest {};

TEST(HorseLookup, SearchKeyRule) {
    struct Case {
        const char* key;
        SearchKey::By by;
        double number;
        const char* name;
    };
    const Case cases[] = {
        {"12", SearchKey::By::Number, 12, ""},     {"12번", SearchKey::By::Number, 12, ""},
        {"  12  ", SearchKey::By::Number, 12, ""}, {"-3", SearchKey::By::Number, -3, ""},
        {"0", SearchKey::By::Name, 0, "0"},        {"00", SearchKey::By::Name, 0, "00"},
        {"샛별", SearchKey::By::Name, 0, "샛별"},  {" O'Neil 2 ", SearchKey::By::Name, 0, "O'Neil 2"},
        {"", SearchKey::By::Nothing, 0, ""},       {"   ", SearchKey::By::Nothing, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const SearchKey key = searchKey(c.key);
        EXPECT_EQ(key.by, c.by);
        EXPECT_EQ(key.number, c.number);
        EXPECT_EQ(key.name, c.name);
    }
}

TEST_P(HorseLookupStore, FindsByNumberOrExactNameInTableOrder) {
    Database& db = store().db();
    const auto twelve = addHorse(db, {.name = "12번", .number = "12"});
    const auto namedTwelve = addHorse(db, {.name = "12번", .number = "5"});
    const auto zero = addHorse(db, {.name = "0"});
    const auto apostrophe = addHorse(db, {.name = "O'Neil"});
    const auto starA = addHorse(db, {.name = "샛 별", .number = "30"});
    addHorse(db, {.name = " 달"});
    const auto starB = addHorse(db, {.name = "샛 별", .number = "31"});
    const auto real = addHorse(db, {.name = "소수"});
    db.exec("UPDATE \"개체\" SET \"마번\" = 12.5 WHERE \"번호\" = " + std::to_string(real));

    using Ids = std::vector<std::int64_t>;
    EXPECT_EQ(findHorses(db, "12"), Ids{twelve});
    EXPECT_EQ(findHorses(db, "12번"), Ids{twelve}); // by number, not the horse named "12번"
    EXPECT_EQ(findHorses(db, "5"), Ids{namedTwelve});
    EXPECT_EQ(findHorses(db, "12.5"), Ids{real});
    EXPECT_EQ(findHorses(db, "0"), Ids{zero});
    EXPECT_EQ(findHorses(db, " O'Neil "), Ids{apostrophe});
    EXPECT_EQ(findHorses(db, "샛 별"), (Ids{starA, starB}));
    EXPECT_EQ(findHorses(db, "달"), Ids{}); // the key is trimmed, the stored name is compared exactly
    EXPECT_EQ(findHorses(db, "o'neil"), Ids{});
    EXPECT_EQ(findHorses(db, "99"), Ids{});
    EXPECT_EQ(findHorses(db, ""), Ids{});
}

TEST_P(HorseLookupStore, ListShowsNameOrNumberInCharacterCodeOrder) {
    Database& db = store().db();
    EXPECT_TRUE(horseList(db).empty());
    const auto na = addHorse(db, {.name = "나"});
    const auto ga = addHorse(db, {.name = "가"});
    const auto ten = addHorse(db, {.name = "", .number = "10"});
    const auto nine = addHorse(db, {.name = "  ", .number = "9"});
    const auto padded = addHorse(db, {.name = " 다 ", .number = "1"});
    const auto ga2 = addHorse(db, {.name = "가", .number = "2"});
    const auto digits = addHorse(db, {.name = "3호마", .number = "44"});
    const auto nothing = addHorse(db, {.name = ""});
    const auto latin = addHorse(db, {.name = "Zed"});
    db.exec("UPDATE \"개체\" SET \"마명\" = NULL WHERE \"번호\" = " + std::to_string(ten));

    const std::vector<HorseListEntry> expected{
        {"", nothing},
        {" 다 ", padded},
        {"10", ten},
        {"3호마", digits},
        {"9", nine},
        {"Zed", latin},
        // Two horses of one name say which record each is.
        {"가 (번호 " + std::to_string(ga) + ", 마번 없음)", ga},
        {"가 (번호 " + std::to_string(ga2) + ", 마번 2)", ga2},
        {"나", na},
    };
    EXPECT_EQ(horseList(db), expected);
}

TEST_P(HorseLookupStore, ListHoldsEveryHorsePastAThousand) {
    Database& db = store().db();
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
            "INSERT INTO \"개체\" (\"마번\", \"생년월일\") SELECT i, '2015-01-01' FROM n");
    const auto list = horseList(db);
    ASSERT_EQ(list.size(), 1500u);
    EXPECT_EQ(list.front().text, "1");
    EXPECT_EQ(list[1].text, "10");
    EXPECT_EQ(list.back().text, "999");
}

TEST_P(HorseLoad, ReadsTheRecordForTheWindow) {
    Database& db = store().db();
    const Date today = ymd(2009, 7, 15);
    const auto mare = addHorse(db, {.name = " 샛별",
                                    .number = "7",
                                    .breed = 1,
                                    .birth = "2004-05-06",
                                    .ageMonths = 63,
                                    .status = 4,
                                    .pregnancyAttempt = true,
                                    .breeding = "2009-04-02",
                                    .foaling = "2009-03-10",
                                    .ration = "  0/5;3/2.5; "});
    const auto horse = loadHorse(db, mare, today);
    ASSERT_TRUE(horse);
    EXPECT_EQ(horse->id, mare);
    EXPECT_EQ(horse->name, " 샛별");
    EXPECT_EQ(horse->number, "7");
    EXPECT_EQ(horse->ageMonths, 63);
    EXPECT_EQ(horse->breedButton, 0);
    EXPECT_EQ(horse->bodyWeightKg, 300);
    EXPECT_EQ(horse->birth, (DateRowTexts{"2004", "05", "06"}));
    EXPECT_EQ(horse->status, 4);
    EXPECT_EQ(horse->lactationMonth, 5);
    EXPECT_EQ(horse->pregnancyMonth, std::nullopt);
    EXPECT_TRUE(horse->pregnancyAttempt);
    EXPECT_EQ(horse->breeding, (DateRowTexts{"2009", "04", "02"}));
    EXPECT_EQ(horse->foaling, (DateRowTexts{"2009", "03", "10"}));
    EXPECT_EQ(horse->weaning, chooseRow());
    EXPECT_EQ(horse->savedRation, "1/5;4/2.5;"); // by feed key

    EXPECT_FALSE(loadHorse(db, 9999, today));
}

TEST_P(HorseLoad, MonthsOfPregnancyAndLactation) {
    Database& db = store().db();
    const Date today = ymd(2026, 2, 1);
    struct Case {
        const char* label;
        HorseRow row;
        std::optional<long> pregnancy, lactation;
        int breedButton, weight;
    };
    const Case cases[] = {
        {"bred 31 January", {.breed = 2, .status = 3, .breeding = "2026-01-31"}, 2, std::nullopt, 1, 350},
        {"pregnant without breeding date", {.status = 3}, 0, std::nullopt, 2, 580},
        {"lactating without foaling date", {.status = 4}, std::nullopt, 0, 2, 580},
        {"foaled this month", {.status = 4, .foaling = "2026-02-01"}, std::nullopt, 1, 2, 580},
        {"resting", {.breed = 7, .status = 0, .breeding = "2025-01-01"}, std::nullopt, std::nullopt, 2, 580},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto horse = loadHorse(db, addHorse(db, c.row), today);
        ASSERT_TRUE(horse);
        EXPECT_EQ(horse->pregnancyMonth, c.pregnancy);
        EXPECT_EQ(horse->lactationMonth, c.lactation);
        EXPECT_EQ(horse->breedButton, c.breedButton);
        EXPECT_EQ(horse->bodyWeightKg, c.weight);
    }
}

TEST_P(HorseLoad, AHorsePickedFromTheListIsTheOnePicked) {
    // "3호마" begins with digits: its entry loads its own record, not horse number 3.
    Database& db = store().db();
    addHorse(db, {.name = "셋", .number = "3"});
    addHorse(db, {.name = "3호마", .number = "44"});
    for (const auto& entry : horseList(db)) {
        const auto horse = loadHorse(db, entry.id, ymd(2026, 2, 1));
        ASSERT_TRUE(horse);
        EXPECT_EQ(horse->name, entry.text);
    }
}

TEST_P(HorseLoad, WhatTheEntryRegistersIsFoundAndLoadedBack) {
    Database& db = store().db();
    FixedToday fixed(2026, 7, 15);
    HorseEntry entry;
    entry.name = "O'Brien 별";
    entry.number = " 012 ";
    entry.birth = {"2015", "03", "4"};
    entry.breedButton = 1;
    entry.pregnancyAttempt = true;
    entry.stagePosition = 3;
    entry.breeding = {"2026", "7", "1"};
    const EntryReading reading = readRegisterEntry(entry);
    ASSERT_TRUE(reading.ok());
    const auto id = registerHorse(db, *reading.fields);

    EXPECT_EQ(findHorses(db, "12"), std::vector<std::int64_t>{id});
    EXPECT_EQ(findHorses(db, "O'Brien 별"), std::vector<std::int64_t>{id});
    const auto horse = loadHorse(db, id, today());
    ASSERT_TRUE(horse);
    EXPECT_EQ(horse->name, "O'Brien 별");
    EXPECT_EQ(horse->number, "012") << "kept as typed, without the blanks around it";
    EXPECT_EQ(horse->ageMonths, 137);
    EXPECT_EQ(horse->breedButton, 1);
    EXPECT_EQ(horse->birth, (DateRowTexts{"2015", "03", "04"}));
    EXPECT_EQ(horse->status, 3);
    EXPECT_EQ(horse->pregnancyMonth, 1);
    EXPECT_TRUE(horse->pregnancyAttempt);
    EXPECT_EQ(horse->breeding, (DateRowTexts{"2026", "07", "01"}));
    EXPECT_EQ(horse->foaling, chooseRow());
    EXPECT_EQ(horse->savedRation, "");
}

TEST_P(HorseLookupStore, ANumberAnotherHorseBearsClashesUnlessTheHorseKeepsItsOwn) {
    Database& db = store().db();
    const auto first = addHorse(db, {.name = "바람", .number = "12"});
    const auto twin =
        addHorse(db, {.name = "쌍둥이", .number = "12"}); // a file that already holds a duplicate
    const auto other = addHorse(db, {.name = "하늘", .number = "7"});
    const auto none = addHorse(db, {.name = "번호없음"});
    const struct {
        const char* label;
        Value number;
        std::optional<std::int64_t> horse;
        std::optional<std::int64_t> holder;
    } cases[] = {
        {"a new horse with a used number", std::int64_t{12}, std::nullopt, first},
        {"the same number with a leading zero", std::string("012"), std::nullopt, std::nullopt},
        {"a new horse with a free number", std::int64_t{13}, std::nullopt, std::nullopt},
        {"a new horse without a number", Value{}, std::nullopt, std::nullopt},
        {"a horse keeping its own number", std::int64_t{7}, other, std::nullopt},
        {"a horse taking another's number", std::int64_t{7}, first, other},
        {"a horse without a number taking one", std::int64_t{12}, none, first},
        {"a duplicate keeping the number it shares", std::int64_t{12}, twin, std::nullopt},
        {"a horse giving up its number", Value{}, first, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto found = numberClash(db, c.number, c.horse);
        ASSERT_EQ(found.has_value(), c.holder.has_value());
        if (found) {
            EXPECT_EQ(found->id, *c.holder);
        }
    }
    EXPECT_EQ(numberClash(db, std::int64_t{7})->name, "하늘");
}

// 마번 is text: a number with leading zeros or letters is found as typed, a whole number also finds the
// 마번 of digits with its value; a key that finds several horses names them all.
TEST_P(HorseLookupStore, TextNumbersAndKeysThatFindSeveralHorses) {
    Database& db = store().db();
    const auto racing = addHorse(db, {.name = "한라", .number = "0041201"});
    const auto studbook = addHorse(db, {.name = "백록", .number = "R-001"});
    const auto sameName = addHorse(db, {.name = "한라"});
    const auto padded = addHorse(db, {.name = "오름", .number = "12"});

    using Ids = std::vector<std::int64_t>;
    const struct {
        const char* key;
        Ids found;
    } cases[] = {
        {"0041201", {racing}}, {"41201", {racing}}, {"41201번", {racing}}, {"R-001", {studbook}},
        {"r-001", {}},         {"0012", {padded}},  {"12", {padded}},      {"한라", {racing, sameName}},
        {"R-00", {}},          {"4120", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(findHorses(db, c.key), c.found);
    }

    const auto found = findHorseRecords(db, " 한라 ");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (FoundHorse{racing, "한라", "0041201"}));
    const std::string message = severalHorsesMessage(" 한라 ", found);
    EXPECT_EQ(message, "'한라'(으)로 찾은 개체가 2마리입니다. 번호나 마번으로 하나를 고르십시오:\n  번호 " +
                           std::to_string(racing) + ", 마명 한라, 마번 0041201\n  번호 " +
                           std::to_string(sameName) + ", 마명 한라, 마번 없음");
}

INSTANTIATE_TEST_SUITE_P(, HorseLookupStore, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(, HorseLoad, bothEngines(), engineName);
