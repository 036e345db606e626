#include "WizmoraApp.h"

#include <afxdisp.h>
#include <afxsock.h>

#include <cctype>
#include <new>

#include "PrinterParameter.h"
#include "SetupSheet.h"
#include "StringTable.h"
#include "WizardPages.h"
#include "WizmoraLog.h"

namespace {

// Where the status agent is started at log-on, and the largest command line read.
constexpr LPCSTR kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr LPCSTR kAgentValue = "VqAgent";
constexpr DWORD kAgentPathMax = MAX_PATH;

// Starts a command line without waiting for it; FALSE with the system's error.
BOOL StartDetached(const CString& commandLine) {
    STARTUPINFO startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    CString line = commandLine;  // CreateProcess may write into its command line
    if (!::CreateProcess(nullptr, line.GetBuffer(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                         nullptr, nullptr, &startup, &process))
        return FALSE;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return TRUE;
}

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

BOOL CWizmoraApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();
    if (!AfxSocketInit()) Log("CWizmoraApp::InitInstance() : AfxSocketInit() returns FALSE\n");

    LoadStringTable();

    // One wizard at a time: the one already running comes to the front instead.
    if (HWND first = ::FindWindow(nullptr, GetText("Caption"))) {
        ::SetForegroundWindow(first);
        return FALSE;
    }

    if (RetrieveVqAgentPath()) StopVqAgent();

    m_pPrinterParameter.reset(new CPrinterParameter(GetLanguage()));
    m_SetupParams.SetCurrentIndex(0);
    // Without a network interface the user has been told so; the wizard leaves
    // through its normal end, which starts the agents again and restores the
    // wireless configuration service.
    if (m_pPrinterParameter->HasNoEquipment()) return FALSE;

    {
        CSetupSheet sheet(GetText("ProductName"), nullptr, 0);
        CWizardPages pages;
        pages.AddTo(sheet);
        m_pMainWnd = &sheet;
        sheet.SetWizardMode();
        sheet.DoModal();
        m_pMainWnd = nullptr;
        // The pages go first, then the sheet, whose wizard control waits for an
        // install thread still running (it writes the install result).
    }
    // The main window's end posted the quit message; no message loop follows, and
    // a host that goes on running messages must not be ended by it.
    MSG quit;
    ::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return FALSE;
}

int CWizmoraApp::ExitInstance() {
    CString commandLine;
    commandLine.Format("%s", static_cast<LPCSTR>(m_strVqAgentPath));
    if (!StartDetached(commandLine))
        Log("CWizmoraApp::ExitInstance() : CreateProcess() failed. GetLastError() = %d\n",
            static_cast<int>(::GetLastError()));
    m_pStringTable.reset();
    m_pPrinterParameter.reset();
    return CWinApp::ExitInstance();
}

BOOL CWizmoraApp::RetrieveVqAgentPath() {
    m_strVqAgentPath.Empty();
    HKEY key = nullptr;
    LONG error = ::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &key);
    if (error != ERROR_SUCCESS) {
        Log("CWizmoraApp::RetrieveVqAgentPath() : RegOpenKeyEx() failed. GetLastError() = %d\n",
            static_cast<int>(error));
        return FALSE;
    }
    char path[kAgentPathMax + 1] = {};
    DWORD type = 0;
    DWORD size = kAgentPathMax;  // the last byte stays the text's end
    error =
        ::RegQueryValueEx(key, kAgentValue, nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
    ::RegCloseKey(key);
    // Only a text is a command line.
    if (error == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        error = ERROR_INVALID_DATA;
    if (error != ERROR_SUCCESS) {
        Log("CWizmoraApp::RetrieveVqAgentPath() : RegQueryValueEx() failed. GetLastError() = %d\n",
            static_cast<int>(error));
        return FALSE;
    }
    m_strVqAgentPath = path;
    return TRUE;
}

void CWizmoraApp::StopVqAgent() {
    CString commandLine;
    commandLine.Format("%s -DestroyAll", static_cast<LPCSTR>(m_strVqAgentPath));
    if (!StartDetached(commandLine))
        Log("CWizmoraApp::StopVqAgent() : CreateProcess() failed. GetLastError() = %d\n",
            static_cast<int>(::GetLastError()));
}
