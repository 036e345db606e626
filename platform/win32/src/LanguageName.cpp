/*
 * Answers both version-language calls by asking the locale API for the language's name, falling
 * back to a neutral text, and copying as much as fits into the caller's buffer.
 */
#include <algorithm>
#include <string>

#include "plat/Ansi.h"
#include "win32/errors.h"
#include "win32/language_name.h"
#include "win32/system.h"

namespace {

std::u16string NameOf(DWORD language) {
    WCHAR name[128] = {};
    const LCID locale = MAKELCID(static_cast<WORD>(language), SORT_DEFAULT);
    // The cast above would cut 0x10409 down to 0x0409, so a value over 0xFFFF takes the fallback
    // before any lookup.
    if (language > 0xFFFF || GetLocaleInfoW(locale, LOCALE_SLANGUAGE, name, 128) <= 0)
        return u"Language Neutral";
    return name;
}

template <class Char>
DWORD Copy(const std::basic_string<Char>& name, Char* out, DWORD size) {
    if (!out || size == 0) return 0;
    // One place is kept for the zero: with size 5, a longer name gives four characters and a
    // return of 4.
    const DWORD count = std::min<DWORD>(static_cast<DWORD>(name.size()), size - 1);
    std::copy_n(name.data(), count, out);
    out[count] = 0;
    SetLastError(ERROR_SUCCESS);
    return count;
}

}  // namespace

DWORD WINAPI VerLanguageNameA(DWORD language, LPSTR out, DWORD size) {
    return Copy(plat::WideToAnsi(NameOf(language)), out, size);
}

DWORD WINAPI VerLanguageNameW(DWORD language, LPWSTR out, DWORD size) {
    return Copy(NameOf(language), out, size);
}
