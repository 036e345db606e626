// The name of a language by its identifier, as version information shows it.
#pragma once

#include "win32/types.h"

// The language's name as the system's locale data give it (LOCALE_SLANGUAGE,
// e.g. "English (United States)"); "Language Neutral" for a language the system
// does not know. Copies at most cchLang - 1 characters and a terminating zero;
// answers the number of characters copied (0 for no buffer or no room).
WINBASEAPI DWORD WINAPI VerLanguageNameA(DWORD wLang, LPSTR szLang, DWORD cchLang);
WINBASEAPI DWORD WINAPI VerLanguageNameW(DWORD wLang, LPWSTR szLang, DWORD cchLang);

#ifdef UNICODE
#define VerLanguageName VerLanguageNameW
#else
#define VerLanguageName VerLanguageNameA
#endif
