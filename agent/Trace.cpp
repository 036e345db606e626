#include "Trace.h"

#include <cstdarg>
#include <cstdio>

void Trace(LPCSTR format, ...) {
    // Most of the time nobody listens: the line is not worth formatting then.
    if (!format || !IsDebuggerPresent()) return;
    // Traces are short; a longer one is cut rather than allocated for.
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = _vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= sizeof line) line[sizeof line - 1] = '\0';
    OutputDebugStringA(line);
}
