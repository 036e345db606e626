// The SMTP client: base64, addresses and recipient lists, the dialogue with a
// scripted server on loopback, and mail transactions with a real server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MailServerProcess.h"
#include "MailTestSupport.h"
#include "PlainMessage.h"
#include "SMTPAttachment.h"
#include "SMTPConnection.h"
#include "SMTPMessage.h"
#include "ScriptedMailPeer.h"

using mailtest::Hear;
using mailtest::MailServerProcess;
using mailtest::Narrow;
using mailtest::PeerStep;
using mailtest::Say;
using mailtest::ScriptedMailPeer;

namespace {

// The encoder's own operations, reached from a test.
struct Encoder : CSMTPAttachment {
    std::string Encode(const std::string& in) {
        int size = Base64BufferSize(static_cast<int>(in.size()));
        // The buffer is filled with a byte that is not zero and the length starts at -1, so the
        // checks below prove that the encoder wrote both the terminator and the length.
        std::string out(size, '\x7f');
        int length = -1;
        EXPECT_TRUE(
            EncodeBase64(in.data(), static_cast<int>(in.size()), out.data(), size, &length));
        EXPECT_LT(length, size);
        EXPECT_EQ(out[length], '\0');
        return out.substr(0, length);
    }
};

std::string Repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// 57 bytes make 19 groups of 3 and so 19 * 4 = 76 characters, one full line. Each full line gets a
// line break, and what is left gets one more even when it is empty: no bytes give one break, 57
// bytes end in two, and 58 put "YQ==" for the last byte on a line of its own.
TEST(Base64, EncodesInLinesOfSeventySix) {
    const std::string line = Repeat("YWFh", 19);
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", "\r\n"},
        {"f", "Zg==\r\n"},
        {"fo", "Zm8=\r\n"},
        {"foo", "Zm9v\r\n"},
        {"foobar", "Zm9vYmFy\r\n"},
        {std::string("\x00\xff\xfe\x80", 4), "AP/+gA==\r\n"},
        {std::string(57, 'a'), line + "\r\n\r\n"},
        {std::string(58, 'a'), line + "\r\nYQ==\r\n"},
        {std::string(114, 'a'), line + "\r\n" + line + "\r\n\r\n"},
        {std::string(116, 'a'), line + "\r\n" + line + "\r\nYWE=\r\n"},
    };
    Encoder encoder;
    for (const Case& c : cases) EXPECT_EQ(encoder.Encode(c.in), c.out) << c.in.size() << " bytes";
}

TEST(Base64, AttachesAFileByItsName) {
    std::string content;
    // Steps of 7 wrap around at 256, and as 7 shares no factor with 256, the first 256 of the 300
    // bytes take every value once.
    for (int i = 0; i < 300; ++i) content += static_cast<char>(i * 7);
    mailtest::WriteFileBytes(_T("C:\\report.bin"), content);
    CSMTPAttachment attachment;
    ASSERT_TRUE(attachment.Attach(_T("C:\\report.bin")));
    EXPECT_EQ(Narrow(attachment.GetFilename()), "report.bin");
    EXPECT_STREQ(attachment.GetFilenameA(), "report.bin");
    EXPECT_STREQ(attachment.GetTitle(), "report.bin");
    Encoder encoder;
    // Compared with the encoder that the test above checks against fixed texts, so this covers the
    // reading of the file and the reported size.
    EXPECT_EQ(std::string(attachment.GetEncodedBuffer(), attachment.GetEncodedSize()),
              encoder.Encode(content));

    attachment.SetTitle("Report of the day.bin");
    EXPECT_STREQ(attachment.GetTitle(), "Report of the day.bin");
    EXPECT_FALSE(attachment.Attach(_T("C:\\missing.bin")));
    // A failed Attach() does not keep the file attached before: its encoded buffer is gone.
    EXPECT_EQ(attachment.GetEncodedBuffer(), nullptr);
}

// Text without angle brackets is an address as a whole. With brackets, the address is what stands
// between them and the name what stands before, each trimmed of spaces, tabs and line ends. An
// opening bracket without a closing one after it is an error, even if a closing one stands
// earlier.
TEST(MailAddress, SplitsNameAndAddress) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        const char* name;
    } cases[] = {
        {"Front desk <desk@example.test>", true, "desk@example.test", "Front desk"},
        {"<desk@example.test>", true, "desk@example.test", ""},
        {" \t desk@example.test \r\n", true, "desk@example.test", ""},
        {"  Front desk\t< desk@example.test >  ", true, "desk@example.test", "Front desk"},
        {"Front desk <desk@example.test", false, "", ""},
        {"Front desk >desk@example.test<", false, "", ""},
    };
    for (const Case& c : cases) {
        Strovel::CStringA address, name;
        EXPECT_EQ(CSMTPMessage::GetEmailAddressAndFriendlyName(c.text, address, name), c.ok)
            << c.text;
        if (!c.ok) continue;
        EXPECT_STREQ(address, c.address) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
    }
    EXPECT_STREQ(CSMTPAddress("Front desk", "desk@example.test").GetRegularFormat(),
                 "Front desk <desk@example.test>");
    // Without a name the address stands bare, with no angle brackets.
    EXPECT_STREQ(CSMTPAddress("desk@example.test").GetRegularFormat(), "desk@example.test");
}

TEST(MailRecipients, KeepListsByType) {
    PlainMessage message;
    // Comma and semicolon both separate, and the empty piece between two commas is skipped: four
    // pieces, three recipients.
    EXPECT_TRUE(message.AddMultipleRecipients("a@example.test; B <b@example.test>,,c@example.test",
                                              CSMTPMessage::TO));
    ASSERT_EQ(message.GetNumberOfRecipients(CSMTPMessage::TO), 3);
    EXPECT_STREQ(message.GetRecipient(1, CSMTPMessage::TO).GetRegularFormat(),
                 "B <b@example.test>");
    EXPECT_STREQ(message.GetRecipient(2, CSMTPMessage::TO).m_sEmailAddress, "c@example.test");

    SetLastError(0);
    EXPECT_FALSE(
        message.AddMultipleRecipients("d@example.test,E <e@example.test", CSMTPMessage::CC));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(message.GetNumberOfRecipients(CSMTPMessage::CC), 1);

    // A type that stands for none of the lists is refused through the results: adding gives -1,
    // counting 0, reading an empty address, and removing leaves the other lists as they are.
    const auto other = static_cast<CSMTPMessage::RECIPIENT_TYPE>(3);
    EXPECT_EQ(message.AddRecipient(CSMTPAddress("x@example.test"), other), -1);
    EXPECT_EQ(message.GetNumberOfRecipients(other), 0);
    EXPECT_TRUE(message.GetRecipient(0, other).m_sEmailAddress.IsEmpty());
    EXPECT_EQ(message.AddRecipient(CSMTPAddress("y@example.test"), CSMTPMessage::BCC), 0);
    EXPECT_EQ(message.AddRecipient(CSMTPAddress("z@example.test"), CSMTPMessage::BCC), 1);
    message.RemoveRecipient(0, CSMTPMessage::BCC);
    message.RemoveRecipient(0, other);
    ASSERT_EQ(message.GetNumberOfRecipients(CSMTPMessage::BCC), 1);
    EXPECT_STREQ(message.GetRecipient(0, CSMTPMessage::BCC).m_sEmailAddress, "z@example.test");

    // A line break in an address would let it end the command and start another.
    SetLastError(0);
    EXPECT_EQ(message.AddRecipient(CSMTPAddress("v@example.test>\r\nRCPT TO:<w@example.test"),
                                   CSMTPMessage::TO),
              -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_FALSE(message.AddMultipleRecipients("Na\nme <v@example.test>", CSMTPMessage::TO));
    EXPECT_EQ(message.GetNumberOfRecipients(CSMTPMessage::TO), 3);

    EXPECT_STREQ(message.m_sXMailer, "CSMTPConnection v1.3");
    // An identifier is cut at 20 characters: of these 25 the last five are dropped.
    message.SetID(_T("0123456789abcdefghijKLMNO"));
    EXPECT_EQ(Narrow(message.GetID()), "0123456789abcdefghij");
    message.SetID(_T("short"));
    EXPECT_EQ(Narrow(message.GetID()), "short");
}

using Script = std::vector<PeerStep>;

// The greeting and EHLO of a server that accepts.
Script Welcome() { return {Say("220 peer ready\r\n"), Hear(), Say("250 peer\r\n")}; }

Script Join(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct DialogueCase {
    const char* name;
    Script script;
    DWORD timeout;
    BOOL connects;
    BOOL quitsWith221;  // Disconnect with waiting, after a connection that stands
    DWORD error;        // the last error of a connection that fails
    // The code held when the case ends: that of the answer to QUIT after a successful connection,
    // otherwise that of the failed one, or 0 when no complete reply with a code arrived.
    int code;
    // Compared only when the connection fails or QUIT is answered wrongly; in the other rows it
    // stays empty and unread.
    std::string response;
    std::vector<std::string> heard;  // "EHLO" stands for EHLO with the host name
};

class Dialogue : public mailtest::MailTest {};

TEST_F(Dialogue, ConnectsReadsRepliesAndQuits) {
    const std::string longText(700, 'x');
    // TCP keeps no message borders, so the rows cut replies in various places. A multi-line reply
    // ends with the line that has a space after its code: "250-SIZE 1000" goes on, "250 HELP" ends
    // it. The response text loses its last line break but keeps the inner ones. A reply that never
    // ends is cut off at MAX_REPLY_SIZE, with 4096 bytes more on offer. The two rows that run into
    // the timeout use a shorter one.
    const DialogueCase cases[] = {
        {"welcome",
         Join(Welcome(), {Hear(), Say("221 bye\r\n")}),
         10000,
         TRUE,
         TRUE,
         0,
         221,
         "",
         {"EHLO", "QUIT"}},
        {"greeting in two segments",
         {Say("220 peer"), Say(" ready\r\n"), Hear(), Say("250 peer\r\n"), Hear(),
          Say("221 bye\r\n")},
         10000,
         TRUE,
         TRUE,
         0,
         221,
         "",
         {"EHLO", "QUIT"}},
        {"busy",
         {Say("421 saturation\r\n")},
         10000,
         FALSE,
         FALSE,
         WSAEPROTONOSUPPORT,
         421,
         "421 saturation",
         {"QUIT"}},
        {"multi-line EHLO in one segment",
         {Say("220 peer\r\n"), Hear(), Say("250-peer\r\n250-SIZE 1000\r\n250 HELP\r\n"), Hear(),
          Say("221 bye\r\n")},
         10000,
         TRUE,
         TRUE,
         0,
         221,
         "",
         {"EHLO", "QUIT"}},
        {"multi-line EHLO in segments",
         {Say("220 peer\r\n"), Hear(), Say("250-peer\r\n"), Say("250-SIZE 1000\r\n"),
          Say("250 HELP\r\n"), Hear(), Say("221 bye\r\n")},
         10000,
         TRUE,
         TRUE,
         0,
         221,
         "",
         {"EHLO", "QUIT"}},
        {"multi-line refusal",
         {Say("220 peer\r\n"), Hear(), Say("550-not\r\n550 here\r\n")},
         10000,
         FALSE,
         FALSE,
         WSAEPROTONOSUPPORT,
         550,
         "550-not\r\n550 here",
         {"EHLO", "QUIT"}},
        {"silence", {}, 2000, FALSE, FALSE, WSAETIMEDOUT, 0, "", {"QUIT"}},
        {"greeting never ended",
         {Say("220 peer")},
         2000,
         FALSE,
         FALSE,
         WSAETIMEDOUT,
         0,
         "220 peer",
         {"QUIT"}},
        {"long greeting",
         Join({Say("220 " + longText + "\r\n"), Hear(), Say("250 peer\r\n")},
              {Hear(), Say("221 bye\r\n")}),
         10000,
         TRUE,
         TRUE,
         0,
         221,
         "",
         {"EHLO", "QUIT"}},
        {"long refusal",
         {Say("554 " + longText + "\r\n")},
         10000,
         FALSE,
         FALSE,
         WSAEPROTONOSUPPORT,
         554,
         "554 " + longText,
         {"QUIT"}},
        {"closed before the greeting's end",
         {Say("220 peer"), mailtest::Close()},
         10000,
         FALSE,
         FALSE,
         WSAECONNRESET,
         0,
         "220 peer",
         {}},
        {"reply without code",
         {Say("welcome\r\n")},
         10000,
         FALSE,
         FALSE,
         WSAEPROTONOSUPPORT,
         0,
         "welcome",
         {"QUIT"}},
        {"reply without end",
         {Say(std::string(CSMTPConnection::MAX_REPLY_SIZE + 4096, 'y'))},
         10000,
         FALSE,
         FALSE,
         WSAEMSGSIZE,
         0,
         std::string(CSMTPConnection::MAX_REPLY_SIZE, 'y'),
         {"QUIT"}},
        {"wrong answer to QUIT",
         Join(Welcome(), {Hear(), Say("250 what\r\n")}),
         10000,
         TRUE,
         FALSE,
         0,
         250,
         "250 what",
         {"EHLO", "QUIT"}},
    };
    // The host name differs from machine to machine, so the line that carries it is reduced to
    // "EHLO" before the comparison.
    const std::string ehlo = "EHLO " + mailtest::LocalHostName();
    for (const DialogueCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMailPeer peer(c.script);
        ASSERT_NE(peer.Port(), 0);
        CSMTPConnection connection;
        connection.SetTimeout(c.timeout);
        EXPECT_EQ(connection.Connect(_T("127.0.0.1"), peer.Port()), c.connects);
        if (c.connects) {
            SetLastError(0);
            EXPECT_EQ(connection.Disconnect(), c.quitsWith221);
            if (!c.quitsWith221) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_COMMAND));
                EXPECT_EQ(Narrow(connection.GetLastCommandResponse()), c.response);
            }
        } else {
            // This branch does not call Disconnect(), so the QUIT expected in every failing row,
            // but for the one where the peer closes, is sent by Connect() itself when it gives up.
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(Narrow(connection.GetLastCommandResponse()), c.response);
        }
        EXPECT_EQ(connection.GetLastCommandResponseCode(), c.code);
        std::vector<std::string> heard = peer.Heard();
        for (std::string& line : heard)
            if (line == ehlo) line = "EHLO";
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(Dialogue, RefusedConnectionFails) {
    USHORT port = 0;
    {
        // A port that was free a moment ago, with nobody listening on it now.
        ScriptedMailPeer peer({});
        port = static_cast<USHORT>(peer.Port());
        // With an empty script nobody answers, so this connection fails after its short timeout.
        // Its result is not checked.
        CSMTPConnection wake;
        wake.SetTimeout(100);
        wake.Connect(_T("127.0.0.1"), port);
    }
    CSMTPConnection connection;
    SetLastError(0);
    EXPECT_FALSE(connection.Connect(_T("127.0.0.1"), port));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNREFUSED));
    EXPECT_FALSE(connection.Disconnect());
}

TEST_F(Dialogue, DisconnectWithoutConnectionSendsNothing) {
    CSMTPConnection connection;
    EXPECT_FALSE(connection.Disconnect());
    EXPECT_FALSE(connection.Disconnect(true));
    EXPECT_EQ(connection.GetTimeout(), 10000u);
}

TEST_F(Dialogue, NamedHostIsResolved) {
    ScriptedMailPeer peer(Join(Welcome(), {Hear(), Say("221 bye\r\n")}));
    CSMTPConnection connection;
    EXPECT_TRUE(connection.Connect(_T("localhost"), peer.Port()));
    EXPECT_TRUE(connection.Disconnect());
}

// Fills the one mail that several tests send, and returns its address so that SendMessage() can be
// called on the result. The four recipients go in as TO, TO, CC, BCC, which is also the order of
// the RCPT commands and of the stored envelope.
PlainMessage* Compose(PlainMessage& message) {
    message.SetFrom(CSMTPAddress("Sender", "sender@example.test"));
    message.AddRecipient(CSMTPAddress("To One", "one@example.test"), CSMTPMessage::TO);
    message.AddRecipient(CSMTPAddress("two@example.test"), CSMTPMessage::TO);
    message.AddRecipient(CSMTPAddress("cc@example.test"), CSMTPMessage::CC);
    message.AddRecipient(CSMTPAddress("bcc@example.test"), CSMTPMessage::BCC);
    message.SetID(_T("MSG0001"));
    message.SetHeader("Subject: test\r\n\r\n");
    // The client sends the body as it stands, so a line that begins with a dot must have it
    // doubled here. The server takes one off: "..second" arrives as ".second".
    message.SetBody("first line\r\n..second line starting with a dot\r\nlast");
    return &message;
}

TEST_F(Dialogue, TransactionFailsAtTheFirstRefusal) {
    struct Case {
        const char* name;
        // Each command takes a Hear() for the client's line and a Say() for the answer, so a
        // script needs a pair for each recipient it lets through: the last case accepts MAIL and
        // four RCPT, then refuses DATA.
        Script script;
        int code;
        DWORD error;
        std::vector<std::string> heard;
    } cases[] = {
        {"sender refused",
         Join(Welcome(), {Hear(), Say("550 no\r\n")}),
         550,
         ERROR_BAD_COMMAND,
         {"MAIL FROM:<sender@example.test> ENVID=MSG0001"}},
        {"second recipient refused",
         Join(Welcome(), {Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"), Hear(),
                          Say("550 unknown\r\n")}),
         550,
         ERROR_BAD_COMMAND,
         {"MAIL FROM:<sender@example.test> ENVID=MSG0001", "RCPT TO:<one@example.test>",
          "RCPT TO:<two@example.test>"}},
        {"data refused",
         Join(Welcome(),
              {Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"),
               Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"), Hear(), Say("451 later\r\n")}),
         451,
         ERROR_BAD_COMMAND,
         {"MAIL FROM:<sender@example.test> ENVID=MSG0001", "RCPT TO:<one@example.test>",
          "RCPT TO:<two@example.test>", "RCPT TO:<cc@example.test>", "RCPT TO:<bcc@example.test>",
          "DATA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMailPeer peer(c.script);
        CSMTPConnection connection;
        ASSERT_TRUE(connection.Connect(_T("127.0.0.1"), peer.Port()));
        PlainMessage message;
        SetLastError(0);
        EXPECT_FALSE(Compose(message)->SendMessage(connection));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(connection.GetLastCommandResponseCode(), c.code);
        // Does not wait for an answer to QUIT, as the script has none left.
        connection.Disconnect(true);
        std::vector<std::string> heard = peer.Heard();
        // The next check drops the first and the last line, EHLO and QUIT, so there must be at
        // least two.
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(heard.begin() + 1, heard.end() - 1), c.heard);
        EXPECT_EQ(heard.back(), "QUIT");
    }
}

TEST_F(Dialogue, EarlyReplyIsKeptAndRead) {
    // A busy device answers as soon as the data begins, while the mail is still sent.
    ScriptedMailPeer peer(
        Join(Welcome(), {Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"), Hear(),
                         Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"),
                         Hear(), Say("354 go\r\n"), Say("421 saturation\r\n")}));
    CSMTPConnection connection;
    ASSERT_TRUE(connection.Connect(_T("127.0.0.1"), peer.Port()));
    PlainMessage message;
    SetLastError(0);
    EXPECT_FALSE(Compose(message)->SendMessage(connection));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_COMMAND));
    // The code is that of the early reply, which takes the place of the answer to the end of the
    // data. Its text stays readable through GetReadDuringSend().
    EXPECT_EQ(connection.GetLastCommandResponseCode(), 421);
    EXPECT_NE(Narrow(connection.GetReadDuringSend()).find("421 saturation"), std::string::npos);
    connection.Disconnect(true);
}

TEST_F(Dialogue, ServerThatStopsReadingEndsTheSend) {
    ScriptedMailPeer peer(Join(Welcome(), {Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"),
                                           Hear(), Say("354 go\r\n"), mailtest::Stall()}));
    CSMTPConnection connection;
    connection.SetTimeout(2000);
    ASSERT_TRUE(connection.Connect(_T("127.0.0.1"), peer.Port()));
    PlainMessage message;
    message.SetFrom(CSMTPAddress("sender@example.test"));
    message.AddRecipient(CSMTPAddress("one@example.test"));
    message.SetHeader("Subject: large\r\n\r\n");
    // More than the two sockets' buffers hold.
    message.SetBody(std::string(64 * 1024 * 1024, 'x').c_str());
    SetLastError(0);
    EXPECT_FALSE(message.SendMessage(connection));
    // After 354 the peer stops reading, so the buffers fill up and the send can go no further; the
    // timeout is what ends it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));
    peer.Release();
    connection.Disconnect(true);
}

// GoogleTest makes a new fixture for each test, so every test has its own server process and its
// mail numbers start at 1. The connection is declared after the server and so is destroyed before
// it.
class RealServer : public mailtest::MailTest {
protected:
    void SetUp() override {
        mailtest::MailTest::SetUp();
        ASSERT_NE(server_.Port(), 0) << "the mail server did not start";
        // A real server on a loaded machine may be slow to answer.
        connection_.SetTimeout(120000);
        ASSERT_TRUE(connection_.Connect(_T("127.0.0.1"), server_.Port()));
    }
    void TearDown() override {
        // Also a check on the test itself: Disconnect() is true only if the server still answers
        // QUIT with 221.
        EXPECT_TRUE(connection_.Disconnect());
        mailtest::MailTest::TearDown();
    }

    MailServerProcess server_;
    CSMTPConnection connection_;
};

TEST_F(RealServer, MailsArriveByteForByte) {
    PlainMessage first;
    ASSERT_TRUE(Compose(first)->SendMessage(connection_));
    // Sent over the same connection, so a finished transaction must leave it ready for the next.
    PlainMessage second;
    second.SetFrom(CSMTPAddress("other@example.test"));
    second.AddRecipient(CSMTPAddress("one@example.test"));
    second.SetHeader("Subject: second\r\n\r\n");
    second.SetBody("");
    ASSERT_TRUE(second.SendMessage(connection_));

    ASSERT_EQ(server_.Count(), 2);
    // The end mark brings the line break after "last", which the body does not have. The second
    // mail shows the same: its header ends with an empty line, its body is empty, and one more
    // break follows.
    EXPECT_EQ(server_.Mail(1),
              "Subject: test\r\n\r\nfirst line\r\n.second line starting with a dot\r\nlast\r\n");
    // The sender comes first, then the recipients as given; the BCC address is here but nowhere in
    // the mail's text.
    EXPECT_EQ(server_.Envelope(1), (std::vector<std::string>{
                                       "sender@example.test", "one@example.test",
                                       "two@example.test", "cc@example.test", "bcc@example.test"}));
    EXPECT_EQ(server_.Mail(2), "Subject: second\r\n\r\n\r\n");
    EXPECT_EQ(server_.Envelope(2),
              (std::vector<std::string>{"other@example.test", "one@example.test"}));
}

TEST_F(RealServer, LineBreaksInTheEnvelopeAreRefused) {
    struct Case {
        const char* name;
        // Spoils one field after Compose() has filled in a good mail, so the failure can come from
        // that field alone. The lambdas capture nothing, which is what lets them convert to a
        // plain function pointer.
        void (*spoil)(PlainMessage&);
    } cases[] = {
        {"identifier", [](PlainMessage& m) { m.SetID(_T("ID\r\nRSET")); }},
        {"sender", [](PlainMessage& m) { m.SetFrom(CSMTPAddress("s@example.test>\r\nRSET")); }},
        {"sender's name",
         [](PlainMessage& m) { m.SetFrom(CSMTPAddress("Name\nBcc: x", "s@example.test")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainMessage message;
        Compose(message);
        c.spoil(message);
        SetLastError(0);
        EXPECT_FALSE(message.SendMessage(connection_));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    // Nothing was sent: the connection still carries a mail.
    PlainMessage message;
    EXPECT_TRUE(Compose(message)->SendMessage(connection_));
    EXPECT_EQ(server_.Count(), 1);
}

}  // namespace
