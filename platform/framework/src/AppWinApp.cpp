// CWinApp, CCommandLineInfo and the start of the application (AfxWinMain).
#include <windows.h>
#include <tchar.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AppLibrary.h"
#include "afxdisp.h"
#include "framework/App.h"
#include "framework/Exceptions.h"
#include "framework/Module.h"
#include "plat/IniFile.h"
#include "plat/MessageQueue.h"
#include "machine/Unicode.h"

// Runs a Windows program around one CWinApp object: it builds the command line, fills the object
// in, calls its start-up hooks and runs the message loop. AfxRunApplication quotes the arguments
// into one line for AfxWinMain, which goes through AfxWinInit, InitApplication, InitInstance and
// Run. The application object must exist before that, since its constructor claims the module
// state's slot from which AfxGetApp reads. ParseCommandLine splits the line again and feeds a
// CCommandLineInfo. Settings go to the registry once a registry key is set and to an INI file
// otherwise, with the profile name serving both.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

// The application slot of a module state, read and written from any thread.
std::atomic_ref<CWinApp*> AppSlot(AFX_MODULE_STATE* state) {
    // The reference works on the plain pointer in place, so only accesses made through this
    // function are atomic with one another.
    return std::atomic_ref<CWinApp*>(state->m_pCurrentWinApp);
}

// The members' strings are the C run-time's, so that a program may replace them.
LPTSTR Duplicate(LPCTSTR text) {
    // Null stays null, and SetCurrentHandles relies on it: a null member is still to be filled,
    // while an empty string counts as set.
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n]) ++n;
    // The extra unit holds the terminator, which the copy below brings along: "Tool" takes 5
    // units.
    LPTSTR copy = static_cast<LPTSTR>(std::malloc((n + 1) * sizeof(TCHAR)));
    if (!copy) AfxThrowMemoryException();
    std::memcpy(copy, text, (n + 1) * sizeof(TCHAR));
    return copy;
}

// The old string is freed before the new one is copied, so text must not point into the member's
// own string. A null text leaves the member null.
void Replace(LPCTSTR& member, LPCTSTR text) {
    std::free(const_cast<LPTSTR>(member));
    member = Duplicate(text);
}

bool IsBlank(TCHAR c) { return c == _T(' ') || c == _T('\t') || c == _T('\r') || c == _T('\n'); }

// The arguments of a command line by the Windows rules: blanks separate, quotes
// group, "" within quotes is a quote, 2n backslashes before a quote are n
// backslashes (and the quote counts), 2n+1 are n and a literal quote.
std::vector<CString> SplitCommandLine(LPCTSTR line) {
    std::vector<CString> args;
    if (!line) return args;
    const TCHAR* p = line;
    for (;;) {
        while (*p && IsBlank(*p)) ++p;
        // Blanks at the end of the line lead here too, so they add no empty argument.
        if (!*p) break;
        CString arg;
        bool quoted = false;
        // A blank ends the argument only outside quotes, and an unclosed quote takes in the rest
        // of the line. A lone pair of quotes enters this loop and adds nothing, so it yields an
        // empty argument.
        while (*p && (quoted || !IsBlank(*p))) {
            if (*p == _T('\\')) {
                int n = 0;
                while (*p == _T('\\')) {
                    ++n;
                    ++p;
                }
                // With \\" (n = 2) one backslash is added and the quote is left for the next turn,
                // which toggles quoting. With \" (n = 1) no backslash is added and the quote is
                // taken as text.
                if (*p == _T('"')) {
                    for (int i = 0; i < n / 2; ++i) arg.AppendChar(_T('\\'));
                    if (n % 2) {
                        arg.AppendChar(_T('"'));
                        ++p;
                    }
                } else {
                    for (int i = 0; i < n; ++i) arg.AppendChar(_T('\\'));
                }
            } else if (*p == _T('"')) {
                // Quoting stays on after a doubled quote: "a""b" gives a"b as a single argument.
                if (quoted && p[1] == _T('"')) {
                    arg.AppendChar(_T('"'));
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg.AppendChar(*p++);
            }
        }
        args.push_back(arg);
    }
    return args;
}

// Null becomes an empty string, so a caller for whom null has its own meaning must test the
// pointer itself, as WriteProfileString does.
std::string Ansi(LPCTSTR text) { return std::string(CStringA(CString(text ? text : _T("")))); }

std::u16string Wide(const CString& text) { return std::u16string(CStringW(text).GetString()); }

}  // namespace

// For AfxGetThread: the application object is the CWinThread of the thread that
// runs it.
CWinThread* AfxAppForThread() {
    // The thread id is the one recorded by the constructor and set again by AfxWinInit; on other
    // threads the answer is null.
    CWinApp* app = AfxGetApp();
    return app && app->m_nThreadID == GetCurrentThreadId() ? app : nullptr;
}

// ---- CCommandLineInfo --------------------------------------------------------------

CCommandLineInfo::CCommandLineInfo()
    : m_nShellCommand(FileNew),
      m_bShowSplash(TRUE),
      m_bRunEmbedded(FALSE),
      m_bRunAutomated(FALSE) {}

CCommandLineInfo::~CCommandLineInfo() = default;

// ParseLast must come after the parameter has been stored, because on the last one it settles the
// command from all that was gathered.
void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag) {
        ParseParamFlag(pszParam);
    } else {
        ParseParamNotFlag(pszParam);
    }
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(LPCTSTR pszParam) {
    CString flag(pszParam);
    // Whole words are compared without regard to case, so "p" cannot catch "pt". An unknown flag
    // is ignored, and of several command flags the last one wins.
    if (flag.CompareNoCase(_T("pt")) == 0) {
        m_nShellCommand = FilePrintTo;
    } else if (flag.CompareNoCase(_T("p")) == 0) {
        m_nShellCommand = FilePrint;
    } else if (flag.CompareNoCase(_T("Unregister")) == 0 ||
               flag.CompareNoCase(_T("Unregserver")) == 0) {
        m_nShellCommand = AppUnregister;
    } else if (flag.CompareNoCase(_T("Register")) == 0 ||
               flag.CompareNoCase(_T("Regserver")) == 0) {
        m_nShellCommand = AppRegister;
    } else if (flag.CompareNoCase(_T("dde")) == 0) {
        m_nShellCommand = FileDDE;
    } else if (flag.CompareNoCase(_T("Embedding")) == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (flag.CompareNoCase(_T("Automation")) == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(LPCTSTR pszParam) {
    // Plain parameters fill the first empty slot: file, then printer, driver and port, the last
    // three only once the print-to flag has been seen. Further ones are dropped.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
        m_strPrinterName = pszParam;
    } else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) {
        m_strDriverName = pszParam;
    } else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) {
        m_strPortName = pszParam;
    }
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    if (!bLast) return;
    // This waits for the last parameter because a flag may follow the file name: "a.txt /p" must
    // stay a print command, while "a.txt" alone turns from new to open.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
    // The splash flag is worked out afresh here, so a value set before the last parameter does not
    // survive.
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

// ---- CWinApp -----------------------------------------------------------------------

CWinApp::CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState)
    : m_pszAppName(Duplicate(lpszAppName)),
      m_pszExeName(nullptr),
      m_pszProfileName(nullptr),
      m_pszRegistryKey(nullptr),
      m_pszHelpFilePath(nullptr),
      m_hInstance(nullptr),
      m_lpCmdLine(nullptr),
      m_nCmdShow(0),
      m_pModuleState(pModuleState ? pModuleState : AfxGetAppModuleState()) {
    // The application object is normally a global and not made with new, so the thread's clean-up
    // must not delete it.
    m_bAutoDelete = FALSE;
    m_hThread = ::GetCurrentThread();
    m_nThreadID = ::GetCurrentThreadId();
    CWinApp* none = nullptr;
    // Only the first application object of a module state takes the slot; a later one finds it
    // filled and leaves it alone. The library list is touched only by the winner, and only for a
    // DLL's state.
    if (AppSlot(m_pModuleState).compare_exchange_strong(none, this) && m_pModuleState->m_bDLL)
        afx::AddLibraryApp(this, m_pModuleState);
}

CWinApp::~CWinApp() {
    CWinApp* self = this;
    // This mirrors the constructor: the slot is cleared only if it still holds this object, so
    // destroying a second application object does not unregister the first.
    if (AppSlot(m_pModuleState).compare_exchange_strong(self, nullptr) && m_pModuleState->m_bDLL)
        afx::RemoveLibraryApp(this);
    // These members go to free, so a program that replaces one must give it memory from malloc or
    // _tcsdup, never a string literal.
    for (LPCTSTR* member :
         {&m_pszAppName, &m_pszExeName, &m_pszProfileName, &m_pszRegistryKey, &m_pszHelpFilePath}) {
        std::free(const_cast<LPTSTR>(*member));
        *member = nullptr;
    }
}

// Derives the names from the module's path and fills only members that are still null. It can
// therefore run again, and values set earlier by the program are kept.
void CWinApp::SetCurrentHandles() {
    TCHAR path[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileName(m_hInstance, path, MAX_PATH);
    // A result of MAX_PATH or more means the path was cut off; the path of the running program is
    // used then, as it is on failure.
    if (n == 0 || n >= MAX_PATH) ::GetModuleFileName(nullptr, path, MAX_PATH);
    path[MAX_PATH] = 0;
    CString full(path);
    // For C:\Apps\Tool.exe the last separator is at 7, the file is Tool.exe, the program name Tool
    // and the help file C:\Apps\Tool.HLP. Either kind of slash counts, and without one the -1
    // makes Mid start at 0.
    int slash = full.ReverseFind(_T('\\'));
    int forward = full.ReverseFind(_T('/'));
    if (forward > slash) slash = forward;
    CString file = full.Mid(slash + 1);
    int dot = file.ReverseFind(_T('.'));
    // A dot in first place is part of the name, not the start of an extension.
    CString exe = dot > 0 ? file.Left(dot) : file;

    if (!m_pszExeName) Replace(m_pszExeName, exe);
    if (!m_pszAppName) {
        CString title;
        // The title resource is preferred over the file name, which is why AfxWinInit sets the
        // resource handle before it calls here.
        if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty()) {
            Replace(m_pszAppName, title);
        } else {
            Replace(m_pszAppName, exe);
        }
    }
    if (!m_pszHelpFilePath) {
        // A dot counts only after the last separator, so a folder such as v1.2 is not cut when the
        // file has no extension.
        int fullDot = full.ReverseFind(_T('.'));
        CString help = (fullDot > slash ? full.Left(fullDot) : full) + _T(".HLP");
        Replace(m_pszHelpFilePath, help);
    }
    // This comes last because it needs the two names above: the application name is a registry
    // key's last part, while Tool alone becomes Tool.INI.
    if (!m_pszProfileName) {
        Replace(m_pszProfileName,
                m_pszRegistryKey ? CString(m_pszAppName) : CString(m_pszExeName) + _T(".INI"));
    }
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::Enable3dControls() { return TRUE; }

// Dialogs host only the layer's own controls, which need no container set up.
void AFXAPI AfxEnableControlContainer() {}

BOOL CWinApp::InitInstance() { return TRUE; }

// After the message loop the current message is WM_QUIT, whose wParam is the code given to
// PostQuitMessage. If no message was ever fetched, AfxWinInit's zeroing makes the result 0.
int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinApp::Run() {
    // Without a main window nothing would end the loop, so the quit message is queued before the
    // loop starts.
    if (!m_pMainWnd) ::PostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) {
    // The base's answer is dropped: count 0 asks for another round and count 1 ends the idle work.
    CWinThread::OnIdle(lCount);
    // Two rounds of idle work (interface updates, then clean-up), as the framework does.
    return lCount < 1;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    std::vector<CString> args = SplitCommandLine(m_lpCmdLine);
    for (size_t i = 0; i < args.size(); ++i) {
        LPCTSTR param = args[i];
        // An empty argument has the terminator at index 0 and so passes as a plain parameter. The
        // switch character is stripped before ParseParam sees the text.
        BOOL flag = param[0] == _T('-') || param[0] == _T('/');
        if (flag) ++param;
        rCmdInfo.ParseParam(param, flag, i + 1 == args.size());
    }
}

// ---- profile settings --------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    Replace(m_pszRegistryKey, lpszRegistryKey);
    // The application name is needed as the profile name, so it is derived now if this runs before
    // AfxWinInit has done so.
    if (!m_pszAppName) SetCurrentHandles();
    Replace(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

namespace {

// Software\<company>\<application>[\<section>] under HKEY_CURRENT_USER.
CString KeyPath(LPCTSTR registryKey, LPCTSTR appName, LPCTSTR section) {
    CString path(_T("Software\\"));
    path += registryKey;
    path += _T("\\");
    path += appName ? appName : _T("");
    if (section) {
        path += _T("\\");
        path += section;
    }
    return path;
}

}  // namespace

// Creates the application's key if it is missing. The caller owns the handle and must close it;
// null means no registry key is set or the call failed.
HKEY CWinApp::GetAppRegistryKey() {
    if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
    HKEY key = nullptr;
    if (::RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(m_pszRegistryKey, m_pszProfileName, nullptr), 0,
                         nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                         nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
    // The profile name stands as the application part of the path, since SetRegistryKey made the
    // two equal. The caller closes the handle here too.
    if (!m_pszRegistryKey || !m_pszProfileName || !lpszSection) return nullptr;
    HKEY key = nullptr;
    if (::RegCreateKeyEx(HKEY_CURRENT_USER,
                         KeyPath(m_pszRegistryKey, m_pszProfileName, lpszSection), 0, nullptr,
                         REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                         nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

namespace {

// Reading leaves the registry as it is: a missing key is a missing value.
HKEY OpenSectionForReading(LPCTSTR registryKey, LPCTSTR appName, LPCTSTR section) {
    HKEY key = nullptr;
    if (!section || ::RegOpenKeyEx(HKEY_CURRENT_USER, KeyPath(registryKey, appName, section), 0,
                                   KEY_READ, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    if (!lpszSection || !lpszEntry) return static_cast<UINT>(nDefault);
    if (m_pszRegistryKey) {
        HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
        if (!key) return static_cast<UINT>(nDefault);
        DWORD type = 0, value = 0, size = sizeof(value);
        LSTATUS status = ::RegQueryValueEx(key, lpszEntry, nullptr, &type,
                                           reinterpret_cast<LPBYTE>(&value), &size);
        ::RegCloseKey(key);
        // A value of another type or size counts as missing, so text stored under the same entry
        // gives the default.
        if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) {
            return static_cast<UINT>(nDefault);
        }
        return value;
    }
    // The INI file's name may not be known before AfxWinInit has run, so it is derived on first
    // use.
    if (!m_pszProfileName) SetCurrentHandles();
    std::optional<std::string> text =
        plat::IniRead(Wide(ProfilePath()), Ansi(lpszSection), Ansi(lpszEntry));
    return text ? plat::IniNumber(*text) : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    if (!lpszSection || !lpszEntry) return FALSE;
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return FALSE;
        // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF, and GetProfileInt returns
        // it as a UINT that the caller casts back.
        DWORD value = static_cast<DWORD>(nValue);
        LSTATUS status = ::RegSetValueEx(key, lpszEntry, 0, REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&value), sizeof(value));
        ::RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
    CString text;
    text.Format(_T("%d"), nValue);
    return WriteProfileString(lpszSection, lpszEntry, text);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    CString fallback(lpszDefault ? lpszDefault : _T(""));
    if (!lpszSection || !lpszEntry) return fallback;
    if (m_pszRegistryKey) {
        HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
        if (!key) return fallback;
        DWORD type = 0, size = 0;
        // The first query asks only for type and size in bytes, so that the buffer can be made to
        // fit.
        LSTATUS status = ::RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size);
        CString value;
        if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            int chars = static_cast<int>(size / sizeof(TCHAR));
            LPTSTR buffer = value.GetBufferSetLength(chars);
            status = ::RegQueryValueEx(key, lpszEntry, nullptr, &type,
                                       reinterpret_cast<LPBYTE>(buffer), &size);
            // Stored text may or may not end with its terminator.
            int length = 0;
            // The second query may fail, for instance if the value has grown in between; then
            // nothing is taken from the buffer and the fallback is returned.
            int got = status == ERROR_SUCCESS ? static_cast<int>(size / sizeof(TCHAR)) : 0;
            while (length < got && buffer[length]) ++length;
            value.ReleaseBufferSetLength(length);
        } else {
            // A value that is not text is reported like a missing one.
            status = ERROR_FILE_NOT_FOUND;
        }
        ::RegCloseKey(key);
        return status == ERROR_SUCCESS ? value : fallback;
    }
    if (!m_pszProfileName) SetCurrentHandles();
    std::optional<std::string> text =
        plat::IniRead(Wide(ProfilePath()), Ansi(lpszSection), Ansi(lpszEntry));
    if (!text) return fallback;
    return CString(CStringA(text->c_str()));
}

// Null has a meaning here: a null entry removes the whole section, and a null value removes the
// entry. A null section is refused.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    if (!lpszSection) return FALSE;
    if (m_pszRegistryKey) {
        if (!lpszEntry) {
            HKEY app = GetAppRegistryKey();
            if (!app) return FALSE;
            // RegDeleteKey does not remove a key that has subkeys, so a section with nested keys
            // stays and the result is FALSE.
            LSTATUS status = ::RegDeleteKey(app, lpszSection);
            ::RegCloseKey(app);
            return status == ERROR_SUCCESS;
        }
        HKEY key = GetSectionKey(lpszSection);
        if (!key) return FALSE;
        LSTATUS status;
        if (!lpszValue) {
            status = ::RegDeleteValue(key, lpszEntry);
        } else {
            // REG_SZ data is counted in bytes with its terminator: "abc" is 4 units, or 8 bytes in
            // a Unicode build.
            DWORD bytes = static_cast<DWORD>((CString(lpszValue).GetLength() + 1) * sizeof(TCHAR));
            status = ::RegSetValueEx(key, lpszEntry, 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(lpszValue), bytes);
        }
        ::RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
    if (!m_pszProfileName) SetCurrentHandles();
    std::string entry = Ansi(lpszEntry), value = Ansi(lpszValue);
    // The pointers carry the null meaning on, since Ansi has already turned a null text into an
    // empty string.
    return plat::IniWrite(Wide(ProfilePath()), Ansi(lpszSection), lpszEntry ? &entry : nullptr,
                          lpszValue ? &value : nullptr)
               ? TRUE
               : FALSE;
}

CString CWinApp::ProfilePath() const {
    CString name(m_pszProfileName ? m_pszProfileName : _T(""));
    // A bare file name lives in the Windows folder, as private profile files do.
    if (name.FindOneOf(_T("\\/:")) >= 0) return name;
    TCHAR folder[MAX_PATH + 1] = {};
    UINT n = ::GetWindowsDirectory(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return name;
    CString path(folder);
    // Only a root folder ends in a backslash, so one is added in the usual case: C:\Windows and
    // Tool.INI give C:\Windows\Tool.INI.
    if (path.Right(1) != _T("\\")) path += _T("\\");
    return path + name;
}

// ---- the application's start -------------------------------------------------------

CWinApp* AFXAPI AfxGetApp() { return AppSlot(AfxGetModuleState()).load(); }

LPCTSTR AFXAPI AfxGetAppName() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pszAppName : nullptr;
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    // Fails if no application object has been constructed for the current module state.
    if (!app) return FALSE;
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    app->m_hThread = ::GetCurrentThread();
    // The object may have been constructed on another thread; the one that starts the application
    // is the one that counts for AfxAppForThread.
    app->m_nThreadID = ::GetCurrentThreadId();
    std::memset(&app->m_msgCur, 0, sizeof(app->m_msgCur));
    // The framework's start-up gives the thread its queue, so that InitInstance may
    // post to its own thread.
    plat::EnsureThreadQueue();
    if (hInstance) AfxSetResourceHandle(hInstance);
    // This needs both the instance handle, for the path, and the resource handle, for the title,
    // so it runs after they are set.
    app->SetCurrentHandles();
    return TRUE;
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine,
                      int nCmdShow) {
    if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
    CWinApp* app = AfxGetApp();
    if (!app->InitApplication()) return -1;
    // A false InitInstance skips the message loop, but ExitInstance still runs and gives the exit
    // code.
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}

// The inverse of SplitCommandLine: what it returns is split back into the same single argument. An
// empty argument needs quotes, or it would vanish between the blanks.
CString AFXAPI AfxQuoteCommandLineArgument(LPCTSTR lpszArgument) {
    CString arg(lpszArgument ? lpszArgument : _T(""));
    bool needsQuotes = arg.IsEmpty();
    for (int i = 0; i < arg.GetLength() && !needsQuotes; ++i) {
        needsQuotes = IsBlank(arg[i]) || arg[i] == _T('"');
    }
    if (!needsQuotes) return arg;
    // Backslashes count only before a quote: double those, and escape the quotes.
    CString quoted(_T('"'));
    int backslashes = 0;
    for (int i = 0; i < arg.GetLength(); ++i) {
        TCHAR c = arg[i];
        if (c == _T('\\')) {
            ++backslashes;
            continue;
        }
        if (c == _T('"')) {
            // The run of backslashes is doubled and one more escapes the quote, so a"b becomes
            // "a\"b" and a\"b becomes "a\\\"b".
            quoted += CString(_T('\\'), backslashes * 2 + 1);
        } else if (backslashes) {
            quoted += CString(_T('\\'), backslashes);
        }
        backslashes = 0;
        quoted += c;
    }
    if (backslashes) quoted += CString(_T('\\'), backslashes * 2);
    quoted += _T('"');
    return quoted;
}

int AFXAPI AfxRunApplication(int argc, char** argv) {
    CString line;
    // Index 0 is the program's name, which the command line of a Windows program's entry point
    // does not contain.
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        std::u16string wide = plat::Utf8ToUtf16(argv[i]);
        CString arg(CStringW(reinterpret_cast<const WCHAR*>(wide.c_str())));
        if (!line.IsEmpty()) line += _T(' ');
        line += AfxQuoteCommandLineArgument(arg);
    }
    constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
    // The application keeps this raw pointer as its command line, so line must stay unchanged
    // until AfxWinMain has returned.
    LPTSTR buffer = line.GetBuffer();
    int result = AfxWinMain(::GetModuleHandle(nullptr), nullptr, buffer, kShowNormal);
    line.ReleaseBuffer();
    return result;
}
