// The push exports: one push per device link, its result, and its end.
#include <cstdint>
#include <new>

#include "ApiFrame.h"
#include "Nettrove.h"
#include "PshConnection.h"
#include "Trace.h"
#include "TrovixStatus.h"

namespace {

// Traces show a handle as the 32-bit number their format has room for.
unsigned int Shown(const void* p) {
    // On a 64-bit build the upper half is dropped, so INVALID_HANDLE_VALUE is traced as
    // 0xffffffff. The result is for display and cannot be turned back into a handle.
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

TROVIX_STATUS PshStartSend(LPCSTR lpszLink, LPCSTR lpszFile, HANDLE hCompletionEvent,
                           TROVIX_PSH_HANDLE* phHandle) {
    CApiFrame frame;
    // The checks set a flag and do not return at once, so one call traces each bad parameter.
    BOOL bInvalid = FALSE;
    if (!lpszLink || !*lpszLink) {
        NettroveTrace("PshStartSend() : strLink parameter is empty\n");
        bInvalid = TRUE;
    }
    if (!lpszFile || !*lpszFile) {
        NettroveTrace("PshStartSend() : strLink parameter is empty\n");
        bInvalid = TRUE;
    }
    if (!hCompletionEvent || hCompletionEvent == INVALID_HANDLE_VALUE) {
        NettroveTrace("PshStartSend() : hCompletionEvent is not valid : 0x%08x\n",
                      Shown(hCompletionEvent));
        bInvalid = TRUE;
    }
    if (!phHandle) {
        NettroveTrace("PshStartSend() : phHandle is NULL\n");
        bInvalid = TRUE;
    }
    if (bInvalid) return TROVIX_INVALID_PARAMETER;

    CConnectionList& connections = NettroveApp().Connections();
    // One push at a time per link: while an earlier one is still in the list, even a finished one,
    // the caller must close it before starting another.
    if (connections.FindByLink(lpszLink, "CPshConnection")) {
        NettroveTrace("PshStartSend() : %s already connected\n", lpszLink);
        return TROVIX_ALREADY_REGISTERED;
    }
    CPshConnection* pConnection = nullptr;
    try {
        // The constructor also starts the push thread, so the completion event may be set before
        // this function has stored the handle for the caller.
        pConnection =
            new (std::nothrow) CPshConnection(&connections, lpszLink, lpszFile, hCompletionEvent);
    } catch (const CConnection::CExcep& e) {
        NettroveTrace(
            "PshStartSend() : Unable to create CPshConnection object. GetLastError() = %d\n",
            static_cast<int>(e.m_dwError));
        return TrovixStatusFromWin32(e.m_dwError);
    }
    if (!pConnection) {
        NettroveTrace("PshStartSend() : Unable to allocate CPshConnection object\n");
        return TROVIX_INSUFFICIENT_RESOURCES;
    }
    connections.Add(pConnection);
    *phHandle = pConnection;
    return TROVIX_SUCCESS;
}

TROVIX_STATUS PshClose(TROVIX_PSH_HANDLE hHandle) {
    CApiFrame frame;
    CConnectionList& connections = NettroveApp().Connections();
    // An unknown handle is answered with TROVIX_NOT_REGISTERED before any removal is tried.
    if (!connections.Find(hHandle)) return TROVIX_NOT_REGISTERED;
    connections.Remove(hHandle);
    return TROVIX_SUCCESS;
}

TROVIX_STATUS PshGetCompletionResult(TROVIX_PSH_HANDLE hHandle, TROVIX_STATUS* pStatus) {
    CApiFrame frame;
    if (!pStatus) return TROVIX_INVALID_PARAMETER;
    // Power registrations live in the same list, so a handle found there may be of another kind.
    // The cast gives null for it, as for an unknown handle, and both end as an invalid parameter.
    auto* pConnection = dynamic_cast<CPshConnection*>(NettroveApp().Connections().Find(hHandle));
    if (!pConnection) return TROVIX_INVALID_PARAMETER;
    *pStatus = TrovixStatusFromWin32(pConnection->GetResult());
    // Two statuses are in play: this one says that the query worked, while *pStatus carries the
    // push's own outcome, which stands for ERROR_IO_PENDING while the push runs.
    return TROVIX_SUCCESS;
}
