// CTime and CTimeSpan in the build's width (this file is built narrow and wide).
#include <afx.h>
#include <gtest/gtest.h>

#include "TimeZone.h"
#include "Width.h"

#include <cstdint>
#include <string>

namespace {

// 2004-12-31 23:59:59 CET, a Friday, the last day of a leap year.
constexpr __time64_t kNewYearsEve = 1104533999;
// 2006-03-26: daylight saving starts at 02:00 CET (01:00 UTC).
constexpr __time64_t kSpringForward = 1143334800;
// 2006-10-29: daylight saving ends at 03:00 CEST (01:00 UTC).
constexpr __time64_t kFallBack = 1162083600;

// Months count from 1 and dayOfWeek from 1 for Sunday, so Friday 2004-12-31 carries a 6 and a
// Saturday a 7.
struct Broken {
    int year, month, day, hour, minute, second, dayOfWeek;
};

// Reads the fields in whatever zone is set at the time of the call, so the caller's ZoneScope must
// still be alive.
void ExpectFields(const CTime& t, const Broken& b) {
    EXPECT_EQ(t.GetYear(), b.year);
    EXPECT_EQ(t.GetMonth(), b.month);
    EXPECT_EQ(t.GetDay(), b.day);
    EXPECT_EQ(t.GetHour(), b.hour);
    EXPECT_EQ(t.GetMinute(), b.minute);
    EXPECT_EQ(t.GetSecond(), b.second);
    EXPECT_EQ(t.GetDayOfWeek(), b.dayOfWeek);
}

}  // namespace

TEST(WIDTH_SUITE(CTime), LocalFieldsInAFixedZone) {
    ZoneScope zone(kCentralEurope);
    const struct {
        __time64_t time;
        Broken local;
    } cases[] = {
        {kNewYearsEve, {2004, 12, 31, 23, 59, 59, 6}},
        {1152959696, {2006, 7, 15, 12, 34, 56, 7}},  // summer: UTC + 2
        {0, {1970, 1, 1, 1, 0, 0, 5}},
        {kSpringForward - 1, {2006, 3, 26, 1, 59, 59, 1}},
        {kSpringForward, {2006, 3, 26, 3, 0, 0, 1}},
        {kFallBack - 1, {2006, 10, 29, 2, 59, 59, 1}},
        {kFallBack, {2006, 10, 29, 2, 0, 0, 1}},
    };
    // Both clock changes are approached from each side. One second after 01:59:59 in March the
    // clock reads 03:00:00; one second after 02:59:59 in October it reads 02:00:00 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        CTime t(c.time);
        EXPECT_EQ(t.GetTime(), c.time);
        ExpectFields(t, c.local);
        // And back from the fields (02:00 after the fall-back happened first in daylight time).
        if (c.time != kFallBack) {
            // Without an nDST argument the zone decides. For kFallBack the fields 02:00:00 would
            // therefore give kFallBack - 3600, which is why that row is left out.
            EXPECT_EQ(CTime(c.local.year, c.local.month, c.local.day, c.local.hour, c.local.minute,
                            c.local.second)
                          .GetTime(),
                      c.time);
        }
    }
}

TEST(WIDTH_SUITE(CTime), DaylightSavingChoices) {
    ZoneScope zone(kCentralEurope);
    // The hour that happens twice: nDST picks daylight (the first) or standard time;
    // -1 lets the zone decide, which takes the daylight one.
    EXPECT_EQ(CTime(2006, 10, 29, 2, 30, 0, 1).GetTime(), kFallBack - 1800);
    // 02:30 in standard time is 01:30 UTC, half an hour after the change at 01:00 UTC; the
    // daylight reading of the same fields lies an hour before it.
    EXPECT_EQ(CTime(2006, 10, 29, 2, 30, 0, 0).GetTime(), kFallBack + 1800);
    EXPECT_EQ(CTime(2006, 10, 29, 2, 30, 0).GetTime(), kFallBack - 1800);
    // The hour that never happens reads as daylight time one hour on.
    CTime gap(2006, 3, 26, 2, 30, 0);
    // 02:30 taken as UTC + 1 is 01:30 UTC, 1800 seconds after the change, and by then the local
    // clock shows 03:30.
    EXPECT_EQ(gap.GetTime(), kSpringForward + 1800);
    EXPECT_EQ(gap.GetHour(), 3);
    // Winter fields read as daylight time are an hour earlier.
    EXPECT_EQ(CTime(2006, 1, 15, 12, 0, 0, 1) - CTime(2006, 1, 15, 12, 0, 0, 0), CTimeSpan(-3600));
    // Across the spring change one clock hour lasts no time.
    EXPECT_EQ((CTime(2006, 3, 26, 3, 0, 0) - CTime(2006, 3, 26, 1, 0, 0)).GetTotalHours(), 1);
    // Midnight to midnight runs from 22:00 UTC on the 28th to 23:00 UTC on the 29th, because the
    // repeated hour belongs to this day.
    EXPECT_EQ((CTime(2006, 10, 30, 0, 0, 0) - CTime(2006, 10, 29, 0, 0, 0)).GetTotalHours(), 25);
}

// Breaks one instant down in two zones within the same process, so a zone remembered from the
// first block would fail the second.
TEST(WIDTH_SUITE(CTime), ZoneSettingIsFollowed) {
    {
        ZoneScope zone("UTC");
        ExpectFields(CTime(kNewYearsEve), {2004, 12, 31, 22, 59, 59, 6});
        EXPECT_EQ(CTime(2004, 12, 31, 22, 59, 59).GetTime(), kNewYearsEve);
    }
    {
        ZoneScope zone(kNineEast);
        // 22:59:59 UTC plus nine hours crosses midnight, which moves the day, month, year and
        // weekday together.
        ExpectFields(CTime(kNewYearsEve), {2005, 1, 1, 7, 59, 59, 7});
    }
}

// Every row puts a single field one step outside its range, which pins the limits: years 1900 to
// 3000, months 1 to 12, days 1 to 31, hours 0 to 23, minutes and seconds 0 to 59.
TEST(WIDTH_SUITE(CTime), BadFieldsThrow) {
    ZoneScope zone("UTC");
    const int cases[][6] = {
        {1899, 12, 31, 0, 0, 0}, {3001, 1, 1, 0, 0, 0},  {2004, 0, 1, 0, 0, 0},
        {2004, 13, 1, 0, 0, 0},  {2004, 1, 0, 0, 0, 0},  {2004, 1, 32, 0, 0, 0},
        {2004, 1, 1, 24, 0, 0},  {2004, 1, 1, -1, 0, 0}, {2004, 1, 1, 0, 60, 0},
        {2004, 1, 1, 0, 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c[0] << "-" << c[1] << "-" << c[2] << " " << c[3]
                                          << ":" << c[4] << ":" << c[5]);
        bool thrown = false;
        try {
            CTime t(c[0], c[1], c[2], c[3], c[4], c[5]);
        } catch (CInvalidArgException* e) {
            thrown = true;
            // Framework exceptions are thrown by pointer, and the catcher has to release them
            // through Delete.
            e->Delete();
        }
        EXPECT_TRUE(thrown);
    }
    // A day past the month's end rolls over, as mktime does.
    EXPECT_EQ(CTime(2004, 4, 31, 0, 0, 0), CTime(2004, 5, 1, 0, 0, 0));
}

TEST(WIDTH_SUITE(CTime), FormatCodes) {
    ZoneScope zone(kCentralEurope);
    const CTime eve(kNewYearsEve);
    // A Sunday separates the two week numbers: it opens a week for %U (10) but closes one for %W
    // (9). It is day 31 + 28 + 5 = 64 of the year.
    const CTime sunday(2006, 3, 5, 7, 8, 9);  // early in the year, single digits
    const CTime summer(1152959696);
    // The rows point at the three times above, so those must outlive the table. A # after the
    // percent sign drops leading zeros from numbers and picks the long form for %c and %x; an
    // unknown code, or a lone percent sign at the end, is copied as it stands.
    const struct {
        const CTime* time;
        const TCHAR* format;
        const char* expected;
    } cases[] = {
        {&eve, _T("%a %A %b %B"), "Fri Friday Dec December"},
        {&eve, _T("%c"), "12/31/04 23:59:59"},
        {&eve, _T("%d %H %I %j %m %M %p %S"), "31 23 11 366 12 59 PM 59"},
        {&eve, _T("%U %w %W"), "52 5 52"},
        {&eve, _T("%x|%X|%y|%Y"), "12/31/04|23:59:59|04|2004"},
        {&eve, _T("%z %Z %%"), "+0100 CET %"},
        {&summer, _T("%z %Z %I %p"), "+0200 CEST 12 PM"},
        {&sunday, _T("%d %H %I %j %m %M %S %U %W %w %y"), "05 07 07 064 03 08 09 10 09 0 06"},
        {&sunday, _T("%#d %#H %#I %#j %#m %#M %#S %#U %#W %#w %#y"), "5 7 7 64 3 8 9 10 9 0 6"},
        {&sunday, _T("%#x"), "Sunday, March 5, 2006"},
        {&sunday, _T("%#c"), "Sunday, March 5, 2006 07:08:09"},
        {&sunday, _T("%#X|%#a|%#p|%#%"), "07:08:09|Sun|AM|%"},
        {&eve, _T("at %H:%M on %d.%m."), "at 23:59 on 31.12."},
        {&eve, _T("%q %#q 100%"), "%q %#q 100%"},
        {&eve, _T(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.format));
        EXPECT_EQ(Show(c.time->Format(c.format)), c.expected);
    }
    // Hour 0 is written as 12 on the twelve-hour clock.
    EXPECT_EQ(Show(CTime(2006, 3, 5, 0, 5, 0).Format(_T("%I:%M %p"))), "12:05 AM");
    // The GMT form ignores the zone in force for the offset and zone name too: 23:59:59 at +0100
    // becomes 22:59:59 at +0000.
    EXPECT_EQ(Show(eve.FormatGmt(_T("%Y-%m-%d %H:%M:%S %z %Z"))), "2004-12-31 22:59:59 +0000 UTC");
    EXPECT_EQ(Show(summer.FormatGmt(_T("%#c"))), "Saturday, July 15, 2006 10:34:56");
}

TEST(WIDTH_SUITE(CTime), ArithmeticAndComparisons) {
    // UTC has no clock changes, so adding 24 hours always lands on the same time of the next day.
    ZoneScope zone("UTC");
    CTime t(2004, 2, 28, 12, 0, 0);
    const CTimeSpan day(1, 0, 0, 0);
    // 2004 is a leap year: one day after 28 February is the 29th, and two days after is 1 March.
    EXPECT_EQ((t + day).GetDay(), 29);
    EXPECT_EQ((t + day + day).GetMonth(), 3);
    EXPECT_EQ((t - day).GetDay(), 27);
    CTime u = t;
    u += CTimeSpan(0, 36, 0, 0);
    // 36 hours are 129600 seconds, equal to one day and twelve hours however the span was built.
    EXPECT_EQ(u - t, CTimeSpan(1, 12, 0, 0));
    EXPECT_EQ(t - u, CTimeSpan(-129600));
    u -= CTimeSpan(0, 36, 0, 0);
    EXPECT_EQ(u, t);

    const CTime a(100), b(200);
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b && a <= a && a >= a &&
                a == CTime(100));
    EXPECT_FALSE(a > b || a >= b || b < a || b <= a || a == b);
}

TEST(WIDTH_SUITE(CTime), SystemTimeFileTimeAndCurrentTime) {
    ZoneScope zone(kNineEast);
    // 2004-12-31 23:59:59 JST is 14:59:59 UTC.
    const __time64_t instant = 1104505199;
    // SYSTEMTIME places the weekday before the day and counts it from 0 for Sunday, so Friday is 5
    // here but 6 from GetDayOfWeek. The 999 milliseconds are lost because CTime holds whole
    // seconds; they come back as 0.
    SYSTEMTIME local{2004, 12, 5, 31, 23, 59, 59, 999};
    CTime fromSystem(local);
    EXPECT_EQ(fromSystem.GetTime(), instant);
    SYSTEMTIME back{};
    ASSERT_TRUE(fromSystem.GetAsSystemTime(back));
    EXPECT_EQ(back.wYear, 2004);
    EXPECT_EQ(back.wMonth, 12);
    EXPECT_EQ(back.wDay, 31);
    EXPECT_EQ(back.wDayOfWeek, 5);
    EXPECT_EQ(back.wHour, 23);
    EXPECT_EQ(back.wMinute, 59);
    EXPECT_EQ(back.wSecond, 59);
    EXPECT_EQ(back.wMilliseconds, 0);

    // A FILETIME counts in UTC, so these fields are nine hours behind the local ones yet must give
    // the same instant.
    SYSTEMTIME utc{2004, 12, 5, 31, 14, 59, 59, 0};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    EXPECT_TRUE(CTime::IsValidFILETIME(ft));
    EXPECT_EQ(CTime(ft).GetTime(), instant);

    // MS-DOS date and time: 2004-12-31 23:59:58 local.
    WORD dosDate = static_cast<WORD>(((2004 - 1980) << 9) | (12 << 5) | 31);
    // DOS time keeps seconds in steps of two: 29 stands for 58, one second short of the instant.
    WORD dosTime = static_cast<WORD>((23 << 11) | (59 << 5) | 29);
    EXPECT_EQ(CTime(dosDate, dosTime).GetTime(), instant - 1);

    struct tm parts {};
    ASSERT_NE(fromSystem.GetLocalTm(&parts), nullptr);
    EXPECT_EQ(parts.tm_hour, 23);
    // Fills the same struct again, so 14 in place of 23 shows that the local fields were
    // overwritten.
    ASSERT_NE(fromSystem.GetGmtTm(&parts), nullptr);
    EXPECT_EQ(parts.tm_hour, 14);

    // Two clock readings bracket the call, so the check holds however slowly the test runs.
    __time64_t before = time(nullptr);
    CTime now = CTime::GetCurrentTime();
    __time64_t after = time(nullptr);
    EXPECT_GE(now.GetTime(), before);
    EXPECT_LE(now.GetTime(), after);
}

TEST(WIDTH_SUITE(CTime), ExtremeValuesStayDefined) {
    ZoneScope zone(kCentralEurope);
    // The last value is the final second of the year 9999 in UTC; in this zone the local year is
    // already 10000. The 64-bit limits lie far beyond any calendar date, so for them the test asks
    // only for some text and a month from 1 to 12.
    const __time64_t extremes[] = {INT64_MIN, INT64_MIN + 1, INT64_MAX, -1, 253402300799};
    for (__time64_t t : extremes) {
        SCOPED_TRACE(t);
        const CTime time(t);
        EXPECT_FALSE(time.Format(_T("%c %j %U %W %z %Z")).IsEmpty());
        EXPECT_FALSE(time.FormatGmt(_T("%#c %Y")).IsEmpty());
        EXPECT_GE(time.GetMonth(), 1);
        EXPECT_LE(time.GetMonth(), 12);
    }
    EXPECT_EQ(Show(CTime(253402300799LL).FormatGmt(_T("%Y-%m-%d %H:%M:%S"))),
              "9999-12-31 23:59:59");
    EXPECT_EQ(Show(CTime(-1).FormatGmt(_T("%Y-%m-%d %H:%M:%S %a"))), "1969-12-31 23:59:59 Wed");
    SYSTEMTIME st;
    // SYSTEMTIME cannot express this moment, and the conversion reports that by its return value.
    EXPECT_FALSE(CTime(INT64_MIN).GetAsSystemTime(st));
}

TEST(WIDTH_SUITE(CTimeSpan), PartsAndFormat) {
    // 3 days and 1 hour are 73 hours, 73 * 60 + 5 = 4385 minutes, and 4385 * 60 + 9 = 263109
    // seconds. The getters without Total give what remains after the larger units.
    const CTimeSpan span(3, 1, 5, 9);
    EXPECT_EQ(span.GetDays(), 3);
    EXPECT_EQ(span.GetTotalHours(), 73);
    EXPECT_EQ(span.GetHours(), 1);
    EXPECT_EQ(span.GetTotalMinutes(), 4385);
    EXPECT_EQ(span.GetMinutes(), 5);
    EXPECT_EQ(span.GetTotalSeconds(), 263109);
    EXPECT_EQ(span.GetSeconds(), 9);
    EXPECT_EQ(Show(span.Format(_T("%D days %H:%M:%S %%"))), "3 days 01:05:09 %");
    // Codes that a span does not know stay in the text, as does a percent sign at the end.
    EXPECT_EQ(Show(span.Format(_T("%x %Y%"))), "%x %Y%");

    // Division truncates toward zero, so -90 seconds are -1 minute and -30 seconds, both parts
    // with the span's sign.
    const CTimeSpan negative(-90);
    EXPECT_EQ(negative.GetMinutes(), -1);
    EXPECT_EQ(negative.GetSeconds(), -30);
    EXPECT_EQ(negative.GetDays(), 0);

    CTimeSpan sum = span + negative;
    EXPECT_EQ(sum.GetTotalSeconds(), 263019);
    sum -= span;
    EXPECT_EQ(sum, negative);
    // -90 + 90 brings the sum to zero, the value of a default span; the comparisons below rely on
    // that.
    sum += CTimeSpan(90);
    EXPECT_EQ(sum, CTimeSpan());
    EXPECT_TRUE(negative < sum && sum > negative && negative <= negative && sum >= negative &&
                sum != negative);
    EXPECT_EQ(span - span, CTimeSpan(0, 0, 0, 0));
}
