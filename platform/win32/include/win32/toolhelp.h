// The tool-help snapshot of the machine's processes. The processes are those of
// the machine root: each program on the layer enters itself (id and program name)
// in the root when it starts, and a snapshot lists those that still run. The
// program name is the host program's file name, with ".exe" added when it has no
// such ending, as a Windows program's always has. Only TH32CS_SNAPPROCESS is kept;
// the entry's usage, heap, module, thread, parent and priority fields are 0.
// The functions are also found with GetProcAddress on "KERNEL32.DLL".
#pragma once

#include "win32/types.h"

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008

typedef struct tagPROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;

// A snapshot of the processes (flags without TH32CS_SNAPPROCESS: an empty one);
// INVALID_HANDLE_VALUE on failure. Closed with CloseHandle.
WINBASEAPI HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// The first (next) process of the snapshot; FALSE with ERROR_NO_MORE_FILES after
// the last, ERROR_BAD_LENGTH when dwSize is smaller than the entry.
WINBASEAPI BOOL WINAPI Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
WINBASEAPI BOOL WINAPI Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
