// Adding ports the way an installer does: AddPort, which runs the monitor's own
// port dialog (or the maker's monitor's silent install), and the "AddPort" command
// of the monitors' configuration channel with the port records they take.
#include <cstring>
#include <optional>

#include "MakerTcpMonitor.h"
#include "SpoolCore.h"
#include "machine/MakerTcpMonitor.h"
#include "machine/PrintRunner.h"
#include "plat/Paths.h"
#include "win32/xcvdata.h"

namespace plat::spool {
namespace {

// Adds printer ports on request, either through the AddPort calls or from a binary record sent to
// a monitor's configuration handle. AddPort first finds the monitor in the registry, then tries
// the silent install its key may describe, and shows a message box when there is none. The record
// path decodes the bytes into a PortRequest, checks it, and hands it to the function that creates
// ports for that monitor. The record's size alone tells the wide layout from the narrow one: 2 *
// (256 + 16) + 4 = 548 bytes against 256 + 16 + 4 = 276.
constexpr DWORD kWideRecordSize = 548;
constexpr DWORD kNarrowRecordSize = 276;
constexpr DWORD kNameUnits = 256;
constexpr DWORD kAddressUnits = 16;

std::u16string MonitorsPath() { return std::u16string(kPrintKey) + u"\\Monitors"; }
std::u16string MonitorPath(std::u16string_view monitor) {
    return MonitorsPath() + u"\\" + std::u16string(monitor);
}
std::u16string PortPath(std::u16string_view monitor, std::u16string_view port) {
    return MonitorPath(monitor) + u"\\Ports\\" + std::u16string(port);
}

// Builds the number byte by byte, so neither the data's alignment nor the host's byte order
// matters: 8C 23 00 00 gives 9100.
DWORD ReadU32(const BYTE* at) {
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 |
           static_cast<DWORD>(at[2]) << 16 | static_cast<DWORD>(at[3]) << 24;
}

// The text of a fixed field of `units` code units (little-endian for UTF-16); none
// when the field holds no terminator, so a record never reads past its field.
std::optional<std::u16string> WideField(const BYTE* at, DWORD units) {
    std::u16string text;
    for (DWORD i = 0; i < units; ++i) {
        // The low byte comes first, so 41 00 gives 0x0041, the letter A.
        char16_t unit = static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8);
        if (unit == 0) return text;
        text.push_back(unit);
    }
    return std::nullopt;
}
std::optional<std::u16string> NarrowField(const BYTE* at, DWORD units) {
    // The search stops at the field's end, so a missing terminator is noticed before any text is
    // built.
    const void* end = std::memchr(at, 0, units);
    if (!end) return std::nullopt;
    return AnsiToWide(std::string_view(reinterpret_cast<const char*>(at),
                                       static_cast<size_t>(static_cast<const BYTE*>(end) - at)));
}

struct PortRequest {
    std::u16string port, address;
    DWORD number = 0;
};

// A port name becomes one level of a registry path, so a backslash in it would reach into a deeper
// key. Commas, empty texts and numbers outside 1 to 65535 are refused as well.
bool Sane(const PortRequest& request) {
    return !request.port.empty() && request.port.find(u'\\') == std::u16string::npos &&
           request.port.find(u',') == std::u16string::npos && !request.address.empty() &&
           request.number > 0 && request.number <= 65535;
}

std::optional<PortRequest> StandardRecord(const BYTE* data, DWORD size) {
    // Only the exact size is taken, which makes the copy below stay within the caller's data.
    if (size != sizeof(PORT_DATA_1)) return std::nullopt;
    PORT_DATA_1 record;
    // Copied into a local record because the input bytes need not be aligned for the structure.
    std::memcpy(&record, data, sizeof record);
    if (record.dwProtocol != PROTOCOL_RAWTCP_TYPE) return std::nullopt;
    auto port = WideField(reinterpret_cast<const BYTE*>(record.sztPortName), MAX_PORTNAME_LEN);
    auto host =
        WideField(reinterpret_cast<const BYTE*>(record.sztHostAddress), MAX_NETWORKNAME_LEN);
    if (!port || !host) return std::nullopt;
    return PortRequest{*port, *host, record.dwPortNumber};
}

// In the wide layout the address starts at byte 512 and the number at 544; in the narrow one they
// start at 256 and 272. Any other size leaves both texts unset and gives no request.
std::optional<PortRequest> MakerRecord(const BYTE* data, DWORD size) {
    std::optional<std::u16string> port, address;
    DWORD number = 0;
    if (size == kWideRecordSize) {
        port = WideField(data, kNameUnits);
        address = WideField(data + 2 * kNameUnits, kAddressUnits);
        number = ReadU32(data + 2 * (kNameUnits + kAddressUnits));
    } else if (size == kNarrowRecordSize) {
        port = NarrowField(data, kNameUnits);
        address = NarrowField(data + kNameUnits, kAddressUnits);
        number = ReadU32(data + kNameUnits + kAddressUnits);
    }
    if (!port || !address) return std::nullopt;
    return PortRequest{*port, *address, number};
}

// Whether the monitor is installed (its key names a library).
bool MonitorInstalled(std::u16string_view monitor, std::u16string* stored) {
    Key list;
    if (OpenKey(MonitorsPath(), KEY_READ, list) != ERROR_SUCCESS) return false;
    for (const auto& name : SubkeyNames(list.get())) {
        // The caller's spelling may differ in case, so the registry's own spelling is handed back
        // for the paths and messages that follow.
        if (!NamesEqualNoCase(name, monitor)) continue;
        Key key;
        if (OpenKey(MonitorPath(name), KEY_READ, key) != ERROR_SUCCESS) return false;
        *stored = name;
        return !ReadString(key.get(), u"Driver").empty();
    }
    return false;
}

// The maker's monitor's silent install: the port its settings name, finished with
// the registration every port carries. Empty optional: no silent install is set up.
std::optional<DWORD> SilentInstall(std::u16string_view monitor) {
    Key key;
    if (OpenKey(MonitorPath(monitor), KEY_READ, key) != ERROR_SUCCESS) return std::nullopt;
    std::u16string port = ReadString(key.get(), u"SilentInstall");
    if (port.empty()) return std::nullopt;
    // The name must be a single key level. 255 units plus a terminator also just fill the 256-unit
    // name field of a port record.
    if (port.find(u'\\') != std::u16string::npos || port.size() > 255)
        return ERROR_INVALID_PARAMETER;
    Key settings;
    if (OpenKey(PortPath(monitor, port), KEY_READ, settings) != ERROR_SUCCESS ||
        ReadString(settings.get(), u"IPAddress").empty())
        return ERROR_INVALID_PARAMETER;
    // A port in place carries its type; the settings alone are only what to add.
    DWORD none = 0xFFFFFFFF;
    // The default stands for a missing value, so any stored type, zero included, means the port is
    // already in place.
    if (ReadDword(settings.get(), u"Port Type", none) != none)
        return ERROR_PRINT_MONITOR_ALREADY_INSTALLED;
    Key monitors;
    if (OpenKey(MonitorsPath(), KEY_READ, monitors) == ERROR_SUCCESS) {
        for (const auto& other : SubkeyNames(monitors.get())) {
            Key taken;
            // The monitor itself is skipped, since its key for this port was opened above and
            // would always count as taken.
            if (!NamesEqualNoCase(other, monitor) &&
                OpenKey(PortPath(other, port), KEY_READ, taken) == ERROR_SUCCESS)
                return ERROR_ALREADY_EXISTS;
        }
    }
    // Opened for writing only after all checks have passed, so a refused install changes nothing.
    Key write;
    if (LONG rc = OpenKey(PortPath(monitor, port), KEY_ALL_ACCESS, write); rc != ERROR_SUCCESS)
        return static_cast<DWORD>(rc);
    // A missing number and a stored 0 are treated alike and become 9100.
    if (ReadDword(write.get(), u"PortNumber", 0) == 0) WriteDword(write.get(), u"PortNumber", 9100);
    WriteString(write.get(), u"Description", u"Corvane TCP/IP Port");
    // Written last because its presence marks the port as installed: a run that stops earlier can
    // be repeated.
    return static_cast<DWORD>(
        WriteDword(write.get(), u"Port Type", PORT_TYPE_WRITE | PORT_TYPE_READ));
}

template <class Ch>
BOOL AddPortT(const Ch* server, HWND window, const Ch* monitorName) {
    // Only the local machine is served, so a null or empty server name is needed.
    if (server && *server) return Fail(ERROR_INVALID_NAME);
    if (!monitorName || !*monitorName) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string monitor = FromWidth(monitorName);
    std::u16string stored;
    if (!MonitorInstalled(monitor, &stored)) return Fail(ERROR_UNKNOWN_PRINT_MONITOR);
    if (NamesEqualNoCase(stored, kMakerTcpMonitor)) {
        // The test asks whether a result exists, not whether it is zero: ERROR_SUCCESS also ends
        // the call here, and only an empty optional goes on to the message box.
        if (auto rc = SilentInstall(stored)) return *rc == ERROR_SUCCESS ? TRUE : Fail(*rc);
    }
    std::u16string text = u"Add a port to the monitor " + stored + u".";
    // Cancel is the default button, so pressing Enter does not confirm.
    int answer = MessageBoxW(window, text.c_str(), u"Add Port", MB_OKCANCEL | MB_DEFBUTTON2);
    return answer == IDOK ? TRUE : Fail(ERROR_CANCELLED);
}

}  // namespace

// Picks the record layout by monitor. Null data, a wrong size or an unterminated field all leave
// the request empty and end as ERROR_INVALID_PARAMETER.
DWORD XcvAddPort(std::u16string_view monitor, const BYTE* data, DWORD size) {
    std::optional<PortRequest> request;
    if (NamesEqualNoCase(monitor, kTcpMonitor)) {
        if (data) request = StandardRecord(data, size);
    } else if (NamesEqualNoCase(monitor, kMakerTcpMonitor)) {
        if (data) request = MakerRecord(data, size);
    } else {
        return ERROR_NOT_SUPPORTED;
    }
    if (!request || !Sane(*request)) return ERROR_INVALID_PARAMETER;
    // Asked before the add functions run, because they go on to write the address and number into
    // the port's key.
    if (PortExists(request->port)) return ERROR_ALREADY_EXISTS;
    return NamesEqualNoCase(monitor, kTcpMonitor)
               ? AddTcpIpPort(request->port, request->address, request->number)
               : AddMakerTcpPort(request->port, request->address, request->number);
}

}  // namespace plat::spool

using namespace plat::spool;

// Both entries share one template; the narrow one has its monitor name widened by FromWidth.
BOOL WINAPI AddPortA(LPSTR pName, HWND hWnd, LPSTR pMonitorName) {
    return AddPortT<char>(pName, hWnd, pMonitorName);
}
BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName) {
    return AddPortT<WCHAR>(pName, hWnd, pMonitorName);
}
