// The agent's trace printer: one formatted line to the debugger output. Traces
// have no other effect, so a failure to format or write one is ignored.
#pragma once

#include <windows.h>

void Trace(LPCSTR format, ...);
