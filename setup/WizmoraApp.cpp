#include "WizmoraApp.h"

#include <cctype>
#include <new>

#include "PrinterParameter.h"
#include "StringTable.h"
#include "WizmoraLog.h"

namespace {

// Only the version file's first word is wanted; the rest of a long file is not read.
constexpr UINT kVersionReadLimit = 1024;

LPCSTR SystemName(TOSVersion version) {
    switch (version) {
        case Win32s:
            return "Windows 32";
        case Win95:
            return "Windows 95";
        case Win98:
            return "Windows 98";
        case WinMe:
            return "Windows Me";
        case WinNT:
            return "Windows NT";
        case Win2000:
            return "Windows 2000";
        case WinXP:
            return "Windows XP";
        case WinVista:
            return "Windows VISTA";
        default:
            return "Inconnu";
    }
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first word of "version.txt" in the current directory; empty without the file.
bool ReadVersionWord(CString& word) {
    CFile file;
    if (!file.Open("version.txt", CFile::modeRead | CFile::shareDenyNone)) return false;
    char text[kVersionReadLimit];
    const UINT length = file.Read(text, sizeof text);
    file.Close();
    UINT start = 0;
    while (start < length && IsBlank(text[start])) ++start;
    UINT end = start;
    while (end < length && text[end] != '\0' && !IsBlank(text[end])) ++end;
    word = CString(text + start, static_cast<int>(end - start));
    return true;
}

}  // namespace

CWizmoraApp::CWizmoraApp() {
    // Without a file the defaults stay: English, no printer description.
    m_SetupParams.LoadFromXMLFile(GetSetupParamsPath());
    LogStart();
}

CWizmoraApp::~CWizmoraApp() = default;

CString CWizmoraApp::GetSetupParamsPath() { return CUtility::GetCfgProductPath("Wizmora.xml"); }

void CWizmoraApp::LogStart() {
    Log("*************************************\n\n");
    Log("=====================================\n");
    Log("D\xE9marrage de l'application Wizmora\n");
    Log("=====================================\n");
    Log("CWizmoraApp::CWizmoraApp() : OS : %s\n", SystemName(CUtility::GetVersion()));
    CString version;
    if (ReadVersionWord(version))
        Log("CWizmoraApp::CWizmoraApp() : Corvane photo, %s\n", static_cast<LPCSTR>(version));
}

CString CWizmoraApp::GetText(LPCTSTR key) const {
    CString text;
    if (!m_pStringTable) {
        text.Format("%%%s%%", key);
        return text;
    }
    text = m_pStringTable->GetString(key);
    text.Replace("\\n", "\n");
    return text;
}

void CWizmoraApp::SetPrinterParameter(CPrinterParameter* printer) {
    m_pPrinterParameter.reset(printer);
}

TLocalizeLanguage CWizmoraApp::GetLanguage() const {
    // The file may name any number; one no language has is the tables' default.
    const int language = m_SetupParams.GetLanguage();
    if (language < llChineseS || language > llDefault) return llDefault;
    return static_cast<TLocalizeLanguage>(language);
}

BOOL CWizmoraApp::LoadStringTable() {
    m_pStringTable.reset(new (std::nothrow) CStringTable(GetLanguage()));
    if (!m_pStringTable) {
        Log("CWizmoraApp::InitInstance() : Unable to create the string table\n");
        return FALSE;
    }
    const CString path = CUtility::GetDataProductPath("Wizmora\\Wizmora.StringTable");
    if (!m_pStringTable->LoadFromXMLFile(path)) {
        Log("CWizmoraApp::InitInstance() : Unable to load %s\n", static_cast<LPCSTR>(path));
        return FALSE;
    }
    return TRUE;
}

CWizmoraApp* GetWizmoraApp() { return dynamic_cast<CWizmoraApp*>(AfxGetApp()); }
