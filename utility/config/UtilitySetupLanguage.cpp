// CUtility: the set-up language decision over the language list beside the
// program.
#include "Debug.h"
#include "LangageList.h"
#include "Utility.h"

namespace {

// One line on the library's debug interface, when there is one.
template <class... Args>
void Print(CDebug::DEBUG_LEVEL level, LPCTSTR format, Args... args) {
    if (CDebug* output = CDebug::GetDebugItf()) output->Print(level, format, args...);
}

// A call that starts with the format goes out as DEBUG_INFO; a level does not convert to a string
// pointer, which keeps the overloads apart.
template <class... Args>
void Print(LPCTSTR format, Args... args) {
    Print(CDebug::DEBUG_INFO, format, args...);
}

// The strings are written only on success, so a refusal leaves them as they were for the second
// try.
bool Ask(CLangageList& list, LPCTSTR primary, LPCTSTR sub, CString& setupCommand,
         CString& localizeLanguage) {
    // Zeroed, so both read as empty strings if the call leaves them alone.
    TCHAR command[CLangageList::kBufferSize] = {};
    TCHAR language[CLangageList::kBufferSize] = {};
    if (!list.IsInstallAuthorized(primary, sub, command, language)) return false;
    setupCommand = command;
    localizeLanguage = language;
    return true;
}

}  // namespace

// False means the list was not found or not read, with both strings untouched. True means a
// decision was reached, which can also be a refusal.
bool CUtility::GetSetupLanguage(CString& setupCommand, CString& localizeLanguage) {
    const DWORD id = GetOsLanguageId();
    // A LANGID holds the primary language in its low 10 bits and the sublanguage in the 6 above:
    // 0x040C gives primary 0x0C and sub 0x01.
    const int primary = static_cast<int>(id & 0x3FF);
    const int sub = static_cast<int>((id >> 10) & 0x3F);
    Print(_T("CUtility::GetSystemSettings() => Language Identifier LANGID = %d"),
          static_cast<int>(id));
    Print(_T("CUtility::GetSystemSettings() => Primary Language = %d"), primary);
    Print(_T("CUtility::GetSystemSettings() => Sub Language = %d"), sub);
    CString primaryText;
    CString subText;
    // Two upper-case hex digits at least, so 12 becomes "0x0C".
    primaryText.Format(_T("0x%.2X"), primary);
    subText.Format(_T("0x%.2X"), sub);

    CString path;
    // Nothing is put between folder and file name, so the module path has to end with its
    // separator.
    path.Format(_T("%sLanguages.xml"), GetModulePath().GetString());
    if (!FileExists(path)) {
        Print(CDebug::DEBUG_ERROR, _T("File %s could not be found !!!"), path.GetString());
        return false;
    }
    Print(_T("File %s detected"), path.GetString());
    // Chosen before the list loads; the setting is static and is not put back here.
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_BASE);
    CLangageList list;
    if (!list.LoadFromXMLFile(path)) {
        Print(_T("LoadFromXMLFile KO !!!"));
        return false;
    }
    Print(_T("LoadFromXMLFile OK"));
    Print(_T("Number of avalaible language in XML file : %d "), list.GetCount());
    Print(_T("Default Primary language in XML file : %s "), list.GetDefaultPli().GetString());
    Print(_T("Default Secondary language in XML file : %s "), list.GetDefaultSli().GetString());

    if (Ask(list, primaryText, subText, setupCommand, localizeLanguage)) {
        Print(_T("IsInstallAuthorized return TRUE"));
    } else {
        Print(_T("IsInstallAuthorized return FALSE"));
        Print(_T("Calling IsInstallAuthorized function with default parameters"));
        if (!Ask(list, list.GetDefaultPli(), list.GetDefaultSli(), setupCommand,
                 localizeLanguage)) {
            Print(_T("IsInstallAuthorized with default parameters return FALSE"));
            // A refusal is reported as true with both strings empty, so a caller has to look at
            // the strings to recognise it.
            setupCommand.Empty();
            localizeLanguage.Empty();
            return true;
        }
        Print(_T("IsInstallAuthorized with default parameters return TRUE"));
    }
    Print(_T("Parameters found in XML file => SETUPCOMMAND: %s LOCALIZELANGUAGE: %s"),
          setupCommand.GetString(), localizeLanguage.GetString());
    return true;
}
