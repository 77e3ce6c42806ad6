/*
 * Checks the date helpers: month numbering against a given today, strict ISO parsing into real
 * calendar dates, formatting, the kNoDate sentinel and day differences. It also checks the test
 * clock, which fixes today() inside a scope and releases it when the scope ends.
 */
#include "core/clock.h"
#include "core/dates.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace tavolin;
using tavolin::test::ymd;

TEST(MonthNumber, CountsCalendarMonthsFromOne) {
    const struct {
        Date date;
        Date today;
        long expected;
    } cases[] = {
        {ymd(2026, 12, 1), ymd(2026, 12, 31), 1},  // born this month
        {ymd(2026, 11, 30), ymd(2026, 12, 1), 2},  // last day of the previous month
        {ymd(2024, 12, 31), ymd(2026, 12, 1), 25}, // 24 calendar months back
        {ymd(2025, 1, 1), ymd(2026, 12, 13), 24},
        {ymd(2027, 1, 1), ymd(2026, 12, 13), 0}, // a later month
        {ymd(2009, 1, 31), ymd(2009, 2, 1), 2},
        {kNoDate, ymd(2026, 12, 13), (2026 * 12 + 12) - (9999 * 12 + 1) + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatIsoDate(c.date));
        // monthNumber works from year * 12 + month of each date. For 2024-12 against 2026-12 that
        // is 24324 - 24300 + 1 = 25. A month one ahead gives 0, and nothing clamps further ahead,
        // as the kNoDate row shows with its large negative result.
        EXPECT_EQ(monthNumber(c.date, c.today), c.expected);
    }
}

TEST(Dates, ParseOnlyRealCalendarDates) {
    EXPECT_EQ(parseIsoDate("2009-07-20"), ymd(2009, 7, 20));
    EXPECT_EQ(parseIsoDate("2009-7-3"), ymd(2009, 7, 3));
    // The sentinel is the date 9999-01-01 itself, so that text parses to kNoDate.
    EXPECT_EQ(parseIsoDate("9999-01-01"), kNoDate);
    EXPECT_EQ(parseIsoDate("2024-02-29"), ymd(2024, 2, 29));
    // Refused inputs: days the calendar lacks (2023 is not a leap year, April has 30 days, month
    // 13 or 0), letters, a missing or extra part, trailing text, no separators, another separator,
    // or a leading minus. One-digit months and days are still accepted.
    for (const char* bad : {"", "2023-02-29", "2009-04-31", "2009-13-01", "2009-00-10", "abcd-01-01",
                            "2009-07", "2009-07-20x", "20090720", "2009/07/20", "-2009-07-20"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseIsoDate(bad).has_value());
    }
}

TEST(Dates, FormatAndSentinel) {
    EXPECT_EQ(formatIsoDate(ymd(2009, 7, 3)), "2009-07-03");
    // kNoDate formats as kNoDateText, and that text parses back to a date isNoDate accepts.
    EXPECT_EQ(formatIsoDate(kNoDate), kNoDateText);
    EXPECT_TRUE(isNoDate(*parseIsoDate(kNoDateText)));
    EXPECT_FALSE(makeDate(2009, 2, 29).has_value());
    // daysBetween counts from the first date to the second: 21 days left in March plus 2 gives 23,
    // and an earlier second date gives a negative count.
    EXPECT_EQ(daysBetween(ymd(2009, 3, 10), ymd(2009, 4, 2)), 23);
    EXPECT_EQ(daysBetween(ymd(2009, 3, 10), ymd(2008, 4, 2)), -342);
}

TEST(Clock, CanBeFixedAndReleased) {
    {
        test::FixedToday fixed(2009, 7, 15);
        EXPECT_EQ(today(), ymd(2009, 7, 15));
    }
    // Once fixed leaves its scope the real clock answers again; this check holds on any day but
    // 2009-07-15.
    EXPECT_NE(today(), ymd(2009, 7, 15));
}
