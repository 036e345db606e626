// Nettrove's trace lines: formatted with the framework's string formatting and
// written to the debugger output.
#pragma once

#include <afx.h>

void NettroveTrace(LPCSTR format, ...) __attribute__((format(printf, 1, 2)));
