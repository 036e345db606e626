// The installer actions on plug-and-play devices through the outside set-up: the
// printers' devices removed by hardware identifier and class with their driver
// keys, and the INF file of an installed printer device.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "OstridFixtures.h"
#include "installer/SetupSession.h"
#include "machine/Devices.h"
#include "machine/Root.h"

namespace {

using ostrid_test::LogLines;
using plat::installer::SetupSession;
using Lines = std::vector<std::string>;

// Identifiers of device setup classes. Each names a subkey of the registry's Class key, and a
// device's driver entry is such an identifier followed by a backslash and a number.
constexpr const char* kUsb = "{36FC9E60-C465-11CF-8056-444553540000}";
constexpr const char* kSystem = "{4D36E97D-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kUsbPrinting = "{398E2A94-4989-4BFD-A8A9-60F4C5A7C002}";
constexpr const char* kHdc = "{4D36E96A-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kUnknown = "{4D36E97E-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kPrinter = "{4D36E979-E325-11CE-BFC1-08002BE10318}";
// Shared by most of the seeded devices, so that a test can separate them by class alone.
constexpr const char* kHardwareId = "USB\\VID_1A5C&PID_002A";
// Ends in a backslash so that a driver entry can be appended. The actions log the path as
// "System", which names the same key because registry paths ignore case.
constexpr const char* kNtClassKeys = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

// Counts the log lines equal to the whole text; a line that merely contains it does not count. The
// count covers everything logged so far, so repeated calls add up.
size_t Count(const std::string& text) {
    const Lines lines = LogLines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Creates the key with all missing levels above it and, when a value name is given, a string
// value; data must then not be null. A failed assertion leaves this helper only, not the calling
// test.
void MakeKey(const std::string& path, const char* value = nullptr, const char* data = nullptr) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (value)
        RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                       static_cast<DWORD>(std::strlen(data) + 1));
    RegCloseKey(key);
}

// A device of the class whose hardware identifiers hold `hardwareId` second.
plat::DeviceNode Device(const std::string& id, const char* classGuid,
                        const std::string& hardwareId = kHardwareId,
                        const std::string& driver = "") {
    plat::DeviceNode node;
    node.instanceId = id;
    node.className = "Device";
    node.classGuid = classGuid;
    // The identifier with the revision comes first, so a match on the plain one has to look past
    // the first entry of the list.
    node.hardwareIds = {hardwareId + "&REV_0100", hardwareId};
    node.description = "Tessaro Alpha";
    node.driver = driver;
    return node;
}

// The instance identifiers still in the device tree, read afresh on each call to show what an
// action left behind.
std::vector<std::string> Present() {
    std::vector<std::string> ids;
    for (const plat::DeviceNode& n : plat::ReadDeviceTree()) ids.push_back(n.instanceId);
    return ids;
}

// Clears the device tree before and after each test, so that no test sees another's devices, and
// starts on a system where the device actions work. Tests for other systems change the version
// themselves.
class OstridDevices : public ostrid_test::OstridTest {
protected:
    void SetUp() override {
        OstridTest::SetUp();
        plat::ClearDeviceTree();
        ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
    }
    void TearDown() override {
        plat::ClearDeviceTree();
        OstridTest::TearDown();
    }
    // Loads the library and requires success. It asserts inside a helper, so a failure is recorded
    // but the calling test carries on.
    static void Start(SetupSession& session) {
        ASSERT_TRUE(session.Loaded());
        ASSERT_EQ(session.Call("Load").result, 1);
    }
};

// One call removes at most ten devices, so twelve matching ones need two calls. A thirteenth with
// another product identifier has to survive both.
TEST_F(OstridDevices, TwelveDevicesAreRemovedTenThenTwo) {
    std::vector<plat::DeviceNode> nodes;
    for (int i = 0; i < 12; ++i) {
        char id[64], driver[64];
        std::snprintf(id, sizeof id, "USB\\VID_1A5C&PID_002A\\SN%02d", i);
        // The entries run from 0000 to 0011 and pair each device with its own driver key.
        std::snprintf(driver, sizeof driver, "%s\\%04d", kUsb, i);
        nodes.push_back(Device(id, kUsb, kHardwareId, driver));
        // Two nested levels below the driver key make sure that it is deleted as a tree, since a
        // key with subkeys cannot be deleted directly.
        MakeKey(kNtClassKeys + std::string(driver) + "\\Settings\\Deeper", "InfPath", "oem1.inf");
    }
    nodes.push_back(Device("USB\\VID_1A5C&PID_0099\\OTHER", kUsb, "USB\\VID_1A5C&PID_0099"));
    ASSERT_EQ(plat::AddDeviceNodes(nodes), 0u);
    SetupSession session;
    Start(session);

    // Identifiers compare without regard to case.
    EXPECT_EQ(session.Call("DeleteGlimoraDeviceClassUSB", {"text:usb\\vid_1a5c&pid_002a"}).result,
              0);
    EXPECT_EQ(Count("SetupDiCallClassInstaller DIF_REMOVE OK"), 10u);
    EXPECT_EQ(Count("usb\\vid_1a5c&pid_002a found"), 10u);
    // Thirteen devices less the ten removed: two matching ones and the one with the other
    // identifier.
    EXPECT_EQ(Present().size(), 3u);
    const Lines first = LogLines();
    const auto start =
        std::find(first.begin(), first.end(), "DeleteDevice( 1, usb\\vid_1a5c&pid_002a )");
    ASSERT_NE(start, first.end());
    // The range ends before start + 5 and so holds four lines, the complete trace of the first
    // device: match, driver key step, key path, removal.
    EXPECT_EQ(Lines(start + 1, start + 5),
              (Lines{"usb\\vid_1a5c&pid_002a found", "DeleteDeviceDriverKey()",
                     "System\\CurrentControlSet\\Control\\Class\\" + std::string(kUsb) + "\\0000",
                     "SetupDiCallClassInstaller DIF_REMOVE OK"}));
    EXPECT_FALSE(KeyExists(kNtClassKeys + std::string(kUsb) + "\\0000"));
    // Entry 0011 belongs to the twelfth device, which the first call did not reach.
    EXPECT_TRUE(KeyExists(kNtClassKeys + std::string(kUsb) + "\\0011"));

    EXPECT_EQ(session.Call("DeleteGlimoraDeviceClassUSB", {"text:usb\\vid_1a5c&pid_002a"}).result,
              0);
    // The log still holds the first call's lines: 10 + 2 = 12.
    EXPECT_EQ(Count("SetupDiCallClassInstaller DIF_REMOVE OK"), 12u);
    EXPECT_EQ(Present(), std::vector<std::string>{"USB\\VID_1A5C&PID_0099\\OTHER"});
    // The second call's set holds the three devices left; the two it removed no
    // longer answer when it searches again.
    EXPECT_EQ(Count("usb\\vid_1a5c&pid_002a not found : 3 259"), 1u);
    EXPECT_FALSE(KeyExists(kNtClassKeys + std::string(kUsb) + "\\0011"));
}

// Runs each accepted class name and each fixed export against the same six devices, and compares
// the class line in the log, the number of deletion runs and the devices left.
TEST_F(OstridDevices, EachClassNameRemovesItsOwnClass) {
    struct Case {
        const char* exportName;
        const char* className;  // for DeleteDeviceClass; null for the fixed exports
        const char* line;       // the class line logged first; empty for none
        std::vector<std::string> removed;
    };
    // One device per class, all with the same hardware identifier, so only the class can decide
    // which of them goes.
    const std::vector<plat::DeviceNode> seed = {Device("ROOT\\USB\\0", kUsb),
                                                Device("ROOT\\SYSTEM\\0", kSystem),
                                                Device("ROOT\\USBPRINTING\\0", kUsbPrinting),
                                                Device("ROOT\\HDC\\0", kHdc),
                                                Device("ROOT\\UNKNOWN\\0", kUnknown),
                                                Device("ROOT\\PRINTER\\0", kPrinter)};
    const std::vector<std::string> all = {"ROOT\\HDC\\0",    "ROOT\\PRINTER\\0",
                                          "ROOT\\SYSTEM\\0", "ROOT\\UNKNOWN\\0",
                                          "ROOT\\USB\\0",    "ROOT\\USBPRINTING\\0"};
    // CLASS_NULL and the export ending in NULL apply no class filter and remove all six. Class
    // names must match exactly: "class_usb" is rejected for its letter case, just like the unknown
    // CLASS_SCANNER. The line for CLASS_PRINTER carries a different function name from the others
    // and is expected as it stands.
    const Case cases[] = {
        {"DeleteDeviceClass",
         "CLASS_USB",
         "Function DeleteDeviceClass : Class USB ",
         {"ROOT\\USB\\0"}},
        {"DeleteDeviceClass",
         "CLASS_SYSTEM",
         "Function DeleteDeviceClass : Class SYSTEM ",
         {"ROOT\\SYSTEM\\0"}},
        {"DeleteDeviceClass",
         "CLASS_USBPRINTING",
         "Function DeleteDeviceClass : Class USBPRINTING ",
         {"ROOT\\USBPRINTING\\0"}},
        {"DeleteDeviceClass",
         "CLASS_HDC",
         "Function DeleteDeviceClass : Class HDC ",
         {"ROOT\\HDC\\0"}},
        {"DeleteDeviceClass",
         "CLASS_UNKNOWN",
         "Function DeleteDeviceClass : Class UNKNOWN ",
         {"ROOT\\UNKNOWN\\0"}},
        {"DeleteDeviceClass",
         "CLASS_PRINTER",
         "Function DeleteCorvaneDeviceClass : Class PRINTER ",
         {"ROOT\\PRINTER\\0"}},
        {"DeleteDeviceClass", "CLASS_NULL", "Function DeleteDeviceClass : Class NULL ", all},
        {"DeleteDeviceClass",
         "class_usb",
         "Function DeleteDeviceClass : Unexpected class !!! WARNING !!!",
         {}},
        {"DeleteDeviceClass",
         "CLASS_SCANNER",
         "Function DeleteDeviceClass : Unexpected class !!! WARNING !!!",
         {}},
        {"DeleteGlimoraDeviceClassUnknown", nullptr, "", {"ROOT\\UNKNOWN\\0"}},
        {"DeleteGlimoraDeviceClassUSB", nullptr, "", {"ROOT\\USB\\0"}},
        {"DeleteGlimoraDeviceClassPrinter", nullptr, "", {"ROOT\\PRINTER\\0"}},
        {"DeleteGlimoraDeviceClassNULL", nullptr, "", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exportName) + " " + (c.className ? c.className : ""));
        // Seeded anew for each case, because the case before has removed devices.
        plat::ClearDeviceTree();
        ASSERT_EQ(plat::AddDeviceNodes(seed), 0u);
        SetupSession session;
        Start(session);
        std::vector<std::string> args;
        // Only DeleteDeviceClass takes the class as its first argument; the fixed exports get the
        // hardware identifier alone.
        if (c.className) args.push_back(std::string("text:") + c.className);
        args.push_back(std::string("text:") + kHardwareId);
        // The result is 0 even for a rejected class, so the log and the device tree have to tell
        // the cases apart.
        EXPECT_EQ(session.Call(c.exportName, args).result, 0);
        const Lines log = LogLines();
        // An empty list of removals marks the cases with a rejected class name.
        const bool warned = c.removed.empty();
        if (*c.line) {
            auto at = std::find(log.begin(), log.end(), c.line);
            ASSERT_NE(at, log.end());
            if (!warned) {
                ASSERT_NE(at + 1, log.end());
                // Searching backwards from position 0 can match only at the start, so this tests
                // the line's beginning; the deletion must follow the class line directly.
                EXPECT_EQ(at[1].rfind("DeleteDevice( 1, ", 0), 0u) << at[1];
            }
        }
        // An accepted name starts exactly one deletion run, even when that run removes all six
        // devices; a rejected one starts none.
        EXPECT_EQ(
            std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.rfind("DeleteDevice(", 0) == 0; }),
            warned ? 0 : 1);
        std::vector<std::string> left = Present();
        for (const std::string& id : all) {
            const bool gone = std::find(c.removed.begin(), c.removed.end(), id) != c.removed.end();
            // Checks the devices that must stay as well as those that must go, so removing too
            // much also fails.
            EXPECT_EQ(std::count(left.begin(), left.end(), id), gone ? 0 : 1) << id;
        }
    }
}

// The NT systems keep driver keys below Control\Class and the 9x systems below Services\Class. On
// 95 and NT 4 the device actions do nothing, and both the device and its key have to remain.
TEST_F(OstridDevices, DriverKeysByFamilyAndNothingWithoutBoundEntryPoints) {
    struct Case {
        const char* version;
        const char* logged;  // the driver key's path as logged; null: no device action at all
        bool removed;
    };
    const Case cases[] = {
        {"xpsp2", "System\\CurrentControlSet\\Control\\Class\\", true},
        {"2000", "System\\CurrentControlSet\\Control\\Class\\", true},
        {"98", "System\\CurrentControlSet\\Services\\Class\\", true},
        {"me", "System\\CurrentControlSet\\Services\\Class\\", true},
        {"95", nullptr, false},
        {"nt4", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        plat::ClearDeviceTree();
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        const std::string driver = std::string(kPrinter) + "\\0042";
        ASSERT_EQ(plat::AddDeviceNode(Device("ROOT\\PRINTER\\42", kPrinter, kHardwareId, driver)),
                  0u);
        // The key the device's layer uses on that family.
        const std::string key = std::string(c.logged ? c.logged : kNtClassKeys) + driver;
        // The subkey makes the deletion descend here too, whichever branch of the registry is
        // used.
        MakeKey(key + "\\Sub", "InfPath", "oem2.inf");
        SetupSession session;
        ASSERT_TRUE(session.Loaded());
        // The result is not asserted, unlike in Start, because the loop includes systems without
        // device actions.
        session.Call("Load");
        session.Call("DeleteGlimoraDeviceClassPrinter", {std::string("text:") + kHardwareId});
        session.Call("UnLoad");
        EXPECT_EQ(Present().empty(), c.removed);
        if (c.logged) {
            // The logged path shows which branch was chosen, and the missing key shows that this
            // same branch was cleaned.
            EXPECT_EQ(Count(c.logged + driver), 1u);
            EXPECT_FALSE(KeyExists(key));
        } else {
            // Not even the first line of the driver key step may appear, so the action stopped
            // before any device was handled.
            EXPECT_EQ(Count("DeleteDeviceDriverKey()"), 0u);
            EXPECT_TRUE(KeyExists(key));
        }
    }
    // A device whose driver key is missing is still removed; the open is logged
    // with the registry's own result.
    ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
    plat::ClearDeviceTree();
    const std::string driver = std::string(kPrinter) + "\\0043";
    // The device names driver entry 0043, but no such key is created.
    ASSERT_EQ(plat::AddDeviceNode(Device("ROOT\\PRINTER\\43", kPrinter, kHardwareId, driver)), 0u);
    SetupSession session;
    Start(session);
    session.Call("DeleteGlimoraDeviceClassPrinter", {std::string("text:") + kHardwareId});
    // The trailing 2 is ERROR_FILE_NOT_FOUND, the value the registry call returned.
    EXPECT_EQ(Count("RegOpenKeyEx ko: System\\CurrentControlSet\\Control\\Class\\" + driver + " 2"),
              1u);
    EXPECT_EQ(Count("SetupDiCallClassInstaller DIF_REMOVE OK"), 1u);
    EXPECT_TRUE(Present().empty());
}

// A subkey that cannot be deleted (here: its path would not fit the 260-byte
// buffer) ends the descent instead of being found first again and again; the
// rest of the key stays, and the device is still removed.
TEST_F(OstridDevices, AKeyThatCannotGoEndsTheTreeDeletion) {
    const std::string driver = std::string(kPrinter) + "\\0050";
    const std::string key = kNtClassKeys + driver;
    // Class path 39, class identifier 38, "\0050" 5, a backslash and 220 letters make 303
    // characters, too many for 260 bytes. The subkey's name alone stays within the registry's
    // limit of 255.
    const std::string deep = key + "\\" + std::string(220, 'k');
    MakeKey(deep, "InfPath", "oem2.inf");
    // Confirms that the long key was really created; otherwise the check after the call would
    // prove nothing.
    ASSERT_TRUE(KeyExists(deep));
    ASSERT_EQ(plat::AddDeviceNode(Device("ROOT\\PRINTER\\50", kPrinter, kHardwareId, driver)), 0u);
    SetupSession session;
    Start(session);
    session.Call("DeleteGlimoraDeviceClassPrinter", {std::string("text:") + kHardwareId});
    EXPECT_EQ(Count("DeleteRegistryKeyTree : key path too long, left out : "
                    "System\\CurrentControlSet\\Control\\Class\\" +
                    driver + "\\" + std::string(220, 'k')),
              1u);
    // The key left out is still there, and so are the keys above it, which cannot be deleted while
    // it exists.
    EXPECT_TRUE(KeyExists(deep));
    EXPECT_EQ(Count("SetupDiCallClassInstaller DIF_REMOVE OK"), 1u);
    EXPECT_TRUE(Present().empty());

    // A driver name longer than 49 characters is not read: no key is touched.
    const std::string longDriver = std::string(kPrinter) + "\\" + std::string(20, '7');
    // The class identifier's 38 characters, a backslash and 20 digits make 59; an ordinary entry
    // such as the one ending in 0050 has 43.
    MakeKey(kNtClassKeys + longDriver);
    ASSERT_EQ(plat::AddDeviceNode(Device("ROOT\\PRINTER\\51", kPrinter, kHardwareId, longDriver)),
              0u);
    session.Call("DeleteGlimoraDeviceClassPrinter", {std::string("text:") + kHardwareId});
    // Both counts include the first device's lines, so 2 means one more each: the driver key step
    // was entered and the device removed.
    EXPECT_EQ(Count("SetupDiCallClassInstaller DIF_REMOVE OK"), 2u);
    EXPECT_EQ(Count("DeleteDeviceDriverKey()"), 2u);
    // The path never reached the log, which shows that the step ended before it had a key to open.
    EXPECT_EQ(Count("System\\CurrentControlSet\\Control\\Class\\" + longDriver), 0u);
    EXPECT_TRUE(KeyExists(kNtClassKeys + longDriver));
    EXPECT_TRUE(Present().empty());
}

// Finds the device by its description, opens its driver key and returns the "InfPath" value. Three
// situations follow one another: the value present, a device without a driver key, and no matching
// device.
TEST_F(OstridDevices, TheInfFileOfTheInstalledPrinterDevice) {
    const std::string driver = std::string(kPrinter) + "\\0005";
    plat::DeviceNode glimora = Device("USBPRINT\\KOVELGLIMORA\\1", kPrinter, kHardwareId, driver);
    // The description is what sets the two devices apart for this action; the other one keeps the
    // default text from Device.
    glimora.description = "Kovel Glimora";
    plat::DeviceNode other = Device("USBPRINT\\OTHER\\1", kPrinter);
    ASSERT_EQ(plat::AddDeviceNodes({other, glimora}), 0u);
    MakeKey(kNtClassKeys + driver, "InfPath", "oem5.inf");
    SetupSession session;
    Start(session);
    EXPECT_EQ(session.Call("GetGlimoraDeviceInfFileName", {"out:inf:255"}).result, 1);
    EXPECT_EQ(session.Text("inf"), "oem5.inf");
    const Lines log = LogLines();
    auto at = std::find(log.begin(), log.end(), "GetDeviceInfFileName");
    ASSERT_NE(at, log.end());
    // Compares everything logged after the action's first line, so an additional line would fail
    // the test as well.
    EXPECT_EQ(Lines(at + 1, log.end()),
              (Lines{"Kovel Glimora found", "GetDriverKey InfPath", "GetDriverKey oem5.inf"}));

    // A device without a driver key gets one made, which holds no "InfPath".
    plat::ClearDeviceTree();
    glimora.driver.clear();
    ASSERT_EQ(plat::AddDeviceNodes({glimora}), 0u);
    // Old content is put into the buffer so that the empty text afterwards shows that the failing
    // call cleared it.
    session.SetText("inf", "stale");
    EXPECT_EQ(session.Call("GetGlimoraDeviceInfFileName", {"out:inf:255"}).result, 0);
    EXPECT_EQ(session.Text("inf"), "");
    EXPECT_EQ(Count("Key created"), 1u);
    // Again ERROR_FILE_NOT_FOUND: the key was made a moment ago and has no such value yet.
    EXPECT_EQ(Count("RegQueryValueEx ko 2"), 1u);

    // No such device.
    plat::ClearDeviceTree();
    ASSERT_EQ(plat::AddDeviceNodes({other}), 0u);
    EXPECT_EQ(session.Call("GetGlimoraDeviceInfFileName", {"out:inf:255"}).result, 0);
    // 259 is ERROR_NO_MORE_ITEMS, and the 1 before it is the index where the search ended: the
    // single device had index 0.
    EXPECT_EQ(Count("Kovel Glimora not found : 1 259"), 1u);
}

}  // namespace
