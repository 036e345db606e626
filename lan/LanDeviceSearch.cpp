/*
 * Finds devices by listening on a UDP socket and collecting the distinct addresses that send to
 * it. One loop takes at most one datagram a second and counts the tries that brought nothing new.
 * A new sender sets the count back to zero; reaching the limit or a socket error ends the search,
 * and what was found so far stays in the list.
 */
#include "LanDeviceSearch.h"

#include <afxsock.h>

#include "DeviceMessages.h"
#include "Trace.h"

namespace {

constexpr DWORD kTryMs = 1000;
constexpr int kBufferSize = 512;

}  // namespace

void CLanDevice::Search(DWORD dwSeconds, CStringList& list) {
    CAsyncSocket socket;
    if (!socket.Create(kAnnouncePort, SOCK_DGRAM)) {
        NettroveTrace("CLanDevice::Search() : m_pSocket->Create() failed : GetLastError() = %d\n",
                      CAsyncSocket::GetLastError());
        return;
    }
    DWORD dwIdle = 0;
    char buffer[kBufferSize];
    for (;;) {
        ::Sleep(kTryMs);
        CString strSender;
        UINT nPort = 0;
        if (socket.ReceiveFrom(buffer, sizeof buffer, strSender, nPort) == SOCKET_ERROR) {
            const int nError = CAsyncSocket::GetLastError();
            if (nError == WSAEWOULDBLOCK) {
                // Counted before the test, so a dwSeconds of 3 ends at the third empty try in a
                // row, and 0 ends at the first, as 1 does.
                NettroveTrace("CLanDevice::Search() : Unfound %d\n", static_cast<int>(++dwIdle));
                if (dwIdle >= dwSeconds) break;
                continue;
            }
            NettroveTrace("CLanDevice::Search() : ReceiveFrom() failed. GetLastError() = %d\n",
                          nError);
            break;
        }
        if (list.Find(strSender) || list.GetCount() >= kMaxSenders) {
            NettroveTrace("CLanDevice::Search() : already found %d\n", static_cast<int>(++dwIdle));
            if (dwIdle >= dwSeconds) break;
            continue;
        }
        list.AddTail(strSender);
        NettroveTrace("CLanDevice::Search() : found %s\n", static_cast<LPCSTR>(strSender));
        dwIdle = 0;
    }
    socket.Close();
}
