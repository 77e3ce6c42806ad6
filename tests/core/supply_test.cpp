#include "core/nutrition/supply.h"

#include "core/nutrition/nutrients.h"
#include "core/nutrition/rationadequacy.h"
#include "core/store/catalogue.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using namespace tavolin::test;

class SupplyStore : public StoreTest {};

namespace {

NutrientVector requirementWith(double intake, double cobalt) {
    NutrientVector r{};
    r[0] = intake;
    r[kCobaltSlot] = cobalt;
    return r;
}

// Sets every nutrient column of the feeds named `name` to its slot number × scale.
void setContents(Database& db, const std::string& name, double scale) {
    Transaction transaction(db);
    for (const auto& n : kCatalogueNutrients) {
        Statement update =
            db.prepare("UPDATE \"사료\" SET " + quoteIdentifier(n.column) + " = ?1 WHERE \"사료명\" = ?2");
        update.bind(1, n.slot * scale).bind(2, name);
        update.step();
    }
    transaction.commit();
}

// Adds a feed whose content of every nutrient slot j is j × scale per kg.
void addFeedWithContents(Database& db, const std::string& name, double scale) {
    const long long id = addFeed(db, name, 2);
    Transaction transaction(db);
    for (const auto& n : kCatalogueNutrients) {
        Statement update =
            db.prepare("UPDATE \"사료\" SET " + quoteIdentifier(n.column) + " = ?1 WHERE \"번호\" = ?2");
        update.bind(1, n.slot * scale).bind(2, std::int64_t{id});
        update.step();
    }
    transaction.commit();
}

} // namespace

TEST(Supply, AmountIsTheLeadingNumberOfTheBoxPastureIncluded) {
    const NutrientVector need = requirementWith(11.6, 0.58);
    const struct {
        const char* name;
        const char* amount;
        double expected;
    } cases[] = {
        {"보리", "2.5", 2.5},
        {"보리", "2.5kg", 2.5},
        {"보리", " 3", 3.0},
        {"보리", "1,5", 1.0},
        {"보리", "kg", 0.0},
        {"보리", "", 0.0},
        {"보리", "-1", -1.0},
        // The pasture's box holds the DM grazed a day: what is typed, never the intake behind it.
        {"방목초지", "", 0.0},
        {"방목초지", "6.5", 6.5},
        {"방목초지", "99", 99.0},
        {"방목초지", "4kg", 4.0},
        {"방목초지 ", "8.00", 8.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(slotAmount({c.name, c.amount}, need), c.expected) << c.name << " / " << c.amount;
}

TEST_P(SupplyStore, SumsAmountTimesContentOverTheSlots) {
    Database& db = store().db();
    db.exec("DELETE FROM \"사료\"");
    addFeedWithContents(db, "보리", 1.0);
    addFeedWithContents(db, "방목초지", 0.5);
    addFeedWithContents(db, "귀리", 2.0);
    addFeedWithContents(db, "보리", 10.0);
    addFeedWithContents(db, "당밀", 3.0);
    const NutrientVector need = requirementWith(8.0, 0.4);
    const std::vector<RationSlot> slots{
        {"보리", "2.5kg"},    // two records named 보리: 2.5 × (1 + 10) per slot unit
        {"방목초지", "6"},    // 6 kg DM grazed, not the intake of 8
        {"사라진 사료", "7"}, // no such record: nothing
        {"당밀", ""},         // nothing typed: nothing
    };
    const NutrientVector supply = computeRationSupply(db, slots, need);
    EXPECT_EQ(supply[0], 0.0);
    for (std::size_t j = 1; j < supply.size(); ++j) {
        if (j == kCobaltSlot)
            continue;
        const double expected = 2.5 * 11.0 * static_cast<double>(j) + 6.0 * 0.5 * static_cast<double>(j);
        EXPECT_NEAR(supply[j], expected, 1e-9) << "slot " << j;
    }
    EXPECT_EQ(supply[kCobaltSlot], 0.4); // cobalt is always met
}

// The ration window holds the named records (read when the feeds are placed and at each refresh of the
// catalogue) for the supply and the adequacy panel: the supply from those records is the very same sum
// as the store read, to the last bit.
TEST_P(SupplyStore, FromTheRecordsReadForTheRationEqualsTheStoreRead) {
    Database& db = store().db();
    addFeedWithContents(db, "보리", 1.1);
    addFeedWithContents(db, "귀리", 0.7);
    addFeedWithContents(db, "보리", 10.3); // the same name twice
    addFeedWithContents(db, "당밀", 3.9);  // fed in no slot
    const NutrientVector need = requirementWith(9.3, 0.4);
    const std::vector<RationSlot> slots{
        {"귀리", "1.7"},      {"보리", "2.5kg"}, {std::string(kPastureFeedName), "5.5"},
        {"사라진 사료", "7"}, {"보리", "0.3"},   {"귀리", ""},
    };
    const auto expectSame = [&] {
        const NutrientVector fromStore = computeRationSupply(db, slots, need);
        const NutrientVector fromRecords = rationSupply(readRationFeeds(db, slots), slots, need);
        for (std::size_t j = 0; j < fromStore.size(); ++j)
            EXPECT_EQ(fromRecords[j], fromStore[j]) << "slot " << j;
        return fromStore;
    };
    const NutrientVector before = expectSame();
    EXPECT_GT(before[2], 0.0);
    setContents(db, "보리", 2.0);
    EXPECT_NE(expectSame()[2], before[2]);
    EXPECT_EQ(rationSupply({}, {}, need)[kCobaltSlot], 0.4);
}

TEST_P(SupplyStore, EmptyRationSuppliesOnlyCobalt) {
    const NutrientVector supply = computeRationSupply(store().db(), {}, requirementWith(5.0, 0.25));
    for (std::size_t j = 0; j < supply.size(); ++j)
        EXPECT_EQ(supply[j], j == kCobaltSlot ? 0.25 : 0.0) << "slot " << j;
}

TEST_P(SupplyStore, ReadsEveryCatalogueColumnIntoItsSlot) {
    addFeed(store().db(), "시험사료", 2);
    setContents(store().db(), "시험사료", 1.0);
    const std::vector<FeedContents> read = readFeedContentsNamed(store().db(), {"시험사료"});
    ASSERT_EQ(read.size(), 1u) << "only the record asked for";
    const FeedNutrients found = readFeedNutrients(read.front());
    ASSERT_EQ(found.name, "시험사료");
    EXPECT_EQ(found.perKg[0], 1.0);
    EXPECT_EQ(found.perKg[kCobaltSlot], 0.0);
    for (std::size_t j = 1; j < found.perKg.size(); ++j) {
        if (j == kCobaltSlot)
            continue;
        EXPECT_EQ(found.perKg[j], static_cast<double>(j)) << "slot " << j;
    }
}

TEST_P(SupplyStore, ReadsTheCatalogueAfreshOnEveryRun) {
    Database& db = store().db();
    addFeed(db, "시험사료", 2);
    addFeed(db, "시험사료", 2); // the same name twice: a slot of that name counts twice
    setContents(db, "시험사료", 1.0);
    const NutrientVector need = requirementWith(10.0, 0.5);
    const std::vector<RationSlot> slots{{"시험사료", "2"}, {"없는 사료", "5"}};

    NutrientVector supply = computeRationSupply(db, slots, need);
    EXPECT_DOUBLE_EQ(supply[2], 2.0 * 2.0 * 2); // crude protein: 2 kg × 2 g/kg × two records
    EXPECT_EQ(supply[kCobaltSlot], 0.5);

    // A change in the catalogue counts at the next run.
    setContents(db, "시험사료", 3.0);
    supply = computeRationSupply(db, slots, need);
    EXPECT_DOUBLE_EQ(supply[2], 2.0 * 6.0 * 2);
    db.exec("DELETE FROM \"사료\" WHERE \"사료명\" = '시험사료'");
    supply = computeRationSupply(db, slots, need);
    EXPECT_EQ(supply[2], 0.0);
}

TEST_P(SupplyStore, PastureOfTheDeliveredCatalogueGivesItsTypedDryMatter) {
    Statement pasture =
        store().db().prepare("SELECT \"조단백질\" FROM \"사료\" WHERE \"사료명\" = '방목초지'");
    ASSERT_TRUE(pasture.step());
    const double protein = toDouble(pasture.column(0));
    ASSERT_GT(protein, 0.0);
    const NutrientVector need = requirementWith(11.6, 0.58);
    // Half a day's turnout: 8 kg DM of the 11.6 kg intake; an empty box grazes nothing.
    EXPECT_DOUBLE_EQ(computeRationSupply(store().db(), {{std::string(kPastureFeedName), "8.00"}}, need)[2],
                     8.0 * protein);
    EXPECT_EQ(computeRationSupply(store().db(), {{std::string(kPastureFeedName), ""}}, need)[2], 0.0);
}

INSTANTIATE_TEST_SUITE_P(, SupplyStore, bothEngines(), engineName);
