/*
 * Talks to devices over UDP and keeps what one of them answered as a list of name and value pairs.
 * A reachability test sends a hello to one link, polls for the answer that carries that address,
 * and stores it through SetInfo, from which DevEnumInfo then reads. The asynchronous search uses
 * the other pair of statics: one call broadcasts the discovery request on each network, the other
 * takes a single waiting answer. Both receive paths rely on a non-blocking socket and copy a
 * datagram into the packed record only after checking its length.
 */
#include "Device.h"

#include <cstring>
#include <new>

#include "LanDeviceSearch.h"
#include "NetworkInfos.h"
#include "Registry.h"
#include "Trace.h"

namespace {

// Receive buffers: any datagram a device sends fits.
constexpr int kReceiveBuffer = 4096;
// How long the hello exchange waits between looks at its socket.
constexpr DWORD kPollMs = 100;
constexpr DWORD kDefaultSearchSeconds = 5;

// A text field of a record: its bytes up to the first zero, never past the field.
CString Field(const void* p, size_t size) {
    // The record's text fields need not end in a zero, so the length is bounded by the field: a
    // 15-byte serial number with no zero gives all 15 characters, one with a zero at index 4 gives
    // 4.
    const char* text = static_cast<const char*>(p);
    return CString(text, static_cast<int>(strnlen(text, size)));
}

}  // namespace

CString DottedAddress(const BYTE address[4]) {
    CString text;
    text.Format("%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
    return text;
}

CDevice::CDevice(LPCSTR lpszLink) : m_strLink(lpszLink ? lpszLink : "") {}

CDevice::~CDevice() = default;

// Builds the new fields aside and swaps them in at the end, so a failed allocation leaves the
// earlier ones in place. The order of the calls is the index order that DevEnumInfo exposes, from
// "DeviceType" at 0 to "NetBIOSName2" at 7.
DWORD CDevice::SetInfo(const MESSAGE_QZHELLO& answer) {
    std::unique_ptr<CTree> pTree(new (std::nothrow) CTree);
    if (!pTree) {
        NettroveTrace("CDevice::SetInfo() : Unable to allocate CTree object\n");
        return ERROR_INVALID_PARAMETER;
    }
    CString type;
    type.Format("%d", answer.DeviceType);
    pTree->emplace_back("DeviceType", type);
    pTree->emplace_back("SerialNumber", Field(answer.SerialNumber, sizeof answer.SerialNumber));
    pTree->emplace_back("IEEEAddress", Field(answer.IEEEAddress, sizeof answer.IEEEAddress));
    pTree->emplace_back("IP", DottedAddress(answer.IP));
    pTree->emplace_back("Mnemo", Field(answer.Mnemo, sizeof answer.Mnemo));
    pTree->emplace_back("IsRegistered", answer.IsRegistered ? "1" : "0");
    pTree->emplace_back("NetBIOSName1", Field(answer.NetBIOSName1, sizeof answer.NetBIOSName1));
    pTree->emplace_back("NetBIOSName2", Field(answer.NetBIOSName2, sizeof answer.NetBIOSName2));
    m_pInfo = std::move(pTree);
    return ERROR_SUCCESS;
}

// The outputs are written only on success. A device that has had no successful SetInfo has no
// fields at all, which is told apart from an index past the end.
DWORD CDevice::DevEnumInfo(UINT nIndex, CString& strName, CString& strValue) const {
    if (!m_pInfo) return ERROR_GEN_FAILURE;
    if (nIndex >= m_pInfo->size()) return ERROR_NO_MORE_FILES;
    strName = (*m_pInfo)[nIndex].first;
    strValue = (*m_pInfo)[nIndex].second;
    return ERROR_SUCCESS;
}

// Runs IsConnected on a temporary socket bound to a port the system picks. The fields change only
// after a matching answer, so a timeout keeps those of an earlier test.
DWORD CDevice::IsReachable(BOOL& bReachable, LPCSTR lpszPcLink, DWORD dwTimeOutMs) {
    bReachable = FALSE;
    CAsyncSocket socket;
    if (!socket.Create(0, SOCK_DGRAM)) {
        const DWORD dwError = static_cast<DWORD>(CAsyncSocket::GetLastError());
        NettroveTrace("CDevice::IsReachable() : Create() failed. GetLastError() = %d\n",
                      static_cast<int>(dwError));
        if (dwError != 0) return dwError;
    }
    MESSAGE_QZHELLO answer{};
    const DWORD dwResult =
        IsConnected(socket, m_strLink, lpszPcLink, dwTimeOutMs, bReachable, answer);
    // Closed before the result is looked at, so that success and failure both release the port.
    socket.Close();
    if (dwResult != ERROR_SUCCESS) return dwResult;
    return SetInfo(answer);
}

// Sends one hello and polls until the device at lpszLink answers, the time runs out or an error
// occurs. ERROR_SUCCESS comes back only together with bReachable TRUE. The hello is not repeated,
// so a lost datagram ends in ERROR_TIMEOUT.
DWORD CDevice::IsConnected(CAsyncSocket& socket, LPCSTR lpszLink, LPCSTR lpszPcLink,
                           DWORD dwTimeOutMs, BOOL& bReachable, MESSAGE_QZHELLO& answer) {
    bReachable = FALSE;
    DWORD dwResult = ERROR_SUCCESS;
    const HelloRequest request = MakeHelloRequest(lpszPcLink);
    const BOOL bBroadcast = TRUE;
    socket.SetSockOpt(SO_BROADCAST, &bBroadcast, sizeof bBroadcast);
    if (socket.SendTo(&request, sizeof request, kDevicePort, lpszLink) == SOCKET_ERROR) {
        dwResult = static_cast<DWORD>(CAsyncSocket::GetLastError());
        NettroveTrace("CDevice::IsConnected() : SendTo() failed. GetLastError() = %d\n",
                      static_cast<int>(dwResult));
    } else {
        const DWORD dwDeadline = ::GetTickCount() + dwTimeOutMs;
        std::unique_ptr<BYTE[]> buffer(new BYTE[kReceiveBuffer]);
        for (;;) {
            // The signed difference stays right when the tick count wraps: at 0xFFFFFF00 with a
            // timeout of 1000 the deadline is 0x000002E8, and the difference starts at -1000 and
            // rises to 0. A plain comparison would time out at once. As the test comes before the
            // read, a timeout of 0 never reads the socket.
            if (static_cast<LONG>(::GetTickCount() - dwDeadline) >= 0) {
                NettroveTrace("CDevice::IsConnected() : TimeOut\n");
                dwResult = ERROR_TIMEOUT;
                break;
            }
            // The sender's address is not asked for, because the match below uses the address
            // inside the answer.
            const int nReceived =
                socket.ReceiveFrom(buffer.get(), kReceiveBuffer, nullptr, nullptr);
            if (nReceived == SOCKET_ERROR) {
                const int nError = CAsyncSocket::GetLastError();
                // Nothing has arrived yet. The sleep keeps the loop from spinning, and means the
                // timeout can be overrun by about 100 ms.
                if (nError == WSAEWOULDBLOCK) {
                    ::Sleep(kPollMs);
                    continue;
                }
                NettroveTrace(
                    "CDevice::IsConnected() : ReceiveFrom() failed. GetLastError() = %d\n", nError);
                dwResult = ERROR_GEN_FAILURE;
                break;
            }
            if (nReceived < static_cast<int>(sizeof(MESSAGE_QZHELLO))) {
                NettroveTrace(
                    "CDevice::IsConnected() : nReceivedBytes(%d) < sizeof(MESSAGE_QZHELLO)(%d)\n",
                    nReceived, static_cast<int>(sizeof(MESSAGE_QZHELLO)));
                dwResult = ERROR_INVALID_DATA;
                break;
            }
            std::memcpy(&answer, buffer.get(), sizeof answer);
            if (DottedAddress(answer.IP) == lpszLink) {
                bReachable = TRUE;
                break;
            }
        }
    }
    NettroveTrace("CDevice::IsConnected() : returning %s\n",
                  dwResult == ERROR_SUCCESS ? "TRUE" : "FALSE");
    return dwResult;
}

DWORD CDevice::SendBroadcastedDiscoverMessage(CAsyncSocket& socket, WORD wSearchParam) {
    // Room for 15 characters and the terminator. A longer host name makes gethostname fail, and
    // the request then carries spaces in place of a name.
    char hostName[16] = {};
    const bool bNameFits = ::gethostname(hostName, sizeof hostName) == 0;
    const DiscoverRequest request =
        MakeDiscoverRequest(bNameFits ? hostName : nullptr, wSearchParam);
    // Winsock refuses a send to a broadcast address unless this option is set, so a failure here
    // ends the call before any send.
    const BOOL bBroadcast = TRUE;
    if (!socket.SetSockOpt(SO_BROADCAST, &bBroadcast, sizeof bBroadcast)) {
        const DWORD dwError = static_cast<DWORD>(CAsyncSocket::GetLastError());
        NettroveTrace(
            "CDevice::SendBroadcastedDiscoverMessage() : SetSockOpt() failed. GetLastError() = "
            "%d\n",
            static_cast<int>(dwError));
        return dwError;
    }
    std::vector<CNetworkInfo> interfaces;
    if (!GetNetworkInfos(interfaces)) return ERROR_SUCCESS;
    DWORD dwResult = ERROR_SUCCESS;
    for (const CNetworkInfo& info : interfaces) {
        SOCKADDR_IN to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<USHORT>(kDevicePort));
        to.sin_addr.s_addr = (info.m_ulAddress & info.m_ulMask) | ~info.m_ulMask;
        if (socket.SendTo(&request, sizeof request, reinterpret_cast<const SOCKADDR*>(&to),
                          sizeof to) == SOCKET_ERROR) {
            // One failed network does not keep the request from the others. The last failure's
            // code is what the caller gets, even when a later send succeeds.
            dwResult = static_cast<DWORD>(CAsyncSocket::GetLastError());
            NettroveTrace(
                "CDevice::SendBroadcastedDiscoverMessage() : SendTo() failed. GetLastError() = "
                "%d\n",
                static_cast<int>(dwResult));
        }
    }
    return dwResult;
}

// Makes one read without waiting. The answer and sender are written only on success; with nothing
// waiting the result is WSAEWOULDBLOCK.
DWORD CDevice::ReceiveDiscoverResponse(CAsyncSocket& socket, MESSAGE_QZHELLO& answer,
                                       BYTE sender[4]) {
    std::unique_ptr<BYTE[]> buffer(new BYTE[kReceiveBuffer]);
    SOCKADDR_IN from{};
    int nFromLen = sizeof from;
    const int nReceived = socket.ReceiveFrom(buffer.get(), kReceiveBuffer,
                                             reinterpret_cast<SOCKADDR*>(&from), &nFromLen);
    if (nReceived == SOCKET_ERROR) {
        const int nError = CAsyncSocket::GetLastError();
        // An empty socket is the normal case for a caller that polls, so it is left out of the
        // trace.
        if (nError != WSAEWOULDBLOCK)
            NettroveTrace(
                "CDevice::ReceiveDiscoverResponse() : ReceiveFrom() failed. GetLastError() = %d\n",
                nError);
        return static_cast<DWORD>(nError);
    }
    if (nReceived < static_cast<int>(sizeof(MESSAGE_QZHELLO))) {
        NettroveTrace(
            "CDevice::ReceiveDiscoverResponse() : nReceivedBytes(%d) < "
            "sizeof(MESSAGE_QZHELLO)(%d)\n",
            nReceived, static_cast<int>(sizeof(MESSAGE_QZHELLO)));
        return ERROR_INVALID_DATA;
    }
    std::memcpy(&answer, buffer.get(), sizeof answer);
    // sin_addr is in network byte order, so its bytes in memory already run from the most
    // significant one.
    std::memcpy(sender, &from.sin_addr, 4);
    NettroveTrace(
        "CDevice::ReceiveDiscoverResponse() : MESSAGE_QZHELLO received from %d.%d.%d.%d:%d\n",
        sender[0], sender[1], sender[2], sender[3], ntohs(from.sin_port));
    return ERROR_SUCCESS;
}

// Takes the duration from the registry, or 5 seconds when reading it throws. The caller's list is
// emptied first, so it holds only this search's results.
DWORD CDevice::Search(CStringList& list) {
    list.RemoveAll();
    DWORD dwSeconds = kDefaultSearchSeconds;
    try {
        dwSeconds = CRegistry::GetSearchDuration();
    } catch (const CRegistry::CExcept& e) {
        NettroveTrace("CDevice::Search() : %s\n", static_cast<LPCSTR>(e.GetText()));
        dwSeconds = kDefaultSearchSeconds;
    }
    CStringList found;
    CLanDevice::Search(dwSeconds, found);
    list.AddTail(&found);
    return ERROR_SUCCESS;
}

DWORD CDevice::GetPcLink(CString& strLink) {
    // Host names of up to 15 characters fit. For a longer one the Winsock error is returned and
    // strLink keeps its value.
    char name[16] = {};
    if (::gethostname(name, sizeof name) != 0) {
        const int nError = ::WSAGetLastError();
        NettroveTrace("CDevice::GetPcLink() : gethostname() failed. WSAGetLastError() = %d\n",
                      nError);
        return static_cast<DWORD>(nError);
    }
    strLink = name;
    return ERROR_SUCCESS;
}
