// Plugging the firmware-update device and the virtual serial port: what the
// device-installation functions and the registry then show.
#include <gtest/gtest.h>
#include <signal.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "machine/Devices.h"
#include "setupapi.h"
#include "usbprint.h"

namespace {

GUID UpdateClass() {
    // {12186308-9114-47DB-B25E-F5EB7211C9FE}
    return {0x12186308, 0x9114, 0x47db, {0xb2, 0x5e, 0xf5, 0xeb, 0x72, 0x11, 0xc9, 0xfe}};
}

// The device paths of the present interfaces of one class.
std::vector<std::string> PresentInterfaces(GUID guid) {
    std::vector<std::string> paths;
    HDEVINFO set =
        SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &itf); ++i) {
        char buffer[512] = {};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (SetupDiGetDeviceInterfaceDetailA(set, &itf, detail, sizeof buffer, nullptr, nullptr))
            paths.push_back(detail->DevicePath);
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

// The device paths of the present update-device interfaces.
std::vector<std::string> UpdateInterfaces() { return PresentInterfaces(UpdateClass()); }

// The device paths of the present USB printing interfaces.
std::vector<std::string> UsbPrintInterfaces() {
    return PresentInterfaces(GUID_DEVINTERFACE_USBPRINT);
}

// The descriptions of every present device.
std::vector<std::string> Descriptions() {
    std::vector<std::string> out;
    HDEVINFO set =
        SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE) return out;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        char text[512] = {};
        if (SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DEVICEDESC, nullptr,
                                              reinterpret_cast<BYTE*>(text), sizeof text, nullptr))
            out.push_back(text);
    }
    SetupDiDestroyDeviceInfoList(set);
    return out;
}

// How many present devices carry the serial device's description.
long SerialDevices() {
    const std::vector<std::string> descriptions = Descriptions();
    return std::count(descriptions.begin(), descriptions.end(), plat::kSerialDeviceDescription);
}

DWORD PortValue(const char* keyName) {
    DWORD value = 0, size = sizeof value, type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    LSTATUS rc = RegQueryValueExA(key, "7", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

class DevicePlugTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ClearDeviceTree(); }
    void TearDown() override { plat::ClearDeviceTree(); }
};

TEST_F(DevicePlugTest, UpdateDevicesShowTheirInterfaceWhilePlugged) {
    plat::UpdateDevicePlug first;
    plat::PluggedUpdateDevice plugged;
    ASSERT_EQ(plat::PlugUpdateDevice(first, &plugged), 0u);
    EXPECT_EQ(plugged.instanceId, "FWUPDATE\\VID_1A5C&PID_0056\\VQ0000000001");
    EXPECT_EQ(plugged.interfacePath,
              "\\\\?\\fwupdate#vid_1a5c&pid_0056#vq0000000001#"
              "{12186308-9114-47db-b25e-f5eb7211c9fe}");
    EXPECT_EQ(UpdateInterfaces(), std::vector<std::string>{plugged.interfacePath});

    plat::UpdateDevicePlug second;
    second.serial = "VQ0000000002";
    second.port = "FU002";
    ASSERT_EQ(plat::PlugUpdateDevice(second), 0u);
    EXPECT_EQ(UpdateInterfaces().size(), 2u);

    ASSERT_EQ(plat::UnplugDevice(plugged.instanceId), 0u);
    ASSERT_EQ(plat::UnplugDevice(plat::UpdateDeviceInstanceId(second)), 0u);
    EXPECT_TRUE(UpdateInterfaces().empty());
    // Plugged again, the same path comes back.
    ASSERT_EQ(plat::PlugUpdateDevice(first), 0u);
    EXPECT_EQ(UpdateInterfaces(), std::vector<std::string>{plugged.interfacePath});

    plat::UpdateDevicePlug bad;
    bad.port = "a/b";
    EXPECT_EQ(plat::PlugUpdateDevice(bad), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DevicePlugTest, SerialDeviceSetsTheDriverKeysAndItsDescription) {
    auto described = [] {
        for (const std::string& d : Descriptions())
            if (d == plat::kSerialDeviceDescription) return true;
        return false;
    };
    EXPECT_FALSE(described());
    ASSERT_EQ(plat::PlugSerialDevice(7), 0u);
    EXPECT_TRUE(described());
    EXPECT_EQ(PortValue("SYSTEM\\CurrentControlSet\\Services\\dqvnt\\parameters"), 7u);
    EXPECT_EQ(PortValue("SYSTEM\\CurrentControlSet\\Services\\VxD\\dqv9x"), 7u);

    ASSERT_EQ(plat::UnplugDevice(plat::SerialDeviceInstanceId()), 0u);
    EXPECT_FALSE(described());
    // The driver's settings outlive the device.
    EXPECT_EQ(PortValue("SYSTEM\\CurrentControlSet\\Services\\dqvnt\\parameters"), 7u);

    EXPECT_EQ(plat::PlugSerialDevice(0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(plat::PlugSerialDevice(256), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DevicePlugTest, SerialPeerPublishesItsTerminalWhileOpen) {
    std::string published = plat::SerialPortPeerPath(9);
    {
        plat::SerialPortPeer peer;
        ASSERT_EQ(peer.Open(9), 0u);
        EXPECT_GE(peer.Fd(), 0);
        FILE* f = fopen(published.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char line[128] = {};
        ASSERT_NE(fgets(line, sizeof line, f), nullptr);
        fclose(f);
        EXPECT_EQ(std::string(line).rfind("/dev/pts/", 0), 0u) << line;
    }
    EXPECT_EQ(fopen(published.c_str(), "r"), nullptr);
}

// The devices an emulator process plugs are the machine's while it runs: killed,
// however it ends, it takes them along as an unplug would, in update mode (its
// boot loader's device) as in normal mode (its USB printing device and serial
// port), and the next printer on its port arrives as a device of its own.
TEST_F(DevicePlugTest, AKilledEmulatorsDevicesAreGone) {
    const std::vector<std::string> args = {"--usb", "USB071", "--product", "0x56",
                                           "--com", "27",     "--plug"};
    const std::string usbPath = plat::UsbPrintInterfacePath("USB\\VID_1A5C&PID_0056\\VQ0000000001");
    {
        plat::testing::PipedProgram printer;
        ASSERT_TRUE(printer.Start("photo-printer-emulator", args));
        const std::string ready = printer.ReadLine();
        ASSERT_EQ(0u, ready.rfind("READY", 0)) << ready;
        // The get-ready command over the serial port: the boot loader takes over.
        HANDLE port = CreateFileA("\\\\.\\COM27", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, port);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(port, "l2tstU", 6, &written, nullptr));
        EXPECT_EQ("MODE update", printer.ReadLine());
        CloseHandle(port);
        EXPECT_EQ(1u, UpdateInterfaces().size());

        ASSERT_EQ(0, kill(printer.Pid(), SIGKILL));
        printer.WaitExit();
        EXPECT_TRUE(UpdateInterfaces().empty());
    }
    plat::testing::PipedProgram next;
    ASSERT_TRUE(next.Start("photo-printer-emulator", args));
    ASSERT_EQ(0u, next.ReadLine().rfind("READY", 0));
    EXPECT_TRUE(UpdateInterfaces().empty());
    EXPECT_EQ(std::vector<std::string>{usbPath}, UsbPrintInterfaces());
    EXPECT_EQ(1, SerialDevices());

    ASSERT_EQ(0, kill(next.Pid(), SIGKILL));
    next.WaitExit();
    EXPECT_TRUE(UsbPrintInterfaces().empty());
    EXPECT_EQ(0, SerialDevices());
    // The killed printer's terminal name stays published, as a crash leaves it.
    std::remove(plat::SerialPortPeerPath(27).c_str());
}

}  // namespace
