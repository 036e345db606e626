// The mail server: mails from the suite's SMTP client and from raw exchanges on
// loopback, stored byte for byte under the sender's address, the callback on the
// server's thread, its bounds, and a stop that does not wait for a callback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "PlainMessage.h"
#include "SMTPConnection.h"
#include "TextPatterns.h"
#include "machine/Clock.h"
#include "machine/Paths.h"
#include "postmoor/SmtpServer.h"

namespace fs = std::filesystem;

namespace {

// Has the final backslash that HostFolder leaves out; both must name the same folder.
const char kFolder[] = "C:\\mail\\";

// What the callback saw, and a lock it may be told to wait for.
struct Receipts {
    // Guards names and entered, which the server's thread writes and the test reads.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> names;
    bool entered = false;
    std::mutex* gate = nullptr;  // held by the test to keep the callback waiting

    // Reports its entry before it waits at the gate, and lets go of lock in between; otherwise a
    // test waiting for entered could not see it.
    static void OnReceive(const char* name, void* context) {
        auto* self = static_cast<Receipts*>(context);
        {
            std::lock_guard<std::mutex> hold(self->lock);
            self->entered = true;
        }
        self->arrived.notify_all();
        // The guard lives just for this statement: the gate is passed, not kept.
        if (self->gate) std::lock_guard<std::mutex> wait(*self->gate);
        std::lock_guard<std::mutex> hold(self->lock);
        self->names.push_back(name);
        // Notified with the lock held, so WaitFor cannot return, and the test destroy this object,
        // before the notification is done.
        self->arrived.notify_all();
    }

    // Waits (bounded) until n mails were called back.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, std::chrono::seconds(60), [&] { return names.size() >= n; });
    }
};

std::string HostFolder() { return plat::WindowsToHostPath(u"C:\\mail"); }

// Binary, so that CR LF pairs are compared as stored. A file that is missing reads as "".
std::string ReadMail(const std::string& name) {
    std::ifstream in(fs::path(HostFolder()) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a running server on a free port and an emptied folder. A test that stops the
// server itself sets server_ to 0, so that TearDown does not stop it again.
class MailServer : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(4);
        // Mails left by an earlier test would upset the file count and the test of the full
        // folder.
        fs::remove_all(HostFolder());
        fs::create_directories(HostFolder());
        server_ = SmptStartServer(kFolder, &Receipts::OnReceive, &receipts_, &port_, 0);
        ASSERT_NE(server_, 0u) << GetLastError();
        ASSERT_NE(port_, 0xFFFF);
    }
    void TearDown() override {
        if (server_) {
            EXPECT_EQ(SmtpStopServer(server_), 0u);
        }
        plat::SetClockSpeed(1);
    }

    BOOL Send(CSMTPConnection& connection, const char* from, const char* header, const char* body) {
        PlainMessage message;
        message.SetFrom(CSMTPAddress(from));
        message.AddRecipient(CSMTPAddress("pc@example.test"));
        message.SetID(_T("ID1"));
        message.SetHeader(header);
        message.SetBody(body);
        return message.SendMessage(connection);
    }

    Receipts receipts_;
    WORD port_ = 0xFFFF;
    DWORD server_ = 0;
};

TEST_F(MailServer, StoresEachMailUnderItsSender) {
    CSMTPConnection connection;
    connection.SetTimeout(120000);
    ASSERT_TRUE(connection.Connect(_T("127.0.0.1"), port_));
    // The body is given with its dots already doubled, as they travel: "..dotted" must be stored
    // as ".dotted", and the unfinished "last" gains a CR LF.
    ASSERT_TRUE(Send(connection, "fax@device.test", "Subject: one\r\n\r\n",
                     "first\r\n..dotted\r\n..\r\nlast"));
    ASSERT_TRUE(Send(connection, "fax@device.test", "Subject: two\r\n\r\n", ""));
    EXPECT_TRUE(connection.Disconnect());
    // The server replies before it calls back, so a successful Send does not mean the names are
    // there yet.
    ASSERT_TRUE(receipts_.WaitFor(2));

    std::lock_guard<std::mutex> hold(receipts_.lock);
    for (const std::string& name : receipts_.names)
        EXPECT_TRUE(plat::testing::RegexMatch(name, "0100007f[0-9a-f_]+\\.eml")) << name;
    // Both mails came over one connection, whose single thread calls back in order: names[0] is
    // the first mail.
    EXPECT_NE(receipts_.names[0], receipts_.names[1]);
    // The server takes off the dot the client doubled; a line of two dots was one.
    EXPECT_EQ(ReadMail(receipts_.names[0]),
              "Subject: one\r\n\r\nfirst\r\n.dotted\r\n.\r\nlast\r\n");
    EXPECT_EQ(ReadMail(receipts_.names[1]), "Subject: two\r\n\r\n\r\n");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(HostFolder())) {
        // Also shows that no ".part" file is left behind.
        EXPECT_EQ(entry.path().extension(), ".eml");
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

TEST_F(MailServer, AnswersWhereItListens) {
    CStringA address;
    int port = 0;
    ASSERT_TRUE(SmtpGetSockName(server_, address, port));
    // The server binds to every local address, which reads back as 0.0.0.0.
    EXPECT_EQ(std::string(address.GetString()), "0.0.0.0");
    EXPECT_EQ(port, port_);

    // The port is taken while the server runs.
    WORD second = 0xFFFF;
    EXPECT_EQ(SmptStartServer(kFolder, &Receipts::OnReceive, &receipts_, &second, port_), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAEADDRINUSE));
    // A failed start leaves the caller's port variable alone.
    EXPECT_EQ(second, 0xFFFF);
    EXPECT_EQ(SmptStartServer("C:\\no such folder\\", &Receipts::OnReceive, &receipts_, nullptr, 0),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(SmtpStopServer(server_ + 1000), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SmtpGetSockName(server_ + 1000, address, port));
}

TEST_F(MailServer, RefusesMailWhileTheFolderIsFull) {
    // The files are empty, so it is the bound on the number of mails that is reached, not the one
    // on bytes.
    for (size_t i = 0; i < postmoor::kMaxStoredMails; ++i)
        std::ofstream(fs::path(HostFolder()) / ("00000000_" + std::to_string(i) + ".eml"));
    CSMTPConnection connection;
    connection.SetTimeout(120000);
    ASSERT_TRUE(connection.Connect(_T("127.0.0.1"), port_));
    EXPECT_FALSE(Send(connection, "fax@device.test", "Subject: full\r\n\r\n", "text"));
    // The refusal comes at MAIL FROM, and the connection stays usable for the second attempt.
    EXPECT_EQ(connection.GetLastCommandResponseCode(), 452);

    // Leaves 999 mails, one below the bound, so the next is accepted.
    fs::remove(fs::path(HostFolder()) / "00000000_0.eml");
    EXPECT_TRUE(Send(connection, "fax@device.test", "Subject: room\r\n\r\n", "text"));
    EXPECT_TRUE(connection.Disconnect());
    // The stop in TearDown does not wait for a callback, so the test does, before receipts_ goes
    // away.
    ASSERT_TRUE(receipts_.WaitFor(1));
}

TEST_F(MailServer, StopDoesNotWaitForACallback) {
    std::mutex gate;
    // Taken before the mail is sent, so that the callback is sure to find the gate closed.
    std::unique_lock<std::mutex> holding(gate);
    receipts_.gate = &gate;
    CSMTPConnection connection;
    connection.SetTimeout(120000);
    ASSERT_TRUE(connection.Connect(_T("127.0.0.1"), port_));
    // Succeeds although the callback is about to block, because the reply is sent first.
    ASSERT_TRUE(Send(connection, "fax@device.test", "Subject: one\r\n\r\n", "text"));
    {
        std::unique_lock<std::mutex> hold(receipts_.lock);
        // A stop that came before the callback had begun would skip it, and the last WaitFor would
        // fail.
        ASSERT_TRUE(receipts_.arrived.wait_for(hold, std::chrono::seconds(60),
                                               [&] { return receipts_.entered; }));
    }
    // The callback waits for the gate this thread holds: the stop must not wait.
    EXPECT_EQ(SmtpStopServer(server_), 0u);
    server_ = 0;
    holding.unlock();
    // The callback still uses gate and receipts_, so it must finish before either is destroyed.
    ASSERT_TRUE(receipts_.WaitFor(1));

    CSMTPConnection after;
    after.SetTimeout(2000);
    // The stop has closed the listener, even though a callback was still running then.
    EXPECT_FALSE(after.Connect(_T("127.0.0.1"), port_));
}

// A raw exchange from another loopback address, one line at a time.
class RawClient {
public:
    explicit RawClient(int port, const char* from = "127.0.0.5") {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        s_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = inet_addr(from);
        bind(s_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<USHORT>(port));
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        DWORD timeout = 240000;
        setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                   sizeof timeout);
        // A constructor has no result to return, so the outcome is kept for the test to assert.
        connected_ = connect(s_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawClient() {
        closesocket(s_);
        WSACleanup();
    }
    bool Connected() const { return connected_; }

    void Write(const std::string& text) {
        size_t sent = 0;
        while (sent < text.size()) {
            int n = send(s_, text.data() + sent, static_cast<int>(text.size() - sent), 0);
            if (n <= 0) return;
            sent += n;
        }
    }
    // The next reply, all its lines, without the last CR LF; "" when the server closed.
    std::string Reply() {
        std::string reply;
        for (;;) {
            size_t end = input_.find("\r\n");
            if (end == std::string::npos) {
                char buffer[1024];
                int n = recv(s_, buffer, sizeof buffer, 0);
                if (n <= 0) return reply;
                input_.append(buffer, n);
                continue;
            }
            std::string line = input_.substr(0, end);
            input_.erase(0, end + 2);
            reply += reply.empty() ? line : "\r\n" + line;
            // A hyphen in the fourth place means more lines follow: "250-Postmoor" reads on, "250
            // SIZE 33554432" ends the reply. What came after it stays in input_ for the next call.
            if (line.size() < 4 || line[3] != '-') return reply;
        }
    }
    std::string Ask(const std::string& command) {
        Write(command + "\r\n");
        return Reply();
    }

private:
    SOCKET s_ = INVALID_SOCKET;
    bool connected_ = false;
    std::string input_;
};

// Runs one connection through commands in and out of order, then past the bounds on recipients,
// mail size and line length. The order matters: the overlong line comes last because it ends the
// connection.
TEST_F(MailServer, HoldsTheDialogueWithinItsBounds) {
    RawClient client(port_);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Reply().substr(0, 4), "220 ");
    // The steps build on each other. RSET drops the mail, so the RCPT after it gets 503 until a
    // new MAIL; the lower-case commands must work like the others. The last step is a whole mail
    // in one write, and Ask adds the CR LF behind its final dot.
    struct Step {
        std::string command;
        std::string replyCode;
    } steps[] = {
        {"RCPT TO:<pc@example.test>", "503"},
        {"DATA", "503"},
        {"EHLO device", "250"},
        {"VRFY someone", "502"},
        {"MAIL FROM:<fax@device.test>", "250"},
        {"DATA", "503"},
        {"RCPT TO:<pc@example.test>", "250"},
        {"RSET", "250"},
        {"RCPT TO:<pc@example.test>", "503"},
        {"mail from:<fax@device.test>", "250"},
        {"rcpt to:<pc@example.test>", "250"},
        {"NOOP", "250"},
        {"DATA", "354"},
        {"Subject: raw\r\n\r\n..one\r\n.", "250"},
    };
    for (const Step& step : steps)
        EXPECT_EQ(client.Ask(step.command).substr(0, 3), step.replyCode) << step.command;
    // Sends 101 recipients: those with i from 0 to 99 are accepted, the one with i = 100 is
    // refused. The mail itself stays open, so DATA still gets 354 below.
    for (size_t i = 0; i <= postmoor::kMaxRecipients; ++i) {
        if (i == 0) {
            EXPECT_EQ(client.Ask("MAIL FROM:<fax@device.test>").substr(0, 3), "250");
        }
        EXPECT_EQ(client.Ask("RCPT TO:<pc@example.test>").substr(0, 3),
                  i < postmoor::kMaxRecipients ? "250" : "452");
    }
    // A mail past the bound is read to its end and refused; the connection goes on.
    EXPECT_EQ(client.Ask("DATA").substr(0, 3), "354");
    const std::string line(1000, 'm');
    std::string text;
    // At 1002 bytes a line this makes 33488 lines, or 33554976 bytes, 544 more than the bound of
    // 33554432.
    for (size_t sent = 0; sent <= postmoor::kMaxMailBytes; sent += line.size() + 2)
        text += line + "\r\n";
    // The server sends nothing while it reads the text, so everything can be written before a
    // reply is read.
    client.Write(text);
    EXPECT_EQ(client.Ask(".").substr(0, 3), "552");
    // A line past the bound ends the connection.
    EXPECT_EQ(client.Ask(std::string(postmoor::kMaxLine + 1, 'x')).substr(0, 3), "500");
    // An empty reply means the server has closed the connection.
    EXPECT_EQ(client.Reply(), "");

    ASSERT_TRUE(receipts_.WaitFor(1));
    std::lock_guard<std::mutex> hold(receipts_.lock);
    // The connection's thread is past its last command, so a callback for the oversized mail would
    // have been counted by now.
    ASSERT_EQ(receipts_.names.size(), 1u);
    EXPECT_TRUE(plat::testing::RegexMatch(receipts_.names[0], "0500007f[0-9a-f_]+\\.eml"));
    EXPECT_EQ(ReadMail(receipts_.names[0]), "Subject: raw\r\n\r\n.one\r\n");
}

}  // namespace
