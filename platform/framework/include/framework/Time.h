// Dates and times of the framework: CTime and CTimeSpan (whole seconds since
// 1970-01-01 00:00 UTC) and COleDateTime and COleDateTimeSpan (days as a double,
// day 0 being 1899-12-30).
//
// Local time is the machine's: the zone named by the machine root's "timezone"
// setting, else the host's (see win32/time.h). Conversions of an arbitrary instant
// to and from local time use the zone's full rules (the daylight-saving state of
// that instant); CTime(FILETIME) and COleDateTime(FILETIME) go through
// FileTimeToLocalFileTime and so, as on Windows, apply the bias in effect now.
//
// Format codes (CTime::Format, FormatGmt, COleDateTime::Format(LPCTSTR)) follow the
// C run-time's strftime in the "C" locale, English names:
//   %a %A  weekday abbreviated / full     %b %B  month abbreviated / full
//   %c     "%m/%d/%y %H:%M:%S"            %#c    "Tuesday, March 14, 1995 12:41:29"
//   %x     "%m/%d/%y"                     %#x    "Tuesday, March 14, 1995"
//   %X     "%H:%M:%S"
//   %d %H %I %j %m %M %S %y %Y %U %W %w   numbers; '#' (as in %#d) drops leading zeros
//   %p     AM / PM                        %%     a percent sign
//   %z     the offset from UTC, "+0100"   %Z     the zone's abbreviation, "CET"
//          (FormatGmt gives "+0000" and "UTC")
// An unknown code is copied unchanged, '%' included.
#pragma once

#include <time.h>

#include "framework/AfxDef.h"
#include "framework/String.h"

// The framework's 64-bit seconds; the host's time_t is the same type.
#ifndef _TIME64_T_DEFINED
#define _TIME64_T_DEFINED
typedef LONGLONG __time64_t;
#endif
static_assert(sizeof(__time64_t) == 8);

#ifndef _DATE_DEFINED
#define _DATE_DEFINED
typedef double DATE;
#endif

// Flags of COleDateTime::Format and ParseDateTime.
#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif

class AFX_API CTimeSpan {
public:
    CTimeSpan() noexcept : m_timeSpan(0) {}
    CTimeSpan(__time64_t time) noexcept
        : m_timeSpan(time) {}  // NOLINT: implicit as in the framework
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    // The parts of a negative span are negative (or zero).
    LONGLONG GetDays() const noexcept { return m_timeSpan / 86400; }
    LONGLONG GetTotalHours() const noexcept { return m_timeSpan / 3600; }
    LONG GetHours() const noexcept { return static_cast<LONG>(GetTotalHours() % 24); }
    LONGLONG GetTotalMinutes() const noexcept { return m_timeSpan / 60; }
    LONG GetMinutes() const noexcept { return static_cast<LONG>(GetTotalMinutes() % 60); }
    LONGLONG GetTotalSeconds() const noexcept { return m_timeSpan; }
    LONG GetSeconds() const noexcept { return static_cast<LONG>(m_timeSpan % 60); }
    __time64_t GetTimeSpan() const noexcept { return m_timeSpan; }

    CTimeSpan operator+(CTimeSpan span) const noexcept { return m_timeSpan + span.m_timeSpan; }
    CTimeSpan operator-(CTimeSpan span) const noexcept { return m_timeSpan - span.m_timeSpan; }
    CTimeSpan& operator+=(CTimeSpan span) noexcept {
        m_timeSpan += span.m_timeSpan;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan span) noexcept {
        m_timeSpan -= span.m_timeSpan;
        return *this;
    }
    bool operator==(CTimeSpan span) const noexcept { return m_timeSpan == span.m_timeSpan; }
    bool operator!=(CTimeSpan span) const noexcept { return m_timeSpan != span.m_timeSpan; }
    bool operator<(CTimeSpan span) const noexcept { return m_timeSpan < span.m_timeSpan; }
    bool operator>(CTimeSpan span) const noexcept { return m_timeSpan > span.m_timeSpan; }
    bool operator<=(CTimeSpan span) const noexcept { return m_timeSpan <= span.m_timeSpan; }
    bool operator>=(CTimeSpan span) const noexcept { return m_timeSpan >= span.m_timeSpan; }

    // %D total days, %H hours (00-23), %M minutes (00-59), %S seconds (00-59), %%.
    // Other codes are copied unchanged.
    CString Format(LPCTSTR pFormat) const;
    CString Format(UINT nFormatID) const;

private:
    __time64_t m_timeSpan;
};

class AFX_API CTime {
public:
    static CTime WINAPI GetCurrentTime() noexcept;
    static BOOL WINAPI IsValidFILETIME(const FILETIME& ft) noexcept;

    CTime() noexcept : m_time(0) {}
    CTime(__time64_t time) noexcept : m_time(time) {}  // NOLINT: implicit as in the framework
    // Local time. nDST: 0 reads the fields as standard time, 1 as daylight-saving
    // time, -1 lets the zone decide: a time that happens twice (when the clocks go
    // back) is the first, daylight one; a time that never happens (when they go
    // forward) is read as standard time and so shows an hour later (02:30 -> 03:30). Fields out of
    // range (year 1900-3000, month 1-12, day 1-31, hour 0-23, minute and second 0-59) or a time the
    // zone cannot give throw CInvalidArgException*. A day past the month's end rolls over (31 April
    // is 1 May), as mktime does.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    // An MS-DOS date and time (see FileTimeToDosDateTime), local time.
    CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
    // Local time; milliseconds are dropped.
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // UTC, made local with FileTimeToLocalFileTime, then as the SYSTEMTIME form.
    CTime(const FILETIME& ft, int nDST = -1);

    CTime& operator=(__time64_t time) noexcept {
        m_time = time;
        return *this;
    }
    CTime& operator+=(CTimeSpan span) noexcept {
        m_time += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span) noexcept {
        m_time -= span.GetTimeSpan();
        return *this;
    }
    CTimeSpan operator-(CTime time) const noexcept { return m_time - time.m_time; }
    CTime operator-(CTimeSpan span) const noexcept { return m_time - span.GetTimeSpan(); }
    CTime operator+(CTimeSpan span) const noexcept { return m_time + span.GetTimeSpan(); }

    bool operator==(CTime time) const noexcept { return m_time == time.m_time; }
    bool operator!=(CTime time) const noexcept { return m_time != time.m_time; }
    bool operator<(CTime time) const noexcept { return m_time < time.m_time; }
    bool operator>(CTime time) const noexcept { return m_time > time.m_time; }
    bool operator<=(CTime time) const noexcept { return m_time <= time.m_time; }
    bool operator>=(CTime time) const noexcept { return m_time >= time.m_time; }

    // The broken-down time in ptm (which must not be null); null when the time
    // cannot be broken down.
    struct tm* GetGmtTm(struct tm* ptm) const;
    struct tm* GetLocalTm(struct tm* ptm) const;
    // The local time; false outside the years SYSTEMTIME holds (1601-30827).
    bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;

    __time64_t GetTime() const noexcept { return m_time; }
    // Local time; GetDayOfWeek is 1 for Sunday to 7 for Saturday.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;

    // Local time / UTC, with the codes listed at the top of this header.
    CString Format(LPCTSTR pszFormat) const;
    CString FormatGmt(LPCTSTR pszFormat) const;
    CString Format(UINT nFormatID) const;
    CString FormatGmt(UINT nFormatID) const;

private:
    __time64_t m_time;
};

class AFX_API COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() noexcept : m_span(0), m_status(valid) {}
    COleDateTimeSpan(double dblSpanSrc) noexcept;  // NOLINT: implicit as in the framework
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;
    DateTimeSpanStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeSpanStatus status) noexcept { m_status = status; }

    double GetTotalDays() const noexcept { return m_span; }
    double GetTotalHours() const noexcept { return m_span * 24; }
    double GetTotalMinutes() const noexcept { return m_span * 24 * 60; }
    double GetTotalSeconds() const noexcept { return m_span * 24 * 60 * 60; }
    // The span rounded to the nearest second, then split; the parts of a negative
    // span are negative (or zero).
    LONG GetDays() const noexcept;
    LONG GetHours() const noexcept;
    LONG GetMinutes() const noexcept;
    LONG GetSeconds() const noexcept;

    operator double() const noexcept { return m_span; }
    COleDateTimeSpan& operator=(double dblSpanSrc) noexcept;

    // A null operand makes the result null, else an invalid one makes it invalid.
    COleDateTimeSpan operator+(const COleDateTimeSpan& span) const noexcept;
    COleDateTimeSpan operator-(const COleDateTimeSpan& span) const noexcept;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& span) noexcept;
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& span) noexcept;
    COleDateTimeSpan operator-() const noexcept;

    bool operator==(const COleDateTimeSpan& span) const noexcept;
    bool operator!=(const COleDateTimeSpan& span) const noexcept;
    bool operator<(const COleDateTimeSpan& span) const noexcept;
    bool operator>(const COleDateTimeSpan& span) const noexcept;
    bool operator<=(const COleDateTimeSpan& span) const noexcept;
    bool operator>=(const COleDateTimeSpan& span) const noexcept;

    // As CTimeSpan::Format. Empty for a null span, "Invalid DateTimeSpan" for an
    // invalid one.
    CString Format(LPCTSTR pFormat) const;
    CString Format(UINT nFormatID) const;

    double m_span;
    DateTimeSpanStatus m_status;
};

class AFX_API COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    // The local time now, to the second.
    static COleDateTime WINAPI GetCurrentTime() noexcept;

    COleDateTime() noexcept : m_dt(0), m_status(valid) {}
    // Invalid outside 0100-01-01 .. 9999-12-31 23:59:59.
    COleDateTime(DATE dtSrc) noexcept;  // NOLINT: implicit as in the framework
    // Local time; invalid for a negative time.
    COleDateTime(__time64_t timeSrc) noexcept;  // NOLINT: implicit as in the framework
    // The fields as they are (milliseconds dropped); invalid as SetDateTime says.
    COleDateTime(const SYSTEMTIME& systimeSrc) noexcept;  // NOLINT: implicit as in the framework
    // UTC, made local with FileTimeToLocalFileTime.
    COleDateTime(const FILETIME& filetimeSrc) noexcept;  // NOLINT: implicit as in the framework
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    COleDateTime(WORD wDosDate, WORD wDosTime) noexcept;

    COleDateTime& operator=(DATE dtSrc) noexcept;
    COleDateTime& operator=(__time64_t timeSrc) noexcept;
    COleDateTime& operator=(const SYSTEMTIME& systimeSrc) noexcept;
    COleDateTime& operator=(const FILETIME& filetimeSrc) noexcept;

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
    operator DATE() const noexcept { return m_dt; }

    // 0 on success; 1 and the status invalid (value 0) when a field is out of range:
    // year 100-9999, month 1-12, day within the month, hour 0-23, minute and
    // second 0-59. SetDate sets midnight; SetTime sets 1899-12-30 (day 0).
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    int SetDate(int nYear, int nMonth, int nDay) noexcept;
    int SetTime(int nHour, int nMin, int nSec) noexcept;

    // Fields rounded to the nearest second; -1 (AFX_OLE_DATETIME_ERROR) unless valid.
    // GetDayOfWeek: 1 = Sunday; GetDayOfYear: 1 = 1 January.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;
    int GetDayOfYear() const noexcept;
    // False unless valid; wMilliseconds is 0.
    bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;

    // Dates and spans: a null operand makes the result null, an invalid one invalid,
    // and a result outside the valid range is invalid.
    COleDateTime operator+(const COleDateTimeSpan& span) const noexcept;
    COleDateTime operator-(const COleDateTimeSpan& span) const noexcept;
    COleDateTime& operator+=(const COleDateTimeSpan& span) noexcept;
    COleDateTime& operator-=(const COleDateTimeSpan& span) noexcept;
    COleDateTimeSpan operator-(const COleDateTime& date) const noexcept;

    // Compare the instants (dates before 1899-12-30 are stored with a positive
    // time fraction, so the doubles alone do not order them).
    bool operator==(const COleDateTime& date) const noexcept;
    bool operator!=(const COleDateTime& date) const noexcept;
    bool operator<(const COleDateTime& date) const noexcept;
    bool operator>(const COleDateTime& date) const noexcept;
    bool operator<=(const COleDateTime& date) const noexcept;
    bool operator>=(const COleDateTime& date) const noexcept;

    // Reads the common US English forms (the locale is not consulted):
    //   dates  "12/31/2004", "12-31-2004", "12/31/04", "12/31" (this year),
    //          "2004-12-31", "2004/12/31", "December 31, 2004", "Dec 31 2004",
    //          "31 December 2004", "Friday, December 31, 2004"
    //   times  "23:59", "23:59:59", "11:59 PM", "11:59:59 pm", "11 PM"
    // and a date followed by a time. A two-digit year 00-29 is 20xx, 30-99 19xx.
    // Without a date the day is 1899-12-30; without a time, midnight.
    // VAR_DATEVALUEONLY drops the time, VAR_TIMEVALUEONLY the date. On failure the
    // result is false and the status invalid (value 0).
    bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) noexcept;

    // The US English default form, "12/31/2004 11:59:59 PM" (no leading zeros
    // on month, day and hour); the time is left out at midnight and the date on
    // day 0, unless a flag asks for one part only (VAR_DATEVALUEONLY,
    // VAR_TIMEVALUEONLY). The locale is not consulted. Empty for a null value,
    // "Invalid DateTime" for an invalid one.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    // strftime codes as at the top of this header; %z and %Z describe the local
    // zone at that wall-clock time.
    // (The resource-id form is left out: UINT and DWORD are one type here.)
    CString Format(LPCTSTR lpszFormat) const;

    DATE m_dt;
    DateTimeStatus m_status;
};

// Archive forms: CTime and CTimeSpan as 8-byte seconds; COleDateTime and
// COleDateTimeSpan as a 4-byte status followed by the 8-byte double.
class CArchive;
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, CTime time);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, CTime& rtime);
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan span);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& rspan);
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime date);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& rdate);
AFX_API CArchive& AFXAPI operator<<(CArchive& ar, COleDateTimeSpan span);
AFX_API CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& rspan);

#ifndef AFX_OLE_DATETIME_ERROR
#define AFX_OLE_DATETIME_ERROR (-1)
#endif
