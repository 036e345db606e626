// One printer's control: its port type, what it posts to its status window, the
// device information it reads (the spooler's description and the printer data a
// real job stored), and the removal of badly installed printer devices.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Device.h"
#include "DeviceInformation.h"
#include "DevicePrinters.h"
#include "Devices.h"
#include "PrinterInfo.h"
#include "PrinterListFixture.h"
#include "Printers.h"
#include "machine/Clock.h"

namespace agent_test {
namespace {

using Messages = std::vector<UINT>;
// Type 1 comes from the name alone: the USB ports in the table are not registered here, and the
// prefix must be upper-case and followed by digits, so USB7 passes while USBX and usb001 give 0.
// Type 2 comes from the monitor behind a registered port, whatever the port is called. ip_1 gives
// 0, so port names are matched with their case.
TEST_F(PrinterList, PortTypeByNameOrByMonitor) {
    AddPortOf(u"IP_1", kLanMonitor);
    AddPortOf(u"IP_2", u"portquill.dll");
    AddPortOf(u"IP_3", u"Portquill9x.DLL");
    AddPortOf(u"IP_4", u"Standard TCP/IP Port");
    // Still type 0: the name does not begin with USB, and this monitor is not one that gives type
    // 2.
    AddPortOf(u"DOT4_001", plat::spool::kUsbMonitor);
    struct {
        const char* port;
        DWORD type;
    } cases[] = {
        {"USB001", 1}, {"USB7", 1}, {"USBX", 0}, {"usb001", 0},   {"IP_1", 2},    {"IP_2", 2},
        {"IP_3", 2},   {"ip_1", 0}, {"IP_4", 0}, {"DOT4_001", 0}, {"Nowhere", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CDeviceControl::GetPortType(c.port), c.type) << c.port;
}

TEST_F(PrinterList, EachReportPostsItsMessagesInOrder) {
    AddPortOf(u"DOT4_001", plat::spool::kUsbMonitor);
    CDeviceControl control(RecordingParts(), nullptr, "Beta", "DOT4_001", "DOT4_001");
    ASSERT_NE(control.GetStatusWindow(), nullptr);
    // The numbers stand in posting order, which differs by event: 23 goes out before 22 when an
    // error begins, but 22 before 25 when the status changes. The rows share one control, so their
    // order counts too: the error and the printing end before the disconnection, which leaves the
    // control idle and without error for the checks after the loop.
    struct {
        const char* what;
        void (CDeviceControl::*report)();
        Messages posted;
    } cases[] = {
        {"error begins", &CDeviceControl::OnErrorBegins, {23, 22}},
        {"error ends", &CDeviceControl::OnErrorEnds, {24, 22}},
        {"status changed", &CDeviceControl::OnStatusChanged, {22, 25}},
        {"printing begins", &CDeviceControl::OnPrintingBegins, {22, 26}},
        {"printing ends", &CDeviceControl::OnPrintingEnds, {27, 22}},
        {"refresh", &CDeviceControl::Refresh, {22}},
        {"disconnected", &CDeviceControl::OnDisconnected, {29, 22}},
    };
    for (const auto& c : cases) {
        (control.*c.report)();
        // Taking the messages must also empty the record, since a row expects its own messages
        // alone.
        EXPECT_EQ(TakeMessages(&control), c.posted) << c.what;
    }
    EXPECT_FALSE(control.IsConnected());
    control.OnConnected("DOT4_001");
    EXPECT_EQ(TakeMessages(&control), (Messages{22, 28}));
    EXPECT_TRUE(control.IsConnected());
    EXPECT_TRUE(control.IsIdle());
    EXPECT_FALSE(control.IsInError());

    // Without a status window the control reports to nobody and still works.
    CDeviceControl silent(CDeviceControlParts(), nullptr, "Beta", "DOT4_001", nullptr);
    EXPECT_EQ(silent.GetStatusWindow(), nullptr);
    silent.OnConnected("DOT4_001");
    silent.OnErrorBegins();
    EXPECT_TRUE(silent.IsConnected());
}

TEST(PrinterInfo, CopyPointsIntoItsOwnBlock) {
    // The description, then "Alpha", "USB001" and three bytes without an end.
    const char printer[] = "Alpha", port[] = "USB001", tail[3] = {'a', 'b', 'c'};
    // The strings take 6 + 7 + 3 = 16 bytes straight after the structure, so the tail's 'c' is the
    // last byte of the block.
    const DWORD size = sizeof(PRINTER_INFO_2A) + sizeof printer + sizeof port + sizeof tail;
    CPrinterInfo source(size);
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(source.GetBuffer());
    char* strings = reinterpret_cast<char*>(source.GetBuffer()) + sizeof(PRINTER_INFO_2A);
    std::memcpy(strings, printer, sizeof printer);
    std::memcpy(strings + sizeof printer, port, sizeof port);
    std::memcpy(strings + sizeof printer + sizeof port, tail, sizeof tail);
    info->pPrinterName = strings;
    info->pPortName = strings + sizeof printer;
    // Offset 6 + 7 - 1 = 12 is the NUL that ends "USB001": a valid empty string inside the block,
    // which must not become null in the copy.
    info->pComment = strings + sizeof printer + sizeof port - 1;  // the empty text
    // Offset 13 is the tail's 'a'. No NUL follows before the block ends, so the copy gets a null
    // pointer here.
    info->pLocation = strings + sizeof printer + sizeof port;     // runs off the block
    static char outside[] = "elsewhere";
    info->pDriverName = outside;  // not in the block: cannot be followed
    info->Status = 7;

    auto copy = std::make_unique<CPrinterInfo>();
    EXPECT_EQ(copy->GetInfo(), nullptr);
    *copy = source;
    // Wiping the source shows whether the copy still leans on it: a pointer left aimed at the old
    // block would now read as an empty text.
    std::memset(source.GetBuffer(), 0, size);
    const PRINTER_INFO_2A* got = copy->GetInfo();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(copy->GetSize(), size);
    EXPECT_STREQ(got->pPrinterName, "Alpha");
    EXPECT_STREQ(got->pPortName, "USB001");
    // The pointer keeps its distance from the start of the block, the structure plus the 6 bytes
    // of "Alpha", but counts from the copy's own buffer.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(got->pPortName) - copy->GetBuffer(),
              static_cast<ptrdiff_t>(sizeof(PRINTER_INFO_2A) + sizeof printer));
    EXPECT_STREQ(got->pComment, "");
    EXPECT_EQ(got->pLocation, nullptr);
    EXPECT_EQ(got->pDriverName, nullptr);
    EXPECT_EQ(got->pShareName, nullptr);
    EXPECT_EQ(got->Status, 7u);

    *copy = CPrinterInfo();
    // An empty object assigned over a filled one must leave no trace of the old block.
    EXPECT_EQ(copy->GetSize(), 0u);
    EXPECT_EQ(copy->GetInfo(), nullptr);
}

// One info object is filled twice, first with the printer absent and then plugged in, so the
// second read also has to clear what the first one left.
TEST_F(PrinterList, DeviceInformationFromTheSpoolerAndAPrintedJob) {
    emu::PrinterConfig config;
    config.serial = "TA-0123456789ABC";  // all 16 characters
    config.firmware = "2.10";
    StartUsbPrinter("USB003", config);
    AddUsbPrinter(u"Alpha", u"USB003", u"Tessaro Alpha");
    std::string document = demo::RenderDocument(1, 4096);
    DWORD job = demo::SpoolJob(u"Alpha", u"page", document.data(), document.size());
    ASSERT_NE(job, 0u);
    plat::SetClockSpeed(20.0);  // the monitor's job-end waits, as written
    DWORD printed = plat::spool::PrintJob(job);
    // Put back before the result is checked, because a failing ASSERT leaves the test at once and
    // the fast clock would stay on.
    plat::SetClockSpeed(1.0);
    ASSERT_EQ(printed, static_cast<DWORD>(ERROR_SUCCESS));

    // The printer is not plugged in: nothing can be read from it, so the stored
    // printer data stand in.
    CPrinters printers(RecordingParts());
    CDevices devices;
    // The devices are refreshed first, since the printer list is then matched against them.
    devices.Synchronise();
    printers.Synchronise(devices);
    CDeviceControl* control = nullptr;
    // The pointer is borrowed from the list and not deleted here. It is used again after the
    // second Synchronise, which must therefore update this entry and not replace it.
    ASSERT_TRUE(printers.m_map.Lookup("Alpha", control));
    CDeviceInformation info;
    // A stale value shows that the read replaces the text.
    info.m_strSerialNumber = "old";
    control->ReadDeviceInformation(&info);
    ASSERT_TRUE(info.m_bPrinterInfoValid);
    const PRINTER_INFO_2A* description = info.m_printerInfo.GetInfo();
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->pPrinterName, "Alpha");
    EXPECT_STREQ(description->pPortName, "USB003");
    EXPECT_STREQ(description->pDriverName, "Tessaro Alpha");
    EXPECT_FALSE(info.m_bInfoRecordValid);
    EXPECT_FALSE(info.m_bStatusRecordValid);
    EXPECT_STREQ(info.m_strSerialNumber, "TA-0123456789ABC");
    EXPECT_STREQ(info.m_strFirmwareVersion, "2.10");

    // The value's bytes up to its first NUL or its end.
    HANDLE handle = nullptr;
    // Storing printer data needs administrative access, which a handle opened with default rights
    // does not have.
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Alpha"), &handle, &access));
    // The lengths are given explicitly because a string built from "AB\0CD" alone would stop at
    // the NUL and store two bytes, not five.
    struct {
        const char* name;
        std::string stored;  // empty: not stored
        DWORD rc;
        const char* text;
    } cases[] = {
        {"NoTerminator", std::string("ABC", 3), ERROR_SUCCESS, "ABC"},
        {"Embedded", std::string("AB\0CD", 5), ERROR_SUCCESS, "AB"},
        {"Missing", "", ERROR_FILE_NOT_FOUND, "kept"},
    };
    for (const auto& c : cases) {
        if (!c.stored.empty()) {
            ASSERT_EQ(SetPrinterDataA(handle, const_cast<LPSTR>(c.name), REG_BINARY,
                                      reinterpret_cast<LPBYTE>(const_cast<char*>(c.stored.data())),
                                      static_cast<DWORD>(c.stored.size())),
                      static_cast<DWORD>(ERROR_SUCCESS));
        }
        // Preset so that the "Missing" row can show that a failed read leaves the caller's text
        // alone.
        CString text = "kept";
        EXPECT_EQ(control->GetDevice()->GetPrinterData(handle, c.name, text), c.rc) << c.name;
        EXPECT_STREQ(text, c.text) << c.name;
    }
    ClosePrinter(handle);

    // Plugged in: the device answers for itself and the stored data are not read.
    ASSERT_EQ(printers_.back()->PlugIntoDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
    devices.Synchronise();
    printers.Synchronise(devices);
    ASSERT_TRUE(control->IsConnected());
    control->ReadDeviceInformation(&info);
    EXPECT_TRUE(info.m_bPrinterInfoValid);
    EXPECT_TRUE(info.m_bStatusRecordValid);
    EXPECT_TRUE(info.m_bInfoRecordValid);
    // The 16 characters fill the field and leave no room for a NUL, so the string is built from
    // the field's size and not read as a C string.
    EXPECT_EQ(std::string(info.m_infoRecord.Serial, sizeof info.m_infoRecord.Serial),
              "TA-0123456789ABC");
    EXPECT_EQ(info.m_statusRecord.GetState(), 1);
    EXPECT_TRUE(info.m_strSerialNumber.IsEmpty());
    EXPECT_TRUE(info.m_strFirmwareVersion.IsEmpty());
}

TEST_F(PrinterList, BadlyInstalledPrintersAreRemoved) {
    // The agent's model identifiers are those the family's printers carry.
    const char* models[] = {"Tessaro Alpha", "Tessaro Beta", "Tessaro Gamma", "Tessaro Gamma WiFi"};
    // The position matters as well as the value: each model must sit at the same index in the
    // agent's table.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(plat::ModelHardwareId("Kovel", models[i]), kModelHardwareIds[i]);

    // Removal needs both a model of the agent's family and the class "Unknown" in exactly that
    // case. The second row fails on the class, the third on its lower-case "unknown", and the
    // fourth on the model.
    struct {
        const char* serial;
        const char* port;
        const char* model;
        const char* printerClass;
        bool removed;
    } cases[] = {
        {"VQ01", "USB011", "Tessaro Beta", "Unknown", true},
        {"VQ02", "USB012", "Tessaro Gamma", "Printer", false},
        {"VQ03", "USB013", "Tessaro Gamma WiFi", "unknown", false},
        {"VQ04", "USB014", "Mirador 9", "Unknown", false},
    };
    std::vector<plat::PluggedUsbPrinter> plugged;
    for (const auto& c : cases) {
        plat::UsbPrinterPlug plug;
        plug.serial = c.serial;
        plug.port = c.port;
        plug.model = c.model;
        plug.printerClass = c.printerClass;
        // The entry is added before the call so that it can be filled in place; its index then
        // matches the row in cases, which the final loop relies on.
        plugged.emplace_back();
        ASSERT_EQ(plat::PlugUsbPrinter(plug, &plugged.back()), static_cast<DWORD>(ERROR_SUCCESS));
    }
    // A device that was not present is looked at too.
    plat::UsbPrinterPlug gone;
    gone.serial = "VQ05";
    gone.port = "USB015";
    gone.model = "Tessaro Alpha";
    gone.printerClass = "Unknown";
    plat::PluggedUsbPrinter gonePlugged;
    ASSERT_EQ(plat::PlugUsbPrinter(gone, &gonePlugged), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(plat::UnplugDevice(gonePlugged.usbInstanceId), static_cast<DWORD>(ERROR_SUCCESS));

    // True means that at least one device was removed; the second call below finds none and
    // returns false.
    EXPECT_TRUE(CDevice::CheckPrintersInstallation());
    // The tree is read afresh on each call, so the answer reflects the removals. Instance ids are
    // compared without case, as Windows treats them.
    auto inTree = [](const std::string& id) {
        for (const auto& node : plat::ReadDeviceTree())
            if (lstrcmpiA(node.instanceId.c_str(), id.c_str()) == 0) return true;
        return false;
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(inTree(plugged[i].printerInstanceId), !cases[i].removed) << cases[i].model;
    EXPECT_FALSE(inTree(gonePlugged.printerInstanceId));
    EXPECT_FALSE(CDevice::CheckPrintersInstallation());  // nothing left to remove
}

}  // namespace
}  // namespace agent_test
