// Calendar arithmetic, local time and the strftime-style formatter shared by
// CTime and COleDateTime.
#include "TimeCommon.h"

#include <time.h>

#include <cstdio>

namespace afx_time {

// Counts years from 1 March, so a leap day is the last day of its year and doesn't shift the
// months before it. Whole 400-year eras have 146097 days, and 719468 moves day 0 from 0000-03-01
// to 1970-01-01. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 +
// 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted first to get the
    // floor: y = -1 gives era -1 and yoe 399, which keeps yoe within 0-399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0 for
    // March, 31 for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, by the same March-based years and eras.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The terms take out the leap days, so that the last day of a 4-year, 100-year or 400-year
    // cycle doesn't spill into the next year. For the last day of an era, 146096 - 100 + 4 - 1 =
    // 145999, which divided by 365 gives 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year that began the March before.
    y += m <= 2;
}

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days makes the day check of a caller fail for a bad month, and keeps the table index in
    // range.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

namespace {

// The platform puts the machine's "timezone" setting into effect (TZ and tzset)
// whenever it converts to local time; after that the host's functions follow it.
void EnsureZone() {
    // The converted time is thrown away; the call is made for its side effect. It has to come
    // before localtime_r and mktime.
    FILETIME utc{}, local;
    FileTimeToLocalFileTime(&utc, &local);
}

}  // namespace

Fields UtcFields(int64_t seconds) {
    Fields f;
    // Floor division without overflow at the ends of the range.
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // The remainder takes the sign of seconds, so times before 1970 borrow a day: -1 gives day -1
    // and 86399 seconds, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    CivilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / 3600);
    f.minute = static_cast<int>(rest / 60 % 60);
    f.second = static_cast<int>(rest % 60);
    // 1970-01-01 was a Thursday, hence the 4. The second modulo keeps the result in 0-6 for
    // negative days: day -5 gives 6, a Saturday.
    f.wday = static_cast<int>(((days + 4) % 7 + 7) % 7);
    f.yday = static_cast<int>(days - DaysFromCivil(f.year, 1, 1));
    return f;
}

bool LocalFields(int64_t seconds, Fields& out) {
    EnsureZone();
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    // On failure out is left untouched.
    if (!localtime_r(&t, &parts)) return false;
    out.year = static_cast<int64_t>(parts.tm_year) + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    out.wday = parts.tm_wday;
    out.yday = parts.tm_yday;
    out.gmtoff = parts.tm_gmtoff;
    // A std::string can't be built from a null pointer.
    out.zone = parts.tm_zone ? parts.tm_zone : "";
    return true;
}

namespace {

// mktime of the fields read as standard (dst 0) or daylight time (dst 1); exact
// tells whether the zone really is in that state at the result.
bool MakeTime(tm parts, int dst, int64_t& out, bool& exact) {
    // parts is a copy, so the normalising done by mktime doesn't leak into the caller's next
    // attempt.
    parts.tm_isdst = dst;
    parts.tm_wday = -1;  // set by a successful mktime, as -1 is also a valid result
    time_t t = mktime(&parts);
    if (t == static_cast<time_t>(-1) && parts.tm_wday == -1) return false;
    out = static_cast<int64_t>(t);
    // mktime rewrites tm_isdst with the state in effect at the result, so asking for daylight time
    // in a zone's winter gives exact = false. With dst -1 no state was asked for, and exact is
    // true.
    exact = dst < 0 || (parts.tm_isdst > 0) == (dst > 0);
    return true;
}

}  // namespace

bool LocalToSeconds(int64_t year, int month, int day, int hour, int minute, int second, int dst,
                    int64_t& out) {
    // Keeps year - 1900 well inside an int before the cast.
    if (year < -100000 || year > 100000) return false;
    EnsureZone();
    tm parts{};
    parts.tm_year = static_cast<int>(year - 1900);
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    bool exact;
    // A state given by the caller is used as it is, even where the zone isn't in it at that time.
    if (dst >= 0) return MakeTime(parts, dst > 0 ? 1 : 0, out, exact);
    // The host's own choice for -1 depends on its previous calls, so decide here:
    // a time that happens twice is the first (daylight) one; a time that never
    // happens is read as standard time, which lands an hour later on the clock.
    int64_t standard = 0, daylight = 0;
    bool standardExact = false, daylightExact = false;
    bool haveStandard = MakeTime(parts, 0, standard, standardExact);
    bool haveDaylight = MakeTime(parts, 1, daylight, daylightExact);
    // Daylight counts only when exact, while standard below is also taken when inexact. In the
    // repeated hour both are exact and daylight wins; in the skipped hour neither is, and standard
    // is used.
    if (haveDaylight && daylightExact) {
        out = daylight;
        return true;
    }
    if (haveStandard) {
        out = standard;
        return true;
    }
    return MakeTime(parts, -1, out, exact);
}

namespace {

// The names are fixed English text, so the output doesn't depend on the host's locale.
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// Collects the output of one FormatFields call. It keeps a reference to the fields, which must
// outlive it.
class Writer {
public:
    explicit Writer(const Fields& f) : f_(f) {}

    void Put(TCHAR c) { out_.push_back(c); }
    void Put(const char* s) {
        while (*s) out_.push_back(static_cast<TCHAR>(static_cast<unsigned char>(*s++)));
    }
    void Number(int64_t value, int width, bool trim) {
        char buf[32];
        // Width 1 means no padding, which is what the # flag asks for: 7 is written as 07, or as 7
        // with trim.
        std::snprintf(buf, sizeof buf, "%0*lld", trim ? 1 : width, static_cast<long long>(value));
        Put(buf);
    }
    // One code; false when it is not one.
    bool Code(TCHAR c, bool alt) {
        const int hour12 = f_.hour % 12 == 0 ? 12 : f_.hour % 12;
        switch (c) {
            case 'a':
                Put(kDayShort[f_.wday % 7]);
                break;
            case 'A':
                Put(kDayLong[f_.wday % 7]);
                break;
            case 'b':
                // Adding 11 modulo 12 turns month 1-12 into index 0-11.
                Put(kMonthShort[(f_.month + 11) % 12]);
                break;
            case 'B':
                Put(kMonthLong[(f_.month + 11) % 12]);
                break;
            case 'c':
                if (alt) {
                    LongDate();
                    Put(' ');
                    Time();
                } else {
                    ShortDate();
                    Put(' ');
                    Time();
                }
                break;
            case 'd':
                Number(f_.day, 2, alt);
                break;
            case 'H':
                Number(f_.hour, 2, alt);
                break;
            case 'I':
                Number(hour12, 2, alt);
                break;
            case 'j':
                Number(f_.yday + 1, 3, alt);
                break;
            case 'm':
                Number(f_.month, 2, alt);
                break;
            case 'M':
                Number(f_.minute, 2, alt);
                break;
            case 'p':
                Put(f_.hour < 12 ? "AM" : "PM");
                break;
            case 'S':
                Number(f_.second, 2, alt);
                break;
            case 'U':
                // Weeks start on Sunday, and the days before the first Sunday are week 0. If 1
                // January is a Sunday this gives 7 / 7 = 1; if it is a Monday, 6 / 7 = 0.
                Number((f_.yday + 7 - f_.wday) / 7, 2, alt);
                break;
            case 'w':
                Number(f_.wday, 1, alt);
                break;
            case 'W':
                // As for U, but with Monday as day 0 and Sunday as day 6 of the week.
                Number((f_.yday + 7 - (f_.wday + 6) % 7) / 7, 2, alt);
                break;
            case 'x':
                if (alt) {
                    LongDate();
                } else {
                    ShortDate();
                }
                break;
            case 'X':
                Time();
                break;
            case 'y':
                // The second modulo keeps the two digits positive for negative years: -1 gives 99.
                Number(((f_.year % 100) + 100) % 100, 2, alt);
                break;
            case 'Y':
                Number(f_.year, 4, alt);
                break;
            case 'z': {
                // The sign is written apart, so hours and minutes are split from a positive
                // number: -12600 gives -0330.
                long off = f_.gmtoff < 0 ? -f_.gmtoff : f_.gmtoff;
                Put(f_.gmtoff < 0 ? '-' : '+');
                Number(off / 3600, 2, false);
                Number(off / 60 % 60, 2, false);
                break;
            }
            case 'Z':
                Put(f_.zone.c_str());
                break;
            case '%':
                Put('%');
                break;
            default:
                // Nothing has been written at this point; FormatFields relies on that when it
                // copies the text unchanged.
                return false;
        }
        return true;
    }
    std::basic_string<TCHAR>& Text() { return out_; }

private:
    void ShortDate() {
        Number(f_.month, 2, false);
        Put('/');
        Number(f_.day, 2, false);
        Put('/');
        Number(((f_.year % 100) + 100) % 100, 2, false);
    }
    void LongDate() {
        Put(kDayLong[f_.wday % 7]);
        Put(", ");
        Put(kMonthLong[(f_.month + 11) % 12]);
        Put(' ');
        Number(f_.day, 2, true);
        Put(", ");
        Number(f_.year, 4, true);
    }
    void Time() {
        Number(f_.hour, 2, false);
        Put(':');
        Number(f_.minute, 2, false);
        Put(':');
        Number(f_.second, 2, false);
    }

    const Fields& f_;
    std::basic_string<TCHAR> out_;
};

}  // namespace

CString FormatFields(LPCTSTR format, const Fields& f) {
    if (!format) return CString();
    Writer w(f);
    for (const TCHAR* p = format; *p; ++p) {
        if (*p != '%') {
            w.Put(*p);
            continue;
        }
        const TCHAR* start = p;
        bool alt = p[1] == '#';
        const TCHAR* code = alt ? p + 2 : p + 1;
        if (*code && w.Code(*code, alt)) {
            p = code;
            continue;
        }
        // Not a code: copied as it stands.
        for (; start < code && *start; ++start) w.Put(*start);
        // The format ended right after % or %#. Going on would set p to the terminator, and the
        // loop's ++p would step past it.
        if (!*code) break;
        w.Put(*code);
        p = code;
    }
    return CString(w.Text().c_str(), static_cast<int>(w.Text().size()));
}

}  // namespace afx_time
