// The codings of header values: encoded words decoded into their charset's bytes
// with the charset kept, and written back as encoded words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldCode.h"
#include "MimeEnvironment.h"
#include "MimletTestSupport.h"

namespace {

struct Decoded {
    std::string text;
    std::string charset;
};

Decoded Decode(const char* field, const std::string& value, int size = -1) {
    std::unique_ptr<CFieldCodeBase> coding = CMimeEnvironment::CreateFieldCoding(field);
    coding->SetInput(value.data(), static_cast<int>(value.size()), false);
    if (size < 0) size = coding->GetDecodeLength();
    std::vector<BYTE> output(static_cast<size_t>(size));
    const int n = coding->Decode(output.data(), size);
    EXPECT_LE(n, size);
    const char* charset = coding->GetCharset();
    return {std::string(reinterpret_cast<const char*>(output.data()), static_cast<size_t>(n)),
            charset ? charset : ""};
}

std::string Encode(const char* field, const std::string& value, const char* charset) {
    std::unique_ptr<CFieldCodeBase> coding = CMimeEnvironment::CreateFieldCoding(field);
    coding->SetInput(value.data(), static_cast<int>(value.size()), true);
    coding->SetCharset(charset);
    const int size = coding->GetEncodeLength();
    std::vector<BYTE> output(static_cast<size_t>(size));
    const int n = coding->Encode(output.data(), size);
    EXPECT_EQ(n, size) << value;
    return std::string(reinterpret_cast<const char*>(output.data()), static_cast<size_t>(n));
}

}  // namespace

TEST(WIDTH_SUITE(FieldCoding), DecodesEncodedWords) {
    struct Case {
        std::string value;
        std::string text;
        std::string charset;
        int size;
    };
    const Case cases[] = {
        // The white space between two encoded words goes; the underscore stays.
        {"=?ISO-8859-1?Q?Caf=E9?= =?ISO-8859-1?Q?_ok?=", "Caf\xE9_ok", "ISO-8859-1", -1},
        {"=?utf-8?B?SGVsbG8=?=\r\n\t=?koi8-r?b?IQ==?=", "Hello!", "utf-8", -1},
        // White space after the last encoded word, and text around them, stays.
        {"=?a?q?A?= tail ", "A tail ", "a", -1},
        {"x =?a?Q?b?= y", "x b y", "a", -1},
        {"  =?a?Q?b?=", "  b", "a", -1},
        {"plain value", "plain value", "", -1},
        // Not encoded words: an unknown coding letter, and forms cut short.
        {"=?x?X?abc?=", "=?x?X?abc?=", "x", -1},
        {"=?cs?Q", "=?cs?Q", "cs", -1},
        {"=?cut", "=?cut", "", -1},
        {"a=?", "a=?", "", -1},
        // An encoded word without its end runs to the end of the value.
        {"=?cs?Q?abc", "abc", "cs", -1},
        {"=?cs?B?SGVsbG8", "Hello", "cs", -1},
        // Malformed escapes inside stay inside the value.
        {"=?cs?Q?ab=4?=", "ab", "cs", -1},
        // A full output ends the decoding.
        {"=?cs?Q?abcdef?= tail", "abc", "cs", 3},
        {"plain value", "pla", "", 3},
    };
    for (const Case& c : cases) {
        const Decoded decoded = Decode("Subject", c.value, c.size);
        EXPECT_EQ(decoded.text, c.text) << c.value;
        EXPECT_EQ(decoded.charset, c.charset) << c.value;
    }
}

TEST(WIDTH_SUITE(FieldCoding), EncodesWordsWithHighBytes) {
    struct Case {
        const char* field;
        std::string value;
        const char* charset;
        std::string encoded;
    };
    const Case cases[] = {
        // Without a charset the value is stored unchanged.
        {"Subject", "Caf\xE9 ok", "", "Caf\xE9 ok"},
        // A text field is one word: Q coding for few high bytes, B for many.
        {"Subject", "Caf\xE9 ok", "ISO-8859-1", "=?ISO-8859-1?Q?Caf=E9=20ok?="},
        {"Subject", "\xE9\xE9\xE9", "cs", "=?cs?B?6enp?="},
        {"Subject", "plain", "cs", "plain"},
        // Address lists: each address goes on in a folded line.
        {"To", "\xC3\xA9\xC3\xA9, b@c", "utf-8", "=?utf-8?B?w6nDqQ==?=,\r\n\tb@c"},
        {"To", "\"Caf\xE9 A\" <a@b>", "cs", "=?cs?Q?\"Caf=E9=20A\"?= <a@b>"},
        {"Content-Type", "text/plain; name=\xE9\xE9.txt", "cs",
         "text/plain;\r\n\tname==?cs?B?6ek=?=.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.field, c.value, c.charset), c.encoded) << c.value;

    // Long words are cut into encoded words of bounded content, which decode back
    // into the one word.
    const std::string q = std::string(100, 'a') + "\xE9";
    const std::string encodedQ = Encode("Subject", q, "cs");
    EXPECT_EQ(encodedQ,
              "=?cs?Q?" + std::string(66, 'a') + "?= =?cs?Q?" + std::string(34, 'a') + "=E9?=");
    EXPECT_EQ(Decode("Subject", encodedQ).text, q);
    const std::string b(120, '\xE9');
    const std::string encodedB = Encode("Subject", b, "cs");
    EXPECT_EQ(encodedB.find("?= =?cs?B?"), 7u + 64u);
    EXPECT_EQ(Decode("Subject", encodedB).text, b);
}
