/*
 * Runs the wizard page that tests the connection to the printer: a worker thread does the slow
 * polling while the page shows its progress. OnSetActive picks one of two thread functions, one
 * that reads the printer's Wi-Fi status first and one that goes straight to the printer's port.
 * The thread works through a TestRun, which copies what it needs from the page and reaches the
 * controls by posted messages alone. The page's stop event ends the thread's waits; StopTest sets
 * it and joins the thread, which has to happen before the window, the event or the printer pointer
 * changes.
 */
#include "ConnectionTest.h"

#include <process.h>

#include <algorithm>
#include <cstring>

#include <winsock2.h>

#include "ConnectionTestDialogs.h"
#include "DiagnosticDlg.h"
#include "MonitorAgentContract.h"
#include "PrinterParameter.h"
#include "SetupSheet.h"
#include "VerifIpPc.h"
#include "WizardControl.h"
#include "WizmoraApp.h"
#include "WizmoraLog.h"
#include "WizmoraSystem.h"
#include "win32/resource_script.h"

using namespace connection_test;

namespace {

// What the test thread asks of the page, posted in order.
enum : UINT {
    WM_TEST_TEXT = WM_APP + 40,  // wParam a TextMode, lParam the key (a literal)
    WM_TEST_LIGHT,               // wParam the light
    WM_TEST_ERROR,               // wParam the current error
    WM_TEST_SIGNAL,              // wParam the PC's signal level, 0 to 100
    WM_TEST_CLIP,                // wParam 1 play, 0 stop
    WM_TEST_BUTTONS,             // wParam the wizard buttons
    WM_TEST_FAILURE,             // wParam the error whose title follows the failure text
};

enum TextMode : WPARAM {
    kTextSet,             // the running text becomes the key's text
    kTextAfterBlankLine,  // a blank line, then the key's text
    kTextAfterLineEnd,    // a line end, then the key's text
};

// An edit control breaks lines at CR LF, not at LF alone.
constexpr char kLineEnd[] = "\r\n";

// The bytes are built at the first call and kept for the life of the process, because the resource
// table below stores pointers into these vectors. An id without a case of its own gives the red
// light.
const std::vector<BYTE>& Blob(UINT id) {
    static const std::vector<BYTE> kPage = ConnectionTestTemplate();
    static const std::vector<BYTE> kClip = TestClip();
    static const std::vector<BYTE> kGreen = LightBitmap(IDB_LIGHT_GREEN);
    static const std::vector<BYTE> kOrange = LightBitmap(IDB_LIGHT_ORANGE);
    static const std::vector<BYTE> kRed = LightBitmap(IDB_LIGHT_RED);
    switch (id) {
        case IDD_CONNECTION_TEST:
            return kPage;
        case IDR_TEST_CLIP:
            return kClip;
        case IDB_LIGHT_GREEN:
            return kGreen;
        case IDB_LIGHT_ORANGE:
            return kOrange;
        default:
            return kRed;
    }
}

plat::ResourceData Entry(plat::ResourceKey type, UINT id) {
    const std::vector<BYTE>& bytes = Blob(id);
    return {type, static_cast<WORD>(id), LANG_NEUTRAL, bytes.data(),
            static_cast<DWORD>(bytes.size())};
}

// Filled during static initialization. The registrar must stay below this table, since objects of
// one source file are initialized in the order of their definitions.
const plat::ResourceData kResources[] = {
    Entry(plat::RT_DIALOG_ID, IDD_CONNECTION_TEST), Entry(u"AVI", IDR_TEST_CLIP),
    Entry(plat::RT_BITMAP_ID, IDB_LIGHT_GREEN),     Entry(plat::RT_BITMAP_ID, IDB_LIGHT_ORANGE),
    Entry(plat::RT_BITMAP_ID, IDB_LIGHT_RED),
};
const plat::ResourceRegistrar gRegistrar({kResources, {}, nullptr});

}  // namespace

// ---- the test thread's side ---------------------------------------------------------

// One run of a test thread: what it read from the page before it started, its
// clock, and its requests to the page.
class CConnectionTestDlg::TestRun {
public:
    enum Outcome { kConnected, kTimedOut, kStopped };

    // Runs on the worker thread. The page sets the members read here before it starts the thread.
    // The clock starts here too, so the wait at the start of a test counts towards its time limit.
    TestRun(const CConnectionTestDlg& page, LPCSTR threadName)
        : m_hPage(page.GetSafeHwnd()),
          m_hStop(page.m_hStop),
          m_pPrinter(page.m_pPrinter),
          m_bAdhoc(page.m_bAdhoc),
          m_Error(page.m_ErrorAtStart),
          m_ThreadName(threadName),
          m_Start(::GetTickCount()),
          m_bVista(IsWinVista()) {}

    CPrinterParameter& Printer() const { return *m_pPrinter; }
    BOOL IsAdhoc() const { return m_bAdhoc; }
    BOOL IsVista() const { return m_bVista; }
    int Error() const { return m_Error; }

    // Posted, not sent: StopTest blocks the page's thread until the worker ends, and a worker
    // waiting for a sent message to be handled would then never end.
    void Post(UINT message, WPARAM wParam, LPARAM lParam = 0) const {
        ::PostMessage(m_hPage, message, wParam, lParam);
    }
    // Only the pointer travels, and the page reads it later, perhaps after the worker has
    // returned. The key must therefore be a literal, never a buffer of the thread.
    void Text(TextMode mode, LPCSTR key) const {
        Post(WM_TEST_TEXT, mode, reinterpret_cast<LPARAM>(key));
    }
    void Light(CConnectionRules::Light light) const { Post(WM_TEST_LIGHT, light); }
    // Keeps a copy besides posting, because the page's m_CurrentError changes only when it gets to
    // the message, while the thread reads Error() back before that.
    void SetError(int error) {
        m_Error = error;
        Post(WM_TEST_ERROR, static_cast<WPARAM>(error));
    }
    void Buttons(DWORD buttons) const { Post(WM_TEST_BUTTONS, buttons); }
    void Clip(bool play) const { Post(WM_TEST_CLIP, play ? 1 : 0); }

    // Waits on the page's stop; false when the page stopped the test.
    bool Wait(DWORD ms) const { return ::WaitForSingleObject(m_hStop, ms) == WAIT_TIMEOUT; }
    // Unsigned subtraction stays right when the tick count wraps: a start at 0xFFFFFF00 and a
    // present count of 0x00000100 give 0x200, that is 512 ms.
    bool Expired() const { return ::GetTickCount() - m_Start >= kTestLimitMs; }
    DWORD SinceStart() const { return ::GetTickCount() - m_Start; }

    void Reconnect() const {
        if (CNetworkInterface* current = m_pPrinter->GetCurrentInterface()) current->Connect();
    }

    // The PC's signal level on the bar; 0 when it cannot be read.
    void ShowSignal(bool logFailure) const {
        // The bar runs from 0 to 100, so a level of 130 would be posted as 100. After a failed
        // read the level is set to 0 again, so that nothing the call left in the structure is
        // shown.
        _WIFI_STATUS status{};
        CNetworkInterface* current = m_pPrinter->GetCurrentInterface();
        if (!current || current->GetWiFiStatus(&status) != 0) {
            if (logFailure)
                Log("CConnectionTestDlg::PollingThread() => GetWiFiStatus FAILED (Cannot Display "
                    "Signal Level)\n");
            status.SignalLevel = 0;
        }
        Post(WM_TEST_SIGNAL, std::min<unsigned>(status.SignalLevel, 100));
    }

    // Tries the printer's port until it answers or the test's time is up.
    Outcome ConnectLoop() const {
        Log("CConnectionTestDlg::%s() : Phase de connexion avec l'imprimante sur le port 9100 "
            "...\n",
            m_ThreadName);
        const CString host = m_pPrinter->GetNetbiosName2();
        // The time limit is the whole run's, shared with the status polling before it. It is
        // checked after a try, so the port gets at least one even when the time is already used
        // up. On Vista the failures 5, 10, 15 and so on also connect the current interface again
        // before the next wait.
        for (int failures = 1;; ++failures) {
            if (CVerifIpPc::Verif(host)) return kConnected;
            if (m_bVista && failures % 5 == 0) Reconnect();
            if (Expired()) return kTimedOut;
            if (!Wait(kRetryMs)) return kStopped;
        }
    }

private:
    HWND m_hPage;
    HANDLE m_hStop;
    CPrinterParameter* m_pPrinter;
    BOOL m_bAdhoc;
    int m_Error;
    LPCSTR m_ThreadName;
    DWORD m_Start;
    BOOL m_bVista;
};

namespace {

// The PC gives up its address on the ad-hoc network's side and takes a new one.
void RenewPcAddress(CPrinterParameter& printer) {
    // On Vista and on unknown systems the address is left alone; the caller goes on to try the
    // port all the same.
    switch (CUtility::GetVersion()) {
        case Win98:
        case WinMe: {
            CString output;  // not looked at
            CCmdLineHelper::ExecuteSystemCommand("ipconfig /release_all", output);
            CCmdLineHelper::ExecuteSystemCommand("ipconfig /renew_all", output);
            break;
        }
        case Win2000:
        case WinXP:
            printer.RenewDhcpLease();
            break;
        case WinVista:
            Log("OS is VISTA, Not useful to do RenewDhcp.\n");
            break;
        default:
            Log("ERROR : unsupported OS. Unable to renew DHCP lease.\n");
            break;
    }
}

// The diagnosis works on copies: the set-up record is what it was afterwards.
int DiagnoseRecords(CPrinterParameter& printer, int current) {
    // This is a reference, and both reads below deliver their result through it. Each result is
    // copied out and setUp put back, the first time also so that values of the PC cannot pass for
    // the printer's.
    GlxParam& record = printer.GetRecord();
    const GlxParam setUp = record;
    printer.ReadFromPC();
    GlxParam pcParam = record;
    record = setUp;
    bool pcHasAddress = false;
    // Inside this block the name means the interface and hides the error code of the same name,
    // which Diagnose is given further down.
    if (CNetworkInterface* current = printer.GetCurrentInterface()) {
        if (CIpConfiguration* ip = current->GetIpConfiguration(0)) {
            const ULONG address = inet_addr(ip->m_strIp);
            const ULONG mask = inet_addr(ip->m_strMask);
            if (address != INADDR_NONE && !ip->m_strMask.IsEmpty()) {
                std::memcpy(pcParam.ipAddress, &address, sizeof pcParam.ipAddress);
                std::memcpy(pcParam.subnetMask, &mask, sizeof pcParam.subnetMask);
                pcHasAddress = true;
            }
        }
    }
    printer.ReadFromGlx();
    const GlxParam glxParam = record;
    record = setUp;
    // The precision bounds the read, as an SSID may fill all 32 bytes without a closing zero.
    Log("CConnectionTestDlg::PollingThread(): PCParam.wifiSSID = %.32s\n", pcParam.wifiSSID);
    Log("CConnectionTestDlg::PollingThread(): GlxParam.wifiSSID = %.32s\n", glxParam.wifiSSID);
    const int error = CConnectionRules::Diagnose(pcParam, glxParam, pcHasAddress, current);
    if (error != current)
        Log("CConnectionTestDlg::PollingThread() : m_CurrentError = %s\n",
            CConnectionRules::DiagnosisName(error));
    return error;
}

}  // namespace

// The test for an installation with the cable, in two phases: the status is polled until it is
// final or the time is up, then, if the printer is ready, its port is tried. A stop returns
// without posting anything more, because the page is waiting for the thread to end. Every other
// way out stops the clip and gives back one button, Next after success and Back after failure.
unsigned __stdcall CConnectionTestDlg::PollingThread(void* page) {
    TestRun run(*static_cast<CConnectionTestDlg*>(page), "PollingThread");
    // No wizard button works during the test, so the user does not leave the page by them in the
    // middle of a run.
    run.Buttons(0);
    run.Text(kTextSet, "IDS_WIFI_NETWORK_CONFIG_RUNNING");
    run.Clip(true);
    if (!run.Wait(kStartWaitMs)) return 0;

    // Both start at the status whose text was just posted: the loop is entered, and a first read
    // of that same status does not print its line twice.
    BYTE status = VQ_WIFI_NETWORK_CONFIG;
    BYTE lastShown = VQ_WIFI_NETWORK_CONFIG;
    DWORD lastReconnect = 0;
    int reconnections = 0;
    while (!EndsStatusWait(status)) {
        if (!run.Wait(kPollMs)) return 0;
        // A value outside the table comes back as status 0 with a null text key. Polling then goes
        // on, and since IsShown refuses status 0, the null key is never posted.
        const StatusView view = ViewOfStatus(run.Printer().GetPrinterStatus());
        Log("CConnectionTestDlg::PollingThread: ucWifiStatus ?? \n");
        status = view.status;
        if (view.light != LIGHT_UNCHANGED) run.Light(view.light);
        if (view.error != 0) run.SetError(view.error);
        // lastShown moves only with a status that is shown. If the printer goes from network
        // configuration to not connected and back, the running text gets no new line.
        if (IsShown(status, lastShown)) {
            run.Text(kTextAfterBlankLine, view.textKey);
            lastShown = status;
            Log("CConnectionTestDlg::PollingThread: ucWifiStatus = %s\n", view.textKey);
        }
        // lastReconnect starts at 0, so the first reconnection comes once more than
        // kVistaReconnectMs have passed since the start. The third one ends the polling even if
        // time is left, with the status last read deciding what follows.
        if (run.IsVista() && run.SinceStart() - lastReconnect > kVistaReconnectMs) {
            Log("CConnectionTestDlg::PollingThread() : Retry A WLANCONNECT\n");
            run.Reconnect();
            lastReconnect = run.SinceStart();
            if (++reconnections >= 3) break;
        }
        if (run.Expired()) {
            Log("CConnectionTestDlg::PollingThread() : Fin du Timeout\n");
            break;
        }
    }

    // The printer's own word is not enough for the green light: the PC must still reach its port,
    // which ConnectLoop finds out.
    if (status == VQ_WIFI_READY) {
        Log("CConnectionTestDlg::PollingThread() : ucWifiStatus = VQ_WIFI_READY\n");
        Log("CConnectionTestDlg::PollingThread() : *** ORANGE Light ***\n");
        run.ShowSignal(true);
        // Only the ad-hoc branch renews the PC's address; the other one restores Wzc, except on
        // Vista.
        if (!run.IsAdhoc()) {
            if (!run.IsVista()) run.Printer().RestoreWzc();
            run.Text(kTextAfterBlankLine, "IDS_INFRA_INSTALL");
        } else {
            run.Text(kTextAfterBlankLine, "IDS_INSTALLING");
            RenewPcAddress(run.Printer());
        }
        switch (run.ConnectLoop()) {
            case TestRun::kStopped:
                return 0;
            case TestRun::kConnected:
                Log("CConnectionTestDlg::PollingThread() : Connexion réussie avec l'imprimante\n");
                run.Light(LIGHT_GREEN);
                Log("CConnectionTestDlg::PollingThread() : *** GREEN Light ***\n");
                run.SetError(INSTALL_READY);
                run.Text(kTextAfterBlankLine, "IDS_INSTALL_READY");
                run.Clip(false);
                run.Buttons(PSWIZB_NEXT);
                return 0;
            // The light stays orange and the error stays WIFI_READY, both set when the status was
            // read. This way out posts no error title, only the failure text.
            case TestRun::kTimedOut:
                Log("CConnectionTestDlg::PollingThread() : Fin du Timeout\n");
                Log("CConnectionTestDlg::PollingThread() : Echec de connexion avec l'imprimante\n");
                Log("CConnectionTestDlg::PollingThread() : Verify that the Wep key is well "
                    "enter\n");
                run.Clip(false);
                run.Text(kTextAfterBlankLine, "IDS_CONNECTION_FAILED");
                run.Buttons(PSWIZB_BACK);
                return 0;
        }
    }

    run.Clip(false);
    // Only a printer still busy with its configuration needs the comparison of records. The final
    // error statuses have set their own error already, and status 0 keeps the one it has. Diagnose
    // returns the current error when it finds no difference, and then nothing is posted.
    if (status == VQ_WIFI_NETWORK_CONFIG || status == VQ_WIFI_IP_CONFIG) {
        const int error = DiagnoseRecords(run.Printer(), run.Error());
        if (error != run.Error()) run.SetError(error);
    }
    run.Buttons(PSWIZB_BACK);
    // The error goes along in the message, taken from the thread's own copy.
    run.Post(WM_TEST_FAILURE, static_cast<WPARAM>(run.Error()));
    return 0;
}

// The test for an installation without the cable: no status is read, so the light turns orange
// after the first wait and the port alone decides. It posts no error either, which leaves the
// page's m_CurrentError as it was before the run.
unsigned __stdcall CConnectionTestDlg::TryConnect(void* page) {
    TestRun run(*static_cast<CConnectionTestDlg*>(page), "TryConnect");
    run.Buttons(0);
    run.Text(kTextSet, "IDS_WIFI_NETWORK_CONFIG_RUNNING");
    run.Clip(true);
    if (!run.Wait(kStartWaitMs)) return 0;
    run.Light(LIGHT_ORANGE);
    Log("CConnectionTestDlg::PollingThread() :*** ORANGE Light ***\n");
    run.Text(kTextAfterBlankLine, "IDS_INSTALLING");
    if (!run.IsVista()) run.Printer().RenewDhcpLease();

    const TestRun::Outcome outcome = run.ConnectLoop();
    if (outcome == TestRun::kStopped) return 0;
    // Read here after the tries, whichever way they ended, and without a log line if it fails.
    run.ShowSignal(false);
    run.Clip(false);
    if (outcome == TestRun::kConnected) {
        Log("CConnectionTestDlg::TryConnect() : Connexion réussie avec l'imprimante\n");
        run.Light(LIGHT_GREEN);
        Log("CConnectionTestDlg::PollingThread() :*** GREEN Light ***\n");
        run.Text(kTextAfterBlankLine, "IDS_INSTALL_READY");
        run.Buttons(PSWIZB_NEXT);
    } else {
        Log("CConnectionTestDlg::TryConnect() : Fin du Timeout\n");
        Log("CConnectionTestDlg::TryConnect() : Echec de connexion avec l'imprimante\n");
        run.Buttons(PSWIZB_BACK);
        run.Text(kTextAfterLineEnd, "IDS_CONNECTION_FAILED");
    }
    return 0;
}

// ---- the page -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CConnectionTestDlg, CSetupPropPage)

BEGIN_MESSAGE_MAP(CConnectionTestDlg, CSetupPropPage)
ON_BN_CLICKED(IDC_DIAGNOSIS, &CConnectionTestDlg::OnDiagnosis)
ON_MESSAGE(CWizardControl::kInstallEndMessage, &CConnectionTestDlg::OnInstallEnd)
ON_MESSAGE(WM_TEST_TEXT, &CConnectionTestDlg::OnTestText)
ON_MESSAGE(WM_TEST_LIGHT, &CConnectionTestDlg::OnTestLight)
ON_MESSAGE(WM_TEST_ERROR, &CConnectionTestDlg::OnTestError)
ON_MESSAGE(WM_TEST_SIGNAL, &CConnectionTestDlg::OnTestSignal)
ON_MESSAGE(WM_TEST_CLIP, &CConnectionTestDlg::OnTestClip)
ON_MESSAGE(WM_TEST_BUTTONS, &CConnectionTestDlg::OnTestButtons)
ON_MESSAGE(WM_TEST_FAILURE, &CConnectionTestDlg::OnTestFailure)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CConnectionTestDlg::CConnectionTestDlg() : CSetupPropPage(kDialogId) {
    // The order green, orange, red is shared with the indices in ShowLight and the ids in
    // GetLightShown; change all three together.
    m_Lights[0].LoadBitmap(IDB_LIGHT_GREEN);
    m_Lights[1].LoadBitmap(IDB_LIGHT_ORANGE);
    m_Lights[2].LoadBitmap(IDB_LIGHT_RED);
    // Manual reset, so that once set it ends every later wait of the thread and not just one. It
    // starts set, the state it has while no test runs.
    m_hStop = ::CreateEvent(nullptr, TRUE, TRUE, nullptr);
}

CConnectionTestDlg::~CConnectionTestDlg() {
    // The thread waits on the event, so it has to be joined before the handle is closed.
    StopTest();
    if (m_hStop) ::CloseHandle(m_hStop);
}

BOOL CConnectionTestDlg::OnInitDialog() {
    CSetupPropPage::OnInitDialog();
    SetItemTextFromKey(IDC_TITLE, "IDS_STATIC_TITLE");
    SetItemTextFromKey(IDC_FRAME_PC, "IDS_CADRE_PC");
    SetItemTextFromKey(IDC_FRAME_PRINTER, "IDS_CADRE_GLX");
    SetItemTextFromKey(IDC_DIAGNOSIS, "IDS_BUTTON_DIAGNOSTIC");
    // The printer's signal level and the diagnosis button are never shown.
    for (int id : {IDC_FRAME_PRINTER, IDC_SIGNAL_PRINTER, IDC_DIAGNOSIS})
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    if (CWnd* bar = GetDlgItem(IDC_SIGNAL_PC))
        bar->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    if (CWnd* clip = GetDlgItem(IDC_CLIP))
        clip->SendMessage(ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDR_TEST_CLIP)));
    return TRUE;
}

BOOL CConnectionTestDlg::OnSetActive() {
    LogBanner("Page ConnexionTestDlg : \"TrafficLight\"\n");
    if (CWnd* button = GetDlgItem(IDC_DIAGNOSIS)) button->EnableWindow(FALSE);
    ShowLight(LIGHT_RED);
    CWizardControl* control = GetWizardControl();
    m_bAdhoc = control ? control->IsInstallAdhoc() : FALSE;
    if (IsWinVista()) {
        Log("OS is VISTA, Temporisation to Allow the WLANCONNECT\n");
        ::Sleep(kStartWaitMs);
    }
    // A test of an earlier activation has ended (its buttons kept the page until
    // then); its handle goes now.
    StopTest();
    CWizmoraApp* app = GetWizmoraApp();
    // Assigned only after StopTest, when no thread of an earlier activation can still be using the
    // old pointer.
    m_pPrinter = app ? app->GetPrinterParameter() : nullptr;
    if (m_pPrinter && control) {
        // The error outlives an activation, so a new run starts with the one the last run left.
        // This value and the reset of the event must precede the thread's start: a stop event
        // still set would end the run at its first wait.
        m_ErrorAtStart = m_CurrentError;
        ::ResetEvent(m_hStop);
        // With the cable the printer's status can be polled; without it only the port is tried.
        auto* start = control->IsInstallWithCable() ? &PollingThread : &TryConnect;
        m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, start, this, 0, nullptr));
        // No thread means no test, so the event goes back to its resting state.
        if (!m_hThread) ::SetEvent(m_hStop);
    }
    return CSetupPropPage::OnSetActive();
}

BOOL CConnectionTestDlg::OnKillActive() {
    StopTest();
    return CSetupPropPage::OnKillActive();
}

LRESULT CConnectionTestDlg::OnWizardNext() {
    // Names this window as the receiver of the message that OnInstallEnd handles. It is done
    // before the base class goes on, and the buttons stay off until that message moves the wizard
    // to the result page.
    CWizardControl::SetNotifyWindow(GetSafeHwnd());
    SetWizardButtons(0);
    return CSetupPropPage::OnWizardNext();
}

LRESULT CConnectionTestDlg::OnWizardBack() {
    // A failed test leaves only Back enabled, so both buttons are switched on again for the page
    // that comes next.
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    if (m_pPrinter) m_pPrinter->StopWzcIfRunning();
    return CSetupPropPage::OnWizardBack();
}

void CConnectionTestDlg::OnReset() {
    StopTest();
    CSetupPropPage::OnReset();
}

void CConnectionTestDlg::OnDestroy() {
    // Joined while the window still exists, so the handle the thread posts to stays valid as long
    // as it runs.
    StopTest();
    CSetupPropPage::OnDestroy();
}

// Can be called at any time from the page's thread, also twice or after the test has ended by
// itself. The wait has no limit: a thread in the middle of a status read or a port try is waited
// for until that call returns and it reaches its next wait.
void CConnectionTestDlg::StopTest() {
    if (!m_hThread) return;
    ::SetEvent(m_hStop);
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
}

// A thread that has ended keeps its handle until StopTest, so a handle alone does not mean a
// running test; the wait of 0 ms tells the two apart.
BOOL CConnectionTestDlg::IsTestRunning() const {
    return m_hThread && ::WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT;
}

// Finds the light by comparing the control's bitmap handle with the three loaded ones; 0 means no
// control, no image or an image of another origin.
UINT CConnectionTestDlg::GetLightShown() const {
    const CWnd* light = GetDlgItem(IDC_LIGHT);
    if (!light) return 0;
    const auto shown = reinterpret_cast<HBITMAP>(
        const_cast<CWnd*>(light)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0));
    const UINT ids[] = {IDB_LIGHT_GREEN, IDB_LIGHT_ORANGE, IDB_LIGHT_RED};
    for (int i = 0; i < 3; ++i)
        if (shown && shown == static_cast<HBITMAP>(m_Lights[i].GetSafeHandle())) return ids[i];
    return 0;
}

// LIGHT_UNCHANGED falls to the default and leaves the image in place.
void CConnectionTestDlg::ShowLight(Light light) {
    int index = -1;
    switch (light) {
        case LIGHT_GREEN:
            index = 0;
            break;
        case LIGHT_ORANGE:
            index = 1;
            break;
        case LIGHT_RED:
            index = 2;
            break;
        default:
            return;
    }
    if (CWnd* item = GetDlgItem(IDC_LIGHT))
        item->SendMessage(STM_SETIMAGE, IMAGE_BITMAP,
                          reinterpret_cast<LPARAM>(m_Lights[index].GetSafeHandle()));
}

void CConnectionTestDlg::AppendText(const CString& text) {
    CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_RUNNING_TEXT));
    if (!edit) return;
    CString all;
    edit->GetWindowText(all);
    all += text;
    edit->SetWindowText(all);
    // Setting the text goes back to the top. Scrolling by the full line count asks for more than
    // there is, and the control stops at the last line, so the newest text is in view.
    edit->LineScroll(edit->GetLineCount());
}

LRESULT CConnectionTestDlg::OnTestText(WPARAM mode, LPARAM key) {
    const CString text = GetText(reinterpret_cast<LPCSTR>(key));
    if (mode == kTextSet) {
        if (CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_RUNNING_TEXT))) {
            edit->SetWindowText(text);
            edit->LineScroll(edit->GetLineCount());
        }
    } else {
        AppendText(CString(mode == kTextAfterBlankLine ? "\r\n\r\n" : kLineEnd) + text);
    }
    return 0;
}

LRESULT CConnectionTestDlg::OnTestLight(WPARAM light, LPARAM) {
    ShowLight(static_cast<Light>(light));
    return 0;
}

// The page's copy serves the diagnosis dialog and is the starting error of the next run.
LRESULT CConnectionTestDlg::OnTestError(WPARAM error, LPARAM) {
    m_CurrentError = static_cast<int>(error);
    return 0;
}

LRESULT CConnectionTestDlg::OnTestSignal(WPARAM level, LPARAM) {
    if (CWnd* bar = GetDlgItem(IDC_SIGNAL_PC)) bar->SendMessage(PBM_SETPOS, level, 0);
    return 0;
}

LRESULT CConnectionTestDlg::OnTestClip(WPARAM play, LPARAM) {
    if (CWnd* clip = GetDlgItem(IDC_CLIP)) {
        // A count of -1 repeats the clip until it is stopped; the range from 0 to 0xFFFF means
        // from the first frame to the last.
        if (play)
            clip->SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
        else
            clip->SendMessage(ACM_STOP, 0, 0);
    }
    return 0;
}

LRESULT CConnectionTestDlg::OnTestButtons(WPARAM buttons, LPARAM) {
    SetWizardButtons(static_cast<DWORD>(buttons));
    return 0;
}

// Errors without a title, such as 0, add only the failure text and a line end.
LRESULT CConnectionTestDlg::OnTestFailure(WPARAM error, LPARAM) {
    CString failure = "\r\n\r\n" + GetText("IDS_CONNECTION_FAILED") + kLineEnd;
    if (LPCSTR title = TitleKey(static_cast<int>(error))) failure += GetText(title);
    AppendText(failure);
    Log("CConnectionTestDlg::PollingThread() : %s\n", static_cast<LPCSTR>(failure));
    return 0;
}

LRESULT CConnectionTestDlg::OnInstallEnd(WPARAM, LPARAM) {
    if (CPropertySheet* sheet = GetParentSheet()) sheet->SetActivePage(kResultPageIndex);
    return 0;
}

// DialogKeys gives keys, not texts, so both go through GetText before they are shown.
void CConnectionTestDlg::OnDiagnosis() {
    CString title;
    CString explanation;
    DialogKeys(m_CurrentError, title, explanation);
    CDiagnosticDlg dialog(this);
    dialog.SetCaption(GetText("IDS_DIAGNOSIS_INFO"));
    dialog.SetText(GetText(title));
    dialog.SetExplanation(GetText(explanation));
    dialog.DoModal();
}
