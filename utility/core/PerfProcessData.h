// Reading the "Process" object of the system's performance data: the instances'
// names and process ids. The blob comes from another part of the system and is
// walked within its size: a length or an offset that points outside it ends the
// list there.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"
#include "TaskManager.h"

// Fills at most min(capacity, 255) records from the first object type of the blob
// (idCounter: the name index of the "ID Process" counter) and gives their number;
// 0 for a blob without the "PERF" signature.
BASEWERK_API int ReadPerfProcesses(const BYTE* data, size_t size, DWORD idCounter,
                                   _TASK_LIST* records, int capacity);
