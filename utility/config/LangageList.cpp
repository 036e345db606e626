/*
 * Reads language entries and two default codes from XML and tells whether set-up is allowed for a
 * given language. IsInstallAuthorized takes the first matching entry, checks its flag and copies
 * its texts to the caller.
 */
#include "LangageList.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CLangageList, CContainer)

namespace {

// The text cut to what the buffer holds, always terminated.
void CopyBounded(LPTSTR buffer, const CString& text) {
    if (!buffer) return;
    // A 300-character text is cut to 255, with the terminator at index 255.
    const int length = std::min(text.GetLength(), CLangageList::kBufferSize - 1);
    for (int i = 0; i < length; ++i) buffer[i] = text[i];
    buffer[length] = 0;
}

}  // namespace

CLangageList::CLangageList() {
    _SetClassName(_T("LangageList"));
    EnableLocalize();
    SetLoadAdding(true);
}

CLangageList::~CLangageList() = default;

CCustomObject* CLangageList::CreateCustomObject() { return new CLanguage(); }

bool CLangageList::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CContainer::LoadFromXML(element)) return false;
    m_DefaultPLI = element->GetAttributeString(_T("DefaultPLI"), _T(""));
    m_DefaultSLI = element->GetAttributeString(_T("DefaultSLI"), _T(""));
    return true;
}

CLanguage* CLangageList::DoIsInstallAuthorized(LPCTSTR primary, LPCTSTR sub) {
    const CString pli(primary ? primary : _T(""));
    const CString sli(sub ? sub : _T(""));
    for (int i = 0; i < GetCount(); ++i) {
        auto* entry = static_cast<CLanguage*>(GetCustomObject(i));
        if (!entry || entry->GetPLI().CompareNoCase(pli) != 0) continue;
        // An entry with an empty SLI matches whatever sub text is asked for, so placed ahead of an
        // exact entry of the same PLI it hides that one; the order in the file matters.
        if (entry->GetSLI().IsEmpty() || entry->GetSLI().CompareNoCase(sli) == 0) return entry;
    }
    return nullptr;
}

bool CLangageList::IsInstallAuthorized(LPCTSTR primary, LPCTSTR sub, LPTSTR setupCommand,
                                       LPTSTR languageTag) {
    CLanguage* entry = DoIsInstallAuthorized(primary, sub);
    // Only the first match counts: if it is not authorised the search does not go on, and both
    // buffers stay untouched.
    if (!entry || !entry->IsAuthorized()) return false;
    CopyBounded(setupCommand, entry->GetSetupCommand());
    CopyBounded(languageTag, entry->GetXmlLanguageTag());
    return true;
}
