// Tests of the Windows family and version the process runs on, over one cached
// copy of the system's extended version record. Not a library interface: each
// deliverable compiles OSVersionInfo.cpp into itself and keeps its own record, in
// its own text width.
#pragma once

#include <windows.h>

#include "BasewerkApi.h"

// Reads the system's version into the module's record: the extended form first,
// the short form when the system refuses it (the 9x family). 1 when either read
// worked, 0 when both failed. A record that is already filled is kept as it is.
BASEWERK_API BOOL ReadOSVersionInfo();

// Each test reads the record on first use (again after a failed read) and is 1
// when the process runs on:
BASEWERK_API BOOL IsWin2000OrLater();  // the NT family, major version 5 or later
BASEWERK_API BOOL IsWinXPOrLater();    // the NT family, 5.1 or later
BASEWERK_API BOOL IsWin98();           // 4.10 of the 9x family
BASEWERK_API BOOL IsWinMe();           // 4.90 of the 9x family
BASEWERK_API BOOL IsWin2000();         // 5.0 of the NT family

// The filled record, for a deliverable's own tests over the same record (reads it
// first when needed); null when the system could not be asked.
BASEWERK_API const OSVERSIONINFOEX* CachedOSVersionInfo();

// For tests only: forgets the record, so the next test reads the system again, and
// tells how often the record has been filled since the last reset.
BASEWERK_API void ResetOSVersionInfo();
BASEWERK_API LONG OSVersionInfoFills();
