/*
 * Carries one push through the thread's hooks: OnBegin() connects, DoWork() sends, and OnEnd()
 * disconnects and signals. The outcome passes to other threads through the atomic m_dwResult,
 * which is written before the completion event is set, so a caller woken by the event reads the
 * final code.
 */
#include "PushThread.h"

#include "Device.h"
#include "PushMessage.h"
#include "Registry.h"
#include "SMTPConnection.h"
#include "Trace.h"

namespace {

// The standard SMTP port, used when the registry gives none.
const DWORD kDefaultRemotePort = 25;

}  // namespace

CPushThread::CPushThread(LPCSTR lpszLink, CPshConnection* pConnection, CSMTPConnection* pSmtp,
                         CPushMessage* pMessage, HANDLE hCompletionEvent)
    : CThread(kPeriod),
      m_strLink(lpszLink),
      m_hCompletionEvent(hCompletionEvent),
      m_pConnection(pConnection),
      m_pSmtp(pSmtp),
      m_pMessage(pMessage) {}

CPushThread::~CPushThread() {
    // Stopped while this object's members still exist.
    Stop();
    // Still set only when the thread connected but OnEnd() has not run; OnEnd() clears it so that
    // the connection is not closed twice.
    if (m_bConnected) m_pSmtp->Disconnect(true);
}

BOOL CPushThread::OnBegin() {
    // The push runs at the highest priority from its first step on; the thread
    // raises its own, as nothing else holds its handle.
    if (!SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL))
        NettroveTrace("CPushThread::OnBegin() : SetThreadPriority() failed. GetLastError() = %d\n",
                      static_cast<int>(GetLastError()));
    const DWORD dwPort = CRegistry::GetRemoteSMTPPort(kDefaultRemotePort);
    NettroveTrace("CPushThread::OnBegin() : Use Remote Port %d\n", static_cast<int>(dwPort));
    if (!m_pSmtp->Connect(m_strLink, static_cast<int>(dwPort))) {
        DWORD dwError = GetLastError();
        // A failed connect must not leave 0 as the result, because 0 reads as success;
        // ERROR_GEN_FAILURE (31) takes its place.
        if (dwError == 0) dwError = ERROR_GEN_FAILURE;
        NettroveTrace("CPushThread::OnBegin() : m_smtp.Connect() failed. GetLastError = %d\n",
                      static_cast<int>(dwError));
        m_dwResult = dwError;
        SetEvent(m_hCompletionEvent);
        return FALSE;
    }
    m_bConnected = TRUE;
    return TRUE;
}

BOOL CPushThread::DoWork() {
    const DWORD dwResult = CDevice::SendT37Message(*m_pSmtp, m_pMessage->GetMessage());
    if (dwResult != 0)
        NettroveTrace("CPushThread::DoWork() : SendT37Message() failed. GetLastError() = %d\n",
                      static_cast<int>(dwResult));
    m_dwResult = dwResult;
    // FALSE after success as well as failure: the mail is tried once and not repeated.
    return FALSE;
}

void CPushThread::OnEnd() {
    m_pSmtp->Disconnect(false);
    m_bConnected = FALSE;
    DWORD dwPending = ERROR_IO_PENDING;
    // Only a result still at ERROR_IO_PENDING (997) becomes 0. A code that DoWork() stored, such
    // as 31, makes the comparison fail and stays.
    m_dwResult.compare_exchange_strong(dwPending, 0);
    SetEvent(m_hCompletionEvent);
}
