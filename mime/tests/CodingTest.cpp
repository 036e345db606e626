// The character classes, the transfer codings in both directions (vectors, line
// lengths, bounded output, round trips) and the registries that choose them.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FieldCode.h"
#include "MimeBody.h"
#include "MimeChar.h"
#include "MimeCode.h"
#include "MimeEnvironment.h"
#include "MimletTestSupport.h"

namespace {

using Bytes = std::string;

// Runs a coding over the input into a buffer of exactly the given size (the
// length the coding asks for when none is given), so a write past it is caught.
Bytes Apply(CMimeCodeBase& coding, const Bytes& input, bool encode, int size = -1) {
    // The direction goes in with the input and before the length is asked, since GetOutputLength
    // and GetOutput are given none of their own.
    coding.SetInput(reinterpret_cast<const BYTE*>(input.data()), static_cast<int>(input.size()),
                    encode);
    if (size < 0) size = coding.GetOutputLength();
    // A size of 0 gives an empty vector whose data() may be null, so a coding must not write
    // through it.
    std::vector<BYTE> output(static_cast<size_t>(size));
    const int n = coding.GetOutput(output.data(), size);
    // These are EXPECT and not ASSERT because ASSERT leaves with a bare return, which a function
    // returning Bytes cannot do.
    EXPECT_GE(n, 0);
    EXPECT_LE(n, size);
    return Bytes(reinterpret_cast<const char*>(output.data()), static_cast<size_t>(n));
}

// Builds a fresh coding from the short names the tables use. A name not listed, "copy" among them,
// falls through to CMimeCode7bit, so a misspelt kind does not fail here but tests the plain copy
// instead.
std::unique_ptr<CMimeCodeBase> Make(const std::string& kind) {
    if (kind == "qp") return std::make_unique<CMimeCodeQP>();
    if (kind == "qp-header") return std::make_unique<CMimeCodeQP>(true);
    if (kind == "base64") return std::make_unique<CMimeCodeBase64>();
    if (kind == "base64-flat") return std::make_unique<CMimeCodeBase64>(false);
    return std::make_unique<CMimeCode7bit>();
}

// Input and output are std::string and not char pointers, so that a row can hold a zero byte, as
// Bytes("a\0b", 3) does.
struct Vector {
    const char* coding;
    bool encode;
    Bytes input;
    Bytes output;
    int size;  // of the output buffer; -1: the length the coding asks for
};

}  // namespace

TEST(WIDTH_SUITE(MimeChar), ClassesFollowTheTable) {
    struct Case {
        unsigned char ch;
        unsigned char flags;
    };
    // Flags are compared whole, so an extra class fails a row as much as a missing one. 'F' is a
    // hex digit and 'G' is not; 'a' lacks HEXDIGIT too, although the quoted-printable decoder
    // takes "=4a" as one byte. Byte 200 belongs to no class.
    const Case cases[] = {
        {0, CMimeChar::CONTROL},
        {'\t', CMimeChar::CONTROL | CMimeChar::SPACE},
        {'\r', CMimeChar::CONTROL | CMimeChar::SPACE},
        {14, CMimeChar::CONTROL},
        {' ', CMimeChar::SPACE},
        {'7', CMimeChar::ALPHANUMERIC | CMimeChar::HEXDIGIT},
        {'F', CMimeChar::ALPHANUMERIC | CMimeChar::HEXDIGIT},
        {'G', CMimeChar::ALPHANUMERIC},
        {'a', CMimeChar::ALPHANUMERIC},
        {'-', CMimeChar::PUNCTUATION},
        {'~', CMimeChar::PUNCTUATION},
        {'(', CMimeChar::PUNCTUATION | CMimeChar::SPECIAL},
        {'=', CMimeChar::PUNCTUATION | CMimeChar::SPECIAL},
        {'\\', CMimeChar::PUNCTUATION | CMimeChar::SPECIAL},
        {127, CMimeChar::CONTROL},
        {200, 0},
    };
    // The cast makes a failure print the number, as several of these characters cannot be shown.
    for (const Case& c : cases) EXPECT_EQ(CMimeChar::Flags(c.ch), c.flags) << int(c.ch);
}

TEST(WIDTH_SUITE(TransferCoding), VectorsInBothDirections) {
    const std::string line200(200, 'x');
    // Some rows traced: "a=\nb" keeps its LF because "=" before a bare LF is no soft break, and
    // "=ZZ" loses just the "=". A lone dot becomes "=2E" between two line breaks but stays when it
    // opens the text. Seventy letters and a blank put the soft break after the blank, a line of 72
    // characters with its "=". In "SGV*sbG8=" the three characters before "*" give two bytes. A
    // buffer of 2 cuts a decoded group in the middle, while encoding into 7 writes one group of
    // four, as the second would need 8.
    const Vector vectors[] = {
        // Quoted-printable decoding, with its quirks on malformed escapes.
        {"qp", false, "=41=42", "AB", -1},
        {"qp", false, "=4a", "J", -1},
        {"qp", false, "ab=4", "ab", -1},
        {"qp", false, "x=", "x", -1},
        {"qp", false, "=ZZ", "ZZ", -1},
        {"qp", false, "one=\r\ntwo", "onetwo", -1},
        {"qp", false, "a=\nb", "a\nb", -1},
        {"qp", false, "=41=42=43", "AB", 2},
        // Quoted-printable encoding in body mode.
        {"qp", true, "a b", "a b", -1},
        {"qp", true, "a ", "a=20", -1},
        {"qp", true, "a \r\nb\t", "a=20\r\nb=09", -1},
        {"qp", true, "x=y\xE9\x01", "x=3Dy=E9=01", -1},
        {"qp", true, "a\r\n.\r\nb", "a\r\n=2E\r\nb", -1},
        {"qp", true, ".\r\n", ".\r\n", -1},
        {"qp", true, std::string(70, 'a') + " " + std::string(10, 'b'),
         std::string(70, 'a') + " =\r\n" + std::string(10, 'b'), -1},
        {"qp", true, "abcdef", "abc", 3},
        // Header mode: only a final blank is encoded, line breaks are bytes like others.
        {"qp-header", true, "a b\r\n.", "a b=0D=0A.", -1},
        {"qp-header", true, "a\t", "a=09", -1},
        // Base64 decoding: padding ends it, line breaks are skipped, a short group
        // gives what it completes.
        {"base64", false, "SGVsbG8=", "Hello", -1},
        {"base64", false, "SGVs\r\nbG8=QUJD", "Hello", -1},
        {"base64", false, "SGVsbG8", "Hello", -1},
        {"base64", false, "SG", "H", -1},
        {"base64", false, "S", "", -1},
        {"base64", false, "SGV*sbG8=", "He", -1},
        {"base64", false, "SGVsbG8=", "He", 2},
        // Base64 encoding, with and without line breaks.
        {"base64", true, "Hello", "SGVsbG8=\r\n", -1},
        {"base64", true, "", "", -1},
        {"base64", true, std::string(57, '\xFF'), std::string(76, '/') + "\r\n", -1},
        {"base64", true, std::string(60, '\xFF'), std::string(76, '/') + "\r\n////\r\n", -1},
        {"base64-flat", true, "Hi!?", "SGkhPw==", -1},
        {"base64-flat", true, "Hi!?", "SGkh", 7},
        // The copy.
        {"copy", true, Bytes("a\0b", 3), Bytes("a\0b", 3), -1},
        {"copy", false, "abc", "ab", 2},
    };
    for (const Vector& v : vectors) {
        // A new coding for each row, so nothing left from one input can reach the next.
        std::unique_ptr<CMimeCodeBase> coding = Make(v.coding);
        EXPECT_EQ(Apply(*coding, v.input, v.encode, v.size), v.output)
            << v.coding << (v.encode ? " encode " : " decode ") << v.input;
    }

    // Long lines get soft breaks: at most 76 characters, each ending in "=".
    CMimeCodeQP qp;
    const Bytes encoded = Apply(qp, line200, true);
    size_t start = 0;
    int lines = 0;
    // start moves past each CR LF, so after the loop it stands at the last line, which has no
    // break and is checked on its own.
    for (size_t end; (end = encoded.find("\r\n", start)) != Bytes::npos; start = end + 2, ++lines) {
        EXPECT_LE(end - start, 76u);
        EXPECT_EQ(encoded[end - 1], '=');
    }
    // One place of the 76 goes to the "=", which leaves 75 for text: 200 letters need at least
    // three lines, hence two breaks.
    EXPECT_EQ(lines, 2);
    EXPECT_LE(encoded.size() - start, 76u);
    CMimeCodeQP back;
    EXPECT_EQ(Apply(back, encoded, false), line200);
}

TEST(WIDTH_SUITE(TransferCoding), LengthsBoundTheOutput) {
    struct Case {
        const char* coding;
        Bytes input;
        int encodeLength;
        int decodeLength;
    };
    // The lengths are upper bounds, some wider than the result. For "ab c=", 9 leaves room for
    // three characters each for the blank and the "=", though a blank inside a line stays as it
    // is. "Hello" takes 8 base64 characters and a CR LF, hence 10, or 8 without line breaks. As
    // base64, 57 characters hold 14 full groups, or 42 bytes, and the bound is 44.
    const Case cases[] = {
        {"copy", "abc", 3, 3},
        {"qp", "ab c=", 9, 5},
        {"qp", std::string(74, 'a'), 80, 74},
        {"base64", "Hello", 10, 5},
        {"base64", std::string(57, 'a'), 80, 44},
        {"base64-flat", "Hello", 8, 5},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CMimeCodeBase> coding = Make(c.coding);
        // Both lengths are read after one SetInput, so GetDecodeLength has to answer although the
        // direction given is encoding.
        coding->SetInput(reinterpret_cast<const BYTE*>(c.input.data()),
                         static_cast<int>(c.input.size()), true);
        EXPECT_EQ(coding->GetEncodeLength(), c.encodeLength) << c.coding;
        EXPECT_EQ(coding->GetDecodeLength(), c.decodeLength) << c.coding;
    }
}

TEST(WIDTH_SUITE(TransferCoding), RandomBytesSurviveARoundTrip) {
    // With a fixed seed mt19937 gives the same sequence on every run, so a failing round can be
    // repeated.
    std::mt19937 random(34);
    for (const char* kind : {"qp", "base64", "base64-flat", "copy"}) {
        for (int round = 0; round < 50; ++round) {
            // Lengths run from 0 to 699, so empty input and encodings of several lines can both
            // come up.
            Bytes input(random() % 700, '\0');
            // Text-like bytes, with line breaks, blanks, dots and "=" among them.
            for (char& ch : input) {
                const unsigned pick = random() % 10;
                // Half the bytes are letters, a fifth come from the six awkward characters, the
                // rest are any byte. An index below 6 leaves out the literal's closing null. CR
                // and LF are drawn apart, so bare ones occur and must survive too.
                ch = pick < 5   ? static_cast<char>('a' + random() % 26)
                     : pick < 7 ? " \t\r\n.="[random() % 6]
                                : static_cast<char>(random() % 256);
            }
            std::unique_ptr<CMimeCodeBase> encoder = Make(kind);
            std::unique_ptr<CMimeCodeBase> decoder = Make(kind);
            const Bytes encoded = Apply(*encoder, input, true);
            EXPECT_EQ(Apply(*decoder, encoded, false), input) << kind;
        }
    }
}

TEST(WIDTH_SUITE(MimeRegistry), NamesChooseCodings) {
    // This value tells the codings apart: base64 gives "Hi", quoted-printable drops the dangling
    // "=" and gives "SGk", and the copy leaves it unchanged.
    const Bytes base64 = "SGk=";
    struct Case {
        const char* name;
        Bytes decoded;
    };
    const Case transfer[] = {
        {"base64", "Hi"},      {"BASE64", "Hi"}, {"Quoted-Printable", "SGk"}, {"7bit", base64},
        {"x-unknown", base64}, {"", base64},     {nullptr, base64},
    };
    for (const Case& c : transfer) {
        std::unique_ptr<CMimeCodeBase> coding = CMimeEnvironment::CreateTransferCoding(c.name);
        ASSERT_NE(coding, nullptr);
        EXPECT_EQ(Apply(*coding, base64, false), c.decoded) << (c.name ? c.name : "null");
    }

    // What a field coding must answer by name, in any case: the two text fields have their own
    // initial quote and no delimiter here, address fields split at commas, "content-disposition"
    // at semicolons, and an unknown or empty name at neither.
    struct Field {
        const char* name;
        unsigned char quote;
        bool comma;
        bool semicolon;
    };
    const Field fields[] = {
        {"subject", 255, false, false},
        {"Content-Description", 255, false, false},
        {"RESENT-CC", 0, true, false},
        {"reply-to", 0, true, false},
        {"content-disposition", 0, false, true},
        {"X-WexType", 0, false, false},
        {"", 0, false, false},
    };
    for (const Field& f : fields) {
        std::unique_ptr<CFieldCodeBase> coding = CMimeEnvironment::CreateFieldCoding(f.name);
        ASSERT_NE(coding, nullptr);
        EXPECT_EQ(coding->GetInitialQuote(), f.quote) << f.name;
        EXPECT_EQ(coding->IsDelimiter(','), f.comma) << f.name;
        EXPECT_EQ(coding->IsDelimiter(';'), f.semicolon) << f.name;
    }

    // The cast gives the null the same type as the literals; a bare nullptr in the list would
    // leave the loop's element type undeducible.
    for (const char* type : {"text", "image", "", static_cast<const char*>(nullptr)}) {
        std::unique_ptr<CMimeBody> body = CMimeEnvironment::CreateBodyForType(type);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetPartCount(), 0);
        EXPECT_EQ(body->GetContentLength(), 0);
    }
}

TEST(WIDTH_SUITE(MimeRegistry), ALaterRegistrationReplacesTheEarlier) {
    // Copies through the base class, then raises the bytes written, so its output cannot be taken
    // for base64 or the plain copy.
    struct Upper : CMimeCodeBase {
        int Decode(BYTE* output, int size) const override {
            const int n = CMimeCodeBase::Decode(output, size);
            // output[i] is an unsigned BYTE, which keeps the argument in the range std::toupper
            // accepts.
            for (int i = 0; i < n; ++i) output[i] = static_cast<BYTE>(std::toupper(output[i]));
            return n;
        }
    };
    // The two registrations and the lookup spell the name in three ways, so the replacement works
    // only if case is ignored. They are not taken back after the test, so the name should stay
    // unused by other tests.
    CMimeEnvironment::RegisterTransferCoding("x-test-case", [] {
        return std::unique_ptr<CMimeCodeBase>(std::make_unique<CMimeCodeBase64>());
    });
    CMimeEnvironment::RegisterTransferCoding(
        "X-Test-Case", [] { return std::unique_ptr<CMimeCodeBase>(std::make_unique<Upper>()); });
    std::unique_ptr<CMimeCodeBase> coding = CMimeEnvironment::CreateTransferCoding("x-TEST-case");
    EXPECT_EQ(Apply(*coding, "abc", false), "ABC");

    CMimeEnvironment::RegisterFieldCoding("X-Test-Field", [] {
        return std::unique_ptr<CFieldCodeBase>(std::make_unique<CFieldCodeAddress>());
    });
    EXPECT_TRUE(CMimeEnvironment::CreateFieldCoding("x-test-field")->IsDelimiter(':'));
}
