// CTime, CTimeSpan, COleDateTime and COleDateTimeSpan in archives.
#include <afx.h>

// The cast fixes the stored width at 64 bits, whatever type GetTime returns, so that operator>>
// can read back exactly one LONGLONG.
CArchive& AFXAPI operator<<(CArchive& ar, CTime time) {
    return ar << static_cast<LONGLONG>(time.GetTime());
}

CArchive& AFXAPI operator>>(CArchive& ar, CTime& rtime) {
    LONGLONG value = 0;
    ar >> value;
    rtime = CTime(value);
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan span) {
    // A span is stored like a CTime, as a bare count of seconds with no tag, so the reader has to
    // know which type comes next.
    return ar << static_cast<LONGLONG>(span.GetTimeSpan());
}

CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& rspan) {
    LONGLONG value = 0;
    ar >> value;
    rspan = CTimeSpan(value);
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime date) {
    // Status first, then the number: operator>> reads them in this order.
    ar << static_cast<LONG>(date.m_status);
    return ar << date.m_dt;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& rdate) {
    LONG status = 0;
    ar >> status;
    ar >> rdate.m_dt;
    // A stored status outside the known ones comes back invalid.
    rdate.m_status = status >= COleDateTime::error && status <= COleDateTime::null
                         ? static_cast<COleDateTime::DateTimeStatus>(status)
                         : COleDateTime::invalid;
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTimeSpan span) {
    ar << static_cast<LONG>(span.m_status);
    return ar << span.m_span;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& rspan) {
    LONG status = 0;
    ar >> status;
    ar >> rspan.m_span;
    // The accepted range starts at valid here, not at error as for COleDateTime. The number is
    // checked before the cast, so m_status can't take a value outside the range.
    rspan.m_status = status >= COleDateTimeSpan::valid && status <= COleDateTimeSpan::null
                         ? static_cast<COleDateTimeSpan::DateTimeSpanStatus>(status)
                         : COleDateTimeSpan::invalid;
    return ar;
}
