// Generic-text mappings: _T and the _tcs* helpers in the build's width. The wide
// build maps onto the WCHAR helpers of win32/text.h; the narrow build onto the C
// library and the multibyte helpers, so that characters of a double-byte ANSI
// code page stay whole where the helpers step, search or change case.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "win32/crt_files.h"
#include "win32/path_parts.h"
#include "win32/text.h"

#ifdef UNICODE
#ifndef _UNICODE
#define _UNICODE
#endif
#endif

// The extra step through __TEXT matters when x is itself a macro: it is expanded before __TEXT
// sees it, so a name defined as "a" arrives there as the literal and not as the name.
#define _T(x) __TEXT(x)
#define _TEXT(x) __TEXT(x)

#ifdef _UNICODE

// In this width the three character types are one and the same, so overloads that differ only by
// _TCHAR, _TUCHAR or _TSCHAR compile in the narrow build and collide here.
typedef WCHAR _TCHAR;
typedef WCHAR _TUCHAR;
typedef WCHAR _TSCHAR;
typedef int _TINT;
#define _TEOF WEOF

#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcsncat wcsncat
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcspbrk wcspbrk
#define _tcsspn wcsspn
#define _tcscspn wcscspn
#define _tcsupr _wcsupr
#define _tcslwr _wcslwr
#define _tcsdup _wcsdup
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstod wcstod
#define _ttoi _wtoi
#define _ttol _wtol
#define _itot _itow
#define _ltot _ltow
#define _ultot _ultow
#define _totupper towupper
#define _totlower towlower
#define _istspace iswspace
#define _istdigit iswdigit
#define _istalpha iswalpha
#define _istalnum iswalnum
#define _istxdigit iswxdigit
#define _stprintf _swprintf_win
#define _sntprintf _snwprintf
#define _vsntprintf _vsnwprintf
#define _vstprintf _vswprintf_win
#define _sctprintf _scwprintf
#define _vsctprintf _vscwprintf
#define _tsplitpath _wsplitpath
#define _tmakepath _wmakepath
#define _taccess _waccess
#define _trename _wrename
#define _tfopen _wfopen

#ifdef __cplusplus
// Steps one WCHAR without looking at it: a surrogate pair takes two steps, and a step from the
// terminator leaves the string.
inline WCHAR* _tcsinc(const WCHAR* p) { return const_cast<WCHAR*>(p + 1); }
inline WCHAR* _tcsdec(const WCHAR* start, const WCHAR* current) {
    // Null tells a backward loop that it has reached the start: from start + 2 the result is start
    // + 1, from start it is null.
    return current > start ? const_cast<WCHAR*>(current - 1) : nullptr;
}
inline unsigned int _tcsnextc(const WCHAR* p) { return *p; }
#endif

#else  // narrow

typedef char _TCHAR;
typedef unsigned char _TUCHAR;
typedef signed char _TSCHAR;
typedef int _TINT;
#define _TEOF EOF

// Counts bytes, so a double-byte character adds two; the result fits buffer sizes, not character
// counts.
#define _tcslen strlen
#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscat strcat
#define _tcsncat strncat
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcsnicmp _strnicmp
#define _tcsstr strstr
#define _tcspbrk strpbrk
#define _tcsspn strspn
#define _tcscspn strcspn
#define _tcsdup _strdup
#define _tcstol strtol
#define _tcstoul strtoul
#define _tcstod strtod
#define _ttoi atoi
#define _ttol atol
#define _itot _itoa
#define _ltot _ltoa
#define _ultot _ultoa
// Takes one byte as an int that must be EOF or 0 to 255. Where char is signed, byte 0xE9 would
// arrive as -23, so cast to _TUCHAR first; the same holds for the _ist* tests below.
#define _totupper toupper
#define _totlower tolower
#define _istspace isspace
#define _istdigit isdigit
#define _istalpha isalpha
#define _istalnum isalnum
#define _istxdigit isxdigit
#define _stprintf _sprintf_win
#define _sntprintf _snprintf
#define _vsntprintf _vsnprintf
#define _vstprintf _vsprintf_win
#define _sctprintf _scprintf
#define _vsctprintf _vscprintf
#define _tsplitpath _splitpath
#define _tmakepath _makepath
#define _taccess _access
#define _trename _rename_win
#define _tfopen _fopen_win
#define _stscanf sscanf

#ifdef __cplusplus
// Stepping, searching and case go by whole characters of the ANSI code page.
inline char* _tcsinc(const char* p) {
    // In code page 932 the bytes 0x83 0x5C are one character; p + 1 would land on 0x5C and read it
    // as a backslash.
    return reinterpret_cast<char*>(_mbsinc(reinterpret_cast<const unsigned char*>(p)));
}
// Needs start because the byte before current may be a trail byte, which only the text ahead of it
// can tell; start must lie on a character boundary.
inline char* _tcsdec(const char* start, const char* current) {
    return reinterpret_cast<char*>(_mbsdec(reinterpret_cast<const unsigned char*>(start),
                                           reinterpret_cast<const unsigned char*>(current)));
}
inline unsigned int _tcsnextc(const char* p) {
    // A double-byte character comes back as one value, lead byte high: 0x83 0x5C gives 0x835C.
    return _mbsnextc(reinterpret_cast<const unsigned char*>(p));
}
// Pass c in the form _tcsnextc returns. A negative char would widen to a huge value and match
// nothing, so cast it to _TUCHAR first.
inline char* _tcschr(const char* s, unsigned int c) {
    return reinterpret_cast<char*>(_mbschr(reinterpret_cast<const unsigned char*>(s), c));
}
inline char* _tcsrchr(const char* s, unsigned int c) {
    return reinterpret_cast<char*>(_mbsrchr(reinterpret_cast<const unsigned char*>(s), c));
}
// Changes the text in place, so s must be writable and never a string literal.
inline char* _tcsupr(char* s) {
    return reinterpret_cast<char*>(_mbsupr(reinterpret_cast<unsigned char*>(s)));
}
inline char* _tcslwr(char* s) {
    return reinterpret_cast<char*>(_mbslwr(reinterpret_cast<unsigned char*>(s)));
}
inline int _tcsicmp(const char* a, const char* b) {
    // Trail bytes that look like letters are not folded: 0x83 0x41 and 0x83 0x61 stay different
    // characters.
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a),
                    reinterpret_cast<const unsigned char*>(b));
}
#endif

#endif  // _UNICODE
