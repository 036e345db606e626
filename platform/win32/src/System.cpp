/*
 * Answers programs' questions about the emulated Windows: its version, its languages and locales,
 * environment variables, and the computer and user names. Version and locale answers come from two
 * constant tables, with settings choosing the row; names come from settings with built-in
 * defaults. The A and W entry points share one templated body for each question, and text answers
 * go out through plat::CopyOutOrNeed, whose result tells a fit from a buffer that is too small.
 * State changed at run time is the locale of each thread and a map of environment overrides
 * guarded by a mutex, which is looked at before the defaults and the host's environment.
 */
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/system.h"
#include "win32/text.h"

namespace {

// The key must be lower case, because CurrentVersion lowers the setting before it compares. The
// service pack stands here twice, as text in csd and as a number in spMajor; neither is derived
// from the other, so change them together.
struct VersionRow {
    const char* key;
    DWORD major, minor, build, platform;
    const char* csd;
    WORD spMajor;
};

// What each emulated system answers. The 9x family packs major and minor into the
// high word of the build number, as those systems did.
const VersionRow kVersions[] = {
    {"95", 4, 0, 0x04000000 | 950, VER_PLATFORM_WIN32_WINDOWS, "", 0},
    {"98", 4, 10, 0x040A0000 | 1998, VER_PLATFORM_WIN32_WINDOWS, "", 0},
    {"me", 4, 90, 0x045A0000 | 3000, VER_PLATFORM_WIN32_WINDOWS, "", 0},
    {"nt4", 4, 0, 1381, VER_PLATFORM_WIN32_NT, "Service Pack 6", 6},
    {"2000", 5, 0, 2195, VER_PLATFORM_WIN32_NT, "Service Pack 4", 4},
    {"xp", 5, 1, 2600, VER_PLATFORM_WIN32_NT, "", 0},
    {"xpsp2", 5, 1, 2600, VER_PLATFORM_WIN32_NT, "Service Pack 2", 2},
    {"vista", 6, 0, 6000, VER_PLATFORM_WIN32_NT, "", 0},
    // Systems the suite knows no code for: a server of the NT family, and the
    // 32-bit extension of 16-bit Windows.
    {"2003", 5, 2, 3790, VER_PLATFORM_WIN32_NT, "Service Pack 1", 1},
    {"win32s", 3, 10, 0, VER_PLATFORM_WIN32s, "", 0},
};

// Picks the row named by the "version" setting, ignoring case. A name without a row is no error:
// it gets the same row as a setting that is missing.
const VersionRow& CurrentVersion() {
    std::string key = plat::GetSetting("version", "xpsp2");
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a plain char above 0x7F can be.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const VersionRow& row : kVersions)
        if (key == row.key) return row;
    // Counted from 0 this is the "xpsp2" row, the same as the default above. A row inserted before
    // it shifts the index, so adjust both together.
    return kVersions[6];
}

// Fills the fields that the plain and the extended record share. The caller states which record it
// passed through dwOSVersionInfoSize, and any size but these two is refused before anything is
// written. The size field itself is left alone, since FillVersionEx reads it afterwards.
template <class Info, class Char>
BOOL FillVersion(Info* info, size_t plainSize, size_t exSize) {
    if (!info) return plat::FailWith(ERROR_INVALID_PARAMETER);
    DWORD size = info->dwOSVersionInfoSize;
    if (size != plainSize && size != exSize) return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    const VersionRow& v = CurrentVersion();
    // The extended record came with NT 4 SP6 and 2000; the 9x family refuses it.
    if (size == exSize && v.platform != VER_PLATFORM_WIN32_NT)
        return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platform;
    // Clearing the whole array first also supplies the terminator: the loop stops after 127
    // characters at the latest, so the last of the 128 stays zero.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    for (size_t i = 0; v.csd[i] && i < 127; ++i)
        info->szCSDVersion[i] = static_cast<Char>(v.csd[i]);
    return TRUE;
}

// Runs after FillVersion has succeeded. The pointer may really be to a plain record, so the size
// is tested first: the fields written below lie beyond the end of that one.
template <class InfoEx>
void FillVersionEx(InfoEx* info) {
    if (info->dwOSVersionInfoSize != sizeof(InfoEx)) return;
    const VersionRow& v = CurrentVersion();
    info->wServicePackMajor = v.spMajor;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = v.platform == VER_PLATFORM_WIN32_NT ? VER_NT_WORKSTATION : 0;
    info->wReserved = 0;
}

}  // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    if (!FillVersion<OSVERSIONINFOA, CHAR>(info, sizeof(OSVERSIONINFOA), sizeof(OSVERSIONINFOEXA)))
        return FALSE;
    FillVersionEx(reinterpret_cast<OSVERSIONINFOEXA*>(info));
    return TRUE;
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
    if (!FillVersion<OSVERSIONINFOW, WCHAR>(info, sizeof(OSVERSIONINFOW), sizeof(OSVERSIONINFOEXW)))
        return FALSE;
    FillVersionEx(reinterpret_cast<OSVERSIONINFOEXW*>(info));
    return TRUE;
}

// Packs major into the lowest byte, minor into the next and, for NT, the build into the high word.
// For "xpsp2" that is 5, 1 and 2600 (0x0A28), giving 0x0A280105; "95" gives 0xC0000004 and
// "win32s" 0x80000A03.
DWORD WINAPI GetVersion(void) {
    const VersionRow& v = CurrentVersion();
    DWORD low = (v.minor << 8) | v.major;
    // The mask keeps the build out of the top bit, which is set only for systems outside the NT
    // family.
    if (v.platform == VER_PLATFORM_WIN32_NT) return ((v.build & 0x7FFF) << 16) | low;
    if (v.platform == VER_PLATFORM_WIN32s) return 0x80000000u | low;
    return 0xC0000000u | low;  // the 9x family reserves the rest of the high word
}

// ---- languages -----------------------------------------------------------------
namespace {

// The plain char texts are widened byte by byte by Latin, so they must be Latin-1, as "\xa0" (a
// no-break space) is. A name outside that range needs char16_t, as native has.
struct LocaleRow {
    LANGID id;
    const char* english;  // LOCALE_SENGLANGUAGE
    const char* abbrev;   // LOCALE_SABBREVLANGNAME
    const char16_t* native;
    const char* iso639;
    const char* iso3166;
    const char* country;
    UINT ansiCodePage;
    UINT oemCodePage;
    const char* decimal;
    const char* thousand;
    int measure;  // 0 metric, 1 US
};

// Ids must be unique, as FindLocale takes the first match. Spanish has two rows that differ in id
// and abbreviation only. A language without a row can still be reported as the default, but
// GetLocaleInfo, SetThreadLocale and IsValidLocale then refuse it.
const LocaleRow kLocales[] = {
    {0x0409, "English", "ENU", u"English", "en", "US", "United States", 1252, 437, ".", ",", 1},
    {0x0809, "English", "ENG", u"English", "en", "GB", "United Kingdom", 1252, 850, ".", ",", 0},
    {0x040C, "French", "FRA", u"fran\u00e7ais", "fr", "FR", "France", 1252, 850, ",", "\xa0", 0},
    {0x0407, "German", "DEU", u"Deutsch", "de", "DE", "Germany", 1252, 850, ",", ".", 0},
    {0x0410, "Italian", "ITA", u"italiano", "it", "IT", "Italy", 1252, 850, ",", ".", 0},
    {0x0C0A, "Spanish", "ESN", u"espa\u00f1ol", "es", "ES", "Spain", 1252, 850, ",", ".", 0},
    {0x040A, "Spanish", "ESP", u"espa\u00f1ol", "es", "ES", "Spain", 1252, 850, ",", ".", 0},
    {0x0413, "Dutch", "NLD", u"Nederlands", "nl", "NL", "Netherlands", 1252, 850, ",", ".", 0},
    {0x0816, "Portuguese", "PTG", u"portugu\u00eas", "pt", "PT", "Portugal", 1252, 850, ",", ".",
     0},
    {0x0416, "Portuguese", "PTB", u"Portugu\u00eas", "pt", "BR", "Brazil", 1252, 850, ",", ".", 0},
    {0x041D, "Swedish", "SVE", u"svenska", "sv", "SE", "Sweden", 1252, 850, ",", "\xa0", 0},
    {0x0406, "Danish", "DAN", u"dansk", "da", "DK", "Denmark", 1252, 850, ",", ".", 0},
    {0x0414, "Norwegian", "NOR", u"norsk", "nb", "NO", "Norway", 1252, 850, ",", "\xa0", 0},
    {0x040B, "Finnish", "FIN", u"suomi", "fi", "FI", "Finland", 1252, 850, ",", "\xa0", 0},
    {0x0411, "Japanese", "JPN", u"\u65e5\u672c\u8a9e", "ja", "JP", "Japan", 932, 932, ".", ",", 0},
    {0x0804, "Chinese", "CHS", u"\u4e2d\u6587", "zh", "CN", "People's Republic of China", 936, 936,
     ".", ",", 0},
    {0x0404, "Chinese", "CHT", u"\u4e2d\u6587", "zh", "TW", "Taiwan", 950, 950, ".", ",", 0},
    {0x0412, "Korean", "KOR", u"\ud55c\uad6d\uc5b4", "ko", "KR", "Korea", 949, 949, ".", ",", 0},
    {0x0408, "Greek", "ELL", u"\u03b5\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", "el", "GR",
     "Greece", 1253, 737, ",", ".", 0},
    {0x041F, "Turkish", "TRK", u"T\u00fcrk\u00e7e", "tr", "TR", "Turkey", 1254, 857, ",", ".", 0},
    {0x0419, "Russian", "RUS", u"\u0440\u0443\u0441\u0441\u043a\u0438\u0439", "ru", "RU", "Russia",
     1251, 866, ",", "\xa0", 0},
    {0x0415, "Polish", "PLK", u"polski", "pl", "PL", "Poland", 1250, 852, ",", "\xa0", 0},
    {0x0405, "Czech", "CSY", u"\u010de\u0161tina", "cs", "CZ", "Czech Republic", 1250, 852, ",",
     "\xa0", 0},
    {0x040E, "Hungarian", "HUN", u"magyar", "hu", "HU", "Hungary", 1250, 852, ",", "\xa0", 0},
};

// Zero means that the thread has set no locale, and GetThreadLocale then answers the user's
// default. Setting 0 goes back to that state.
thread_local LCID t_threadLocale = 0;

LANGID UserLang() { return static_cast<LANGID>(plat::GetSettingNumber("langid", 0x0409)); }
// Falls back to the user's language, so setting "langid" alone to 0x0407 makes both German.
LANGID SystemLang() { return static_cast<LANGID>(plat::GetSettingNumber("syslangid", UserLang())); }

// Turns the placeholders for the user's and the system's default into real languages. The sort
// order in the upper bits is dropped: 0x00010407 gives 0x0407.
LANGID ResolveLocale(LCID lcid) {
    LANGID lang = LANGIDFROMLCID(lcid);
    if (lang == LANG_USER_DEFAULT || lcid == 0) return UserLang();
    if (lang == LANG_SYSTEM_DEFAULT) return SystemLang();
    return lang;
}

// Matches the whole id, without falling back to the primary language: 0x0C07 (German, Austria)
// does not find the 0x0407 row. Callers must handle null.
const LocaleRow* FindLocale(LANGID lang) {
    for (const LocaleRow& row : kLocales)
        if (row.id == lang) return &row;
    return nullptr;
}

// Without the step through unsigned char, "\xa0" would be sign-extended to 0xFFA0 where char is
// signed.
std::u16string Latin(const char* s) {
    std::u16string out;
    for (; *s; ++s) out += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return out;
}

// The answer for one LCTYPE, or false when the type is not one we know.
bool LocaleText(const LocaleRow& row, DWORD type, std::u16string& out) {
    char buf[16];
    switch (type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER)) {
        case LOCALE_ILANGUAGE:
            // Four hex digits without a prefix, such as "0409".
            snprintf(buf, sizeof buf, "%04x", row.id);
            out = Latin(buf);
            return true;
        // Built from two columns, for example "English (United States)".
        case LOCALE_SLANGUAGE:
            out = Latin(row.english) + u" (" + Latin(row.country) + u")";
            return true;
        case LOCALE_SENGLANGUAGE:
            out = Latin(row.english);
            return true;
        case LOCALE_SABBREVLANGNAME:
            out = Latin(row.abbrev);
            return true;
        case LOCALE_SNATIVELANGNAME:
            out = row.native;
            return true;
        case LOCALE_SISO639LANGNAME:
            out = Latin(row.iso639);
            return true;
        case LOCALE_SISO3166CTRYNAME:
            out = Latin(row.iso3166);
            return true;
        case LOCALE_SENGCOUNTRY:
            out = Latin(row.country);
            return true;
        case LOCALE_IDEFAULTANSICODEPAGE:
            out = Latin(std::to_string(row.ansiCodePage).c_str());
            return true;
        // This type asks for the OEM code page, unlike the ANSI one above: for 0x0409 the answers
        // are "437" and "1252".
        case LOCALE_IDEFAULTCODEPAGE:
            out = Latin(std::to_string(row.oemCodePage).c_str());
            return true;
        case LOCALE_SDECIMAL:
            out = Latin(row.decimal);
            return true;
        case LOCALE_STHOUSAND:
            out = Latin(row.thousand);
            return true;
        case LOCALE_IMEASURE:
            out = row.measure ? u"1" : u"0";
            return true;
        default:
            return false;
    }
}

// Shared body of GetLocaleInfo: the text, or 0 with the last error set.
template <class Char>
int LocaleInfo(LCID lcid, DWORD type, Char* data, int cch) {
    // A null buffer is accepted only with cch 0, which asks for the size.
    if (cch < 0 || (cch > 0 && !data)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    const LocaleRow* row = FindLocale(ResolveLocale(lcid));
    if (!row) return plat::FailWith(ERROR_INVALID_PARAMETER);
    std::u16string text;
    if (!LocaleText(*row, type, text)) return plat::FailWith(ERROR_INVALID_FLAGS);
    // On a fit r is the length without the terminator, so it is below cch; otherwise it is the
    // size needed. For "ENU", cch 4 gives r = 3 and the answer 4, cch 3 gives r = 4 and fails, and
    // cch 0 answers 4.
    DWORD r = plat::CopyOutOrNeed(text, data, static_cast<DWORD>(cch));
    if (cch == 0) return static_cast<int>(r);  // the size needed, terminator included
    if (r >= static_cast<DWORD>(cch)) return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(r + 1);
}

}  // namespace

LANGID WINAPI GetUserDefaultLangID(void) { return UserLang(); }
LANGID WINAPI GetSystemDefaultLangID(void) { return SystemLang(); }
LANGID WINAPI GetUserDefaultUILanguage(void) { return UserLang(); }
LANGID WINAPI GetSystemDefaultUILanguage(void) { return SystemLang(); }
LCID WINAPI GetUserDefaultLCID(void) { return MAKELCID(UserLang(), SORT_DEFAULT); }
LCID WINAPI GetSystemDefaultLCID(void) { return MAKELCID(SystemLang(), SORT_DEFAULT); }
LCID WINAPI GetThreadLocale(void) { return t_threadLocale ? t_threadLocale : GetUserDefaultLCID(); }
BOOL WINAPI SetThreadLocale(LCID locale) {
    // The check is made on the resolved language, so 0 and the default placeholders are accepted
    // as long as the language they stand for has a row.
    if (!FindLocale(ResolveLocale(locale))) return plat::FailWith(ERROR_INVALID_PARAMETER);
    t_threadLocale = locale;
    return TRUE;
}
// The flags are ignored: a locale counts as valid when it has a row.
BOOL WINAPI IsValidLocale(LCID locale, DWORD) {
    return FindLocale(ResolveLocale(locale)) != nullptr;
}

int WINAPI GetLocaleInfoA(LCID locale, DWORD type, LPSTR data, int cch) {
    return LocaleInfo(locale, type, data, cch);
}
int WINAPI GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int cch) {
    return LocaleInfo(locale, type, data, cch);
}

// ---- environment and names -------------------------------------------------------
namespace {

// Makes variable names compare without case. Only a to z are changed, so accented letters that
// differ in case stay different names.
std::u16string Fold(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return out;
}

// In each pair the bool is true while the variable is set and false once it was deleted. Deleted
// names keep their entry, because LookupVariable must be able to tell them from names never
// touched. Hold the lock for every access to the map.
struct Environment {
    std::mutex lock;
    // Variables set by this process, by folded name: value (nullopt = deleted).
    std::map<std::u16string, std::pair<std::u16string, bool>> overrides;
};

// Never freed, so it can still be used while static objects are being destroyed at exit.
Environment& Env() {
    static Environment* env = new Environment;
    return *env;
}

// Windows' own variables, as the machine root's Windows sees them.
bool WindowsDefault(const std::u16string& folded, std::u16string& value) {
    // Names must be upper case, since they are compared with a folded name. A null value marks a
    // name that has its own branch below.
    static const std::pair<const char16_t*, const char16_t*> kDefaults[] = {
        {u"SYSTEMROOT", u"C:\\WINDOWS"},
        {u"WINDIR", u"C:\\WINDOWS"},
        {u"SYSTEMDRIVE", u"C:"},
        {u"TEMP", u"C:\\WINDOWS\\TEMP"},
        {u"TMP", u"C:\\WINDOWS\\TEMP"},
        {u"PROGRAMFILES", u"C:\\Program Files"},
        {u"COMMONPROGRAMFILES", u"C:\\Program Files\\Common Files"},
        {u"USERPROFILE", u"C:\\Documents and Settings\\User"},
        {u"ALLUSERSPROFILE", u"C:\\Documents and Settings\\All Users"},
        {u"APPDATA", u"C:\\Documents and Settings\\User\\Application Data"},
        {u"OS", u"Windows_NT"},
        {u"COMPUTERNAME", nullptr},
        {u"USERNAME", nullptr},
    };
    for (auto& [name, dflt] : kDefaults) {
        if (folded != name) continue;
        std::string setting = "env." + plat::Utf16ToUtf8(name);
        // A setting such as "env.TEMP" wins over the table. An empty one counts as not set.
        std::string over = plat::GetSetting(setting, "");
        if (!over.empty()) {
            value = plat::Utf8ToUtf16(over);
        } else if (folded == u"COMPUTERNAME") {
            value = plat::Utf8ToUtf16(plat::GetSetting("computername", "PHOTO-PC"));
        } else if (folded == u"USERNAME") {
            value = plat::Utf8ToUtf16(plat::GetSetting("username", "User"));
        } else {
            // The rows with null never get here; a new one needs a branch above, as a string must
            // not be assigned from null.
            value = dflt;
        }
        return true;
    }
    return false;
}

// Looks in three places, and the first that knows the name decides: this process's overrides,
// Windows' own variables, then the host's environment.
bool LookupVariable(std::u16string_view name, std::u16string& value) {
    std::u16string folded = Fold(name);
    {
        Environment& env = Env();
        std::lock_guard<std::mutex> guard(env.lock);
        auto it = env.overrides.find(folded);
        if (it != env.overrides.end()) {
            value = it->second.first;
            // False for a deleted variable, and the search ends here, so that a default or a host
            // variable of the same name does not show through again.
            return it->second.second;
        }
    }
    if (WindowsDefault(folded, value)) return true;
    std::string narrow = plat::Utf16ToUtf8(name);
    // The host is asked for the name as the caller spelled it, not for the folded one, because
    // host names are case-sensitive.
    if (const char* host = std::getenv(narrow.c_str())) {
        value = plat::Utf8ToUtf16(host);
        return true;
    }
    return false;
}

// Replaces each %name% that is set: "%OS%-x" becomes "Windows_NT-x". Inserted values are not
// scanned again, so a value that contains its own name cannot cause a loop.
std::u16string Expand(std::u16string_view src) {
    std::u16string out;
    size_t i = 0;
    while (i < src.size()) {
        if (src[i] == u'%') {
            size_t end = src.find(u'%', i + 1);
            std::u16string value;
            // "%%" encloses no name and is kept as it stands.
            if (end != std::u16string_view::npos && end > i + 1 &&
                LookupVariable(src.substr(i + 1, end - i - 1), value)) {
                out += value;
                i = end + 1;
                continue;
            }
        }
        // After a failed lookup only the opening % is copied, so the closing one may open the next
        // name: with A not set, "%A%OS%" becomes "%AWindows_NT".
        out += src[i++];
    }
    return out;
}

// GetEnvironmentVariable's rule: the length on success, the size needed
// (terminator included) when the buffer is too small, 0 when not set.
template <class Char>
DWORD GetVariable(std::u16string_view name, Char* buffer, DWORD size) {
    std::u16string value;
    // For TEMP at its default of 15 characters, a size of 16 or more returns 15 and a smaller one
    // returns 16.
    if (!LookupVariable(name, value)) return plat::FailWith(ERROR_ENVVAR_NOT_FOUND);
    return plat::CopyOutOrNeed(value, buffer, size);
}

// A null value deletes the variable, while an empty text leaves it set. The change stays in the
// override map; the host's environment is not touched.
BOOL SetVariable(std::u16string_view name, const std::u16string* value) {
    if (name.empty() || name.find(u'=') != std::u16string_view::npos)
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    Environment& env = Env();
    std::lock_guard<std::mutex> guard(env.lock);
    env.overrides[Fold(name)] =
        value ? std::make_pair(*value, true) : std::make_pair(std::u16string(), false);
    return TRUE;
}

template <class Char>
DWORD ExpandInto(const std::u16string& expanded, Char* dst, DWORD size) {
    // "Windows_NT" has 10 characters: with size 11 r is 10 and becomes 11, with size 5 r is
    // already 11.
    DWORD r = plat::CopyOutOrNeed(expanded, dst, size);
    // The result always counts the terminator.
    return r < size ? r + 1 : r;
}

// GetComputerName: FALSE with ERROR_BUFFER_OVERFLOW and the size needed (with the
// terminator) when too small; the length without it on success.
template <class Char>
BOOL ComputerName(Char* buffer, LPDWORD size) {
    if (!size) return plat::FailWith(ERROR_INVALID_PARAMETER);
    std::u16string name = plat::Utf8ToUtf16(plat::GetSetting("computername", "PHOTO-PC"));
    // With "PHOTO-PC" (8 characters), *size 9 succeeds and becomes 8, while *size 8 fails and
    // becomes 9.
    DWORD r = plat::CopyOutOrNeed(name, buffer, *size);
    if (r >= *size) {
        *size = r;
        return plat::FailWith(ERROR_BUFFER_OVERFLOW);
    }
    *size = r;
    return TRUE;
}

// GetUserName: the size counts the terminator both ways.
template <class Char>
BOOL UserName(Char* buffer, LPDWORD size) {
    if (!size) return plat::FailWith(ERROR_INVALID_PARAMETER);
    std::u16string name = plat::Utf8ToUtf16(plat::GetSetting("username", "User"));
    // With "User", *size 5 succeeds and stays 5, while *size 4 fails and becomes 5, so the size
    // reported by a failure is enough for the next call.
    DWORD r = plat::CopyOutOrNeed(name, buffer, *size);
    if (r >= *size) {
        *size = r;
        return plat::FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    *size = r + 1;
    return TRUE;
}

}  // namespace

DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return GetVariable(plat::AnsiToWide(name), buffer, size);
}
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return GetVariable(plat::WideView(name), buffer, size);
}
BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    // The conversion also runs for a null value, so it has to accept one. What decides between
    // setting and deleting is the test of value itself in the next line.
    std::u16string v = plat::AnsiToWide(value);
    return SetVariable(plat::AnsiToWide(name), value ? &v : nullptr);
}
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (!name) return plat::FailWith(ERROR_INVALID_PARAMETER);
    std::u16string v(plat::WideView(value));
    return SetVariable(plat::WideView(name), value ? &v : nullptr);
}
DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size) {
    if (!src) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return ExpandInto(Expand(plat::AnsiToWide(src)), dst, size);
}
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size) {
    if (!src) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return ExpandInto(Expand(std::u16string(plat::WideView(src))), dst, size);
}
BOOL WINAPI GetComputerNameA(LPSTR buffer, LPDWORD size) { return ComputerName(buffer, size); }
BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size) { return ComputerName(buffer, size); }
BOOL WINAPI GetUserNameA(LPSTR buffer, LPDWORD size) { return UserName(buffer, size); }
BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) { return UserName(buffer, size); }
