// The run's log "Ostrid.log": the writer every action uses, and system texts of
// error codes. One run at a time: the state is the library's, unguarded.
#pragma once

#include <windows.h>

// The open log, or INVALID_HANDLE_VALUE; a start call sets it, UnLoad clears it.
HANDLE& OstridLogFile();
// Closes the open log; the close result, or -1 when none was open.
int CloseOstridLog();

// One line "day:month:year hour:minute:second : text\r\n" (no leading zeros),
// the text formatted printf-style; the line is cut at 1024 characters. Appended
// and flushed at once. 0 without a log, else the write's result.
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The system's message for the error code, or "Unexpected error (%d) has
// occurred!"; held in one library-wide buffer that the next call overwrites.
const char* GetErrorText(DWORD code);
