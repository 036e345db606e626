/*
 * Passes the system's suspend, resume and device-change messages on to the listed connections, and
 * the power events also to the caller's registered callbacks. The caller is asked first whether a
 * suspend may go ahead, but for the suspend itself, a failed query and a resume the connections
 * come first, so that their error code can be given to the caller in the last two cases.
 * m_bSuspended ties a resume to an earlier suspend. The object lives on the heap and deletes
 * itself after its window is destroyed.
 */
#include "PnpWnd.h"

#include "ConnectionList.h"
#include "NettroveResource.h"
#include "PowerSystemConnection.h"
#include "Trace.h"

namespace {

// The caller's power registration as it stands now, copied while the list is
// locked; FALSE when there is none.
BOOL CopyPowerRegistration(CConnectionList& connections, CPowerCallbacks& callbacks) {
    // Only the copy is made during the visit, so the caller's own code runs later, outside the
    // list's lock.
    return connections.VisitByLink(nullptr, "CPowerSystemConnection", [&](CConnection& found) {
        callbacks = static_cast<CPowerSystemConnection&>(found).GetCallbacks();
    });
}

// Limits for PostNcDestroy: at most 8 idle calls and 256 messages are run before the object goes.
constexpr LONG kIdleRounds = 8;
constexpr int kPendingMessages = 256;

}  // namespace

BEGIN_MESSAGE_MAP(CPnpWnd, CDialog)
ON_WM_DEVICECHANGE()
ON_WM_POWERBROADCAST()
ON_MESSAGE(CPnpWnd::kDestroyMessage, &CPnpWnd::OnDestroyRequest)
END_MESSAGE_MAP()

CPnpWnd::CPnpWnd(CConnectionList* pConnectionsList, CPnpWnd** pForget)
    : m_bSuspended(FALSE),
      m_pConnectionsList(pConnectionsList),
      m_pForget(pForget),
      m_dwThreadId(0) {}

BOOL CPnpWnd::Create(CWnd* pParent) {
    // Noted here because a destroyed window can no longer tell its thread, and only that thread
    // may destroy it.
    m_dwThreadId = ::GetCurrentThreadId();
    return CDialog::Create(IDD_PNPWND, pParent);
}

// DestroyWindow works only on the thread that made the window, so unloading on another thread
// sends kDestroyMessage to get here. PostNcDestroy has deleted the object by the time a successful
// call returns, so no member may be used after it.
LRESULT CPnpWnd::OnDestroyRequest(WPARAM, LPARAM) { return DestroyWindow(); }

void CPnpWnd::BeginModalState() { EnableWindow(FALSE); }

void CPnpWnd::EndModalState() { EnableWindow(TRUE); }

BOOL CPnpWnd::OnDeviceChange(UINT nEventType, DWORD_PTR) {
    NettroveTrace("CPnpWnd::OnDeviceChange(nEventType = 0x%08x)\n", nEventType);
    m_pConnectionsList->ApplyAll(&CConnection::OnDeviceChange);
    // Default repeats the current message with its original parameters for the standard handling,
    // whose answer is returned.
    return static_cast<BOOL>(Default());
}

UINT CPnpWnd::OnPowerBroadcast(UINT nPowerEvent, LPARAM) {
    NettroveTrace("CPnpWnd::OnPowerBroadcast(%d)\n", static_cast<int>(nPowerEvent));
    // Only the query can be answered with a refusal; the other events, known or not, return TRUE.
    switch (nPowerEvent) {
        case PBT_APMQUERYSUSPEND:
            return OnQuerySuspend();
        case PBT_APMQUERYSUSPENDFAILED:
            OnQuerySuspendFailed();
            return TRUE;
        case PBT_APMSUSPEND:
            OnSuspend();
            return TRUE;
        case PBT_APMRESUMESUSPEND:
            OnResumeSuspend();
            return TRUE;
        default:
            NettroveTrace("CPnpWnd::OnPowerBroadcast(%d) : Unhandled event\n",
                          static_cast<int>(nPowerEvent));
            return TRUE;
    }
}

UINT CPnpWnd::OnQuerySuspend() {
    NettroveTrace("CPnpWnd::OnPowerBroadcast(PBT_APMQUERYSUSPEND)\n");
    CPowerCallbacks callbacks;
    // With no registration the test is false and the connections alone decide. A refusal by the
    // caller ends the query before any connection is asked.
    if (CopyPowerRegistration(*m_pConnectionsList, callbacks) && !callbacks.OnQuerySuspend()) {
        NettroveTrace(
            "CPnpWnd::OnPowerBroadcast(PBT_APMQUERYSUSPEND) : OnQuerySuspend() returns FALSE\n");
        return BROADCAST_QUERY_DENY;
    }
    if (!m_pConnectionsList->lAndApplyAll(&CConnection::OnQuerySuspend)) {
        NettroveTrace(
            "CPnpWnd::OnPowerBroadcast(PBT_APMQUERYSUSPEND) : lAndApplyAll(OnQuerySuspend) returns "
            "FALSE\n");
        return BROADCAST_QUERY_DENY;
    }
    return TRUE;
}

void CPnpWnd::OnQuerySuspendFailed() {
    NettroveTrace("CPnpWnd::OnPowerBroadcast(PBT_APMQUERYSUSPENDFAILED)\n");
    // The connections go first because the caller's callback takes their result, which is passed
    // on even when it is 0.
    const DWORD dwError = m_pConnectionsList->dwApplyAll(&CConnection::OnQuerySuspendFailed);
    if (dwError != 0)
        NettroveTrace(
            "CPnpWnd::OnQuerySuspendFailed() : m_pConnectionsList->dwApplyAll() failed. "
            "GetLastError() = %d\n",
            static_cast<int>(dwError));
    CPowerCallbacks callbacks;
    if (CopyPowerRegistration(*m_pConnectionsList, callbacks))
        callbacks.OnQuerySuspendFailed(dwError);
}

void CPnpWnd::OnSuspend() {
    NettroveTrace("CPnpWnd::OnPowerBroadcast(PBT_APMSUSPEND)\n");
    // Lets the next resume through; without it OnResumeSuspend ignores the message.
    m_bSuspended = TRUE;
    m_pConnectionsList->ApplyAll(&CConnection::OnSuspend);
    CPowerCallbacks callbacks;
    if (CopyPowerRegistration(*m_pConnectionsList, callbacks)) callbacks.OnSuspend();
}

void CPnpWnd::OnResumeSuspend() {
    NettroveTrace("CPnpWnd::OnPowerBroadcast(PBT_APMRESUMESUSPEND)\n");
    if (!m_bSuspended) {
        NettroveTrace(
            "CPnpWnd::OnResumeSuspend() : We did not receive PBT_APMSUSPEND, PBT_APMRESUMESUSPEND "
            "is ignored\n");
        return;
    }
    // Cleared before the connections are told, so a repeated resume message does not wake them
    // twice.
    m_bSuspended = FALSE;
    const DWORD dwError = m_pConnectionsList->dwApplyAll(&CConnection::OnResumeSuspend);
    if (dwError != 0)
        NettroveTrace(
            "CPnpWnd::OnResumeSuspend() : m_pConnectionsList->dwApplyAll() failed. GetLastError() "
            "= %d\n",
            static_cast<int>(dwError));
    CPowerCallbacks callbacks;
    if (CopyPowerRegistration(*m_pConnectionsList, callbacks)) callbacks.OnResumeSuspend(dwError);
}

void CPnpWnd::PostNcDestroy() {
    // Messages already queued for this thread are handled before the object goes,
    // as the thread's own loop would have; a quit among them is kept for it. Only
    // a bounded number, taken without waiting: a queue that keeps filling (a
    // timer, a chatty peer) must not hold the unload up.
    CWinThread* pThread = AfxGetThread();
    MSG msg;
    for (int n = 0; n < kPendingMessages && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // The quit just posted again would be the next message fetched, so the loop has to
            // stop here.
            break;
        }
        // Without a thread object the message is still dispatched; only the pre-translation is
        // left out.
        if (!pThread || !pThread->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    // Idle work asks for more calls while it has some; a few rounds finish it.
    for (LONG lIdle = 0; pThread && lIdle < kIdleRounds && pThread->OnIdle(lIdle); ++lIdle) {
    }
    // The owner's pointer is cleared before the object goes: DestroyPnpWnd reads the null as proof
    // that the window is gone and leaves the object alone. Nothing may touch a member after the
    // delete.
    if (m_pForget) *m_pForget = nullptr;
    delete this;
}
