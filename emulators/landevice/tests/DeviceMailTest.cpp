// The emulated device's mail over real loopback sockets: its reports as its mailbox
// receives them, the mailbox's scripted answers, and the bounds on a sender.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "DeviceMail.h"

namespace {

constexpr char kDevice[] = "127.0.0.3";

class LanDeviceMail : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Port 0 leaves the choice of a free port to the system, so the tests must ask
        // mailbox_.Port() for it.
        ASSERT_TRUE(mailbox_.Start("127.0.0.1", 0, &error)) << error;
    }

    emu::DeviceMailbox mailbox_;
};

// Everything a raw sender hears until the mailbox lets it go.
std::string HeardUntilClosed(int port, const std::string& say) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string heard;
    // A failed connect leaves the result empty, which then fails the caller's comparison with the
    // greeting.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        // The mailbox may hang up while bytes are still going out. Without MSG_NOSIGNAL that would
        // raise SIGPIPE and end the whole test program.
        send(fd, say.data(), say.size(), MSG_NOSIGNAL);
        char buffer[512];
        // Ends on an orderly close (0) as well as on an error such as a reset (-1). There is no
        // timeout, so the mailbox has to let go for this to return.
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
            heard.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return heard;
}

}  // namespace

TEST_F(LanDeviceMail, AReportArrivesWordForWordFromTheDevicesOwnAddress) {
    emu::DeviceReport report;
    report.from = "fax@device.lan";
    report.to = "box@pc.lan";
    // Mixes bare and full line ends, lines that begin with dots, and a last line without an end.
    // SMTP ends a mail with a lone dot, so leading dots must be doubled on the wire and restored
    // by the receiver.
    report.mail = "X-WexType: crfax\nSubject: a\r\n\r\n.hidden\n..two\nend";
    std::string error;
    ASSERT_EQ(250, emu::MailReport(kDevice, mailbox_.Port(), report, 60000, &error)) << error;
    const std::vector<emu::ReceivedMail> mails = mailbox_.WaitForMails(1, 60000);
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ(kDevice, mails[0].peer);
    EXPECT_EQ("fax@device.lan", mails[0].from);
    EXPECT_EQ("box@pc.lan", mails[0].to);
    EXPECT_EQ("X-WexType: crfax\r\nSubject: a\r\n\r\n.hidden\r\n..two\r\nend\r\n", mails[0].mail);
}

TEST_F(LanDeviceMail, TheMailboxAnswersAsItIsScripted) {
    struct Case {
        emu::MailboxMode mode;
        int code;  // the sender's result
        size_t kept;
    };
    // The cases share one mailbox, and the accepting one comes last, so nothing has been kept
    // while the others check for zero mails.
    const Case cases[] = {{emu::MailboxMode::kSaturated, 421, 0},
                          {emu::MailboxMode::kRefuse, 550, 0},
                          {emu::MailboxMode::kSilent, -1, 0},
                          {emu::MailboxMode::kAccept, 250, 1}};
    emu::DeviceReport report;
    report.mail = "Subject: s\r\n\r\nbody";
    for (const Case& c : cases) {
        mailbox_.SetMode(c.mode);
        std::string error;
        // The silent device is waited for only briefly.
        const int timeout = c.mode == emu::MailboxMode::kSilent ? 300 : 60000;
        EXPECT_EQ(c.code, emu::MailReport(kDevice, mailbox_.Port(), report, timeout, &error))
            << static_cast<int>(c.mode);
        // Only a result without a reply code carries an error text: 421 and 550 are answers from
        // the server and leave it empty.
        EXPECT_EQ(c.code < 0, !error.empty()) << error;
        EXPECT_EQ(c.kept, mailbox_.WaitForMails(c.kept, 60000).size()) << static_cast<int>(c.mode);
    }
}

TEST_F(LanDeviceMail, ASenderPastTheBoundsIsLetGoAndTheNextIsServed) {
    // The line is never ended, so the mailbox cannot wait for a line end before it answers.
    const std::string longLine(emu::DeviceMailbox::kMaxLine + 10, 'x');
    EXPECT_EQ("220 device ready\r\n500 line too long or idle\r\n",
              HeardUntilClosed(mailbox_.Port(), "HELO " + longLine));
    std::string huge = "HELO d\r\nMAIL FROM:<a@b>\r\nRCPT TO:<c@d>\r\nDATA\r\n";
    // Each line is 64 bytes with its CRLF. The commands before them take 46 bytes, so the mail
    // itself runs at least 954 bytes past kMaxMail, and no lone dot ever ends it.
    const std::string line(62, 'y');
    while (huge.size() < emu::DeviceMailbox::kMaxMail + 1000) huge += line + "\r\n";
    EXPECT_EQ(
        "220 device ready\r\n250 device\r\n250 ok\r\n250 ok\r\n354 end with a lone dot\r\n"
        "552 mail too large\r\n",
        HeardUntilClosed(mailbox_.Port(), huge));
    emu::DeviceReport report;
    report.mail = "Subject: after\r\n\r\nbody";
    std::string error;
    EXPECT_EQ(250, emu::MailReport(kDevice, mailbox_.Port(), report, 60000, &error)) << error;
    // Exactly one mail: neither of the senders cut off above left anything behind.
    EXPECT_EQ(1u, mailbox_.WaitForMails(1, 60000).size());
}
