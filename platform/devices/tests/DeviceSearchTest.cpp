// The USB printer searches the status agent and the set-up wizard make, run over
// device-tree fixtures: the interface walk of Windows 2000 and later (service and
// hardware id, first child's instance id) and the walk of the older systems
// (device description).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cfgmgr32.h"
#include "machine/Devices.h"
#include "setupapi.h"
#include "usbprint.h"

namespace {

// Walks the device tree with the calls a printer client makes and compares the entries with what
// each fixture should yield. Search does the walk in two forms chosen by a flag: one goes by
// service name and needs a child node, the other goes by the device description. Fixtures come
// from Plug, which plugs a whole printer, or from UsbNode and AddChild, which build the nodes
// singly so that one trait can be changed. The tree is shared by the whole machine root, so it is
// cleared around each test and before each table case.
constexpr uint16_t kVendor = 0x1A5C;
constexpr uint16_t kProducts[] = {0x2A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x56, 0x57, 0x58};

// One listed printer. The child stays empty if the device has none, which only the older form of
// the search lets through. The defaulted comparison lets a test check path and child in one go.
struct Found {
    std::string path;
    std::string child;
    bool operator==(const Found&) const = default;
};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char may hold.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Reads a text property into a 4096-byte buffer; 0 or the error.
DWORD ReadProperty(HDEVINFO set, SP_DEVINFO_DATA* info, DWORD property, std::string* out) {
    char buffer[4096] = {};
    if (!SetupDiGetDeviceRegistryPropertyA(set, info, property, nullptr,
                                           reinterpret_cast<BYTE*>(buffer), sizeof buffer, nullptr))
        return GetLastError();
    *out = buffer;  // the first string of a list
    return 0;
}

// The walk as the agent makes it; `nt` chooses the Windows 2000 form. The error of
// a failed search, or 0.
DWORD Search(bool nt, std::vector<Found>* list) {
    list->clear();
    HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD result = 0;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD index = 0;; ++index) {
        // The enumeration ends by failing. Only ERROR_NO_MORE_ITEMS is the normal end; another
        // error becomes the result of the search.
        if (!SetupDiEnumDeviceInfo(set, index, &info)) {
            if (GetLastError() != ERROR_NO_MORE_ITEMS) result = GetLastError();
            break;
        }
        std::string service, description, hardwareId;
        // Only one of the two properties is read, so the string for the other form stays empty.
        DWORD rc = nt ? ReadProperty(set, &info, SPDRP_SERVICE, &service)
                      : ReadProperty(set, &info, SPDRP_DEVICEDESC, &description);
        // ERROR_INVALID_DATA means that the device lacks the property. That rules out this device,
        // not the search.
        if (rc == ERROR_INVALID_DATA) continue;
        if (rc) return result = rc;
        service = Upper(service);
        rc = ReadProperty(set, &info, SPDRP_HARDWAREID, &hardwareId);
        if (rc == ERROR_INVALID_DATA) continue;
        if (rc) return result = rc;
        hardwareId = Upper(hardwareId);
        std::string child;
        DEVINST node;
        ULONG size = 0;
        // If one of these calls fails, the child simply stays empty, and the check further down
        // decides what that means.
        if (CM_Get_Child(&node, info.DevInst, 0) == CR_SUCCESS &&
            CM_Get_Device_ID_Size(&size, node, 0) == CR_SUCCESS) {
            // The reported size leaves out the terminating null, hence the extra byte.
            std::vector<char> id(size + 1);
            if (CM_Get_Device_IDA(node, id.data(), size + 1, 0) == CR_SUCCESS) child = id.data();
        }
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        // Only the first printing interface of a device is looked at. A device without one ends
        // with ERROR_NO_MORE_ITEMS and is passed over.
        if (!SetupDiEnumDeviceInterfaces(set, &info, &GUID_DEVINTERFACE_USBPRINT, 0, &iface)) {
            if (GetLastError() == ERROR_NO_MORE_ITEMS) continue;
            result = GetLastError();
            break;
        }
        alignas(8) char buffer[4096];
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
        // cbSize is the size of the fixed structure, not of the buffer; the buffer's size goes in
        // as its own argument.
        detail->cbSize = sizeof *detail;
        if (!SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, sizeof buffer, nullptr,
                                              nullptr)) {
            result = GetLastError();
            break;
        }
        if (nt && child.empty()) continue;
        for (uint16_t product : kProducts) {
            char wanted[32];
            // Four upper-case digits with leading zeros: vendor 0x1A5C and product 0x3C give
            // "VID_1A5C&PID_003C". This finds ids of other letter case only because the hardware
            // id was raised to upper case before.
            std::snprintf(wanted, sizeof wanted, "VID_%04X&PID_%04X", kVendor, product);
            bool match = hardwareId.find(wanted) != std::string::npos &&
                         (nt ? service.find("USBPRINT") != std::string::npos
                             : description == "USB Printing Support");
            if (match) {
                list->push_back({detail->DevicePath, child});
                // Leaves the product loop, so a device is listed once at most.
                break;
            }
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return result;
}

// EXPECT is used because a fatal assertion can't stand in a function that returns a value. The
// returned ids and path are what the tests unplug or compare with.
plat::PluggedUsbPrinter Plug(uint16_t product, const std::string& serial, const std::string& port) {
    plat::UsbPrinterPlug plug;
    plug.productId = product;
    plug.serial = serial;
    plug.port = port;
    plat::PluggedUsbPrinter out;
    EXPECT_EQ(plat::PlugUsbPrinter(plug, &out), 0u);
    return out;
}

// A USB node of our own making below the root, with the printing interface.
plat::DeviceNode UsbNode(const std::string& id) {
    plat::DeviceNode n;
    n.instanceId = id;
    n.className = "USB";
    n.classGuid = "{36FC9E60-C465-11CF-8056-444553540000}";
    n.service = "usbprint";
    // The hardware id is the instance id without its last part: USB\VID_1A5C&PID_003C\X1 gives
    // USB\VID_1A5C&PID_003C.
    n.hardwareIds = {id.substr(0, id.rfind('\\'))};
    n.description = "USB Printing Support";
    n.interfaces = {{"{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}", plat::UsbPrintInterfacePath(id)}};
    return n;
}

// The child has neither a service nor a printing interface, so it serves only as its parent's
// child and is no match itself.
void AddChild(const std::string& parent, const std::string& id) {
    plat::DeviceNode child;
    child.instanceId = id;
    child.parent = parent;
    child.className = "Printer";
    ASSERT_EQ(plat::AddDeviceNode(child), 0u);
}

class DeviceSearchTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ClearDeviceTree(); }
    void TearDown() override { plat::ClearDeviceTree(); }
};

TEST_F(DeviceSearchTest, FindsTheFamilysPrintersAsEachSystemDoes) {
    struct Case {
        const char* what;
        std::function<void()> fixture;
        size_t nt;     // entries the Windows 2000 search lists
        size_t older;  // entries the older systems' search lists
    } cases[] = {
        {"a plugged printer of the family", [] { Plug(0x3C, "SN1", "USB001"); }, 1, 1},
        {"a product outside the family", [] { Plug(0x40, "SN1", "USB001"); }, 0, 0},
        {"another vendor's printer",
         [] {
             // The product number belongs to the family, so only the vendor can rule this device
             // out.
             plat::DeviceNode n = UsbNode("USB\\VID_04B8&PID_003C\\X1");
             ASSERT_EQ(plat::AddDeviceNode(n), 0u);
             AddChild(n.instanceId, "USBPRINT\\OTHER\\7&1&0&USB001");
         },
         0, 0},
        {"hardware id and service in other letter cases",
         [] {
             // The description keeps its usual spelling, as the older form compares it exactly.
             plat::DeviceNode n = UsbNode("USB\\Vid_1a5c&Pid_003c\\x1");
             n.service = "UsbPrint";
             ASSERT_EQ(plat::AddDeviceNode(n), 0u);
             AddChild(n.instanceId, "USBPRINT\\KOVEL\\7&1&0&USB001");
         },
         1, 1},
        {"no child node: only the older systems list it",
         [] { ASSERT_EQ(plat::AddDeviceNode(UsbNode("USB\\VID_1A5C&PID_002A\\X1")), 0u); }, 0, 1},
        {"a child that is not present",
         [] {
             auto p = Plug(0x3C, "SN1", "USB001");
             // Only the printer node goes. The USB node stays with its interface, but the search
             // finds no child, so the service form skips it and the description form still lists
             // it.
             plat::UnplugDevice(p.printerInstanceId);
         },
         0, 1},
        {"another service",
         [] {
             plat::DeviceNode n = UsbNode("USB\\VID_1A5C&PID_003C\\X1");
             // Service and description both change, since each form of the search looks at only
             // one of them.
             n.service = "usbccgp";
             n.description = "USB Composite Device";
             ASSERT_EQ(plat::AddDeviceNode(n), 0u);
             AddChild(n.instanceId, "USBPRINT\\KOVEL\\7&1&0&USB001");
         },
         0, 0},
        {"no service and no description: skipped",
         [] {
             plat::DeviceNode n = UsbNode("USB\\VID_1A5C&PID_003C\\X1");
             // With both cleared, each form meets its own missing property and must skip the
             // device without failing.
             n.service.clear();
             n.description.clear();
             ASSERT_EQ(plat::AddDeviceNode(n), 0u);
             AddChild(n.instanceId, "USBPRINT\\KOVEL\\7&1&0&USB001");
         },
         0, 0},
        {"without the printing interface",
         [] {
             plat::DeviceNode n = UsbNode("USB\\VID_1A5C&PID_003C\\X1");
             // Everything else would match, so the missing interface alone keeps the device off
             // both lists.
             n.interfaces.clear();
             ASSERT_EQ(plat::AddDeviceNode(n), 0u);
             AddChild(n.instanceId, "USBPRINT\\KOVEL\\7&1&0&USB001");
         },
         0, 0},
        {"an unplugged printer",
         [] { plat::UnplugDevice(Plug(0x3C, "SN1", "USB001").usbInstanceId); }, 0, 0},
        {"two printers of the family",
         [] {
             Plug(0x3C, "SN1", "USB001");
             Plug(0x58, "SN2", "USB002");
         },
         2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, devices of the previous case would be counted again.
        plat::ClearDeviceTree();
        c.fixture();
        std::vector<Found> nt, older;
        EXPECT_EQ(Search(true, &nt), 0u);
        EXPECT_EQ(Search(false, &older), 0u);
        EXPECT_EQ(nt.size(), c.nt);
        EXPECT_EQ(older.size(), c.older);
    }
}

// The entries carry what CreateFile opens and the child whose id names the port.
TEST_F(DeviceSearchTest, EntriesTellTwoPrintersApartByTheirPorts) {
    auto first = Plug(0x3C, "SN1", "USB001");
    auto second = Plug(0x3D, "SN2", "USB002");
    std::vector<Found> list;
    ASSERT_EQ(Search(true, &list), 0u);
    ASSERT_EQ(list.size(), 2u);
    // The entries are expected in the order in which the printers were plugged.
    EXPECT_EQ(list[0], (Found{first.interfacePath, first.printerInstanceId}));
    EXPECT_EQ(list[1], (Found{second.interfacePath, second.printerInstanceId}));
    EXPECT_NE(list[0].child.find("USB001"), std::string::npos);
    EXPECT_NE(list[1].child.find("USB002"), std::string::npos);
    // The path is the device's id in lower case with # between its parts, followed by the
    // interface class, so serial SN1 shows up as sn1.
    EXPECT_EQ(first.interfacePath,
              "\\\\?\\usb#vid_1a5c&pid_003c#sn1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
}

}  // namespace
