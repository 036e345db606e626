// Device information sets, registry properties, interface details, the
// configuration manager's walk, removal, and one tree for every process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "cfgmgr32.h"
#include "devguid.h"
#include "machine/Devices.h"
#include "machine/Root.h"
#include "setupapi.h"
#include "usbprint.h"

namespace {

// Checks the device calls against a tree that the tests fill by plugging and unplugging virtual
// USB printers. Fixture tests start from a cleared tree with one printer, then compare sets,
// properties, interface details and node walks with the ids and path that the plug returned. Sets
// opened through the fixture are recorded and destroyed at the end. One test shares the tree with
// a second process, and the last has no fixture because it damages the stored tree file itself.
// Error codes are read right after the failing call, before another call can replace them.
bool SameGuidBytes(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The single plug yields a USB node under the root hub and a printer node under that USB node, so
// a fresh tree lists three devices. Tests rely on this count and order.
class SetupApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        plat::UsbPrinterPlug plug;
        plug.productId = 0x3C;
        plug.serial = "SN1";
        ASSERT_EQ(plat::PlugUsbPrinter(plug, &printer_), 0u);
    }
    void TearDown() override {
        // Sets go before the tree is cleared. A test that destroys a set by itself must also take
        // it out of sets_, or it would be destroyed twice.
        for (HDEVINFO s : sets_) SetupDiDestroyDeviceInfoList(s);
        plat::ClearDeviceTree();
    }
    HDEVINFO Open(const GUID* guid, const WCHAR* enumerator, DWORD flags) {
        HDEVINFO set = SetupDiGetClassDevsW(guid, enumerator, nullptr, flags);
        // A refused open is returned to the caller but not recorded, so TearDown gets real sets
        // only.
        if (set != INVALID_HANDLE_VALUE) sets_.push_back(set);
        return set;
    }
    // The member of `set` with this instance id.
    SP_DEVINFO_DATA Find(HDEVINFO set, const std::string& id) {
        SP_DEVINFO_DATA info{};
        // The size must be filled in before the first call, since enumeration refuses a structure
        // with the wrong cbSize.
        info.cbSize = sizeof info;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
            char text[MAX_DEVICE_ID_LEN];
            if (SetupDiGetDeviceInstanceIdA(set, &info, text, sizeof text, nullptr) && id == text)
                return info;
        }
        // A miss marks the test as failed but does not stop it, so the caller goes on with
        // whatever the last enumeration left in the structure.
        ADD_FAILURE() << "no " << id;
        return info;
    }
    std::vector<std::string> Ids(HDEVINFO set) {
        std::vector<std::string> ids;
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
            char text[MAX_DEVICE_ID_LEN];
            EXPECT_TRUE(SetupDiGetDeviceInstanceIdA(set, &info, text, sizeof text, nullptr));
            ids.push_back(text);
        }
        // The loop ends on any failure. This check proves that it ended because the items ran out,
        // and it works because the enumeration is the last call made before it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
        return ids;
    }
    plat::PluggedUsbPrinter printer_;
    std::vector<HDEVINFO> sets_;
};

TEST_F(SetupApiTest, SetsHoldTheDevicesTheFlagsAsk) {
    const std::string hub = "USB\\ROOT_HUB20\\4&2B8E6D1&0";
    // Unplugging just the printer node leaves its USB parent present, so the tree holds both
    // present and absent devices for the flags to tell apart.
    plat::UnplugDevice(printer_.printerInstanceId);
    // The ids are compared in order, parents before children. An enumerator matches without regard
    // to case, as "usbprint" finds the USBPRINT device, and with DIGCF_DEVICEINTERFACE it may be a
    // full instance id. A filter that matches no device gives a valid empty set, not an error.
    struct Case {
        const char* what;
        const GUID* guid;
        const WCHAR* enumerator;
        DWORD flags;
        std::vector<std::string> ids;
    } cases[] = {
        {"all classes, present or not",
         nullptr,
         nullptr,
         DIGCF_ALLCLASSES,
         {hub, printer_.usbInstanceId, printer_.printerInstanceId}},
        {"present only",
         nullptr,
         nullptr,
         DIGCF_ALLCLASSES | DIGCF_PRESENT,
         {hub, printer_.usbInstanceId}},
        {"the printer class", &GUID_DEVCLASS_PRINTER, nullptr, 0, {printer_.printerInstanceId}},
        {"present printers", &GUID_DEVCLASS_PRINTER, nullptr, DIGCF_PRESENT, {}},
        {"one enumerator", nullptr, u"usbprint", DIGCF_ALLCLASSES, {printer_.printerInstanceId}},
        {"exposing the printing interface",
         &GUID_DEVINTERFACE_USBPRINT,
         nullptr,
         DIGCF_DEVICEINTERFACE,
         {printer_.usbInstanceId}},
        {"one device's interfaces",
         &GUID_DEVINTERFACE_USBPRINT,
         u"USB\\VID_1A5C&PID_003C\\SN1",
         DIGCF_DEVICEINTERFACE | DIGCF_PROFILE,
         {printer_.usbInstanceId}},
        {"any interface",
         nullptr,
         nullptr,
         DIGCF_ALLCLASSES | DIGCF_DEVICEINTERFACE,
         {printer_.usbInstanceId}},
    };
    for (const Case& c : cases) {
        HDEVINFO set = Open(c.guid, c.enumerator, c.flags);
        ASSERT_NE(set, INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(Ids(set), c.ids) << c.what;
    }
    // These requests yield no set at all: neither a class nor DIGCF_ALLCLASSES, an enumerator with
    // no devices, and a flag bit that is not accepted. Each has its own error code.
    struct Refused {
        const GUID* guid;
        const WCHAR* enumerator;
        DWORD flags;
        DWORD error;
    } refused[] = {
        {nullptr, nullptr, DIGCF_PRESENT, ERROR_INVALID_PARAMETER},
        {nullptr, u"PCI", DIGCF_ALLCLASSES, ERROR_INVALID_DATA},
        {nullptr, nullptr, DIGCF_ALLCLASSES | 0x100, ERROR_INVALID_FLAGS},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(Open(r.guid, r.enumerator, r.flags), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), r.error);
    }
}

TEST_F(SetupApiTest, RegistryPropertiesInBothWidths) {
    HDEVINFO set = Open(nullptr, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA usb = Find(set, printer_.usbInstanceId);
    // The class GUID is filled in by the enumeration inside Find, so it can be checked before any
    // property is read.
    EXPECT_TRUE(SameGuidBytes(usb.ClassGuid, GUID_DEVCLASS_USB));
    struct Case {
        DWORD property;
        DWORD type;
        std::vector<std::string> strings;
    } cases[] = {
        {SPDRP_SERVICE, REG_SZ, {"usbprint"}},
        {SPDRP_HARDWAREID,
         REG_MULTI_SZ,
         {"USB\\VID_1A5C&PID_003C&REV_0100", "USB\\VID_1A5C&PID_003C"}},
        {SPDRP_CLASS, REG_SZ, {"USB"}},
        {SPDRP_CLASSGUID, REG_SZ, {"{36FC9E60-C465-11CF-8056-444553540000}"}},
        {SPDRP_DEVICEDESC, REG_SZ, {"USB Printing Support"}},
        {SPDRP_MFG, REG_SZ, {"(Standard USB Host Controller)"}},
    };
    // Builds the exact bytes expected. Each string carries its terminator, and a REG_MULTI_SZ gets
    // one more at the end. The service "usbprint" takes 8 + 1 = 9 bytes, while the two hardware
    // ids take 31 + 22 + 1 = 54, or 108 in the wide form.
    for (const Case& c : cases) {
        std::string narrow;
        std::u16string wide;
        for (const auto& s : c.strings) {
            narrow += s + '\0';
            wide += std::u16string(s.begin(), s.end()) + u'\0';
        }
        if (c.type == REG_MULTI_SZ) {
            narrow += '\0';
            wide += u'\0';
        }
        DWORD type = 0, need = 0;
        BYTE buffer[512];
        // A sizing call first, as callers make it.
        EXPECT_FALSE(
            SetupDiGetDeviceRegistryPropertyA(set, &usb, c.property, &type, nullptr, 0, &need));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(need, narrow.size()) << c.property;
        // One byte short must fail just like no buffer at all. The argument need - 1 is worked out
        // before the call writes need again, so passing both is well defined.
        EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &usb, c.property, &type, buffer,
                                                       need - 1, &need));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &usb, c.property, &type, buffer,
                                                      sizeof buffer, &need));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), need), narrow);
        ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &usb, c.property, &type, buffer,
                                                      sizeof buffer, &need));
        // The wide call also reports its size in bytes, not in characters, hence the factor of
        // two.
        EXPECT_EQ(need, wide.size() * 2);
        EXPECT_EQ(std::memcmp(buffer, wide.data(), need), 0) << c.property;
    }
    struct Failure {
        const char* what;
        HDEVINFO set;
        DWORD cbSize;
        DWORD property;
        DWORD error;
    } failures[] = {
        {"a property the device lacks", set, sizeof usb, SPDRP_FRIENDLYNAME, ERROR_INVALID_DATA},
        {"no such property", set, sizeof usb, SPDRP_MAXIMUM_PROPERTY, ERROR_INVALID_REG_PROPERTY},
        {"a wrong cbSize", set, 28, SPDRP_SERVICE, ERROR_INVALID_PARAMETER},
        {"a handle that is no set", reinterpret_cast<HDEVINFO>(0x1234), sizeof usb, SPDRP_SERVICE,
         ERROR_INVALID_HANDLE},
    };
    for (const Failure& f : failures) {
        // Works on a copy, so the wrong cbSize of one case does not spoil the good structure for
        // the next. The 28 is the structure's size on 32-bit Windows, where the last field is four
        // bytes shorter.
        SP_DEVINFO_DATA info = usb;
        info.cbSize = f.cbSize;
        BYTE buffer[64];
        EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(f.set, &info, f.property, nullptr, buffer,
                                                       sizeof buffer, nullptr));
        EXPECT_EQ(GetLastError(), f.error) << f.what;
    }
    SP_DEVINFO_DATA info{};
    // Enumeration answers a wrong cbSize with a different error than the property call does, so
    // callers can't treat the two alike.
    info.cbSize = 20;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    char id[8];
    DWORD need = 0;
    EXPECT_FALSE(SetupDiGetDeviceInstanceIdA(set, &usb, id, sizeof id, &need));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The size reported here counts the terminator, unlike CM_Get_Device_ID_Size, which leaves it
    // out.
    EXPECT_EQ(need, printer_.usbInstanceId.size() + 1);
}

TEST_F(SetupApiTest, InterfaceDetailsWithTheSizesOfSixtyFourBitWindows) {
    HDEVINFO set =
        Open(&GUID_DEVINTERFACE_USBPRINT, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVICE_INTERFACE_DATA iface{};
    iface.cbSize = sizeof iface;
    // With no device given, the index runs over the interfaces of the whole set. One plugged
    // printer exposes one interface, so index 0 succeeds and index 1 ends the list.
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &iface));
    EXPECT_EQ(iface.Flags, static_cast<DWORD>(SPINT_ACTIVE));
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 1, &iface));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    // A setup class GUID is not an interface class, so it matches nothing and looks like the end
    // of the list, not like a bad argument.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVCLASS_USB, 0, &iface));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

    const std::string& path = printer_.interfacePath;
    DWORD need = 0;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &iface, nullptr, 0, &need, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The size is the 4-byte cbSize field, the path and its terminator. It does not include the
    // padding that makes sizeof the structure 8.
    EXPECT_EQ(need, 4 + path.size() + 1);
    DEVINST usb = 0;
    ASSERT_EQ(CM_Locate_DevNodeA(&usb, printer_.usbInstanceId.data(), 0),
              static_cast<CONFIGRET>(CR_SUCCESS));
    // The sizing call fails, yet it still fills in the device that owns the interface, so one call
    // gives both the size and the node.
    EXPECT_EQ(info.DevInst, usb);

    // DWORD elements give the structure its alignment, and the extra one rounds the division up: a
    // need of 73 bytes gives 19 elements, or 76 bytes.
    std::vector<DWORD> storage(need / 4 + 1);
    auto* narrow = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
    narrow->cbSize = 5;  // the 32-bit size is refused, as on 64-bit Windows
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &iface, narrow, need, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    narrow->cbSize = sizeof *narrow;
    EXPECT_EQ(narrow->cbSize, 8u);
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &iface, narrow, need, nullptr, nullptr));
    EXPECT_EQ(std::string(narrow->DevicePath), path);

    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &need, nullptr));
    // Just the characters double in the wide form, while the leading cbSize field stays at 4
    // bytes.
    EXPECT_EQ(need, 4 + 2 * (path.size() + 1));
    std::vector<DWORD> wideStorage(need / 4 + 1);
    auto* wide = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(wideStorage.data());
    // This is the packed size, 4 bytes plus one 2-byte character, which is refused just as 5 is
    // for the narrow form.
    wide->cbSize = 6;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &iface, wide, need, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    wide->cbSize = sizeof *wide;
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &iface, wide, need, nullptr, nullptr));
    EXPECT_EQ(std::u16string(wide->DevicePath), std::u16string(path.begin(), path.end()));
}

TEST_F(SetupApiTest, ConfigurationManagerWalksThePresentTree) {
    DEVINST root, hub, usb, child, parent, none;
    // A null id locates the root, and each step down then needs the node found before it, so a
    // failure has to stop the test at once.
    ASSERT_EQ(CM_Locate_DevNodeA(&root, nullptr, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    ASSERT_EQ(CM_Get_Child(&hub, root, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    ASSERT_EQ(CM_Get_Child(&usb, hub, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    ASSERT_EQ(CM_Get_Child(&child, usb, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    ASSERT_EQ(CM_Get_Parent(&parent, child, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(parent, usb);
    // The walk tells three failures apart: a real node with nothing in that direction, a number
    // that names no node, and a null place for the result.
    EXPECT_EQ(CM_Get_Child(&none, child, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
    EXPECT_EQ(CM_Get_Parent(&none, root, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
    EXPECT_EQ(CM_Get_Child(&none, 0xFFFF, 0), static_cast<CONFIGRET>(CR_INVALID_DEVNODE));
    EXPECT_EQ(CM_Get_Child(nullptr, usb, 0), static_cast<CONFIGRET>(CR_INVALID_POINTER));

    // Identifier copies: room for the terminator, exactly the characters, too few.
    const std::string& id = printer_.printerInstanceId;
    ULONG size = 0;
    ASSERT_EQ(CM_Get_Device_ID_Size(&size, child, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(size, id.size());
    struct Copy {
        ULONG length;
        CONFIGRET result;
        std::string text;
    } copies[] = {
        {size + 1, CR_SUCCESS, id + '\0'},
        {size, CR_SUCCESS, id + '#'},
        {size - 3, CR_BUFFER_SMALL, id.substr(0, size - 3) + "####"},
    };
    for (const Copy& c : copies) {
        // The buffer starts full of '#', so the comparison shows exactly which characters were
        // written. A length equal to the id copies it all with success but no terminator. A length
        // three short copies that many characters, reports CR_BUFFER_SMALL and leaves 3 + 1 marks.
        std::string buffer(size + 1, '#');
        EXPECT_EQ(CM_Get_Device_IDA(child, buffer.data(), c.length, 0), c.result);
        EXPECT_EQ(buffer, c.text) << c.length;
    }
    WCHAR wide[MAX_DEVICE_ID_LEN];
    ASSERT_EQ(CM_Get_Device_IDW(usb, wide, MAX_DEVICE_ID_LEN, 0),
              static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(std::u16string(wide),
              std::u16string(printer_.usbInstanceId.begin(), printer_.usbInstanceId.end()));

    // A second printer is the first one's sibling; gone devices leave the walk.
    plat::UsbPrinterPlug plug;
    // The product is the same as the first printer's, so the serial number is what keeps the two
    // instance ids apart.
    plug.productId = 0x3C;
    plug.serial = "SN2";  // after SN1 in the tree's order
    plug.port = "USB002";
    plat::PluggedUsbPrinter second;
    ASSERT_EQ(plat::PlugUsbPrinter(plug, &second), 0u);
    DEVINST sibling;
    ASSERT_EQ(CM_Get_Sibling(&sibling, usb, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    DEVINST located;
    ASSERT_EQ(CM_Locate_DevNodeA(&located, second.usbInstanceId.data(), 0),
              static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(sibling, located);
    // Unplugging the USB node keeps it in the tree as absent. A normal locate and the sibling walk
    // no longer find it, but CM_LOCATE_DEVNODE_PHANTOM does, and even then no child can be reached
    // from it.
    ASSERT_EQ(plat::UnplugDevice(second.usbInstanceId), 0u);
    EXPECT_EQ(CM_Get_Sibling(&sibling, usb, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
    EXPECT_EQ(CM_Locate_DevNodeA(&located, second.usbInstanceId.data(), 0),
              static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
    EXPECT_EQ(CM_Locate_DevNodeA(&located, second.usbInstanceId.data(), CM_LOCATE_DEVNODE_PHANTOM),
              static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(CM_Get_Child(&none, located, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
}

// What the agent does on the older systems: remove printer devices that were
// installed without a driver, found among present and absent devices alike.
TEST_F(SetupApiTest, RemovesUnknownClassPrinterDevices) {
    plat::UsbPrinterPlug bad;
    bad.serial = "SN9";
    bad.port = "USB009";
    bad.printerClass = "Unknown";
    plat::PluggedUsbPrinter badOne;
    ASSERT_EQ(plat::PlugUsbPrinter(bad, &badOne), 0u);
    // The device is made absent first, so the search below finds it only because its set is opened
    // without DIGCF_PRESENT.
    ASSERT_EQ(plat::UnplugDevice(badOne.usbInstanceId), 0u);
    const std::string model = plat::ModelHardwareId("Kovel", "Tessaro Alpha");
    // The model id joins maker and model in capitals with the space as an underscore, followed by
    // four more characters that this check cuts off.
    EXPECT_EQ(model.substr(0, model.size() - 4), "KOVELTESSARO_ALPHA");

    HDEVINFO set = Open(nullptr, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    std::vector<std::string> removed;
    DWORD visited = 0;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i, ++visited) {
        char buffer[4096] = {};
        if (!SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_HARDWAREID, nullptr,
                                               reinterpret_cast<BYTE*>(buffer), sizeof buffer,
                                               nullptr))
            continue;
        // The property is a list of strings, but building a std::string from the buffer stops at
        // the first terminator, so the model is looked for in the first hardware id alone.
        if (std::string(buffer).find(model) == std::string::npos) continue;
        char cls[64] = {};
        ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(
            set, &info, SPDRP_CLASS, nullptr, reinterpret_cast<BYTE*>(cls), sizeof cls, nullptr));
        // The model alone is not enough to remove a device, because a properly installed printer
        // can share it; the class decides.
        if (std::string(cls) != "Unknown") continue;
        // Removal takes the device out of the tree but not out of the open set. Later properties
        // of that member fail with ERROR_NO_SUCH_DEVINST, and the indexes do not shift, so the
        // loop can go on without skipping a device.
        ASSERT_TRUE(SetupDiRemoveDevice(set, &info));
        removed.push_back(std::string(buffer));
        EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(
            set, &info, SPDRP_CLASS, nullptr, reinterpret_cast<BYTE*>(cls), sizeof cls, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(removed.size(), 1u);
    // Five are the hub plus a USB node and a printer node for each of the two plugs. The count
    // rises in the loop header, so devices passed over with continue are included.
    EXPECT_EQ(visited, 5u);  // the walk still saw every device after the removal
    std::vector<std::string> left;
    // Reads the tree afresh instead of asking the old set, which shows that the removal reached
    // the stored tree and left the good printer there.
    for (const auto& n : plat::ReadDeviceTree()) left.push_back(n.instanceId);
    EXPECT_EQ(std::count(left.begin(), left.end(), badOne.printerInstanceId), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), printer_.printerInstanceId), 1);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // Emptying the list keeps TearDown from destroying this set again; the second destroy below is
    // made on purpose and must be refused.
    sets_.clear();
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The tree lives in the machine root: a printer plugged by the command in a second
// process is found here, and one unplugged here is absent there.
TEST_F(SetupApiTest, EveryProcessOfTheRootSeesOneTree) {
    std::string tool = plat::testing::BuiltProgram("machine-root");
    std::string output;
    ASSERT_EQ(plat::testing::RunProgram(
                  {tool, "plug-usb-printer", "1A5C", "3d", "SNX", "2.01", "USB003"}, &output),
              0)
        << output;
    // The command prints the instance id and then the interface path. The product "3d" is padded
    // to four digits, in capitals in the id and in small letters in the path.
    EXPECT_EQ(output,
              "USB\\VID_1A5C&PID_003D\\SNX\n"
              "\\\\?\\usb#vid_1a5c&pid_003d#snx#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\n");
    // The set is opened after the command has finished, so it must pick up a change this process
    // did not make.
    HDEVINFO set =
        Open(&GUID_DEVINTERFACE_USBPRINT, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_EQ(Ids(set),
              (std::vector<std::string>{printer_.usbInstanceId, "USB\\VID_1A5C&PID_003D\\SNX"}));

    ASSERT_EQ(plat::UnplugDevice(printer_.usbInstanceId), 0u);
    ASSERT_EQ(plat::testing::RunProgram({tool, "list-devices"}, &output), 0) << output;
    // The absent printer stays listed with its state, but its interface line is gone, while the
    // other printer keeps both.
    EXPECT_NE(output.find(printer_.usbInstanceId + "\tabsent\n"), std::string::npos) << output;
    EXPECT_NE(output.find("USB\\VID_1A5C&PID_003D\\SNX\tpresent\n"), std::string::npos);
    EXPECT_NE(output.find("interface\t\\\\?\\usb#vid_1a5c&pid_003d#snx#"), std::string::npos);
    EXPECT_EQ(output.find("interface\t\\\\?\\usb#vid_1a5c&pid_003c#sn1#"), std::string::npos);

    // A badly installed printer, as the older systems' clean-up looks for.
    ASSERT_EQ(
        plat::testing::RunProgram({tool, "plug-usb-printer", "1A5C", "57", "SNU", "1.00", "USB004",
                                   "--model", "Tessaro Gamma", "--class", "Unknown"},
                                  &output),
        0)
        << output;
    HDEVINFO unknown = Open(&GUID_DEVCLASS_UNKNOWN, nullptr, DIGCF_PRESENT);
    std::vector<std::string> ids = Ids(unknown);
    ASSERT_EQ(ids.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the rest of the id is left open.
    EXPECT_EQ(ids[0].rfind("USBPRINT\\KOVELTESSARO_GAMMA\\", 0), 0u) << ids[0];

    // The exit code tells the failures apart: 1 when the device is not in the tree, 2 when the
    // arguments can't be used.
    EXPECT_EQ(plat::testing::RunProgram({tool, "unplug", "USB\\NOPE\\1"}, &output), 1);
    EXPECT_EQ(plat::testing::RunProgram({tool, "plug-usb-printer", "XYZ", "1", "S", "1"}, &output),
              2);
}

std::string FileBytes(const std::string& path) {
    // Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tree file that is not one this layer wrote (garbage, a node without its id, a
// folder in its place) is reported by every call that reads the tree, by the
// command, and by a plug, which leaves it as it was.
TEST(DeviceTreeStore, ADamagedTreeIsReportedAndNeverReplaced) {
    plat::UsbPrinterPlug plug;
    plug.serial = "SNDAMAGE";
    plat::PluggedUsbPrinter plugged;
    plat::ClearDeviceTree();
    // The plug on a clean tree creates the file to damage and supplies a real id and interface
    // path, so the later failures can't be blamed on made-up names.
    ASSERT_EQ(plat::PlugUsbPrinter(plug, &plugged), 0u);
    const std::string tree = plat::RootPath() + "/devices/tree.conf";
    const std::string tool = plat::testing::BuiltProgram("machine-root");
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"garbage",
         [&] {
             std::string bytes = "\x7f\x45\x4c\x46 not a tree\n";
             // As 37 is odd, i * 37 + 11 runs through all 256 byte values before it repeats, so
             // the 4096 bytes hold each value 16 times, zeros and line ends included.
             for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i * 37 + 11);
             std::ofstream(tree, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"a node without its id",
         [&] {
             // The section is well formed and has other keys, so it is the lack of an id that must
             // be noticed.
             std::ofstream(tree, std::ios::binary | std::ios::trunc)
                 << "[device]\nclass=USB\npresent=1\n\n";
         }},
        {"a folder",
         [&] {
             // The file has to go before a folder can take its name. The inner folder keeps the
             // outer one from being empty, so a simple remove could not clear it away.
             std::filesystem::remove(tree);
             std::filesystem::create_directories(tree + "/inside");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const bool folder = std::filesystem::is_directory(tree);
        // A folder has no bytes to compare, so for that case the check at the end is that it is
        // still a folder.
        const std::string before = folder ? std::string() : FileBytes(tree);

        EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
        EXPECT_EQ(SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                       DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
        DEVINST node = 0;
        // The configuration manager reports the damage through its own return code, not through
        // GetLastError. The cast is there because the call takes a pointer to non-const
        // characters.
        EXPECT_EQ(CM_Locate_DevNodeA(&node, const_cast<char*>(plugged.usbInstanceId.c_str()), 0),
                  static_cast<CONFIGRET>(CR_REGISTRY_ERROR));
        DEVINST top = 0, child = 0;
        // The root is located without a readable tree, so the damage first shows when its child is
        // asked for.
        ASSERT_EQ(CM_Locate_DevNodeA(&top, nullptr, 0), static_cast<CONFIGRET>(CR_SUCCESS));
        EXPECT_EQ(CM_Get_Child(&child, top, 0), static_cast<CONFIGRET>(CR_REGISTRY_ERROR));
        EXPECT_EQ(CreateFileA(plugged.interfacePath.c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        // Opening the interface path reports the damage too, so a caller can tell it from a
        // printer that is merely unplugged.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));

        EXPECT_EQ(plat::PlugUsbPrinter(plug), static_cast<DWORD>(ERROR_FILE_CORRUPT));
        EXPECT_EQ(plat::UnplugDevice(plugged.usbInstanceId),
                  static_cast<DWORD>(ERROR_FILE_CORRUPT));
        std::string output;
        EXPECT_EQ(plat::testing::RunProgram({tool, "list-devices"}, &output), 1) << output;
        // 1392 is the decimal value of ERROR_FILE_CORRUPT, so the command passes on the same cause
        // that the calls above report.
        EXPECT_NE(output.find("1392"), std::string::npos) << output;
        EXPECT_EQ(
            plat::testing::RunProgram(
                {tool, "plug-usb-printer", "1A5C", "2A", "SNTOOL", "1.00", "USB005"}, &output),
            1)
            << output;

        EXPECT_EQ(std::filesystem::is_directory(tree), folder);
        if (!folder) {
            // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
            EXPECT_TRUE(FileBytes(tree) == before) << "the file changed";
        }
        // Clears either a file or a folder with its contents, so the next case can write its own
        // file and the final clean-up meets no damaged tree.
        std::filesystem::remove_all(tree);
    }
    plat::ClearDeviceTree();
}

}  // namespace
