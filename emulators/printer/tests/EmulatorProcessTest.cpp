// The emulator program as its own process: started with posix_spawn, waited for by
// its ready line, talked to over TCP and its Unix socket, scripted through its
// standard input and stopped by the end of that input or by SIGTERM.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestClient.h"
#include "machine/Devices.h"
#include "machine/Root.h"
#include "usbprint.h"
#include <windows.h>

namespace emu {
namespace {

using namespace emu::test;

// The emulator program as a second process, talked to through its standard input and
// output.
class EmulatorProcess : public plat::testing::PipedProgram {
public:
    // With errorsToo, the child's standard error joins its output.
    bool Start(std::vector<std::string> args, bool errorsToo = false) {
        return PipedProgram::Start("photo-printer-emulator", std::move(args), errorsToo);
    }
};

std::string Field(const std::string& line, const std::string& key) {
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    size_t begin = at + key.size() + 2;
    return line.substr(begin, line.find(' ', begin) - begin);
}

TEST(EmulatorProcess, ServesOverTcpTakesCommandsAndEndsWithItsInput) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.Start(
        {"--tcp", "0", "--serial", "PROC-0001", "--firmware", "2.01", "--product", "0x2B"}));
    std::string ready = emulator.ReadLine();
    ASSERT_EQ(ready.rfind("READY", 0), 0u) << ready;
    std::string address = Field(ready, "tcp");
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << ready;
    uint16_t port = static_cast<uint16_t>(std::stoi(address.substr(10)));

    TestClient client;
    ASSERT_TRUE(client.ConnectTcp(port));
    ASSERT_TRUE(client.Send(StatusRequest()));
    std::string record = RecordOfReply(client.ReadReply());
    ASSERT_EQ(record.size(), 44u);
    EXPECT_EQ(record.substr(0, 8), std::string("VESK\x5C\x1A\x2B\x00", 8));
    EXPECT_EQ(record.substr(8, 16), std::string("PROC-0001") + std::string(7, '\0'));
    EXPECT_EQ(record.substr(24, 8), std::string("2.01") + std::string(4, '\0'));

    ASSERT_TRUE(emulator.Command("status paper-out"));
    EXPECT_EQ(emulator.ReadLine(), "OK");
    ASSERT_TRUE(emulator.Command("status sideways"));
    EXPECT_EQ(emulator.ReadLine().rfind("ERROR", 0), 0u);
    ASSERT_TRUE(client.Send(StatusRequest()));
    EXPECT_EQ(U32At(RecordOfReply(client.ReadReply()), 36), 0x80000001u);
    ASSERT_TRUE(emulator.Command("status ok"));
    EXPECT_EQ(emulator.ReadLine(), "OK");

    ASSERT_TRUE(client.Send(kJobHeader + PageRecords(2, 100) + kEndOfJob));
    EXPECT_EQ(emulator.ReadLine(), "JOB 1 finished pages=2 data=200");

    emulator.CloseInput();
    EXPECT_EQ(emulator.WaitExit(), 0);
}

TEST(EmulatorProcess, ServesTheUsbSocketAndStopsOnSigterm) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.Start({"--usb", "USB009", "--busy"}));
    std::string ready = emulator.ReadLine();
    std::string path = Field(ready, "usb");
    ASSERT_FALSE(path.empty()) << ready;
    EXPECT_EQ(std::filesystem::path(path).filename(), "USB009.sock");

    TestClient client;
    ASSERT_TRUE(client.ConnectUnix(path));
    ASSERT_TRUE(client.Send(StatusRequest()));
    std::string record = RecordOfReply(client.ReadReply());
    ASSERT_EQ(record.size(), 44u);
    EXPECT_EQ(record[32], 2);  // busy
    client.Close();

    // The sockets and their folder are the owner's alone.
    for (const std::string& owned : {path, std::filesystem::path(path).parent_path().string()}) {
        struct stat st {};
        ASSERT_EQ(lstat(owned.c_str(), &st), 0) << owned;
        EXPECT_EQ(st.st_mode & 077, 0u) << owned;
    }

    ASSERT_EQ(kill(emulator.Pid(), SIGTERM), 0);
    EXPECT_EQ(emulator.WaitExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A USB port is one printer's: a second emulator on a port that a running one serves
// is refused and leaves the first reachable; the socket of one that was killed is
// taken over.
TEST(EmulatorProcess, RefusesAUsbPortAnotherPrinterServes) {
    EmulatorProcess first;
    ASSERT_TRUE(first.Start({"--usb", "USB006", "--serial", "FIRST-1"}));
    std::string path = Field(first.ReadLine(), "usb");
    ASSERT_FALSE(path.empty());
    for (std::vector<std::string> args : {std::vector<std::string>{"--usb", "USB006"},
                                          {"--usb", "USB006", "--tcp", "0", "--plug"}}) {
        EmulatorProcess second;
        ASSERT_TRUE(second.Start(args, true));
        EXPECT_EQ(second.ReadLine(),
                  "photo-printer-emulator: USB port USB006 is in use by another emulated printer");
        second.CloseInput();
        EXPECT_EQ(second.WaitExit(), 1);
    }
    TestClient client;
    ASSERT_TRUE(client.ConnectUnix(path));
    ASSERT_TRUE(client.Send(StatusRequest()));
    EXPECT_EQ(RecordOfReply(client.ReadReply()).substr(8, 7), "FIRST-1");
    client.Close();

    ASSERT_EQ(kill(first.Pid(), SIGKILL), 0);
    first.WaitExit();
    ASSERT_TRUE(std::filesystem::exists(path));  // left behind
    EmulatorProcess next;
    ASSERT_TRUE(next.Start({"--usb", "USB006", "--serial", "NEXT-1"}));
    EXPECT_EQ(Field(next.ReadLine(), "usb"), path);
    ASSERT_TRUE(client.ConnectUnix(path));
    ASSERT_TRUE(client.Send(StatusRequest()));
    EXPECT_EQ(RecordOfReply(client.ReadReply()).substr(8, 6), "NEXT-1");
    next.CloseInput();
    EXPECT_EQ(next.WaitExit(), 0);
}

// The demo's way: the emulator process plugs itself into the tree, and this process
// finds its interface and asks it for its status through the device.
TEST(EmulatorProcess, PluggedIntoTheDeviceTreeWhileItRuns) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.Start({"--usb", "USB008", "--plug", "--product", "0x3E", "--serial",
                                "PLUG-1", "--log", "5:1:0,6:2:0"}));
    std::string ready = emulator.ReadLine();
    std::string path = Field(ready, "interface");
    EXPECT_EQ(path, "\\\\?\\usb#vid_1a5c&pid_003e#plug-1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}")
        << ready;
    HANDLE device = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    uint8_t header[3] = {0x1E, 0, 0};
    uint8_t answer[4] = {};
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, header, 3, answer,
                                sizeof answer, &returned, nullptr));
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(answer[0], 2);

    emulator.CloseInput();
    EXPECT_EQ(emulator.WaitExit(), 0);
    EXPECT_FALSE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, header, 3, answer,
                                 sizeof answer, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    CloseHandle(device);
}

// A firmware-update product with its serial port: scripted on its input, restarted
// into its boot loader by the get-ready request, and back by a power cycle, each
// change announced on its output.
TEST(EmulatorProcess, UpdateProductAnnouncesItsModes) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.Start(
        {"--usb", "USB057", "--plug", "--product", "0x57", "--com", "7", "--update-devices", "2"}));
    std::string ready = emulator.ReadLine();
    EXPECT_EQ(Field(ready, "com"), "7") << ready;
    HANDLE device = CreateFileA(Field(ready, "interface").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    uint8_t header[3] = {0x24, 0, 0};
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_SET_COMMAND, header, 3, nullptr, 0,
                                &returned, nullptr));
    CloseHandle(device);
    EXPECT_EQ(emulator.ReadLine(), "MODE update");
    int updateDevices = 0;
    for (const plat::DeviceNode& node : plat::ReadDeviceTree())
        if (node.present && node.instanceId.rfind("FWUPDATE\\", 0) == 0) ++updateDevices;
    EXPECT_EQ(updateDevices, 2);

    ASSERT_TRUE(emulator.Command("power-cycle 1"));
    // The command's answer and the announcement come in either order.
    std::set<std::string> lines = {emulator.ReadLine(), emulator.ReadLine()};
    EXPECT_EQ(lines, (std::set<std::string>{"OK", "MODE normal firmware=1.0"}));
    emulator.CloseInput();
    EXPECT_EQ(emulator.WaitExit(), 0);
}

// A network printer on its own loopback address with both ports, its
// identification answers given as options and changed on its input.
TEST(EmulatorProcess, AnswersTheIdentificationQueriesOnItsRawPort) {
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.Start({"--tcp", "9100", "--lpr", "9700", "--host", "127.0.0.72",
                                "--pjl-manufacturer", "Corvane", "--pjl-languages", "PCL,PCLXL"}));
    std::string ready = emulator.ReadLine();
    EXPECT_EQ(Field(ready, "tcp"), "127.0.0.72:9100") << ready;
    EXPECT_EQ(Field(ready, "lpr"), "127.0.0.72:9700") << ready;
    TestClient client;
    ASSERT_TRUE(client.ConnectTcp(9100, "127.0.0.72"));
    const std::string query = kUelText + "\r\n@PJL INFO MANUFACTURER\r\n" + kUelText + "\r\n";
    const std::string answer = "@PJL INFO MANUFACTURER\r\n\"Corvane\"\r\n\f";
    ASSERT_TRUE(client.Send(query));
    EXPECT_EQ(client.ReadExactly(answer.size()), answer);
    ASSERT_TRUE(emulator.Command("pjl-manufacturer Glimora"));
    EXPECT_EQ(emulator.ReadLine(), "OK");
    ASSERT_TRUE(emulator.Command("pjl-languages " + std::string(301, 'L')));
    EXPECT_EQ(emulator.ReadLine().rfind("ERROR", 0), 0u);
    ASSERT_TRUE(client.Send(query));
    const std::string changed = "@PJL INFO MANUFACTURER\r\n\"Glimora\"\r\n\f";
    EXPECT_EQ(client.ReadExactly(changed.size()), changed);
    TestClient lpr;
    EXPECT_TRUE(lpr.ConnectTcp(9700, "127.0.0.72"));
    emulator.CloseInput();
    EXPECT_EQ(emulator.WaitExit(), 0);
}

TEST(EmulatorProcess, RefusesBadOptions) {
    for (std::vector<std::string> args : {std::vector<std::string>{},
                                          {"--usb", "USB001", "--com", "0"},
                                          {"--usb", "USB001", "--stale", "1"},
                                          {"--tcp", "99999"},
                                          {"--lpr", "0"},
                                          {"--tcp", "0", "--garble", "noise"},
                                          {"--usb", "USB001", "--serial", "01234567890123456"}}) {
        EmulatorProcess emulator;
        ASSERT_TRUE(emulator.Start(args));
        EXPECT_EQ(emulator.WaitExit(), 2);
    }
    // A folder is no script: refused with a word, before the printer starts.
    const std::string folder = plat::RootPath() + "/scripts";
    std::filesystem::create_directories(folder);
    EmulatorProcess emulator;
    ASSERT_TRUE(emulator.Start({"--usb", "USB007", "--script", folder}, true));
    std::string said = emulator.ReadLine();
    emulator.CloseInput();
    EXPECT_NE(said.find(folder + " is a folder"), std::string::npos) << said;
    EXPECT_EQ(emulator.WaitExit(), 2);
}

// --help (or -h) shows the usage on standard output and ends with 0, wherever it
// stands among the options.
TEST(EmulatorProcess, HelpShowsTheUsage) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--usb", "USB001", "--help"}}) {
        EmulatorProcess emulator;
        ASSERT_TRUE(emulator.Start(args, true));
        EXPECT_EQ(emulator.ReadLine(),
                  "usage: photo-printer-emulator [--root DIR] [--usb PORT [--plug]] [--tcp PORT]")
            << args[0];
        emulator.CloseInput();
        EXPECT_EQ(emulator.WaitExit(), 0) << args[0];
    }
}

}  // namespace
}  // namespace emu
