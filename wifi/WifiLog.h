// The library's log: one line per event, appended to the log file the wizard
// also writes ("CorvaneWizmora.log" in the Windows folder), each starting with
// "<Airbrack> " and ending with a line feed, and passed to the debug output.
#pragma once

#include <afx.h>

// The formatted line is written as plain text: "%" in an argument stays as it
// is. Nothing fails the caller; an unwritable log file is skipped.
void WifiLog(LPCSTR format, ...) __attribute__((format(printf, 1, 2)));

// The log file's path (the Windows folder's "CorvaneWizmora.log").
CString WifiLogPath();
