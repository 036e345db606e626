// CUtility: the table of the library's languages, their names and locales.
#include "Utility.h"

namespace {

struct Language {
    LPCTSTR name;
    DWORD lcid;
};

// Indexed by TLocalizeLanguage. Constant data, so it is there before any caller.
const Language kLanguages[] = {
    {_T("ChineseS"), 2052},  {_T("ChineseT"), 1028},   {_T("Czech"), 1029},
    {_T("Danish"), 1030},    {_T("Dutch"), 1043},      {_T("English"), 2057},
    {_T("Finnish"), 1035},   {_T("French"), 1036},     {_T("German"), 1031},
    {_T("Hungarian"), 1038}, {_T("Italian"), 1040},    {_T("Norwegian"), 1044},
    {_T("Polish"), 1045},    {_T("Portuguese"), 2070}, {_T("Romanian"), 1048},
    {_T("Russian"), 1049},   {_T("Slovak"), 1051},     {_T("Spanish"), 3082},
    {_T("Swedish"), 1053},   {_T("Croatian"), 1050},   {_T("Greek"), 1032},
    {_T("Turkish"), 1055},   {_T("Slovene"), 1060},    {_T("Korean"), 1042},
    {_T("Default"), 2057},
};

const int kLanguageCount = static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]);
static_assert(sizeof kLanguages / sizeof kLanguages[0] == llDefault + 1);

}  // namespace

CString CUtility::GetLocalizeName(TLocalizeLanguage language) {
    int index = static_cast<int>(language);
    return index >= 0 && index < kLanguageCount ? kLanguages[index].name
                                                : kLanguages[llDefault].name;
}

TLocalizeLanguage CUtility::GetLocalizeCode(LPCTSTR name) {
    if (!name) return llDefault;
    CString text(name);
    for (int i = 0; i < kLanguageCount; ++i)
        if (text.CompareNoCase(kLanguages[i].name) == 0) return static_cast<TLocalizeLanguage>(i);
    return llDefault;
}

DWORD CUtility::GetLCIDFromLanguage(const CString& name) {
    for (const Language& language : kLanguages)
        if (name == language.name) return language.lcid;
    return 2057;
}
