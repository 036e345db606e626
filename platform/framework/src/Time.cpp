// CTime and CTimeSpan: whole seconds since 1970-01-01 00:00 UTC.
#include <afx.h>

#include <cstdio>
#include <string>

#include "TimeCommon.h"

namespace {

// A span's text: %D days, %H %M %S two-digit parts, %%.
CString FormatSpan(LPCTSTR format, int64_t days, int64_t hours, int64_t minutes, int64_t seconds) {
    std::basic_string<TCHAR> out;
    auto put = [&out](const char* s) {
        while (*s) out.push_back(static_cast<TCHAR>(static_cast<unsigned char>(*s++)));
    };
    if (!format) return CString();
    for (const TCHAR* p = format; *p; ++p) {
        // A percent sign at the very end has no letter after it and is copied as it stands;
        // testing p[1] also keeps the switch from treating the terminator as a code.
        if (*p != '%' || !p[1]) {
            out.push_back(*p);
            continue;
        }
        char buf[32];
        switch (p[1]) {
            case 'D':
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(days));
                break;
            case 'H':
                std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(hours));
                break;
            case 'M':
                std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(minutes));
                break;
            case 'S':
                std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(seconds));
                break;
            case '%':
                std::snprintf(buf, sizeof buf, "%%");
                break;
            default:
                // An unknown code is copied with its percent sign, so "%x" stays "%x". The
                // continue skips put, because buf has not been filled, and so p is advanced here.
                out.push_back(p[0]);
                out.push_back(p[1]);
                ++p;
                continue;
        }
        put(buf);
        // Steps over the code letter; the loop's own increment moves past the other character of
        // the pair.
        ++p;
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

CString LoadFormat(UINT id) {
    CString format;
    // The result is not checked: an ID that is not found leaves the format empty, and
    // CTimeSpan::Format then returns an empty text.
    format.LoadString(id);
    return format;
}

}  // namespace

// ---- CTimeSpan ---------------------------------------------------------------------------

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + static_cast<__time64_t>(24) * lDays))) {}

CString CTimeSpan::Format(LPCTSTR pFormat) const {
    return FormatSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds());
}

CString CTimeSpan::Format(UINT nFormatID) const { return Format(LoadFormat(nFormatID)); }

// ---- CTime -------------------------------------------------------------------------------

CTime WINAPI CTime::GetCurrentTime() noexcept { return CTime(::time(nullptr)); }

BOOL WINAPI CTime::IsValidFILETIME(const FILETIME& ft) noexcept {
    FILETIME local;
    SYSTEMTIME st;
    // The time is converted to local time first, as in LocalSystemTime, so the fields tested are
    // those the FILETIME constructor would use. Failure is reported by the result, not by an
    // exception.
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return FALSE;
    int64_t t;
    return afx_time::LocalToSeconds(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                                    -1, t)
               ? TRUE
               : FALSE;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
    int64_t t = 0;
    // The ranges are tested first, so LocalToSeconds sees only fields within them. The day is
    // tested just against 31, without regard to the month. Either failure throws, and m_time is
    // set only after both checks.
    if (nYear < 1900 || nYear > 3000 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 ||
        nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59 ||
        !afx_time::LocalToSeconds(nYear, nMonth, nDay, nHour, nMin, nSec, nDST, t)) {
        AfxThrowInvalidArgException();
    }
    m_time = t;
}

// The date packs years since 1980 in the top seven bits, then four for the month and five for the
// day: 0x5A21 gives 45, 1 and 1, which is 2025-01-01. The time holds seconds in steps of two, so
// 0x6C3D is 13:33:58. Field values out of range, such as month 0 or second 62, are refused by the
// constructor this delegates to.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11,
            (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST) {}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

namespace {
// FILETIME is in UTC while the SYSTEMTIME constructor expects local fields, hence the conversion
// in between. It is a separate function so that it can run, and throw, before the delegated
// constructor starts.
SYSTEMTIME LocalSystemTime(const FILETIME& ft) {
    FILETIME local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) {
        AfxThrowInvalidArgException();
    }
    return st;
}
}  // namespace

CTime::CTime(const FILETIME& ft, int nDST) : CTime(LocalSystemTime(ft), nDST) {}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
    if (!ptm) return nullptr;
    time_t t = static_cast<time_t>(m_time);
    // Fills the caller's buffer instead of a shared static one; the result is ptm, or null if the
    // time cannot be represented.
    return gmtime_r(&t, ptm);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
    if (!ptm) return nullptr;
    afx_time::Fields f;
    // This call must stay ahead of localtime_r although the fields in f are not used further.
    if (!afx_time::LocalFields(m_time, f)) return nullptr;  // puts the zone into effect
    time_t t = static_cast<time_t>(m_time);
    return localtime_r(&t, ptm);
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept {
    afx_time::Fields f;
    // 1601 to 30827 is the year range of SYSTEMTIME. The test comes before the first write, so st
    // is unchanged when false is returned.
    if (!afx_time::LocalFields(m_time, f) || f.year < 1601 || f.year > 30827) return false;
    st.wYear = static_cast<WORD>(f.year);
    st.wMonth = static_cast<WORD>(f.month);
    st.wDayOfWeek = static_cast<WORD>(f.wday);
    st.wDay = static_cast<WORD>(f.day);
    st.wHour = static_cast<WORD>(f.hour);
    st.wMinute = static_cast<WORD>(f.minute);
    st.wSecond = static_cast<WORD>(f.second);
    st.wMilliseconds = 0;
    return true;
}

namespace {
afx_time::Fields Local(__time64_t t) {
    afx_time::Fields f;
    // If the local fields cannot be worked out, the UTC ones stand in, so the getters and Format
    // have a value to return without reporting an error.
    if (!afx_time::LocalFields(t, f)) f = afx_time::UtcFields(t);
    return f;
}
}  // namespace

// Each getter converts m_time afresh, so code that needs several fields does less work with
// GetLocalTm or GetAsSystemTime.
int CTime::GetYear() const noexcept { return static_cast<int>(Local(m_time).year); }
int CTime::GetMonth() const noexcept { return Local(m_time).month; }
int CTime::GetDay() const noexcept { return Local(m_time).day; }
int CTime::GetHour() const noexcept { return Local(m_time).hour; }
int CTime::GetMinute() const noexcept { return Local(m_time).minute; }
int CTime::GetSecond() const noexcept { return Local(m_time).second; }
// Counts from 1 where wday counts from 0, so the result is one more than the wDayOfWeek that
// GetAsSystemTime stores.
int CTime::GetDayOfWeek() const noexcept { return Local(m_time).wday + 1; }

CString CTime::Format(LPCTSTR pszFormat) const {
    return afx_time::FormatFields(pszFormat, Local(m_time));
}

CString CTime::FormatGmt(LPCTSTR pszFormat) const {
    // Takes the UTC fields directly, so the time zone plays no part in the fields that are
    // formatted.
    return afx_time::FormatFields(pszFormat, afx_time::UtcFields(m_time));
}

CString CTime::Format(UINT nFormatID) const { return Format(LoadFormat(nFormatID)); }
CString CTime::FormatGmt(UINT nFormatID) const { return FormatGmt(LoadFormat(nFormatID)); }
