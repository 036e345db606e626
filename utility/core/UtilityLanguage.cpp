// CUtility: the table of the library's languages, their names, locales and the
// Windows language identifiers that select them; the languages of the installed
// system and of the user.
#include "Utility.h"

#include <Tracelor.h>

#include "Debug.h"

#include <mutex>

namespace {

struct Language {
    LPCTSTR name;
    WORD primary;  // the low 10 bits of a language identifier
    WORD sub;      // its high 6 bits
    DWORD lcid;
};

// Indexed by TLocalizeLanguage. Constant data, so it is there before any caller.
const Language kLanguages[] = {
    {_T("ChineseS"), 0x04, 2, 2052}, {_T("ChineseT"), 0x04, 1, 1028},
    {_T("Czech"), 0x05, 0, 1029},    {_T("Danish"), 0x06, 0, 1030},
    {_T("Dutch"), 0x13, 0, 1043},    {_T("English"), 0x09, 0, 2057},
    {_T("Finnish"), 0x0B, 0, 1035},  {_T("French"), 0x0C, 0, 1036},
    {_T("German"), 0x07, 0, 1031},   {_T("Hungarian"), 0x0E, 0, 1038},
    {_T("Italian"), 0x10, 0, 1040},  {_T("Norwegian"), 0x14, 0, 1044},
    {_T("Polish"), 0x15, 0, 1045},   {_T("Portuguese"), 0x16, 0, 2070},
    {_T("Romanian"), 0x18, 0, 1048}, {_T("Russian"), 0x19, 0, 1049},
    {_T("Slovak"), 0x1B, 0, 1051},   {_T("Spanish"), 0x0A, 0, 3082},
    {_T("Swedish"), 0x1D, 0, 1053},  {_T("Croatian"), 0x1A, 0, 1050},
    {_T("Greek"), 0x08, 0, 1032},    {_T("Turkish"), 0x1F, 0, 1055},
    {_T("Slovene"), 0x24, 0, 1060},  {_T("Korean"), 0x12, 1, 1042},
    {_T("Default"), 0x00, 0, 2057},
};

const int kLanguageCount = static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]);
static_assert(sizeof kLanguages / sizeof kLanguages[0] == llDefault + 1);

// The names as the library hands them out, filled once.
struct NameTable {
    std::once_flag filled;
    CString names[llDefault + 1];
};

// First filled by the library's start-up, so it is destroyed after the library's
// detach, with the library.
NameTable& Names() {
    static NameTable table;
    return table;
}

const CString& NameOf(int index) {
    CUtility::FillLocalizeNames();
    return Names().names[index >= 0 && index < kLanguageCount ? index : llDefault];
}

// The first row that matches both parts of the identifier; else the last that
// matches its primary language; else Default.
TLocalizeLanguage Lookup(LANGID id) {
    const WORD primary = id & 0x3FF;
    const WORD sub = id >> 10;
    int result = llDefault;
    for (int i = 0; i < kLanguageCount; ++i) {
        if (kLanguages[i].primary != primary) continue;
        result = i;
        if (kLanguages[i].sub == sub) break;
    }
    return static_cast<TLocalizeLanguage>(result);
}

// Prints one line on the library's debug interface, when there is one.
template <class... Args>
void PrintOnInterface(LPCTSTR format, Args... args) {
    if (CDebug* output = CDebug::GetDebugItf()) output->Print(format, args...);
}

void TraceDetected(TLocalizeLanguage language) {
    CStringW name(NameOf(language));
    TracePrintfW("Basewerk", u"%s language detected", name.GetString());
}

}  // namespace

void CUtility::FillLocalizeNames() {
    NameTable& table = Names();
    std::call_once(table.filled, [&table] {
        for (int i = 0; i < kLanguageCount; ++i) table.names[i] = kLanguages[i].name;
    });
}

CString CUtility::GetLocalizeName(TLocalizeLanguage language) {
    return NameOf(static_cast<int>(language));
}

TLocalizeLanguage CUtility::GetLocalizeCode(LPCTSTR name) {
    if (!name) return llDefault;
    CString text(name);
    for (int i = 0; i < kLanguageCount; ++i)
        if (text.CompareNoCase(NameOf(i)) == 0) return static_cast<TLocalizeLanguage>(i);
    return llDefault;
}

DWORD CUtility::GetLCIDFromLanguage(const CString& name) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (name == NameOf(i)) return kLanguages[i].lcid;
    return 2057;
}

DWORD CUtility::GetOsLanguageId() {
    TCHAR folder[MAX_PATH + 1] = {};
    UINT length = ::GetSystemDirectory(folder, MAX_PATH);
    if (length == 0 || length > MAX_PATH) return 0;
    CString path(folder);
    path += GetVersion() == WinVista ? _T("\\USER32.dll") : _T("\\USER.EXE");
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSize(path, &handle);
    if (size == 0) return 0;
    CByteArray block;
    block.SetSize(size);
    if (!::GetFileVersionInfo(path, 0, size, block.GetData())) return 0;
    LPVOID translation = nullptr;
    UINT translationSize = 0;
    if (!::VerQueryValue(block.GetData(), _T("\\VarFileInfo\\Translation"), &translation,
                         &translationSize) ||
        !translation || translationSize < sizeof(WORD))
        return 0;
    const WORD language = *static_cast<const WORD*>(translation);
    TCHAR name[64] = {};
    if (!::GetLocaleInfo(MAKELCID(language, SORT_DEFAULT), LOCALE_SENGLANGUAGE, name, 64))
        name[0] = 0;
    PrintOnInterface(_T("OS LANGUAGE NAME = %s  OS LANGUAGE IDENTIFIER = %d"), name,
                     static_cast<int>(language));
    return language;
}

TLocalizeLanguage CUtility::GetSystemSettings() {
    const DWORD id = GetOsLanguageId();
    TLocalizeLanguage language = Lookup(static_cast<LANGID>(id));
    const int primary = static_cast<int>(id & 0x3FF);
    const int sub = static_cast<int>((id & 0xFFFF) >> 10);
    PrintOnInterface(_T("CUtility::GetSystemSettings() => Language Identifier LANGID = %d"),
                     static_cast<int>(id));
    PrintOnInterface(_T("CUtility::GetSystemSettings() => Primary Language = %d"), primary);
    PrintOnInterface(_T("CUtility::GetSystemSettings() => Sub Language = %d"), sub);
    PrintOnInterface(_T("CUtility::GetSystemSettings() => Language detected OS = %s "),
                     NameOf(language).GetString());
    // The library has no texts of its own for these; they get the default ones.
    if (primary == 0x18 || primary == 0x19 || primary == 0x1B || (primary == 0x04 && sub != 2)) {
        PrintOnInterface(_T("CUtility::GetSystemSettings() => Language detected OS was = %s "),
                         NameOf(language).GetString());
        language = llDefault;
        PrintOnInterface(
            _T("CUtility::GetSystemSettings() => Language has been changed in Default language = ")
            _T("%s "),
            NameOf(language).GetString());
    }
    TraceDetected(language);
    return language;
}

TLocalizeLanguage CUtility::GetRegionalSettings() {
    TCHAR number[16] = {};
    if (::GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, number, 16) == 0) {
        PrintOnInterface(_T(" GetRegionalSettings() : Failed to get local language"));
        TraceDetected(llEnglish);
        return llEnglish;
    }
    TLocalizeLanguage language = Lookup(static_cast<LANGID>(_tcstoul(number, nullptr, 16)));
    TraceDetected(language);
    return language;
}
