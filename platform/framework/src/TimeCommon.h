// What CTime and COleDateTime share: calendar arithmetic, local-time conversions
// through the machine's zone, and the strftime-style formatter.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AfxDef.h"
#include "framework/String.h"

namespace afx_time {

// Proleptic Gregorian days since 1970-01-01, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day);
bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int month);

// A broken-down time with what the formatter needs.
struct Fields {
    int64_t year = 1970;
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int hour = 0;     // 0-23
    int minute = 0;   // 0-59
    int second = 0;   // 0-59
    int wday = 4;     // 0 = Sunday
    int yday = 0;     // 0 = 1 January
    long gmtoff = 0;  // seconds east of UTC
    std::string zone = "UTC";
};

// Fields of a count of seconds since 1970 (UTC) in UTC.
Fields UtcFields(int64_t seconds);
// Fields in the machine's local time; false when the host cannot break it down.
bool LocalFields(int64_t seconds, Fields& out);
// The instant of a local wall-clock time (mktime rules: out-of-range fields roll
// over; dst -1 lets the zone decide). False when the zone cannot give it.
bool LocalToSeconds(int64_t year, int month, int day, int hour, int minute, int second, int dst,
                    int64_t& out);

// strftime-style formatting in the build's width (codes: see framework/Time.h).
CString FormatFields(LPCTSTR format, const Fields& f);

}  // namespace afx_time
