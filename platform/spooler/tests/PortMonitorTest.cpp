// The built-in port monitors against real sockets: a Unix socket for the USB
// monitor, a TCP listener on loopback for the standard TCP/IP port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "FakeDevice.h"
#include "machine/Devices.h"
#include "machine/EmulatedHosts.h"
#include "machine/PrintRunner.h"
#include "machine/Unicode.h"

namespace {

using namespace plat::spool;

// Calls the monitors' function tables directly, in the order a print job would: open, start a
// document, write and read, end it, close. Bench registers a port and fetches the table with its
// monitor handle, and the handle its Open() returns goes into the port calls after that. What a
// device received is judged per connection, so a test waits with WaitSessions before it indexes
// Sessions(). The parameterised cases run once per transport, while unplugging, host names and
// enumeration have cases of their own. Ports are added and never removed here, so every port name
// has to be new to the process.
std::u16string Wide(const std::string& text) { return plat::Utf8ToUtf16(text); }
std::string Narrow(const WCHAR* text) { return plat::Utf16ToUtf8(plat::WideView(text)); }

// One port of either monitor with its device; names are unique per test.
struct Bench {
    bool usb;
    std::u16string port;
    // Stays null when the bench is built without a device, so a test that needs one checks it
    // before use.
    std::unique_ptr<FakeDevice> device;
    LPMONITOR2 table = nullptr;
    HANDLE hMonitor = nullptr;

    // Failures are recorded with EXPECT because the ASSERT macros return from the function, which
    // a constructor does not allow. A bench can therefore come out half built, and the tests find
    // out at their first call.
    Bench(bool usbPort, FakeDevice::Mode mode, bool withDevice = true) : usb(usbPort) {
        static int serial = 0;
        char name[32];
        ++serial;
        if (usb) {
            snprintf(name, sizeof name, "USB%03d", 100 + serial);
            // The fake and the port are tied together only by this name, so both must be given the
            // same one.
            if (withDevice) device = FakeDevice::Usb(name, mode);
            EXPECT_EQ(AddUsbPort(Wide(name)), static_cast<DWORD>(ERROR_SUCCESS));
        } else {
            snprintf(name, sizeof name, "IP_127.0.0.%d", serial);
            unsigned short number = 0;
            if (withDevice) {
                device = FakeDevice::Tcp(mode);
                number = device->Port();
            } else {
                // A port that was free a moment ago: nobody listens there.
                auto probe = FakeDevice::Tcp();
                number = probe->Port();
            }
            EXPECT_EQ(AddTcpIpPort(Wide(name), u"127.0.0.1", number),
                      static_cast<DWORD>(ERROR_SUCCESS));
        }
        port = Wide(name);
        // The call yields two things: the table to call through, and the monitor handle that
        // pfnOpenPort and pfnEnumPorts take as their first argument.
        table = BuiltinPortMonitor2(usb ? kUsbMonitor : kTcpMonitor, &hMonitor);
    }

    // Returns null when the port does not open, after recording the failure. The caller owns the
    // handle and gives it back with pfnClosePort.
    HANDLE Open() {
        HANDLE h = nullptr;
        EXPECT_TRUE(table->pfnOpenPort(hMonitor, port.data(), &h));
        return h;
    }
};

// The length is taken from the string and not from a terminator, so zero bytes in the data are
// sent too. The cast only satisfies the table's non-const parameter type.
BOOL Write(LPMONITOR2 t, HANDLE h, const std::string& data, DWORD* written) {
    return t->pfnWritePort(h, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                           static_cast<DWORD>(data.size()), written);
}

// The parameter goes straight into Bench: true is the USB monitor, false the TCP one.
class PortMonitors : public testing::TestWithParam<bool> {};

TEST_P(PortMonitors, PrintsAndReadsTheBackChannel) {
    Bench b(GetParam(), FakeDevice::Mode::Normal);
    ASSERT_TRUE(b.device);
    // Set before the document starts, so the answer is in place when the connection is made. It is
    // 17 bytes long, the length the read loop below waits for.
    b.device->SetReply("@PJL ECHO hello\r\n");
    HANDLE h = b.Open();
    DWORD n = 0;
    BYTE buf[64];
    // Outside a document there is no connection.
    EXPECT_FALSE(Write(b.table, h, "x", &n));
    // An open port without a document gives this code, while a closed handle gives
    // ERROR_INVALID_HANDLE at the end of the test. The two states must stay distinguishable.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_FALSE(b.table->pfnReadPort(h, buf, sizeof buf, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));

    ASSERT_TRUE(b.table->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 1, 1, nullptr));
    std::string data(100000, '\0');
    // The cast keeps the low eight bits, so i = 37 gives 259 and is stored as 3. As 7 is odd, each
    // run of 256 bytes holds every byte value once, zero and line ends included, and a path that
    // treated the data as text would show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(Write(b.table, h, data, &n));
    EXPECT_EQ(n, data.size());

    std::string reply;
    // A stream may deliver the reply in pieces, and a read that times out succeeds with 0 bytes.
    // The loop therefore goes by the length collected so far, with 100 reads as the limit so that
    // a missing reply cannot hang the test.
    for (int reads = 0; reads < 100 && reply.size() < 17; ++reads) {
        if (!b.table->pfnReadPort(h, buf, sizeof buf, &n)) break;
        reply.append(reinterpret_cast<char*>(buf), n);
    }
    EXPECT_EQ(reply, "@PJL ECHO hello\r\n");
    // Nothing more to read within the read time-out: read, nothing.
    n = 7;
    EXPECT_TRUE(b.table->pfnReadPort(h, buf, sizeof buf, &n));
    // n was set to 7 before the call, so the zero can only have been written by the call itself.
    EXPECT_EQ(n, 0u);

    DWORD returned = 7;
    EXPECT_FALSE(
        b.table->pfnGetPrinterDataFromPort(h, 0, nullptr, nullptr, 0, nullptr, 0, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    EXPECT_TRUE(b.table->pfnEndDocPort(h));
    // Asserted and not merely expected, because indexing an empty session list on the next line
    // would be undefined behaviour.
    ASSERT_TRUE(b.device->WaitSessions(1));
    EXPECT_EQ(b.device->Sessions()[0], data);

    // A second document on the same open port is a second connection.
    ASSERT_TRUE(b.table->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 2, 1, nullptr));
    ASSERT_TRUE(Write(b.table, h, "second", &n));
    EXPECT_TRUE(b.table->pfnEndDocPort(h));
    ASSERT_TRUE(b.device->WaitSessions(2));
    EXPECT_EQ(b.device->Sessions()[1], "second");

    EXPECT_TRUE(b.table->pfnClosePort(h));
    // Closing twice must be refused with an error code, and so must a write through the closed
    // handle: the monitor has to recognise a handle that is no longer valid.
    EXPECT_FALSE(b.table->pfnClosePort(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(Write(b.table, h, "x", &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_P(PortMonitors, UnreachableAndBrokenConnections) {
    {
        Bench nobody(GetParam(), FakeDevice::Mode::Normal, false);
        HANDLE h = nobody.Open();
        // Opening the port succeeded with nobody there. The connection is made only when a
        // document starts, so this is where an absent device is reported, and the port can still
        // be closed normally.
        EXPECT_FALSE(nobody.table->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 1, 1, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PORT_UNREACHABLE));
        EXPECT_TRUE(nobody.table->pfnClosePort(h));
    }
    Bench b(GetParam(), FakeDevice::Mode::CloseAtOnce);
    HANDLE h = b.Open();
    ASSERT_TRUE(b.table->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 1, 1, nullptr));
    // Waits until the device has finished with the connection. Otherwise the read below could come
    // before the hang-up and end as an ordinary time-out, which counts as success with 0 bytes.
    ASSERT_TRUE(b.device->WaitSessions(1));
    BYTE buf[16];
    DWORD n = 0;
    EXPECT_FALSE(b.table->pfnReadPort(h, buf, sizeof buf, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    // The first send may still land in the socket's buffer; a later one fails.
    BOOL ok = TRUE;
    // Stops at the first failure, or after 100 writes of 4096 bytes, 409600 in all.
    for (int i = 0; i < 100 && ok; ++i) ok = Write(b.table, h, std::string(4096, 'x'), &n);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    // Ending the document succeeds although its connection is gone, so a caller can clean up the
    // same way after a failure.
    EXPECT_TRUE(b.table->pfnEndDocPort(h));
    EXPECT_TRUE(b.table->pfnClosePort(h));
}

TEST_P(PortMonitors, WriteTimesOutWhenThePeerTakesNothing) {
    Bench b(GetParam(), FakeDevice::Mode::NoRead);
    HANDLE h = b.Open();
    // Only the last field is set, WriteTotalTimeoutConstant: 50 ms for a write whatever its size,
    // as the per-byte multiplier before it is 0.
    COMMTIMEOUTS timeouts{0, 0, 0, 0, 50};
    ASSERT_TRUE(b.table->pfnSetPortTimeOuts(h, &timeouts, 0));
    ASSERT_TRUE(b.table->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 1, 1, nullptr));
    // 64 << 20 is 67108864 bytes, meant to be far more than the socket buffers hold, so the write
    // has to stall against a peer that does not read.
    std::string big(64 << 20, 'z');
    DWORD n = 0;
    EXPECT_FALSE(Write(b.table, h, big, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // Part of the data may have gone into the buffers before the time ran out, so n can be above
    // zero but must stay below the full size.
    EXPECT_LT(n, big.size());
    EXPECT_TRUE(b.table->pfnEndDocPort(h));
    EXPECT_TRUE(b.table->pfnClosePort(h));
}

// A USB printer that the device tree shows unplugged is as good as one whose cable
// was pulled: the document in progress fails from then on, also once the printer is
// plugged in again, and no document starts while it is absent. Plugged in again, the
// next document reaches it.
TEST(UsbPortMonitor, AnUnpluggedPrinterFailsItsPort) {
    // Counted before anything is plugged in, as the yardstick for the clean-up at the end.
    const size_t nodesBefore = plat::ReadDeviceTree().size();
    Bench b(true, FakeDevice::Mode::Normal);
    ASSERT_TRUE(b.device);
    plat::UsbPrinterPlug plug;
    // The plugged printer names the bench's port, which is what makes unplugging it in the device
    // tree affect that port.
    plug.port = plat::Utf16ToUtf8(b.port);
    plug.serial = "UNPLUG" + plug.port;
    plat::PluggedUsbPrinter plugged;
    ASSERT_EQ(plat::PlugUsbPrinter(plug, &plugged), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE h = b.Open();
    DWORD n = 0;
    BYTE buf[16];
    // Each document goes through the same handle h, opened once: the port handle outlives the
    // unplugging, and only the documents fail.
    auto startDoc = [&] {
        return b.table->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 1, 1, nullptr);
    };

    ASSERT_TRUE(startDoc());
    ASSERT_TRUE(Write(b.table, h, "before", &n));
    ASSERT_EQ(plat::UnplugDevice(plugged.usbInstanceId), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(Write(b.table, h, "lost", &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // n still held the count from the write of "before", so a failed write has to reset it.
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(b.table->pfnReadPort(h, buf, sizeof buf, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // The printer hears the document break off.
    ASSERT_TRUE(b.device->WaitSessions(1));
    EXPECT_EQ(b.device->Sessions()[0], "before");
    ASSERT_EQ(plat::PlugUsbPrinter(plug), static_cast<DWORD>(ERROR_SUCCESS));
    // The failure belongs to the document and not to the current state of the plug: with the
    // printer back, this document still fails until it is ended.
    EXPECT_FALSE(Write(b.table, h, "lost", &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_TRUE(b.table->pfnEndDocPort(h));

    // The instance id from the first plugging still names the printer after it was plugged in
    // again, so it serves for each later step.
    ASSERT_EQ(plat::UnplugDevice(plugged.usbInstanceId), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(startDoc());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));

    ASSERT_EQ(plat::PlugUsbPrinter(plug), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(startDoc());
    EXPECT_TRUE(Write(b.table, h, "after", &n));
    EXPECT_TRUE(b.table->pfnEndDocPort(h));
    // Exactly the second session holds "after": neither the lost writes nor the refused start left
    // a session in between.
    ASSERT_TRUE(b.device->WaitSessions(2));
    EXPECT_EQ(b.device->Sessions()[1], "after");
    EXPECT_TRUE(b.table->pfnClosePort(h));

    // The tree as it was: the printer, and the hub when the printer brought it.
    std::string hub;
    // The parent is looked up before the node is removed, as the tree can no longer tell it
    // afterwards.
    for (const plat::DeviceNode& node : plat::ReadDeviceTree())
        if (node.instanceId == plugged.usbInstanceId) hub = node.parent;
    EXPECT_EQ(plat::RemoveDeviceNode(plugged.usbInstanceId), static_cast<DWORD>(ERROR_SUCCESS));
    // A count still above the starting one means the hub came with the printer. A hub that was
    // there before is left alone.
    if (plat::ReadDeviceTree().size() > nodesBefore) plat::RemoveDeviceNode(hub);
    EXPECT_EQ(plat::ReadDeviceTree().size(), nodesBefore);
}

// A port whose host is an emulated device's NetBIOS name reaches the device.
TEST(PortMonitorNames, TcpPortReachesAnEmulatedDeviceByItsName) {
    auto device = FakeDevice::Tcp();
    ASSERT_TRUE(plat::net::AddEmulatedHost("SPOOLPRN01", "127.0.0.1"));
    // The host is written in lower case here and in upper case above, so the name must be found
    // ignoring case. Bench is not used because it ties its TCP ports to the literal address.
    ASSERT_EQ(AddTcpIpPort(u"IP_SPOOLPRN01", u"spoolprn01", device->Port()),
              static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE monitor = nullptr;
    LPMONITOR2 table = BuiltinPortMonitor2(kTcpMonitor, &monitor);
    HANDLE h = nullptr;
    std::u16string port = u"IP_SPOOLPRN01";
    ASSERT_TRUE(table->pfnOpenPort(monitor, port.data(), &h));
    ASSERT_TRUE(table->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 1, 1, nullptr));
    DWORD n = 0;
    EXPECT_TRUE(Write(table, h, "by name", &n));
    EXPECT_TRUE(table->pfnEndDocPort(h));
    ASSERT_TRUE(device->WaitSessions(1));
    EXPECT_EQ(device->Sessions()[0], "by name");
    EXPECT_TRUE(table->pfnClosePort(h));
    plat::net::RemoveEmulatedHost("SPOOLPRN01");
}

INSTANTIATE_TEST_SUITE_P(UsbAndTcp, PortMonitors, testing::Bool(),
                         [](const auto& info) { return info.param ? "Usb" : "Tcp"; });

TEST(PortMonitorTables, EnumerateAndOpenByMonitor) {
    Bench usb(true, FakeDevice::Mode::Normal, false);
    Bench tcp(false, FakeDevice::Mode::Normal, false);

    // Each monitor lists its own ports only, at levels 1 and 2.
    for (const Bench* b : {&usb, &tcp}) {
        DWORD needed = 0, returned = 0;
        // The first call passes no buffer in order to learn the size; it must fail with exactly
        // this error and fill in needed.
        EXPECT_FALSE(
            b->table->pfnEnumPorts(b->hMonitor, nullptr, 2, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buf(needed);
        ASSERT_TRUE(b->table->pfnEnumPorts(b->hMonitor, nullptr, 2, buf.data(), needed, &needed,
                                           &returned));
        auto* ports = reinterpret_cast<PORT_INFO_2W*>(buf.data());
        bool found = false;
        for (DWORD i = 0; i < returned; ++i) {
            EXPECT_EQ(Narrow(ports[i].pMonitorName), Narrow(b->usb ? kUsbMonitor : kTcpMonitor));
            // Ports of earlier tests are listed as well, so the match is collected over the whole
            // list and no fixed position or count is expected.
            found |= Narrow(ports[i].pPortName) == plat::Utf16ToUtf8(b->port);
            EXPECT_EQ(ports[i].fPortType, static_cast<DWORD>(PORT_TYPE_WRITE | PORT_TYPE_READ));
        }
        EXPECT_TRUE(found);
        // The buffer sized for level 2 is large enough for level 1, whose entries hold only the
        // port name.
        ASSERT_TRUE(b->table->pfnEnumPorts(b->hMonitor, nullptr, 1, buf.data(), needed, &needed,
                                           &returned));
        EXPECT_FALSE(b->table->pfnEnumPorts(b->hMonitor, nullptr, 3, buf.data(), needed, &needed,
                                            &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    }

    // A port of the other monitor, or none, is unknown.
    HANDLE h = nullptr;
    EXPECT_FALSE(usb.table->pfnOpenPort(usb.hMonitor, tcp.port.data(), &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    EXPECT_FALSE(usb.table->pfnOpenPort(usb.hMonitor, const_cast<LPWSTR>(u"LPT1:"), &h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    EXPECT_EQ(BuiltinPortMonitor2(u"Local Port", nullptr), nullptr);

    // The 9x tables know their monitor without a handle.
    LPMONITOR usb9x = BuiltinPortMonitor(kUsbMonitor);
    ASSERT_NE(usb9x, nullptr);
    // The 9x call has no monitor handle parameter, so the table itself must keep to its own kind
    // of port, as the TCP port two lines on shows.
    EXPECT_TRUE(usb9x->pfnOpenPort(usb.port.data(), &h));
    EXPECT_TRUE(usb9x->pfnClosePort(h));
    EXPECT_FALSE(usb9x->pfnOpenPort(tcp.port.data(), &h));
    EXPECT_TRUE(BuiltinPortMonitor(kTcpMonitor)->pfnOpenPort(tcp.port.data(), &h));
    EXPECT_TRUE(BuiltinPortMonitor(kTcpMonitor)->pfnClosePort(h));

    // The public API sees the monitors and their ports.
    DWORD needed = 0, returned = 0;
    // The result is ignored because this call only asks for the size; the one after it is checked.
    EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumMonitorsW(nullptr, 1, buf.data(), needed, &needed, &returned));
    std::vector<std::string> names;
    for (DWORD i = 0; i < returned; ++i)
        names.push_back(Narrow(reinterpret_cast<MONITOR_INFO_1W*>(buf.data())[i].pName));
    EXPECT_NE(std::find(names.begin(), names.end(), "USB Monitor"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Standard TCP/IP Port"), names.end());

    // Registering a name twice is an error and not a silent success, and an empty host is refused
    // before a port exists.
    EXPECT_EQ(AddUsbPort(usb.port), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(AddTcpIpPort(u"IP_bad", u"", 9100), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
