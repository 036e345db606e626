// Bodies: the boundary search and the parts of the devices' mails, nesting and
// its limit, store and reload, and contents written to files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <windows.h>

#include <random>
#include <string>

#include "MimeBody.h"
#include "MimeCode.h"
#include "MimeMailRoot.h"
#include "MimletTestSupport.h"

namespace {

const BYTE* Data(const std::string& text) { return reinterpret_cast<const BYTE*>(text.data()); }
int Size(const std::string& text) { return static_cast<int>(text.size()); }

std::string Content(const CMimeBody& body) {
    return std::string(reinterpret_cast<const char*>(body.GetContentData()),
                       static_cast<size_t>(body.GetContentLength()));
}

// The content of a body, then its parts' in braces.
std::string Describe(const CMimeBody& body) {
    std::string text = Content(body);
    if (body.GetPartCount() == 0) return text;
    text += "{";
    for (int i = 0; i < body.GetPartCount(); ++i)
        text += (i ? "|" : "") + Describe(*body.GetPart(i));
    return text + "}";
}

// A mail as the devices write it: the first part's lines join the top header.
const std::string kMixed =
    "Subject: report\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
    "\r\n"
    "--b\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "the text\r\n"
    "--b\r\n"
    "Content-Type: text/plain; charset=ISO-8859-1\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "caf=E9=\r\n ok\r\n"
    "--b\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"hello.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "SGVs\r\nbG8=\r\n"
    "--b--\r\n"
    "epilogue\r\n";

// levels multipart bodies, each inside the last part of the one above.
std::string Nested(int levels) {
    std::string mail = "Content-Type: text/plain\r\n\r\nleaf";
    for (int level = levels - 1; level >= 0; --level) {
        const std::string boundary = "b" + std::to_string(level) + "x";
        mail = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary +
               "\r\nContent-Type: text/plain\r\n\r\nt" + std::to_string(level) + "\r\n--" +
               boundary + "\r\n" + mail + "\r\n--" + boundary + "--\r\n";
    }
    return mail;
}

std::wstring TempPath(const wchar_t* name) {
    WCHAR folder[MAX_PATH];
    EXPECT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    std::wstring path;
    for (const WCHAR* p = folder; *p; ++p) path += static_cast<wchar_t>(*p);
    return path + name;
}

std::u16string Wide(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[700];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// Files may grow no larger than the given size while it lives: a write beyond
// fails instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    sighandler_t m_signal;
};

}  // namespace

TEST(WIDTH_SUITE(MimeBody), ReadsTheDevicesMails) {
    struct Case {
        std::string mail;
        int result;  // -1: the whole length
        std::string shape;
    };
    const Case cases[] = {
        {"Subject: hi\r\nContent-Type: text/plain\r\n\r\nhello", -1, "hello"},
        {"Subject: hi\r\n\r\nbody line\r\n", -1, ""},
        {"Subject: hi\r\n", -1, ""},
        // The first part's text is the mail's own; the closing delimiter ends the mail.
        {kMixed, Size(kMixed) - 10, "the text\r\n{caf\xE9 ok|Hello}"},
        // No delimiter, no boundary parameter: the rest is the content.
        {"Content-Type: multipart/mixed; boundary=zz\r\n\r\nContent-Type: text/plain\r\n\r\nonly "
         "text",
         -1, "only text"},
        {"Content-Type: multipart/mixed\r\nContent-Type: text/plain\r\n\r\nx\r\n--\r\ny", -1,
         "x\r\n--\r\ny"},
        // A part of a type that does not end its header takes its text as header lines,
        // and fails the mail when the last of them has no CR LF of its own.
        {"Content-Type: multipart/mixed; boundary=b\r\nContent-Type: text/plain\r\n\r\nt\r\n--b\r\n"
         "Content-Type: text/html\r\n\r\n<p>\r\n--b--\r\n",
         0, "t\r\n"},
        // A delimiter line cut short, and a last part without its closing delimiter.
        {"Content-Type: multipart/mixed; boundary=b\r\nContent-Type: text/plain\r\n\r\nt\r\n--b",
         -1, "t\r\n"},
        {"Content-Type: multipart/mixed; boundary=b\r\nContent-Type: text/plain\r\n\r\nt\r\n--b\r\n"
         "Content-Type: image/png\r\n\r\npng",
         -1, "t\r\n{png}"},
        // A part whose header line has no CR LF fails the mail; the parts before it stay.
        {"Content-Type: multipart/mixed; boundary=b\r\nContent-Type: text/plain\r\n\r\nt\r\n--b\r\n"
         "Content-Type: image/png\r\n\r\npng\r\n--b\r\nX-Cut: 1\r\n--b--\r\n",
         0, "t\r\n{png}"},
        // No data, and an empty part, hold no body.
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        CMimeMailRoot root;
        EXPECT_EQ(root.Load(Data(c.mail), Size(c.mail)), c.result < 0 ? Size(c.mail) : c.result)
            << c.mail;
        EXPECT_EQ(Describe(root), c.shape) << c.mail;
    }

    CMimeMailRoot root;
    ASSERT_GT(root.Load(Data(kMixed), Size(kMixed)), 0);
    EXPECT_EQ(root.FindField("Subject"), &root.GetField(0));
    EXPECT_EQ(root.GetField(2).GetName().IsEmpty(), TRUE);
    EXPECT_STREQ(root.GetField(2).GetValue(), "--b");
    EXPECT_STREQ(root.GetFieldParameter("Content-Type", "boundary"), "b");
    EXPECT_STREQ(root.GetPart(1)->GetFilename(), "hello.bin");
    EXPECT_EQ(root.GetContentData()[root.GetContentLength()], 0);
    CBodyList leaves;
    EXPECT_EQ(root.GetBodyPartList(leaves), 2);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0], root.GetPart(0));
    EXPECT_EQ(leaves[1], root.GetPart(1));
    Strovel::CStringB content;
    root.GetPart(1)->GetContent(content);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(content)),
                          content.StrLen()),
              "Hello");
}

TEST(WIDTH_SUITE(MimeBody), NestsPartsUpToTheDepthLimit) {
    const std::string deep = Nested(CMimeBody::kMaxDepth);
    CMimeMailRoot root;
    ASSERT_EQ(root.Load(Data(deep), Size(deep)), Size(deep));
    CBodyList leaves;
    EXPECT_EQ(root.GetBodyPartList(leaves), 1);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(Content(*leaves[0]), "leaf");
    const std::string three = Nested(3);
    CMimeMailRoot small;
    ASSERT_GT(small.Load(Data(three), Size(three)), 0);
    EXPECT_EQ(Describe(small), "t0\r\n{t1\r\n{t2\r\n{leaf}}}");

    const std::string tooDeep = Nested(CMimeBody::kMaxDepth + 1);
    CMimeMailRoot refused;
    EXPECT_LE(refused.Load(Data(tooDeep), Size(tooDeep)), 0);
}

TEST(WIDTH_SUITE(MimeBody), StoresWhatReloadsTheSame) {
    for (const std::string& mail :
         {kMixed, Nested(3),
          std::string("Subject: a\r\n\tb\r\nContent-Type: text/plain\r\n\r\nplain")}) {
        CMimeMailRoot root;
        ASSERT_GT(root.Load(Data(mail), Size(mail)), 0);
        const int length = root.GetLength();
        std::string stored(static_cast<size_t>(length), '\0');
        const int written = root.Store(reinterpret_cast<BYTE*>(stored.data()), length);
        ASSERT_GT(written, 0);
        EXPECT_LE(written, length);
        stored.resize(static_cast<size_t>(written));

        CMimeMailRoot again;
        ASSERT_GT(again.Load(Data(stored), Size(stored)), 0) << stored;
        EXPECT_EQ(Describe(again), Describe(root)) << stored;
        ASSERT_EQ(again.GetFieldCount(), root.GetFieldCount());
        for (int i = 0; i < root.GetFieldCount(); ++i)
            EXPECT_STREQ(again.GetField(i).GetValue(), root.GetField(i).GetValue());

        EXPECT_LE(root.Store(reinterpret_cast<BYTE*>(stored.data()), 8), 0);
    }

    // Parts without a boundary cannot be stored.
    const std::string header = "Content-Type: multipart/mixed\r\n\r\n";
    CMimeMailRoot root;
    ASSERT_GT(root.Load(Data(header), Size(header)), 0);
    root.CreatePart("text");
    std::string buffer(200, '\0');
    EXPECT_EQ(root.Store(reinterpret_cast<BYTE*>(buffer.data()), Size(buffer)), -1);
}

TEST(WIDTH_SUITE(MimeBody), PartsAreCreatedInsertedAndErased) {
    const std::string header = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    CMimeMailRoot root;
    ASSERT_GT(root.Load(Data(header), Size(header)), 0);
    CMimeBody* first = root.CreatePart("text");
    CMimeBody* last = root.CreatePart("text");
    CMimeBody* front = root.CreatePart("image", first);
    ASSERT_EQ(root.GetPartCount(), 3);
    EXPECT_EQ(root.GetPart(0), front);
    EXPECT_EQ(root.GetPart(1), first);
    EXPECT_EQ(root.GetPart(2), last);
    root.ErasePart(first);
    ASSERT_EQ(root.GetPartCount(), 2);
    EXPECT_EQ(root.GetPart(1), last);
    CBodyList list;
    EXPECT_EQ(root.GetBodyPartList(list), 2);
    EXPECT_EQ(last->GetBodyPartList(list), 1);
    EXPECT_EQ(list, (CBodyList{front, last, last}));

    root.Clear();
    EXPECT_EQ(root.GetPartCount(), 0);
    EXPECT_EQ(root.GetFieldCount(), 0);
    EXPECT_EQ(root.GetContentLength(), 0);
}

TEST(WIDTH_SUITE(MimeBody), WritesTheDecodedContentToAFile) {
    std::mt19937 random(11);
    std::string bytes(1300, '\0');
    for (char& ch : bytes) ch = static_cast<char>(random());
    std::string encoded;
    {
        CMimeCodeBase64 coding;
        coding.SetInput(Data(bytes), Size(bytes), true);
        encoded.resize(static_cast<size_t>(coding.GetEncodeLength()));
        encoded.resize(static_cast<size_t>(
            coding.Encode(reinterpret_cast<BYTE*>(encoded.data()), Size(encoded))));
    }
    const std::string mail =
        "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n" + encoded;
    CMimeMailRoot root;
    ASSERT_GT(root.Load(Data(mail), Size(mail)), 0);

    const std::wstring path = TempPath(L"mimlet-content.bin");
    ASSERT_TRUE(root.WriteContentToFile(Wide(path).c_str()));
    EXPECT_EQ(ReadFileBytes(path), bytes);
    // An existing file is emptied first.
    const std::string shorter = "Content-Type: image/png\r\n\r\nnew";
    CMimeMailRoot other;
    ASSERT_GT(other.Load(Data(shorter), Size(shorter)), 0);
    ASSERT_TRUE(other.WriteContentToFile(Wide(path).c_str()));
    EXPECT_EQ(ReadFileBytes(path), "new");

    // An empty content leaves the file alone; a file that cannot be made is a failure.
    const std::string empty = "Content-Type: image/png\r\n\r\n";
    CMimeMailRoot none;
    ASSERT_GE(none.Load(Data(empty), Size(empty)), 0);
    const std::wstring untouched = TempPath(L"mimlet-empty.bin");
    EXPECT_TRUE(none.WriteContentToFile(Wide(untouched).c_str()));
    EXPECT_EQ(ReadFileBytes(untouched), "<missing>");
    EXPECT_FALSE(root.WriteContentToFile(Wide(TempPath(L"no-such-folder\\x.bin")).c_str()));

    // A write that fails part of the way is a failure too.
    bool written;
    {
        FileSizeLimit limit(1024);
        written = root.WriteContentToFile(Wide(path).c_str());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileBytes(path), bytes.substr(0, 1024));
}
