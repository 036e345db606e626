// Winsock 2's socket creation and control calls, with the PC's interface list
// (SIO_GET_INTERFACE_LIST).
#include <cstring>
#include <vector>

#include "HostSockets.h"
#include "win32/errors.h"
#include "win32/winsock.h"

namespace {

using namespace plat::net;

// The PC's interfaces as the list reports them. This is the one place where the
// machine root's emulated network adapters are to be consulted: once the root
// has adapters they answer here instead of the host; until then the host's own
// interfaces do.
bool PcInterfaces(std::vector<HostInterface>& out) { return HostInterfaces(out); }

void FillAddress(sockaddr_gen& field, ULONG address) {
    memset(&field, 0, sizeof field);
    field.AddressIn.sin_family = AF_INET;
    field.AddressIn.sin_addr.s_addr = address;
}

int InterfaceList(LPVOID out, DWORD outSize, LPDWORD returned) {
    std::vector<HostInterface> interfaces;
    if (!PcInterfaces(interfaces)) return SOCKET_ERROR;
    const DWORD need = static_cast<DWORD>(interfaces.size() * sizeof(INTERFACE_INFO));
    if (!out || outSize < need) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    auto* record = static_cast<INTERFACE_INFO*>(out);
    for (const HostInterface& item : interfaces) {
        INTERFACE_INFO info;
        info.iiFlags = item.flags;
        FillAddress(info.iiAddress, item.address);
        FillAddress(info.iiBroadcastAddress, item.broadcast);
        FillAddress(info.iiNetmask, item.netmask);
        memcpy(record++, &info, sizeof info);
    }
    *returned = need;
    return 0;
}

SOCKET MakeSocket(int af, int type, int protocol, const void* protocolInfo, GROUP g, DWORD flags) {
    if (protocolInfo || g != 0 || (flags & ~static_cast<DWORD>(WSA_FLAG_OVERLAPPED))) {
        SetLastError(WSAEINVAL);
        return INVALID_SOCKET;
    }
    return socket(af, type, protocol);
}

}  // namespace

SOCKET WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA lpProtocolInfo, GROUP g,
                  DWORD dwFlags) {
    return MakeSocket(af, type, protocol, lpProtocolInfo, g, dwFlags);
}

SOCKET WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, GROUP g,
                  DWORD dwFlags) {
    return MakeSocket(af, type, protocol, lpProtocolInfo, g, dwFlags);
}

int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer,
             LPVOID lpvOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbBytesReturned,
             LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    if (HostCheckSocket(s) != 0) return SOCKET_ERROR;
    if (lpOverlapped || lpCompletionRoutine) {
        SetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    if (!lpcbBytesReturned) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    *lpcbBytesReturned = 0;
    switch (dwIoControlCode) {
        case SIO_GET_INTERFACE_LIST:
            return InterfaceList(lpvOutBuffer, cbOutBuffer, lpcbBytesReturned);
        case static_cast<DWORD>(FIONBIO):
        case static_cast<DWORD>(FIONREAD): {
            ULONG* in = static_cast<ULONG*>(
                dwIoControlCode == static_cast<DWORD>(FIONBIO) ? lpvInBuffer : lpvOutBuffer);
            DWORD size = dwIoControlCode == static_cast<DWORD>(FIONBIO) ? cbInBuffer : cbOutBuffer;
            if (!in || size < sizeof(ULONG)) {
                SetLastError(WSAEFAULT);
                return SOCKET_ERROR;
            }
            ULONG value = *in;
            int r = ioctlsocket(s, static_cast<LONG>(dwIoControlCode), &value);
            if (r == 0 && dwIoControlCode == static_cast<DWORD>(FIONREAD)) {
                *in = value;
                *lpcbBytesReturned = sizeof(ULONG);
            }
            return r;
        }
        default:
            SetLastError(WSAEINVAL);
            return SOCKET_ERROR;
    }
}
