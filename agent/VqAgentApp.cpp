/*
 * Runs the agent's whole life inside InitInstance, which returns FALSE on each path so that no
 * framework message loop follows. The command line chooses between printing the usage, signalling
 * every running agent to end, and becoming the agent of this logon session. Two named events do
 * the coordination: the mere existence of the session event marks a running agent, while the
 * signalled state of the stop event asks agents to end. The settings are read only once the
 * session check has passed. The remaining functions look up version texts and colours, which the
 * dialogs reach through an identity made of function pointers.
 */
#include "VqAgentApp.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "AgentColor.h"
#include "DeviceControl.h"
#include "DialogMonitor.h"
#include "InfoResources.h"
#include "LanDevice.h"
#include "OSVersionInfo.h"
#include "Registry.h"
#include "Resources.h"
#include "Trace.h"
#include "VqAgentCommandLineInfo.h"
#include "VqAgentDlg.h"
#include "VqSocket.h"
#include "VqTaskBarApplet.h"

CVqAgentApp::CVqAgentApp() : CWinApp("VqAgent") {}

// After a normal run InitInstance has already saved the settings and cleared the flag, so the save
// here writes nothing a second time.
CVqAgentApp::~CVqAgentApp() {
    SaveSettings();
    CloseEvents();
    // The dummy socket stays open for the life of the process, as it is never used.
}

CVqAgentApp* CVqAgentApp::GetAgent() { return dynamic_cast<CVqAgentApp*>(AfxGetApp()); }

// The "Local\" prefix puts the event in the logon session's own namespace, so two users logged on
// at once each get an agent. Systems before Windows 2000 take the bare name.
CString CVqAgentApp::SessionEventName() {
    return IsWin2000OrLater() ? "Local\\" VQAGENT_SESSION_EVENT : VQAGENT_SESSION_EVENT;
}

CString CVqAgentApp::StopEventName() {
    return IsWin2000OrLater() ? "Global\\" VQAGENT_STOP_EVENT : VQAGENT_STOP_EVENT;
}

void CVqAgentApp::ReadSettings() {
    CRegistry::GetOpenOnError(&m_bOpenOnError);
    CRegistry::GetOpenWhenPrinting(&m_bOpenWhenPrinting);
    CRegistry::GetUseVqStatusMonitor(&m_bUseVqStatusMonitor);
    m_bSettingsRead = TRUE;
}

// A run that only printed the usage or stopped other agents never read the settings. The flag
// keeps such a run from overwriting the user's choices with the member defaults. The status
// monitor setting is read but not written back.
void CVqAgentApp::SaveSettings() {
    if (!m_bSettingsRead) return;
    CRegistry::SetOpenOnError(m_bOpenOnError);
    CRegistry::SetOpenWhenPrinting(m_bOpenWhenPrinting);
    m_bSettingsRead = FALSE;
}

namespace {

const char kUsage[] =
    "usage: VqAgent [-DestroyAll]\n"
    "  Watches the family's printers and shows their status in the notification\n"
    "  area until it is told to end (one agent per logon session). -DestroyAll\n"
    "  (any letter case, - or /) ends every running agent.\n";

// A plain function, as the identity holds function pointers; it finds the application object at
// the time of the call and gives an empty name when there is none.
CString IdentityProductName() {
    auto* app = dynamic_cast<CVqAgentApp*>(AfxGetApp());
    return app ? app->GetProductName() : CString();
}

BOOL IdentityProductVersion(WORD version[4]) {
    return CVqAgentApp::GetProductVersion(&version[0], &version[1], &version[2], &version[3]);
}

BOOL IdentityVersionString(LPCSTR key, CString& value) {
    return CVqAgentApp::GetVersionInformation(key, value);
}

// Any name other than "TextColor", in whatever letter case, asks for the background colour. FALSE
// means that the user has chosen no colour, so the caller keeps its own. The output pointer may be
// null when only that answer is wanted.
BOOL IdentityColorSetting(LPCSTR name, COLORREF* color) {
    CAgentColor setting;
    DWORD rc = lstrcmpiA(name, "TextColor") == 0 ? CRegistry::GetTextColor(&setting)
                                                 : CRegistry::GetBkColor(&setting);
    if (rc != ERROR_SUCCESS || setting.IsDefault()) return FALSE;
    if (color) *color = setting.GetColor();
    return TRUE;
}

}  // namespace

CAgentIdentity CVqAgentApp::GetIdentity() {
    CAgentIdentity identity;
    identity.productName = &IdentityProductName;
    identity.productVersion = &IdentityProductVersion;
    identity.versionString = &IdentityVersionString;
    identity.colorSetting = &IdentityColorSetting;
    return identity;
}

BOOL CVqAgentApp::InitInstance() {
    // Control containers and 3-D controls need no set-up on this platform.
    if (!AfxSocketInit()) Trace("CVqAgentApp::InitInstance() : AfxSocketInit() returns FALSE\n");
    // Has to follow AfxSocketInit, as creating a socket needs Winsock to be started.
    FirstCallOfIsReachable();

    CVqAgentCommandLineInfo info;
    ParseCommandLine(info);
    if (info.m_bUnknownSwitch) {
        // A mistyped switch or a request for help: an agent started, or every agent
        // stopped, would be a surprise.
        std::fputs(kUsage, stderr);
        // The base ExitInstance returns this field as the exit code, so a refused command line
        // ends the process with 2.
        m_msgCur.wParam = 2;
        return FALSE;
    }
    // With the switch given, this call already signals the event, and setting it again below
    // changes nothing. If no agent is running, the event is created, set, and gone again when this
    // process closes its handle.
    CreateGlobalDestructionEvent(info.m_bDestroyAll);
    if (info.m_bDestroyAll) {
        DestroyAllInstances();
    } else if (!IsAlreadyRunningInCurrentCession()) {
        ReadSettings();
        // The information dialogs' templates live with their own sources; what they
        // say of the product and the colours they use come from the identity.
        RegisterInformationResources();
        const CAgentIdentity identity = GetIdentity();
        CDeviceControlParts parts;
        // Printers on the maker's TCP/IP ports are polled over the LAN.
        parts.makeLanDevice = &CLanDevice::Make;
        parts.makeStatusWindow = &CVqAgentDlg::Make;
        parts.identity = identity;
        // The monitor is made before the applet, which is given a pointer to it.
        auto monitor = std::make_unique<CDialogMonitor>(parts, &CLanDevice::GetPortInfo2K);
        if (!monitor->Create(IDD_DIALOG_MONITOR, nullptr))
            Trace(
                "CVqAgentApp::InitInstance() : Create(IDD_DIALOG_MONITOR) failed. GetLastError() = "
                "%d\n",
                GetLastError());
        monitor->ShowWindow(SW_HIDE);
        auto applet = std::make_unique<CVqTaskBarApplet>(monitor.get(), identity);
        // Tells the monitor where the applet is. As a posted message it waits in the queue until
        // messages are pumped.
        monitor->PostMessage(WM_USER + 1, reinterpret_cast<WPARAM>(applet.get()), 0);
        // The framework's main window only points at the monitor; the agent owns it.
        m_pMainWnd = monitor.get();
        char empty[] = "";
        // The quit message's code is the program's, as the framework's own loop keeps it.
        m_msgCur.wParam = static_cast<WPARAM>(CTaskBarApplet::Run(m_hInstance, empty));
        // The order of the teardown matters: the monitor is closed while the applet still exists,
        // the applet goes before the monitor it points to, and the framework's pointer is cleared
        // before the window object behind it is deleted.
        monitor->CloseMonitor();
        applet.reset();
        m_pMainWnd = nullptr;
        monitor.reset();
        // Written here rather than by the global's destructor, which runs after the
        // platform's own static state may be gone.
        SaveSettings();
    }
    return FALSE;
}

int CVqAgentApp::ExitInstance() {
    WSACleanup();
    return CWinApp::ExitInstance();
}

// Makes one socket at most. After a failure the flag stays clear, so a later call tries again.
CAsyncSocket* CVqAgentApp::FirstCallOfIsReachable() {
    if (m_bDummySocketCreated) return m_pDummySocket;
    std::unique_ptr<CVqSocket> socket(new (std::nothrow) CVqSocket);
    if (socket == nullptr) return nullptr;
    if (!socket->Socket(SOCK_STREAM,
                        FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)) {
        Trace("CVqAgentApp::FirstCallOfIsReachable() : Create() failed. GetLastError() = %d\n",
              GetLastError());
        return nullptr;
    }
    Trace("CVqAgentApp::FirstCallOfIsReachable() : Create() SUCCEEDED\n");
    // Left to the end of the process on purpose (see the destructor).
    m_pDummySocket = socket.release();
    m_bDummySocketCreated = TRUE;
    return m_pDummySocket;
}

// Opens the stop event or creates it when it does not exist yet. On failure the handle held before
// is kept and FALSE comes back.
BOOL CVqAgentApp::CreateGlobalDestructionEvent(BOOL bSet) {
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES attributes{};
    SECURITY_ATTRIBUTES* pAttributes = nullptr;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        Trace(
            "CVqAgentApp::CreateGlobalDestructionEvent() : InitializeSecurityDescriptor() failed. "
            "GetLastError() = %d\n",
            GetLastError());
    } else if (!SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE)) {
        Trace(
            "CVqAgentApp::CreateGlobalDestructionEvent() : SetSecurityDescriptorDacl() failed. "
            "GetLastError() = %d\n",
            GetLastError());
    } else {
        // A DACL that is present but null lets other accounts open the event, which a stop across
        // logon sessions needs. If either descriptor step above fails, the pointer stays null and
        // the event gets default security.
        attributes.nLength = sizeof attributes;
        attributes.lpSecurityDescriptor = &descriptor;
        attributes.bInheritHandle = FALSE;
        pAttributes = &attributes;
    }
    const CString name = StopEventName();
    // Asks for no more access than the caller needs: setting the event takes EVENT_MODIFY_STATE,
    // testing it takes SYNCHRONIZE.
    HANDLE event = OpenEventA(bSet ? EVENT_MODIFY_STATE : SYNCHRONIZE, FALSE, name);
    if (event == nullptr) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_INVALID_NAME) {
            Trace(
                "CVqAgentApp::CreateGlobalDestructionEvent() : OpenEvent() failed. GetLastError() "
                "= "
                "%d\n",
                error);
            return FALSE;
        }
        // Manual reset, initially unset: once signalled it stays so, and every agent that looks
        // sees it. An auto-reset event would be used up by the first one. Should another process
        // create the event in the meantime, this call opens that one.
        event = CreateEventA(pAttributes, TRUE, FALSE, name);
        if (event == nullptr) {
            Trace(
                "CVqAgentApp::CreateGlobalDestructionEvent() : CreateEvent() failed. "
                "GetLastError() "
                "= %d\n",
                GetLastError());
            return FALSE;
        }
    }
    if (m_hStopEvent) CloseHandle(m_hStopEvent);
    m_hStopEvent = event;
    if (bSet) SetEvent(m_hStopEvent);
    return TRUE;
}

// Keeping the handle open is what makes the next start in this session find the event. If the
// event cannot be created the answer is FALSE, so the agent starts rather than refusing to run.
BOOL CVqAgentApp::IsAlreadyRunningInCurrentCession() {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, SessionEventName());
    if (event == nullptr) {
        Trace(
            "CVqAgentApp::IsAlreadyRunningInCurrentCession() : CreateEvent() failed. "
            "GetLastError() = %d\n",
            GetLastError());
        return FALSE;
    }
    // Read at once, before CloseHandle or another call can change the last error.
    const BOOL existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (m_hSessionEvent) CloseHandle(m_hSessionEvent);
    m_hSessionEvent = event;
    return existed;
}

void CVqAgentApp::CloseEvents() {
    if (m_hSessionEvent) CloseHandle(m_hSessionEvent);
    if (m_hStopEvent) CloseHandle(m_hStopEvent);
    m_hSessionEvent = nullptr;
    m_hStopEvent = nullptr;
}

void CVqAgentApp::DestroyAllInstances() {
    if (m_hStopEvent) SetEvent(m_hStopEvent);
}

// A zero timeout only tests the event and returns without waiting, so this can be called
// repeatedly.
BOOL CVqAgentApp::IsDestructionEventSignaled() {
    return m_hStopEvent && WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0;
}

// Leaves the value untouched when no translation holds the name.
BOOL CVqAgentApp::GetVersionInformation(LPCSTR name, CString& value) {
    char file[MAX_PATH] = "VqAgent.exe";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(file, &handle);
    // A program that carries the agent under another file name (a test) reads its own.
    if (size == 0 && GetModuleFileNameA(nullptr, file, sizeof file) != 0)
        size = GetFileVersionInfoSizeA(file, &handle);
    if (size == 0) {
        Trace(
            "CVqAgentApp::GetVersionInformation() : GetFileVersionInfoSize() failed. "
            "GetLastError() "
            "= %d\n",
            GetLastError());
        return FALSE;
    }
    std::vector<BYTE> block;
    try {
        block.assign(size, 0);
    } catch (const std::bad_alloc&) {
        Trace("CVqAgentApp::GetVersionInformation() : GlobalAlloc() failed. GetLastError() = %d\n",
              ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!GetFileVersionInfoA(file, handle, size, block.data())) {
        Trace(
            "CVqAgentApp::GetVersionInformation() : GetFileVersionInfo() failed. GetLastError() = "
            "%d\n",
            GetLastError());
        return FALSE;
    }
    LPVOID translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translations, &length) ||
        translations == nullptr) {
        Trace(
            "CVqAgentApp::GetVersionInformation() : VerQueryValue(Translation) failed. "
            "GetLastError() = %d\n",
            GetLastError());
        return FALSE;
    }
    BOOL found = FALSE;
    const auto* pairs = static_cast<const WORD*>(translations);
    // The block is a list of WORD pairs, language then code page, and its length is in bytes. The
    // pair 0x0409, 0x04B0 gives the query "\StringFileInfo\040904b0\ProductName". An odd last word
    // is skipped. The loop does not stop at a match, so the last translation with a text wins.
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
        char query[260];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", pairs[i], pairs[i + 1],
                      name ? name : "");
        LPVOID text = nullptr;
        UINT chars = 0;
        // The count includes the terminating null, so 1 means an empty text, which does not count
        // as found.
        if (VerQueryValueA(block.data(), query, &text, &chars) && text && chars > 1) {
            value = static_cast<LPCSTR>(text);
            found = TRUE;
        }
    }
    return found;
}

// The name is cached only after a successful read; a failed one is tried again at the next call.
CString CVqAgentApp::GetProductName() {
    if (!m_bProductNameRead) {
        if (GetVersionInformation("ProductName", m_strProductName))
            m_bProductNameRead = TRUE;
        else
            Trace("CVqAgentApp::GetProductName() : Unable to get product name\n");
    }
    return m_bProductNameRead ? m_strProductName : CString();
}

// Reads the version resource (type 16, id 1) of the loaded module instead of going through the
// file.
BOOL CVqAgentApp::GetProductVersion(WORD* a, WORD* b, WORD* c, WORD* d) {
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
    if (found == nullptr) return FALSE;
    HGLOBAL loaded = LoadResource(module, found);
    LPVOID block = loaded ? LockResource(loaded) : nullptr;
    if (block == nullptr) return FALSE;
    LPVOID root = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, "\\", &root, &length) || root == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(root);
    // Each DWORD packs two parts, the higher in the upper word: 0x00020005 gives 2 and 5. Null
    // outputs are skipped.
    if (a) *a = HIWORD(fixed->dwProductVersionMS);
    if (b) *b = LOWORD(fixed->dwProductVersionMS);
    if (c) *c = HIWORD(fixed->dwProductVersionLS);
    if (d) *d = LOWORD(fixed->dwProductVersionLS);
    return TRUE;
}
