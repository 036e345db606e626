// The device-mail parser on real mails: one table from mail to parameters and
// message type, the typed getters on a fixed time zone (bad dates and durations
// included), and attachments written to real files of the machine's temporary
// folder, several per mail, one whose file cannot be made and one whose write fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "MimePmParser.h"
#include "Strovel/Converters.h"
#include "MimletTestSupport.h"
#include "machine/Paths.h"
#include "machine/Root.h"

namespace {

// Passes the length along, so a zero byte does not end the mail early.
Strovel::CStringB Bytes(const std::string& text) {
    return Strovel::CStringB(reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size()));
}

// A mail of one text part: the given header lines, then the text.
std::string TextMail(const std::string& headers, const std::string& text = "hello") {
    // The content type is appended directly, so the given header lines must each end in CR LF. The
    // text has no line end of its own.
    return headers + "Content-Type: text/plain\r\n\r\n" + text;
}

// CString follows the build's character width, so it is turned into narrow text first. The
// std::string takes its copy before the temporary CStringA goes.
std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

std::vector<std::string> Texts(const CMimeTextList& list) {
    std::vector<std::string> texts;
    // GetNext returns the current entry and moves the position on; the position is null after the
    // last one.
    for (POSITION at = list.GetHeadPosition(); at;) {
        const Strovel::CStringA& text = list.GetNext(at);
        texts.emplace_back(text.IsEmpty() ? "" : static_cast<const char*>(text));
    }
    return texts;
}

// Gives "(none)" for an absent parameter, so that the tables can tell it from one stored with
// empty text.
std::string Param(const CMimePmParser& parser, eTypeParam param) {
    Strovel::CStringA value;
    if (!parser.GetParam(param, value)) return "(none)";
    return value.IsEmpty() ? std::string() : std::string(value);
}

// Just the parameters listed are checked, so a row does not show that no others were stored; the
// To list is compared whole and in order.
struct RunCase {
    const char* name;
    std::string mail;
    eTypeMessage type;
    std::vector<std::pair<eTypeParam, std::string>> params;  // "(none)": absent
    std::vector<std::string> to;                             // GetTo
};

TEST(WIDTH_SUITE(MimePmParser), RunTurnsMailsIntoTypeAndParameters) {
    const RunCase cases[] = {
        {"an SMS received keeps its text",
         TextMail("X-WexType: smsrx\r\n", "Bonjour"),
         TM_SMSRX,
         {{TP_X_KOVELTYPE, "smsrx"}, {TP_TEXTE, "Bonjour"}},
         {}},
        {"a mail message keeps its text",
         TextMail("X-WexType: MAIL\r\n", "Hi"),
         TM_MAIL,
         {{TP_TEXTE, "Hi"}},
         {}},
        {"a fax report keeps no text",
         TextMail("X-WexType: fax\r\n"),
         TM_FAX,
         {{TP_TEXTE, "(none)"}},
         {}},
        {"an unknown type is 0", TextMail("X-WexType: telex\r\n"), TM_UNKNOWN, {}, {}},
        {"a fax over the LAN by its To address",
         TextMail("To: <FAX=0123@pc.lan>\r\n"),
         TM_FAX_LAN,
         {{TP_TO, "<FAX=0123@pc.lan>"}},
         {"0123"}},
        {"a voice message by its To address",
         TextMail("To: <VORAN=77@pc.lan>\r\n"),
         TM_VORAN,
         {},
         {"77"}},
        {"X-WexType wins over To",
         TextMail("X-WexType: etat\r\nTo: <FAX=1@pc.lan>\r\n"),
         TM_ETAT,
         {},
         {"1"}},
        {"an address without a number lists it empty",
         TextMail("To: <FAX=@pc.lan>\r\n"),
         TM_FAX_LAN,
         {},
         {""}},
        {"an equals sign without an at sign lists nothing",
         TextMail("To: x=1\r\n"),
         TM_UNKNOWN,
         {},
         {}},
        {"two addresses give two numbers",
         TextMail("To: a=1@x.lan, b=2@y.lan\r\n"),
         TM_UNKNOWN,
         {},
         {"1", "2"}},
        {"header names ignore case",
         TextMail("x-wexpages: 3\r\nCONTENT-LOCATION: here\r\nLines: 12\r\n"),
         TM_UNKNOWN,
         {{TP_X_PAGES, "3"}, {TP_LOCATION, "here"}, {TP_LINES, "12"}},
         {}},
        {"the device's number from Final-Recipient",
         TextMail("Final-Recipient: rfc822; X-WexNumTel; 0612\r\n"),
         TM_UNKNOWN,
         {{TP_X_NUMTEL, "0612"}},
         {}},
        {"a Final-Recipient without a number stores nothing",
         TextMail("Final-Recipient: rfc822; fax@x.lan\r\n"),
         TM_UNKNOWN,
         {{TP_X_NUMTEL, "(none)"}},
         {}},
        {"a part's lines replace the mail's",
         "Subject: top\r\nX-WexType: smsrx\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n"
         "\r\n--b\r\nContent-Type: text/plain\r\n\r\nfirst\r\n--b\r\n"
         "Content-Type: text/plain\r\nContent-Description: second part\r\n\r\nsecond\r\n--b--\r\n",
         TM_SMSRX,
         {{TP_SUBJECT, "top"}, {TP_DESCRIPTION, "second part"}, {TP_TEXTE, "second"}},
         {}},
        {"an encoded subject keeps its raw bytes",
         TextMail("Subject: =?ISO-8859-1?Q?Caf=E9?=\r\n"),
         TM_UNKNOWN,
         {{TP_SUBJECT, "Caf\xE9"}},
         {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A parser keeps its parameters from one run to the next, so each row needs its own.
        CMimePmParser parser;
        EXPECT_TRUE(parser.Run(Bytes(c.mail)));
        EXPECT_EQ(parser.GetMessageType(), c.type);
        for (const auto& [param, value] : c.params) EXPECT_EQ(Param(parser, param), value);
        CMimeTextList to;
        parser.GetTo(to);
        EXPECT_EQ(Texts(to), c.to);
    }
}

TEST(WIDTH_SUITE(MimePmParser), AMailThatDoesNotLoadStoresNothing) {
    CMimePmParser parser;
    ASSERT_TRUE(parser.Run(Bytes(TextMail("X-WexType: crfax\r\n"))));
    // The X-WexType line is complete, but the last line has no CR LF, so the mail does not load.
    // The type must still be that of the first run: nothing is stored from the lines read before
    // the cut.
    EXPECT_FALSE(parser.Run(Bytes("X-WexType: smsrx\r\nSubject: cut short")));
    // Empty data loads as an empty mail, with nothing to store.
    parser.Run(Bytes(""));
    EXPECT_EQ(parser.GetMessageType(), TM_CRFAX);
    EXPECT_EQ(Param(parser, TP_SUBJECT), "(none)");
}

TEST(WIDTH_SUITE(MimePmParser), ASecondRunKeepsWhatItDoesNotReplace) {
    CMimePmParser parser;
    ASSERT_TRUE(parser.Run(Bytes(TextMail("X-WexType: crsms\r\nSubject: one\r\nCc: c\r\n"))));
    ASSERT_TRUE(parser.Run(Bytes(TextMail("Subject: two\r\n"))));
    // The second mail has neither X-WexType nor Cc, so both stay from the first, while its subject
    // replaces the old one. Unrelated mails therefore need separate parsers.
    EXPECT_EQ(parser.GetMessageType(), TM_CRSMS);
    EXPECT_EQ(Param(parser, TP_SUBJECT), "two");
    EXPECT_EQ(Param(parser, TP_CC), "c");
}

TEST(WIDTH_SUITE(MimePmParser), FaxLanNumbersAndDomains) {
    CMimePmParser parser;
    ASSERT_TRUE(parser.Run(Bytes(
        TextMail("From: \"Fax\" <fax@tessaro.lan>\r\nTo: <FAX=0123@pc.lan>, <x=9@pc.lan>\r\n"))));
    CMimeTextList fax, to;
    parser.GetFaxLanTo(fax);
    // GetFaxLanTo takes just the FAX address, while the list form of GetParam gives the numbers of
    // both.
    EXPECT_EQ(Texts(fax), (std::vector<std::string>{"0123"}));
    EXPECT_TRUE(parser.GetParam(TP_TO, to));
    EXPECT_EQ(Texts(to), (std::vector<std::string>{"0123", "9"}));
    CMimeTextList other;
    // The sender's address holds no "=" number, and the list form answers false for it.
    EXPECT_FALSE(parser.GetParam(TP_FROM, other));
    // The domain runs from behind the "@" to the closing bracket.
    EXPECT_EQ(Narrow(parser.GetDomain(TP_FROM)), "tessaro.lan");
    EXPECT_EQ(Narrow(parser.GetParam(TP_FROM)), "\"Fax\" <fax@tessaro.lan>");
    // This form has no result flag: an absent parameter reads as empty text.
    EXPECT_EQ(Narrow(parser.GetParam(TP_CC)), "");
}

// The machine's zone for one test: nine hours east of UTC, no daylight saving.
class WIDTH_SUITE(FixedZone) : public ::testing::Test {
protected:
    // Saves the setting before changing it, since TearDown writes back what was saved; it also
    // runs when the ASSERT fails. In this notation the sign is reversed: -9 means nine hours ahead
    // of UTC.
    void SetUp() override {
        saved_ = plat::GetSetting("timezone", "");
        ASSERT_TRUE(plat::SetSetting("timezone", "JST-9"));
    }
    void TearDown() override { plat::SetSetting("timezone", saved_); }

private:
    std::string saved_;
};

// One stored text and what each typed getter makes of it. In a row whose flag is false, the number
// beside it is what the getter must still write: 0 for spans and times, -1 for an int.
struct GetterCase {
    eTypeParam param;
    const char* value;  // null: absent
    bool spanOk;
    long long span;      // GetParam(CTimeSpan)
    long long duration;  // GetDuration
    bool timeOk;
    long long time;  // GetParam(CTime) and GetDate
    bool intOk;
    int number;   // GetParam(int)
    int semiNum;  // GetNumber
};

TEST_F(WIDTH_SUITE(FixedZone), TypedGettersReadDatesDurationsAndNumbers) {
    const int kMax = 2147483647;  // a number too large for an int reads as the largest
    // Six digits are hours, minutes and seconds: "010203" is 3600 + 120 + 3 = 3723 seconds, and as
    // a plain number 10203. Six characters that are not all digits are no span. Other lengths are
    // read as a count of seconds up to the first non-digit, so "45" is 45 and "2026x217101530" is
    // 2026, but GetDuration accepts just the six-digit form. A date needs 14 digits with valid
    // fields: month 13, year 1899 and hour 24 fail. 10:15:30 in the fixed zone is 01:15:30 UTC,
    // hence 1797470130.
    const GetterCase cases[] = {
        {TP_X_DUREE, "010203", true, 3723, 3723, false, 0, true, 10203, -1},
        {TP_X_DUREE, "45", true, 45, 0, false, 0, true, 45, -1},
        {TP_X_DUREE, "01a203", false, 0, 0, false, 0, true, 1, -1},
        {TP_X_DUREE, "0102 3", false, 0, 0, false, 0, true, 102, -1},
        {TP_X_DUREE, "+10203", false, 0, 0, false, 0, true, 10203, -1},
        {TP_X_DUREE, "", false, 0, 0, false, 0, true, 0, -1},
        {TP_X_DUREE, nullptr, false, 0, 0, false, 0, false, -1, -1},
        {TP_X_DATEFINCOM, "20261217101530", true, 20261217101530LL, 0, true, 1797470130, true, kMax,
         -1},
        {TP_X_DATEFINCOM, "20000229235959", true, 20000229235959LL, 0, true, 951836399, true, kMax,
         -1},
        {TP_X_DATEFINCOM, "2026121710153", true, 2026121710153LL, 0, false, 0, true, kMax, -1},
        {TP_X_DATEFINCOM, "2026x217101530", true, 2026, 0, false, 0, true, 2026, -1},
        {TP_X_DATEFINCOM, "2026121710153 ", true, 2026121710153LL, 0, false, 0, true, kMax, -1},
        {TP_X_DATEFINCOM, "20261317101530", true, 20261317101530LL, 0, false, 0, true, kMax, -1},
        {TP_X_DATEFINCOM, "18991231000000", true, 18991231000000LL, 0, false, 0, true, kMax, -1},
        {TP_X_DATEFINCOM, "20261217246000", true, 20261217246000LL, 0, false, 0, true, kMax, -1},
        {TP_DIAG, "smtp; 550", true, 0, 0, false, 0, true, 550, 550},
        {TP_DIAG, "smtp; 4; 421", true, 0, 0, false, 0, true, 421, 421},
        {TP_DIAG, "550", true, 550, 0, false, 0, false, -1, -1},
    };
    for (const GetterCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        CMimePmParser parser;
        // An absent value is tested by not calling SetParam. An empty one is set and differs from
        // it: as an int it reads as 0 with success, not as -1 with failure.
        if (c.value) {
            ASSERT_EQ(parser.SetParam(c.param, c.value), 1);
        }
        // No row expects 99, so a getter that leaves its output untouched is caught; the same
        // holds for the time and the int below.
        CTimeSpan span(99);
        EXPECT_EQ(parser.GetParam(c.param, span), c.spanOk);
        EXPECT_EQ(span.GetTotalSeconds(), c.span);
        EXPECT_EQ(parser.GetDuration(c.param).GetTotalSeconds(), c.duration);
        CTime time(99);
        EXPECT_EQ(parser.GetParam(c.param, time), c.timeOk);
        EXPECT_EQ(time.GetTime(), c.time);
        // GetDate has no flag and gives time 0 where the form above answers false.
        EXPECT_EQ(parser.GetDate(c.param).GetTime(), c.time);
        int number = 99;
        EXPECT_EQ(parser.GetParam(c.param, number), c.intOk);
        EXPECT_EQ(number, c.number);
        // GetNumber reads the number behind the last semicolon, so "smtp; 4; 421" gives 421, and
        // without a semicolon it gives -1. For TP_DIAG the int form agrees with it, which is why a
        // bare "550" fails there, although "45" is read as an int for TP_X_DUREE.
        EXPECT_EQ(parser.GetNumber(c.param), c.semiNum);
    }
}

TEST(WIDTH_SUITE(MimePmParser), SetParamFillsOnlyEmptyKnownKeys) {
    CMimePmParser parser;
    ASSERT_TRUE(parser.Run(Bytes(TextMail("Subject: from the mail\r\n"))));
    // 0 means that nothing was stored: a value from the mail is not overwritten.
    EXPECT_EQ(parser.SetParam(TP_SUBJECT, "mine"), 0);
    EXPECT_EQ(Param(parser, TP_SUBJECT), "from the mail");
    EXPECT_EQ(parser.SetParam(TP_CC, "mine"), 1);
    EXPECT_EQ(parser.SetParam(TP_X_NUMTEL, "45"), 1);
    // The two end markers of the enumeration and a negative key must be refused without storing
    // anything.
    for (eTypeParam outside : {TP_NOT_USED, TP_END_NOT_USED, static_cast<eTypeParam>(-1)})
        EXPECT_EQ(parser.SetParam(outside, "x"), 0);
    CMimeParamMap params;
    parser.GetParams(params);
    // The subject and the two values set make three. The refused calls added none, and the text
    // "hello" is not among them, as the mail has no type that keeps it.
    EXPECT_EQ(params.GetCount(), 3);
    Strovel::CStringA cc;
    ASSERT_TRUE(params.Lookup(TP_CC, cc));
    EXPECT_STREQ(cc, "mine");
}

TEST(WIDTH_SUITE(MimePmParser), MessageTypeTexts) {
    CMimePmParser parser;
    // Two types share the text "fax", so going to text and back does not restore TM_FAX_2. The
    // types known from the To address, TM_FAX_LAN and TM_VORAN, have no text.
    const std::pair<eTypeMessage, const char*> named[] = {
        {TM_LOGICIEL, "logiciel"}, {TM_FAX, "fax"},  {TM_FAX_2, "fax"}, {TM_DOCSCAN, "docscan"},
        {TM_UNKNOWN, ""},          {TM_FAX_LAN, ""}, {TM_VORAN, ""},    {TM_TROMBONE, "trombone"}};
    for (const auto& [type, text] : named)
        EXPECT_EQ(Narrow(parser.GetTypeMessageFromEnum(type)), text);
    // Case is ignored, but the whole text must match: a trailing blank makes "fax " unknown. Null
    // is accepted and unknown too.
    const std::pair<const char*, eTypeMessage> read[] = {
        {"FAX", TM_FAX},      {"faxrx", TM_FAXRX}, {"Guide", TM_GUIDE},
        {"fax ", TM_UNKNOWN}, {"", TM_UNKNOWN},    {nullptr, TM_UNKNOWN}};
    for (const auto& [text, type] : read) EXPECT_EQ(parser.GetTypeMessageFromString(text), type);
}

// ---- attachments ----

std::string Attachment(const std::string& type, const std::string& name,
                       const std::string& base64) {
    // The part opens with the CR LF and boundary that close the one before it, so parts can be
    // joined without separators. That CR LF belongs to the boundary and not to the previous part's
    // content.
    return "\r\n--b\r\nContent-Type: " + type + "\r\nContent-Disposition: attachment; filename=\"" +
           name + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64;
}

// The boundary "b" must be the one that Attachment writes. The first part is unnamed text, which
// does not become a file.
std::string MailWith(const std::string& type, const std::string& parts) {
    return "X-WexType: " + type +
           "\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
           "Content-Type: text/plain\r\n\r\nreport" +
           parts + "\r\n--b--\r\n";
}

// The parser reports Windows paths, while the standard file classes used here need those of the
// host.
std::string HostOf(const Strovel::CStringW& path) {
    return plat::WindowsToHostPath(static_cast<const WCHAR*>(path));
}

std::string FileBytes(const Strovel::CStringW& path) {
    // Binary mode keeps the bytes as written. A file that cannot be opened reads as empty.
    std::ifstream in(HostOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Strovel::CStringW> Files(const CMimePmParser& parser) {
    std::vector<Strovel::CStringW> files;
    // The position is carried across separate calls of GetAttachments, so these must all give the
    // same list.
    for (POSITION at = parser.GetAttachments().GetHeadPosition(); at;)
        files.push_back(parser.GetAttachments().GetNext(at));
    return files;
}

// Removes the files a parser wrote, as its caller must.
void Remove(const std::vector<Strovel::CStringW>& files) {
    // std::filesystem::remove accepts a file that is already gone, but throws on other errors.
    for (const auto& file : files) std::filesystem::remove(HostOf(file));
}

TEST(WIDTH_SUITE(MimePmParser), AttachmentsAreWrittenToTemporaryFiles) {
    CMimePmParser parser;
    // "JVBERi0x" decodes to "%PDF-1" and "/9j/4AAQ" to six bytes. The third attachment has an
    // empty file name and must give no file, hence two files from three parts.
    const std::string mail =
        MailWith("faxrx", Attachment("application/pdf", "one.pdf", "JVBERi0x") +
                              Attachment("image/jpeg", "two.jpg", "/9j/4AAQ") +
                              Attachment("application/octet-stream", "", "AAAA"));
    ASSERT_TRUE(parser.Run(Bytes(mail)));
    const std::vector<Strovel::CStringW> files = Files(parser);
    // Stops the test before files[0] and files[1] are read from a shorter list.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(FileBytes(files[0]), "%PDF-1");
    // The explicit length is needed because the fifth byte is zero and would end the literal
    // early.
    EXPECT_EQ(FileBytes(files[1]), std::string("\xFF\xD8\xFF\xE0\x00\x10", 6));
    Strovel::CStringA last;
    Strovel::UTF16ToMBCS(files[1], last);
    // One parameter holds one path, so with several attachments it names the last; the full list
    // comes from GetAttachments.
    EXPECT_EQ(Param(parser, TP_X_PJ), std::string(last));
    // rfind from position 0 finds the prefix at the very start or not at all.
    EXPECT_EQ(std::string(last).rfind("C:\\WINDOWS\\TEMP\\PJ", 0), 0u) << std::string(last);
    Remove(files);
}

TEST(WIDTH_SUITE(MimePmParser), AStatusTextWithAFileNameIsAnAttachment) {
    const std::string part =
        "\r\n--b\r\nContent-Type: text/plain; name=\"etat.txt\"\r\n\r\nink low";
    // The same named text part becomes a file for the type etat and is ignored for fax, so the
    // type decides and not the name alone.
    for (const char* type : {"etat", "fax"}) {
        SCOPED_TRACE(type);
        CMimePmParser parser;
        ASSERT_TRUE(parser.Run(Bytes(MailWith(type, part))));
        const std::vector<Strovel::CStringW> files = Files(parser);
        if (std::string(type) == "etat") {
            ASSERT_EQ(files.size(), 1u);
            // The CR LF before the closing boundary is not part of the file.
            EXPECT_EQ(FileBytes(files[0]), "ink low");
        } else {
            EXPECT_TRUE(files.empty());
        }
        Remove(files);
    }
}

TEST(WIDTH_SUITE(MimePmParser), AnAttachmentWithoutAFileFailsTheRun) {
    // The temporary folder is a file: no attachment file can be made there.
    WCHAR folder[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);  // the folder exists from here on
    const std::string temp = plat::WindowsToHostPath(u"C:\\WINDOWS\\TEMP");
    // The check must come before remove_all, which would otherwise be given an empty path.
    ASSERT_FALSE(temp.empty());
    std::filesystem::remove_all(temp);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the parser runs.
    std::ofstream(temp) << "not a folder";
    CMimePmParser parser;
    // From here to the restoring of the folder the checks are EXPECT: an ASSERT would return early
    // and leave later tests without a temporary folder.
    EXPECT_FALSE(parser.Run(Bytes(MailWith("faxrx", Attachment("image/png", "a.png", "iVBO")))));
    EXPECT_TRUE(Files(parser).empty());
    EXPECT_EQ(Param(parser, TP_X_PJ), "(none)");
    // The type is stored although the run fails, so false does not mean that the parser is
    // unchanged.
    EXPECT_EQ(parser.GetMessageType(), TM_FAXRX);
    std::filesystem::remove(temp);
    std::filesystem::create_directories(temp);
}

// Files may grow no larger than `bytes` while it lives; a write beyond fails
// instead of ending the process.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because a write over the limit raises SIGXFSZ,
    // which by default ends the process. The limit is the whole process's, so other files are held
    // to it as well while the object lives.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowers just the soft limit: the hard one is kept from the saved values, so the
        // destructor may raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Lifts the limit first, so that no write can meet it once the old signal handling is
        // back.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, signal_);
    }

private:
    rlimit saved_{};
    sighandler_t signal_;
};

TEST(WIDTH_SUITE(MimePmParser), AFailedWriteFailsTheRunButReportsItsFile) {
    // 3 000 zero bytes, more than the limit lets the file hold, then a small
    // attachment that is written whole.
    const std::string big(4000, 'A');
    const std::string mail = MailWith("faxrx", Attachment("application/pdf", "big.pdf", big) +
                                                   Attachment("image/png", "small.png", "iVBO"));
    CMimePmParser parser;
    // Declared outside the block, so that the limit is lifted again before the checks run and
    // report.
    bool ran;
    {
        FileSizeLimit limit(1024);
        ran = parser.Run(Bytes(mail));
    }
    EXPECT_FALSE(ran);
    const std::vector<Strovel::CStringW> files = Files(parser);
    // The file whose write failed is listed too, so the caller can remove it, and the next
    // attachment is still written.
    ASSERT_EQ(files.size(), 2u);
    // How much reached the file before the failure is left open; it cannot be more than the limit.
    EXPECT_LE(FileBytes(files[0]).size(), 1024u);
    EXPECT_EQ(FileBytes(files[1]), "\x89PN");
    Remove(files);
}

}  // namespace
