/*
 * Checks the time calls of the Win32 layer: conversions among FILETIME, SYSTEMTIME and DOS dates,
 * the running clocks, and time zone rules. Make builds a SYSTEMTIME, the call under test converts
 * it, and Value or Text turns the result into a number or a string to compare. A FILETIME counts
 * 100 ns units from 1601, so 10000 units are one millisecond. Clock speed and time zone are
 * settings shared by the process, so the tests that change them put them back through a destructor
 * or TearDown.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "plat/FileTime.h"
#include "machine/Clock.h"
#include "machine/Root.h"

namespace {

// Joins the two 32-bit halves into one number, so that times can be subtracted and compared.
uint64_t Value(const FILETIME& ft) { return plat::FileTimeValue(ft); }

// Checks nothing, so it can also build impossible dates and the month, week and hour patterns of
// time zone rules. The weekday stays 0, which means Sunday in such a rule and is merely unset in a
// date.
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

// With a four-digit year the date and time fill exactly 23 characters, so substr(0, 23) cuts off
// the weekday.
std::string Text(const SYSTEMTIME& st) {
    char buf[64];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow%u", st.wYear, st.wMonth,
             st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
    return buf;
}

// Converts each value to its fields and back. The wrong weekday put in between shows that only the
// date and time decide the result.
TEST(Time, FileTimesAndSystemTimesConvertBothWays) {
    struct Case {
        uint64_t value;
        const char* text;
    } cases[] = {
        {0, "1601-01-01 00:00:00.000 dow1"},
        {116444736000000000ull, "1970-01-01 00:00:00.000 dow4"},
        {127225242585000000ull, "2004-02-29 10:30:58.500 dow0"},
        {125911584000000000ull, "2000-01-01 00:00:00.000 dow6"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st;
        FILETIME ft = plat::MakeFileTime(c.value);
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(Text(st), c.text);
        st.wDayOfWeek = 5;  // ignored on the way back
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        EXPECT_EQ(Value(back), c.value);
    }
    // The last millisecond of the last year the conversion takes.
    SYSTEMTIME last = Make(30827, 12, 31, 23, 59, 59, 999);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&last, &ft));
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    // A five-digit year makes the text one character longer, so the cut at 23 also drops the last
    // digit of the milliseconds.
    EXPECT_EQ(Text(st).substr(0, 23), "30827-12-31 23:59:59.99");

    // A value with the top bit set is past what can be converted and is refused, although FILETIME
    // itself is unsigned.
    ft = plat::MakeFileTime(0x8000000000000000ull);
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Each entry breaks one limit by the smallest step, such as year 30828, hour 24 or millisecond
// 1000. 1900 is no leap year, being divisible by 100 but not by 400; 2000 is one and has to pass
// at the end.
TEST(Time, InvalidSystemTimesAreRefused) {
    const SYSTEMTIME cases[] = {
        Make(1600, 12, 31),
        Make(30828, 1, 1),
        Make(2004, 0, 1),
        Make(2004, 13, 1),
        Make(2004, 2, 30),
        Make(2003, 2, 29),
        Make(1900, 2, 29),
        Make(2004, 4, 31),
        Make(2004, 1, 0),
        Make(2004, 1, 1, 24),
        Make(2004, 1, 1, 0, 60),
        Make(2004, 1, 1, 0, 0, 60),
        Make(2004, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& st : cases) {
        // Names the date in the failure message, since the entries share the same expectations.
        SCOPED_TRACE(Text(st));
        FILETIME ft;
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    SYSTEMTIME leap = Make(2000, 2, 29);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
}

// A DOS date holds the years since 1980 in seven bits, and a DOS time holds the seconds halved in
// five bits. That sets both the range and the two-second grid checked here.
TEST(Time, DosDatesAndTimes) {
    SYSTEMTIME st = Make(2004, 2, 29, 10, 30, 58);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
    EXPECT_EQ(date, 0x305D);  // (24 << 9) | (2 << 5) | 29
    EXPECT_EQ(time, 0x53DD);  // (10 << 11) | (30 << 5) | 29
    FILETIME back;
    ASSERT_TRUE(DosDateTimeToFileTime(date, time, &back));
    EXPECT_EQ(CompareFileTime(&back, &ft), 0);

    // Odd seconds round down to the two-second grid.
    st.wSecond = 59;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
    EXPECT_EQ(time, 0x53DD);

    // The moments just outside the range: seven bits of year reach from 1980 to 1980 + 127 = 2107.
    struct Outside {
        SYSTEMTIME st;
    } outside[] = {{Make(1979, 12, 31, 23, 59, 58)}, {Make(2108, 1, 1)}};
    for (const auto& o : outside) {
        ASSERT_TRUE(SystemTimeToFileTime(&o.st, &ft));
        EXPECT_FALSE(FileTimeToDosDateTime(&ft, &date, &time));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // 0x0021 is year 0, month 1, day 1. The next two lines each spoil one field of a valid pair.
    EXPECT_TRUE(DosDateTimeToFileTime(0x0021, 0, &ft));        // 1980-01-01
    EXPECT_FALSE(DosDateTimeToFileTime(0x0001, 0, &ft));       // month 0
    EXPECT_FALSE(DosDateTimeToFileTime(0x0021, 0xC000, &ft));  // hour 24
}

// The values catch two wrong ways to compare: 0x100000000 has a zero low half, so the high half
// must decide, and 0x8000000000000000 would sort as negative if taken as signed.
TEST(Time, CompareFileTimeOrdersAsUnsigned) {
    FILETIME a = plat::MakeFileTime(1), b = plat::MakeFileTime(0x100000000ull);
    FILETIME c = plat::MakeFileTime(0x8000000000000000ull);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
    EXPECT_EQ(CompareFileTime(&b, &c), -1);
}

// Reads the clock as SYSTEMTIME between two FILETIME readings, so the middle one must lie between
// the others.
TEST(Time, SystemTimeFollowsTheHostClock) {
    FILETIME before, after;
    SYSTEMTIME st;
    GetSystemTimeAsFileTime(&before);
    GetSystemTime(&st);
    GetSystemTimeAsFileTime(&after);
    FILETIME mid;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &mid));
    // SYSTEMTIME has only whole milliseconds, so the earlier reading is cut to 10000 units first.
    // Otherwise a reading in the same millisecond could seem to go backwards.
    EXPECT_LE(Value(before) / 10000 * 10000, Value(mid));
    EXPECT_LE(Value(mid), Value(after));
    EXPECT_GE(st.wYear, 2024);
}

// The counter is the layer's clock in 100 ns units: it agrees with the tick count
// and runs as fast as the clock does.
TEST(Time, PerformanceCounterRunsOnTheLayersClock) {
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10000000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Restores normal speed from a destructor, because a failed ASSERT returns from the test at
    // once.
    struct SpeedBack {
        ~SpeedBack() { plat::SetClockSpeed(1.0); }
    } back;
    for (double speed : {1.0, 1000.0}) {
        plat::SetClockSpeed(speed);
        ULONGLONG tickBefore = GetTickCount64();
        LARGE_INTEGER before{}, middle{}, after{};
        ASSERT_TRUE(QueryPerformanceCounter(&before));
        ASSERT_TRUE(QueryPerformanceCounter(&middle));
        // At 1000 times the speed, 5000 ms on the layer's clock correspond to 5 ms of real time,
        // so both rounds stay short.
        Sleep(speed > 1 ? 5000 : 5);
        ASSERT_TRUE(QueryPerformanceCounter(&after));
        ULONGLONG tickAfter = GetTickCount64();
        EXPECT_LE(before.QuadPart, middle.QuadPart);
        // The tick count was read first, so the counter, brought to milliseconds, cannot be behind
        // it.
        EXPECT_GE(before.QuadPart / 10000, static_cast<LONGLONG>(tickBefore)) << speed;
        LONGLONG elapsed = after.QuadPart - before.QuadPart;
        EXPECT_GE(elapsed, (speed > 1 ? 5000 : 5) * 10000LL) << speed;
        // The tick readings enclose the counter readings, so the counter cannot show more time
        // than they do; one millisecond is allowed because ticks are whole.
        EXPECT_LE(elapsed / 10000, static_cast<LONGLONG>(tickAfter - tickBefore) + 1) << speed;
    }
}

// Runs with the machine's time zone set, and puts the host zone back.
class Zone : public ::testing::Test {
protected:
    // The ASSERT leaves only this helper when it fails; the calling test goes on.
    void Use(const char* zone) { ASSERT_TRUE(plat::SetSetting("timezone", zone)); }
    // Runs after a failed assertion too, so the zone does not leak into the next test.
    void TearDown() override { plat::SetSetting("timezone", ""); }
};

TEST_F(Zone, UtcHasNoBiasAndNoDaylightTime) {
    Use("UTC");
    TIME_ZONE_INFORMATION tz;
    EXPECT_EQ(GetTimeZoneInformation(&tz), DWORD(TIME_ZONE_ID_UNKNOWN));
    EXPECT_EQ(tz.Bias, 0);
    // Month 0 in the transition date is how the structure says that there is no daylight time.
    EXPECT_EQ(tz.DaylightDate.wMonth, 0);
    EXPECT_EQ(std::u16string(tz.StandardName), u"UTC");

    FILETIME before, after, local;
    SYSTEMTIME st;
    GetSystemTimeAsFileTime(&before);
    GetLocalTime(&st);
    GetSystemTimeAsFileTime(&after);
    ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
    EXPECT_LE(Value(before) / 10000 * 10000, Value(local));
    EXPECT_LE(Value(local), Value(after));
    ASSERT_TRUE(FileTimeToLocalFileTime(&before, &local));
    EXPECT_EQ(Value(local), Value(before));
}

TEST_F(Zone, CentralEuropeanRuleComesFromTheZone) {
    // In this POSIX notation the offset counts westward, so CET-1 is one hour east of UTC. M3.5.0
    // is the last Sunday of March, at 02:00 since no hour is given, and /3 sets 03:00 for October.
    Use("CET-1CEST,M3.5.0,M10.5.0/3");
    TIME_ZONE_INFORMATION tz;
    DWORD id = GetTimeZoneInformation(&tz);
    // Which of the two comes back depends on the day the test runs, so both are accepted.
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    // Bias is the number of minutes to add to local time to reach UTC, hence negative east of it.
    // The daylight bias comes on top: -60 - 60 = -120 in summer.
    EXPECT_EQ(tz.Bias, -60);
    EXPECT_EQ(tz.StandardBias, 0);
    EXPECT_EQ(tz.DaylightBias, -60);
    EXPECT_EQ(std::u16string(tz.StandardName), u"CET");
    EXPECT_EQ(std::u16string(tz.DaylightName), u"CEST");
    // Last Sunday of October at 03:00 (summer time), last Sunday of March at 02:00.
    EXPECT_EQ(tz.StandardDate.wYear, 0);
    // With year 0 the date is a yearly rule: wDay counts the week of the month, and 5 means the
    // last one.
    EXPECT_EQ(tz.StandardDate.wMonth, 10);
    EXPECT_EQ(tz.StandardDate.wDayOfWeek, 0);
    EXPECT_EQ(tz.StandardDate.wDay, 5);
    EXPECT_EQ(tz.StandardDate.wHour, 3);
    EXPECT_EQ(tz.DaylightDate.wMonth, 3);
    EXPECT_EQ(tz.DaylightDate.wDay, 5);
    EXPECT_EQ(tz.DaylightDate.wHour, 2);

    // The current bias applies to any time converted this way, as on Windows.
    FILETIME utc = plat::MakeFileTime(127225242585000000ull), local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    LONG bias = tz.Bias + (id == TIME_ZONE_ID_DAYLIGHT ? tz.DaylightBias : 0);
    // A minute is 600000000 units. In winter the bias of -60 moves local time ahead by 36000000000
    // units, one hour; in summer by twice that.
    EXPECT_EQ(int64_t(Value(local) - Value(utc)), -int64_t(bias) * 600000000);
    FILETIME back;
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Value(back), Value(utc));

    // The zone's own rule applies at the time converted.
    struct Case {
        SYSTEMTIME utc;
        const char* local;
    } cases[] = {
        {Make(2004, 1, 15, 12), "2004-01-15 13:00:00.000 dow4"},
        {Make(2004, 7, 1, 12), "2004-07-01 14:00:00.000 dow4"},
        {Make(2004, 3, 28, 0, 59, 59), "2004-03-28 01:59:59.000 dow0"},
        {Make(2004, 3, 28, 1), "2004-03-28 03:00:00.000 dow0"},
        {Make(2004, 10, 31, 0, 59, 59), "2004-10-31 02:59:59.000 dow0"},
        {Make(2004, 10, 31, 1), "2004-10-31 02:00:00.000 dow0"},
        {Make(2004, 12, 31, 23, 30), "2005-01-01 00:30:00.000 dow6"},
    };
    // Both changes fall at 01:00 UTC. In March local time jumps from 01:59:59 to 03:00, and in
    // October it goes from 02:59:59 back to 02:00. The null zone stands for the one set on the
    // machine.
    for (const Case& c : cases) {
        SYSTEMTIME out;
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &out));
        EXPECT_EQ(Text(out), c.local);
    }
    SYSTEMTIME summer = Make(2004, 7, 1, 14), out;
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&tz, &summer, &out));
    EXPECT_EQ(Text(out), "2004-07-01 12:00:00.000 dow4");
}

// Passes the rules in as structures, so the results do not depend on the machine's own zone.
// Converting back must give the starting time; no case falls in the hour that repeats in autumn,
// where the way back would be ambiguous.
TEST_F(Zone, ExplicitRulesIncludingTheSouthernHemisphere) {
    TIME_ZONE_INFORMATION eastern{};
    eastern.Bias = 300;
    eastern.DaylightBias = -60;
    eastern.DaylightDate = Make(0, 3, 2, 2);  // second Sunday of March, 02:00
    eastern.DaylightDate.wDayOfWeek = 0;
    eastern.StandardDate = Make(0, 11, 1, 2);  // first Sunday of November, 02:00
    eastern.StandardDate.wDayOfWeek = 0;

    // Daylight time starts in October and ends in April, so it spans the new year: January gets
    // 600 + 60 minutes and 00:00 UTC becomes 11:00, while July gets 600 and becomes 10:00.
    TIME_ZONE_INFORMATION sydney{};
    sydney.Bias = -600;
    sydney.DaylightBias = -60;
    sydney.DaylightDate = Make(0, 10, 1, 2);  // first Sunday of October
    sydney.StandardDate = Make(0, 4, 1, 3);   // first Sunday of April, 03:00

    struct Case {
        const TIME_ZONE_INFORMATION* tz;
        SYSTEMTIME utc;
        const char* local;
    } cases[] = {
        {&eastern, Make(2021, 7, 4, 16), "2021-07-04 12:00:00.000 dow0"},
        {&eastern, Make(2021, 1, 4, 16), "2021-01-04 11:00:00.000 dow1"},
        {&eastern, Make(2021, 3, 14, 6, 59), "2021-03-14 01:59:00.000 dow0"},
        {&eastern, Make(2021, 3, 14, 7), "2021-03-14 03:00:00.000 dow0"},
        {&sydney, Make(2021, 1, 1, 0), "2021-01-01 11:00:00.000 dow5"},
        {&sydney, Make(2021, 7, 1, 0), "2021-07-01 10:00:00.000 dow4"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME out, back;
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(c.tz, &c.utc, &out));
        EXPECT_EQ(Text(out), c.local);
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(c.tz, &out, &back));
        // The weekday is cut off because Make left it 0 in the input, while the conversion fills
        // it in.
        EXPECT_EQ(Text(back).substr(0, 23), Text(c.utc).substr(0, 23));
    }
    SYSTEMTIME bad = Make(2021, 2, 30), out;
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&eastern, &bad, &out));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
