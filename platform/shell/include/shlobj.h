// The shell's special folders. Their Windows paths lie on the emulated drive C:
// of the machine root, laid out as the emulated Windows version lays them out
// ("Documents and Settings" before Vista, "Users" from Vista on).
//
// Where this layer departs from Windows: only the folders listed here are known
// (others give E_INVALIDARG); hToken is ignored (the current user always); the
// paths never come from the registry's "Shell Folders".
#pragma once

#include "shobjidl.h"
#include "win32/errors.h"
#include "win32/types.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_STARTUP 0x0007
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026

#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_NO_ALIAS 0x1000
#define CSIDL_FLAG_MASK 0xFF00

// SHGetFolderPath's dwFlags.
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// pszPath holds MAX_PATH characters. S_OK when the folder exists (or was made
// with CSIDL_FLAG_CREATE, or is not checked with CSIDL_FLAG_DONT_VERIFY); when it
// does not exist the path is still given and the answer is S_FALSE from the A
// form, E_FAIL from the W form, as on Windows.
WINBASEAPI HRESULT WINAPI SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags,
                                           LPSTR pszPath);
WINBASEAPI HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags,
                                           LPWSTR pszPath);
WINBASEAPI BOOL WINAPI SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
WINBASEAPI BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);

#ifdef UNICODE
#define SHGetFolderPath SHGetFolderPathW
#define SHGetSpecialFolderPath SHGetSpecialFolderPathW
#else
#define SHGetFolderPath SHGetFolderPathA
#define SHGetSpecialFolderPath SHGetSpecialFolderPathA
#endif
