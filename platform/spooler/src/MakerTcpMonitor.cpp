// The maker's TCP/IP port monitor: its registry settings per port and its answer
// to the configuration query "GetConfigInfo" through the configuration handles.
#include "MakerTcpMonitor.h"

#include <cstring>
#include <memory>

#include "SpoolCore.h"
#include "machine/MakerTcpMonitor.h"
#include "plat/Paths.h"
#include "win32/xcvdata.h"

namespace plat::spool {
namespace {

// Opens configuration handles for ports and monitors and answers the commands sent through them.
// OpenXcv checks in the registry that the named port or monitor exists and keeps the whole name in
// the handle; XcvDataW later splits that name again to learn what the handle stands for. Port
// handles answer from the settings that AddMakerTcpPort writes, while monitor handles pass
// "AddPort" on to XcvAddPort. No state is kept here besides the registry and the handle.
constexpr std::u16string_view kXcvPort = u",XcvPort ";
constexpr std::u16string_view kXcvMonitor = u",XcvMonitor ";

// The answer is a fixed record: bytes 0 to 255 stay zero, the address takes 256 to 271 and the
// port number 272 to 275, which gives 256 + 16 + 4 = 276.
constexpr DWORD kConfigInfoSize = 276;
constexpr DWORD kAddressOffset = 256;
constexpr DWORD kAddressSize = 16;
constexpr DWORD kPortOffset = 272;

std::u16string MonitorsPath() { return std::u16string(kPrintKey) + u"\\Monitors"; }

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && NamesEqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The monitor a port belongs to, empty when no monitor has it.
std::u16string MonitorOfPort(std::u16string_view port) {
    // Tries the port's key under each monitor in turn and stops at the first that opens, so the
    // enumeration order decides if two monitors hold the same name.
    Key monitors;
    if (OpenKey(MonitorsPath(), KEY_READ, monitors) != ERROR_SUCCESS) return {};
    for (const auto& monitor : SubkeyNames(monitors.get())) {
        Key key;
        if (OpenKey(MonitorsPath() + u"\\" + monitor + u"\\Ports\\" + std::u16string(port),
                    KEY_READ, key) == ERROR_SUCCESS)
            return monitor;
    }
    return {};
}

DWORD AnswerConfigInfo(std::u16string_view port, PBYTE out, DWORD cbOut, PDWORD needed) {
    if (needed) *needed = kConfigInfoSize;
    // The size is already set by now, so a caller can ask with no buffer first and call again with
    // 276 bytes.
    if (!out || cbOut < kConfigInfoSize) return ERROR_INSUFFICIENT_BUFFER;
    Key key;
    LONG rc =
        OpenKey(MonitorsPath() + u"\\" + kMakerTcpMonitor + u"\\Ports\\" + std::u16string(port),
                KEY_READ, key);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    std::string address = WideToAnsi(ReadString(key.get(), u"IPAddress"));
    DWORD number = ReadDword(key.get(), u"PortNumber", 9100);
    std::memset(out, 0, kConfigInfoSize);
    std::memcpy(out + kAddressOffset, address.data(),
                std::min<size_t>(address.size(), kAddressSize));
    // Stored low byte first whatever the host's byte order: 9100 is 0x238C and becomes 8C 23 00
    // 00.
    for (int i = 0; i < 4; ++i) out[kPortOffset + i] = static_cast<BYTE>(number >> (8 * i));
    return ERROR_SUCCESS;
}

}  // namespace

bool IsXcvName(std::u16string_view name) {
    return StartsWith(name, kXcvPort) || StartsWith(name, kXcvMonitor);
}

// The name must have passed IsXcvName: whatever is not a port name is taken as a monitor name, and
// substr throws when the text is shorter than the prefix.
BOOL OpenXcv(std::u16string_view name, LPHANDLE out) {
    if (StartsWith(name, kXcvPort)) {
        if (MonitorOfPort(name.substr(kXcvPort.size())).empty())
            return Fail(ERROR_INVALID_PRINTER_NAME);
    } else {
        Key key;
        LONG rc = OpenKey(MonitorsPath() + u"\\" + std::u16string(name.substr(kXcvMonitor.size())),
                          KEY_READ, key);
        if (rc != ERROR_SUCCESS) return Fail(LookupError(rc, ERROR_INVALID_PRINTER_NAME));
    }
    auto handle = std::make_shared<PrinterHandle>();
    // The prefix stays in the stored name, because XcvDataW tells port handles from monitor
    // handles by it.
    handle->printer = std::u16string(name);
    handle->access = SERVER_ACCESS_ADMINISTER;
    *out = AddHandle(handle);
    return TRUE;
}

DWORD RegisterMakerTcpMonitor() {
    Key key;
    LONG rc = CreateKey(MonitorsPath() + u"\\" + kMakerTcpMonitor, key);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    // Written only when missing, so registering again keeps a library name that is already there.
    if (ReadString(key.get(), u"Driver").empty())
        WriteString(key.get(), u"Driver", u"Portquill.DLL");
    return ERROR_SUCCESS;
}

DWORD AddMakerTcpPort(std::u16string_view port, std::u16string_view address, DWORD portNumber) {
    // Checked before anything is written, so a refused request leaves the registry as it was.
    if (port.empty() || address.empty() || portNumber == 0 || portNumber > 65535)
        return ERROR_INVALID_PARAMETER;
    if (DWORD rc = RegisterMakerTcpMonitor(); rc != ERROR_SUCCESS) return rc;
    DWORD rc =
        AddPort(port, kMakerTcpMonitor, u"Corvane TCP/IP Port", PORT_TYPE_WRITE | PORT_TYPE_READ);
    if (rc != ERROR_SUCCESS) return rc;
    Key key;
    // This opens the key and does not create it, so it has to come after AddPort has made the
    // port.
    if (LONG r =
            OpenKey(MonitorsPath() + u"\\" + kMakerTcpMonitor + u"\\Ports\\" + std::u16string(port),
                    KEY_ALL_ACCESS, key);
        r != ERROR_SUCCESS)
        return static_cast<DWORD>(r);
    WriteString(key.get(), u"IPAddress", address);
    return static_cast<DWORD>(WriteDword(key.get(), u"PortNumber", portNumber));
}

}  // namespace plat::spool

using namespace plat::spool;

BOOL WINAPI XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                     PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded,
                     PDWORD pdwStatus) {
    auto handle = FindHandle(hXcv);
    // An ordinary printer handle is refused too, since only a name with one of the two prefixes
    // can be split below.
    if (!handle || !IsXcvName(handle->printer)) return Fail(ERROR_INVALID_HANDLE);
    // From here on the call returns TRUE and the outcome of the command travels in *pdwStatus, so
    // that pointer is required.
    if (!pszDataName || !pcbOutputNeeded || !pdwStatus) return Fail(ERROR_INVALID_PARAMETER);
    *pcbOutputNeeded = 0;
    std::u16string_view name = handle->printer;
    std::u16string_view query = plat::WideView(pszDataName);
    if (!StartsWith(name, kXcvPort)) {
        std::u16string_view monitor = name.substr(kXcvMonitor.size());
        *pdwStatus = query == u"AddPort" ? XcvAddPort(monitor, pInputData, cbInputData)
                                         : ERROR_INVALID_PARAMETER;
        return TRUE;
    }
    std::u16string_view port = name.substr(kXcvPort.size());
    // Looked up again on each call, so a port deleted after the handle was opened answers
    // ERROR_UNKNOWN_PORT.
    std::u16string monitor = MonitorOfPort(port);
    if (monitor.empty()) {
        *pdwStatus = ERROR_UNKNOWN_PORT;
    } else if (!plat::NamesEqualNoCase(monitor, kMakerTcpMonitor)) {
        *pdwStatus = ERROR_NOT_SUPPORTED;
    } else if (query == u"GetConfigInfo") {
        *pdwStatus = AnswerConfigInfo(port, pOutputData, cbOutputData, pcbOutputNeeded);
    } else {
        *pdwStatus = ERROR_INVALID_PARAMETER;
    }
    return TRUE;
}
