// COleDateTime and COleDateTimeSpan: days since 1899-12-30 as a double, the
// fraction being the time of day.
#include <afx.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TimeCommon.h"

namespace {

// Days from 1970-01-01 back to day 0 (1899-12-30).
constexpr int64_t kDay0 = -25569;
// 0100-01-01 and 10000-01-01 as day numbers.
constexpr double kMinDay = -657434.0;
// The end is exclusive: the last valid day is 9999-12-31, day 2958465, at any time of day.
constexpr double kEndDay = 2958466.0;

// A DATE before day 0 keeps its time of day as a positive fraction (-1.25 is
// 1899-12-29 06:00); on the continuous scale that instant is -0.75.
double ToLinear(double date) {
    if (date >= 0) return date;
    double whole = std::trunc(date);
    // For -0.25 the whole part is zero and the result is 0.25, so day 0 has two encodings for one
    // time of day. Code that compares or calculates has to go through this scale for that reason.
    return whole + (whole - date);
}

double FromLinear(double linear) {
    if (linear >= 0) return linear;
    double whole = std::floor(linear);
    // The fraction counts forward from midnight of the floored day: -0.75 gives whole -1 and
    // fraction 0.25, so the DATE is -1.25.
    double fraction = linear - whole;
    return fraction == 0 ? whole : whole - fraction;
}

bool InRange(double date) {
    // NaN and infinities are turned away before any arithmetic is done on them.
    if (!std::isfinite(date)) return false;
    // The limits apply to the linear value. The raw -657434.75 is below kMinDay, yet it means
    // 18:00 on the first valid day and is accepted.
    double linear = ToLinear(date);
    return linear >= kMinDay && linear < kEndDay;
}

// The month is checked before DaysInMonth is asked about it. Hour 24 and second 60 are refused, so
// nothing rolls over into the next day or minute.
bool ValidFields(int y, int m, int d, int h, int mi, int s) {
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
           d <= afx_time::DaysInMonth(y, m) && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 &&
           s <= 59;
}

// Expects fields that passed ValidFields. The sum is made on the linear scale and converted at the
// end: 1899-12-29 06:00 is -1 + 0.25 = -0.75, stored as -1.25.
double Compose(int y, int m, int d, int h, int mi, int s) {
    double days = static_cast<double>(afx_time::DaysFromCivil(y, m, d) - kDay0);
    return FromLinear(days + (h * 3600 + mi * 60 + s) / 86400.0);
}

// The fields of a valid date, rounded to the nearest second; day0 tells whether
// the date part is day 0 and midnight whether the time part is 00:00:00.
bool Decompose(double date, afx_time::Fields& f, bool* day0 = nullptr, bool* midnight = nullptr) {
    if (!InRange(date)) return false;
    // Most seconds have no exact binary fraction, so the total is rounded before it is split;
    // cutting it off could show a second too few. A value within half a second of midnight
    // therefore moves to the next day as a whole, and at the very end of the range this can yield
    // year 10000.
    auto total = static_cast<int64_t>(std::llround(ToLinear(date) * 86400.0));
    // Floor division for days before day 0: a linear -0.75 is -64800 seconds, which gives day -1
    // and a rest of 21600, that is 06:00.
    int64_t days = total / 86400 - (total % 86400 < 0);
    int64_t rest = total - days * 86400;
    // UtcFields serves purely as a calendar here. A DATE carries no zone, so no shift is applied,
    // and f keeps the default offset and zone name.
    f = afx_time::UtcFields((days + kDay0) * 86400 + rest);
    if (day0) *day0 = days == 0;
    if (midnight) *midnight = rest == 0;
    return true;
}

template <typename Status>
Status Combine(Status a, Status b) {
    // Null outranks invalid, and invalid outranks valid, so the order of the two tests matters.
    if (a == Status::null || b == Status::null) return Status::null;
    if (a != Status::valid || b != Status::valid) return Status::invalid;
    return Status::valid;
}

CString Ascii(const std::string& s) { return CString(s.c_str()); }

}  // namespace

// ---- COleDateTimeSpan --------------------------------------------------------------------

COleDateTimeSpan::COleDateTimeSpan(double dblSpanSrc) noexcept
    : m_span(dblSpanSrc), m_status(std::isfinite(dblSpanSrc) ? valid : invalid) {}

COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept {
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept {
    // The parts are simply added, with no range check on each: 36 hours is 1.5 days, and parts of
    // different sign offset one another.
    m_span = lDays + nHours / 24.0 + nMins / 1440.0 + nSecs / 86400.0;
    m_status = valid;
}

COleDateTimeSpan& COleDateTimeSpan::operator=(double dblSpanSrc) noexcept {
    *this = COleDateTimeSpan(dblSpanSrc);
    return *this;
}

namespace {
int64_t SpanSeconds(double span) {
    double s = span * 86400.0;
    // Written as a negated range test so that NaN, for which both comparisons are false, also ends
    // up here. It keeps llround within what an int64_t can hold.
    if (!(s > -9.2e18 && s < 9.2e18)) return 0;
    return static_cast<int64_t>(std::llround(s));
}
}  // namespace

// This and the next three getters split the same rounded total, so their results fit together.
// Division truncates toward zero and each part carries the sign: -1.5 days is -1 day and -12
// hours. The status isn't looked at, so callers check it themselves.
LONG COleDateTimeSpan::GetDays() const noexcept {
    return static_cast<LONG>(SpanSeconds(m_span) / 86400);
}
LONG COleDateTimeSpan::GetHours() const noexcept {
    return static_cast<LONG>(SpanSeconds(m_span) / 3600 % 24);
}
LONG COleDateTimeSpan::GetMinutes() const noexcept {
    return static_cast<LONG>(SpanSeconds(m_span) / 60 % 60);
}
LONG COleDateTimeSpan::GetSeconds() const noexcept {
    return static_cast<LONG>(SpanSeconds(m_span) % 60);
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& span) const noexcept {
    COleDateTimeSpan r(m_span + span.m_span);
    r.m_status = Combine(m_status, span.m_status);
    return r;
}
COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& span) const noexcept {
    COleDateTimeSpan r(m_span - span.m_span);
    r.m_status = Combine(m_status, span.m_status);
    return r;
}
COleDateTimeSpan& COleDateTimeSpan::operator+=(const COleDateTimeSpan& span) noexcept {
    return *this = *this + span;
}
COleDateTimeSpan& COleDateTimeSpan::operator-=(const COleDateTimeSpan& span) noexcept {
    return *this = *this - span;
}
COleDateTimeSpan COleDateTimeSpan::operator-() const noexcept {
    COleDateTimeSpan r(-m_span);
    // A null or invalid span stays so when negated, which lets COleDateTime subtract by adding the
    // negated span.
    r.m_status = m_status;
    return r;
}

// Equality includes the status, while the ordering operators below compare the numbers alone. The
// doubles are compared exactly, so two spans that round to the same second can still differ.
bool COleDateTimeSpan::operator==(const COleDateTimeSpan& s) const noexcept {
    return m_status == s.m_status && m_span == s.m_span;
}
bool COleDateTimeSpan::operator!=(const COleDateTimeSpan& s) const noexcept {
    return !(*this == s);
}
bool COleDateTimeSpan::operator<(const COleDateTimeSpan& s) const noexcept {
    return m_span < s.m_span;
}
bool COleDateTimeSpan::operator>(const COleDateTimeSpan& s) const noexcept {
    return m_span > s.m_span;
}
bool COleDateTimeSpan::operator<=(const COleDateTimeSpan& s) const noexcept {
    return m_span <= s.m_span;
}
bool COleDateTimeSpan::operator>=(const COleDateTimeSpan& s) const noexcept {
    return m_span >= s.m_span;
}

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const {
    // Null gives an empty string, not the text for invalid spans, so it is tested first.
    if (m_status == null) return CString();
    if (m_status != valid) return CString(_T("Invalid DateTimeSpan"));
    int64_t total = SpanSeconds(m_span);
    // Whole seconds through CTimeSpan, which has the same codes.
    return CTimeSpan(total).Format(pFormat);
}

CString COleDateTimeSpan::Format(UINT nFormatID) const {
    CString format;
    format.LoadString(nFormatID);
    return Format(format.GetString());
}

// ---- COleDateTime ------------------------------------------------------------------------

COleDateTime WINAPI COleDateTime::GetCurrentTime() noexcept {
    // The cast selects the __time64_t constructor, which converts to local time; as a DATE the
    // number would be read as days.
    return COleDateTime(static_cast<__time64_t>(::time(nullptr)));
}

// This and the next three constructors hand over to the assignment for their type, so the rules
// for conversion and status stand in one place.
COleDateTime::COleDateTime(DATE dtSrc) noexcept : m_dt(0), m_status(valid) { *this = dtSrc; }

COleDateTime::COleDateTime(__time64_t timeSrc) noexcept : m_dt(0), m_status(valid) {
    *this = timeSrc;
}

COleDateTime::COleDateTime(const SYSTEMTIME& systimeSrc) noexcept : m_dt(0), m_status(valid) {
    *this = systimeSrc;
}

COleDateTime::COleDateTime(const FILETIME& filetimeSrc) noexcept : m_dt(0), m_status(valid) {
    *this = filetimeSrc;
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin,
                           int nSec) noexcept {
    // No initialiser is needed: SetDateTime sets both m_dt and m_status on success and on failure.
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime) noexcept {
    // The DOS date holds 7 bits of years since 1980, 4 of month and 5 of day: 0x5A21 is 45, 1 and
    // 1, or 2025-01-01. The time holds 5 bits of hours, 6 of minutes and 5 of two-second units.
    // Units 30 and 31 would be 60 and 62 seconds, which SetDateTime refuses.
    SetDateTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11,
                (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2);
}

COleDateTime& COleDateTime::operator=(DATE dtSrc) noexcept {
    // The number is kept even when it is out of range; only the status tells. The other
    // assignments reset m_dt to 0 on failure.
    m_dt = dtSrc;
    m_status = InRange(dtSrc) ? valid : invalid;
    return *this;
}

COleDateTime& COleDateTime::operator=(__time64_t timeSrc) noexcept {
    afx_time::Fields f;
    // Times before 1970 are refused. The year is checked before it is narrowed to int below.
    if (timeSrc < 0 || !afx_time::LocalFields(timeSrc, f) || f.year > 9999) {
        m_dt = 0;
        m_status = invalid;
        return *this;
    }
    SetDateTime(static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second);
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st) noexcept {
    // Milliseconds are dropped and wDayOfWeek is ignored; the weekday is worked out from the date
    // when asked for.
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return *this;
}

COleDateTime& COleDateTime::operator=(const FILETIME& ft) noexcept {
    FILETIME local;
    SYSTEMTIME st;
    // FILETIME is in UTC, so it is shifted to local time first; the fields taken from it then
    // match those of the __time64_t assignment.
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) {
        m_dt = 0;
        m_status = invalid;
        return *this;
    }
    return *this = st;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin,
                              int nSec) noexcept {
    // Returns 1 on failure and 0 on success, so the result can't be used as a success flag
    // directly. A failed call also discards the value held before.
    if (!ValidFields(nYear, nMonth, nDay, nHour, nMin, nSec)) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    m_dt = Compose(nYear, nMonth, nDay, nHour, nMin, nSec);
    m_status = valid;
    return 0;
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay) noexcept {
    return SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

int COleDateTime::SetTime(int nHour, int nMin, int nSec) noexcept {
    // The time is set on day 0, so m_dt is the bare fraction: 06:00:00 is 0.25. Any date held
    // before is lost.
    return SetDateTime(1899, 12, 30, nHour, nMin, nSec);
}

namespace {
// The shared gate of the getters: they give AFX_OLE_DATETIME_ERROR unless the status is valid and
// the number can be broken down. It has the same name as the type in afx_time, so the type is
// written qualified.
bool Fields(const COleDateTime& d, afx_time::Fields& f) {
    return d.m_status == COleDateTime::valid && Decompose(d.m_dt, f);
}
}  // namespace

int COleDateTime::GetYear() const noexcept {
    afx_time::Fields f;
    return Fields(*this, f) ? static_cast<int>(f.year) : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetMonth() const noexcept {
    afx_time::Fields f;
    return Fields(*this, f) ? f.month : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetDay() const noexcept {
    afx_time::Fields f;
    return Fields(*this, f) ? f.day : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetHour() const noexcept {
    afx_time::Fields f;
    return Fields(*this, f) ? f.hour : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetMinute() const noexcept {
    afx_time::Fields f;
    return Fields(*this, f) ? f.minute : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetSecond() const noexcept {
    afx_time::Fields f;
    return Fields(*this, f) ? f.second : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetDayOfWeek() const noexcept {
    afx_time::Fields f;
    // wday counts from 0 for Sunday, the result from 1.
    return Fields(*this, f) ? f.wday + 1 : AFX_OLE_DATETIME_ERROR;
}
int COleDateTime::GetDayOfYear() const noexcept {
    afx_time::Fields f;
    return Fields(*this, f) ? f.yday + 1 : AFX_OLE_DATETIME_ERROR;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept {
    afx_time::Fields f;
    // Rounding in Decompose can carry the last half second of 9999 into year 10000, which is
    // refused here.
    if (!Fields(*this, f) || f.year > 9999) return false;
    st.wYear = static_cast<WORD>(f.year);
    st.wMonth = static_cast<WORD>(f.month);
    st.wDayOfWeek = static_cast<WORD>(f.wday);
    st.wDay = static_cast<WORD>(f.day);
    st.wHour = static_cast<WORD>(f.hour);
    st.wMinute = static_cast<WORD>(f.minute);
    st.wSecond = static_cast<WORD>(f.second);
    // Decompose rounds to whole seconds, so there is no smaller part to report.
    st.wMilliseconds = 0;
    return true;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const noexcept {
    COleDateTime r;
    // Added on the linear scale, since raw values before day 0 don't add up: -1.25 plus half a day
    // is -0.75 + 0.5 = -0.25, stored as -1.75, or 1899-12-29 18:00. The raw sum of -0.75 would
    // mean another moment.
    r.m_dt = FromLinear(ToLinear(m_dt) + span.m_span);
    // Null is decided first, then an operand that isn't valid, then the range of the result, so a
    // valid date moved outside years 100-9999 becomes invalid.
    r.m_status = m_status == null || span.m_status == COleDateTimeSpan::null ? null
                 : m_status != valid || span.m_status != COleDateTimeSpan::valid || !InRange(r.m_dt)
                     ? invalid
                     : valid;
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const noexcept {
    return *this + -span;
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& span) noexcept {
    return *this = *this + span;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& span) noexcept {
    return *this = *this - span;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const noexcept {
    // The constructor already sets valid or invalid from the difference, so the status is replaced
    // below only when an operand isn't valid. From -1.25 to 0.25 is 0.25 + 0.75 = 1 day.
    COleDateTimeSpan r(ToLinear(m_dt) - ToLinear(date.m_dt));
    if (m_status == null || date.m_status == null) {
        r.m_status = COleDateTimeSpan::null;
    } else if (m_status != valid || date.m_status != valid) {
        r.m_status = COleDateTimeSpan::invalid;
    }
    return r;
}

bool COleDateTime::operator==(const COleDateTime& d) const noexcept {
    // On the linear scale -0.25 and 0.25 are the same moment and compare equal. The status has to
    // match too.
    return m_status == d.m_status && ToLinear(m_dt) == ToLinear(d.m_dt);
}
bool COleDateTime::operator!=(const COleDateTime& d) const noexcept { return !(*this == d); }
// The ordering operators use the linear scale because raw values run backwards within a day before
// day 0: -1.75 is 18:00 and -1.25 is 06:00 of the same day. They don't look at the status.
bool COleDateTime::operator<(const COleDateTime& d) const noexcept {
    return ToLinear(m_dt) < ToLinear(d.m_dt);
}
bool COleDateTime::operator>(const COleDateTime& d) const noexcept {
    return ToLinear(m_dt) > ToLinear(d.m_dt);
}
bool COleDateTime::operator<=(const COleDateTime& d) const noexcept {
    return ToLinear(m_dt) <= ToLinear(d.m_dt);
}
bool COleDateTime::operator>=(const COleDateTime& d) const noexcept {
    return ToLinear(m_dt) >= ToLinear(d.m_dt);
}

CString COleDateTime::Format(DWORD dwFlags, LCID /*lcid*/) const {
    if (m_status == null) return CString();
    afx_time::Fields f;
    bool day0 = false, midnight = false;
    if (m_status != valid || !Decompose(m_dt, f, &day0, &midnight)) {
        return CString(_T("Invalid DateTime"));
    }
    // Without flags a part is left out when it says nothing: 0.25 shows as 6:00:00 AM and 1.0 as
    // 12/31/1899. Each flag forces its own part and suppresses the other; with both set neither is
    // chosen, and the fallback below shows the time.
    bool showDate = !(dwFlags & VAR_TIMEVALUEONLY) && ((dwFlags & VAR_DATEVALUEONLY) || !day0);
    bool showTime = !(dwFlags & VAR_DATEVALUEONLY) && ((dwFlags & VAR_TIMEVALUEONLY) || !midnight);
    if (!showDate && !showTime) showTime = true;  // day 0 at midnight shows as a time
    char buf[64];
    std::string text;
    if (showDate) {
        // Month, day, year is a fixed order; the locale argument isn't used.
        std::snprintf(buf, sizeof buf, "%d/%d/%lld", f.month, f.day,
                      static_cast<long long>(f.year));
        text += buf;
    }
    if (showTime) {
        if (!text.empty()) text += ' ';
        int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour12, f.minute, f.second,
                      f.hour < 12 ? "AM" : "PM");
        text += buf;
    }
    return Ascii(text);
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const {
    if (m_status == null) return CString();
    afx_time::Fields f;
    if (m_status != valid || !Decompose(m_dt, f)) return CString(_T("Invalid DateTime"));
    // The zone in effect at that wall-clock time, for %z and %Z.
    int64_t instant;
    afx_time::Fields local;
    if (afx_time::LocalToSeconds(f.year, f.month, f.day, f.hour, f.minute, f.second, -1, instant) &&
        afx_time::LocalFields(instant, local)) {
        // Only the offset and the zone name are taken over. The clock fields stay as stored, even
        // for a time skipped by the zone, which would come back from the round trip an hour later.
        // If either conversion fails, the defaults of Fields remain.
        f.gmtoff = local.gmtoff;
        f.zone = local.zone;
    }
    return afx_time::FormatFields(lpszFormat, f);
}

// ---- ParseDateTime -----------------------------------------------------------------------

namespace {

// One piece of the input. Which members are filled depends on kind; the rest keep their defaults,
// so sep can be tested without looking at kind first.
struct Token {
    enum Kind { Number, Word, Separator } kind = Separator;
    int64_t value = 0;
    // Counts leading zeros too, so 0005 has four digits and isn't taken for a short year.
    int digits = 0;
    std::string word;  // lower case
    char sep = 0;
};

constexpr size_t kMaxTokens = 32;
constexpr size_t kMaxWord = 16;

bool Tokenize(LPCTSTR text, std::vector<Token>& out) {
    for (const TCHAR* p = text; *p;) {
        auto c = static_cast<unsigned>(*p);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++p;
            continue;
        }
        // Input with more tokens than the limit is refused, not cut short.
        if (out.size() >= kMaxTokens) return false;
        Token t;
        t.kind = Token::Separator;
        if (c >= '0' && c <= '9') {
            t.kind = Token::Number;
            for (; *p >= '0' && *p <= '9'; ++p) {
                // At most nine digits keeps the value within an int, so the later casts of hours,
                // months and days can't overflow.
                if (++t.digits > 9) return false;
                t.value = t.value * 10 + (*p - '0');
            }
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
            t.kind = Token::Word;
            // Stops at the first character that isn't a letter, without needing a blank: 10am
            // becomes a number and a word.
            for (;; ++p) {
                auto l = static_cast<unsigned>(*p) | 0x20;
                if (l < 'a' || l > 'z' || static_cast<unsigned>(*p) > 0x7F) break;
                if (t.word.size() >= kMaxWord) return false;
                t.word.push_back(static_cast<char>(l));
            }
        } else if (c == '/' || c == '-' || c == '.' || c == ':' || c == ',') {
            t.sep = static_cast<char>(c);
            ++p;
        } else {
            return false;
        }
        out.push_back(t);
    }
    return true;
}

// 1-12 for a month's name or its first three letters, else 0.
int MonthOf(const std::string& w) {
    static const char* const kNames[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    for (int i = 0; i < 12; ++i) {
        std::string name = kNames[i];
        // The full name or exactly three letters will do: sep and september match, sept doesn't.
        // The word has already been lowered by Tokenize.
        if (w == name || (w.size() == 3 && name.compare(0, 3, w) == 0)) return i + 1;
    }
    return 0;
}

// A weekday is accepted in a date but carries no information: ParseDateTime doesn't compare it
// with the day it finds.
bool IsWeekday(const std::string& w) {
    static const char* const kNames[] = {"sunday",   "monday", "tuesday", "wednesday",
                                         "thursday", "friday", "saturday"};
    for (const char* n : kNames) {
        std::string name = n;
        if (w == name || (w.size() == 3 && name.compare(0, 3, w) == 0)) return true;
    }
    return false;
}

// 0 for AM, 12 for PM, -1 for neither.
int Meridiem(const Token& t) {
    if (t.kind != Token::Word) return -1;
    // The result is added to the hour modulo 12, so 12 AM becomes 0, 12 PM becomes 12 and 3 PM
    // becomes 15.
    if (t.word == "am" || t.word == "a") return 0;
    if (t.word == "pm" || t.word == "p") return 12;
    return -1;
}

int64_t Year(const Token& t) {
    // More than two digits are taken as written. Shorter years fall in 1930-2029: 29 gives 2029
    // and 30 gives 1930.
    if (t.digits > 2) return t.value;
    return t.value < 30 ? 2000 + t.value : 1900 + t.value;
}

int CurrentYear() {
    afx_time::Fields now;
    if (!afx_time::LocalFields(static_cast<int64_t>(::time(nullptr)), now)) return 1970;
    return static_cast<int>(now.year);
}

}  // namespace

// Works in passes: the text is cut into tokens, the time is picked out and its tokens marked used,
// and what is left must form a date. The object is set to invalid at the start, so an early return
// leaves it so; only SetDateTime at the end makes it valid.
bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID /*lcid*/) noexcept {
    m_dt = 0;
    m_status = invalid;
    std::vector<Token> tokens;
    if (!lpszDate || !Tokenize(lpszDate, tokens) || tokens.empty()) return false;
    std::vector<bool> used(tokens.size(), false);

    // The time: h:mm[:ss] [AM|PM], or h AM|PM.
    bool haveTime = false;
    int hour = 0, minute = 0, second = 0;
    for (size_t i = 0; i < tokens.size() && !haveTime; ++i) {
        if (tokens[i].kind != Token::Number) continue;
        size_t j = i + 1;
        std::vector<int64_t> parts{tokens[i].value};
        // Takes up to two more numbers, each behind a colon. Afterwards j is the first token
        // beyond the time, where AM or PM may stand.
        while (parts.size() < 3 && j + 1 < tokens.size() && tokens[j].sep == ':' &&
               tokens[j + 1].kind == Token::Number) {
            parts.push_back(tokens[j + 1].value);
            j += 2;
        }
        int meridiem = j < tokens.size() ? Meridiem(tokens[j]) : -1;
        // A lone number without AM or PM belongs to the date. In 3/5/2024 10:30 the first three
        // numbers are passed over this way.
        if (parts.size() == 1 && meridiem < 0) continue;
        if (meridiem >= 0) {
            // With AM or PM the hour has to be 1-12, so 0 AM and 13 PM are refused.
            if (parts[0] < 1 || parts[0] > 12) return false;
            parts[0] = parts[0] % 12 + meridiem;
            used[j] = true;
        }
        // Minutes and seconds that weren't given become 0.
        parts.resize(3, 0);
        if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
        hour = static_cast<int>(parts[0]);
        minute = static_cast<int>(parts[1]);
        second = static_cast<int>(parts[2]);
        for (size_t k = i; k < j; ++k) used[k] = true;
        haveTime = true;
    }

    // The date from what is left.
    int month = 0;
    std::vector<const Token*> numbers;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (used[i]) continue;
        const Token& t = tokens[i];
        if (t.kind == Token::Number) {
            numbers.push_back(&t);
        } else if (t.kind == Token::Word) {
            int m = MonthOf(t.word);
            // A second month name fails this test, isn't a weekday either, and so makes the text
            // invalid.
            if (m && !month) {
                month = m;
            } else if (!IsWeekday(t.word)) {
                return false;
            }
        } else if (t.sep == ':') {
            return false;
        }
    }
    bool haveDate = month || !numbers.empty();
    int64_t year = 0, day = 0;
    if (month) {
        if (numbers.size() == 1) {
            day = numbers[0]->value;
            year = CurrentYear();
        } else if (numbers.size() == 2) {
            // Next to a month name, a number that can't be a day is the year: both March 5 2024
            // and 2024 March 5 work. Otherwise the day comes first.
            bool yearFirst = numbers[0]->digits > 2 || numbers[0]->value > 31;
            day = numbers[yearFirst ? 1 : 0]->value;
            year = Year(*numbers[yearFirst ? 0 : 1]);
        } else {
            return false;
        }
    } else if (numbers.size() == 3) {
        // A first number that is too long or too large for a month or day means year, month, day,
        // as in 2024-03-05. Otherwise the order is month, day, year, so 3/5/24 is 5 March 2024.
        if (numbers[0]->digits > 2 || numbers[0]->value > 31) {
            year = Year(*numbers[0]);
            month = static_cast<int>(numbers[1]->value);
            day = numbers[2]->value;
        } else {
            month = static_cast<int>(numbers[0]->value);
            day = numbers[1]->value;
            year = Year(*numbers[2]);
        }
    } else if (numbers.size() == 2 && numbers[0]->digits <= 2) {
        month = static_cast<int>(numbers[0]->value);
        day = numbers[1]->value;
        year = CurrentYear();
    } else if (!numbers.empty()) {
        return false;
    }
    if (!haveDate && !haveTime) return false;
    // A time without a date goes on day 0, as in SetTime. With VAR_TIMEVALUEONLY a date that was
    // read is replaced, though its tokens still had to make sense.
    if (!haveDate || (dwFlags & VAR_TIMEVALUEONLY)) {
        year = 1899;
        month = 12;
        day = 30;
    }
    if (dwFlags & VAR_DATEVALUEONLY) hour = minute = second = 0;
    // Only a coarse limit. Month 13 or 31 April is caught by SetDateTime, which returns 0 on
    // success, hence the comparison.
    if (year > 9999 || day > 31) return false;
    return SetDateTime(static_cast<int>(year), month, static_cast<int>(day), hour, minute,
                       second) == 0;
}
