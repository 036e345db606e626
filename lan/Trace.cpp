/*
 * Turns a printf-style call into one string for the debugger.
 */
#include "Trace.h"

#include <cstdarg>

void NettroveTrace(LPCSTR format, ...) {
    CString line;
    va_list args;
    va_start(args, format);
    line.FormatV(format, args);
    va_end(args);
    ::OutputDebugStringA(line);
}
