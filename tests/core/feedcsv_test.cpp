// The catalogue file the program writes and reads: exact round trip, and each reason a row is refused.
#include "core/feeds/feedcsv.h"
#include "core/nutrition/nutrients.h"
#include "core/store/database.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavolin;
using namespace tavolin::test;

// The catalogue is not emptied here; the tests below count 25 feeds already in the store.
class FeedCsvStore : public StoreTest {};

namespace {

std::string header() {
    // Headings as these tests write them, 27 columns in all: name, kind, 21 nutrients, then dry
    // matter, starch, price and the not-analysed list.
    return "사료명,사료종류,가에너지,조단백질,라이신,Ca,p,Mg,Cl,k,Na,s,Cu,i,Fe,Mn,Se,Zn,vitA,vitD,vitE,"
           "Thiamin,"
           "Riboflavin,건물,전분,단가,미분석\n";
}

// A row of 27 cells: name, kind, the nutrients all `value`, then the added cells.
std::string row(const std::string& name, const std::string& kind, const std::string& value,
                const std::string& added = ",,,") {
    std::string text = name + "," + kind;
    for (int i = 0; i < 21; ++i)
        text += "," + value;
    // With the default added cells the last four columns are empty: 2 + 21 + 4 = 27 cells.
    return text + "," + added + "\n";
}

} // namespace

TEST_P(FeedCsvStore, WrittenCatalogueReadsBackExactly) {
    FeedEntry odd;
    // The name holds a line break, a comma and quotes, so the writer must quote it and the reader
    // must return it exactly.
    odd.name = "줄\n바꿈, 쉼표 \"따옴표\"";
    odd.kind = 3;
    odd.nutrients = {1e-7, 999.125, 0.1, 2.0 / 3.0,     0, 5, 5, 5, 5, 5, 5, 0, 5,
                     5,    5,       5,   123456789.125, 5, 5, 5, 5};
    // Nutrient 11 is marked not analysed while its value is 0; a value together with the mark is
    // refused on import.
    odd.unknown[11] = true;
    odd.dryMatter = 0.5;
    odd.starch = 0.0;
    odd.price = 1e6;
    ASSERT_EQ(registerFeedRecord(store().db(), odd).outcome, FeedWriteOutcome::Written);
    const auto catalogue = readFeedCatalogue(store().db());
    const std::string csv = writeFeedCatalogueCsv(catalogue);
    // Plain decimals a spreadsheet reads as they stand, never an exponent.
    EXPECT_NE(csv.find(",0.0000001,999.125,0.1,"), std::string::npos);
    EXPECT_NE(csv.find(",123456789.125,"), std::string::npos);

    const ImportedFeedFile file = readFeedImportCsv(csv);
    ASSERT_TRUE(file.error.empty()) << file.error;
    ASSERT_EQ(file.rows.size(), catalogue.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const auto& feed = file.rows[i].feed;
        SCOPED_TRACE(catalogue[i].name);
        EXPECT_EQ(file.rows[i].refusal, "");
        EXPECT_EQ(file.rows[i].row, static_cast<int>(i) + 2);
        EXPECT_EQ(feed.name, catalogue[i].name);
        EXPECT_EQ(feed.kind, static_cast<int>(catalogue[i].kindCode()));
        for (std::size_t n = 0; n < 21; ++n)
            EXPECT_EQ(feed.nutrients[n], catalogue[i].nutrient(n)) << n;
        EXPECT_EQ(feed.unknown, catalogue[i].unknown);
        EXPECT_EQ(feed.dryMatter, catalogue[i].dryMatter);
        EXPECT_EQ(feed.starch, catalogue[i].starch);
        EXPECT_EQ(feed.price, catalogue[i].price);
    }
    // Every row of the file against the catalogue it came from: nothing to do.
    for (const auto& item : planFeedImport(file, catalogue))
        EXPECT_EQ(item.status, ImportRowStatus::Unchanged) << item.name;
}

TEST(FeedCsv, EachRefusalIsNamedAndTheRestOfTheFileStillReads) {
    const struct {
        std::string line;
        const char* reason; // empty: accepted
    } cases[] = {
        {row("좋은 사료", "2", "1.5", "90,100,500,"), ""},
        {row("모름 표시", "1", "", "90,,,i|vitA"), ""},
        {row("", "1", "1"), "사료명이 비어 있습니다"},
        {row(std::string(41 * 3, 'a').substr(0, 41), "1", "1"), "사료명이 너무 깁니다"},
        {row("좋은 사료", "1", "1"), "같은 사료명이 파일의 앞 행에 있습니다"},
        {row("종류 틀림", "4", "1"), "사료종류는 1(조사료), 2(농후사료), 3(보충제)"},
        {row("종류 이름 틀림", "건초", "1"), "사료종류는 1(조사료), 2(농후사료), 3(보충제)"},
        {row("글자 값", "1", "많음"), "'가에너지' 값 '많음'은(는) 0 이상의 숫자가 아닙니다"},
        {row("음수", "1", "-1"), "0 이상의 숫자가 아닙니다"},
        {row("천 단위 단가", "1", "1", "90,,\"1,050\","), ""},
        {row("애매한 묶음", "1", "\"1,00\""), "'가에너지' 값 '1,00'은(는) 0 이상의 숫자가 아닙니다"},
        {row("천 단위 에너지", "1", "\"1,000\""), "'가소화에너지'은(는) 0에서 10 Mcal/kg 사이여야 합니다"},
        {row("아주 큰 값", "1", "1e308"), "0에서 10 Mcal/kg 사이여야 합니다"},
        {row("넘치는 값", "1", "1e999"), "0 이상의 숫자가 아닙니다"},
        {row("무한", "1", "inf"), "0 이상의 숫자가 아닙니다"},
        {row("숫자 아님", "1", "nan"), "0 이상의 숫자가 아닙니다"},
        {row("건물 0", "1", "1", "0,,,"), "건물은 0보다 크고 100 이하"},
        {row("건물 초과", "1", "1", "100.5,,,"), "건물은 0보다 크고 100 이하"},
        {row("전분 초과", "1", "1", "90,1001,,"), "전분은 0에서 1,000 g/kg"},
        {row("단가 글자", "1", "1", "90,,비쌈,"), "'단가' 값 '비쌈'"},
        {row("모를 이름", "1", "1", "90,,,비타민"), "미분석 열의 '비타민'"},
        {row("값과 모름", "1", "1", "90,,,Se"), "'Se'에 값이 있는데 미분석으로 표시되어 있습니다"},
    };
    // The prefix bytes before the header must not keep the header from being read, as the empty
    // error shows.
    std::string csv = "\xEF\xBB\xBF" + header();
    for (const auto& c : cases)
        csv += c.line;
    const ImportedFeedFile file = readFeedImportCsv(csv);
    ASSERT_TRUE(file.error.empty());
    // A refused row stays in rows with its reason and does not end the reading, so every later row
    // is still checked.
    ASSERT_EQ(file.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(file.rows[i].row, static_cast<int>(i) + 2);
        if (*cases[i].reason == '\0')
            EXPECT_EQ(file.rows[i].refusal, "");
        else
            EXPECT_NE(file.rows[i].refusal.find(cases[i].reason), std::string::npos) << file.rows[i].refusal;
    }
    const CatalogueFeed& marked = file.rows[1].feed;
    EXPECT_TRUE(marked.unknown[0]) << "an empty cell is not analysed";
    // The list i|vitA marks nutrients 11 and 16.
    EXPECT_TRUE(marked.unknown[11] && marked.unknown[16]);
    EXPECT_EQ(file.rows[0].feed.price, 500.0);
    // Grouping commas are taken in price, so "1,050" is 1050. In a nutrient "1,00" is refused,
    // while "1,000" reads as 1000 and then fails the 0 to 10 range for energy.
    EXPECT_EQ(file.rows[9].feed.price, 1050.0);

    // A header lacking needed columns refuses the whole file, naming a missing one; here 조단백질, the
    // column right after the last one given.
    EXPECT_NE(readFeedImportCsv("사료명,사료종류,가에너지\n귀리,2,1\n").error.find("조단백질"),
              std::string::npos);
    // Empty text is an error too.
    EXPECT_FALSE(readFeedImportCsv("").error.empty());
}

TEST_P(FeedCsvStore, ReplacingWritesEverythingOnceAndSkippingNothing) {
    addFeed(store().db(), "내 건초", 1, 1.5);
    // 내 건초 is added after the store's 25 feeds, so it sits at position 25.
    const std::string csv = header() + row("내 건초", "1", "2", "85,,300,") + row("새 사료", "2", "3");
    const auto plan = planFeedImport(readFeedImportCsv(csv), readFeedCatalogue(store().db()));
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].status, ImportRowStatus::SameName);
    EXPECT_EQ(plan[1].status, ImportRowStatus::New);

    // Skip adds only the new row; the existing feed keeps its 1.5.
    FeedImportResult skipped = applyFeedImport(store().db(), plan, SameNameChoice::Skip);
    EXPECT_EQ(skipped.added, 1);
    EXPECT_EQ(skipped.skipped, 1);
    auto catalogue = readFeedCatalogue(store().db());
    EXPECT_EQ(catalogue[25].nutrient(0), 1.5);

    const auto again = planFeedImport(readFeedImportCsv(csv), catalogue);
    // The row the skip run added now matches the catalogue and is Unchanged, so the replace run
    // neither adds it again nor counts it.
    EXPECT_EQ(again[1].status, ImportRowStatus::Unchanged);
    const FeedImportResult replaced = applyFeedImport(store().db(), again, SameNameChoice::Replace);
    EXPECT_EQ(replaced.replaced, 1);
    EXPECT_EQ(replaced.added, 0);
    catalogue = readFeedCatalogue(store().db());
    EXPECT_EQ(catalogue.size(), 27u);
    // Replace rewrites the existing record in place: same position, new energy, dry matter and
    // price.
    EXPECT_EQ(catalogue[25].nutrient(0), 2.0);
    EXPECT_EQ(catalogue[25].dryMatter, 85.0);
    EXPECT_EQ(catalogue[25].price, 300.0);
}

// A file as a person makes it in a spreadsheet: headings as the feed window shows them (with or without
// units, any letter case, a line break inside a heading), kinds by name, CR-only line ends and an empty
// line; row numbers are the lines the file counts, and the daily maximum is read by its heading.
TEST(FeedCsv, HeadingsAndKindsAsTheWindowShowsThemAndLinesAsTheFileCounts) {
    std::string heading = "사료명,사료 종류";
    for (std::size_t n = 0; n < kCatalogueNutrients.size(); ++n) {
        const auto& nutrient = kCatalogueNutrients[n];
        // Four spellings cycle: a quoted name with a line break before the unit, name and unit
        // with a space, the column code in capitals, and the bare name.
        switch (n % 4) {
        case 0:
            heading += ",\"" + std::string(nutrient.name) + "\n" + std::string(nutrient.unit) + "\"";
            break;
        case 1:
            heading += "," + std::string(nutrient.name) + " " + std::string(nutrient.unit);
            break;
        case 2: {
            std::string upper(nutrient.column);
            for (char& c : upper)
                c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            heading += "," + upper;
            break;
        }
        default:
            heading += "," + std::string(nutrient.name);
        }
    }
    // No not-analysed column this time; the last heading is the daily maximum.
    heading += ",건물 (%),단가(원/kg),일일 최대 (kg)";
    std::string csv = heading + "\r";
    const char* kinds[] = {"조사료", "농후사료", "보충제", "2"};
    const int expectedKinds[] = {1, 2, 3, 2};
    for (int i = 0; i < 4; ++i) {
        csv += "사료" + std::to_string(i) + "," + kinds[i];
        for (int n = 0; n < 21; ++n)
            csv += ",0.5";
        // Cells after the nutrients: dry matter 88, price "1,200", and a daily maximum only for
        // the third row.
        csv += ",88,\"1,200\"," + std::string(i == 2 ? "0.1" : "") + "\r";
        if (i == 1)
            csv += "\r"; // an empty line
    }
    const ImportedFeedFile file = readFeedImportCsv(csv);
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.rows.size(), 4u);
    // Six headings carry a line break inside their quotes: the header takes lines 1 to 7.
    const int lines[] = {8, 9, 11, 12};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.rows[i].refusal, "");
        EXPECT_EQ(file.rows[i].row, lines[i]);
        EXPECT_EQ(file.rows[i].feed.kind, expectedKinds[i]);
        EXPECT_EQ(file.rows[i].feed.nutrients[20], 0.5);
        EXPECT_EQ(file.rows[i].feed.price, 1200.0);
    }
    EXPECT_EQ(file.rows[2].feed.dailyMaximumKg, 0.1);
    // An empty daily-maximum cell leaves the value unset.
    EXPECT_FALSE(file.rows[0].feed.dailyMaximumKg);

    // The same column twice cannot be read one way: the file is refused, naming both.
    EXPECT_EQ(readFeedImportCsv("사료명,사료종류,Ca,칼슘 (g/kg)\n").error,
              "머리글에 'Ca' 열이 두 번 있습니다: 3번째와 4번째 열.");
    // A missing column says how the file was read.
    EXPECT_EQ(
        readFeedImportCsv("\xBB\xE7\xB7\xE1\xB8\xED\n").error.find("(파일을 CP949(으)로 읽었습니다.)") !=
            std::string::npos,
        true);
}

TEST_P(FeedCsvStore, TheTemplateAndTheExportCarryTheDailyMaximumAndReadBack) {
    // The template holds only a header and reads back with no rows.
    const ImportedFeedFile empty = readFeedImportCsv(writeFeedTemplateCsv());
    EXPECT_EQ(empty.error, "");
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(writeFeedTemplateCsv().rfind("\xEF\xBB\xBF사료명,사료종류,가소화에너지(Mcal/kg),", 0), 0u);

    FeedEntry salt;
    salt.name = "=1+1 소금";
    salt.kind = 3;
    salt.dailyMaximumKg = 0.05;
    ASSERT_EQ(registerFeedRecord(store().db(), salt).outcome, FeedWriteOutcome::Written);
    const auto catalogue = readFeedCatalogue(store().db());
    ASSERT_EQ(catalogue.back().dailyMaximumKg, 0.05);
    const std::string csv = writeFeedCatalogueCsv(catalogue);
    EXPECT_NE(csv.find(",단가,미분석,일일최대\r\n"), std::string::npos);
    // The export ends lines in CR LF and puts an apostrophe before a name starting with =. The
    // reader takes the apostrophe off again, as the read-back name shows.
    EXPECT_NE(csv.find("\r\n'=1+1 소금,3,"), std::string::npos);
    const ImportedFeedFile file = readFeedImportCsv(csv);
    ASSERT_EQ(file.rows.size(), catalogue.size());
    EXPECT_EQ(file.rows.back().feed.name, "=1+1 소금");
    EXPECT_EQ(file.rows.back().feed.dailyMaximumKg, 0.05);
    // Read back, the export changes nothing against the catalogue it came from.
    EXPECT_EQ(planFeedImport(file, catalogue).back().status, ImportRowStatus::Unchanged);
}

TEST(FeedCsv, ARefusedHugeCellIsNotRepeatedWhole) {
    const std::string huge(10 * 1024 * 1024, 'x');
    const ImportedFeedFile file = readFeedImportCsv(header() + row(huge, "1", "1") + row("값", "1", huge));
    ASSERT_EQ(file.rows.size(), 2u);
    // The name refusal is fixed text and never quotes the cell. The nutrient refusal does quote
    // it, yet stays under 120 bytes against a 10 MiB cell.
    EXPECT_EQ(file.rows[0].refusal, "사료명이 너무 깁니다(40자까지).");
    EXPECT_LT(file.rows[1].refusal.size(), 120u) << file.rows[1].refusal.substr(0, 200);
}

// New rows go in with one statement: a large file imports in about linear time.
TEST_P(FeedCsvStore, ManyNewRowsAreAddedInOneTransaction) {
    std::string csv = header();
    for (int i = 0; i < 5000; ++i)
        csv += row("사료 " + std::to_string(i), "2", "0.5");
    const auto plan = planFeedImport(readFeedImportCsv(csv), readFeedCatalogue(store().db()));
    const FeedImportResult result = applyFeedImport(store().db(), plan, SameNameChoice::Skip);
    // All 5000 new rows go in after the 25 feeds already stored, in file order.
    EXPECT_EQ(result.added, 5000);
    const auto catalogue = readFeedCatalogue(store().db());
    ASSERT_EQ(catalogue.size(), 25u + 5000u);
    EXPECT_EQ(catalogue[25].name, "사료 0");
    EXPECT_EQ(catalogue.back().name, "사료 4999");
}

// Each case runs once per engine from bothEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(, FeedCsvStore, bothEngines(), engineName);
