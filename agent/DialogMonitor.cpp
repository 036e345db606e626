/*
 * Keeps the printer list in step with the system, driven by the messages of one dialog. The kInit
 * message builds the list, device and setting changes update it, and a poll timer watches for the
 * agent's end and for badly installed printers. Updates run through
 * InitOrUpdatePrintersAndDevicesList, which refuses to run inside itself and puts itself off while
 * a LAN request is pumping messages. Everything relies on the thread that owns the window, since
 * the shared flags and timer ids have no lock.
 */
#include "DialogMonitor.h"

#include <utility>

#include "DeviceControl.h"
#include "OSVersionInfo.h"
#include "Device.h"
#include "LanDevice.h"
#include "LoadString.h"
#include "Registry.h"
#include "Resources.h"
#include "Trace.h"
#include "VqAgentApp.h"
#include "VqTaskBarApplet.h"

UINT_PTR CDialogMonitor::s_nTimerPollID = 0;

namespace {

constexpr UINT kInit = WM_USER + 1;
constexpr UINT kIgnored = WM_USER + 2;

// No restart stand-in exists in this layer: the request is only traced.
void RestartSystem() { Trace("CDialogMonitor::OnRebootRequired() : restarting the system\n"); }

}  // namespace

BEGIN_MESSAGE_MAP(CDialogMonitor, CDialog)
ON_MESSAGE(kInit, &CDialogMonitor::OnInit)
ON_MESSAGE(kIgnored, &CDialogMonitor::OnIgnored)
ON_WM_TIMER()
ON_WM_DEVICECHANGE()
ON_WM_SETTINGCHANGE()
ON_WM_POWERBROADCAST()
END_MESSAGE_MAP()

CDialogMonitor::CDialogMonitor(CDeviceControlParts parts, CDevices::PortQuery getPortInfo,
                               CWnd* parent)
    : CDialog(IDD_DIALOG_MONITOR, parent),
      m_printers(std::move(parts)),
      m_devices(std::move(getPortInfo)) {}

// The window must go while this object is still a whole CDialogMonitor; in the base class
// destructors its handlers and members would already be gone.
CDialogMonitor::~CDialogMonitor() {
    if (GetSafeHwnd()) CloseMonitor();
}

BOOL CDialogMonitor::OnInitDialog() {
    CDialog::OnInitDialog();
    // Without this timer the dialog still works, but OnTimerPoll never runs, so neither the
    // agent's end nor bad installations are noticed.
    s_nTimerPollID = SetTimer(TIMER_POLL, 100, nullptr);
    if (s_nTimerPollID == 0)
        Trace(
            "CDialogMonitor::OnInitDialog() : SetTimer(s_nTimerPollID) failed. GetLastError() = "
            "%d\n",
            GetLastError());
    return TRUE;
}

// The applet and the owner are set before the first update, because that update makes use of both:
// the printers' controls need their owner and the applet is told the resulting state.
LRESULT CDialogMonitor::OnInit(WPARAM wParam, LPARAM) {
    m_pApplet = reinterpret_cast<CVqTaskBarApplet*>(wParam);
    m_printers.SetOwner(this);
    InitOrUpdatePrintersAndDevicesList(TRUE);
    return 1;
}

void CDialogMonitor::InitOrUpdatePrintersAndDevicesList(BOOL) {
    Trace("CDialogMonitor::InitOrUpdatePrintersAndDevicesList ENTERING %d\n", GetCurrentThreadId());
    // A call that arrives while an update is running, through a message dispatched inside it, is
    // dropped and not queued.
    if (m_bBusy) {
        Trace("CDialogMonitor::resource not available, leave the method...\n");
        return;
    }
    if (CLanDevice::IsInPumpingRequest()) {
        // A request of this thread is pumping: the list changes once it has ended.
        Trace("CDialogMonitor::InitOrUpdatePrintersAndDevicesList : inside a request, deferred\n");
        // A timer already waiting is left alone, because setting it again would start its 100 ms
        // anew.
        if (m_nTimerDeviceChange == 0)
            m_nTimerDeviceChange = SetTimer(TIMER_DEVICE_CHANGE, 100, nullptr);
        return;
    }
    m_bBusy = TRUE;
    // The links are searched first, since the printer list is then matched against them.
    m_devices.Synchronise();
    m_printers.Synchronise(m_devices);
    BOOL anyConnected = FALSE;
    POSITION pos = m_printers.m_map.GetStartPosition();
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        m_printers.m_map.GetNextAssoc(pos, name, control);
        if (control && control->IsConnected()) anyConnected = TRUE;
    }
    // State 2 needs at least one printer and none connected. Two printers that are both off give
    // 2; one of them connected, or an empty list, gives 1.
    if (m_pApplet) m_pApplet->SetState(!m_printers.m_map.IsEmpty() && !anyConnected ? 2 : 1);
    Trace("CDialogMonitor::InitOrUpdatePrintersAndDevicesList LEAVING %d\n", GetCurrentThreadId());
    m_bBusy = FALSE;
}

void CDialogMonitor::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
        case TIMER_POLL:
            OnTimerPoll();
            break;
        case TIMER_DEVICE_CHANGE:
            // Windows timers repeat, so this one is stopped to fire once. Its id is cleared before
            // the update, which can then start it again if a request is still pumping.
            KillTimer(TIMER_DEVICE_CHANGE);
            m_nTimerDeviceChange = 0;
            InitOrUpdatePrintersAndDevicesList(FALSE);
            break;
        default:
            Trace("CDialogMonitor::OnTimer() : nIDEvent = %d unmatched\n",
                  static_cast<int>(nIDEvent));
            break;
    }
}

void CDialogMonitor::OnTimerPoll() {
    ++m_dwTicks;
    CVqAgentApp* app = CVqAgentApp::GetAgent();
    if (app && app->IsDestructionEventSignaled() && m_pApplet)
        CVqTaskBarApplet::PostAppletMessage(WM_DESTROY);
    // At 100 ms a tick, every 30th is about three seconds. The tests stand in this order so that
    // the slow search through all devices runs only on those ticks and only on Windows 98.
    if (m_dwTicks % 30 == 0 && IsWin98() && CDevice::CheckPrintersInstallation()) {
        Trace("CDialogMonitor::OnTimer() : Printer badly installed, reboot required\n");
        OnRebootRequired();
    }
}

void CDialogMonitor::OnRebootRequired() {
    DWORD count = 0;
    CRegistry::GetHowManyReboots(&count);
    // Ends a loop of restarts that do not cure the installation: stored counts of 0, 1 and 2 still
    // ask the user, 3 no longer does.
    if (count >= 3) {
        Trace(
            "CVqAgentDlg::OnRebootRequired() : We need to reboot, but too many reboots have been "
            "performed, so...\n");
        return;
    }
    // The count is raised before the question, so an answer of No uses up one of the three as
    // well.
    CRegistry::SetHowManyReboots(count + 1);
    if (AfxMessageBox(LoadString(IDS_REBOOT), MB_YESNO | MB_ICONQUESTION) == IDYES) RestartSystem();
}

// Updates at once and, where IsWin2000() holds, once more after 20 ms. Setting a timer whose id is
// in use replaces it, so a burst of changes ends in one late update. The name passed in serves the
// trace only.
void CDialogMonitor::DeferUpdate(LPCSTR who) {
    InitOrUpdatePrintersAndDevicesList(FALSE);
    if (!IsWin2000()) return;
    m_nTimerDeviceChange = SetTimer(TIMER_DEVICE_CHANGE, 20, nullptr);
    if (m_nTimerDeviceChange == 0)
        Trace("CDialogMonitor::%s() : SetTimer(m_nTimerDeviceChange) failed. GetLastError() = %d\n",
              who, GetLastError());
}

BOOL CDialogMonitor::OnDeviceChange(UINT, DWORD_PTR) {
    Trace("CDialogMonitor::OnDeviceChange()\n");
    DeferUpdate("OnDeviceChange");
    return static_cast<BOOL>(Default());
}

void CDialogMonitor::OnSettingChange(UINT, LPCTSTR) {
    Trace("CDialogMonitor::OnWinIniChange()\n");
    DeferUpdate("OnWinIniChange");
    Default();
}

UINT CDialogMonitor::OnPowerBroadcast(UINT nPowerEvent, LPARAM nEventData) {
    Trace("CDialogMonitor::OnPowerBroadcast(%d)\n", nPowerEvent);
    switch (nPowerEvent) {
        case PBT_APMQUERYSUSPEND:
            Trace("CDialogMonitor::OnPowerBroadcast(PBT_APMQUERYSUSPEND)\n");
            // From Windows XP on the printers are not asked, and the suspend is always granted.
            if (IsWinXPOrLater()) return TRUE;
            if (!m_printers.OnQuerySuspend()) {
                Trace(
                    "CDialogMonitor::OnPowerBroadcast(PBT_APMQUERYSUSPEND) : "
                    "m_printers.OnQuerySuspend() returns FALSE\n");
                // Refusing takes this special value; a plain FALSE is not the documented way to
                // deny the query.
                return BROADCAST_QUERY_DENY;
            }
            return TRUE;
        case PBT_APMQUERYSUSPENDFAILED:
            Trace("CDialogMonitor::OnPowerBroadcast(PBT_APMQUERYSUSPENDFAILED)\n");
            m_printers.OnQuerySuspendFailed(static_cast<int>(nEventData));
            return TRUE;
        case PBT_APMSUSPEND:
            Trace("CDialogMonitor::OnPowerBroadcast(PBT_APMSUSPEND)\n");
            m_printers.OnSuspend();
            return TRUE;
        case PBT_APMRESUMESUSPEND:
            Trace("CDialogMonitor::OnPowerBroadcast(PBT_APMRESUMESUSPEND)\n");
            m_printers.OnResumeSuspend(static_cast<int>(nEventData));
            return TRUE;
        default:
            Trace("CDialogMonitor::OnPowerBroadcast(%d)\n", nPowerEvent);
            return TRUE;
    }
}

void CDialogMonitor::ShowStatusWindows(LPCSTR printer) { m_printers.ShowStatusWindows(printer); }

void CDialogMonitor::RemoveAllPrinters() {
    // Exit chosen while a request pumps: the quit ends the loop only after the
    // request has returned, and the monitor's deletion then removes the printers.
    if (CLanDevice::IsInPumpingRequest()) {
        Trace("CDialogMonitor::RemoveAllPrinters() : inside a request, deferred\n");
        return;
    }
    POSITION pos = m_printers.m_map.GetStartPosition();
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        m_printers.m_map.GetNextAssoc(pos, name, control);
        m_printers.OnRemovePrinter(m_printers.Take(name));
        // Taking a printer out changes the map, so the old position is not used again and each
        // round starts from the first entry. The loop ends only if every round removes its entry.
        pos = m_printers.m_map.GetStartPosition();
    }
}

// May be called more than once: without a window it does nothing. The timers belong to the window,
// so they are stopped while its handle is still valid.
void CDialogMonitor::CloseMonitor() {
    if (GetSafeHwnd() == nullptr) return;
    KillTimer(TIMER_POLL);
    s_nTimerPollID = 0;
    if (m_nTimerDeviceChange) KillTimer(TIMER_DEVICE_CHANGE);
    m_nTimerDeviceChange = 0;
    DestroyWindow();
}
