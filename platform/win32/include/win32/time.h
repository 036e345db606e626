// Tick counts and the system and local time, with their conversions.
#pragma once

#include "win32/types.h"

// Milliseconds since start-up on the layer's clock (which a test may speed up).
WINBASEAPI DWORD WINAPI GetTickCount(void);
WINBASEAPI ULONGLONG WINAPI GetTickCount64(void);
// The high-resolution counter runs on the same clock at a fixed 10 MHz (a count is
// 100 ns of emulated time), so a sped-up clock speeds it up alike; it never fails.
WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);

// ---- system and local time -------------------------------------------------------------
// FILETIME counts 100-nanosecond intervals since 1601-01-01 00:00 UTC. A SYSTEMTIME
// is valid for the years 1601 to 30827; an invalid one (or a FILETIME of 2^63 or
// more) fails with ERROR_INVALID_PARAMETER. wDayOfWeek is ignored on input.
//
// The local zone is the host's (TZ), unless the machine root's "timezone" setting
// names another one (a zone name such as "Europe/Berlin", or a POSIX rule such as
// "CET-1CEST,M3.5.0,M10.5.0/3"); the setting is applied to the process's TZ.
WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// As on Windows, these two apply the zone's bias in effect now (daylight saving
// included), not the one in effect at the time converted.
WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime,
                                               LPFILETIME lpLocalFileTime);
WINBASEAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime,
                                               LPFILETIME lpFileTime);
// -1, 0 or 1.
WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
// MS-DOS dates: bits 15-9 year since 1980, 8-5 month, 4-0 day; times: bits 15-11
// hour, 10-5 minute, 4-0 seconds / 2. No zone conversion; years 1980-2107.
WINBASEAPI BOOL WINAPI FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate,
                                             LPWORD lpFatTime);
WINBASEAPI BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime);

typedef struct _TIME_ZONE_INFORMATION {
    LONG Bias;  // minutes: UTC = local time + Bias
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;  // wYear 0: wDay is the week (5 = last) of wDayOfWeek in wMonth
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);

#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

// The zone's rule for the current year, derived from the host's zone data; the
// names are the zone's abbreviations ("CET", "CEST"). TIME_ZONE_ID_UNKNOWN when
// the zone has no daylight saving time this year.
WINBASEAPI DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);
// With a null zone, the current zone's rule (as GetTimeZoneInformation gives it).
WINBASEAPI BOOL WINAPI
SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime);
WINBASEAPI BOOL WINAPI
TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime);
