// The class installer's removal, the devices' driver keys, INF files copied into
// the system and driver packages removed again, on the machine root.
#include <gtest/gtest.h>
#include <windows.h>

#include <difxapi.h>
#include <setupapi.h>
#include <win32/setupapi_install.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/Devices.h"
#include "machine/Paths.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

// Runs the SetupAPI and driver-package calls on a machine root that the tests fill themselves,
// then checks each outcome from a second side: the device tree, the registry or the inf folder.
// The device tests add nodes built by Node, look them up through the fixture's Member, and pass
// the result together with the shared set to the call under test. That set is opened at the first
// lookup and then kept, so nodes have to be added before it, or the set dropped first. The INF and
// package tests need no set; they plant files with WriteBytes and look at what the calls leave
// behind.
constexpr const char* kUnknownClass = "{4D36E97E-E325-11CE-BFC1-08002BE10318}";

// An empty driver gives a device that has no driver key yet. A given one is the class GUID, a
// backslash and a number, which is also the tail of the key's registry path, so the tests can
// append it to a class root as it stands.
plat::DeviceNode Node(const std::string& id, const std::string& driver = "") {
    plat::DeviceNode node;
    node.instanceId = id;
    node.className = "Unknown";
    node.classGuid = kUnknownClass;
    node.hardwareIds = {"USBPRINT\\KOVELTESSARO_ALPHA1C2D"};
    node.description = "Tessaro Alpha";
    node.driver = driver;
    return node;
}

// The buffer starts zeroed, so a failed call yields an empty string. Callers add their own
// backslash before a file name.
std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return folder;
}

std::string InfFolder() { return WindowsFolder() + "\\inf"; }

// The stream opens host files, so the Windows path is translated first. Binary mode keeps the
// bytes as given, and an existing file is replaced. The folder must already be there, which is why
// SetUp creates the inf folder.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(plat::WindowsToHostPath(plat::Utf8ToUtf16(path)), std::ios::binary);
    out << bytes;
}

// A file that can't be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(plat::WindowsToHostPath(plat::Utf8ToUtf16(path)), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Asks through the Win32 call instead of the host path, so the answer is the one a program on this
// machine would get. A folder counts as existing too.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The path is relative to HKEY_LOCAL_MACHINE. The handle is closed again at once, so the check
// leaves nothing open.
bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class DeviceInstall : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        // The place of the driver keys depends on this setting, so each test starts from a known
        // system.
        ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
        // The result is ignored because the folder may already exist.
        CreateDirectoryA(InfFolder().c_str(), nullptr);
    }
    void TearDown() override {
        if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
        plat::ClearDeviceTree();
        // The driver-key test ends with the setting on "98", so it is put back here.
        plat::SetSetting("version", "xpsp2");
    }
    // The member with this instance id in a set of every device.
    SP_DEVINFO_DATA Member(const std::string& id) {
        // One set serves the whole test, so the structures from several lookups can be used side
        // by side with set_. DIGCF_PRESENT is left out, so being present is no condition for a
        // device to be in the set.
        if (set_ == INVALID_HANDLE_VALUE)
            set_ = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
        SP_DEVINFO_DATA info{};
        // The enumeration checks cbSize to recognise the structure, so it is set before the first
        // call.
        info.cbSize = sizeof info;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(set_, i, &info); ++i) {
            char text[MAX_DEVICE_ID_LEN];
            // The comparison is exact, letter case included.
            if (SetupDiGetDeviceInstanceIdA(set_, &info, text, sizeof text, nullptr) && id == text)
                return info;
        }
        // ADD_FAILURE records the failure and goes on; the fatal FAIL can't be used in a function
        // that returns a value. What is returned then is no match, merely whatever the enumeration
        // left in info.
        ADD_FAILURE() << "no " << id;
        return info;
    }
    // A failed read gives an empty string, which is how the tests see a device without a driver
    // key. The names used here take 38 characters for the GUID, one for the backslash and four
    // digits, 44 bytes with the terminator, and fit the buffer.
    std::string Driver(SP_DEVINFO_DATA info) {
        char driver[64] = {};
        if (!SetupDiGetDeviceRegistryPropertyA(set_, &info, SPDRP_DRIVER, nullptr,
                                               reinterpret_cast<BYTE*>(driver), sizeof driver,
                                               nullptr))
            return {};
        return driver;
    }
    // Owned by the fixture. INVALID_HANDLE_VALUE means not opened, which makes Member open it and
    // TearDown leave it alone, so a test that destroys the set must put this value back.
    HDEVINFO set_ = INVALID_HANDLE_VALUE;
};

TEST_F(DeviceInstall, ClassInstallerRemovalTakesTheDeviceOut) {
    ASSERT_EQ(plat::AddDeviceNodes({Node("ROOT\\UNKNOWN\\0000"), Node("ROOT\\UNKNOWN\\0001")}), 0u);
    SP_DEVINFO_DATA first = Member("ROOT\\UNKNOWN\\0000");
    SP_DEVINFO_DATA second = Member("ROOT\\UNKNOWN\\0001");

    // Neither refused call may touch the device: the removal below still has to find it.
    EXPECT_FALSE(SetupDiCallClassInstaller(0x1 /* select device */, set_, &first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_FALSE(SetupDiCallClassInstaller(DIF_REMOVE, set_, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The structure stays in the caller's hands after the removal, but the device behind it is
    // gone. Reading a property and removing it again must both report ERROR_NO_SUCH_DEVINST.
    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, set_, &first));
    char text[64];
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set_, &first, SPDRP_HARDWAREID, nullptr,
                                                   reinterpret_cast<BYTE*>(text), sizeof text,
                                                   nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
    EXPECT_FALSE(SetupDiCallClassInstaller(DIF_REMOVE, set_, &first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
    // The other member of the same set must stay usable.
    EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyA(set_, &second, SPDRP_HARDWAREID, nullptr,
                                                  reinterpret_cast<BYTE*>(text), sizeof text,
                                                  nullptr));
    // Read from the device tree itself, which shows that the device left the machine and not just
    // this set.
    std::vector<std::string> left;
    for (const auto& n : plat::ReadDeviceTree()) left.push_back(n.instanceId);
    EXPECT_EQ(left, std::vector<std::string>{"ROOT\\UNKNOWN\\0001"});
}

TEST_F(DeviceInstall, DriverKeysFollowTheSystemFamily) {
    struct Case {
        const char* version;
        const char* root;
    };
    const Case cases[] = {
        {"xpsp2", "SYSTEM\\CurrentControlSet\\Control\\Class\\"},
        {"vista", "SYSTEM\\CurrentControlSet\\Control\\Class\\"},
        {"98", "System\\CurrentControlSet\\Services\\Class\\"},
    };
    // Numbers the ids and driver keys so that no round meets another's key: the first uses
    // ROOT\UNKNOWN\100 with key 090, the second 101 with 091, the third 102 with 092. The
    // increment sits in the driver line, after the id has used the value.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        const std::string id = "ROOT\\UNKNOWN\\10" + std::to_string(round);
        const std::string driver = std::string(kUnknownClass) + "\\09" + std::to_string(round++);
        ASSERT_EQ(plat::AddDeviceNode(Node(id, driver)), 0u);
        // A set opened in an earlier round doesn't hold the node just added, so it is dropped and
        // Member opens a new one.
        if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
        set_ = INVALID_HANDLE_VALUE;
        SP_DEVINFO_DATA info = Member(id);

        // The key is not there yet.
        HKEY key = SetupDiOpenDevRegKey(set_, &info, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        // These functions report failure as INVALID_HANDLE_VALUE and not as a null key, hence the
        // cast in each comparison.
        EXPECT_EQ(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_KEY_DOES_NOT_EXIST));
        key =
            SetupDiCreateDevRegKeyA(set_, &info, DICS_FLAG_GLOBAL, 0, DIREG_DRV, nullptr, nullptr);
        ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
        const char value[] = "oem3.inf";
        EXPECT_EQ(RegSetValueExA(key, "InfPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                 sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Looked up by its full path, independent of the SetupDi calls. In the "98" round that
        // path lies under Services\Class, in the other two under Control\Class.
        EXPECT_TRUE(KeyExists(c.root + driver));

        // Opened afresh after the close, so the value must come from the registry and not from the
        // handle that wrote it.
        key = SetupDiOpenDevRegKey(set_, &info, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
        char read[32] = {};
        DWORD size = sizeof read;
        EXPECT_EQ(RegQueryValueExA(key, "InfPath", nullptr, nullptr, reinterpret_cast<BYTE*>(read),
                                   &size),
                  ERROR_SUCCESS);
        EXPECT_STREQ(read, "oem3.inf");
        RegCloseKey(key);
    }
}

// A number counts as used if either a registry key or a device's driver property has it. 0000
// exists only as a key and 0001 only as a device's property, so the two devices without a driver
// get 0002 and 0003.
TEST_F(DeviceInstall, ADeviceWithoutDriverGetsTheNextFreeDriverKey) {
    const std::string taken = std::string(kUnknownClass) + "\\0000";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              ("SYSTEM\\CurrentControlSet\\Control\\Class\\" + taken).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string usedByDevice = std::string(kUnknownClass) + "\\0001";
    ASSERT_EQ(plat::AddDeviceNodes({Node("ROOT\\UNKNOWN\\0000", usedByDevice),
                                    Node("ROOT\\UNKNOWN\\0001"), Node("ROOT\\UNKNOWN\\0002")}),
              0u);
    SP_DEVINFO_DATA a = Member("ROOT\\UNKNOWN\\0001");
    SP_DEVINFO_DATA b = Member("ROOT\\UNKNOWN\\0002");
    EXPECT_EQ(Driver(a), "");
    // Opening doesn't allot a key; only the create call below does.
    EXPECT_EQ(SetupDiOpenDevRegKey(set_, &a, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ),
              reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_KEY_DOES_NOT_EXIST));

    // The order decides the numbers: the first device takes 0002, which is then no longer free for
    // the second.
    for (SP_DEVINFO_DATA* info : {&a, &b}) {
        key = SetupDiCreateDevRegKeyA(set_, info, DICS_FLAG_GLOBAL, 0, DIREG_DRV, nullptr, nullptr);
        ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
        RegCloseKey(key);
    }
    // Creating the key also writes its name into the device's driver property, seen here through
    // the set opened earlier.
    EXPECT_EQ(Driver(a), std::string(kUnknownClass) + "\\0002");
    EXPECT_EQ(Driver(b), std::string(kUnknownClass) + "\\0003");

    // Requests the layer does not carry out, and a removed device.
    struct Refused {
        DWORD scope, type;
        DWORD error;
    };
    // The device used here has a driver key by now, so the errors come from the scope or the type
    // and not from a missing key. Open and create must refuse alike.
    for (const Refused& r : {Refused{DICS_FLAG_GLOBAL, DIREG_DEV, ERROR_CALL_NOT_IMPLEMENTED},
                             Refused{0x2 /* config specific */, DIREG_DRV, ERROR_INVALID_FLAGS},
                             Refused{DICS_FLAG_GLOBAL, 0x4, ERROR_INVALID_FLAGS}}) {
        EXPECT_EQ(SetupDiOpenDevRegKey(set_, &a, r.scope, 0, r.type, KEY_READ),
                  reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
        EXPECT_EQ(GetLastError(), r.error);
        EXPECT_EQ(SetupDiCreateDevRegKeyA(set_, &a, r.scope, 0, r.type, nullptr, nullptr),
                  reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
        EXPECT_EQ(GetLastError(), r.error);
    }
    // This device had been given key 0003, yet the error names the missing device, not a missing
    // key.
    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, set_, &b));
    EXPECT_EQ(SetupDiOpenDevRegKey(set_, &b, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ),
              reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
}

// The lowest free number is taken, not the one after the highest. With oem0 and oem2 present the
// first copy becomes oem1.inf and the second oem3.inf, although both come from the same source.
TEST_F(DeviceInstall, CopiedInfFilesTakeTheNextFreeOemName) {
    const std::string source = WindowsFolder() + "\\Glimora.inf";
    WriteBytes(source, "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
    WriteBytes(InfFolder() + "\\oem0.inf", "taken");
    WriteBytes(InfFolder() + "\\oem2.inf", "taken");

    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        char destination[MAX_PATH] = {};
        DWORD required = 0;
        PSTR component = nullptr;
        ASSERT_TRUE(SetupCopyOEMInfA(source.c_str(), WindowsFolder().c_str(), SPOST_PATH, 0,
                                     destination, sizeof destination, &required, &component));
        // The required size counts the terminating null.
        EXPECT_EQ(required, std::string(destination).size() + 1);
        ASSERT_NE(component, nullptr);
        // The component points into the destination buffer, which ends with this round, so the
        // name is copied into a string.
        names.push_back(component);
        EXPECT_EQ(std::string(destination), InfFolder() + "\\" + component);
        EXPECT_EQ(ReadBytes(destination), ReadBytes(source));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"oem1.inf", "oem3.inf"}));

    // Eight bytes can't hold the path. The call must still report the size for the next free name,
    // oem4.inf, but must not leave a copy behind.
    char small[8];
    DWORD required = 0;
    EXPECT_FALSE(SetupCopyOEMInfA(source.c_str(), nullptr, SPOST_PATH, 0, small, sizeof small,
                                  &required, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(required, (InfFolder() + "\\oem4.inf").size() + 1);
    EXPECT_FALSE(Exists(InfFolder() + "\\oem4.inf"));
    EXPECT_FALSE(SetupCopyOEMInfA((WindowsFolder() + "\\missing.inf").c_str(), nullptr, SPOST_PATH,
                                  0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(
        SetupCopyOEMInfA(source.c_str(), nullptr, SPOST_PATH, 0x8, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(DeviceInstall, DriverPackagesAreRemovedFromTheInfFolder) {
    const std::string inf = InfFolder();
    WriteBytes(inf + "\\oem7.inf", "package seven");
    WriteBytes(inf + "\\oem7.pnf", "compiled seven");
    WriteBytes(inf + "\\oem8.inf", "package eight");
    WriteBytes(inf + "\\oem8.pnf", "compiled eight");
    WriteBytes(inf + "\\oem9.inf", "package nine");
    WriteBytes(WindowsFolder() + "\\eight.inf", "package eight");
    WriteBytes(WindowsFolder() + "\\other.inf", "not installed");

    struct Case {
        std::string path;
        DWORD result;
        std::vector<std::string> gone;
    };
    // The order matters: the last case expects oem7.inf to be missing because the first removed
    // it, there under an upper-case name. oem9.inf has no .pnf beside it, and its removal still
    // succeeds.
    const Case cases[] = {
        {inf + "\\OEM7.INF", ERROR_SUCCESS, {"oem7.inf", "oem7.pnf"}},
        {WindowsFolder() + "\\eight.inf", ERROR_SUCCESS, {"oem8.inf", "oem8.pnf"}},
        {inf + "\\oem9.inf", ERROR_SUCCESS, {"oem9.inf"}},
        {WindowsFolder() + "\\other.inf", ERROR_DRIVER_PACKAGE_NOT_IN_STORE, {}},
        {inf + "\\oem7.inf", ERROR_FILE_NOT_FOUND, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts as TRUE so that the FALSE expected below must have been written by the call, in
        // the failing cases too.
        BOOL reboot = TRUE;
        EXPECT_EQ(DriverPackageUninstallA(c.path.c_str(), DRIVER_PACKAGE_FORCE, nullptr, &reboot),
                  c.result);
        EXPECT_FALSE(reboot);
        for (const std::string& name : c.gone) EXPECT_FALSE(Exists(inf + "\\" + name)) << name;
    }
    // The source files outside the inf folder stay, even the one whose package was removed.
    EXPECT_TRUE(Exists(WindowsFolder() + "\\eight.inf"));
    EXPECT_TRUE(Exists(WindowsFolder() + "\\other.inf"));
}

}  // namespace
