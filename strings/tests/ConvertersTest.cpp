// The six converters: results, error codes, untouched output on failure, round trips.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "StrovelTest.h"

using namespace Strovel;
using namespace strovel_test;
using namespace std::string_literals;

TEST(Converters, ConvertEachWay) {
    CStringB bytes;
    // One character for each UTF-8 length: 1 + 2 + 3 + 4 bytes. The last is a surrogate pair in
    // UTF-16 and must come out as a single four-byte sequence.
    EXPECT_EQ(UTF16ToUTF8(CStringW(u"h\u00e9\u20ac\U0001F600"), bytes), 0u);
    EXPECT_EQ(Bytes(bytes), "h\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");

    EXPECT_EQ(UTF16ToISO_8859_1(CStringW(u"h\u00e9\u00ff"), bytes), 0u);
    EXPECT_EQ(Bytes(bytes), "h\xe9\xff");

    CStringA ansi;
    EXPECT_EQ(UTF16ToMBCS(CStringW(u"h\u00e9\u20ac"), ansi), 0u);
    // Byte 0x80 for the euro sign holds in an ANSI code page such as Windows-1252, so this
    // expectation depends on the code page in force.
    EXPECT_STREQ(ansi, "h\xe9\x80");

    CStringW wide;
    EXPECT_EQ(UTF8ToUTF16(MakeB("h\xc3\xa9\xe2\x82\xac"), wide), 0u);
    EXPECT_EQ(Wide(wide), u"h\u00e9\u20ac");

    // The same byte 0x80 is the control character U+0080 in ISO-8859-1, but the euro sign in the
    // ANSI conversion below.
    EXPECT_EQ(ISO_8859_1ToUTF16(MakeB("h\xe9\x80"), wide), 0u);
    EXPECT_EQ(Wide(wide), u"h\u00e9\u0080");

    EXPECT_EQ(MBCSToUTF16(CStringA("h\xe9\x80"), wide), 0u);
    EXPECT_EQ(Wide(wide), u"h\u00e9\u20ac");
}

TEST(Converters, EmptyCountedInputIsTheSystemsErrorAndLeavesTheOutput) {
    CStringB bytes = MakeB("kept");
    // The error macros are signed, so the cast matches them to the DWORD result.
    EXPECT_EQ(UTF16ToUTF8(CStringW(), bytes), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(UTF16ToISO_8859_1(CStringW(), bytes), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Bytes(bytes), "kept");

    CStringW wide(u"kept");
    EXPECT_EQ(UTF8ToUTF16(CStringB(), wide), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(ISO_8859_1ToUTF16(CStringB(), wide), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Wide(wide), u"kept");

    // The ANSI converters take the terminator along, so an empty text converts.
    CStringA ansi("gone");
    EXPECT_EQ(UTF16ToMBCS(CStringW(), ansi), 0u);
    EXPECT_STREQ(ansi, "");
    EXPECT_EQ(MBCSToUTF16(CStringA(), wide), 0u);
    EXPECT_EQ(Wide(wide), u"");
}

TEST(Converters, RoundTrips) {
    const char16_t* texts[] = {u"plain", u"caf\u00e9 \u00ff", u"\u20ac \u4e2d\u6587",
                               u"\U0001F600 smile", u"x"};
    for (const char16_t* text : texts) {
        // The lengths in units are 5, 6, 4, 8 and 1, all different, so the number in a failure
        // message identifies the text.
        SCOPED_TRACE(std::u16string(text).size());
        CStringB bytes;
        CStringW back;
        // ASSERT rather than EXPECT, since the way back is meaningless without these bytes.
        ASSERT_EQ(UTF16ToUTF8(CStringW(text), bytes), 0u);
        ASSERT_EQ(UTF8ToUTF16(bytes, back), 0u);
        EXPECT_EQ(Wide(back), text);
    }
    // Only characters up to U+00FF appear here, because ISO-8859-1 can hold no others.
    for (const char16_t* text : {u"plain", u"caf\u00e9 \u00ff\u00a0"}) {
        CStringB bytes;
        CStringW back;
        ASSERT_EQ(UTF16ToISO_8859_1(CStringW(text), bytes), 0u);
        ASSERT_EQ(ISO_8859_1ToUTF16(bytes, back), 0u);
        EXPECT_EQ(Wide(back), text);
        CStringA ansi;
        ASSERT_EQ(UTF16ToMBCS(CStringW(text), ansi), 0u);
        ASSERT_EQ(MBCSToUTF16(ansi, back), 0u);
        EXPECT_EQ(Wide(back), text);
    }
    // Every byte of ISO-8859-1 is one character and comes back as itself.
    std::string all;
    // Starts at 1 because a 0 would end the text for StrLen; that leaves the 255 characters
    // expected below.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    CStringW wide;
    CStringB back;
    ASSERT_EQ(ISO_8859_1ToUTF16(MakeB(all), wide), 0u);
    EXPECT_EQ(wide.StrLen(), 255u);
    ASSERT_EQ(UTF16ToISO_8859_1(wide, back), 0u);
    EXPECT_EQ(Bytes(back), all);
}

TEST_F(DoubleByte, ConvertersUseTheAnsiCodePage) {
    CStringA ansi;
    EXPECT_EQ(UTF16ToMBCS(CStringW(u"x\u3042\u30a2"), ansi), 0u);
    // These are Shift-JIS bytes. The second trail byte, 0x41, is also the letter A, so code that
    // ignored lead bytes would misread it.
    EXPECT_STREQ(ansi, "x\x82\xa0\x83\x41");
    // The 8-bit StrLen counts characters: five bytes, but three characters.
    EXPECT_EQ(ansi.StrLen(), 3u);
    CStringW wide;
    EXPECT_EQ(MBCSToUTF16(ansi, wide), 0u);
    EXPECT_EQ(Wide(wide), u"x\u3042\u30a2");
    // The converting constructors must follow the same code page as the converter functions.
    EXPECT_EQ(Wide(CStringW("\x82\xa0")), u"\u3042");
    EXPECT_STREQ(CStringA(u"\u30a2"), "\x83\x41");
}
