// Text codecs: the format table, number parsing, character references, the ISO 8859
// pages and UTF-8, with the malformed input a file can bring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Ardavel/Ardavel.h"
#include "Ardavel/StringUtility.h"

namespace {

using SU = _StringUtility;
using Format = SU::StringFileFormat;

// A string without a buffer counts as empty, and the explicit length keeps zero units that a
// terminator search would stop at.
std::u16string Units(const _WideString& s) {
    return std::u16string(s.getData() ? s.getData() : u"", size_t(s.get_length()));
}

// The same for 8-bit text: the length decides, not the first zero byte.
std::string Bytes(const _DataString& s) {
    return std::string(s.getData() ? s.getData() : "", size_t(s.get_length()));
}

TEST(StringUtilityTest, FormatTableGivesNameDescriptionAndFlags) {
    // The flags are compared as the whole number, so a change to any single bit of an entry shows
    // up here.
    struct Row {
        LONG format;
        const char16_t* name;
        const char16_t* description;
        DWORD flags;
    };
    // The formats run without a gap from 0 to 24, with -1 for unknown. The rows 25 and -2 lie one
    // step beyond either end, where an unchecked table index would go wrong.
    const Row rows[] = {
        {-1, u"", u"", 0},
        {0, u"ANSI", u"ANSI", 8},
        {1, u"ASCII", u"ASCII", 8},
        {2, u"ASCII Extended", u"ASCII Extended", 16},
        {3, u"ISO-8859", u"ISO-8859", 8},
        {4, u"Unicode (Raw)", u"Unicode Raw", 18},
        {5, u"Unicode", u"Unicode", 27},
        {6, u"Unicode Big Endian (Raw)", u"Unicode BE Raw", 18},
        {7, u"Unicode Big Endian", u"Unicode BE", 3},
        {8, u"UTF-8 (Raw)", u"UTF-8 Raw, a transformation format of ISO 10646", 29},
        {9, u"UTF-8", u"UTF-8, a transformation format of ISO 10646", 21},
        {10, u"UTF-16 (Raw)", u"UTF-16 Raw, an encoding of ISO 10646", 30},
        {11, u"UTF-16", u"UTF-16, an encoding of ISO 10646", 23},
        {12, u"UTF-16BE (Raw)", u"UTF-16BE Raw, an encoding of ISO 10646 (Big-endian)", 22},
        {13, u"UTF-16BE", u"UTF-16BE, an encoding of ISO 10646 (Big-endian)", 23},
        {14, u"UTF-16LE (Raw)", u"UTF-16LE Raw, an encoding of ISO 10646 (Little-endian)", 22},
        {15, u"UTF-16LE", u"UTF-16LE, an encoding of ISO 10646 (Little-endian)", 23},
        {16, u"Latin 1", u"Latin 1", 8},
        {17, u"Latin 2", u"Latin 2", 8},
        {18, u"Latin 3", u"Latin 3", 8},
        {19, u"Latin 4", u"Latin 4", 8},
        {20, u"Cyrillic", u"Cyrillic", 8},
        {21, u"Arabic", u"Arabic", 8},
        {22, u"Greek", u"Greek", 8},
        {23, u"Hebrew", u"Hebrew", 8},
        {24, u"Latin 5", u"Latin 5", 8},
        // Outside the table: guarded, empty.
        {25, u"", u"", 0},
        {-2, u"", u"", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        Format format = Format(row.format);
        EXPECT_EQ(Units(SU::formatName(format)), row.name);
        EXPECT_EQ(Units(SU::formatDescription(format)), row.description);
        EXPECT_EQ(SU::formatFlags(format), row.flags);
    }
}

TEST(StringUtilityTest, NumbersParseInTheirAcceptedForms) {
    // The first two flags say which test accepts the text; the last three numbers are what the
    // three conversions make of it.
    struct Row {
        const char16_t* text;
        bool decimal;
        bool hex;
        const char16_t* digits;  // stored by the hexadecimal test
        LONG dec, hexValue, num;
    };
    // The general conversion takes the decimal result when the decimal test accepts, the
    // hexadecimal one when that test accepts, and -1 otherwise. "0xffffffff" is valid and also
    // gives -1, so a caller that must tell it from a refusal needs isHexWideString. Decimal values
    // too large for a LONG stop at 0x7FFFFFFF.
    const Row rows[] = {
        {u"42", true, false, nullptr, 42, 0, 42},
        {u"", true, false, nullptr, 0, 0, 0},
        {u"0x1F", false, true, u"1f", 0, 31, 31},
        {u"x1f", false, true, u"1f", 0, 31, 31},
        {u"0X00ff", false, true, u"00ff", 0, 255, 255},
        {u"X1F", false, false, nullptr, 0, 0, -1},  // an uppercase X alone is no prefix
        {u"0x", false, false, nullptr, 0, 0, -1},
        {u"0x123456789", false, false, nullptr, 0, 0, -1},  // nine digits
        {u"0xffffffff", false, true, u"ffffffff", 0, -1, -1},
        {u"x12G", false, false, nullptr, 0, 0, -1},
        {u"-5", false, false, nullptr, 0, 0, -1},
        {u"99999999999", true, false, nullptr, 0x7FFFFFFF, 0, 0x7FFFFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)));
        EXPECT_EQ(SU::isDecimalWideString(row.text), row.decimal);
        // Filled in beforehand to show that a refused text leaves the caller's string alone, and
        // that an accepted one replaces it with the lowercase digits without their prefix.
        _WideString digits(u"unchanged");
        EXPECT_EQ(SU::isHexWideString(row.text, &digits), row.hex);
        EXPECT_EQ(Units(digits), row.digits ? row.digits : u"unchanged");
        EXPECT_EQ(SU::decWideStringToLong(row.text), row.dec);
        EXPECT_EQ(SU::hexWideStringToLong(row.text), row.hexValue);
        EXPECT_EQ(SU::numWideStringToLong(row.text), row.num);
    }
    EXPECT_FALSE(SU::isDecimalWideString(nullptr));
    EXPECT_FALSE(SU::isHexWideString(nullptr, nullptr));
    EXPECT_EQ(SU::decWideStringToLong(nullptr), 0);
    // A null text gives -1 here, while a text that merely is not hexadecimal gave 0 in the table
    // above.
    EXPECT_EQ(SU::hexWideStringToLong(nullptr), -1);
    EXPECT_EQ(SU::numWideStringToLong(nullptr), -1);

    // The digits are lowercase with no leading zeros and no prefix, and 0 still gives one digit.
    for (auto [unit, text] :
         {std::pair<WCHAR, const char*>{0, "0"}, {0xE9, "e9"}, {0xFFFF, "ffff"}}) {
        EXPECT_EQ(Units(SU::wideCharToHexWideString(unit)),
                  std::u16string(text, text + strlen(text)));
        EXPECT_EQ(Bytes(SU::wideCharToHexDataString(unit)), text);
    }
}

TEST(StringUtilityTest, ReferenceDecodesToOneUnitOrIsRefused) {
    // A refusal is reported as 0xFFFF, so a reference to that very unit could not be told from a
    // bad one. The value 0 is no refusal.
    struct Row {
        const char16_t* reference;
        WCHAR unit;
    };
    // Range is checked on the full number: 0x1003C, or 65596 in decimal, is 65536 + 0x3C, and
    // keeping only its low 16 bits would give "<".
    const Row rows[] = {
        {u"&#65;", u'A'},       {u"&#x41;", u'A'},           {u"&#xD55C;", 0xD55C},
        {u"&#9;", 0xFFFF},       // four units: too short to be a reference
        {u"&#xZZ;", 0},          // digits that are not digits read as 0
        {u"&#X41;", 0},          // only a lowercase x marks hexadecimal
        {u"&#65", 0xFFFF},       // no semicolon
        {u"&x65;", 0xFFFF},      // no number sign
        {u"&#x1003C;", 0xFFFF},  // beyond 16 bits: never cut down to "<"
        {u"&#65596;", 0xFFFF},  {u"&#99999999999;", 0xFFFF}, {u"&#xffffffff;", 0xFFFF},
        {nullptr, 0xFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reference ? std::string(row.reference,
                                                 row.reference + std::char_traits<char16_t>::length(
                                                                     row.reference))
                                   : "null");
        EXPECT_EQ(SU::wideStringCodeToWideChar(row.reference), row.unit);
    }
}

TEST(StringUtilityTest, EscapeAndUnescapeCharacterReferences) {
    struct Row {
        const char16_t* source;
        LONG operation;
        std::u16string result;
    };
    // Operation 0 escapes units above the highest allowed one, here 127, and leaves "<" alone.
    // Operation 1 takes the span from an "&" to the next ";" and puts in the decoded unit, or
    // nothing when the reference is refused. In "a&b&#65;c" that span is "&b&#65;", so the valid
    // reference inside it is lost with the rest.
    const Row rows[] = {
        {u"caf\u00e9", 0, u"caf&#xe9;"},
        {u"\u20ac<", 0, u"&#x20ac;<"},
        {u"caf&#xe9;", 1, u"caf\u00e9"},
        {u"caf&#233;", 1, u"caf\u00e9"},
        {u"a&amp;b", 1, u"ab"},   // not a numeric reference: dropped
        {u"a & b", 1, u"a & b"},  // no later semicolon: kept as it stands
        {u"x&#9;y", 1, u"xy"},    // too short: dropped
        {u" &#65; ", 1, u" A "},
        {u"[&#xZZ;]", 1, std::u16string(u"[\0]", 3)},  // invalid digits give the unit 0
        {u"&#x1003C;x&#x3c;", 1, u"x<"},               // out of range is dropped, never "<"
        {u"a&b&#65;c", 1, u"ac"},                      // the span runs from the first "&"
        {u"&#65;&#66;; & c", 1, u"AB; & c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            std::string(row.source, row.source + std::char_traits<char16_t>::length(row.source)));
        // Old content is there to show that the result replaces the output and is not added to it.
        _WideString out(u"stale");
        EXPECT_TRUE(SU::convertWideStringToWideString(row.source, out,
                                                      SU::StringOperation(row.operation), 127));
        EXPECT_EQ(Units(out), row.result);
    }
    _WideString out(u"stale");
    // The limit is inclusive of everything up to 0xFF, so 0xE9 passes through unescaped.
    EXPECT_TRUE(
        SU::convertWideStringToWideString(u"\u00e9", out, SU::STRING_OPERATION_ESCAPE, 0xFF));
    EXPECT_EQ(Units(out), u"\u00e9") << "units up to the highest are kept";
    EXPECT_TRUE(SU::convertWideStringToWideString(u"", out, SU::STRING_OPERATION_UNESCAPE, 127));
    // The call succeeds here, so code that uses the result must be ready for a null pointer after
    // a true answer.
    EXPECT_EQ(out.getData(), nullptr) << "an empty source leaves no buffer";
    EXPECT_FALSE(SU::convertWideStringToWideString(nullptr, out, SU::STRING_OPERATION_ESCAPE, 127));
    // Only the operations 0 and 1 exist; another number is refused even though the source is
    // valid.
    EXPECT_FALSE(SU::convertWideStringToWideString(u"a", out, SU::StringOperation(2), 127));
}

// Byte and unit pairs of each page, from its own edition; "back" is the byte a unit
// goes back to when it is not the same byte.
TEST(StringUtilityTest, CodePagesMapBytesBothWays) {
    struct Row {
        LONG format;
        BYTE byte;
        WCHAR unit;
        // A value of -1 stands for the same byte, which is the case for all rows but one.
        int back;
    };
    const Row rows[] = {
        {16, 0xE9, 0x00E9, -1},   {16, 0x41, 0x0041, -1}, {16, 0x80, 0x0080, -1},
        {17, 0xA1, 0x0104, -1},   {17, 0xFF, 0x02D9, -1}, {17, 0xC8, 0x010C, -1},
        {18, 0xA1, 0x0126, -1},   {18, 0xA5, 0x00A5, -1}, {18, 0xFE, 0x015D, -1},
        {19, 0xA2, 0x0138, -1},   {19, 0xBD, 0x014A, -1}, {20, 0xF0, 0x2116, -1},
        {20, 0xB0, 0x0410, -1},   {20, 0xFD, 0x00A7, -1}, {21, 0xAC, 0x060C, -1},
        {21, 0xC1, 0x0621, -1},   {21, 0xF2, 0x0652, -1}, {21, 0xB0, 0x00B0, -1},
        {22, 0xA1, 0x02BD, -1},   {22, 0xA2, 0x02BC, -1}, {22, 0xA4, 0x00A4, -1},
        {22, 0xAF, 0x2015, -1},   {22, 0xD3, 0x03A3, -1}, {22, 0xFF, 0x00FF, -1},
        {23, 0xAF, 0x203E, -1},   {23, 0xDF, 0x2017, -1}, {23, 0xFD, 0x00FD, -1},
        {23, 0xFE, 0x00FE, -1},   {23, 0xE0, 0x05D0, -1}, {23, 0xAA, 0x00D7, -1},
        {23, 0xD7, 0x00D7, 0xAA},  // unassigned, same unit as 0xAA: the first byte wins
        {24, 0xD0, 0x011E, -1},   {24, 0xFD, 0x0131, -1}, {24, 0xFF, 0x00FF, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.format << " byte " << int(row.byte));
        // Both directions read up to a terminator, hence the zero after the single byte and after
        // the single unit.
        const char bytes[] = {char(row.byte), 0};
        _WideString text;
        ASSERT_TRUE(SU::convertDataStringToWideString(bytes, text, Format(row.format)));
        EXPECT_EQ(Units(text), std::u16string(1, row.unit));
        const WCHAR units[] = {row.unit, 0};
        _DataString back;
        ASSERT_TRUE(SU::convertWideStringToDataString(units, back, Format(row.format)));
        EXPECT_EQ(Bytes(back), std::string(1, char(row.back < 0 ? row.byte : row.back)));
    }

    // Every byte of every page survives the round trip (but the one above).
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    for (LONG format = 16; format <= 24; ++format) {
        SCOPED_TRACE(format);
        _WideString text;
        _DataString back;
        ASSERT_TRUE(SU::convertDataStringToWideString(all.c_str(), text, Format(format)));
        ASSERT_TRUE(SU::convertWideStringToDataString(text, back, Format(format)));
        std::string expected = all;
        // Byte b stands at index b - 1, since the text starts with byte 1. On this page 0xD7 and
        // 0xAA share a unit, and the way back finds 0xAA.
        if (format == 23) expected[0xD7 - 1] = char(0xAA);
        EXPECT_EQ(Bytes(back), expected);
    }

    _DataString out;
    // A unit that the page does not have becomes "?" and the call still answers true, so the loss
    // is visible only in the text.
    EXPECT_TRUE(SU::convertWideStringToDataString(u"\u20ac", out, SU::FORMAT_LATIN1));
    EXPECT_EQ(Bytes(out), "?");
    _WideString text;
    // Only 16 to 24 are code pages. UTF-16LE, a number past the table and the unknown format are
    // refused in both directions.
    for (LONG format : {15, 25, -1}) {
        EXPECT_FALSE(SU::convertDataStringToWideString("a", text, Format(format)));
        EXPECT_FALSE(SU::convertWideStringToDataString(u"a", out, Format(format)));
    }
    EXPECT_FALSE(SU::convertDataStringToWideString(nullptr, text, SU::FORMAT_LATIN1));
    EXPECT_FALSE(SU::convertWideStringToDataString(nullptr, out, SU::FORMAT_LATIN1));
}

TEST(StringUtilityTest, Utf8EncodesAndDecodesEachCharacter) {
    // Each row is used both ways, so the bytes must be the one form the encoder writes for these
    // units.
    struct Row {
        std::u16string units;
        std::string bytes;
    };
    // As an example, U+20AC is 0010 000010 101100 in binary, which fills E2 82 AC. The pair D83D
    // DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high surrogate joins only with a low one
    // right after it, so D83D D83D DE00 is one lone unit and then a pair.
    const Row rows[] = {
        {u"A", "\x41"},
        {u"\u00e9", "\xC3\xA9"},
        {u"\u07ff", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\u20ac", "\xE2\x82\xAC"},
        {u"\ud55c", "\xED\x95\x9C"},
        {u"\uffff", "\xEF\xBF\xBF"},
        {u"a\u00e9\u20ac", "a\xC3\xA9\xE2\x82\xAC"},
        // A surrogate pair is one character beyond the 16-bit range: its four-byte form.
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {u"a\U0001F600\u00e9\U0001D11E", "a\xF0\x9F\x98\x80\xC3\xA9\xF0\x9D\x84\x9E"},
        // A lone surrogate names no character and keeps its three-byte form.
        {std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"},
        {std::u16string(1, char16_t(0xDE00)) + u"x", "\xED\xB8\x80x"},
        {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xED\xB8\x80\xED\xA0\xBD"},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xED\xA0\xBD\xF0\x9F\x98\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        DWORD count = 0;
        // Without a target the call only counts. The count it gives must equal what the writing
        // call below produces, or a buffer sized by it would not fit.
        ASSERT_TRUE(SU::convertWideStringToUTF8String(row.units.c_str(), nullptr, count));
        EXPECT_EQ(count, row.bytes.size());
        // Three bytes per unit are enough for any text: a single unit takes at most three, and a
        // pair takes four where six are set aside.
        std::string encoded(row.units.size() * 3, '\0');
        ASSERT_TRUE(SU::convertWideStringToUTF8String(row.units.c_str(), encoded.data(), count));
        EXPECT_EQ(encoded.substr(0, count), row.bytes);

        _WideString message;
        // Decoding has the same counting call, and the count is in 16-bit units, so a character
        // from a pair counts as 2.
        ASSERT_EQ(SU::convertUTF8StringToWideString(row.bytes.c_str(), nullptr, message, count),
                  SU::STRING_UTIL_OK);
        EXPECT_EQ(count, row.units.size());
        // One unit per byte is enough room, because no form gives more units than it has bytes:
        // even the four-byte form gives just two.
        std::u16string decoded(row.bytes.size(), u'\0');
        ASSERT_EQ(
            SU::convertUTF8StringToWideString(row.bytes.c_str(), decoded.data(), message, count),
            SU::STRING_UTIL_OK);
        EXPECT_EQ(decoded.substr(0, count), row.units);
    }
    DWORD count = 7;
    EXPECT_FALSE(SU::convertWideStringToUTF8String(nullptr, nullptr, count));
    char small[2];
    // The letter takes one of the two bytes and the euro sign needs three, so it is left out
    // entirely and the count stops at 1.
    EXPECT_FALSE(SU::convertWideStringToUTF8String(u"a\u20ac", small, sizeof small, count));
    EXPECT_EQ(count, 1u) << "only whole forms that fit are written";
    char four[4];
    // One byte for the letter and four for the pair make five, one more than there is room for.
    EXPECT_FALSE(SU::convertWideStringToUTF8String(u"a\U0001F600", four, sizeof four, count));
    EXPECT_EQ(count, 1u) << "a pair is written whole or not at all";
}

// Older files hold a character beyond the 16-bit range as its surrogates' two
// three-byte forms; they read back as the same character.
TEST(StringUtilityTest, Utf8ReadsThePairsOlderFilesWrote) {
    // ED A0 BD and ED B8 80 are the units D83D and DE00. Each form decodes to one unit, and side
    // by side in the output the two are already the pair for U+1F600.
    const std::string old = "<a>\xED\xA0\xBD\xED\xB8\x80 \xED\xA1\x80\xED\xB0\x80</a>";
    const std::u16string want = u"<a>\U0001F600 \U00020000</a>";
    _WideString message;
    DWORD count = 0;
    std::u16string decoded(old.size(), u'\0');
    ASSERT_EQ(SU::convertUTF8StringToWideString(old.c_str(), decoded.data(), message, count),
              SU::STRING_UTIL_OK);
    EXPECT_EQ(decoded.substr(0, count), want);
    // Written again, they take the standard form.
    std::string encoded(want.size() * 3, '\0');
    // The encoder sees an ordinary pair and cannot tell how it was stored, so reading such a text
    // and writing it again changes its bytes: twelve become eight here.
    ASSERT_TRUE(SU::convertWideStringToUTF8String(want.c_str(), encoded.data(), count));
    EXPECT_EQ(encoded.substr(0, count), "<a>\xF0\x9F\x98\x80 \xF0\xA0\x80\x80</a>");
}

TEST(StringUtilityTest, Utf8DecoderRefusesMalformedInput) {
    // A failure has to report three things: the error code, a message that names the check and the
    // place, and the units that came before the bad form.
    struct Row {
        const char* bytes;
        SU::StringUtilError result;
        const char16_t* message;
        DWORD count;  // units decoded before the fault
    };
    // The letter tells the check: A and B a form cut short, C an impossible first byte, D a bad
    // continuation byte, E a value outside its form's range. In D the d is the index of the
    // offending byte, in C and E the index where the form starts. F0 8F BF BF would be U+FFFF,
    // which fits three bytes, and F4 90 80 80 would be 0x110000, just past the end.
    const Row rows[] = {
        {"\xC3", SU::STRING_UTIL_CONVERSION_ERROR, u"error A: (d(1) >= length(1))", 0},
        {"ab\xE2\x82", SU::STRING_UTIL_CONVERSION_ERROR, u"error B: (d:4) >= length:4))", 2},
        {"\x80", SU::STRING_UTIL_CONVERSION_ERROR, u"error C: (c0:128) (d:0) (length:1)", 0},
        {"A\xF8\x88\x80\x80\x80", SU::STRING_UTIL_CONVERSION_ERROR,
         u"error C: (c0:248) (d:1) (length:6)", 1},
        {"\xF5\x80\x80\x80", SU::STRING_UTIL_CONVERSION_ERROR,
         u"error C: (c0:245) (d:0) (length:4)", 0},
        {"ab\xF0\x9F\x98", SU::STRING_UTIL_CONVERSION_ERROR, u"error B: (d:5) >= length:5))", 2},
        {"\xF0\x9F\x41\x80", SU::STRING_UTIL_CONVERSION_ERROR, u"error D: (c:65) (d:2) (length:4)",
         0},
        // Four-byte forms name U+10000 to U+10FFFF only: no overlong form, nothing beyond.
        {"\xF0\x8F\xBF\xBF", SU::STRING_UTIL_CONVERSION_ERROR,
         u"error E: (c0:240) (d:0) (length:4)", 0},
        {"x\xF4\x90\x80\x80", SU::STRING_UTIL_CONVERSION_ERROR,
         u"error E: (c0:244) (d:1) (length:5)", 1},
        // Continuation bytes must have the 10xxxxxx form.
        {"\xC3\x41", SU::STRING_UTIL_CONVERSION_ERROR, u"error D: (c:65) (d:1) (length:2)", 0},
        {"\xE2\xC2\xAC", SU::STRING_UTIL_CONVERSION_ERROR, u"error D: (c:194) (d:1) (length:3)", 0},
        {"\xE2\x82\x41", SU::STRING_UTIL_CONVERSION_ERROR, u"error D: (c:65) (d:2) (length:3)", 0},
        // Overlong forms would smuggle markup ("/" and "<") past a byte check.
        {"\xC0\xAF", SU::STRING_UTIL_CONVERSION_ERROR, u"error E: (c0:192) (d:0) (length:2)", 0},
        {"x\xC1\xBF", SU::STRING_UTIL_CONVERSION_ERROR, u"error E: (c0:193) (d:1) (length:3)", 1},
        {"\xE0\x80\xBC", SU::STRING_UTIL_CONVERSION_ERROR, u"error E: (c0:224) (d:0) (length:3)",
         0},
        {"", SU::STRING_UTIL_OK, u"", 0},
        {nullptr, SU::STRING_UTIL_BAD_INPUT, u"bad input string", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes ? row.bytes : "null");
        // Counting and writing must agree on result, message and count, otherwise a first pass
        // could accept what the second refuses.
        for (bool counting : {true, false}) {
            WCHAR units[8] = {};
            _WideString message(u"");
            // Starts at a number no row expects, so the call has to set it even for a null text.
            DWORD count = 99;
            EXPECT_EQ(SU::convertUTF8StringToWideString(row.bytes, counting ? nullptr : units,
                                                        message, count),
                      row.result);
            EXPECT_EQ(Units(message), row.message);
            EXPECT_EQ(count, row.count);
        }
    }
    // A buffer smaller than the text needs is never passed.
    WCHAR two[2];
    _WideString message;
    DWORD count = 0;
    // The third character finds the buffer full: two units are written, and the message gives the
    // capacity and the index 2 where decoding stopped.
    EXPECT_EQ(SU::convertUTF8StringToWideString("abc", two, 2, message, count),
              SU::STRING_UTIL_CONVERSION_ERROR);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Units(message), u"error F: (capacity:2) (d:2) (length:3)");
    // A pair needs room for both its units.
    EXPECT_EQ(SU::convertUTF8StringToWideString("a\xF0\x9F\x98\x80", two, 2, message, count),
              SU::STRING_UTIL_CONVERSION_ERROR);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Units(message), u"error F: (capacity:2) (d:1) (length:5)");
    // The same inside a long ASCII run, and runs around longer forms decode whole.
    WCHAR ten[10];
    // The text is twice as long as the buffer, so a step that handles several ASCII bytes at once
    // must also stop at exactly 10.
    EXPECT_EQ(SU::convertUTF8StringToWideString("abcdefghijklmnopqrst", ten, 10, message, count),
              SU::STRING_UTIL_CONVERSION_ERROR);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(Units(message), u"error F: (capacity:10) (d:10) (length:20)");
    WCHAR mixed[32];
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // "\xA9abcdef" would be read as one escape, not as a byte and letters.
    EXPECT_EQ(SU::convertUTF8StringToWideString("0123456789\xC3\xA9"
                                                "abcdefgh\xE2\x82\xAC"
                                                "xyz",
                                                mixed, 32, message, count),
              SU::STRING_UTIL_OK);
    EXPECT_EQ(std::u16string(mixed, count), u"0123456789\u00e9abcdefgh\u20acxyz");
    // With a length: a buffer of exactly those bytes, no terminator; a zero byte is a unit,
    // and a form the length cuts is an error.
    const std::string bytes("abc\0defghijk\xE2\x82\xAC", 15);
    // A vector of exactly these bytes has no terminator behind it, unlike the string, so reading
    // past the given length would leave the buffer.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    EXPECT_EQ(
        SU::convertUTF8StringToWideString(exact.data(), exact.size(), mixed, 32, message, count),
        SU::STRING_UTIL_OK);
    // The fifteen bytes give 13 units: twelve single ones, the zero among them, and one from the
    // last three bytes.
    EXPECT_EQ(std::u16string(mixed, count), std::u16string(u"abc\0defghijk\u20ac", 13));
    // With one byte less the last form starts at 12 and has only two of its three bytes, so the
    // missing one would be at index 14, which is also the length.
    EXPECT_EQ(SU::convertUTF8StringToWideString(exact.data(), exact.size() - 1, mixed, 32, message,
                                                count),
              SU::STRING_UTIL_CONVERSION_ERROR);
    EXPECT_EQ(Units(message), u"error B: (d:14) >= length:14))");
}

}  // namespace
