/*
 * Runs the asynchronous search on its own thread: one broadcast at the beginning, then a short
 * look at the socket in each round of work. An answer goes from CDevice::ReceiveDiscoverResponse
 * straight to the connection's OnFound. The socket and the connection are borrowed, so both must
 * outlive the thread.
 */
#include "DeviceFinderThread.h"

#include "DevConnection.h"
#include "Device.h"
#include "Trace.h"

namespace {

constexpr DWORD kPeriodMs = 100;

}  // namespace

CDeviceFinderThread::CDeviceFinderThread(CAsyncSocket* pSocket, WORD wSearchParam,
                                         DWORD dwTimeSpanMs, CDevConnection* pConnection)
    : CThread(kPeriodMs),
      m_pSocket(pSocket),
      m_wSearchParam(wSearchParam),
      m_dwEndTime(::GetTickCount() + dwTimeSpanMs),
      m_pConnection(pConnection) {}

// Stop has to be called here: by the time the base destructor runs, the overrides of DoWork and
// OnBegin are gone.
CDeviceFinderThread::~CDeviceFinderThread() { Stop(); }

BOOL CDeviceFinderThread::OnBegin() {
    const DWORD dwError = CDevice::SendBroadcastedDiscoverMessage(*m_pSocket, m_wSearchParam);
    if (dwError != ERROR_SUCCESS) {
        NettroveTrace(
            "CDeviceFinderThread::OnBegin() : SendBroadcastedDiscoverMessage() failed. "
            "GetLastError() = %d",
            static_cast<int>(dwError));
        return FALSE;
    }
    return TRUE;
}

BOOL CDeviceFinderThread::DoWork() {
    MESSAGE_QZHELLO answer{};
    BYTE sender[4] = {};
    // An empty socket, a short datagram and a receive error are all just skipped, so one bad
    // answer does not end the search.
    if (CDevice::ReceiveDiscoverResponse(*m_pSocket, answer, sender) == ERROR_SUCCESS)
        m_pConnection->OnFound(answer, sender);
    return TRUE;
}
