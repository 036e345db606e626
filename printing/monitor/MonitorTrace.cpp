#include "MonitorTrace.h"

#include <tchar.h>

#include <cstdarg>

void MonitorTrace(LPCTSTR pszFormat, ...) {
    if (pszFormat == nullptr) return;
    TCHAR szLine[MONITOR_TRACE_SIZE];
    va_list args;
    va_start(args, pszFormat);
    // A line that does not fit comes back unterminated: cut it at the buffer's end.
    int n = _vsntprintf(szLine, MONITOR_TRACE_SIZE - 1, pszFormat, args);
    va_end(args);
    if (n < 0) n = MONITOR_TRACE_SIZE - 1;
    szLine[n] = 0;
    OutputDebugString(szLine);
}
