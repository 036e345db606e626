// COleDateTime and COleDateTimeSpan in the build's width (this file is built narrow
// and wide).
#include <afx.h>
#include <gtest/gtest.h>

#include "TimeZone.h"
#include "Width.h"

#include <cmath>
#include <string>

namespace {

// Checks COleDateTime, which pairs a status with a double counting days from 1899-12-30, and its
// companion COleDateTimeSpan. Parts holds an expected calendar reading, and ExpectParts compares
// it with a date's status and fields, so that many cases shrink to table rows. The tests go from
// day numbers and validity through formatting, arithmetic and parsing to conversions between time
// types. Where a result depends on the time zone, a ZoneScope is set first and has to stay alive
// until the checks are done.
struct Parts {
    int year, month, day, hour, minute, second;
};

// The status comes first because the fields of an invalid date hold an error value and would only
// add noise. The checks are not fatal, so one run reports all the fields that differ.
void ExpectParts(const COleDateTime& d, const Parts& p) {
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.GetYear(), p.year);
    EXPECT_EQ(d.GetMonth(), p.month);
    EXPECT_EQ(d.GetDay(), p.day);
    EXPECT_EQ(d.GetHour(), p.hour);
    EXPECT_EQ(d.GetMinute(), p.minute);
    EXPECT_EQ(d.GetSecond(), p.second);
}

}  // namespace

TEST(WIDTH_SUITE(COleDateTime), DayNumbersAndFields) {
    // Day 0 is a Saturday, which is 7 in a week that starts with Sunday as 1. Day 61 is
    // 1900-03-01, because 1 day of December, 31 of January and 28 of February come before it: 1900
    // has no February 29. For -1.25 the whole part goes back one day to December 29 and the 0.25
    // is added as 6:00.
    const struct {
        Parts parts;
        double date;
        int dayOfWeek, dayOfYear;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0, 7, 364},   {{1899, 12, 30, 18, 0, 0}, 0.75, 7, 364},
        {{1899, 12, 29, 6, 0, 0}, -1.25, 6, 363},  // before day 0 the fraction stays positive
        {{1900, 3, 1, 0, 0, 0}, 61.0, 5, 60},     {{2004, 12, 31, 12, 0, 0}, 38352.5, 6, 366},
        {{100, 1, 1, 0, 0, 0}, -657434.0, 6, 1},  {{9999, 12, 31, 0, 0, 0}, 2958465.0, 6, 365},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const Parts& p = c.parts;
        // Each row is checked both ways, from fields to day number and from day number to fields.
        COleDateTime made(p.year, p.month, p.day, p.hour, p.minute, p.second);
        EXPECT_DOUBLE_EQ(made.m_dt, c.date);
        COleDateTime fromDate(c.date);
        ExpectParts(fromDate, p);
        EXPECT_EQ(fromDate.GetDayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(fromDate.GetDayOfYear(), c.dayOfYear);
    }
    // Fields round to the nearest second.
    ExpectParts(COleDateTime(38352.0 + 86399.6 / 86400), {2005, 1, 1, 0, 0, 0});
    // Here 59.4 seconds round down to 59. The 86399.6 seconds above round to 86400, a full day, so
    // the carry runs through day, month and year into 2005.
    ExpectParts(COleDateTime(38352.0 + 59.4 / 86400), {2004, 12, 31, 0, 0, 59});
    // The default is day 0, valid.
    ExpectParts(COleDateTime(), {1899, 12, 30, 0, 0, 0});
}

TEST(WIDTH_SUITE(COleDateTime), ValidityRules) {
    // 1900 is not a leap year, being divisible by 100 but not by 400, while 2000 is one. Years run
    // from 100 to 9999, so 99 and 10000 fail. Hour 24 and minute or second 60 are refused and do
    // not carry into the next unit.
    const struct {
        Parts parts;
        bool valid;
    } cases[] = {
        {{2004, 2, 29, 0, 0, 0}, true},  {{2005, 2, 29, 0, 0, 0}, false},
        {{1900, 2, 29, 0, 0, 0}, false}, {{2000, 2, 29, 0, 0, 0}, true},
        {{2004, 4, 31, 0, 0, 0}, false}, {{2004, 4, 30, 0, 0, 0}, true},
        {{2004, 13, 1, 0, 0, 0}, false}, {{2004, 0, 1, 0, 0, 0}, false},
        {{2004, 1, 0, 0, 0, 0}, false},  {{99, 12, 31, 0, 0, 0}, false},
        {{100, 1, 1, 0, 0, 0}, true},    {{9999, 12, 31, 23, 59, 59}, true},
        {{10000, 1, 1, 0, 0, 0}, false}, {{2004, 1, 1, 24, 0, 0}, false},
        {{2004, 1, 1, 0, 60, 0}, false}, {{2004, 1, 1, 0, 0, 60}, false},
        {{2004, 1, 1, -1, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const Parts& p = c.parts;
        SCOPED_TRACE(::testing::Message() << p.year << "-" << p.month << "-" << p.day << " "
                                          << p.hour << ":" << p.minute << ":" << p.second);
        COleDateTime d;
        // The setters return 0 for success and 1 for failure, the reverse of a truth value.
        EXPECT_EQ(d.SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second),
                  c.valid ? 0 : 1);
        EXPECT_EQ(d.GetStatus(), c.valid ? COleDateTime::valid : COleDateTime::invalid);
        // The constructor has no return value, so the status is its only report, and it must agree
        // with the setter's.
        EXPECT_EQ(COleDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second).GetStatus(),
                  d.GetStatus());
        if (!c.valid) {
            // An invalid date answers with the error value instead of fields left from earlier,
            // and its default text is a fixed message.
            EXPECT_EQ(d.GetYear(), AFX_OLE_DATETIME_ERROR);
            EXPECT_EQ(d.GetDayOfWeek(), AFX_OLE_DATETIME_ERROR);
            EXPECT_EQ(Show(d.Format()), "Invalid DateTime");
            SYSTEMTIME st;
            EXPECT_FALSE(d.GetAsSystemTime(st));
        }
    }
    COleDateTime d;
    EXPECT_EQ(d.SetDate(2004, 4, 31), 1);
    // A successful set makes the object valid again after a failed one.
    EXPECT_EQ(d.SetDate(2004, 4, 30), 0);
    ExpectParts(d, {2004, 4, 30, 0, 0, 0});
    EXPECT_EQ(d.SetTime(25, 0, 0), 1);
    // SetTime replaces the whole value, not just the time: the April 30 set above is gone and the
    // date is back at day 0.
    EXPECT_EQ(d.SetTime(13, 14, 15), 0);
    ExpectParts(d, {1899, 12, 30, 13, 14, 15});

    // Day numbers outside 0100-01-01 .. 9999-12-31 are invalid.
    EXPECT_EQ(COleDateTime(-657434.5).GetStatus(), COleDateTime::valid);  // 100-01-01 12:00
    // The whole part of -657434.5 is still the first valid day, with the half read as noon.
    // -657435.0 is the day before it.
    EXPECT_EQ(COleDateTime(-657435.0).GetStatus(), COleDateTime::invalid);
    // The last valid day lasts until its end: 0.999 of a day is about 23:58 on 9999-12-31, and the
    // next whole number is already out of range.
    EXPECT_EQ(COleDateTime(2958465.999).GetStatus(), COleDateTime::valid);
    EXPECT_EQ(COleDateTime(2958466.0).GetStatus(), COleDateTime::invalid);
    // Converting NaN, an infinity or 1e300 to an integer is undefined in C++, so the range has to
    // be checked before the day number is split into fields. A span made from such a value must
    // give 0 days.
    for (double extreme : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300}) {
        COleDateTime d(extreme);
        EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(Show(d.Format(_T("%Y"))), "Invalid DateTime");
        EXPECT_EQ(COleDateTimeSpan(extreme).GetDays(), 0);
    }

    // Null differs from invalid in its text, which is empty even with an explicit format. The
    // getters return the same error value for both.
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    EXPECT_EQ(Show(null.Format()), "");
    EXPECT_EQ(Show(null.Format(_T("%Y"))), "");
    EXPECT_EQ(null.GetYear(), AFX_OLE_DATETIME_ERROR);
}

TEST(WIDTH_SUITE(COleDateTime), DefaultFormat) {
    // With flags 0 a part that is zero is left out: midnight drops the time and day 0 drops the
    // date. For 0.0 both are zero and the time is kept. The flags force one part, so the same
    // values then print as 12:00:00 AM or 12/30/1899. 38357.5 plus 65 seconds is January 5,
    // 12:01:05 PM.
    const struct {
        double date;
        DWORD flags;
        const char* expected;
    } cases[] = {
        {38352.0 + 86399.0 / 86400, 0, "12/31/2004 11:59:59 PM"},
        {38352.0 + 86399.0 / 86400, VAR_DATEVALUEONLY, "12/31/2004"},
        {38352.0 + 86399.0 / 86400, VAR_TIMEVALUEONLY, "11:59:59 PM"},
        {38352.0, 0, "12/31/2004"},  // midnight: no time
        {38352.0, VAR_TIMEVALUEONLY, "12:00:00 AM"},
        {38357.0 + 0.5 + 65.0 / 86400, 0, "1/5/2005 12:01:05 PM"},
        {0.75, 0, "6:00:00 PM"},  // day 0: no date
        {0.75, VAR_DATEVALUEONLY, "12/30/1899"},
        {0.0, 0, "12:00:00 AM"},
        {-1.25, 0, "12/29/1899 6:00:00 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(Show(COleDateTime(c.date).Format(c.flags, LANG_USER_DEFAULT)), c.expected);
    }
    // Without arguments, Format must give the same text as flags 0 with the default language.
    EXPECT_EQ(Show(COleDateTime(2004, 12, 31, 23, 59, 59).Format()), "12/31/2004 11:59:59 PM");
}

TEST(WIDTH_SUITE(COleDateTime), FormatCodes) {
    // %z and %Z read the zone of the process, so it is fixed before the dates are formatted.
    ZoneScope zone(kCentralEurope);
    const COleDateTime eve(2004, 12, 31, 23, 59, 59);
    const COleDateTime summer(2006, 7, 5, 8, 9, 10);
    // The # flag drops leading zeros, so 08 prints as 8 while the plain %M keeps 09, and with %x
    // it selects the long date. The two summer and winter rows for %z show that the offset follows
    // the date and not the present day.
    const struct {
        const COleDateTime* date;
        const TCHAR* format;
        const char* expected;
    } cases[] = {
        {&eve, _T("%A, %B %d, %Y %H:%M:%S"), "Friday, December 31, 2004 23:59:59"},
        {&eve, _T("%a %b %c %j %U %W %w %p %I %y"),
         "Fri Dec 12/31/04 23:59:59 366 52 52 5 PM 11 04"},
        {&eve, _T("%z %Z"), "+0100 CET"},
        {&summer, _T("%z %Z"), "+0200 CEST"},
        {&summer, _T("%#d.%#m.%Y %#H:%M"), "5.7.2006 8:09"},
        {&summer, _T("%#x"), "Wednesday, July 5, 2006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.format));
        EXPECT_EQ(Show(c.date->Format(c.format)), c.expected);
    }
}

TEST(WIDTH_SUITE(COleDateTime), ArithmeticAndComparisons) {
    const COleDateTime eve(2004, 12, 31, 23, 59, 59);
    ExpectParts(eve + COleDateTimeSpan(0, 0, 0, 1), {2005, 1, 1, 0, 0, 0});
    // 2004 has 366 days, so going back 365 from December 31 lands on January 1 of the same year.
    ExpectParts(eve - COleDateTimeSpan(365, 0, 0, 0), {2004, 1, 1, 23, 59, 59});
    COleDateTime d = eve;
    // 23:59:59 plus 1:01:01 passes midnight once more: one day gives January 1, 23:59:59, and the
    // rest gives January 2, 01:01:00.
    d += COleDateTimeSpan(1, 1, 1, 1);
    ExpectParts(d, {2005, 1, 2, 1, 1, 0});
    EXPECT_EQ((d - eve).GetDays(), 1);
    EXPECT_EQ((d - eve).GetHours(), 1);
    // Swapping the operands turns the sign of the parts as well, so the one minute comes out as
    // -1.
    EXPECT_EQ((eve - d).GetMinutes(), -1);
    d -= COleDateTimeSpan(1, 1, 1, 1);
    // The sum and the difference are made in doubles, so a tiny error may remain. The fields still
    // read 59 because they are rounded to the second.
    EXPECT_EQ(d.GetSecond(), 59);

    // Before day 0 the doubles alone do not order the instants.
    const COleDateTime morning(1899, 12, 29, 6, 0, 0);   // -1.25
    const COleDateTime evening(1899, 12, 29, 18, 0, 0);  // -1.75
    // 18:00 is later than 6:00 on the same day, yet -1.75 is less than -1.25. Comparison and
    // arithmetic therefore have to turn the stored value into a linear one first, here -0.25 and
    // -0.75.
    EXPECT_LT(evening.m_dt, morning.m_dt);
    EXPECT_TRUE(morning < evening && evening > morning && morning <= evening &&
                evening >= morning && morning != evening);
    EXPECT_DOUBLE_EQ((evening - morning).GetTotalHours(), 12.0);
    // Evening is -0.25 on the linear scale, and half a day more gives 0.25, which is 6:00 on day
    // 0. Adding to the stored -1.75 would give -1.25, which is the morning before.
    EXPECT_DOUBLE_EQ((evening + COleDateTimeSpan(0, 12, 0, 0)).m_dt, 0.25);
    // 0.25 less 0.75 is -0.5 on the linear scale. Stored, that is day -1 with a positive fraction
    // of 0.5, hence -1.5.
    EXPECT_DOUBLE_EQ((COleDateTime(0.25) - COleDateTimeSpan(0, 18, 0, 0)).m_dt, -1.5);
    EXPECT_EQ(morning, COleDateTime(-1.25));

    // Status: null wins over invalid; a result out of range is invalid.
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    COleDateTime bad(2004, 13, 1, 0, 0, 0);
    COleDateTimeSpan nullSpan;
    nullSpan.SetStatus(COleDateTimeSpan::null);
    EXPECT_EQ((null + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::null);
    // The null may come from either operand: here the date is invalid and the span is null.
    EXPECT_EQ((bad + nullSpan).GetStatus(), COleDateTime::null);
    EXPECT_EQ((bad + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((eve - bad).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ((eve - null).GetStatus(), COleDateTimeSpan::null);
    EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(1.0)).GetStatus(),
              COleDateTime::invalid);
    // One second before the first valid day is enough to leave the range.
    EXPECT_EQ((COleDateTime(100, 1, 1, 0, 0, 0) - COleDateTimeSpan(0, 0, 0, 1)).GetStatus(),
              COleDateTime::invalid);
}

TEST(WIDTH_SUITE(COleDateTimeSpan), PartsFormatAndStatus) {
    // The part getters give what is left after the larger units, while the totals convert the
    // whole span: 24 + 12 + 30/60 + 15/3600 is 36.5041667 hours.
    const COleDateTimeSpan span(1, 12, 30, 15);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 12);
    EXPECT_EQ(span.GetMinutes(), 30);
    EXPECT_EQ(span.GetSeconds(), 15);
    EXPECT_NEAR(span.GetTotalHours(), 36.5041667, 1e-6);
    EXPECT_NEAR(span.GetTotalMinutes(), 2190.25, 1e-6);
    EXPECT_NEAR(span.GetTotalSeconds(), 131415.0, 1e-6);
    EXPECT_EQ(Show(span.Format(_T("%D %H:%M:%S %%"))), "1 12:30:15 %");

    // The value is less than a hundredth of a second short of a day. Rounding has to come before
    // the split into parts, or the result would be 0 days and 23 hours.
    const COleDateTimeSpan almostDay(0.9999999);  // rounds to a whole day
    EXPECT_EQ(almostDay.GetDays(), 1);
    EXPECT_EQ(almostDay.GetHours(), 0);
    // The sign goes to the separate parts, so minus an hour and a half reads as -1 hour and -30
    // minutes.
    const COleDateTimeSpan negative = -COleDateTimeSpan(0, 1, 30, 0);
    EXPECT_EQ(negative.GetHours(), -1);
    EXPECT_EQ(negative.GetMinutes(), -30);
    EXPECT_TRUE(negative < span && span > negative && negative <= negative && span >= span);
    EXPECT_EQ(negative + COleDateTimeSpan(0, 1, 30, 0), COleDateTimeSpan(0.0));

    // The status decides the result, although the value 2.0 is a usable number of days.
    COleDateTimeSpan bad(2.0);
    bad.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_EQ(Show(bad.Format(_T("%D"))), "Invalid DateTimeSpan");
    EXPECT_EQ((bad + span).GetStatus(), COleDateTimeSpan::invalid);
    COleDateTimeSpan null;
    null.SetStatus(COleDateTimeSpan::null);
    EXPECT_EQ(Show(null.Format(_T("%D"))), "");
    // Null also wins over invalid when spans are combined.
    EXPECT_EQ((bad - null).GetStatus(), COleDateTimeSpan::null);
}

TEST(WIDTH_SUITE(COleDateTime), ParseDateTime) {
    // A first number of four digits is taken as the year, otherwise the order is month, day, year.
    // Two-digit years fall in either century: 04 is 2004 and 75 is 1975. A time alone lands on day
    // 0, and the flags drop the other half of a full text. Refused are fields out of range, 13:00
    // with PM, unknown words, a lone number or month, and input with too many digits or too many
    // numbers.
    const struct {
        const TCHAR* text;
        DWORD flags;
        bool ok;
        Parts parts;
    } cases[] = {
        {_T("12/31/2004"), 0, true, {2004, 12, 31, 0, 0, 0}},
        {_T("12/31/2004 11:59:59 PM"), 0, true, {2004, 12, 31, 23, 59, 59}},
        {_T("12-31-2004 23:59"), 0, true, {2004, 12, 31, 23, 59, 0}},
        {_T("1/5/04 12:00 am"), 0, true, {2004, 1, 5, 0, 0, 0}},
        {_T("1/5/75"), 0, true, {1975, 1, 5, 0, 0, 0}},
        {_T("2004-12-31 23:59:59"), 0, true, {2004, 12, 31, 23, 59, 59}},
        {_T("2004/12/31"), 0, true, {2004, 12, 31, 0, 0, 0}},
        {_T("December 31, 2004"), 0, true, {2004, 12, 31, 0, 0, 0}},
        {_T("Friday, December 31, 2004 11 PM"), 0, true, {2004, 12, 31, 23, 0, 0}},
        {_T("Dec 31 2004 12:30 pm"), 0, true, {2004, 12, 31, 12, 30, 0}},
        {_T("31 dec 2004"), 0, true, {2004, 12, 31, 0, 0, 0}},
        {_T("23:59:59"), 0, true, {1899, 12, 30, 23, 59, 59}},
        {_T("  7:05 PM  "), 0, true, {1899, 12, 30, 19, 5, 0}},
        {_T("12/31/2004 11:59:59 PM"), VAR_DATEVALUEONLY, true, {2004, 12, 31, 0, 0, 0}},
        {_T("12/31/2004 11:59:59 PM"), VAR_TIMEVALUEONLY, true, {1899, 12, 30, 23, 59, 59}},
        {_T("2/30/2004"), 0, false, {}},
        {_T("13/1/2004"), 0, false, {}},
        {_T("12/31/2004 24:00"), 0, false, {}},
        {_T("12/31/2004 13:00 PM"), 0, false, {}},
        {_T("12/31/2004 10:60"), 0, false, {}},
        {_T("1/1/99999"), 0, false, {}},
        {_T("12/31/2004 foo"), 0, false, {}},
        {_T("Dec"), 0, false, {}},
        {_T("12"), 0, false, {}},
        {_T("1234567890/1/1"), 0, false, {}},
        {_T("12/31/2004 #"), 0, false, {}},
        {_T(""), 0, false, {}},
        {_T("1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17:18:19:20"), 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.text));
        // Starting from a valid date shows that a failed parse changes the status and that a good
        // one leaves nothing of the old value.
        COleDateTime d(38000.0);
        EXPECT_EQ(d.ParseDateTime(c.text, c.flags), c.ok);
        if (c.ok) {
            ExpectParts(d, c.parts);
        } else {
            EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
        }
    }
    // Month and day alone take this year.
    COleDateTime d;
    ASSERT_TRUE(d.ParseDateTime(_T("7/4")));
    EXPECT_EQ(d.GetYear(), COleDateTime::GetCurrentTime().GetYear());
    EXPECT_EQ(d.GetMonth(), 7);
    EXPECT_EQ(d.GetDay(), 4);
    // A null text counts as a failed parse and must not be read.
    EXPECT_FALSE(d.ParseDateTime(nullptr));
}

TEST(WIDTH_SUITE(COleDateTime), RoundTripsWithCTimeSystemTimeAndFileTime) {
    // In UTC a missing or reversed zone offset would go unnoticed, so the same cases also run in a
    // zone away from it.
    for (const char* zoneName : {"UTC", kNineEast}) {
        SCOPED_TRACE(zoneName);
        ZoneScope zone(zoneName);
        // January 2 keeps the time_t positive in a zone ahead of UTC, where midnight on January 1
        // would fall before 1970. 12:14:08 on 2038-01-19 is, nine hours ahead of UTC, exactly 2^31
        // seconds and so no longer fits 32 signed bits. 2:30 on 2006-03-26 is skipped in Central
        // Europe, but these zones have it.
        const Parts cases[] = {
            {2004, 12, 31, 23, 59, 59},
            {1970, 1, 2, 0, 0, 0},
            {2038, 1, 19, 12, 14, 8},
            {2006, 3, 26, 2, 30, 0},
        };
        for (const Parts& p : cases) {
            SCOPED_TRACE(::testing::Message() << p.year << "-" << p.month << "-" << p.day);
            const COleDateTime ole(p.year, p.month, p.day, p.hour, p.minute, p.second);
            SYSTEMTIME st{};
            ASSERT_TRUE(ole.GetAsSystemTime(st));
            EXPECT_EQ(st.wYear, p.year);
            EXPECT_EQ(st.wHour, p.hour);
            EXPECT_EQ(st.wMilliseconds, 0);

            // SYSTEMTIME -> CTime -> time_t -> COleDateTime
            const CTime time(st);
            EXPECT_EQ(COleDateTime(time.GetTime()), ole);
            SYSTEMTIME fromTime{};
            ASSERT_TRUE(time.GetAsSystemTime(fromTime));
            EXPECT_EQ(COleDateTime(fromTime), ole);
            EXPECT_EQ(fromTime.wDayOfWeek, st.wDayOfWeek);

            // The UTC FILETIME of that local time, both ways.
            FILETIME local, utc;
            ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
            ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
            EXPECT_EQ(CTime(utc), time);
            EXPECT_EQ(COleDateTime(utc), ole);
            // A FILETIME counts units of 100 nanoseconds from 1601, so 10000000 of them make a
            // second. Subtracting 11644473600 seconds moves the start to 1970, where time_t
            // begins.
            const ULONGLONG ticks =
                (static_cast<ULONGLONG>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
            EXPECT_EQ(static_cast<LONGLONG>(ticks / 10000000) - 11644473600LL, time.GetTime());
        }
        // A time_t of -1 must give an invalid date, not the last second of 1969.
        EXPECT_EQ(COleDateTime(static_cast<__time64_t>(-1)).GetStatus(), COleDateTime::invalid);
        // Milliseconds are dropped on the way in.
        SYSTEMTIME st{2004, 12, 5, 31, 23, 59, 59, 999};
        // Rounding the 999 milliseconds would give midnight of 2005-01-01 instead.
        EXPECT_EQ(COleDateTime(st), COleDateTime(2004, 12, 31, 23, 59, 59));
        st.wMonth = 13;
        EXPECT_EQ(COleDateTime(st).GetStatus(), COleDateTime::invalid);
    }
    {
        // Instants either side of the spring change in Central Europe.
        ZoneScope zone(kCentralEurope);
        ExpectParts(COleDateTime(static_cast<__time64_t>(1143334799)), {2006, 3, 26, 1, 59, 59});
        // One second after 1:59:59 the clock shows 3:00:00, as the offset goes from one hour to
        // two.
        ExpectParts(COleDateTime(static_cast<__time64_t>(1143334800)), {2006, 3, 26, 3, 0, 0});
        ExpectParts(COleDateTime(static_cast<__time64_t>(1152959696)), {2006, 7, 15, 12, 34, 56});
    }
    // MS-DOS date and time: 2004-12-31 23:59:58, no zone.
    ExpectParts(COleDateTime(static_cast<WORD>(((2004 - 1980) << 9) | (12 << 5) | 31),
                             static_cast<WORD>((23 << 11) | (59 << 5) | 29)),
                {2004, 12, 31, 23, 59, 58});

    ZoneScope zone(kNineEast);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
    SYSTEMTIME local;
    GetLocalTime(&local);
    // The clock is read twice, so the values may differ slightly. The limit is two seconds,
    // written as a fraction of a day because that is the unit of a span.
    EXPECT_LE(std::fabs(now - COleDateTime(local)), 2.0 / 86400);
}
