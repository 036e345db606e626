/*
 * Formats the arguments once, then sends the text widened to the trace and completes a missing
 * line feed only for the debugger.
 */
#include "TraceLine.h"

#include <Tracelor.h>

#include <cstdarg>

void TraceLine(LPCTSTR format, ...) {
    if (!format) return;
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    const CStringW wide(text);
    TracePrintfW("Basewerk", u"%s", wide.GetString());
    if (text.IsEmpty() || text[text.GetLength() - 1] != _T('\n')) text += _T("\n");
    OutputDebugString(text);
}
