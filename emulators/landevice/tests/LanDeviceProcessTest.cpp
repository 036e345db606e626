// The emulator program as its own process: scripted by its arguments, serving on
// its loopback address with its port recorded in the machine root, answering
// discovery on the emulated LAN, mailing its report to its host's mail port and
// answering pushed mail as scripted, and stopped by the end of its standard input;
// and the device in a test's process, stopped at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DeviceMail.h"
#include "ChildProcess.h"
#include "LanDevice.h"
#include "LanPortRecord.h"

// Sets "SMTPPort" under HKLM\\key in the test's machine root, which the device's
// process shares.
void SetHostMailPort(const char* key, unsigned port);
void DeleteHostMailKey(const char* key);

namespace {

// The emulator program as a second process, talked to through its standard input and
// output.
class DeviceProcess : public plat::testing::PipedProgram {
public:
    // With errorsToo, the child's standard error joins its output.
    bool Start(std::vector<std::string> args, bool errorsToo = false) {
        return PipedProgram::Start("lan-device-emulator", std::move(args), errorsToo);
    }
};

// A loopback port bound and not listening: no one else takes it while it is held,
// and a connection to it is refused.
class ClosedPort {
public:
    explicit ClosedPort(int port = 0) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
        socklen_t length = sizeof at;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return;
        port_ = ntohs(at.sin_port);
    }
    ~ClosedPort() {
        if (fd_ >= 0) close(fd_);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port_ = 0;
};

TEST(LanDeviceProcess, ServesItsScriptOnARecordedPortUntilItsInputEnds) {
    const std::string address = "127.0.0.24";
    const std::string page = (std::filesystem::temp_directory_path() /
                              ("landevice-" + std::to_string(getpid()) + ".xml"))
                                 .string();
    const std::string xml = "<?xml version=\"1.0\"?>\r\n<Status><Power>On</Power></Status>";
    std::ofstream(page, std::ios::binary) << xml;

    DeviceProcess device;
    ASSERT_TRUE(device.Start({"--address", address, "--port", "0", "--page", "/status.xml=" + page,
                              "--status", "/busy.xml=503"}));
    std::string ready = device.ReadLine();
    const std::string prefix = "listening " + address + " ";
    ASSERT_EQ(ready.rfind(prefix, 0), 0u) << ready;
    const int port = std::stoi(ready.substr(prefix.size()));
    EXPECT_EQ(plat::ReadLanPortRecord(address), port);

    httplib::Client client(address, port);
    auto status = client.Get("/status.xml");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
    EXPECT_EQ(status->body, xml);
    auto busy = client.Get("/busy.xml");
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    auto put = client.Put("/setting.xml", "<Sleep>5</Sleep>", "text/xml");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    auto back = client.Get("/setting.xml");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, "<Sleep>5</Sleep>");

    device.CloseInput();
    EXPECT_EQ(device.WaitExit(), 0);
    EXPECT_EQ(plat::ReadLanPortRecord(address), 0);
    std::filesystem::remove(page);
}

TEST(LanDeviceProcess, AnswersHelloOnItsAddressUntilItsInputEnds) {
    const std::string address = "127.0.0.26";
    DeviceProcess device;
    ASSERT_TRUE(device.Start(
        {"--address", address, "--port", "0", "--network", "192.168.9.0", "--mnemo", "Lobby"}));
    ASSERT_EQ(device.ReadLine().rfind("listening " + address + " ", 0), 0u);
    ASSERT_EQ(device.ReadLine(), "answering " + address + " 1001");

    int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(1001);
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const char hello[20] = {1, 3, ' ', ' ', 'P', 'C'};
    ASSERT_EQ(sendto(peer, hello, sizeof hello, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              20);
    pollfd ready{peer, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 10000), 1);
    char answer[128] = {};
    ASSERT_EQ(recv(peer, answer, sizeof answer, 0), 84);
    EXPECT_EQ(std::string(answer + 31), "Lobby");
    close(peer);

    device.CloseInput();
    EXPECT_EQ(device.WaitExit(), 0);
}

TEST(LanDeviceProcess, MailsItsReportToItsHostsPortAndAnswersPushedMailAsScripted) {
    const std::string address = "127.0.0.27";
    const std::string report = (std::filesystem::temp_directory_path() /
                                ("landevice-" + std::to_string(getpid()) + ".eml"))
                                   .string();
    std::ofstream(report, std::ios::binary) << "X-WexType: crfax\r\n\r\n.done";
    emu::DeviceMailbox host;
    std::string error;
    ASSERT_TRUE(host.Start("127.0.0.1", 0, &error)) << error;
    SetHostMailPort("SOFTWARE\\Device Host Process", static_cast<unsigned>(host.Port()));

    DeviceProcess device;
    ASSERT_TRUE(device.Start({"--address", address, "--port", "0", "--mailbox", "0",
                              "--mailbox-mode", "saturated", "--report", report, "--host-key",
                              "SOFTWARE\\Device Host Process"}));
    ASSERT_EQ(device.ReadLine().rfind("listening " + address + " ", 0), 0u);
    const std::string mailbox = device.ReadLine();
    const std::string prefix = "mailbox " + address + " ";
    ASSERT_EQ(mailbox.rfind(prefix, 0), 0u) << mailbox;
    EXPECT_EQ(device.ReadLine(), "report mailed: 250");
    const std::vector<emu::ReceivedMail> mails = host.WaitForMails(1, 60000);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].peer, address);
    EXPECT_EQ(mails[0].mail, "X-WexType: crfax\r\n\r\n.done\r\n");

    emu::DeviceReport pushed;
    pushed.mail = "Subject: to the device\r\n\r\nbody";
    // Mail pushed to the device's own port, from the host: the busy device's answer.
    EXPECT_EQ(emu::MailReport("127.0.0.1", std::stoi(mailbox.substr(prefix.size())), pushed, 60000,
                              &error, address),
              421)
        << error;
    device.CloseInput();
    EXPECT_EQ(device.ReadLine(), "");
    EXPECT_EQ(device.WaitExit(), 0);
    std::filesystem::remove(report);
}

// A report that no mail server takes is said with its cause, and the device ends
// with 1: nothing listens on the host's port, or on the default port of a key
// without "SMTPPort" (the README's placeholder key), or the server refuses it.
TEST(LanDeviceProcess, SaysWhyItsReportWasNotMailedAndEnds) {
    const std::string address = "127.0.0.28";
    const std::string report = (std::filesystem::temp_directory_path() /
                                ("landevice-" + std::to_string(getpid()) + "-refused.eml"))
                                   .string();
    std::ofstream(report, std::ios::binary) << "X-WexType: crfax\r\n\r\nrefused";
    ClosedPort closed, standard(26);
    ASSERT_NE(closed.Port(), 0);
    ASSERT_EQ(standard.Port(), 26);
    emu::DeviceMailbox refusing;
    refusing.SetMode(emu::MailboxMode::kRefuse);
    std::string error;
    ASSERT_TRUE(refusing.Start("127.0.0.1", 0, &error)) << error;
    const char kClosedKey[] = "SOFTWARE\\Device Host Closed";
    const char kRefusingKey[] = "SOFTWARE\\Device Host Refusing";
    SetHostMailPort(kClosedKey, static_cast<unsigned>(closed.Port()));
    SetHostMailPort(kRefusingKey, static_cast<unsigned>(refusing.Port()));
    const struct {
        std::string key;
        std::string why;
    } cases[] = {
        {kClosedKey, "cannot reach the mail server on port " + std::to_string(closed.Port())},
        {"SOFTWARE\\<product>",
         "cannot reach the mail server on port 26 (HKLM\\SOFTWARE\\<product> holds no "
         "\"SMTPPort\"; 26 is the default)"},
        {kRefusingKey,
         "the mail server on port " + std::to_string(refusing.Port()) + " answered 550"},
    };
    for (const auto& c : cases) {
        DeviceProcess device;
        ASSERT_TRUE(device.Start(
            {"--address", address, "--port", "0", "--report", report, "--host-key", c.key}, true));
        EXPECT_EQ(device.ReadLine().rfind("listening " + address + " ", 0), 0u) << c.key;
        EXPECT_EQ(device.ReadLine(), "lan-device-emulator: report not mailed: " + c.why);
        device.CloseInput();
        EXPECT_EQ(device.WaitExit(), 1) << c.key;
    }
    EXPECT_TRUE(refusing.WaitForMails(0, 0).empty());
    DeleteHostMailKey(kClosedKey);
    DeleteHostMailKey(kRefusingKey);
    std::filesystem::remove(report);
}

TEST(LanDeviceProcess, RefusesAnUnknownOption) {
    DeviceProcess device;
    ASSERT_TRUE(device.Start({"--colour", "blue"}));
    EXPECT_EQ(device.ReadLine(), "");
    EXPECT_EQ(device.WaitExit(), 2);
}

}  // namespace

TEST(LanDeviceInProcess, StopsAtOnceEvenRightAfterItStarted) {
    // A device stopped before its server thread listened used to wait for a
    // connection for ever; each round must end.
    for (int round = 0; round < 20; ++round) {
        emu::LanDevice device(emu::LanDeviceConfig{"127.0.0.25", 0});
        std::string error;
        ASSERT_TRUE(device.Start(&error)) << error;
        EXPECT_EQ(plat::ReadLanPortRecord("127.0.0.25"), device.Port());
        device.Stop();
        EXPECT_EQ(plat::ReadLanPortRecord("127.0.0.25"), 0);
    }
}
