// The maker's trace library: each call names its module (8-bit text) and then
// formats its text printf-style with the Windows rules (see win32/text.h; %s takes
// a text of the function's own width). Calls give no result.
//
// Each call appends one line to the trace log of the machine root ("trace.log" in
// the root folder; see machine/Trace.h): the local time, the process and thread,
// the level (TRACE, ERROR, WARNING, DEBUG), the module and the text. Line ends at
// the end of the text are dropped; line breaks inside it continue the line,
// indented. With PLATFORM_TRACE_STDERR set in the environment the line is also
// written to standard error.
#pragma once

#include "win32/types.h"

WINBASEAPI void WINAPIV TracePrintfW(const char* module, const WCHAR* format, ...);
WINBASEAPI void WINAPIV ErrorPrintfW(const char* module, const WCHAR* format, ...);
WINBASEAPI void WINAPIV WarningPrintfW(const char* module, const WCHAR* format, ...);
WINBASEAPI void WINAPIV DebugPrintfW(const char* module, const WCHAR* format, ...);
WINBASEAPI void WINAPIV TracePrintfA(const char* module, const char* format, ...);
WINBASEAPI void WINAPIV ErrorPrintfA(const char* module, const char* format, ...);
