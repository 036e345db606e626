// Loading libraries by their Windows names, over dlopen.
//
// A name such as "Monvale.dll" or "C:\WINDOWS\system32\compstui.dll" is looked
// up by its file name without the ".dll", as "lib<name>.so" or "<name>.so",
// without regard to case, in: the folder of the running program, the folders in
// PLATFORM_LIBRARY_PATH (colon-separated), then the system's own search. A host
// path beginning with '/' is loaded as it is.
//
// The system's "kernel32.dll", "WINSPOOL.DRV" (the spooler's client side),
// "setupapi.dll", "newdev.dll", "difxapi.dll" and "iphlpapi.dll" are the layer
// itself: GetProcAddress on them answers the layer's calls by their Windows names.
// A root may mark one but the kernel's and the spooler's absent (setting
// "absentmodules", e.g. "newdev.dll,difxapi.dll": LoadLibrary fails with
// ERROR_MOD_NOT_FOUND) and take entry points away (setting "absententrypoints",
// e.g. "SetupCopyOEMInfA": GetProcAddress on the layer fails with
// ERROR_PROC_NOT_FOUND), as an older system lacks them.
//
// A library may export the attach entry
//     extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
// which runs with DLL_PROCESS_ATTACH once the library is loaded and its static
// objects are made, and with DLL_PROCESS_DETACH when it is unloaded, before its
// static objects are destroyed. A library the suite builds (see cmake/Suite.cmake)
// and a program links attaches while the program loads and detaches when the
// program ends; LoadLibrary of it adds a reference and runs nothing. Otherwise the
// library attaches when LoadLibrary first loads it (FALSE fails the load with
// ERROR_DLL_INIT_FAILED, after the detach) and detaches with the last FreeLibrary.
#pragma once

#include "win32/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

typedef BOOL(WINAPI* PDLL_ENTRY)(HINSTANCE, DWORD, LPVOID);

WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
WINBASEAPI HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Null: the running program. Otherwise a library this process has loaded.
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
// The module's Windows path: inside the machine root, its path there; a program
// or library outside it is shown in the program folder (the root's
// "programfolder" setting, default "C:\Program Files\Photo Suite") under its
// Windows name ("libStrovel.so" as "Strovel.dll", a program as "<name>.exe").
// A short buffer gets the truncated, terminated path, the result nSize and
// ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

#ifdef UNICODE
#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW
#define GetModuleFileName GetModuleFileNameW
#else
#define LoadLibrary LoadLibraryA
#define LoadLibraryEx LoadLibraryExA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA
#endif
