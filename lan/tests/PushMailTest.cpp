// A stored mail read for a push and sent to a device's mail server: the file's
// lines (across the lexer's blocks), the header and body taken from it, the
// identifier (the file's or a new GUID's), and the transaction against a
// scripted server on loopback with what each failure gives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Device.h"
#include "EmlLexer.h"
#include "EmlParser.h"
#include "PushMessage.h"
#include "SMTPConnection.h"
#include "ScriptedMailPeer.h"
#include "machine/Guids.h"
#include "machine/Paths.h"

using mailtest::Hear;
using mailtest::Say;

namespace {

// Follows a stored mail from its bytes on disk to the commands a mail server hears. CEmlLexer cuts
// the file into lines, CEmlParser opens it by path, CPushMessage builds the header, body and
// identifier from the parser, and CDevice::SendT37Message sends that message over a connected
// CSMTPConnection. The tests share one file path, so the mail has to be written before a lexer or
// parser opens it. The expected header and body are spelled out beside the stored mail and have to
// be kept in step with it.
const char kPath[] = "C:\\push.eml";

// Binary mode keeps the carriage returns and line feeds exactly as given, which the line end cases
// depend on. The temporary stream closes at once, so the file can be opened straight afterwards.
void WriteMail(const std::string& bytes) {
    std::ofstream(plat::WindowsToHostPath(u"C:\\push.eml"), std::ios::binary) << bytes;
}

// An empty string is answered without going through the character pointer.
std::string Text(const Strovel::CStringA& text) {
    return text.IsEmpty() ? std::string() : std::string(static_cast<const char*>(text));
}

std::vector<std::string> Lines(const std::string& bytes) {
    WriteMail(bytes);
    HANDLE file = CreateFileA(kPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<std::string> lines;
    {
        // The lexer's scope ends before the handle is closed, so it never outlives the file it
        // reads from.
        CEmlLexer lexer(file);
        while (lexer.ReadLine()) lines.push_back(Text(lexer.GetLine()));
    }
    CloseHandle(file);
    return lines;
}

using Strings = std::vector<std::string>;

// Mixes what a stored file may hold: lines before From, a doubled carriage return, bare line
// feeds, lines that start with dots in both header and body, and a last line without an end.
const char kStored[] =
    "Received: by the server\r\n"
    "X-Before: not sent\r\n"
    "From: Fax Box <box@pc.lan> ENVID=job-000123-456789-abcdef\r\n"
    "Subject: fax\r\n"
    "To: <FAX=0140506070@device.lan>\r\n"
    ".X-Dotted: yes\r\n"
    "MIME-Version: 1.0\r\r\n"
    "Content-Type: text/plain\n"
    "\n"
    "first\r\n"
    ".\r\n"
    "..two\r\n"
    "last";

// Runs from the From line up to, but not including, MIME-Version. The ENVID text stays uncut here,
// and a leading dot is doubled in the header too.
const char kHeader[] =
    "From: Fax Box <box@pc.lan> ENVID=job-000123-456789-abcdef\r\n"
    "Subject: fax\r\n"
    "To: <FAX=0140506070@device.lan>\r\n"
    "..X-Dotted: yes\r\n";
// The body starts with the MIME-Version line itself, and its line ends all become CR LF. A dot is
// added to each line that begins with one, so "." becomes ".." and "..two" becomes "...two", while
// "last" stays without a line end.
const char kBody[] =
    "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nfirst\r\n..\r\n...two\r\nlast";

}  // namespace

TEST(EmlLexer, LinesEndAtLineFeedsWithoutCarriageReturnsAcrossBlocks) {
    const std::string wide(5000, 'x');
    // With its line feed this line is exactly kBufferSize bytes long, so "next" has to come from
    // the following block.
    const std::string edge(CEmlLexer::kBufferSize - 1, 'e');  // its line feed ends a block
    struct Case {
        const char* name;
        std::string bytes;
        Strings lines;
    };
    // A final line feed ends the last line without adding an empty one after it, while empty lines
    // inside are kept. In "a\rb\r\r\n\r" the carriage returns vanish, and the lone one at the end
    // does not count as a line.
    const Case cases[] = {
        {"empty file", "", {}},
        {"one unended line", "x", {"x"}},
        {"final line feed", "a\r\nb\n", {"a", "b"}},
        {"empty lines kept inside", "a\n\r\n\nb", {"a", "", "", "b"}},
        {"every CR dropped", "a\rb\r\r\n\r", {"ab"}},
        {"a line across blocks", wide + "\ny", {wide, "y"}},
        {"a line feed closing a block", edge + "\nnext\n", {edge, "next"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lines, Lines(c.bytes)) << c.name;
}

TEST(PushMessage, TakesTheHeaderFromFromToMimeVersionAndTheBodyAfterStuffingDots) {
    WriteMail(kStored);
    CEmlParser parser(kPath);
    CPushMessage push;
    ASSERT_TRUE(push.BuildFromEml(parser));
    CEmlMessage& message = push.GetMessage();
    EXPECT_EQ(kHeader, Text(message.GetHeader()));
    EXPECT_EQ(kBody, Text(message.GetBody()));
    // The file's identifier has 24 characters, and the first 20 end after "ab".
    EXPECT_EQ(CString("job-000123-456789-ab"), message.GetID()) << "at most 20 characters";
    ASSERT_EQ(1, message.GetNumberOfRecipients());
    // The address is taken from between the angle brackets, with its "FAX=" part kept.
    EXPECT_EQ("FAX=0140506070@device.lan", Text(message.GetRecipient(0).m_sEmailAddress));
    EXPECT_EQ("box@pc.lan", Text(parser.GetFrom().m_sEmailAddress));
}

TEST(PushMessage, WithoutAnEnvelopeIdentifierANewGuidNamesTheMail) {
    // The GUID is fixed before the message is constructed and released right after, so the default
    // identifier must be drawn in the constructor and not when the file is read.
    plat::SetFixedGuids({GUID{0x0A1B2C3D, 0x4E5F, 0xABCD, {1, 2, 3, 4, 5, 6, 7, 8}}});
    WriteMail("From: <box@pc.lan>\r\nTo: <dev@lan>\r\nMIME-Version: 1.0\r\n\r\nx");
    CPushMessage push;
    plat::ClearFixedGuids();
    // The third group is written in lower case and the first two in upper case; the comparison is
    // exact about this.
    EXPECT_EQ(CString("{0A1B2C3D-4E5F-abcd-0102-030405060708}"), push.GetDefaultId());
    CEmlParser parser(kPath);
    ASSERT_TRUE(push.BuildFromEml(parser));
    // The same 20 character limit applies to the GUID: the brace, 8 digits, a dash, 4 digits, a
    // dash, 4 digits and a dash make 20.
    EXPECT_EQ(CString("{0A1B2C3D-4E5F-abcd-"), push.GetMessage().GetID());
    EXPECT_EQ("From: <box@pc.lan>\r\nTo: <dev@lan>\r\n", Text(push.GetMessage().GetHeader()));
}

TEST(PushMessage, AFileWithoutItsFromToOrMimeVersionLineIsRefused) {
    // In order: an empty file, no From, no To, no MIME-Version, and a From address whose angle
    // bracket is never closed.
    const char* const files[] = {
        "",
        "Subject: x\r\nTo: <dev@lan>\r\nMIME-Version: 1.0\r\n",
        "From: <box@pc.lan>\r\nSubject: x\r\nMIME-Version: 1.0\r\n",
        "From: <box@pc.lan>\r\nTo: <dev@lan>\r\nSubject: x\r\n\r\nbody",
        "From: <box@pc.lan\r\nTo: <dev@lan>\r\nMIME-Version: 1.0\r\n",
    };
    for (const char* file : files) {
        WriteMail(file);
        CEmlParser parser(kPath);
        CPushMessage push;
        EXPECT_FALSE(push.BuildFromEml(parser)) << file;
    }
    // Stays 0 if nothing is thrown, so the comparison below also fails when the exception is
    // missing. A file that cannot be opened is reported by the parser's constructor, before any
    // message is built.
    DWORD code = 0;
    try {
        CEmlParser missing("C:\\no such.eml");
    } catch (const CEmlParser::CExcept& e) {
        code = e.m_dwError;
    }
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), code);
}

TEST(PushTransaction, TheDevicesAnswersGiveTheResult) {
    using Script = std::vector<mailtest::PeerStep>;
    const Script welcome = {Say("220 device\r\n"), Hear(), Say("250 device\r\n")};
    // MAIL, RCPT and DATA heard and answered with these replies.
    auto join = [&](Script tail) {
        // Works on a copy, so each case starts from the same untouched greeting.
        Script script = welcome;
        script.insert(script.end(), tail.begin(), tail.end());
        return script;
    };
    const Script accepted = {Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"),
                             Hear(), Say("354 go\r\n")};
    struct Case {
        const char* name;
        Script script;
        DWORD result;
    };
    Script sent = join(accepted);
    for (int i = 0; i < 9; ++i) sent.push_back(Hear());  // the header and body lines, the mark
    sent.push_back(Say("250 stored\r\n"));
    // The code depends on the server's reply: 421 to MAIL gives ERROR_BUSY, 221 gives 1235, and a
    // 550 to RCPT gives ERROR_BAD_COMMAND.
    const Case cases[] = {
        {"stored", sent, 0},
        {"saturated", join({Hear(), Say("421 saturation\r\n")}), ERROR_BUSY},
        {"said QUIT", join({Hear(), Say("221 bye\r\n")}), 1235},
        {"recipient refused", join({Hear(), Say("250 ok\r\n"), Hear(), Say("550 no\r\n")}),
         ERROR_BAD_COMMAND},
    };
    for (const Case& c : cases) {
        WriteMail(kStored);
        CPushMessage push;
        {
            // The parser is gone before the mail is sent, so the message must hold all it needs by
            // itself.
            CEmlParser parser(kPath);
            ASSERT_TRUE(push.BuildFromEml(parser));
        }
        mailtest::ScriptedMailPeer peer(c.script);
        CSMTPConnection smtp;
        // SendT37Message is handed a connection that is already open; connecting and disconnecting
        // are left to the caller.
        ASSERT_TRUE(smtp.Connect("127.0.0.1", peer.Port())) << c.name;
        EXPECT_EQ(c.result, CDevice::SendT37Message(smtp, push.GetMessage())) << c.name;
        smtp.Disconnect(true);
        const std::vector<std::string>& heard = peer.Heard();
        ASSERT_GE(heard.size(), 2u) << c.name;
        // Only the MAIL command carries the identifier cut to 20 characters; the From line inside
        // the mail keeps the full text.
        EXPECT_EQ("MAIL FROM:<box@pc.lan> ENVID=job-000123-456789-ab", heard[1]) << c.name;
        if (c.result == 0) {
            // Entries 0 to 3 are the hello, MAIL, RCPT and DATA, so the mail's lines start at 4.
            // These are the first ten; "last" and the end mark are checked at 14 and 15.
            const Strings mail(heard.begin() + 4, heard.begin() + 14);
            EXPECT_EQ((Strings{"From: Fax Box <box@pc.lan> ENVID=job-000123-456789-abcdef",
                               "Subject: fax", "To: <FAX=0140506070@device.lan>", "..X-Dotted: yes",
                               "MIME-Version: 1.0", "Content-Type: text/plain", "", "first", "..",
                               "...two"}),
                      mail);
            EXPECT_EQ("RCPT TO:<FAX=0140506070@device.lan>", heard[2]);
            EXPECT_EQ("last", heard[14]);
            EXPECT_EQ(".", heard[15]) << "the mail ends at the final end mark only";
        }
    }
}
