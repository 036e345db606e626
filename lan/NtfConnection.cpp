/*
 * Keeps one mail server alive while registrations are open and turns a stored mail into a signal
 * on the event of the device it came from. The first registration to open creates the server and
 * the last to close destroys it, as counted in g_openNtfCount. The server calls OnSmtpReceive with
 * a file name that starts with the device's address in hex; the matching connection in the list
 * then sets its caller's event. Callbacks count themselves in and out under g_receiptLock, so that
 * WaitForReceipts can hold unloading back until they have left.
 */
#include "NtfConnection.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

#include "ConnectionList.h"
#include "Postmoor.h"
#include "Trace.h"
#include "XmlTemplates.h"

namespace {

// The open registrations and their server. Opening and closing run under the
// API lock, so these need no lock of their own.
int g_openNtfCount = 0;
std::unique_ptr<CPostmoor> g_pServer;

// Receipt callbacks running in the library. The server's stop does not wait for
// them (one may wait for the list lock that the stop runs under), so unloading
// waits for them once the lists' locks are free.
std::mutex g_receiptLock;
std::condition_variable g_receiptIdle;
int g_receiving = 0;

// Counts a callback in for as long as it lives, so that the early return in OnSmtpReceive counts
// it out too.
class CReceiptScope {
public:
    CReceiptScope() {
        std::lock_guard<std::mutex> hold(g_receiptLock);
        ++g_receiving;
    }
    ~CReceiptScope() {
        {
            std::lock_guard<std::mutex> hold(g_receiptLock);
            --g_receiving;
        }
        // The inner block has released the lock by now, so a woken waiter does not run straight
        // into it.
        g_receiptIdle.notify_all();
    }
    CReceiptScope(const CReceiptScope&) = delete;
    CReceiptScope& operator=(const CReceiptScope&) = delete;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The folder of the library's own file, with its final backslash.
CString LibraryFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(NettroveResourceModule(), path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, and its folder could be a wrong one.
    if (length == 0 || length >= MAX_PATH) return CString();
    CString folder(path);
    const int slash = folder.ReverseFind('\\');
    return slash < 0 ? CString() : folder.Left(slash + 1);
}

}  // namespace

CNtfConnection::CNtfConnection(CConnectionList* pOwner, LPCSTR lpszDeviceIp, HANDLE hEvent)
    : CLanDeviceConnection(pOwner, lpszDeviceIp), m_hEvent(hEvent) {}

void CNtfConnection::OnReceive() { SetEvent(m_hEvent); }

CNtfConnection2::CNtfConnection2(CConnectionList* pOwner, LPCSTR lpszDeviceIp, HANDLE hEvent)
    : CNtfConnection(pOwner, lpszDeviceIp, hEvent), m_strMailFolder(LibraryFolder()) {
    const DWORD dwError = Open();
    if (dwError != 0) {
        NettroveTrace("CNtfConnection2::CNtfConnection2() : Unable to open listen socket : %d\n",
                      static_cast<int>(dwError));
        // A throw from here skips ~CNtfConnection2, so Open has to undo its own steps before it
        // reports a failure.
        throw CExcep(dwError);
    }
}

// Gives up the count of a registration that is deleted while still open.
CNtfConnection2::~CNtfConnection2() { Close(); }

DWORD CNtfConnection2::Open() {
    DWORD dwError = CNtfConnection::Open();
    if (dwError != 0) return dwError;
    if (GetLink().IsEmpty()) {
        NettroveTrace("CNtfConnection2::Open() : strLink is empty\n");
        CNtfConnection::Close();
        return ERROR_INVALID_PARAMETER;
    }
    if (g_openNtfCount == 0) {
        dwError = OpenFirstNtfConnection(m_strMailFolder, GetOwner());
        if (dwError != 0) {
            NettroveTrace(
                "CNtfConnection2::Open() : OpenFirstNtfConnection() failed. GetLastError() = %d\n",
                static_cast<int>(dwError));
            CNtfConnection::Close();
            return dwError;
        }
    }
    // Counted only once the server stands: after a failed start the count is still 0 and the next
    // registration tries again.
    ++g_openNtfCount;
    return 0;
}

void CNtfConnection2::Close() {
    // Only an open registration counts, so a failed open or a second close
    // leaves the other registrations' server alone.
    if (!IsOpen()) return;
    // With two registrations open, the first close takes the count from 2 to 1 and the server
    // stays; the second reaches 0 and destroys it.
    if (--g_openNtfCount == 0) CloseLastNtfConnection();
    CNtfConnection::Close();
}

void CNtfConnection2::OnReceive() {
    NettroveTrace("CNtfConnection2::OnReceive()\n");
    CNtfConnection::OnReceive();
}

DWORD CNtfConnection2::EnumInfo(UINT nIndex, CString& strName, CString& strValue) const {
    if (nIndex >= 2) return ERROR_NO_MORE_FILES;
    if (!g_pServer || !g_pServer->IsRunning()) return ERROR_INVALID_STATE;
    CString strAddress;
    int nPort = 0;
    if (!g_pServer->GetSockName(strAddress, nPort)) {
        const DWORD dwError = GetLastError();
        if (dwError != 0) return dwError;
    }
    if (nIndex == 0) {
        strName = "Address";
        strValue = strAddress;
    } else {
        strName = "Port";
        // The mask keeps the low 16 bits, so a port that came back sign-extended as -1000 still
        // prints as 64536.
        strValue.Format("%d", nPort & 0xFFFF);
    }
    return 0;
}

DWORD CNtfConnection2::OpenFirstNtfConnection(LPCSTR lpszMailFolder, CConnectionList* pOwner) {
    try {
        // Lack of memory shows as null, a failed start as an exception; g_pServer stays null in
        // both cases.
        g_pServer.reset(new (std::nothrow) CPostmoor(lpszMailFolder, &OnSmtpReceive, pOwner));
    } catch (const CPostmoor::CExcept& e) {
        return e.m_dwError;
    }
    return g_pServer ? 0 : ERROR_NOT_ENOUGH_MEMORY;
}

void CNtfConnection2::CloseLastNtfConnection() { g_pServer.reset(); }

const CPostmoor* CNtfConnection2::GetServer() { return g_pServer.get(); }

void CNtfConnection2::OnSmtpReceive(const char* pszFileName, void* pContext) {
    CReceiptScope running;
    unsigned long n = 0;
    for (int i = 0; i < 8; ++i) {
        // A null name fails in the first round, and a short one at its terminator, so nothing past
        // its end is read.
        const int digit = pszFileName ? HexDigit(pszFileName[i]) : -1;
        if (digit < 0) return;  // not a name the server gives; no device to tell
        n = (n << 4) | static_cast<unsigned long>(digit);
    }
    char address[16];
    // The lowest byte is the first number: for a name starting 0a01a8c0 the parts are c0, a8, 01
    // and 0a, printed as 192, 168, 1 and 10.
    std::snprintf(address, sizeof address, "%lu.%lu.%lu.%lu", n & 0xFF, (n >> 8) & 0xFF,
                  (n >> 16) & 0xFF, (n >> 24) & 0xFF);
    NettroveTrace("::OnSmtpReceive() : %s\n", address);
    auto* pList = static_cast<CConnectionList*>(pContext);
    pList->ApplyAll([&](CConnection& connection) {
        // CNtfConnection2 inherits this name, so it matches too; the cast relies on the name
        // having been compared first.
        if (connection.GetName() == "CNtfConnection" && connection.GetLink() == address)
            static_cast<CNtfConnection&>(connection).OnReceive();
    });
}

void CNtfConnection2::WaitForReceipts() {
    std::unique_lock<std::mutex> hold(g_receiptLock);
    // The count is tested under the lock, so the wait ends at once when it is already 0 and a
    // stray wake-up does not end it early.
    g_receiptIdle.wait(hold, [] { return g_receiving == 0; });
}
