#include "core/horses/horseentry.h"
#include "core/horses/horsestatus.h"
#include "core/horses/horsestore.h"
#include "core/store/database.h"
#include "core/store/horses.h"
#include "core/store/rations.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

class HorseStore : public StoreTest {};

namespace {

// The stored columns of one record, as text.
struct Stored {
    std::string name, number, birth;
    long long age = 0, breed = 0, status = 0, attempt = 0;
    std::string breeding, foaling, weaning, ration;
    bool operator==(const Stored&) const = default;
};

std::optional<Stored> stored(Database& db, std::int64_t id) {
    Statement select =
        db.prepare("SELECT \"마명\", \"마번\", \"생년월일\", \"월령\", \"말종류\", \"말상태\", "
                   "\"임신시도\", \"종부일1\", \"분만일\", \"이유일\" FROM \"개체\" WHERE \"번호\" = ?1");
    select.bind(1, id);
    if (!select.step())
        return std::nullopt;
    return Stored{toText(select.column(0)),
                  toText(select.column(1)),
                  toText(select.column(2)),
                  toInt(select.column(3)),
                  toInt(select.column(4)),
                  toInt(select.column(5)),
                  toInt(select.column(6)),
                  toText(select.column(7)),
                  toText(select.column(8)),
                  toText(select.column(9)),
                  readHorseRecord(db, id)->savedRation};
}

long long horseCount(Database& db) {
    Statement count = db.prepare("SELECT COUNT(*) FROM \"개체\"");
    count.step();
    return toInt(count.column(0));
}

HorseFields fields(std::string name, Value number, Date birth) {
    HorseFields f;
    f.name = std::move(name);
    f.number = std::move(number);
    f.birth = birth;
    return f;
}

HorseFields mareFields(Date birth, Date b, Date f, Date w) {
    HorseFields out = fields("별", std::int64_t{7}, birth);
    out.pregnancyAttempt = true;
    out.stagePosition = HorseStatus::kLactating;
    out.breeding = b;
    out.foaling = f;
    out.weaning = w;
    return out;
}

} // namespace

TEST_P(HorseStore, RegisterWritesEveryField) {
    FixedToday today(2026, 7, 15);
    Database& db = store().db();

    HorseFields adult = fields(" 샛별 ", std::int64_t{12}, ymd(2020, 3, 4));
    adult.breedCode = 1;
    adult.stagePosition = HorseStatus::kRacehorse;
    const auto racehorse = registerHorse(db, adult);
    EXPECT_EQ(stored(db, racehorse), (Stored{" 샛별 ", "12", "2020-03-04", 77, 1, 5, 0, "9999-01-01",
                                             "9999-01-01", "9999-01-01", ""}));

    const auto mare =
        registerHorse(db, mareFields(ymd(2018, 1, 1), ymd(2025, 4, 2), ymd(2026, 3, 10), kNoDate));
    EXPECT_EQ(stored(db, mare),
              (Stored{"별", "7", "2018-01-01", 103, 3, 4, 1, "2025-04-02", "2026-03-10", "9999-01-01", ""}));

    // Born this month: age 1. Born 24 calendar months before this month: 25, an adult.
    HorseFields foal = mareFields(ymd(2026, 7, 1), ymd(2026, 7, 2), ymd(2026, 7, 3), ymd(2026, 7, 4));
    const auto young = registerHorse(db, foal);
    EXPECT_EQ(stored(db, young),
              (Stored{"별", "7", "2026-07-01", 1, 3, 2, 0, "9999-01-01", "9999-01-01", "9999-01-01", ""}));
    HorseFields yearling = fields("", std::int64_t{3}, ymd(2024, 7, 31));
    const auto adultAt25 = registerHorse(db, yearling);
    EXPECT_EQ(stored(db, adultAt25)->age, 25);
    EXPECT_EQ(stored(db, adultAt25)->status, HorseStatus::kResting);

    // A second record with the same name and number is simply added.
    const auto twin = registerHorse(db, adult);
    EXPECT_NE(twin, racehorse);
    EXPECT_EQ(horseCount(db), 5);
}

TEST_P(HorseStore, ModifyWritesTheLoadedRecordOnly) {
    FixedToday today(2009, 7, 15);
    Database& db = store().db();
    // Two records share name and number; a third has blanks around its stored name.
    const auto first = addHorse(db, {.name = "별", .number = "7", .birth = "2000-01-01", .status = 0});
    const auto second = addHorse(db, {.name = "별", .number = "7", .birth = "2000-01-01", .status = 0});
    const auto padded = addHorse(db, {.name = " 달 ", .number = "8", .birth = "2000-01-01"});

    // The July 2009 example: foaled 10 March, bred again 2 April, weaned: pregnant.
    HorseFields change = mareFields(ymd(2004, 5, 6), ymd(2009, 4, 2), ymd(2009, 3, 10), ymd(2009, 6, 20));
    change.number = std::int64_t{70}; // the number itself changed
    EXPECT_TRUE(modifyHorse(db, second, change));
    EXPECT_EQ(stored(db, second),
              (Stored{"별", "70", "2004-05-06", 63, 3, 3, 1, "2009-04-02", "9999-01-01", "9999-01-01", ""}));
    EXPECT_EQ(stored(db, first)->status, 0);
    EXPECT_EQ(stored(db, first)->number, "7");

    // Bred the year before: resting with everything cleared. Not weaned: lactating.
    change.breeding = ymd(2008, 4, 2);
    EXPECT_TRUE(modifyHorse(db, padded, change));
    EXPECT_EQ(stored(db, padded),
              (Stored{"별", "70", "2004-05-06", 63, 3, 0, 0, "9999-01-01", "9999-01-01", "9999-01-01", ""}));
    change.weaning = kNoDate;
    EXPECT_TRUE(modifyHorse(db, first, change));
    EXPECT_EQ(stored(db, first)->status, HorseStatus::kLactating);
    EXPECT_EQ(stored(db, first)->foaling, "2009-03-10");

    EXPECT_FALSE(modifyHorse(db, 9999, change));
    EXPECT_EQ(horseCount(db), 3);
}

TEST_P(HorseStore, ModifyOfAGrowingHorseKeepsItsWeaningDate) {
    FixedToday today(2009, 7, 15);
    Database& db = store().db();
    const auto id = addHorse(db, {.name = "망아지",
                                  .birth = "2008-01-01",
                                  .status = 4,
                                  .pregnancyAttempt = true,
                                  .breeding = "2009-04-02",
                                  .foaling = "2009-05-01",
                                  .weaning = "2009-06-20"});
    HorseFields change = mareFields(ymd(2008, 1, 1), ymd(2009, 4, 2), ymd(2009, 5, 1), kNoDate);
    change.name = "망아지";
    change.number = Value{};
    EXPECT_TRUE(modifyHorse(db, id, change));
    EXPECT_EQ(stored(db, id), (Stored{"망아지", "", "2008-01-01", 19, 3, 2, 0, "9999-01-01", "9999-01-01",
                                      "2009-06-20", ""}));
}

TEST_P(HorseStore, OldPregnancyDatesOfTheRecordDoNotDecideTheStatus) {
    // The lactation rules read the foaling date the modify itself has just written, so a recent foaling
    // date left in the record does not make a stallion or a growing horse lactating.
    FixedToday today(2009, 7, 15);
    Database& db = store().db();
    const auto stallion = addHorse(db, {.name = "종마",
                                        .birth = "2000-01-01",
                                        .status = 4,
                                        .pregnancyAttempt = true,
                                        .foaling = "2009-06-01",
                                        .weaning = "2009-07-01"});
    HorseFields change = fields("종마", Value{}, ymd(2000, 1, 1));
    change.stagePosition = HorseStatus::kStallion;
    EXPECT_TRUE(modifyHorse(db, stallion, change));
    EXPECT_EQ(stored(db, stallion)->status, HorseStatus::kStallion);
    EXPECT_EQ(stored(db, stallion)->foaling, "9999-01-01");

    const auto young =
        addHorse(db, {.name = "어린말", .birth = "2008-01-01", .status = 4, .foaling = "2009-06-01"});
    change.name = "어린말";
    change.birth = ymd(2008, 1, 1);
    EXPECT_TRUE(modifyHorse(db, young, change));
    EXPECT_EQ(stored(db, young)->status, HorseStatus::kGrowing);
}

TEST_P(HorseStore, DeleteAndSaveRationReachOnlyTheGivenRecord) {
    Database& db = store().db();
    const auto first = addHorse(db, {.name = "별", .number = "7"});
    const auto second = addHorse(db, {.name = "별", .number = "7", .ration = "1/2;"});
    const auto nameless = addHorse(db, {.name = "", .number = ""});

    // Saved rations name feeds by key.
    EXPECT_TRUE(saveRation(db, second, "1/5;4/2.5;"));
    EXPECT_EQ(stored(db, second)->ration, "1/5;4/2.5;");
    EXPECT_EQ(stored(db, first)->ration, "");
    EXPECT_TRUE(saveRation(db, nameless, "3/1;"));
    EXPECT_EQ(stored(db, nameless)->ration, "3/1;");
    EXPECT_TRUE(saveRation(db, second, ""));
    EXPECT_EQ(stored(db, second)->ration, "");
    EXPECT_FALSE(saveRation(db, 9999, "0/1;"));

    EXPECT_TRUE(deleteHorse(db, second));
    EXPECT_FALSE(stored(db, second));
    EXPECT_TRUE(stored(db, first));
    EXPECT_TRUE(deleteHorse(db, nameless));
    EXPECT_FALSE(deleteHorse(db, nameless));
    EXPECT_EQ(horseCount(db), 1);
}

TEST_P(HorseStore, AHorseWithANameAndNoNumberIsStoredWithoutANumber) {
    FixedToday today(2026, 7, 15);
    Database& db = store().db();
    const auto id = registerHorse(db, fields("무번호 말", Value{}, ymd(2015, 1, 1)));
    Statement select = db.prepare("SELECT COUNT(*) FROM \"개체\" WHERE \"마번\" IS NULL AND \"번호\" = ?1");
    select.bind(1, id);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(toInt(select.column(0)), 1);

    HorseFields change = fields("무번호 말", Value{}, ymd(2016, 2, 2));
    EXPECT_TRUE(modifyHorse(db, id, change));
    EXPECT_EQ(stored(db, id)->birth, "2016-02-02");
    EXPECT_TRUE(saveRation(db, id, "0/1;"));
    EXPECT_TRUE(deleteHorse(db, id));
}

// On a data file only: the full disk is made with SQLite's page limit (the server's refusals of a write are
// tests/store's).
TEST(HorseStoreOnFile, AFailedWriteLeavesTheRecordAsItWas) {
    TempStore store;
    FixedToday today(2026, 7, 15);
    Database& db = store.db();
    const auto id = addHorse(db, {.name = "별", .number = "7", .birth = "2015-01-01", .ration = "0/5;"});
    const Stored before = *stored(db, id);
    // No page may be added to the file: a write that needs one fails as on a full disk.
    Statement pages = db.prepare("PRAGMA page_count");
    pages.step();
    db.exec("PRAGMA max_page_count = " + std::to_string(toInt(pages.column(0))));

    const std::string huge(200'000, 'x');
    EXPECT_THROW(saveRation(db, id, "1/" + huge + ";"), StoreError);
    EXPECT_EQ(stored(db, id), before);

    HorseFields change = fields(huge, std::int64_t{8}, ymd(2016, 2, 2));
    EXPECT_THROW(modifyHorse(db, id, change), StoreError);
    EXPECT_EQ(stored(db, id), before);

    EXPECT_THROW(registerHorse(db, change), StoreError);
    EXPECT_EQ(horseCount(db), 1);
    EXPECT_FALSE(db.inTransaction());

    // The connection stays usable.
    EXPECT_TRUE(saveRation(db, id, "2/2;"));
    EXPECT_EQ(stored(db, id)->ration, "2/2;");
}

INSTANTIATE_TEST_SUITE_P(, HorseStore, bothEngines(), engineName);
