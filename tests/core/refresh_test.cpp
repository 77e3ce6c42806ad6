/*
 * Tests refreshHorseAges, the start-up pass that recounts each horse's age in months against a
 * given day and moves a horse out of a stage the calendar has ended, writing only the rows it
 * moves. Each test inserts rows with addHorse, runs the refresh, then reads 개체 back and compares
 * it with what loadHorse computes for the same day. Other tests check that a pass moving nobody
 * leaves no write behind, that records with unreadable dates are listed as skipped and left as
 * stored, and that every reader, CSV export included, counts the age from the birth date. The
 * parameterised suite runs every test on both engines.
 */
#include "core/clock.h"
#include "core/horses/birthdate.h"
#include "core/horses/horseload.h"
#include "core/stable/stableoverview.h"
#include "core/store/database.h"
#include "core/store/refresh.h"
#include "core/store/sqlite.h"
#include "support/engines.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

using namespace tavolin;
using namespace tavolin::test;

// Engine-parameterised store fixture; each test starts from the store StoreTest provides for that
// engine.
class RefreshHorseAges : public StoreTest {};

// The cases count the age as the difference in calendar months plus one, with the day ignored:
// 2024-12-31 to 2026-12-13 is 24 months apart, so 25. Lactation months are counted the same way
// from the foaling date, so a foaling on 2026-06-30 is month 7.
TEST_P(RefreshHorseAges, AgesAndStagesMoveOnByTheCalendar) {
    // Today: 13 December 2026.
    const Date today = ymd(2026, 12, 13);
    // One horse as inserted, and what the refresh must leave in its row.
    struct Case {
        const char* label;
        HorseRow horse;
        int age;
        int status;
        const char* foaling;
        bool written; // the calendar moved the record
    };
    // Cases that set no foaling date expect 9999-01-01 in the column. A year-only birth counts
    // from July 1: July 2025 to December 2026 is 17 months apart, so 18.
    const Case cases[] = {
        {"born this month", {.birth = "2026-12-01", .status = 2}, 1, 2, "9999-01-01", false},
        {"born last day of previous month", {.birth = "2026-11-30", .status = 2}, 2, 2, "9999-01-01", false},
        {"growing at 24 stays", {.birth = "2025-01-15", .status = 2}, 24, 2, "9999-01-01", false},
        {"growing at 25 rests", {.birth = "2024-12-31", .status = 2}, 25, 0, "9999-01-01", true},
        {"lactating k=1 stays",
         {.birth = "2015-05-05", .status = 4, .foaling = "2026-12-02"},
         140,
         4,
         "2026-12-02",
         false},
        {"lactating k=6 stays",
         {.birth = "2015-05-05", .status = 4, .foaling = "2026-07-31"},
         140,
         4,
         "2026-07-31",
         false},
        {"lactating k=7 rests",
         {.birth = "2015-05-05", .status = 4, .foaling = "2026-06-30"},
         140,
         0,
         "9999-01-01",
         true},
        {"lactating without foaling rests", {.birth = "2015-05-05", .status = 4}, 140, 0, "9999-01-01", true},
        {"lactating future foaling rests",
         {.birth = "2015-05-05", .status = 4, .foaling = "2027-01-01"},
         140,
         0,
         "9999-01-01",
         true},
        {"young lactating k=7 keeps stage",
         {.birth = "2025-06-01", .status = 4, .foaling = "2026-01-01"},
         19,
         4,
         "9999-01-01",
         true},
        {"pregnant never changes",
         {.birth = "2015-05-05", .status = 3, .breeding = "2020-01-01", .foaling = "2019-01-01"},
         140,
         3,
         "2019-01-01",
         false},
        {"stallion", {.birth = "2015-05-05", .status = 1}, 140, 1, "9999-01-01", false},
        {"racehorse", {.birth = "2015-05-05", .status = 5}, 140, 5, "9999-01-01", false},
        {"year only", {.birth = "2025-00-00", .status = 2}, 18, 2, "9999-01-01", false},
        {"unknown birth, an adult", {.birth = "0000-00-00", .status = 0}, 60, 0, "9999-01-01", false},
    };
    // The rows are read back ordered by 번호, so row i matches case i only while ids grow in
    // insertion order.
    std::vector<long long> ids;
    for (const auto& c : cases)
        ids.push_back(addHorse(store().db(), c.horse));

    const RefreshResult result = refreshHorseAges(store().db(), today);
    // The number of rows written must equal the number of cases flagged as written.
    EXPECT_EQ(result.written,
              std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.written; }));
    EXPECT_TRUE(result.skipped.empty());

    // The age is what a load computes; the stored 월령 (0 here) is written with a moved record only.
    Statement horses =
        store().db().prepare("SELECT \"월령\", \"말상태\", \"분만일\" FROM \"개체\" ORDER BY \"번호\"");
    // addHorse leaves the stored 월령 at 0, so a nonzero value proves the refresh wrote that row.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(horses.step());
        EXPECT_EQ(toInt(horses.column(0)), c.written ? c.age : 0);
        EXPECT_EQ(toInt(horses.column(1)), c.status);
        EXPECT_EQ(toText(horses.column(2)), c.foaling);
        // The loaded age is expected whether or not the row was written, since the load recounts
        // it from the birth date.
        EXPECT_EQ(loadHorse(store().db(), ids[i], today)->ageMonths, c.age);
    }
}

namespace {

// Reads the whole file as raw bytes so two snapshots can be compared exactly. A file that cannot
// be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// A start on which the calendar moves nobody writes nothing: no statement changes a row, and the file keeps
// every byte (stale stored ages included); the next start that moves one horse writes that horse alone.
TEST_P(RefreshHorseAges, OnlyTheHorsesTheCalendarMovesAreWritten) {
    // The stored ages are stale on purpose (7 for a horse of 140 months), so a refresh that
    // rewrote ages it does not need to move would change the file.
    Database& db = store().db();
    addHorse(db, {.name = "가", .birth = "2015-05-05", .ageMonths = 7, .status = 0});
    // Born 2025-01-20, this horse is 24 months old on 2026-12-13 and keeps growing; on 2027-01-13
    // it is 25 and rests.
    const auto yearling = addHorse(db, {.name = "나", .birth = "2025-01-20", .ageMonths = 3, .status = 2});
    addHorse(db,
             {.name = "다", .birth = "2015-05-05", .ageMonths = 100, .status = 4, .foaling = "2026-10-01"});
    addHorse(db, {.name = "라", .birth = "0000-00-00", .ageMonths = 60, .status = 0});
    // What any write would leave behind: on a file the connection's count of changed rows and the file's
    // bytes; on the server each row's transaction stamp (xmin), which an update renews even with the
    // values unchanged.
    const auto writeMarks = [&] {
        // On SQLite, the connection's total changed-row count is joined with the file's bytes, so
        // either a changing statement or a file write alters the mark.
        if (!onServer())
            return std::to_string(sqlite3_total_changes(sqliteHandle(db))) + fileBytes(store().path());
        std::string marks;
        // On the server, each row's xmin is collected in 번호 order, separated by "|".
        Statement select = db.prepare("SELECT xmin::text FROM \"개체\" ORDER BY \"번호\"");
        while (select.step())
            marks += toText(select.column(0)) + "|";
        return marks;
    };
    const std::string before = writeMarks();

    const RefreshResult quiet = refreshHorseAges(db, ymd(2026, 12, 13));
    EXPECT_EQ(quiet.written, 0);
    EXPECT_TRUE(quiet.stageChanges.empty());
    EXPECT_EQ(writeMarks(), before);

    // A month later the yearling is 25 months old and rests; the others stay as stored.
    const auto readRows = [&db] {
        std::vector<std::string> rows;
        Statement select = db.prepare("SELECT * FROM \"개체\" ORDER BY \"번호\"");
        while (select.step()) {
            std::string row;
            for (int column = 0; column < select.columnCount(); ++column)
                row += toText(select.column(column)) + "|";
            rows.push_back(row);
        }
        return rows;
    };
    const std::vector<std::string> rowsBefore = readRows();
    const RefreshResult moved = refreshHorseAges(db, ymd(2027, 1, 13));
    EXPECT_EQ(moved.written, 1);
    ASSERT_EQ(moved.stageChanges.size(), 1u);
    EXPECT_EQ(moved.stageChanges[0].id, yearling);
    const std::vector<std::string> rowsAfter = readRows();
    ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
    // Row i must differ exactly when its id equals yearling; this relies on ids being 1, 2, 3… in
    // insertion order.
    for (std::size_t i = 0; i < rowsAfter.size(); ++i)
        EXPECT_EQ(rowsAfter[i] != rowsBefore[i], static_cast<std::int64_t>(i + 1) == yearling) << i;
    EXPECT_EQ(horseColumn(db, yearling, "월령"), "25");
    EXPECT_EQ(horseColumn(db, yearling, "말상태"), "0");
}

// With no rows, nothing is written and nothing is skipped.
TEST_P(RefreshHorseAges, EmptyTableChangesNothing) {
    const RefreshResult result = refreshHorseAges(store().db(), ymd(2026, 12, 13));
    EXPECT_EQ(result.written, 0);
    EXPECT_TRUE(result.skipped.empty());
}

// An unreadable birth text and an impossible foaling day (30 February) must each be skipped
// without stopping the later records.
TEST_P(RefreshHorseAges, RecordsWithUnreadableDatesAreSkippedAndKept) {
    const auto good = addHorse(store().db(), {.birth = "2024-01-01", .status = 2});
    const auto badBirth = addHorse(store().db(), {.birth = "어제", .ageMonths = 7, .status = 2});
    const auto badFoaling =
        addHorse(store().db(), {.birth = "2015-01-01", .ageMonths = 3, .status = 4, .foaling = "2026-02-30"});
    const auto after = addHorse(store().db(), {.birth = "2020-01-01", .status = 2});

    // good (36 months, growing) and after (born 2020, growing) both pass 24 months and rest, which
    // gives the two writes. The skipped ids come back in insertion order.
    const RefreshResult result = refreshHorseAges(store().db(), ymd(2026, 12, 13));
    EXPECT_EQ(result.skipped, (std::vector<std::int64_t>{badBirth, badFoaling}));
    EXPECT_EQ(result.written, 2);

    Statement horses =
        store().db().prepare("SELECT \"번호\", \"월령\", \"생년월일\", \"말상태\", \"분만일\" FROM \"개체\"");
    while (horses.step()) {
        const auto id = toInt(horses.column(0));
        if (id == good) {
            EXPECT_EQ(toInt(horses.column(1)), 36);
        }
        // A skipped record keeps its stored age and its birth text unchanged.
        if (id == badBirth) {
            EXPECT_EQ(toInt(horses.column(1)), 7);
            EXPECT_EQ(toText(horses.column(2)), "어제");
        }
        if (id == badFoaling) {
            EXPECT_EQ(toInt(horses.column(3)), 4);
            EXPECT_EQ(toText(horses.column(4)), "2026-02-30");
        }
        if (id == after) {
            EXPECT_EQ(toInt(horses.column(3)), 0);
        }
    }
}

// The stored 월령 is written only when a horse is saved or moved: every reader counts the age from the
// birth date instead, so a stale column is never shown. A birth text that cannot be read keeps the column.
TEST_P(RefreshHorseAges, EveryReaderCountsTheAgeFromTheBirthDate) {
    // FixedToday makes today() return 2026-12-13 for the scope of the test.
    FixedToday fixed(2026, 12, 13);
    struct Case {
        const char* birth;
        long expected;
    };
    // Every horse is stored with 월령 7, so a reader that used the column would show 7 for each.
    // 2025-12-20 is 12 months apart from today, so 13.
    const Case cases[] = {
        {"2025-12-20", 13},
        {"2025-00-00", 18}, // a year only: from July 1
        {"2026-00-00", 6},  // this year only: July 1 is past
        {"0000-00-00", kUnknownAgeStoredMonths},
        {"어제", 7}, // unreadable: as stored
    };
    std::vector<std::int64_t> ids;
    for (const Case& c : cases)
        ids.push_back(addHorse(store().db(), {.birth = c.birth, .ageMonths = 7, .status = 0}));

    const std::vector<LoadedHorse> all = loadAllHorses(store().db(), today());
    const std::vector<OverviewRow> overview = computeStableOverview(store().db(), today());
    const std::string csv = overviewCsv(overview);
    ASSERT_EQ(all.size(), std::size(cases));
    ASSERT_EQ(overview.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].birth);
        EXPECT_EQ(loadHorse(store().db(), ids[i], today())->ageMonths, cases[i].expected);
        EXPECT_EQ(all[i].ageMonths, cases[i].expected);
        EXPECT_EQ(overview[i].ageMonths, cases[i].expected);
        // 번호,마명,마번,말종류,월령,…
        const std::string prefix = std::to_string(ids[i]) + ",,,";
        // Each data line follows a CRLF. The comma after the id keeps id 1 from matching a line of
        // id 11.
        const auto line = csv.find("\r\n" + prefix);
        ASSERT_NE(line, std::string::npos);
        // Skips the prefix and the 말종류 field; the age runs from the next comma to the one after
        // it.
        const auto ageStart = csv.find(',', line + 2 + prefix.size()) + 1;
        EXPECT_EQ(csv.substr(ageStart, csv.find(',', ageStart) - ageStart),
                  std::to_string(cases[i].expected));
    }
}

// Runs the suite once per engine from bothEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(, RefreshHorseAges, bothEngines(), engineName);
