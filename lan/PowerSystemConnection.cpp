/*
 * Holds one caller's power callbacks and forwards events to them, skipping those left null. The
 * connection copies the callback set and opens itself in its constructor, so an object that was
 * built is open until Close().
 */
#include "PowerSystemConnection.h"

#include "Trace.h"
#include "TrovixStatus.h"

BOOL CPowerCallbacks::OnQuerySuspend() const {
    return m_pOnQuerySuspend ? m_pOnQuerySuspend(m_pUserData) : TRUE;
}

void CPowerCallbacks::OnQuerySuspendFailed(DWORD dwError) const {
    if (m_pOnQuerySuspendFailed)
        m_pOnQuerySuspendFailed(m_pUserData, TrovixStatusFromWin32(dwError));
}

void CPowerCallbacks::OnSuspend() const {
    if (m_pOnSuspend) m_pOnSuspend(m_pUserData);
}

void CPowerCallbacks::OnResumeSuspend(DWORD dwError) const {
    if (m_pOnResumeSuspend) m_pOnResumeSuspend(m_pUserData, TrovixStatusFromWin32(dwError));
}

CPowerSystemConnection::CPowerSystemConnection(CConnectionList* pOwner,
                                               const CPowerCallbacks& callbacks)
    : CSystemConnection(pOwner), m_Callbacks(callbacks) {
    const DWORD dwError = Open();
    if (dwError != 0) {
        NettroveTrace(
            "CPowerSystemConnection::CPowerSystemConnection() : Open() failed. GetLastError() = "
            "%d\n",
            static_cast<int>(dwError));
        // The destructor does not run when a constructor throws, so the clean-up is called here.
        Close();
        throw CExcep(dwError);
    }
}

CPowerSystemConnection::~CPowerSystemConnection() { Close(); }
