/*
 * Answers questions about this computer's IPv4 network: its name and address, what a host name
 * resolves to, whether an address lies in the local subnet, and which interfaces there are.
 * GetHostIPAddress resolves the result of GetHostName, and the subnet test uses that address to
 * pick the adapter whose mask counts. Numeric addresses stay in network byte order throughout.
 * Winsock is started and cleaned up around each operation that looks up a name or opens a socket,
 * so no state is kept between calls.
 */
#include "LANHelper.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <Tracelor.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kModule[] = "Basewerk";
// The records the interface query may hand back: room for twenty.
constexpr DWORD kInterfaceBuffer = 1520;
// The adapter list: room for 256 records of 640 bytes.
constexpr DWORD kAdapterBuffer = 0x28000;
// Limits the walk along the adapter list, so links that lead back to an earlier record can't keep
// it going forever.
constexpr int kMaxAdapters = 256;

typedef DWORD(WINAPI* GetAdaptersInfoFn)(PIP_ADAPTER_INFO info, PULONG size);

// The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
void Trace(const WCHAR* text) { TracePrintfW(kModule, u"%s", text); }

CStringA ToSystemText(LPCTSTR text) { return CStringA(text); }

CString Dotted(ULONG address) {
    const BYTE* b = reinterpret_cast<const BYTE*>(&address);
    CString text;
    text.Format(_T("%d.%d.%d.%d"), b[0], b[1], b[2], b[3]);
    return text;
}

// Winsock 2.2 for one operation.
class WinsockScope {
public:
    WinsockScope() {
        WSADATA data;
        // Started() reports this result, and the destructor cleans up only after a successful
        // start.
        m_bStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockScope() {
        if (m_bStarted) WSACleanup();
    }
    WinsockScope(const WinsockScope&) = delete;
    WinsockScope& operator=(const WinsockScope&) = delete;
    bool Started() const { return m_bStarted; }

private:
    bool m_bStarted = false;
};

}  // namespace

CString CLANHelper::GetHostName() {
    CString name;
    {
        Trace(u"GetHostName - WSAStartup");
        WinsockScope winsock;
        if (winsock.Started()) {
            // A name that does not fit into 32 bytes with its zero makes gethostname fail, and the
            // answer is then empty. The inner block ends before the second trace, so the cleanup
            // has already run when it is written.
            char buffer[32] = {};
            if (gethostname(buffer, sizeof buffer) == 0) name = CString(buffer);
        }
    }
    Trace(u"GetHostName - WSACleanup");
    return name;
}

bool CLANHelper::ResolveHostName(LPCTSTR name, ip_address& out) {
    const CString text = name ? name : _T("");
    TracePrintfW(kModule, u"ResolveHostName : %s", CStringW(text).GetString());
    bool resolved = false;
    const CStringA systemText = ToSystemText(text);
    // An address in numbers is converted directly, without starting Winsock or asking the name
    // service. When nothing resolves, out keeps its former value.
    if (IsValidIPAddress(text)) {
        Trace(u"IsValidIPAddress returned true");
        out.ip = inet_addr(systemText);
        resolved = true;
    } else {
        Trace(u"IsValidIPAddress returned false");
        Trace(u"ResolveHostName - WSAStartup");
        {
            WinsockScope winsock;
            if (winsock.Started()) {
                Trace(u"Call gethostbyname");
                hostent* host = gethostbyname(systemText);
                if (host) Trace(u"WSAGetLastError : ERROR_SUCCESS");
                // The length test makes sure the address is the four bytes that out.ip takes. The
                // copy is made inside the scope, as the hostent belongs to Winsock and must not be
                // used after the cleanup.
                if (host && host->h_addr_list && host->h_addr_list[0] && host->h_length == 4) {
                    memcpy(&out.ip, host->h_addr_list[0], sizeof out.ip);
                    resolved = true;
                }
            }
        }
        Trace(u"ResolveHostName - WSACleanup");
    }
    Trace(resolved ? u"Hostname resolved" : u"Hostname not resolved");
    return resolved;
}

CString CLANHelper::ResolveHostName(LPCTSTR name) {
    ip_address address;
    if (!ResolveHostName(name, address)) return CString();
    return Dotted(address.ip);
}

bool CLANHelper::IsValidIPAddress(LPCTSTR text) {
    if (!text) return false;
    for (LPCTSTR p = text; *p; ++p) {
        if (!(*p >= '0' && *p <= '9') && *p != '.') return false;
    }
    return inet_addr(ToSystemText(text)) != INADDR_NONE;
}

bool CLANHelper::IsValidIPAddressEx(LPCTSTR text) {
    if (!IsValidIPAddress(text)) return false;
    LPCTSTR p = text;
    while (*p == '0') ++p;
    return !(p != text && *p == '.');
}

CString CLANHelper::GetHostIPAddress() { return ResolveHostName(GetHostName()); }

bool CLANHelper::IsIPAddressInLocalSubnet(LPCTSTR address) {
    HMODULE library = LoadLibrary(_T("Iphlpapi.dll"));
    if (!library) {
        OutputDebugString(_T("LoadLibrary(iphlp.dll) returns 0 !\n"));
        return false;
    }
    auto getAdaptersInfo = reinterpret_cast<GetAdaptersInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "GetAdaptersInfo")));
    std::vector<BYTE> buffer(kAdapterBuffer);
    ULONG size = kAdapterBuffer;
    // If the function is not found, 1 stands in as a failure code, so both cases leave through the
    // same test. The call is made before FreeLibrary, after which the pointer is invalid.
    const DWORD result =
        getAdaptersInfo ? getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size)
                        : 1;
    FreeLibrary(library);
    if (result != 0) return false;

    const CStringA own = ToSystemText(GetHostIPAddress());
    CStringA mask;
    const BYTE* end = buffer.data() + buffer.size();
    const auto* record = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    // The records link to each other inside the buffer; a link out of it ends the
    // walk as a null one does.
    for (int i = 0; record && i < kMaxAdapters; ++i) {
        const BYTE* at = reinterpret_cast<const BYTE*>(record);
        // The whole record must lie inside the buffer before a field of it is read.
        if (at < buffer.data() || at + sizeof(IP_ADAPTER_INFO) > end) break;
        const IP_ADDRESS_STRING& text = record->IpAddressList.IpAddress;
        // Only the first address of each adapter is compared. strnlen limits the length to the
        // fixed array, even if it holds no closing zero.
        if (own ==
            CStringA(text.String, static_cast<int>(strnlen(text.String, sizeof text.String)))) {
            const IP_MASK_STRING& m = record->IpAddressList.IpMask;
            mask = CStringA(m.String, static_cast<int>(strnlen(m.String, sizeof m.String)));
            break;
        }
        record = record->Next;
    }
    // No adapter has the computer's own address, so there is no mask to compare with.
    if (mask.IsEmpty()) return false;
    const ULONG maskValue = inet_addr(mask);
    const ULONG ownValue = inet_addr(own);
    const ULONG given = inet_addr(ToSystemText(address ? address : _T("")));
    return (maskValue & ownValue) == (maskValue & given);
}

// Each entry is a block from ::operator new holding one INTERFACE_INFO; the caller frees it with
// ::operator delete. Clearing the vector drops old pointers without freeing them, so a reused
// vector must have its blocks freed first.
bool CLANHelper::GetNetworkInfos(std::vector<void*>& out) {
    out.clear();
    Trace(u"GetNetworkInfos - WSAStartup");
    bool result = false;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        Trace(u"Failed to startup Winsock");
        return false;
    }
    SOCKET s = WSASocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
    if (s == INVALID_SOCKET) {
        TracePrintfW(kModule, u"Failed to get a socket. Error 0x%0x", WSAGetLastError());
    } else {
        INTERFACE_INFO records[kInterfaceBuffer / sizeof(INTERFACE_INFO)];
        DWORD returned = 0;
        if (WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, records, sizeof records, &returned,
                     nullptr, nullptr) == SOCKET_ERROR) {
            TracePrintfW(kModule, u"Failed calling WSAIoctl: error 0x%0x", WSAGetLastError());
        } else {
            // The query itself decides the result: true with an empty vector means that only
            // loopback interfaces were found, or none.
            result = true;
            // Turns the returned bytes into records: 152 bytes at 76 each are 2. The minimum keeps
            // the loop inside the array.
            const DWORD count = std::min<DWORD>(returned / sizeof(INTERFACE_INFO),
                                                sizeof records / sizeof records[0]);
            for (DWORD i = 0; i < count; ++i) {
                const INTERFACE_INFO& info = records[i];
                if (info.iiFlags & IFF_LOOPBACK) continue;
                TracePrintfW(kModule, u"%s",
                             CStringW(inet_ntoa(info.iiAddress.AddressIn.sin_addr)).GetString());
                TracePrintfW(kModule, u" and netmask %s",
                             CStringW(inet_ntoa(info.iiNetmask.AddressIn.sin_addr)).GetString());
                void* block = ::operator new(sizeof(INTERFACE_INFO));
                // The records live on the stack and are gone on return, hence a copy for each
                // entry.
                memcpy(block, &info, sizeof info);
                out.push_back(block);
            }
        }
        // The socket is closed while Winsock is still running. The cleanup below is reached on
        // every path after a successful start.
        closesocket(s);
    }
    WSACleanup();
    Trace(u"GetNetworkInfos - WSACleanup");
    return result;
}
