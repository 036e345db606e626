// Winsock 2's socket creation and control calls, with the PC's interface list
// (SIO_GET_INTERFACE_LIST).
#include <cstring>
#include <vector>

#include "HostSockets.h"
#include "machine/Adapters.h"
#include "win32/errors.h"
#include "win32/winsock.h"

namespace {

using namespace plat::net;

// A dotted address of four decimal parts (network order); false for any other text.
bool ParseDotted(const std::string& text, uint32_t& out) {
    uint32_t value = 0;
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        size_t digits = 0;
        uint32_t part = 0;
        // The three-digit cap keeps part at 999 or less, so it cannot overflow. A fourth digit is
        // left unread and then fails the dot check or the end-of-text check. Leading zeros are
        // decimal here, so 010 means 10.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            part = part * 10 + static_cast<uint32_t>(text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || part > 255) return false;
        value = (value << 8) | part;
        if (++parts < 4) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
    }
    if (at != text.size()) return false;
    out = htonl(value);
    return true;
}

constexpr uint32_t kAdapterFlags = IFF_UP | IFF_BROADCAST | IFF_MULTICAST;

// The machine's emulated adapters as interfaces: one per address an adapter holds
// (a released lease or an unset address, 0.0.0.0, gives none), in the adapters'
// order, then the loopback interface every PC has.
std::vector<HostInterface> AdapterInterfaces(const std::vector<Adapter>& adapters) {
    std::vector<HostInterface> out;
    for (const Adapter& adapter : adapters) {
        if (adapter.released) continue;
        for (const IpAddress& entry : adapter.addresses) {
            uint32_t address = 0, mask = 0;
            // An empty or malformed mask drops the entry just as a bad address does.
            if (!ParseDotted(entry.address, address) || !ParseDotted(entry.mask, mask) ||
                address == 0) {
                continue;
            }
            HostInterface item;
            item.flags = kAdapterFlags;
            item.address = address;
            item.netmask = mask;
            item.broadcast = address | ~mask;
            out.push_back(item);
        }
    }
    HostInterface loopback;
    loopback.flags = IFF_UP | IFF_LOOPBACK | IFF_MULTICAST;
    loopback.address = htonl(INADDR_LOOPBACK);
    loopback.netmask = htonl(0xFF000000u);
    loopback.broadcast = loopback.address | ~loopback.netmask;
    out.push_back(loopback);
    return out;
}

// The PC's interfaces as the list reports them: the machine root's emulated
// adapters when it has any, else the host's own interfaces.
bool PcInterfaces(std::vector<HostInterface>& out) {
    const std::vector<Adapter> adapters = Adapters();
    // The test is on adapters, not on addresses: when all the emulated adapters are released, the
    // list holds just the loopback interface and does not fall back to the host's.
    if (adapters.empty()) return HostInterfaces(out);
    out = AdapterInterfaces(adapters);
    return true;
}

// The address must already be in network order. Clearing the whole union first leaves the port and
// the padding zero.
void FillAddress(sockaddr_gen& field, ULONG address) {
    memset(&field, 0, sizeof field);
    field.AddressIn.sin_family = AF_INET;
    field.AddressIn.sin_addr.s_addr = address;
}

int InterfaceList(LPVOID out, DWORD outSize, LPDWORD returned) {
    std::vector<HostInterface> interfaces;
    if (!PcInterfaces(interfaces)) return SOCKET_ERROR;
    const DWORD need = static_cast<DWORD>(interfaces.size() * sizeof(INTERFACE_INFO));
    // WSAIoctl has already set the returned count to 0, and it stays 0 on this failure, so the
    // caller does not learn the size needed.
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
        // The record is completed in a local and copied as bytes, so the copy itself asks no
        // alignment of the caller's buffer.
        memcpy(record++, &info, sizeof info);
    }
    *returned = need;
    return 0;
}

// Shared by the A and W entry points. The protocol info is tested for null and not read, so a
// plain pointer serves for both structure types.
SOCKET MakeSocket(int af, int type, int protocol, const void* protocolInfo, GROUP g, DWORD flags) {
    // WSA_FLAG_OVERLAPPED is accepted but has no effect, since socket() is not given the flags.
    // Another flag bit, a group or a protocol info fails before a socket is created.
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
    // This check comes first so that a bad handle reports its own error, whatever is wrong with
    // the other arguments.
    if (HostCheckSocket(s) != 0) return SOCKET_ERROR;
    // Each request is finished before the call returns, so there is no later completion to signal
    // and overlapped use is refused.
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
        // The casts bring the signed command constants to the switch's unsigned type; the value is
        // cast back to LONG for ioctlsocket.
        case static_cast<DWORD>(FIONBIO):
        case static_cast<DWORD>(FIONREAD): {
            // Despite its name, this points to the input buffer for FIONBIO and to the output
            // buffer for FIONREAD. The size below is chosen the same way, so the check covers the
            // buffer really used.
            ULONG* in = static_cast<ULONG*>(
                dwIoControlCode == static_cast<DWORD>(FIONBIO) ? lpvInBuffer : lpvOutBuffer);
            DWORD size = dwIoControlCode == static_cast<DWORD>(FIONBIO) ? cbInBuffer : cbOutBuffer;
            if (!in || size < sizeof(ULONG)) {
                SetLastError(WSAEFAULT);
                return SOCKET_ERROR;
            }
            ULONG value = *in;
            int r = ioctlsocket(s, static_cast<LONG>(dwIoControlCode), &value);
            // FIONREAD alone hands a value back. After FIONBIO the caller's buffer is unchanged
            // and the returned count stays 0.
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
