/*
 * Tests the stable overview: computeStableOverview turns every horse into an OverviewRow (stage
 * and level, weight, feeds, nutrient percentages, checks, cost), and each row must equal what the
 * ration window and overviewRow give for that horse alone. Other tests cover purchaseList totals
 * over the rows, perMealText, and the CSV and XLSX exports, which are read back with a small CSV
 * splitter here and the xlsx reader from support. The fixture pins today to 2026-12-13 and gives
 * each horse made through it a 마번 counting up from 100. The fixture tests run on both engines,
 * while StableMeals and StableXlsx are plain tests.
 */
#include "core/stable/stableoverview.h"
#include "core/stable/stablexlsx.h"

#include "core/clock.h"
#include "core/horses/horseload.h"
#include "core/horses/weightrecords.h"
#include "core/nutrition/rationadequacy.h"
#include "core/nutrition/requirements.h"
#include "core/nutrition/stagepanel.h"
#include "core/nutrition/supply.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"
#include "support/xlsxread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Positions in the delivered catalogue.
constexpr int kTimothy = 0, kAlfalfa = 3, kPasture = 9, kOats = 10, kSalt = 20;

// Builds the "index/amount;" ration text from list positions. An empty list gives an empty ration.
std::string ration(std::initializer_list<std::pair<int, std::string>> entries) {
    std::string text;
    for (const auto& [index, amount] : entries)
        text += std::to_string(index) + "/" + amount + ";";
    return text;
}

// Finds a row by horse name; the names within each test are distinct.
const OverviewRow& rowOf(const std::vector<OverviewRow>& rows, const std::string& name) {
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const OverviewRow& r) { return r.name == name; });
    EXPECT_NE(found, rows.end()) << name;
    return *found;
}

// Splits one CSV line on commas outside quotes. Inside quotes, a doubled quote stands for one
// quote, and the quotes that open and close a field are dropped. The last field is always pushed,
// so an empty line gives one empty field; for example "a,""b""",c gives a,"b" and c.
std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

// Splits on CRLF. A trailing CRLF adds no empty line, because the loop stops once start reaches
// the end, and a last line without CRLF is still kept.
std::vector<std::string> csvLines(const std::string& csv) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < csv.size()) {
        const std::size_t end = csv.find("\r\n", start);
        lines.push_back(csv.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// Store fixture for the overview tests, adding helpers that insert horses and edit columns
// directly.
class StableOverviewTest : public StoreTest {
protected:
    // Every test sees 2026-12-13 as today, so stage months and ages are fixed.
    FixedToday fixedToday{2026, 12, 13};

    // A saved-ration slot naming a feed the catalogue does not have (a file edited by hand: a delete takes
    // its feed's slots away).
    void orphanSlot(long long id, int slot, const std::string& amount) {
        // Feed 9999 is a key the catalogue does not have.
        Statement insert = db().prepare("INSERT INTO \"사양구성\" (\"개체\", \"사료\", \"순서\", \"투입량\") "
                                        "VALUES (?1, 9999, ?2, ?3)");
        insert.bind(1, std::int64_t{id}).bind(2, std::int64_t{slot}).bind(3, amount);
        insert.step();
    }

    // Each call takes the next 마번 (100, 101, …). Breed 3 is the default unless a test passes
    // another.
    long long horse(const std::string& name, int status, int ageMonths, const std::string& text,
                    int breed = 3) {
        HorseRow row;
        row.name = name;
        row.number = std::to_string(100 + m_next++);
        row.status = status;
        row.ageMonths = ageMonths;
        row.breed = breed;
        row.ration = text;
        return addHorse(db(), row);
    }
    // The column name is spliced into the SQL inside quotes; only the value and the id are bound.
    void setColumn(long long id, const std::string& column, const Value& value) {
        db().prepare("UPDATE \"개체\" SET \"" + column + "\" = ?1 WHERE \"번호\" = ?2")
            .bind(1, value)
            .bind(2, static_cast<std::int64_t>(id))
            .step();
    }

private:
    int m_next = 0;
};

} // namespace

// Each stage takes the level the ration window selects on loading it, and the percentages are those of
// the window's own engine and supply for that level.
TEST_P(StableOverviewTest, EachStageAsTheRationWindowLoadsIt) {
    // Timothy hay 8 kg, oats 2.5 kg and salt 0.05 kg for every stage.
    const std::string basic = ration({{kTimothy, "8"}, {kOats, "2.5"}, {kSalt, "0.05"}});
    struct Case {
        std::string name;
        int status;
        int age;
        int option;
        std::string stageText;
    };
    // The expected level and label for each stage. The foal of 8 months and the yearling of 20 are
    // both 육성마, but only the older one carries a level label.
    const Case cases[] = {
        {"휴양", kRestingStage, 120, 1, "휴양마 평균"},    {"씨수", kStallionStage, 120, 1, "씨수마 번식기"},
        {"육성", kGrowingStage, 20, 0, "육성마 비훈련"},   {"망아지", kGrowingStage, 8, 0, "육성마"},
        {"임신", kPregnantStage, 80, 0, "임신마 6개월"},   {"포유", kLactatingStage, 80, 0, "포유마 3개월"},
        {"경주", kRacehorseStage, 40, 1, "경주마 중훈련"},
    };
    for (const Case& c : cases) {
        const long long id = horse(c.name, c.status, c.age, basic);
        // A breeding date of 2026-07-20 is 5 months before today, which gives the "임신마 6개월" label.
        // The foaling date of 2026-10-20 below gives "포유마 3개월" the same way.
        if (c.status == kPregnantStage)
            setColumn(id, "종부일1", Value(std::string("2026-07-20")));
        if (c.status == kLactatingStage)
            setColumn(id, "분만일", Value(std::string("2026-10-20")));
    }
    const auto rows = computeStableOverview(db(), today());
    ASSERT_EQ(rows.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewRow& row = rowOf(rows, c.name);
        EXPECT_EQ(row.stage, c.status);
        EXPECT_EQ(row.option, c.option);
        EXPECT_EQ(row.stageText, c.stageText);
        EXPECT_EQ(row.feedCount(), 3);
        // Without a weighing, 580 kg is used and the weight is marked as not measured.
        EXPECT_EQ(row.bodyWeightKg, 580);
        EXPECT_FALSE(row.weightMeasured);

        // The window: requirement of the loaded stage and level, supply read from the catalogue.
        const auto loaded = loadHorse(db(), row.id, today());
        RequirementState state;
        // Rebuilds the window's requirement from the same stage, level, weight and stage months
        // the load gives.
        computeRequirements({.stage = c.status,
                             .option = c.option,
                             .bodyWeightKg = 580,
                             .ageMonths = c.age,
                             .pregnancyMonth = static_cast<int>(loaded->pregnancyMonth.value_or(0)),
                             .lactationMonth = static_cast<int>(loaded->lactationMonth.value_or(0))},
                            state);
        // The window's slots name their feeds by catalogue name, in the same order as the ration
        // text.
        const std::vector<RationSlot> slots{
            {"화본과 건초(티모시 등 중기 수확)", "8"}, {"귀리", "2.5"}, {"식염", "0.05"}};
        const NutrientVector supply = computeRationSupply(db(), slots, state.requirement);
        ASSERT_TRUE(row.energyPercent && row.proteinPercent);
        // The adequacy rules give the percentage as shown, to one decimal.
        EXPECT_NEAR(*row.energyPercent, supply[1] / state.requirement[1] * 100.0, 0.05 + 1e-9);
        EXPECT_NEAR(*row.proteinPercent, supply[2] / state.requirement[2] * 100.0, 0.05 + 1e-9);
        ASSERT_TRUE(row.lowestPercent);
        EXPECT_LE(*row.lowestPercent, *row.energyPercent);
        EXPECT_FALSE(row.lowestName().empty());
        // A row is flagged as a problem exactly when any of its three counts is positive.
        EXPECT_EQ(row.problem, row.shortNutrients + row.limitCrossings + row.failedChecks > 0);
    }
    // Pregnancy and lactation months count to today; the level differs with the stage.
    EXPECT_NE(*rowOf(rows, "휴양").energyPercent, *rowOf(rows, "경주").energyPercent);
}

// No ration, a ration naming a deleted feed, a measured weight, a safe upper limit crossed, a price.
TEST_P(StableOverviewTest, ProblemsWeightAndCost) {
    const std::string basic = ration({{kTimothy, "9"}, {kAlfalfa, "1.5"}, {kSalt, "0.05"}});
    horse("빈말", kRestingStage, 100, "");
    horse("표준", kRestingStage, 100, basic);
    const long long measured = horse("실측", kRestingStage, 100, basic);
    // A measured 512 kg and 3 meals a day replace the defaults for this horse.
    setColumn(measured, "체중", Value(512.0));
    setColumn(measured, "급여횟수", Value(3.0));
    // A mineral mix with far too much selenium: 0.5 kg gives 50 mg a day, over 2 mg/kg DM of the intake.
    const long long mix = addFeed(db(), "셀레늄과다", 3);
    // The mix is given selenium, dry matter and a unit price of 1,000.
    db().prepare("UPDATE \"사료\" SET \"Se\" = 100, \"건물\" = 90, \"단가\" = 1000 WHERE \"번호\" = ?1")
        .bind(1, static_cast<std::int64_t>(mix))
        .step();
    // Position 25 is taken to be the mix just added to the catalogue list.
    horse("과잉", kRestingStage, 100, basic + "25/0.5;");
    db().prepare("UPDATE \"사료\" SET \"단가\" = 400 WHERE \"사료명\" = '알팔파 건초'").step();

    const auto rows = computeStableOverview(db(), today());

    // A horse with no ration is still a problem, with no percentages, lowest nutrient or cost.
    const OverviewRow& empty = rowOf(rows, "빈말");
    EXPECT_FALSE(empty.hasRation);
    EXPECT_TRUE(empty.problem);
    EXPECT_EQ(empty.feedCount(), 0);
    EXPECT_FALSE(empty.energyPercent || empty.lowestPercent || empty.costPerDay);

    const OverviewRow& plain = rowOf(rows, "표준");
    const OverviewRow& weighed = rowOf(rows, "실측");
    EXPECT_EQ(plain.bodyWeightKg, 580);
    EXPECT_FALSE(plain.weightMeasured);
    EXPECT_EQ(weighed.bodyWeightKg, 512);
    EXPECT_TRUE(weighed.weightMeasured);
    EXPECT_EQ(weighed.mealsPerDay, 3);
    // The same ration covers more of a lighter horse's needs.
    EXPECT_GT(*weighed.energyPercent, *plain.energyPercent);
    EXPECT_EQ(plain.limitCrossings, 0);

    const OverviewRow& over = rowOf(rows, "과잉");
    EXPECT_GE(over.limitCrossings, 1);
    EXPECT_TRUE(over.problem);
    EXPECT_EQ(over.unsuitableCount(), over.limitCrossings + over.failedChecks);
    // 1.5 kg alfalfa at 400 and 0.5 kg of the mix at 1,000; hay and salt have no price.
    ASSERT_TRUE(over.costPerDay);
    // 600 plus 500 gives 1,100 a day.
    EXPECT_DOUBLE_EQ(*over.costPerDay, 1.5 * 400 + 0.5 * 1000);
    // The two unpriced feeds are the hay and the salt; the plain horse's cost below is alfalfa
    // alone, 1.5 × 400.
    EXPECT_EQ(over.unpricedFeeds, 2);
    ASSERT_TRUE(plain.costPerDay);
    EXPECT_DOUBLE_EQ(*plain.costPerDay, 600.0);
}

// A saved slot that names no feed of the catalogue: the ration keeps the rest and the horse is listed
// among those to look at.
TEST_P(StableOverviewTest, EntryOfADeletedFeed) {
    // The orphan goes into slot 2, after the timothy and oats slots, so the two readable feeds
    // stay.
    orphanSlot(horse("남은말", kRestingStage, 100, ration({{kTimothy, "9"}, {kOats, "1"}})), 2, "2");
    const auto rows = computeStableOverview(db(), today());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].unreadEntries, 1);
    EXPECT_EQ(rows[0].feedCount(), 2);
    EXPECT_TRUE(rows[0].hasRation);
    EXPECT_TRUE(rows[0].problem);
}

// Totals of every feed over the horses with a ration; pasture is grazed, not bought.
TEST_P(StableOverviewTest, PurchaseTotals) {
    // Timothy is 8 + 7.5 = 15.5 kg a day and oats 2 + 3.25 = 5.25 kg. Pasture has an empty amount,
    // and 다 has no ration, so it is not counted among the horses.
    horse("가", kRestingStage, 100, ration({{kTimothy, "8"}, {kOats, "2"}}));
    horse("나", kRacehorseStage, 40, ration({{kTimothy, "7.5"}, {kOats, "3.25"}, {kPasture, ""}}));
    horse("다", kRestingStage, 100, "");
    db().prepare("UPDATE \"사료\" SET \"단가\" = 650 WHERE \"사료명\" = '귀리'").step();

    const auto rows = computeStableOverview(db(), today());
    const PurchaseList list = purchaseList(rows, readFeedCatalogue(db()));
    EXPECT_EQ(list.horses, 2);
    EXPECT_TRUE(list.pastureLeftOut);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0].feed, "화본과 건초(티모시 등 중기 수확)");
    // 15.5 kg × 30 days gives 465 kg. Timothy has no price, so its 30-day cost is empty.
    EXPECT_DOUBLE_EQ(list.lines[0].dailyKg, 15.5);
    EXPECT_DOUBLE_EQ(list.lines[0].kgFor(30), 465.0);
    EXPECT_FALSE(list.lines[0].costFor(30));
    EXPECT_EQ(list.lines[1].feed, "귀리");
    EXPECT_DOUBLE_EQ(list.lines[1].kgFor(7), 36.75);
    // 5.25 kg × 30 days × 650 gives 102,375.
    EXPECT_DOUBLE_EQ(*list.lines[1].costFor(30), 5.25 * 30 * 650);
    EXPECT_EQ(list.unpricedFeeds, 1);
    EXPECT_DOUBLE_EQ(list.dailyKg, 20.75);
    EXPECT_DOUBLE_EQ(list.dailyCost, 5.25 * 650);

    // The export holds the BOM, then the header, then kg to two decimals and the price and cost as
    // whole numbers. Cells with no value stay empty. The total row leaves the price empty and sums
    // only the priced costs.
    EXPECT_EQ(purchaseCsv(list), "\xEF\xBB\xBF"
                                 "사료명,일일kg,7일kg,30일kg,단가,30일비용\r\n"
                                 "화본과 건초(티모시 등 중기 수확),15.50,108.50,465.00,,\r\n"
                                 "귀리,5.25,36.75,157.50,650,102375\r\n"
                                 "합계,20.75,145.25,622.50,,102375\r\n");
}

// Splits a daily amount over the meals of a day.
TEST(StableMeals, PerMealSplit) {
    struct Case {
        double daily;
        int meals;
        bool pasture;
        std::string text;
    };
    // Under 1 kg a meal is weighed in grams too, from the amount itself rather than the rounded kg.
    const Case cases[] = {
        {3.0, 2, false, "1.50 kg"},           {2.5, 3, false, "0.83 kg (833 g)"},
        {0.05, 2, false, "0.03 kg (25 g)"},   {0.1, 2, false, "0.05 kg (50 g)"},
        {0.016, 2, false, "0.01 kg (8 g)"},   {0.0008, 2, false, "0.00 kg (1 g 미만)"},
        {1.998, 2, false, "1.00 kg (999 g)"}, {2.0, 2, false, "1.00 kg"},
        {7.0, 1, false, "7.00 kg"},           {10.0, 6, false, "1.67 kg"},
        {0.0, 2, false, "0.00 kg"},           {9.8, 2, true, "방목"},
        {4.0, 0, false, "4.00 kg"}, // an unreadable count feeds it all at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(perMealText(c.daily, c.meals, c.pasture), c.text) << c.daily << " / " << c.meals;
}

// The CSV has the byte-order mark, the header and one row per horse, with empty cells where there is
// nothing to show.
TEST_P(StableOverviewTest, OverviewCsv) {
    // The comma and quotes in the name exercise CSV quoting. Breed 1 is the breed that shows as
    // 제주마.
    const long long halla =
        horse("한라, \"별\"", kRestingStage, 100, ration({{kTimothy, "9"}, {kOats, "1"}}), 1);
    horse("빈말", kGrowingStage, 20, "");
    // A stall text starting with "=" must be written with a leading apostrophe.
    setColumn(halla, "마방", Value{std::string("=A-2")});
    const auto rows = computeStableOverview(db(), today());
    const std::string csv = overviewCsv(rows);
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
    // The three BOM bytes are dropped before the lines are split. The trailing CRLF adds no line,
    // leaving the header and two rows.
    const auto lines = csvLines(csv.substr(3));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kOverviewCsvHeader);
    const auto first = splitCsvLine(lines[1]);
    ASSERT_EQ(first.size(), 15u);
    EXPECT_EQ(first[1], "한라, \"별\"");
    // Column 2 is the 마번, which is 100 for the first horse made through the fixture.
    EXPECT_EQ(first[2], "100");
    EXPECT_EQ(first[3], "제주마");
    EXPECT_EQ(first[4], "100");
    EXPECT_EQ(first[5], "휴양마 평균");
    EXPECT_EQ(first[6], "300");
    EXPECT_EQ(first[7], "2");
    EXPECT_EQ(first[8], formatDecimal(*rows[0].energyPercent, 1, false));
    EXPECT_EQ(first[10], rows[0].lowestName());
    EXPECT_EQ(first[12], std::to_string(rows[0].unsuitableCount()));
    EXPECT_EQ(first[13], "");      // no priced feed
    EXPECT_EQ(first[14], "'=A-2"); // the stall, last, as text a spreadsheet does not evaluate
    const auto second = splitCsvLine(lines[2]);
    ASSERT_EQ(second.size(), 15u);
    EXPECT_EQ(second[5], "육성마 비훈련");
    EXPECT_EQ(second[7], "0");
    // For a horse with no ration, every column from 8 to the stall is empty.
    for (const int empty : {8, 9, 10, 11, 12, 13, 14})
        EXPECT_EQ(second[static_cast<std::size_t>(empty)], "") << empty;
}

// The workbooks read back: header row frozen, numbers stored as numbers with their formats, empty cells
// where the CSV is empty, the total row.
TEST_P(StableOverviewTest, WorkbooksReadBack) {
    // Timothy 9 kg and oats 1.5 kg; with oats at 650, the daily cost is 1.5 × 650 = 975.
    const long long halla = horse("한라", kRestingStage, 100, ration({{kTimothy, "9"}, {kOats, "1.5"}}), 1);
    horse("빈말", kGrowingStage, 20, "");
    db().prepare("UPDATE \"사료\" SET \"단가\" = 650 WHERE \"사료명\" = '귀리'").step();
    setColumn(halla, "마방", Value{std::string("B-07")});
    const auto rows = computeStableOverview(db(), today());
    TempDir dir;

    // The workbook goes to a file in a temporary folder and is read back from there.
    writeOverviewXlsx(dir.file("overview.xlsx"), rows);
    const XlsxSheet overview = readFirstSheet(dir.file("overview.xlsx"));
    EXPECT_EQ(overview.name, "마사 현황");
    // The sheet's pane is frozen below the first row.
    EXPECT_NE(overview.xml.find("state=\"frozen\""), std::string::npos);
    EXPECT_NE(overview.xml.find("ySplit=\"1\""), std::string::npos);
    const auto header = splitCsvLine(std::string(kOverviewCsvHeader));
    // Column letters come from 'A' + c, which holds for the 15 header columns.
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + "1";
        ASSERT_NE(overview.at(ref), nullptr) << ref;
        EXPECT_EQ(overview.at(ref)->value, header[c]);
    }
    EXPECT_EQ(overview.at("B2")->value, "한라");
    // The name is a text cell, while the age is stored as a number.
    EXPECT_FALSE(overview.at("B2")->number);
    EXPECT_TRUE(overview.at("E2")->number);
    EXPECT_EQ(overview.at("E2")->value, "100");
    EXPECT_EQ(overview.at("G2")->value, "300");
    EXPECT_TRUE(overview.at("I2")->number);
    EXPECT_EQ(overview.at("I2")->numberFormat, "0.0");
    EXPECT_NEAR(std::stod(overview.at("I2")->value), *rows[0].energyPercent, 1e-9);
    EXPECT_NEAR(std::stod(overview.at("N2")->value), 1.5 * 650, 1e-9);
    EXPECT_NE(overview.at("N2")->numberFormat.find("#,##0"), std::string::npos);
    EXPECT_EQ(overview.at("O2")->value, "B-07"); // the stall, the last column
    EXPECT_FALSE(overview.at("O2")->number);
    // Where the CSV has empty cells, the workbook writes no cell at all, so at() returns nullptr.
    EXPECT_EQ(overview.at("I3"), nullptr); // no ration: nothing to show
    EXPECT_EQ(overview.at("M3"), nullptr);
    EXPECT_EQ(overview.at("O3"), nullptr);
    // Only two data rows exist, so row 4 is empty.
    EXPECT_EQ(overview.at("A4"), nullptr);

    writePurchaseXlsx(dir.file("purchase.xlsx"), purchaseList(rows, readFeedCatalogue(db())));
    const XlsxSheet purchase = readFirstSheet(dir.file("purchase.xlsx"));
    EXPECT_EQ(purchase.name, "사료 구매 목록");
    EXPECT_EQ(purchase.at("A1")->value, "사료명");
    EXPECT_EQ(purchase.at("F1")->value, "30일비용");
    EXPECT_EQ(purchase.at("A2")->value, "화본과 건초(티모시 등 중기 수확)");
    // Column D is the 30-day kg: 9 × 30 = 270.
    EXPECT_DOUBLE_EQ(std::stod(purchase.at("D2")->value), 270.0);
    EXPECT_EQ(purchase.at("D2")->numberFormat, "#,##0.00");
    EXPECT_EQ(purchase.at("E2"), nullptr); // no price
    EXPECT_EQ(purchase.at("A3")->value, "귀리");
    // Oats over 30 days: 1.5 × 30 = 45 kg at 650.
    EXPECT_DOUBLE_EQ(std::stod(purchase.at("F3")->value), 45.0 * 650);
    EXPECT_EQ(purchase.at("A4")->value, "합계");
    // The total row sums the daily kg, 9 + 1.5, and the priced costs only.
    EXPECT_DOUBLE_EQ(std::stod(purchase.at("B4")->value), 10.5);
    EXPECT_DOUBLE_EQ(std::stod(purchase.at("F4")->value), 45.0 * 650);
    EXPECT_EQ(purchase.at("E4"), nullptr);
}

TEST(StableXlsx, UnwritablePathIsReported) {
    // A path in a folder that does not exist must raise runtime_error, not fail silently.
    EXPECT_THROW(writeOverviewXlsx("/nonexistent-folder/x.xlsx", {}), std::runtime_error);
}

// A large stable is computed in parts at once; every row is still that horse's own, in table order.
TEST_P(StableOverviewTest, LargeStableRowsInTableOrder) {
    {
        // The 1500 inserts run in one transaction and are committed together.
        Transaction transaction(db());
        // Statuses cycle through 0–5 and ages through 20–169. Every eleventh horse has no ration;
        // the others have a roughage at position i % 9 plus oats.
        for (int i = 0; i < 1500; ++i)
            horse("말" + std::to_string(i), i % 6, 20 + i % 150,
                  i % 11 == 0
                      ? ""
                      : ration({{i % 9, std::to_string(1 + i % 8)}, {kOats, "1." + std::to_string(i % 10)}}));
        transaction.commit();
    }
    const auto rows = computeStableOverview(db(), today());
    const StableCatalogue catalogue(readFeedCatalogue(db()));
    const auto horses = loadAllHorses(db(), today());
    ASSERT_EQ(rows.size(), 1500u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // loadAllHorses returns the horses in table order, so horses[i] is the record row i came
        // from.
        const OverviewRow alone = overviewRow(horses[i], catalogue);
        ASSERT_EQ(rows[i].id, alone.id) << i;
        ASSERT_EQ(rows[i].name, "말" + std::to_string(i));
        ASSERT_EQ(rows[i].energyPercent, alone.energyPercent) << i;
        ASSERT_EQ(rows[i].lowestSlot, alone.lowestSlot) << i;
        ASSERT_EQ(rows[i].problem, alone.problem) << i;
    }
    // The rows judge without the check sentences; the ration window's full judgement gives the same figures.
    for (std::size_t i = 1; i < rows.size(); i += 7) {
        SCOPED_TRACE(i);
        if (!rows[i].hasRation)
            continue;
        const HorseOnLoad loaded = horseOnLoad(horses[i], catalogue);
        const AdequacyReport full = assessRationOnScreen(db(), loaded.rationSlots, loaded.requirement,
                                                         {.bodyWeightKg = loaded.checkWeightKg,
                                                          .mealsPerDay = horses[i].body.mealsPerDay,
                                                          .stage = loaded.stage});
        EXPECT_EQ(rows[i].energyPercent, full.nutrients[1].percent);
        EXPECT_EQ(rows[i].proteinPercent, full.nutrients[2].percent);
        EXPECT_EQ(rows[i].failedChecks, failedCheckCount(full));
        EXPECT_EQ(rows[i].unpricedFeeds, static_cast<int>(full.cost.unpricedFeeds.size()));
        int shortNutrients = 0;
        // Slot 0 is skipped here, as in the row's own count of short nutrients.
        for (std::size_t slot = 1; slot < full.nutrients.size(); ++slot)
            shortNutrients += full.nutrients[slot].zone == Zone::Short;
        EXPECT_EQ(rows[i].shortNutrients, shortNutrients);
        // A negative lowestSlot means the row names no lowest nutrient.
        if (rows[i].lowestSlot >= 0) {
            EXPECT_EQ(rows[i].lowestPercent,
                      full.nutrients[static_cast<std::size_t>(rows[i].lowestSlot)].percent);
        }
    }
}

// The overview reads the records on the store's thread and interprets them on others: each row is still
// the one its horse gives loaded alone, the recent weighing, breeding date and stall included.
TEST_P(StableOverviewTest, RowsAsEachHorseLoadedAlone) {
    const std::string feed = ration({{kTimothy, "5"}, {kOats, "3"}, {kSalt, "0.05"}});
    const long long growing = horse("육성", kGrowingStage, 18, feed);
    const long long pregnant = horse("임신", kPregnantStage, 90, feed);
    const long long resting = horse("휴양", kRestingStage, 120, ration({{kAlfalfa, "2"}}));
    // Slot 1 follows the alfalfa in slot 0.
    orphanSlot(resting, 1, "1");
    setColumn(pregnant, "종부일1", Value(std::string("2026-05-02")));
    setColumn(resting, "마방", Value(std::string("C-3")));
    WeightRecord weighing;
    weighing.date = ymd(2026, 12, 1);
    // A 150 kg weighing is recorded for the growing horse.
    weighing.weightKg = 150;
    ASSERT_GT(addWeightRecord(db(), growing, weighing, false), 0);

    const std::vector<OverviewRow> rows = computeStableOverview(db(), today());
    const StableCatalogue catalogue(readFeedCatalogue(db()));
    const long long ids[] = {growing, pregnant, resting};
    ASSERT_EQ(rows.size(), std::size(ids));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Each horse is loaded on its own and its row built with the same catalogue, for
        // comparison with the stable pass.
        const OverviewRow alone = overviewRow(*loadHorse(db(), ids[i], today()), catalogue);
        EXPECT_EQ(rows[i].id, alone.id);
        EXPECT_EQ(rows[i].ageMonths, alone.ageMonths);
        EXPECT_EQ(rows[i].stageText, alone.stageText);
        EXPECT_EQ(rows[i].bodyWeightKg, alone.bodyWeightKg);
        EXPECT_EQ(rows[i].stall, alone.stall);
        EXPECT_EQ(rows[i].unreadEntries, alone.unreadEntries);
        ASSERT_EQ(rows[i].feedCount(), alone.feedCount());
        for (int f = 0; f < alone.feedCount(); ++f) {
            EXPECT_EQ(rows[i].feeds[static_cast<std::size_t>(f)].name(),
                      alone.feeds[static_cast<std::size_t>(f)].name());
            EXPECT_EQ(rows[i].feeds[static_cast<std::size_t>(f)].dailyKg,
                      alone.feeds[static_cast<std::size_t>(f)].dailyKg);
        }
        EXPECT_EQ(rows[i].energyPercent, alone.energyPercent);
        EXPECT_EQ(rows[i].lowestPercent, alone.lowestPercent);
        EXPECT_EQ(rows[i].failedChecks, alone.failedChecks);
        EXPECT_EQ(rows[i].costPerDay, alone.costPerDay);
        EXPECT_EQ(rows[i].problem, alone.problem);
    }
    // The rows follow insertion order: growing, pregnant, resting.
    EXPECT_NE(rows[1].stageText.find("개월"), std::string::npos); // the month of the pregnancy
    EXPECT_EQ(rows[2].stall, "C-3");
    EXPECT_EQ(rows[2].unreadEntries, 1);
    // The 150 kg weighing is what the growing horse's checks judge by: unweighed, they judge otherwise.
    LoadedHorse unweighed = *loadHorse(db(), growing, today());
    ASSERT_TRUE(unweighed.recentWeightKg);
    // Dropping only the weighing must change the failed-check count, which shows the overview used
    // the weighing.
    unweighed.recentWeightKg.reset();
    EXPECT_NE(rows[0].failedChecks, overviewRow(unweighed, catalogue).failedChecks);
}

// Runs the fixture tests once per engine from bothEngines().
INSTANTIATE_TEST_SUITE_P(, StableOverviewTest, bothEngines(), engineName);
