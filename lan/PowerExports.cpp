// The power exports: one registration whose callbacks hear of suspend and
// resume through the library's hidden window.
#include <new>

#include "ApiFrame.h"
#include "Nettrove.h"
#include "PowerSystemConnection.h"
#include "Trace.h"
#include "TrovixStatus.h"

namespace {

// The answer is the constant 1 for both the power and the push exports; nothing is probed.
DWORD IsSupported() {
    CApiFrame frame;
    return 1;
}

}  // namespace

DWORD PowIsSupported() { return IsSupported(); }

DWORD PshIsSupported() { return IsSupported(); }

TROVIX_STATUS PowRegister(TROVIX_POW_QUERY_SUSPEND pOnQuerySuspend,
                          TROVIX_POW_QUERY_SUSPEND_FAILED pOnQuerySuspendFailed,
                          TROVIX_POW_SUSPEND pOnSuspend, TROVIX_POW_RESUME_SUSPEND pOnResumeSuspend,
                          LPVOID pUserData, TROVIX_POW_HANDLE* phHandle) {
    CApiFrame frame;
    // Only the resume callback is required. The other three may be null: CPowerCallbacks then
    // skips the call or, for the suspend query, answers TRUE.
    if (!pOnResumeSuspend) {
        NettroveTrace("PowRegister() : OnResumeSuspend is NULL\n");
        return TROVIX_INVALID_PARAMETER;
    }
    CConnectionList& connections = NettroveApp().Connections();
    // A power registration has no device link, so the search passes a null link and the same text
    // that CPowerSystemConnection::GetName() returns; keep the two equal. A second registration is
    // refused and does not replace the first.
    if (connections.FindByLink(nullptr, "CPowerSystemConnection")) {
        NettroveTrace("PowRegister() : Already registered\n");
        return TROVIX_ALREADY_REGISTERED;
    }
    CPowerCallbacks callbacks;
    callbacks.m_pOnQuerySuspend = pOnQuerySuspend;
    callbacks.m_pOnQuerySuspendFailed = pOnQuerySuspendFailed;
    callbacks.m_pOnSuspend = pOnSuspend;
    callbacks.m_pOnResumeSuspend = pOnResumeSuspend;
    callbacks.m_pUserData = pUserData;
    CPowerSystemConnection* pConnection = nullptr;
    try {
        // The nothrow form turns only a failed allocation into null. A CExcep from the constructor
        // still comes through, so both outcomes are handled.
        pConnection = new (std::nothrow) CPowerSystemConnection(&connections, callbacks);
    } catch (const CConnection::CExcep& e) {
        NettroveTrace(
            "PowRegister() : Unable to create CPowerSystemConnection object. GetLastError() = %d\n",
            static_cast<int>(e.m_dwError));
        return TrovixStatusFromWin32(e.m_dwError);
    }
    if (!pConnection) {
        NettroveTrace("PowRegister() : Unable to allocate CPowerSystemConnection object\n");
        return TROVIX_INSUFFICIENT_RESOURCES;
    }
    // Added only after the constructor has opened it, so a registration that failed to open never
    // enters the list.
    connections.Add(pConnection);
    *phHandle = pConnection;
    return TROVIX_SUCCESS;
}

TROVIX_STATUS PowUnregister(TROVIX_POW_HANDLE hHandle) {
    CApiFrame frame;
    CConnectionList& connections = NettroveApp().Connections();
    // A handle that the list does not know gives TROVIX_NOT_REGISTERED.
    if (!connections.Remove(hHandle)) return TROVIX_NOT_REGISTERED;
    return TROVIX_SUCCESS;
}
