// Installing monitors and ports as a printer installation does: AddMonitor for
// both environments, AddPort with the maker's silent install or a prompt, and the
// "AddPort" command of the configuration channel with its port records, reached
// through WINSPOOL.DRV as an installer loads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/MakerTcpMonitor.h"
#include "machine/PrintRunner.h"
#include "machine/Prompts.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"
#include "win32/xcvdata.h"

namespace {

using Bytes = std::vector<BYTE>;

// Ends in a backslash, so a monitor's name can be appended directly.
const std::u16string kMonitors = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\";

// Writes the low byte first: 9100 is 0x238C and becomes 8C 23 00 00. The record must already be
// long enough, since nothing here grows it.
void PutU32(Bytes& bytes, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
}
// Writes no terminator. The text ends only because the record was filled with zeros, which lets a
// test fill a field completely and leave it unterminated.
void PutWide(Bytes& bytes, size_t at, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[at + 2 * i] = static_cast<BYTE>(text[i] & 0xFF);
        bytes[at + 2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
}
void PutNarrow(Bytes& bytes, size_t at, std::string_view text) {
    std::memcpy(bytes.data() + at, text.data(), text.size());
}

// The maker's records, written out from their byte tables.
Bytes WideRecord(std::u16string_view port, std::u16string_view address, DWORD number = 9100) {
    // The name takes 256 UTF-16 units (bytes 0 to 511), the address 16 units (512 to 543) and the
    // port number the last 4 bytes, 548 in all.
    Bytes bytes(548, 0);
    PutWide(bytes, 0, port);
    PutWide(bytes, 512, address);
    PutU32(bytes, 544, number);
    return bytes;
}
Bytes NarrowRecord(std::string_view port, std::string_view address, DWORD number = 9100) {
    // The same fields with one byte per character: 256 for the name, 16 for the address and 4 for
    // the number make 276.
    Bytes bytes(276, 0);
    PutNarrow(bytes, 0, port);
    PutNarrow(bytes, 256, address);
    PutU32(bytes, 272, number);
    return bytes;
}
Bytes StandardRecord(std::u16string_view port, std::u16string_view host, DWORD number = 9100,
                     DWORD protocol = PROTOCOL_RAWTCP_TYPE) {
    // Zeroed first, so that the copies below are terminated and the fields not set here have known
    // bytes for the layout test to compare.
    PORT_DATA_1 data{};
    std::memcpy(data.sztPortName, port.data(), port.size() * 2);
    std::memcpy(data.sztHostAddress, host.data(), host.size() * 2);
    data.dwVersion = 1;
    data.dwProtocol = protocol;
    data.dwPortNumber = number;
    const BYTE* p = reinterpret_cast<const BYTE*>(&data);
    return Bytes(p, p + sizeof data);
}

std::u16string ReadText(const std::u16string& path, const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return u"<no key>";
    WCHAR text[128] = {};
    // The last unit is kept out of the size offered, so the text stays terminated even if the
    // stored value has no terminator.
    DWORD size = sizeof text - 2, type = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? text : u"<none>";
}
// 0xFFFFFFFF stands for a missing key, a missing value or a wrong type; none of the tests expects
// it as a port number.
DWORD ReadNumber(const std::u16string& path, const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    DWORD value = 0, size = sizeof value, type = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? value : 0xFFFFFFFF;
}
void WriteText(const std::u16string& path, const WCHAR* name, const std::u16string& text) {
    HKEY key = nullptr;
    // Creates the key when it is absent, so a test can write settings for a port that is not
    // registered yet. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The monitor of a registered port, empty when no port has that name.
std::u16string MonitorOfPort(const std::u16string& port) {
    DWORD needed = 0, returned = 0;
    // The first call has no buffer and only fetches the size for the second. The comparison below
    // is exact, including case.
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
    Bytes buffer(needed);
    if (!EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned)) return {};
    auto* ports = reinterpret_cast<PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        if (plat::WideView(ports[i].pPortName) == port) return ports[i].pMonitorName;
    return {};
}

// One installer session: the channel's entry point found in WINSPOOL.DRV.
class PortInstall : public testing::Test {
protected:
    using XcvDataFn = BOOL(WINAPI*)(HANDLE, LPCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

    // Runs once for the suite. The tests do not remove the ports they add, so a new test should
    // use port names of its own.
    static void SetUpTestSuite() {
        ASSERT_EQ(plat::spool::RegisterBuiltinMonitors(), ERROR_SUCCESS);
        ASSERT_EQ(plat::spool::RegisterMakerTcpMonitor(), ERROR_SUCCESS);
    }
    void SetUp() override {
        library_ = LoadLibraryA("WINSPOOL.DRV");
        ASSERT_NE(library_, nullptr);
        xcvData_ = reinterpret_cast<XcvDataFn>(
            reinterpret_cast<void*>(GetProcAddress(library_, "XcvDataW")));
        ASSERT_NE(xcvData_, nullptr);
        plat::ResetPrompts();
    }
    void TearDown() override { FreeLibrary(library_); }

    // The status the monitor answers to "AddPort" with the record.
    DWORD AddThroughChannel(const std::u16string& monitor, Bytes record) {
        // The ",XcvMonitor " prefix makes OpenPrinterW open the monitor's configuration channel
        // instead of a printer.
        std::u16string name = u",XcvMonitor " + monitor;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE xcv = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &xcv, &defaults));
        // Both start at values the test does not expect, so the checks hold only if the call
        // writes them.
        DWORD needed = 1, status = 0xDEAD;
        // Two results come back: the return value says that the command was carried to the
        // monitor, and `status` holds the monitor's own verdict. A refused record therefore still
        // returns TRUE here.
        EXPECT_TRUE(xcvData_(xcv, u"AddPort", record.empty() ? nullptr : record.data(),
                             static_cast<DWORD>(record.size()), nullptr, 0, &needed, &status));
        EXPECT_EQ(needed, 0u);
        ClosePrinter(xcv);
        return status;
    }

    HMODULE library_ = nullptr;
    XcvDataFn xcvData_ = nullptr;
};

// Compares the struct's bytes with offsets written by hand, because the other tests build their
// standard records from the struct and would not notice a changed layout.
TEST_F(PortInstall, StandardRecordHasTheSystemLayout) {
    Bytes bytes = StandardRecord(u"IP_10.1.2.3", u"10.1.2.3");
    ASSERT_EQ(bytes.size(), 964u);
    Bytes golden(964, 0);
    PutWide(golden, 0, u"IP_10.1.2.3");
    PutU32(golden, 128, 1);  // version
    PutU32(golden, 132, 1);  // raw TCP
    PutWide(golden, 144, u"10.1.2.3");
    // The port number opens the last 12 bytes of the record; the 8 after it stay zero.
    PutU32(golden, 952, 9100);
    EXPECT_EQ(bytes, golden);
}

TEST_F(PortInstall, ChannelRegistersPortsFromEachRecord) {
    struct Case {
        const char* what;
        std::u16string monitor, stored, port;
        Bytes record;
        std::u16string addressValue, address;
        DWORD number;
    };
    // `monitor` is the name sent and `stored` the one expected back: the first row sends lower
    // case and must still land under the registered spelling. The last row takes both fields to
    // their limit, with 255 characters in a field of 256 and 15 in a field of 16.
    const Case cases[] = {
        {"standard", u"standard tcp/ip port", u"Standard TCP/IP Port", u"IP_10.1.2.3",
         StandardRecord(u"IP_10.1.2.3", u"10.1.2.3", 9101), u"HostName", u"10.1.2.3", 9101},
        {"maker wide", plat::spool::kMakerTcpMonitor, plat::spool::kMakerTcpMonitor,
         u"Tessaro_10.1.2.4", WideRecord(u"Tessaro_10.1.2.4", u"10.1.2.4"), u"IPAddress",
         u"10.1.2.4", 9100},
        {"maker 8-bit", plat::spool::kMakerTcpMonitor, plat::spool::kMakerTcpMonitor,
         u"Tessaro_10.1.2.5", NarrowRecord("Tessaro_10.1.2.5", "10.1.2.5"), u"IPAddress",
         u"10.1.2.5", 9100},
        {"maker, longest fields", plat::spool::kMakerTcpMonitor, plat::spool::kMakerTcpMonitor,
         std::u16string(255, u'P'), WideRecord(std::u16string(255, u'P'), u"192.168.100.200"),
         u"IPAddress", u"192.168.100.200", 9100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AddThroughChannel(c.monitor, c.record), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(MonitorOfPort(c.port), c.stored);
        // Each port has its own key below its monitor's "Ports" key. The value holding the address
        // is "HostName" for the standard monitor and "IPAddress" for the maker's, hence the column
        // in the table.
        std::u16string key = kMonitors + c.stored + u"\\Ports\\" + c.port;
        EXPECT_EQ(ReadText(key, c.addressValue.c_str()), c.address);
        EXPECT_EQ(ReadNumber(key, u"PortNumber"), c.number);
        // A second installation of the same port finds it in place.
        EXPECT_EQ(AddThroughChannel(c.monitor, c.record), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    // The maker's monitor tells its port's peer through the port's own channel.
    HANDLE xcv = nullptr;
    // Opened by port name, so it relies on the port that the 8-bit row registered above. No access
    // rights are asked for, unlike when a port is added.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvPort Tessaro_10.1.2.5"), &xcv, nullptr));
    BYTE answer[276];
    DWORD needed = 0, status = 0;
    ASSERT_TRUE(
        xcvData_(xcv, u"GetConfigInfo", nullptr, 0, answer, sizeof answer, &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    // The answer is read with the 8-bit record's layout, where the address starts at byte 256.
    EXPECT_STREQ(reinterpret_cast<char*>(answer + 256), "10.1.2.5");
    ClosePrinter(xcv);
}

TEST_F(PortInstall, ChannelRefusesRecordsThatDoNotFit) {
    // 256 characters fill bytes 0 to 511, so the name runs into the address without a terminator.
    Bytes unterminated = WideRecord(std::u16string(256, u'N'), u"10.0.0.1");
    // 16 characters fill the whole address field, one more than fits with a terminator.
    Bytes longAddress = NarrowRecord("Long", "1234567890123456");
    Bytes shortRecord = WideRecord(u"Short", u"10.0.0.1");
    shortRecord.pop_back();
    struct Case {
        const char* what;
        std::u16string monitor;
        Bytes record;
        DWORD status;
    };
    // Most rows break a single rule. The LPR row is well formed and refused for its protocol, and
    // the USB row gets ERROR_NOT_SUPPORTED because of the monitor it is sent to, not the record.
    const Case cases[] = {
        {"no record", plat::spool::kMakerTcpMonitor, {}, ERROR_INVALID_PARAMETER},
        {"547 bytes", plat::spool::kMakerTcpMonitor, shortRecord, ERROR_INVALID_PARAMETER},
        {"name fills its field", plat::spool::kMakerTcpMonitor, unterminated,
         ERROR_INVALID_PARAMETER},
        {"address fills its field", plat::spool::kMakerTcpMonitor, longAddress,
         ERROR_INVALID_PARAMETER},
        {"empty address", plat::spool::kMakerTcpMonitor, WideRecord(u"NoPeer", u""),
         ERROR_INVALID_PARAMETER},
        {"port 0", plat::spool::kMakerTcpMonitor, WideRecord(u"Zero", u"10.0.0.1", 0),
         ERROR_INVALID_PARAMETER},
        {"backslash in the name", plat::spool::kMakerTcpMonitor, WideRecord(u"a\\b", u"10.0.0.1"),
         ERROR_INVALID_PARAMETER},
        {"maker record to the standard monitor", u"Standard TCP/IP Port",
         WideRecord(u"Wrong", u"10.0.0.1"), ERROR_INVALID_PARAMETER},
        {"LPR", u"Standard TCP/IP Port",
         StandardRecord(u"Lpr", u"10.0.0.1", 515, PROTOCOL_LPR_TYPE), ERROR_INVALID_PARAMETER},
        {"another monitor", u"USB Monitor", WideRecord(u"Usb", u"10.0.0.1"), ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AddThroughChannel(c.monitor, c.record), c.status);
    }
    // A refusal must also leave nothing behind: none of these names may appear among the
    // registered ports.
    for (const char16_t* port : {u"Short", u"NoPeer", u"Zero", u"Wrong", u"Lpr", u"Usb"})
        EXPECT_EQ(MonitorOfPort(port), u"") << plat::Utf16ToUtf8(port);
}

// The settings are in the registry before AddPort is called: "SilentInstall" on the monitor's key
// names the port, and the key of that name below "Ports" holds its address.
TEST_F(PortInstall, MakerMonitorInstallsItsSilentPort) {
    const std::u16string monitorKey = kMonitors + plat::spool::kMakerTcpMonitor;
    const std::u16string portKey = monitorKey + u"\\Ports\\Silent_10.9.9.9";
    auto set = [](const std::u16string& key, const WCHAR* name, const std::u16string& text) {
        WriteText(key, name, text);
    };
    set(monitorKey, u"SilentInstall", u"Silent_10.9.9.9");
    set(portKey, u"IPAddress", u"10.9.9.9");
    std::string monitor = plat::Utf16ToUtf8(plat::spool::kMakerTcpMonitor);
    ASSERT_TRUE(AddPortA(nullptr, nullptr, monitor.data()));
    EXPECT_EQ(MonitorOfPort(u"Silent_10.9.9.9"), plat::spool::kMakerTcpMonitor);
    // The test never wrote a port number, so 9100 was filled in by the installation.
    EXPECT_EQ(ReadNumber(portKey, u"PortNumber"), 9100u);
    EXPECT_TRUE(plat::PromptRecords().empty());
    // Once in place, a second silent install says so.
    EXPECT_FALSE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(plat::spool::kMakerTcpMonitor)));
    // AddPort reports a port already in place with this code, where the channel answers
    // ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED));
    // Settings without an address are no port.
    set(monitorKey, u"SilentInstall", u"Silent_NoAddress");
    set(monitorKey + u"\\Ports\\Silent_NoAddress", u"Description", u"x");
    EXPECT_FALSE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(plat::spool::kMakerTcpMonitor)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, monitorKey.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // Removed so that a later AddPort for this monitor does not find the name of a port without an
    // address.
    EXPECT_EQ(RegDeleteValueW(key, u"SilentInstall"), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(PortInstall, OtherMonitorsAskThroughTheirDialog) {
    struct Case {
        const char* what;
        std::vector<int> script;
        BOOL result;
        DWORD error;
    };
    // `script` holds the answers queued for the dialog. With none queued, the call must end as if
    // cancelled.
    const Case cases[] = {
        {"no one to answer", {}, FALSE, ERROR_CANCELLED},
        {"OK", {IDOK}, TRUE, 0},
        {"Cancel", {IDCANCEL}, FALSE, ERROR_CANCELLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, since the check below expects exactly one prompt.
        plat::ResetPrompts();
        for (int answer : c.script) plat::PushPromptAnswer(answer);
        // Cleared so that an error left by an earlier case cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(u"Standard TCP/IP Port")),
                  c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        auto prompts = plat::PromptRecords();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].caption, u"Add Port");
        EXPECT_NE(prompts[0].text.find(u"Standard TCP/IP Port"), std::u16string::npos);
    }
    EXPECT_FALSE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(u"No Such Monitor")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
    // A server name is refused even though the monitor named here exists.
    EXPECT_FALSE(AddPortW(const_cast<LPWSTR>(u"\\\\other"), nullptr,
                          const_cast<LPWSTR>(u"Standard TCP/IP Port")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(PortInstall, MonitorsOfBothEnvironments) {
    struct Case {
        const char* environment;
        const char* name;
        BOOL result;
        DWORD error;
    };
    // The order matters: the second row repeats the first name in another case and must collide
    // with the monitor the first row installed.
    const Case cases[] = {
        {"Windows 4.0", "Monvale9x", TRUE, 0},
        {"Windows 4.0", "monvale9x", FALSE, ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
        {"Windows NT x86", "Monvale", TRUE, 0},
        {"Windows IA64", "Elsewhere", FALSE, ERROR_INVALID_ENVIRONMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string library = std::string(c.name) + ".dll";
        MONITOR_INFO_2A info{const_cast<LPSTR>(c.name), const_cast<LPSTR>(c.environment),
                             library.data()};
        SetLastError(0);
        EXPECT_EQ(AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // Added through the ANSI call and read back as UTF-16 from the key named after the monitor.
    EXPECT_EQ(ReadText(kMonitors + u"Monvale9x", u"Driver"), u"Monvale9x.dll");
}

}  // namespace
