// The wizard log: one line per call, appended to "CorvaneWizmora.log" in the
// Windows folder (which the Wi-Fi library writes to as well) and sent to the
// debugger output, each line starting with the local time.
#pragma once

#include <afx.h>

// Formats at most 1024 characters; the formatted message is written as it is
// ("%" in an argument stays). An unwritable log file is skipped without a word.
void Log(LPCSTR format, ...) __attribute__((format(printf, 1, 2)));

// The log file's full path.
CString GetWizmoraLogPath();
