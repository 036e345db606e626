// The photo printers a run found on the spooler: a library-wide table of at most
// 50 printers by their driver's model name, and what the actions ask of each.
#pragma once

#include <windows.h>

// Each text of an entry: 79 characters and the terminating zero.
constexpr size_t kPrinterTextSize = 80;
constexpr int kMaxPrinters = 50;

// Refills the table from the spooler's local printers; 1, or 0 when they cannot
// be listed. A printer whose texts do not fit an entry, or one past the 50th, is
// left out and logged.
int ScanPrinters();
// The entry at the index (scanning first when the table is empty) into three
// buffers of kPrinterTextSize bytes; false past the end.
bool MyGetPrinter(int index, char* name, char* driver, char* port);
// 1 deleted, 0 failed, -1 kept because jobs are pending.
int MyDeletePrinter(const char* name);
// -1 when jobs are pending, else 0.
int MyGetPrinterJobs(const char* name);
