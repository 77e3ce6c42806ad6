// 마방: the stall typed with a horse, kept with it, and the order the barn sheet walks the stalls in.

#include "core/clock.h"
#include "core/horses/horsebody.h"
#include "core/horses/horseentry.h"
#include "core/horses/horseload.h"
#include "core/horses/horsestore.h"
#include "core/stable/stallorder.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tavolin;
using namespace tavolin::test;

class StallFieldStore : public StoreTest {};

namespace {

OverviewRow stalled(std::int64_t id, std::string stall) {
    OverviewRow row;
    row.id = id;
    row.stall = std::move(stall);
    return row;
}

} // namespace

TEST(StallOrder, DigitsCompareAsNumbersAndEveryOtherCharacterAsItself) {
    const struct {
        const char* a;
        const char* b;
        int order; // sign of compareStalls(a, b)
    } cases[] = {
        {"A-2", "A-10", -1},   // the number, not the first digit
        {"A-10", "A-9", 1},    //
        {"A-10", "B-1", -1},   // the row's letter first
        {"2", "10", -1},       //
        {"A-2", "A-2", 0},     //
        {"A-02", "A-2", 1},    // the same number: the leading zero decides, after
        {"A-2", "A-02", -1},   //
        {"A-002", "A-10", -1}, // leading zeros do not make a number larger
        {"a-3", "A-4", -1},    // letters without case
        {"A-3", "a-3", -1},    // the same but for case: still an order
        {"A", "A-1", -1},      // a prefix first
        {"A-1-2", "A-1-10", -1},
        {"10A", "9B", 1},
        {"동1", "동2", -1},                                    // Hangul by code point
        {"동10", "서1", -1},                                   //
        {"99999999999999999999", "100000000000000000000", -1}, // no overflow on long runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int forward = compareStalls(c.a, c.b);
        EXPECT_EQ((forward > 0) - (forward < 0), c.order);
        const int backward = compareStalls(c.b, c.a);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.order);
    }
}

TEST(StallOrder, HorsesWithoutAStallComeLastAndTheNumberBreaksTies) {
    std::vector<OverviewRow> rows{stalled(1, ""),    stalled(2, "A-10"), stalled(3, "A-2"),
                                  stalled(4, "B-1"), stalled(5, ""),     stalled(6, "A-2"),
                                  stalled(7, "A-1"), stalled(8, "a-2"),  stalled(9, "A-02")};
    // The input order must not matter: reversed, the same result.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        std::vector<OverviewRow> input = rows;
        if (reversed)
            std::reverse(input.begin(), input.end());
        std::vector<std::int64_t> ids;
        for (const OverviewRow& row : inStallOrder(input))
            ids.push_back(row.id);
        EXPECT_EQ(ids, (std::vector<std::int64_t>{7, 3, 6, 9, 8, 2, 4, 1, 5}));
    }
}

TEST(StallField, ReadTrimmedAndRefusedWhenItCannotBeStored) {
    const struct {
        std::string typed;
        bool ok;
        std::string stored;
    } cases[] = {
        {"", true, ""},
        {"  A-12 ", true, "A-12"},
        {"동관 3번", true, "동관 3번"},
        {"가나다라마바사아자차카타파하가나다라마바", true, "가나다라마바사아자차카타파하가나다라마바"}, // 20
        {"가나다라마바사아자차카타파하가나다라마바사", false, ""},                                      // 21
        {"A\t12", false, ""},
        {"A\n12", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        HorseBodyTexts texts;
        texts.stall = c.typed;
        const BodyReading reading = readHorseBody(texts);
        ASSERT_EQ(reading.body.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(reading.body->stall, c.stored);
        } else {
            EXPECT_EQ(reading.field, BodyField::Stall);
            EXPECT_EQ(reading.message, kStallTextMessage);
        }
    }
}

TEST_P(StallFieldStore, KeptWithTheHorseClearedWhenEmptiedAndLeftAloneByAFormWithoutIt) {
    FixedToday fixed(2026, 12, 13);
    HorseFields fields;
    fields.name = "마방말";
    fields.birth = ymd(2015, 3, 1);
    fields.stagePosition = 0;
    fields.body = HorseBody{.weightKg = 500, .mealsPerDay = 3, .sex = HorseSex::Mare, .stall = "A-12"};
    const auto id = registerHorse(store().db(), fields);
    EXPECT_EQ(loadHorse(store().db(), id, today())->body.stall, "A-12");

    // A form that does not show the horse's own figures keeps the stall.
    HorseFields renamed = fields;
    renamed.name = "새이름";
    renamed.body.reset();
    ASSERT_TRUE(modifyHorse(store().db(), id, renamed));
    EXPECT_EQ(loadHorse(store().db(), id, today())->body.stall, "A-12");

    fields.body->stall = "B-3";
    ASSERT_TRUE(modifyHorse(store().db(), id, fields));
    EXPECT_EQ(loadHorse(store().db(), id, today())->body.stall, "B-3");

    // An emptied box stores no stall (NULL, as a horse that never had one).
    fields.body->stall.clear();
    ASSERT_TRUE(modifyHorse(store().db(), id, fields));
    EXPECT_EQ(loadHorse(store().db(), id, today())->body.stall, "");
    Statement stored = store().db().prepare("SELECT \"마방\" FROM \"개체\" WHERE \"번호\" = ?1");
    stored.bind(1, id);
    ASSERT_TRUE(stored.step());
    EXPECT_TRUE(isNull(stored.column(0)));
}

INSTANTIATE_TEST_SUITE_P(, StallFieldStore, bothEngines(), engineName);
