// Text in both widths: code pages, character tests and case, the lstr* helpers,
// the wcs*-style helpers on UTF-16 (WCHAR is char16_t, never the 32-bit wchar_t),
// and printf-style formatting that follows the Windows rules.
//
// Formatting rules (both widths): %s takes a text of the function's own width,
// %hs always narrow, %ls / %ws / %S always wide (%S is the other width), %c / %hc /
// %lc / %C likewise for one character; %d %i %u %x %X %o with h, l (32 bits),
// ll, I64 and I32 sizes (I and z pointer-sized); %e %E %f %g %G %a; %p as
// 16 upper-case hex digits; %n is refused; flags - + space # 0, width and
// precision, both also as *.  A null text argument prints "(null)".
#pragma once

#include <cstdarg>
#include <cstddef>
// The C library's wide-character headers come first, so that the std:: names they
// declare (std::wcstol, std::towupper, ...) keep meaning the wchar_t functions
// only, and taking their address stays unambiguous.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "win32/types.h"

// ---- code pages --------------------------------------------------------------
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// The ANSI and OEM code pages of the machine root (1252 and 437 unless the root
// says otherwise). Code pages available: 1252, 28591 (ISO-8859-1), 437, 932,
// 65001 (UTF-8).
WINBASEAPI UINT WINAPI GetACP(void);
WINBASEAPI UINT WINAPI GetOEMCP(void);
WINBASEAPI BOOL WINAPI IsValidCodePage(UINT CodePage);
// Windows' results: cbMultiByte / cchWideChar -1 converts through the terminator
// and counts it; an output size of 0 asks for the needed size; a too-small output
// fails with ERROR_INSUFFICIENT_BUFFER; a zero-length or null input fails with
// ERROR_INVALID_PARAMETER; with MB_ERR_INVALID_CHARS invalid input fails with
// ERROR_NO_UNICODE_TRANSLATION.
WINBASEAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                          int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
WINBASEAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                          int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                          LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
WINBASEAPI BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);

// ---- characters and case (ANSI functions follow the ANSI code page) -----------
WINBASEAPI LPSTR WINAPI CharUpperA(LPSTR lpsz);  // a value below 0x10000 is one character
WINBASEAPI LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
WINBASEAPI LPSTR WINAPI CharLowerA(LPSTR lpsz);
WINBASEAPI LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
WINBASEAPI DWORD WINAPI CharUpperBuffA(LPSTR lpsz, DWORD cchLength);
WINBASEAPI DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
WINBASEAPI DWORD WINAPI CharLowerBuffA(LPSTR lpsz, DWORD cchLength);
WINBASEAPI DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
WINBASEAPI LPSTR WINAPI CharNextA(LPCSTR lpsz);
WINBASEAPI LPWSTR WINAPI CharNextW(LPCWSTR lpsz);
WINBASEAPI LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent);
WINBASEAPI LPWSTR WINAPI CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent);
WINBASEAPI BOOL WINAPI IsCharAlphaA(CHAR ch);
WINBASEAPI BOOL WINAPI IsCharAlphaW(WCHAR ch);
WINBASEAPI BOOL WINAPI IsCharAlphaNumericA(CHAR ch);
WINBASEAPI BOOL WINAPI IsCharAlphaNumericW(WCHAR ch);
WINBASEAPI BOOL WINAPI IsCharUpperA(CHAR ch);
WINBASEAPI BOOL WINAPI IsCharUpperW(WCHAR ch);
WINBASEAPI BOOL WINAPI IsCharLowerA(CHAR ch);
WINBASEAPI BOOL WINAPI IsCharLowerW(WCHAR ch);

// ---- lstr* ---------------------------------------------------------------------
WINBASEAPI int WINAPI lstrlenA(LPCSTR lpString);  // 0 for null
WINBASEAPI int WINAPI lstrlenW(LPCWSTR lpString);
WINBASEAPI LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
// Copies at most iMaxLength - 1 characters and always terminates.
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
WINBASEAPI LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
// Word-sort comparisons as Windows' user locale gives them: negative, 0, positive.
WINBASEAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);

// ---- formatting ----------------------------------------------------------------
// wsprintf writes at most 1024 characters, terminator included (Windows' limit),
// and has no floating point: %e %f %g %a print their letter and take no argument.
// The result is the count written without the terminator.
WINBASEAPI int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
WINBASEAPI int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
WINBASEAPI int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);
WINBASEAPI int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);

// The C run-time's bounded forms with the Windows rules: at most count characters
// are written. Output shorter than count is terminated and its length returned;
// output of exactly count characters returns count without a terminator; longer
// output returns -1 (the buffer holds its first count characters, unterminated).
// A null buffer with count 0 returns the length the output needs.
WINBASEAPI int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
WINBASEAPI int _snprintf(char* buffer, size_t count, const char* format, ...);
WINBASEAPI int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
WINBASEAPI int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// Unbounded forms (callers size the buffer); the result is the count written.
WINBASEAPI int _vsprintf_win(char* buffer, const char* format, va_list args);
WINBASEAPI int _sprintf_win(char* buffer, const char* format, ...);
WINBASEAPI int _vswprintf_win(WCHAR* buffer, const WCHAR* format, va_list args);
WINBASEAPI int _swprintf_win(WCHAR* buffer, const WCHAR* format, ...);
// The count of characters the output would have (without the terminator).
WINBASEAPI int _vscprintf(const char* format, va_list args);
WINBASEAPI int _vscwprintf(const WCHAR* format, va_list args);
WINBASEAPI int _scprintf(const char* format, ...);
WINBASEAPI int _scwprintf(const WCHAR* format, ...);

#ifdef __cplusplus
// wcs*-style helpers on UTF-16. They are C++ overloads on WCHAR, beside (never
// instead of) the C library's functions on the 32-bit wchar_t. As in the C
// run-time's "C" locale, case folding (_wcsicmp, _wcsupr, towupper, ...) touches
// A-Z only, while the isw* tests know Unicode. wcstol / wcstoul / _wtoi work in
// 32 bits as Windows' long does (out-of-range values clamp and set ERANGE).
PLATFORM_API size_t wcslen(const WCHAR* s);
PLATFORM_API WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
PLATFORM_API WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n);
PLATFORM_API WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
PLATFORM_API WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n);
PLATFORM_API int wcscmp(const WCHAR* a, const WCHAR* b);
PLATFORM_API int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
PLATFORM_API int _wcsicmp(const WCHAR* a, const WCHAR* b);
PLATFORM_API int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
PLATFORM_API const WCHAR* wcschr(const WCHAR* s, WCHAR c);
PLATFORM_API WCHAR* wcschr(WCHAR* s, WCHAR c);
PLATFORM_API const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
PLATFORM_API WCHAR* wcsrchr(WCHAR* s, WCHAR c);
PLATFORM_API const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
PLATFORM_API WCHAR* wcsstr(WCHAR* s, const WCHAR* sub);
PLATFORM_API const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set);
PLATFORM_API WCHAR* wcspbrk(WCHAR* s, const WCHAR* set);
PLATFORM_API size_t wcsspn(const WCHAR* s, const WCHAR* set);
PLATFORM_API size_t wcscspn(const WCHAR* s, const WCHAR* set);
PLATFORM_API WCHAR* _wcsupr(WCHAR* s);
PLATFORM_API WCHAR* _wcslwr(WCHAR* s);
PLATFORM_API WCHAR* _wcsdup(const WCHAR* s);  // free() the result
PLATFORM_API long wcstol(const WCHAR* s, WCHAR** end, int base);
PLATFORM_API unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);
PLATFORM_API double wcstod(const WCHAR* s, WCHAR** end);
PLATFORM_API int _wtoi(const WCHAR* s);
PLATFORM_API long _wtol(const WCHAR* s);
PLATFORM_API WCHAR towupper(WCHAR c);
PLATFORM_API WCHAR towlower(WCHAR c);
PLATFORM_API int iswspace(WCHAR c);
PLATFORM_API int iswdigit(WCHAR c);
PLATFORM_API int iswalpha(WCHAR c);
PLATFORM_API int iswalnum(WCHAR c);
PLATFORM_API int iswxdigit(WCHAR c);
// 8-bit helpers of the C run-time that Linux lacks.
PLATFORM_API int _stricmp(const char* a, const char* b);
PLATFORM_API int _strnicmp(const char* a, const char* b, size_t n);
PLATFORM_API char* _strupr(char* s);
PLATFORM_API char* _strlwr(char* s);
PLATFORM_API char* _strdup(const char* s);  // free() the result
PLATFORM_API char* _itoa(int value, char* buffer, int radix);
PLATFORM_API char* _ltoa(long value, char* buffer, int radix);
PLATFORM_API char* _ultoa(unsigned long value, char* buffer, int radix);
PLATFORM_API WCHAR* _itow(int value, WCHAR* buffer, int radix);
PLATFORM_API WCHAR* _ltow(long value, WCHAR* buffer, int radix);
PLATFORM_API WCHAR* _ultow(unsigned long value, WCHAR* buffer, int radix);
// Multibyte helpers: characters of the ANSI code page, a double-byte character
// being one unit (lead byte << 8 | trail byte); case folding touches A-Z only.
PLATFORM_API unsigned char* _mbsinc(const unsigned char* p);
PLATFORM_API unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
PLATFORM_API unsigned int _mbsnextc(const unsigned char* p);
PLATFORM_API unsigned char* _mbschr(const unsigned char* s, unsigned int c);
PLATFORM_API unsigned char* _mbsrchr(const unsigned char* s, unsigned int c);
PLATFORM_API unsigned char* _mbsupr(unsigned char* s);
PLATFORM_API unsigned char* _mbslwr(unsigned char* s);
PLATFORM_API int _mbsicmp(const unsigned char* a, const unsigned char* b);
#endif

#ifdef UNICODE
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
#define CharUpper CharUpperW
#define CharLower CharLowerW
#define CharUpperBuff CharUpperBuffW
#define CharLowerBuff CharLowerBuffW
#define CharNext CharNextW
#define CharPrev CharPrevW
#define IsCharAlpha IsCharAlphaW
#define IsCharAlphaNumeric IsCharAlphaNumericW
#define IsCharUpper IsCharUpperW
#define IsCharLower IsCharLowerW
#else
#define lstrlen lstrlenA
#define lstrcpy lstrcpyA
#define lstrcpyn lstrcpynA
#define lstrcat lstrcatA
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA
#define wsprintf wsprintfA
#define wvsprintf wvsprintfA
#define CharUpper CharUpperA
#define CharLower CharLowerA
#define CharUpperBuff CharUpperBuffA
#define CharLowerBuff CharLowerBuffA
#define CharNext CharNextA
#define CharPrev CharPrevA
#define IsCharAlpha IsCharAlphaA
#define IsCharAlphaNumeric IsCharAlphaNumericA
#define IsCharUpper IsCharUpperA
#define IsCharLower IsCharLowerA
#endif
