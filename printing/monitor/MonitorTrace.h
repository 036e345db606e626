// The monitor's trace: printf-style lines to the debugger output. The monitor writes
// no log file of its own; whoever wants its story attaches to the debugger output.
#pragma once

#include <windows.h>

// Formats into a buffer of MONITOR_TRACE_SIZE characters; longer lines are cut.
constexpr int MONITOR_TRACE_SIZE = 1024;
void MonitorTrace(LPCTSTR pszFormat, ...);
