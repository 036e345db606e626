// System and local time, their conversions and the time-zone rule.
#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plat/Errno.h"
#include "plat/FileTime.h"
#include "machine/Root.h"
#include "win32/errors.h"
#include "win32/time.h"

namespace {

using plat::FailWith;

// A FILETIME tick is 100 ns, hence 10,000 to the millisecond.
constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kTicksPerMinute = 60 * plat::kFileTimeTicksPerSecond;
constexpr int64_t kMsPerDay = 86400000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;
// Larger values would turn negative when cast to int64_t, so the conversions refuse them.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

// Proleptic Gregorian days since 1970-01-01 and back (the usual era arithmetic).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0 to February = 11, and the 153/5 term gives the days before each.
    // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080
    // - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives era 4, doe 135080, yoe 369 and doy 306, so mp is 10
// and d is 1; that maps to January, and the last line moves the year from 1969 to 1970.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 can't spill into the next
    // year near a year's end.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table directly; callers check it first.
unsigned DaysInMonth(unsigned y, unsigned m) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// 0 = Sunday.
unsigned DayOfWeek(int64_t daysSince1601) { return static_cast<unsigned>((daysSince1601 + 1) % 7); }

// The month is tested before DaysInMonth uses it as an index. The last year keeps the tick count
// within int64_t. wDayOfWeek isn't checked, so callers may leave it unset.
bool ValidSystemTime(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 &&
           st.wDay >= 1 && st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 &&
           st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

std::optional<int64_t> ToTicks(const SYSTEMTIME& st) {
    if (!ValidSystemTime(st)) return std::nullopt;
    // Rebased from 1970 to 1601, where FILETIME begins. Midnight on 1970-01-01 gives 134774 days,
    // or 116444736000000000 ticks.
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysTo1970;
    int64_t ms = days * kMsPerDay +
                 ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * int64_t(1000) +
                 st.wMilliseconds;
    return ms * kTicksPerMs;
}

// Fails only for times before 1601, and then leaves st untouched. Anything finer than a
// millisecond is dropped.
bool FromTicks(int64_t ticks, SYSTEMTIME& st) {
    if (ticks < 0) return false;
    int64_t ms = ticks / kTicksPerMs;
    int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days - kDaysTo1970, y, m, d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(days));
    st.wHour = static_cast<WORD>(rest / 3600000);
    st.wMinute = static_cast<WORD>(rest / 60000 % 60);
    st.wSecond = static_cast<WORD>(rest / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(rest % 1000);
    return true;
}

int64_t NowTicks() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(plat::FileTimeValue(plat::TimespecToFileTime(ts)));
}

// ---- the zone ------------------------------------------------------------------------------

struct ZoneState {
    std::mutex lock;
    bool initialised = false;
    std::optional<std::string> hostTz;  // TZ as the process started
    std::string applied;
};

ZoneState& Zone() {
    // Never deleted, so it stays usable while static destructors run at exit.
    static ZoneState* state = new ZoneState;
    return *state;
}

// Puts the machine's "timezone" setting (or the host zone) into effect.
void ApplyZone() {
    std::string wanted = plat::GetSetting("timezone", "");
    ZoneState& z = Zone();
    std::lock_guard<std::mutex> guard(z.lock);
    if (!z.initialised) {
        // Saved before the first setenv below can overwrite it. An absent TZ leaves hostTz empty,
        // which later means unsetting the variable rather than setting it to nothing.
        if (const char* tz = getenv("TZ")) z.hostTz = tz;
        z.initialised = true;
        tzset();
    }
    // Skips the environment change and tzset while the setting stays the same, as this runs on
    // each local-time request.
    if (wanted == z.applied) return;
    if (!wanted.empty()) {
        setenv("TZ", wanted.c_str(), 1);
    } else if (z.hostTz) {
        setenv("TZ", z.hostTz->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    // localtime_r isn't required to reread TZ by itself, so the new value needs this call to take
    // effect.
    tzset();
    z.applied = wanted;
}

struct LocalInfo {
    long offset;  // seconds east of UTC
    bool dst;
    std::string name;
};

LocalInfo LocalAt(time_t t) {
    tm parts{};
    localtime_r(&t, &parts);
    // A negative tm_isdst means unknown and counts as no daylight saving.
    return {parts.tm_gmtoff, parts.tm_isdst > 0, parts.tm_zone ? parts.tm_zone : ""};
}

// The current offset in FILETIME ticks (local = UTC + offset).
int64_t CurrentOffsetTicks() {
    ApplyZone();
    return LocalAt(time(nullptr)).offset * static_cast<int64_t>(plat::kFileTimeTicksPerSecond);
}

// Copies at most 31 characters, so the zeroed last element always ends the string. The unsigned
// cast keeps bytes above 127 from being sign-extended.
void CopyName(const std::string& name, WCHAR (&out)[32]) {
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < name.size() && i < 31; ++i) out[i] = static_cast<unsigned char>(name[i]);
}

// A transition's local wall-clock time (in the offset before it) as a rule: the
// week of the weekday in its month, 5 for the last.
SYSTEMTIME RuleOf(time_t instant, long offsetBefore) {
    int64_t ticks =
        (static_cast<int64_t>(instant) + offsetBefore) * int64_t(plat::kFileTimeTicksPerSecond) +
        int64_t(plat::kUnixEpochFileTime);
    SYSTEMTIME st{};
    FromTicks(ticks, st);
    unsigned week = (st.wDay - 1) / 7 + 1;
    // A day with no same weekday after it in the month is the last one. In a 31-day month the 25th
    // computes as week 4, but 25 + 7 exceeds 31, so it becomes 5; the 8th stays week 2.
    if (st.wDay + 7 > static_cast<int>(DaysInMonth(st.wYear, st.wMonth))) week = 5;
    // Year 0 marks a rule that recurs yearly; RuleTicks reads a nonzero year as a plain day of the
    // month.
    st.wYear = 0;
    st.wDay = static_cast<WORD>(week);
    st.wMilliseconds = 0;
    return st;
}

// The date a rule names in `year`, as ticks of the local clock it is written in.
int64_t RuleTicks(const SYSTEMTIME& rule, unsigned year) {
    unsigned month = rule.wMonth;
    unsigned dim = DaysInMonth(year, month);
    unsigned day;
    if (rule.wYear != 0) {
        day = rule.wDay < 1 ? 1 : (rule.wDay > dim ? dim : rule.wDay);
    } else {
        int64_t first = DaysFromCivil(year, month, 1) + kDaysTo1970;
        unsigned firstDow = DayOfWeek(first);
        // The first matching weekday; adding 7 keeps the unsigned subtraction from wrapping. For
        // the fifth Sunday of a 31-day month starting on Thursday (4), day is 1 + 3 = 4, then 32
        // with four weeks added, and the loop below brings it back to 25, the last Sunday.
        day = 1 + (rule.wDayOfWeek % 7 + 7 - firstDow) % 7;
        unsigned week = rule.wDay < 1 ? 1 : rule.wDay;
        day += (week - 1) * 7;
        while (day > dim) day -= 7;
    }
    int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
    int64_t ms = days * kMsPerDay +
                 ((rule.wHour * 60 + rule.wMinute) * 60 + rule.wSecond) * int64_t(1000) +
                 rule.wMilliseconds;
    return ms * kTicksPerMs;
}

// Month 0 means the zone has no daylight saving. This must hold before InDaylight is called, since
// RuleTicks uses both months as table indexes.
bool HasDaylightRule(const TIME_ZONE_INFORMATION& tz) {
    return tz.DaylightDate.wMonth >= 1 && tz.DaylightDate.wMonth <= 12 &&
           tz.StandardDate.wMonth >= 1 && tz.StandardDate.wMonth <= 12;
}

// Daylight saving in effect at `ticks`, which are UTC (fromLocal false) or the
// zone's local time (fromLocal true).
bool InDaylight(const TIME_ZONE_INFORMATION& tz, int64_t ticks, unsigned year, bool fromLocal) {
    int64_t start = RuleTicks(tz.DaylightDate, year);  // local standard time
    int64_t end = RuleTicks(tz.StandardDate, year);    // local daylight time
    // UTC is local time plus bias, and each date is written in the clock that runs just before it.
    // With Bias -60, StandardBias 0 and DaylightBias -60, a start at 02:00 and an end at 03:00
    // both become 01:00 UTC.
    if (!fromLocal) {
        start += (tz.Bias + tz.StandardBias) * kTicksPerMinute;
        end += (tz.Bias + tz.DaylightBias) * kTicksPerMinute;
    }
    // When the start falls later in the year than the end, as in the southern hemisphere, daylight
    // time spans the new year and only the stretch from end to start is standard.
    return start < end ? (ticks >= start && ticks < end) : !(ticks >= end && ticks < start);
}

BOOL ConvertWithZone(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* in, SYSTEMTIME* out,
                     bool toLocal) {
    if (!in || !out) return FailWith(ERROR_INVALID_PARAMETER);
    auto ticks = ToTicks(*in);
    if (!ticks) return FailWith(ERROR_INVALID_PARAMETER);
    TIME_ZONE_INFORMATION current;
    // A null zone stands for the machine's current one.
    if (!zone) {
        GetTimeZoneInformation(&current);
        zone = &current;
    }
    LONG bias = zone->Bias;
    if (HasDaylightRule(*zone)) {
        bool dst = InDaylight(*zone, *ticks, in->wYear, !toLocal);
        bias += dst ? zone->DaylightBias : zone->StandardBias;
    }
    // The same bias is subtracted towards local time and added towards UTC: -60 turns 12:00 UTC
    // into 13:00 local. The input has been fully read by now, so in and out may be the same
    // object.
    int64_t result = *ticks + (toLocal ? -bias : bias) * kTicksPerMinute;
    // The shift can carry a valid time past either end of the range, so the result is checked
    // again.
    if (!FromTicks(result, *out) || out->wYear > 30827) return FailWith(ERROR_INVALID_PARAMETER);
    return TRUE;
}

}  // namespace

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = plat::MakeFileTime(NowTicks());
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) FromTicks(NowTicks(), *lpSystemTime);
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) FromTicks(NowTicks() + CurrentOffsetTicks(), *lpSystemTime);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (!lpFileTime || !lpSystemTime) return FailWith(ERROR_INVALID_PARAMETER);
    uint64_t v = plat::FileTimeValue(*lpFileTime);
    if (v > kMaxFileTime) return FailWith(ERROR_INVALID_PARAMETER);
    FromTicks(static_cast<int64_t>(v), *lpSystemTime);
    return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    if (!lpSystemTime || !lpFileTime) return FailWith(ERROR_INVALID_PARAMETER);
    auto ticks = ToTicks(*lpSystemTime);
    if (!ticks) return FailWith(ERROR_INVALID_PARAMETER);
    *lpFileTime = plat::MakeFileTime(static_cast<uint64_t>(*ticks));
    return TRUE;
}

namespace {
// Shared by both file-time conversions. A result before 1601 fails and leaves the output
// unwritten.
BOOL Shift(const FILETIME* in, FILETIME* out, int64_t offset) {
    if (!in || !out) return FailWith(ERROR_INVALID_PARAMETER);
    uint64_t v = plat::FileTimeValue(*in);
    if (v > kMaxFileTime) return FailWith(ERROR_INVALID_PARAMETER);
    int64_t r = static_cast<int64_t>(v) + offset;
    if (r < 0) return FailWith(ERROR_INVALID_PARAMETER);
    *out = plat::MakeFileTime(static_cast<uint64_t>(r));
    return TRUE;
}
}  // namespace

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    // Uses the offset in force now, not the one at the file's time, as Windows does: a summer time
    // converted in winter moves by the winter offset. LocalFileTimeToFileTime negates the same
    // offset, so a round trip is exact while the offset stays unchanged.
    return Shift(lpFileTime, lpLocalFileTime, CurrentOffsetTicks());
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    return Shift(lpLocalFileTime, lpFileTime, -CurrentOffsetTicks());
}

// Compares as unsigned 64-bit values. Both pointers are dereferenced unchecked and must be valid.
LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
    uint64_t a = plat::FileTimeValue(*lpFileTime1), b = plat::FileTimeValue(*lpFileTime2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

BOOL WINAPI FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime) {
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(lpFileTime, &st)) return FALSE;
    // The date word has seven bits for the year, counted from 1980. Year 2024, month 3, day 15
    // packs as 44 * 512 + 3 * 32 + 15 = 22639. Seconds are stored halved, so 31 comes back as 30.
    if (st.wYear < 1980 || st.wYear > 2107) return FailWith(ERROR_INVALID_PARAMETER);
    if (lpFatDate)
        *lpFatDate = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    if (lpFatTime) {
        *lpFatTime = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    }
    return TRUE;
}

BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>((wFatDate >> 9) + 1980);
    st.wMonth = (wFatDate >> 5) & 0x0F;
    st.wDay = wFatDate & 0x1F;
    st.wHour = wFatTime >> 11;
    st.wMinute = (wFatTime >> 5) & 0x3F;
    st.wSecond = static_cast<WORD>((wFatTime & 0x1F) * 2);
    // The bit fields can hold impossible values, such as month 0 or 62 seconds; the validation in
    // this call rejects them.
    return SystemTimeToFileTime(&st, lpFileTime);
}

DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
    if (!lpTimeZoneInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    ApplyZone();
    TIME_ZONE_INFORMATION& tz = *lpTimeZoneInformation;
    // Months left at zero are what HasDaylightRule takes as no daylight saving.
    std::memset(&tz, 0, sizeof tz);
    time_t now = time(nullptr);
    LocalInfo current = LocalAt(now);
    tm nowParts{};
    gmtime_r(&now, &nowParts);

    // Walk this year a day at a time and narrow each change of offset down to the
    // second it happens.
    tm jan1{};
    jan1.tm_year = nowParts.tm_year;
    jan1.tm_mday = 1;
    time_t from = timegm(&jan1);
    jan1.tm_year += 1;
    time_t to = timegm(&jan1);
    struct Change {
        time_t at;
        LocalInfo before, after;
    };
    std::vector<Change> changes;
    LocalInfo prev = LocalAt(from);
    for (time_t t = from; t < to; t += 86400) {
        time_t next = t + 86400;
        LocalInfo after = LocalAt(next);
        if (after.offset != prev.offset || after.dst != prev.dst) {
            // Halving a day of 86400 seconds takes about 17 steps and leaves hi on the first
            // second with the new offset.
            time_t lo = t, hi = next;  // offset(lo) == prev, offset(hi) differs
            while (hi - lo > 1) {
                time_t mid = lo + (hi - lo) / 2;
                LocalInfo m = LocalAt(mid);
                (m.offset == prev.offset && m.dst == prev.dst ? lo : hi) = mid;
            }
            changes.push_back({hi, prev, LocalAt(hi)});
        }
        prev = after;
    }

    const Change* toDaylight = nullptr;
    const Change* toStandard = nullptr;
    for (const Change& c : changes) {
        // The first switch in each direction supplies the rule. A change of offset that leaves the
        // daylight flag alone matches neither test.
        if (c.after.dst && !c.before.dst && !toDaylight) toDaylight = &c;
        if (!c.after.dst && c.before.dst && !toStandard) toStandard = &c;
    }
    if (!toDaylight || !toStandard) {
        // No daylight saving this year: one bias, one name.
        tz.Bias = static_cast<LONG>(-current.offset / 60);
        CopyName(current.name, tz.StandardName);
        CopyName(current.name, tz.DaylightName);
        return TIME_ZONE_ID_UNKNOWN;
    }
    long standard = toStandard->after.offset;
    long daylight = toDaylight->after.offset;
    // Bias has the opposite sign to the offset and is in minutes. Offsets of 3600 in winter and
    // 7200 in summer give Bias -60 and DaylightBias -60.
    tz.Bias = static_cast<LONG>(-standard / 60);
    tz.StandardBias = 0;
    tz.DaylightBias = static_cast<LONG>(-(daylight - standard) / 60);
    CopyName(toStandard->after.name, tz.StandardName);
    CopyName(toDaylight->after.name, tz.DaylightName);
    // Each rule is written in the clock being left: a switch at 01:00 UTC reads 02:00 going into
    // daylight time from offset 3600, and 03:00 coming back from 7200.
    tz.StandardDate = RuleOf(toStandard->at, toStandard->before.offset);
    tz.DaylightDate = RuleOf(toDaylight->at, toDaylight->before.offset);
    return current.dst ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                            const SYSTEMTIME* lpUniversalTime,
                                            LPSYSTEMTIME lpLocalTime) {
    return ConvertWithZone(lpTimeZoneInformation, lpUniversalTime, lpLocalTime, true);
}

BOOL WINAPI TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                            const SYSTEMTIME* lpLocalTime,
                                            LPSYSTEMTIME lpUniversalTime) {
    return ConvertWithZone(lpTimeZoneInformation, lpLocalTime, lpUniversalTime, false);
}
