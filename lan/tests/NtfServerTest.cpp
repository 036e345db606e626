// The registrations' mail server and its receipt callback: a receipt for a file
// named after a device's address reaches only that device's registration, and
// closing the last registration under the list's lock returns while a receipt
// waits for that lock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "ConnectionList.h"
#include "MailTestSupport.h"
#include "NtfConnection.h"
#include "Postmoor.h"
#include "Utility.h"
#include "XmlTemplates.h"
#include "machine/DebugSink.h"
#include "machine/Paths.h"

namespace {

using Event = mailtest::TestEvent;

class NtfServer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(mailtest::UseFreeSmtpPort());
        char name[MAX_PATH] = {};
        ASSERT_NE(0u, GetModuleFileNameA(NettroveResourceModule(), name, MAX_PATH));
        std::string folder = name;
        folder.erase(folder.rfind('\\'));
        std::filesystem::create_directories(
            plat::WindowsToHostPath(std::u16string(folder.begin(), folder.end())));
    }
};

// Sends one mail from 127.0.0.1 to the port; true once the server took it.
bool MailFromLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    const std::string script =
        "HELO d\r\nMAIL FROM:<d@lan>\r\nRCPT TO:<p@lan>\r\nDATA\r\nSubject: x\r\n\r\nhi\r\n.\r\n";
    ok = ok && send(fd, script.data(), script.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(script.size());
    // Replies: greeting, HELO, MAIL, RCPT, DATA, and the mail's own.
    std::string replies;
    char buffer[512];
    while (ok && replies.find("Mail stored") == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) ok = false;
        if (n > 0) replies.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

int ServerPort() {
    CString address;
    int port = 0;
    const CPostmoor* server = CNtfConnection2::GetServer();
    return server && server->GetSockName(address, port) ? port : -1;
}

}  // namespace

TEST_F(NtfServer, AReceiptSetsTheEventOfTheSendersRegistrationOnly) {
    CConnectionList list;
    Event mine, other;
    list.Add(new CNtfConnection2(&list, "192.168.0.10", mine.get()));
    list.Add(new CNtfConnection2(&list, "192.168.0.1", other.get()));
    struct Case {
        const char* file;
        bool sets;
    };
    const Case cases[] = {
        {"0a00a8c0_12_3.eml", true},                             // 192.168.0.10
        {"0A00A8C0x.eml", true},     {"0a00a8c1_1.eml", false},  // 193.168.0.10
        {"0a00a8", false},                                       // too short to name an address
        {"zz00a8c0_1.eml", false},   {"", false},
    };
    for (const Case& c : cases) {
        ResetEvent(mine.get());
        CNtfConnection2::OnSmtpReceive(c.file, &list);
        EXPECT_EQ(c.sets, mine.IsSet()) << c.file;
        EXPECT_FALSE(other.IsSet()) << c.file;
    }
    list.RemoveAll();
    EXPECT_EQ(nullptr, CNtfConnection2::GetServer());
}

TEST_F(NtfServer, ClosingTheLastUnderTheListLockDoesNotWaitForAReceiptWaitingForIt) {
    CConnectionList list;
    Event event;
    auto* connection = new CNtfConnection2(&list, "127.0.0.1", event.get());
    list.Add(connection);
    const int port = ServerPort();
    ASSERT_GT(port, 0);

    plat::DebugCapture capture;
    auto closed = std::async(std::launch::async, [&] {
        // The walk holds the list's lock, as a removal does.
        list.ApplyAll([&](CConnection&) {
            if (!MailFromLoopback(port)) return;
            // The receipt traces before it asks for the list: wait for that line.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (capture.Text().find("::OnSmtpReceive() : 127.0.0.1") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            connection->Close();
        });
    });
    ASSERT_EQ(std::future_status::ready, closed.wait_for(std::chrono::seconds(60)));
    EXPECT_EQ(nullptr, CNtfConnection2::GetServer());
    // With the lock free, the waiting receipt goes through and ends.
    CNtfConnection2::WaitForReceipts();
    EXPECT_TRUE(event.IsSet());
    list.RemoveAll();
}
