// Private profile (INI) files: "[section]" lines and "key=value" entries of ANSI
// text, sections and keys matched without regard to case. A file named without a
// path (no '\', '/' or ':') lives in the Windows folder; a null file name is
// "win.ini" there.
#pragma once

#include "win32/types.h"

// Copies the value of lpKeyName in lpAppName (blanks around it dropped, one pair
// of matching quotes removed) into the buffer, or lpDefault (null: empty) without
// its trailing blanks when the file, the section or the key is missing; that sets
// the last error to ERROR_FILE_NOT_FOUND. The result is the count of characters
// copied without the terminator; a text that does not fit is cut to nSize - 1
// characters and terminated, and the result is nSize - 1.
// lpAppName null: the names of all sections; lpKeyName null: the keys of the
// section; each name terminated, the list ending with a second terminator. A list
// that does not fit is cut, ends with two terminators, and the result is nSize - 2.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                 LPCSTR lpDefault, LPSTR lpReturnedString,
                                                 DWORD nSize, LPCSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                 LPCWSTR lpDefault, LPWSTR lpReturnedString,
                                                 DWORD nSize, LPCWSTR lpFileName);
// The key's value as an integer (decimal, or hexadecimal after "0x", read up to
// the first other character; a value that is not a number reads as 0, a negative
// one as 0), or nDefault when the file, the section or the key is missing.
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                             LPCSTR lpFileName);
WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                             LPCWSTR lpFileName);
// Sets the key in the section, creating the file, the section and the key as
// needed; lpKeyName null removes the section, lpString null the key; the file's
// other lines stay as they were. lpAppName null fails with ERROR_INVALID_PARAMETER,
// except that all three null asks to write cached changes (there is no cache) and
// gives FALSE, as Windows does.
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                  LPCSTR lpString, LPCSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                  LPCWSTR lpString, LPCWSTR lpFileName);

#ifdef UNICODE
#define GetPrivateProfileString GetPrivateProfileStringW
#define GetPrivateProfileInt GetPrivateProfileIntW
#define WritePrivateProfileString WritePrivateProfileStringW
#else
#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
#endif
