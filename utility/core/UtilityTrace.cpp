// CUtility: the decorated line of the debug traces.
#include "Utility.h"

CString CUtility::Trace(LPCTSTR text, bool date, bool time) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    CString line;
    // The day and month are padded with a blank, not a zero: the zero flag gives way
    // to the precision, and the trace files have always been written so.
    if (date) line.AppendFormat(_T("%02.0d/%02.0d/%02.0d - "), now.wDay, now.wMonth, now.wYear);
    if (time)
        line.AppendFormat(_T("%02d:%02d:%02d:-%3d"), now.wHour, now.wMinute, now.wSecond,
                          now.wMilliseconds);
    if (date || time) line += _T(" : ");
    line += text ? text : _T("");
    line += _T("\r\n");
    return line;
}
