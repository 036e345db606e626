// The search for the family's USB printers over device-tree fixtures, for both
// system families.
#include <gtest/gtest.h>

#include <string>

#include "OSVersionInfo.h"
#include "UsbDevices.h"
#include "machine/Devices.h"
#include "machine/Root.h"

namespace {

// Builds small device trees and checks which printers the 2K and 9x searches list, and with which
// path and device id. Install turns a fixture into a USB node with an optional printing interface
// and an optional child printer node, which CUsbDevices then reads. Further tests check that the
// system version picks the search and that a port name leads to the right printer's link. The tree
// and the version setting are shared by the tests, so both are reset after each one.
const char* const kUsbPrintGuid = "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";

// The defaults describe a printer that both searches find; a case names just what differs. The two
// found flags are the expected results, and Install does not read them.
struct Fixture {
    const char* name;
    std::string hardwareId = "USB\\VID_1A5C&PID_003C&REV_0100";
    // Matters to the 2K search, in any letter case: with "usbstor" the 9x search still finds the
    // printer.
    std::string service = "usbprint";
    // Matters to the 9x search, letter case included: "USB printing support" is missed there but
    // found by 2K.
    std::string description = "USB Printing Support";
    bool child = true;
    bool interface = true;
    bool present = true;
    bool found2K = true;
    bool found9x = true;
};

const char* const kUsbId = "USB\\VID_1A5C&PID_003C\\SN1";
const char* const kChildId = "USBPRINT\\KOVELTESSARO_GAMMA\\7&1&0&USB001";
const char* const kPath = "\\\\?\\usb#vid_1a5c&pid_003c#sn1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// A failed ASSERT returns from this helper alone; the calling test goes on.
void Install(const Fixture& f) {
    plat::ClearDeviceTree();
    plat::DeviceNode usb;
    usb.instanceId = kUsbId;
    usb.className = "USB";
    usb.service = f.service;
    usb.hardwareIds = {f.hardwareId};
    usb.description = f.description;
    usb.present = f.present;
    if (f.interface) usb.interfaces = {{kUsbPrintGuid, kPath}};
    ASSERT_EQ(plat::AddDeviceNode(usb), static_cast<DWORD>(ERROR_SUCCESS));
    if (f.child) {
        plat::DeviceNode printer;
        printer.instanceId = kChildId;
        printer.parent = kUsbId;
        printer.className = "Printer";
        // Stays the same whatever the fixture's hardware id, so a case with another vendor or
        // product is rejected by its USB node.
        printer.hardwareIds = {"USBPRINT\\KOVELTESSARO_GAMMA2C4F"};
        printer.present = f.present;
        ASSERT_EQ(plat::AddDeviceNode(printer), static_cast<DWORD>(ERROR_SUCCESS));
    }
}

class UsbSearch : public testing::Test {
protected:
    void TearDown() override {
        UseVersion("");
        plat::ClearDeviceTree();
    }
    static void UseVersion(const char* version) {
        plat::SetSetting("version", version);
        ResetOSVersionInfo();
    }
};

TEST_F(UsbSearch, MatchesTheFamilysPrintersOnBothSystems) {
    // The family's products are not one unbroken range: 0x003C and 0x0058 match, while 0x0040
    // between them does not.
    Fixture cases[] = {
        {"plain"},
        {.name = "any letter case", .hardwareId = "usb\\vid_1a5c&pid_003c", .service = "UsbPrint"},
        {.name = "last product", .hardwareId = "USB\\VID_1A5C&PID_0058"},
        {.name = "product not of the family",
         .hardwareId = "USB\\VID_1A5C&PID_0040",
         .found2K = false,
         .found9x = false},
        {.name = "other vendor",
         .hardwareId = "USB\\VID_04B8&PID_003C",
         .found2K = false,
         .found9x = false},
        {.name = "no child node", .child = false, .found2K = false},
        {.name = "other service", .service = "usbstor", .found2K = false},
        {.name = "no service", .service = "", .found2K = false},
        {.name = "description differs", .description = "USB printing support", .found9x = false},
        {.name = "no description", .description = "", .found9x = false},
        {.name = "no printing interface", .interface = false, .found2K = false, .found9x = false},
        {.name = "not present", .present = false, .found2K = false, .found9x = false},
    };
    for (const Fixture& f : cases) {
        Install(f);
        for (bool nt : {true, false}) {
            CUsbDeviceList list;
            DWORD rc = nt ? CUsbDevices::SearchDevice2K(list) : CUsbDevices::SearchDevice9x(list);
            // Finding nothing is a success with an empty list, not an error.
            EXPECT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS)) << f.name;
            bool expected = nt ? f.found2K : f.found9x;
            // An ASSERT, because the lines below read list[0].
            ASSERT_EQ(list.size(), expected ? 1u : 0u) << f.name << (nt ? " 2K" : " 9x");
            if (!expected) continue;
            EXPECT_STREQ(list[0].m_strDevicePath, kPath) << f.name;
            // A printer without a child node gets this far in the 9x search alone, and its device
            // id is then empty.
            EXPECT_STREQ(list[0].m_strDeviceId, f.child ? kChildId : "") << f.name;
        }
    }
}

TEST_F(UsbSearch, SystemFamilyChoosesTheSearch) {
    // This fixture tells the searches apart: 2K finds nothing and 9x finds one printer, so the
    // list size shows which search ran.
    Install({.name = "no child node", .child = false});
    struct Case {
        const char* version;
        size_t found;
    } cases[] = {{"", 0}, {"2000", 0}, {"vista", 0}, {"98", 1}, {"me", 1}};
    for (const Case& c : cases) {
        UseVersion(c.version);
        CUsbDeviceList list;
        EXPECT_EQ(CUsbDevices::SearchDevice(list), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(list.size(), c.found) << c.version;
    }
}

TEST_F(UsbSearch, TwoPrintersAreToldApartByTheirPorts) {
    plat::ClearDeviceTree();
    plat::PluggedUsbPrinter first, second;
    plat::UsbPrinterPlug plug;
    // The first printer keeps the plug's default serial and port; the second changes serial, port
    // and product.
    plug.productId = 0x3C;
    ASSERT_EQ(plat::PlugUsbPrinter(plug, &first), static_cast<DWORD>(ERROR_SUCCESS));
    plug.serial = "VQ0000000002";
    plug.port = "USB002";
    plug.productId = 0x57;
    ASSERT_EQ(plat::PlugUsbPrinter(plug, &second), static_cast<DWORD>(ERROR_SUCCESS));

    CUsbDevices devices;
    ASSERT_EQ(devices.Synchronise(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(devices.GetList().size(), 2u);
    CString link;
    ASSERT_TRUE(devices.GetLink("USB001", link));
    EXPECT_STREQ(link, first.interfacePath.c_str());
    ASSERT_TRUE(devices.GetLink("USB002", link));
    EXPECT_STREQ(link, second.interfacePath.c_str());
    EXPECT_FALSE(devices.GetLink("USB003", link));
    EXPECT_FALSE(devices.GetLink("usb001", link));  // the port name is matched exactly

    ASSERT_EQ(plat::UnplugDevice(first.usbInstanceId), static_cast<DWORD>(ERROR_SUCCESS));
    // Lookups answer from the list of the last Synchronise, so it is run again after the
    // unplugging. The port that has gone must then fail while USB002 keeps its link.
    ASSERT_EQ(devices.Synchronise(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(devices.GetLink("USB001", link));
    EXPECT_TRUE(devices.GetLink("USB002", link));
}

}  // namespace
