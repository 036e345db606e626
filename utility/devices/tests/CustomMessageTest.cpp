// The device-mail composer: header forms by subject, the body's dots, refused line
// breaks, and whole mails as a real server receives them, in several time zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CustomMessage.h"
#include "MailServerProcess.h"
#include "MailTestSupport.h"
#include "machine/Root.h"
#include "TextPatterns.h"

using mailtest::MailServerProcess;

namespace {

std::string Repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

const char kDatePattern[] =
    "Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-3][0-9] "
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
    "([+-][0-9]{4})\r\n";

// The text with its date line masked, and the zone of that date.
std::string MaskDate(const std::string& text, std::string* zone = nullptr) {
    std::string match;
    // A text without a well-formed date line comes back unmasked, so the comparison that follows
    // fails and shows what was there.
    if (!plat::testing::RegexSearch(text, kDatePattern, &match)) return text;
    // The match ends in five zone characters and a two-character line break, so from a date ending
    // in +0100 the cut starts seven from the end and takes "+0100".
    if (zone) *zone = match.substr(match.size() - 7, 5);
    return plat::testing::RegexReplace(text, kDatePattern, "Date: *\r\n");
}

// Starts each test in UTC0, whatever zone the previous one chose, until the test picks another
// with Use.
class Zoned : public mailtest::MailTest {
protected:
    void Use(const char* zone) { ASSERT_TRUE(plat::SetSetting("timezone", zone)); }
    void SetUp() override {
        mailtest::MailTest::SetUp();
        Use("UTC0");
    }
    void TearDown() override {
        plat::SetSetting("timezone", "");
        mailtest::MailTest::TearDown();
    }
};

// The BCC address must never show in a header; the tests compare whole headers, so a leaked one
// fails them.
void Address(CCustomMessage& message, bool cc) {
    message.SetFrom(CSMTPAddress("Fax 12", "fax12@device.test"));
    message.AddRecipient(CSMTPAddress("Front desk", "desk@example.test"), CSMTPMessage::TO);
    message.AddRecipient(CSMTPAddress("archive@example.test"), CSMTPMessage::TO);
    if (cc) message.AddRecipient(CSMTPAddress("boss@example.test"), CSMTPMessage::CC);
    message.AddRecipient(CSMTPAddress("hidden@example.test"), CSMTPMessage::BCC);
}

const char kStandard[] =
    "From: Fax 12 <fax12@device.test>\r\nTo: Front desk "
    "<desk@example.test>,archive@example.test\r\n";

// The subject picks the form, and its case matters. "fax" brings the fax fields, while "report"
// sent with type fax gets only the X-WexType line. "Fax" depends on the type as well: with memo
// the form is plain, with fax it has the fax fields and a Cc line even when nobody is copied.
TEST_F(Zoned, HeaderFormFollowsTheSubject) {
    struct Case {
        const char* subject;
        const char* type;
        bool cc;
        std::string header;  // after the From and To lines
    } cases[] = {
        {"fax", "fax", false,
         "Subject: fax\r\nDate: *\r\nX-Mailer: CSMTPConnection v1.3\r\nX-WexType: fax\r\n"
         "X-WexNumEmi: 0123456789\r\nX-WexNomEmi: Accounts\r\nX-WexVitesse: 144\r\n"
         "X-WexECM: 1\r\nX-WexLigne: 2\r\nX-WexListeDif: \r\n"},
        {"fax", "fax", true,
         "Cc: boss@example.test\r\nSubject: fax\r\nDate: *\r\nX-Mailer: CSMTPConnection v1.3\r\n"
         "X-WexType: fax\r\nX-WexNumEmi: 0123456789\r\nX-WexNomEmi: Accounts\r\n"
         "X-WexVitesse: 144\r\nX-WexECM: 1\r\nX-WexLigne: 2\r\nX-WexListeDif: \r\n"},
        {"sms", "sms", false,
         "Subject: sms\r\nDate: *\r\nX-Mailer: CSMTPConnection v1.3\r\nX-WexType: sms\r\n"
         "X-WexNumEmi: 0123456789\r\n"},
        {"chargeur", "scan", false,
         "Subject: chargeur\r\nDate: *\r\nX-Mailer: CSMTPConnection v1.3\r\nX-WexType: scan\r\n"
         "X-WexMode: \r\nX-WexContraste: \r\nX-WexRectoverso: \r\n"},
        {"telereleve", "meter", true,
         "Cc: boss@example.test\r\nSubject: telereleve\r\nDate: *\r\n"
         "X-Mailer: CSMTPConnection v1.3\r\nX-WexType: meter\r\nX-WexTlrID: \r\n"
         "X-WexTlrDate: \r\nX-WexTlrValCompteur: \r\n"},
        {"Fax", "memo", false,
         "Subject: Fax\r\nDate: *\r\nX-Mailer: CSMTPConnection v1.3\r\nX-WexType: memo\r\n"},
        {"Fax", "fax", false,
         "Cc: \r\nSubject: Fax\r\nDate: *\r\nX-Mailer: CSMTPConnection v1.3\r\n"
         "X-WexType: fax\r\nX-WexNumEmi: 0123456789\r\nX-WexNomEmi: Accounts\r\n"
         "X-WexVitesse: 144\r\nX-WexECM: 1\r\nX-WexLigne: 2\r\nX-WexListeDif: \r\n"},
        {"report", "fax", true,
         "Cc: boss@example.test\r\nSubject: report\r\nDate: *\r\n"
         "X-Mailer: CSMTPConnection v1.3\r\nX-WexType: fax\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subject) + " " + c.type + (c.cc ? " cc" : ""));
        CCustomMessage message;
        Address(message, c.cc);
        message.SetSubject(c.subject);
        message.SetKovelX(c.type, "0123456789", "Accounts", "1", 144, 2, "image/tiff");
        EXPECT_EQ(MaskDate(std::string(message.GetHeader())), kStandard + c.header);
    }

    CCustomMessage message;
    Address(message, false);
    message.SetSubject("sms");
    // A reply address with a name but no mailbox counts as none, so no Reply-To line may appear.
    message.m_ReplyTo = CSMTPAddress("Replies", "");
    EXPECT_EQ(std::string(message.GetHeader()).find("Reply-To"), std::string::npos);
    message.m_ReplyTo = CSMTPAddress("Replies", "replies@example.test");
    EXPECT_NE(
        std::string(message.GetHeader()).find("\r\nReply-To: Replies <replies@example.test>\r\n"),
        std::string::npos);
    // SetKovelX was not called on this message, so the content type must be an empty text;
    // EXPECT_STREQ would not accept a null pointer for it.
    EXPECT_STREQ(message.GetContentType(), "");
}

// SMTP ends a mail at a line holding a single dot, so AddBody puts one more dot before each line
// that starts with one: two leading dots become three, while the dots in "a.b" and "c." stay
// alone. The start of the text and a bare line feed begin a line just as CRLF does.
TEST(CustomMessageBody, AddBodyDoublesLeadingDots) {
    struct Case {
        const char* body;
        const char* stuffed;
    } cases[] = {
        {"plain text", "plain text"},
        {"a.b\r\nc.", "a.b\r\nc."},
        {"line\r\n.dot", "line\r\n..dot"},
        {"line\n..two", "line\n...two"},
        {"end\r\n.\r\nafter", "end\r\n..\r\nafter"},
        {".first", "..first"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CCustomMessage message;
        message.AddBody(c.body);
        EXPECT_STREQ(message.GetBody(), c.stuffed) << c.body;
        // SetBody replaces the text AddBody left on the same message and keeps its own as given,
        // leading dots included.
        message.SetBody(c.body);
        EXPECT_STREQ(message.GetBody(), c.body);
    }
}

// The message hands back the very addresses it was given, so the attachments stay the caller's and
// must outlive it; here they are declared first and therefore destroyed last.
TEST(CustomMessageAttachments, KeepsPointersInOrder) {
    CSMTPAttachment first, second, third;
    CCustomMessage message;
    EXPECT_EQ(message.AddAttachment(&first), 0);
    EXPECT_EQ(message.AddAttachment(&second), 1);
    EXPECT_EQ(message.AddAttachment(&third), 2);
    // Removal closes the gap: third moves from index 2 to 1, and index 2, now past the end,
    // answers null.
    message.RemoveAttachment(1);
    ASSERT_EQ(message.GetNumberOfAttachments(), 2);
    EXPECT_EQ(message.GetAttachment(0), &first);
    EXPECT_EQ(message.GetAttachment(1), &third);
    EXPECT_EQ(message.GetAttachment(2), nullptr);
}

// Gives each test its own server and one open connection, which is destroyed before the server
// because it is declared after it.
class DeviceMail : public Zoned {
protected:
    void SetUp() override {
        Zoned::SetUp();
        // Port 0 means there is no server to talk to; the fatal check ends SetUp before
        // connecting, and the test body is then skipped.
        ASSERT_NE(server_.Port(), 0) << "the mail server did not start";
        connection_.SetTimeout(120000);
        ASSERT_TRUE(connection_.Connect(_T("127.0.0.1"), server_.Port()));
    }
    void TearDown() override {
        EXPECT_TRUE(connection_.Disconnect());
        Zoned::TearDown();
    }

    MailServerProcess server_;
    CSMTPConnection connection_;
};

TEST_F(DeviceMail, ArrivesByteForByteInEveryZone) {
    // The explicit length keeps the zero byte, at which a plain literal would end after three
    // bytes. Twelve bytes make 16 base64 characters without padding.
    mailtest::WriteFileBytes(_T("C:\\page1.tif"), std::string("II*\0page one", 12));
    // 60 bytes make 80 base64 characters, enough to force a line break: 76 on the first line,
    // which is "YmJi" 19 times, and four on the second.
    mailtest::WriteFileBytes(_T("C:\\page2.tif"), std::string(60, 'b'));
    CSMTPAttachment page1, page2;
    ASSERT_TRUE(page1.Attach(_T("C:\\page1.tif")));
    ASSERT_TRUE(page2.Attach(_T("C:\\page2.tif")));
    // The title changes only the filename of the disposition; the name in the content type stays
    // page2.tif.
    page2.SetTitle("Second page.tif");

    // The body arrives with its dots single again: those AddBody doubled are undone on the
    // receiving side, and the line with a lone dot does not cut the mail short. The byte e9 passes
    // unchanged, as the part is declared 8bit.
    const std::string expected =
        std::string(kStandard) +
        "Cc: boss@example.test\r\nSubject: fax\r\nDate: *\r\nX-Mailer: CSMTPConnection v1.3\r\n"
        "X-WexType: fax\r\nX-WexNumEmi: 0123456789\r\nX-WexNomEmi: Accounts\r\n"
        "X-WexVitesse: 96\r\nX-WexECM: 0\r\nX-WexLigne: 1\r\nX-WexListeDif: \r\n"
        "Reply-To: replies@example.test\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"#BOUNDARY#\";\r\n\r\n"
        "--#BOUNDARY#\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: 8bit\r\n\r\n"
        ".Two pages received.\r\n.\r\nEnd of report.\xe9"
        "\r\n\r\n--#BOUNDARY#\r\nMIME-Version: 1.0\r\nContent-Type: image/tiff; "
        "name=\"page1.tif\"\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"page1.tif\"\r\n\r\nSUkqAHBhZ2Ugb25l\r\n"
        "\r\n\r\n--#BOUNDARY#\r\nMIME-Version: 1.0\r\nContent-Type: image/tiff; "
        "name=\"page2.tif\"\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"Second page.tif\"\r\n\r\n" +
        Repeat("YmJi", 19) + "\r\nYmJi\r\n\r\n--#BOUNDARY#--\r\n";

    // These rules count hours west of UTC, so their sign is the reverse of the mail's: CET-1 gives
    // +0100 and NWT5:30 gives -0530. The last rule keeps daylight time from the first day of the
    // year to the end of the last, so the four hours become three, -0300, on whatever date the
    // test runs.
    struct Zone {
        const char* rule;
        const char* offset;
    } zones[] = {
        {"UTC0", "+0000"},
        {"CET-1", "+0100"},
        {"IST-5:30", "+0530"},
        {"NWT5:30", "-0530"},
        {"AST4ADT,J1/0,J365/24", "-0300"},
    };
    int sent = 0;
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.rule);
        Use(zone.rule);
        CCustomMessage message;
        Address(message, true);
        message.m_ReplyTo = CSMTPAddress("replies@example.test");
        message.SetSubject("fax");
        message.SetKovelX("fax", "0123456789", "Accounts", "0", 96, 1, "image/tiff");
        message.AddBody(".Two pages received.\r\n.\r\nEnd of report.\xe9");
        message.AddAttachment(&page1);
        message.AddAttachment(&page2);
        // The ID is not part of the expected text, so it must not reach the mail.
        message.SetID(_T("FAX-0042"));
        ASSERT_TRUE(message.SendMessage(connection_));
        ++sent;
        ASSERT_EQ(server_.Count(), sent);
        std::string offset;
        EXPECT_EQ(MaskDate(server_.Mail(sent), &offset), expected);
        EXPECT_EQ(offset, zone.offset);
        // The envelope lists the sender first, then the TO, CC and BCC addresses; it is the only
        // place where the hidden recipient may appear.
        EXPECT_EQ(server_.Envelope(sent),
                  (std::vector<std::string>{"fax12@device.test", "desk@example.test",
                                            "archive@example.test", "boss@example.test",
                                            "hidden@example.test"}));
    }
}

// A lone CR, a lone LF and a CRLF are all refused, since any of them could start a header line of
// its own. Each case spoils one value of an otherwise good mail, so the refusal can only come from
// that value.
TEST_F(DeviceMail, LineBreaksInHeaderValuesAreRefused) {
    CSMTPAttachment page;
    mailtest::WriteFileBytes(_T("C:\\page.tif"), "page");
    ASSERT_TRUE(page.Attach(_T("C:\\page.tif")));
    struct Case {
        const char* name;
        void (*spoil)(CCustomMessage&, CSMTPAttachment&);
    } cases[] = {
        {"subject", [](CCustomMessage& m, CSMTPAttachment&) { m.SetSubject("fax\r\nBcc: x"); }},
        {"device value",
         [](CCustomMessage& m, CSMTPAttachment&) {
             m.SetKovelX("fax", "01\n23", "Accounts", "1", 96, 1, "image/tiff");
         }},
        {"content type",
         [](CCustomMessage& m, CSMTPAttachment& a) {
             m.SetKovelX("fax", "0123", "Accounts", "1", 96, 1, "image/tiff\r\nX: y");
             m.AddAttachment(&a);
         }},
        {"reply-to",
         [](CCustomMessage& m, CSMTPAttachment&) {
             m.m_ReplyTo = CSMTPAddress("Name\r", "r@example.test");
         }},
        {"attachment title",
         [](CCustomMessage& m, CSMTPAttachment& a) {
             a.SetTitle("page\r\n.tif");
             m.AddAttachment(&a);
         }},
        {"recipient's name",
         [](CCustomMessage& m, CSMTPAttachment&) {
             m.SetFrom(CSMTPAddress("Fax\n12", "fax12@device.test"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCustomMessage message;
        Address(message, false);
        message.SetSubject("fax");
        c.spoil(message, page);
        // Cleared first so that the code checked below comes from this call and not from the case
        // before, which ended in the same error.
        SetLastError(0);
        EXPECT_FALSE(message.SendMessage(connection_));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
        // The cases share one attachment, so a spoiled title would otherwise stay on it and could
        // make a later case fail for the wrong reason.
        page.SetTitle("page.tif");
    }
    // Not one refused mail may have reached the server, and the same connection must still deliver
    // a good one afterwards, as its first.
    EXPECT_EQ(server_.Count(), 0);
    CCustomMessage message;
    Address(message, false);
    message.SetSubject("sms");
    message.SetBody("hello");
    EXPECT_TRUE(message.SendMessage(connection_));
    ASSERT_EQ(server_.Count(), 1);
    EXPECT_NE(server_.Mail(1).find("\r\n\r\nhello\r\n"), std::string::npos);
}

}  // namespace
