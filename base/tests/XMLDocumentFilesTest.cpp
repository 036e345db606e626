// The document's statics: the charset table, splitting tags, finding declarations, and
// loading and saving text with each byte-order mark and each declared charset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Ardavel/XMLTagSplit.h"
#include "Ardavel/XMLTokens.h"
#include "Ardavel/WideStringParser.h"
#include "Ardavel/FileUtility.h"
#include "Ardavel/Stream.h"
#include "Ardavel/XMLDocument.h"
#include "win32/files.h"

namespace {

using Document = DOM::_XMLDocument;
using ByteVector = std::vector<BYTE>;

// The length is taken from the string and not from the terminator, so a zero unit inside the text
// would still be compared. A string without a buffer is read as u"", which relies on its length
// being 0.
std::u16string Units(const _WideString& s) {
    return std::u16string(s.getData() ? s.getData() : u"", size_t(s.get_length()));
}

// Each char becomes one byte unchanged, so escapes above 7F pass through too: "\xC3\xA9" gives the
// two bytes C3 A9. A literal is cut at its first zero byte on its way into std::string, so zero
// bytes cannot be passed this way.
ByteVector Ascii(const std::string& s) { return ByteVector(s.begin(), s.end()); }

// The first vector is taken by value and extended, so the mark constants passed in by callers stay
// as they were and can be joined again.
ByteVector Joined(ByteVector a, const ByteVector& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each 16-bit unit gives two bytes and no mark is added; callers put one in front with Joined when
// they want it. For U+20AC the result is 20 AC in big-endian order and AC 20 in little-endian
// order.
ByteVector Utf16(const std::u16string& s, bool bigEndian) {
    ByteVector out;
    for (char16_t c : s) {
        BYTE low = BYTE(c), high = BYTE(c >> 8);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
    return out;
}

class XMLDocumentFilesTest : public testing::Test {
protected:
    // CreateDirectoryW fails when the directory is already there from an earlier test. That is
    // harmless, so its result is not looked at.
    void SetUp() override { CreateDirectoryW(u"C:\\xml", nullptr); }

    // The stream is a local object, so it is gone before the caller opens the same path again.
    // Empty input skips writeBuffer, since data() of an empty vector may be null.
    static void Write(const WCHAR* path, const ByteVector& bytes) {
        _FileStream file(path, _FileStream::createMode);
        if (!bytes.empty()) file.writeBuffer(bytes.data(), DWORD(bytes.size()));
    }

    // The whole file is returned, marks included, so a comparison with the result also catches
    // extra or lacking bytes at either end.
    static ByteVector Read(const WCHAR* path) {
        _FileStream file(path, 0);
        ByteVector bytes(size_t(file.getSize()));
        if (!bytes.empty()) file.readBuffer(bytes.data(), DWORD(bytes.size()));
        return bytes;
    }
};

// The place of a name in this list is the number of its charset, so the order of the rows matters
// as much as their spelling: Shift_JIS at index 21 must be charset 21.
TEST(XMLDocumentCharsetTest, NamesRoundTripWithoutCaseAndUnknownNamesGiveUtf8) {
    const char16_t* const names[] = {
        u"US-ASCII",        u"UTF-8",       u"UTF-16",      u"ISO-10646-UCS-2",
        u"ISO-10646-UCS-4", u"ISO-8859-1",  u"ISO-8859-2",  u"ISO-8859-3",
        u"ISO-8859-4",      u"ISO-8859-5",  u"ISO-8859-6",  u"ISO-8859-7",
        u"ISO-8859-8",      u"ISO-8859-9",  u"ISO-8859-10", u"ISO-8859-11",
        u"ISO-8859-12",     u"ISO-8859-13", u"ISO-8859-14", u"ISO-8859-15",
        u"ISO-2022-JP",     u"Shift_JIS",   u"EUC-JP",      u"Big5",
        u"GB231259-15",     u"KOI6-R",      u"ISO-2022-KR", u"EUC-KR",
        u"ISO-2022-CN",
    };
    // The loop below indexes the list with the same fixed 29, so a charset added to the table has
    // to be added here as well.
    ASSERT_EQ(Document::charsetCount(), 29u);
    for (LONG c = 0; c < 29; ++c) {
        // Names come out of the table in lower case, whatever case the list uses; going back, the
        // spelling of the list and the lower-case one must both find the charset.
        _WideString lower(names[c]);
        lower.makeLower();
        EXPECT_EQ(Units(Document::charsetToWideString(DOM::XMLCharset(c))), Units(lower)) << c;
        EXPECT_EQ(Document::wideStringToCharset(names[c]), DOM::XMLCharset(c)) << c;
        EXPECT_EQ(Document::wideStringToCharset(lower), DOM::XMLCharset(c)) << c;
    }
    // The loop works with bare numbers. Checks with named constants tie the names of the
    // enumeration to the same rows.
    EXPECT_EQ(Units(Document::charsetToWideString(DOM::CHARSET_SHIFT_JIS)), u"shift_jis");
    // 29 is one past the last charset and -1 is below the first. Numbers outside the table give
    // us-ascii, while unknown or null names give UTF-8, so the two directions have different
    // defaults.
    EXPECT_EQ(Units(Document::charsetToWideString(DOM::XMLCharset(29))), u"us-ascii");
    EXPECT_EQ(Units(Document::charsetToWideString(DOM::XMLCharset(-1))), u"us-ascii");
    EXPECT_EQ(Document::wideStringToCharset(u"big5"), DOM::CHARSET_BIG5);
    EXPECT_EQ(Document::wideStringToCharset(u"latin1"), DOM::CHARSET_UTF_8);
    EXPECT_EQ(Document::wideStringToCharset(nullptr), DOM::CHARSET_UTF_8);
}

// In these rows brokeTag returns true when it found at least one attribute, not when it found a
// name: "a" returns false and still sets the name.
TEST(XMLDocumentTagTest, BrokeTagSplitsNameAndQuotedValues) {
    struct Row {
        const char16_t* tag;
        bool result;
        std::u16string name;
        std::vector<std::u16string> names, values;
    };
    // A word without an equals sign, like the d of the first row, is no attribute. An unquoted
    // value, one never closed, and one after a doubled equals sign keep their name with an empty
    // value. In the fourth row the value of c passes the first quote after d= and ends at the
    // second, so d is part of the value. References such as &#x3c; are left undecoded.
    const Row rows[] = {
        {u"a b=\"1\" c='x y' d", true, u"a", {u"b", u"c"}, {u"1", u"x y"}},
        {u"a", false, u"a", {}, {}},
        {u"  a\tb='1\"  c=", true, u"a", {u"b", u"c"}, {u"1", u""}},
        {u"a b=1 c=\" d=\"\" e=\"f=g\" h==\"i\"",
         true,
         u"a",
         {u"b", u"c", u"e", u"h"},
         {u"", u" d=\"", u"f=g", u""}},
        {u"a b=\"&#x3c;\"", true, u"a", {u"b"}, {u"&#x3c;"}},
        {u"a b=\"open ended", true, u"a", {u"b"}, {u""}},
        {u"", false, u"", {}, {}},
    };
    for (const Row& row : rows) {
        // The outputs are made anew for every row, so the counts checked below cannot include
        // entries from the row before.
        _WideString name;
        _WideStringArray names, values;
        EXPECT_EQ(Document::brokeTag(row.tag, name, &names, &values), row.result) << "tag";
        EXPECT_EQ(Units(name), row.name);
        // The counts are asserted and not just expected, because the loop below reads both arrays
        // by index.
        ASSERT_EQ(names.get_count(), row.names.size());
        ASSERT_EQ(values.get_count(), row.values.size());
        for (size_t i = 0; i < row.names.size(); ++i) {
            EXPECT_EQ(Units(names.getString(DWORD(i))), row.names[i]);
            EXPECT_EQ(Units(values.getString(DWORD(i))), row.values[i]);
        }
        // The parser's own splitter reads every tag the same way.
        std::vector<ardavel::TagAttributeSpan> attributes;
        ardavel::TagSpan spanName;
        // The spans are pointers with a length into this string, so it has to live until the last
        // of them has been compared.
        std::u16string text = row.tag;
        // The result has another meaning than that of brokeTag: it tells whether a name was found.
        // For the tag "a" SplitTag gives true where brokeTag gives false, and for the empty tag
        // both give false.
        EXPECT_EQ(ardavel::SplitTag(text.data(), int(text.size()), spanName, attributes),
                  !row.name.empty());
        EXPECT_EQ(std::u16string(spanName.p ? spanName.p : u"", size_t(spanName.n)), row.name);
        ASSERT_EQ(attributes.size(), row.names.size());
        for (size_t i = 0; i < attributes.size(); ++i)
            EXPECT_EQ(std::u16string(attributes[i].value.p ? attributes[i].value.p : u"",
                                     size_t(attributes[i].value.n)),
                      row.values[i]);
    }
    _WideString name;
    _WideStringArray names, values;
    // A null tag is refused, and so is a null array for names or values, even when the tag itself
    // is good.
    EXPECT_FALSE(Document::brokeTag(nullptr, name, &names, &values));
    EXPECT_FALSE(Document::brokeTag(u"a b='1'", name, nullptr, &values));
    EXPECT_FALSE(Document::brokeTag(u"a b='1'", name, &names, nullptr));
}

// The expected tokens are not written out: they come from _WideStringParser for each text, and
// three cutters are held against them. A change in that parser therefore changes what the load's
// cutters have to do. Many texts are broken markup on purpose, since agreement on bad input counts
// as well.
TEST(XMLDocumentTagTest, TheLoadCutsTokensAsTheTagTokenizerDoes) {
    const char16_t* const texts[] = {
        u"<a>x<b/>\r\n",
        u"<!DOCTYPE a [<!ENTITY b \"c\">]><a/>",
        u"<!DOCTYPE a><b/>",
        u"<a><![CDATA[<x>]]></a>",
        u"<![CDATA[unterminated <a>",
        u"a>b<c>",
        u"<a><!-- x > y --></a>",
        u"text only",
        u"<a",
        u"<!DOCTYP",
        u"<<>>",
        u"x]><!DOCTYPE a]>",
        u"a>b<!DOCTYPE x]><c/>",
        u"a>b<![CDATA[x]]><c/>",
        u"<!DOCTYPE",
        u"<![CDATA[",
        u"<!DOCTYPE]>",
        u"a<![CDATA[]]>b",
        u"<a>>b<c>",
        u"<a>t",
        u"",
        // Longer than the cursor's blocks of eight units, with hits at every place in one.
        u"<element attribute=\"value\">a longer run of text</element>\r\n<b/>",
        u"<x>a run of text with a close > before the next tag<y>",
        u"<abcdefghijklmnopqrstuvwxyz0123456789 q='1'>",
        u"<![CDATA[a section longer than a block]]><a>and its text</a>",
    };
    for (const char16_t* text : texts) {
        _WideTagArray expected;
        _WideStringParser parser(text);
        parser.parseTags(&expected, _WideStringParser::DOCTYPE_XML, false);
        std::vector<ardavel::TokenSpan> tokens;
        // Tokens carry offsets and lengths and not text of their own, so the units are kept here
        // to cut each one out again for the comparison.
        const std::u16string units = text;
        ardavel::CutTokens(units.data(), int(units.size()), tokens);
        // Equal counts are required before going on, because the loops below read the expected
        // tags and the other cutters' tokens with the same index.
        ASSERT_EQ(tokens.size(), expected.get_count()) << "text";
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(units.substr(size_t(tokens[i].start), size_t(tokens[i].length)),
                      Units(expected.getTag(DWORD(i))->get_wideString()));
            EXPECT_EQ(tokens[i].tag, expected.getTag(DWORD(i))->isTag());
        }
        // The load's one pass to the zero unit cuts the same tokens.
        std::vector<ardavel::TokenSpan> toZero;
        // No length is passed here; the end is the zero unit, which c_str() guarantees. The text
        // must not hold a zero of its own, or the cut would end there.
        ardavel::CutTokensToZero(units.c_str(), toZero);
        ASSERT_EQ(toZero.size(), tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(toZero[i].start, tokens[i].start);
            EXPECT_EQ(toZero[i].length, tokens[i].length);
            EXPECT_EQ(toZero[i].tag, tokens[i].tag);
        }
        // So does the cursor that knows how far it may read, eight units at a time, in a
        // buffer of exactly the text and its zero.
        std::vector<WCHAR> exact(units.begin(), units.end());
        // The size handed to the cursor counts this zero: "<a" gives a buffer of three units, and
        // the empty text one of a single unit. With no spare units behind it, a block read that
        // goes too far leaves the vector's elements.
        exact.push_back(0);
        ardavel::TokenCursor cursor(exact.data(), exact.size());
        size_t i = 0;
        // The index moves on only after a token was delivered. The assertion inside stops at a
        // token too many, and the check after the loop catches one too few.
        for (ardavel::TokenSpan token; cursor.next(token); ++i) {
            ASSERT_LT(i, tokens.size());
            EXPECT_EQ(token.start, tokens[i].start);
            EXPECT_EQ(token.length, tokens[i].length);
            EXPECT_EQ(token.tag, tokens[i].tag);
        }
        EXPECT_EQ(i, tokens.size());
    }
}

// The position is both input and output: each call searches from it and leaves it just behind what
// it found. The first declaration fills units 1 to 9, giving 10; the second fills 11 to 19, giving
// 20. The third has no closing mark, so the call fails and the position stays at 20.
TEST(XMLDocumentTagTest, DeclarationsAreFoundInTurn) {
    _WideString text(u"x<?xml a?>y<?xml b?><?xml c");
    int position = 0;
    _WideString found;
    ASSERT_TRUE(Document::findProcessingInstructionWide(text, position, found));
    EXPECT_EQ(Units(found), u"<?xml a?>");
    EXPECT_EQ(position, 10);
    ASSERT_TRUE(Document::findProcessingInstructionWide(text, position, found));
    EXPECT_EQ(Units(found), u"<?xml b?>");
    EXPECT_FALSE(Document::findProcessingInstructionWide(text, position, found));
    EXPECT_EQ(position, 20);

    // The byte version must not take the leading ?> for an end: the declaration starts at the
    // first <?xml and runs to the closing mark after it.
    _DataString bytes("?><?xml v?>");
    position = 0;
    _DataString declaration;
    ASSERT_TRUE(Document::findProcessingInstructionData(bytes, position, declaration));
    EXPECT_STREQ(declaration.getData(), "<?xml v?>");
    EXPECT_FALSE(Document::findProcessingInstructionData(bytes, position, declaration));
}

// One input with what a load must give back. For a failed load the text is the value the caller
// had before, and the charset is not compared.
struct LoadRow {
    const char* what;
    ByteVector bytes;
    bool ok;
    DOM::XMLCharset charset;
    std::u16string text;
    std::u16string error;
};

// The expected charset is the one the load reports, which may differ from the declared one:
// iso-8859-10 is reported as ISO-8859-1, and the unknown windows-1252 as UTF-8. There the lone
// byte E9 before a < is not valid UTF-8, so the load fails.
std::vector<LoadRow> LoadRows() {
    const ByteVector utf8Mark = {0xEF, 0xBB, 0xBF};
    const ByteVector leMark = {0xFF, 0xFE}, beMark = {0xFE, 0xFF};
    auto declared = [](const std::string& name, const std::string& body) {
        return Ascii("<?xml version=\"1.0\" encoding=\"" + name + "\"?>" + body);
    };
    auto decl16 = [](const std::u16string& name) {
        return u"<?xml version=\"1.0\" encoding=\"" + name + u"\"?><a/>";
    };
    // C0 BC would decode to 3C, the < sign, in two bytes where one is enough, hence the refusal.
    // E2 82 is a three-byte form without its last byte. The charsets that are not converted still
    // report success, with an empty text, so success alone does not mean there is text. After a
    // UTF-16 mark the text decodes the same way whatever the declaration says, but a lower-case
    // utf-8 in it changes the reported charset.
    return {
        {"utf-8 with mark", Joined(utf8Mark, Ascii("<a>\xC3\xA9</a>")), true, DOM::CHARSET_UTF_8,
         u"<a>\u00e9</a>", u""},
        {"utf-8 without mark or declaration", Ascii("<a>\xC3\xA9</a>"), true, DOM::CHARSET_UTF_8,
         u"<a>\u00e9</a>", u""},
        {"latin-1 declared", declared("ISO-8859-1", "<a>\xE9</a>"), true, DOM::CHARSET_ISO_8859_1,
         u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00e9</a>", u""},
        {"latin-10 is read as latin-1", declared("iso-8859-10", "\xE9"), true,
         DOM::CHARSET_ISO_8859_1, u"<?xml version=\"1.0\" encoding=\"iso-8859-10\"?>\u00e9", u""},
        {"greek declared", declared("iso-8859-7", "\xE1"), true, DOM::CHARSET_ISO_8859_7,
         u"<?xml version=\"1.0\" encoding=\"iso-8859-7\"?>\u03b1", u""},
        {"us-ascii widens bytes", declared("us-ascii", "\xE9"), true, DOM::CHARSET_US_ASCII,
         u"<?xml version=\"1.0\" encoding=\"us-ascii\"?>\u00e9", u""},
        {"windows-1252 falls to utf-8", declared("windows-1252", "<a>\xE9</a>"), false,
         DOM::CHARSET_UTF_8, u"unchanged", u"utf-8 convertion error"},
        {"overlong utf-8 refused", Ascii("<a>\xC0\xBC</a>"), false, DOM::CHARSET_UTF_8,
         u"unchanged", u"utf-8 convertion error"},
        {"utf-8 mark with bad bytes", Joined(utf8Mark, Ascii("\xE2\x82")), false,
         DOM::CHARSET_UTF_8, u"unchanged", u"utf-8 convertion error"},
        {"shift_jis not converted", declared("shift_jis", "<a/>"), true, DOM::CHARSET_SHIFT_JIS,
         u"", u""},
        {"ucs-4 not converted", declared("iso-10646-ucs-4", "<a/>"), true,
         DOM::CHARSET_ISO_10646_UCS_4, u"", u""},
        {"utf-16 le mark, upper-case name", Joined(leMark, Utf16(decl16(u"UTF-8"), false)), true,
         DOM::CHARSET_UTF_16, decl16(u"UTF-8"), u""},
        {"utf-16 le mark, lower-case name", Joined(leMark, Utf16(decl16(u"utf-8"), false)), true,
         DOM::CHARSET_UTF_8, decl16(u"utf-8"), u""},
        {"utf-16 be mark", Joined(beMark, Utf16(u"<a>\u20ac</a>", true)), true, DOM::CHARSET_UTF_16,
         u"<a>\u20ac</a>", u""},
        {"utf-16 without mark, declared", Utf16(decl16(u"UTF-16"), false), true,
         DOM::CHARSET_UTF_16, decl16(u"UTF-16"), u""},
        {"cut utf-8 mark",
         {0xEF, 0xBB},
         false,
         DOM::CHARSET_UTF_8,
         u"unchanged",
         u"binary stream error"},
        {"one byte", {0xFF}, false, DOM::CHARSET_UTF_8, u"unchanged", u"binary stream error"},
        {"nothing", {}, false, DOM::CHARSET_UTF_8, u"unchanged", u"binary stream error"},
    };
}

// Shared by the memory and the file route, so both are held to the same row. Text and error are
// compared on failure too, which checks that a failed load leaves the caller's text alone.
void ExpectLoaded(const LoadRow& row, bool ok, DOM::XMLCharset charset, const _WideString& text,
                  const _WideString& error) {
    EXPECT_EQ(ok, row.ok) << row.what;
    if (row.ok) {
        EXPECT_EQ(charset, row.charset) << row.what;
    }
    EXPECT_EQ(Units(text), row.text) << row.what;
    EXPECT_EQ(Units(error), row.error) << row.what;
}

TEST_F(XMLDocumentFilesTest, LoadsFromBytesAndFilesByMarkAndDeclaration) {
    for (const LoadRow& row : LoadRows()) {
        // The text starts with a known value, so a failing row can show it was not touched and a
        // row without conversion can show it was emptied.
        _WideString error, text(u"unchanged");
        DOM::XMLCharset charset = DOM::CHARSET_UTF_8;
        // Empty input goes in as a null pointer with size 0, which must end in an error and not in
        // a read.
        bool ok = Document::loadStringFromBinary(row.bytes.empty() ? nullptr : row.bytes.data(),
                                                 DWORD(row.bytes.size()), error, charset, text);
        ExpectLoaded(row, ok, charset, text, error);

        Write(u"C:\\xml\\in.xml", row.bytes);
        _WideString fileError, fileText(u"unchanged");
        DOM::XMLCharset fileCharset = DOM::CHARSET_UTF_8;
        ok = Document::loadStringFromFile(u"C:\\xml\\in.xml", fileError, fileCharset, fileText);
        ExpectLoaded(row, ok, fileCharset, fileText, fileError);
    }
    _WideString error, text;
    DOM::XMLCharset charset;
    // A file that does not exist gives the same error as one too short to hold a mark, so the
    // message does not tell the two apart.
    EXPECT_FALSE(Document::loadStringFromFile(u"C:\\xml\\missing.xml", error, charset, text));
    EXPECT_EQ(Units(error), u"binary stream error");
}

// loadString takes bytes and wide text side by side, with the format given by the caller.
// FORMAT_ANSI is refused even with good bytes, and the result keeps its old value.
TEST(XMLDocumentLoadStringTest, AnUnknownFormatIsRefused) {
    _WideString error, result(u"kept");
    DOM::XMLCharset charset = DOM::CHARSET_UTF_8;
    EXPECT_FALSE(Document::loadString(_StringUtility::FORMAT_ANSI, _DataString("<a/>"),
                                      _WideString(), error, charset, result));
    EXPECT_EQ(Units(error), u"unknown file");
    EXPECT_EQ(Units(result), u"kept");
}

TEST_F(XMLDocumentFilesTest, SavesInEachCharset) {
    // The two characters separate the charsets: é exists in some of the 8859 parts, the euro sign
    // in none of those saved here, so a question mark shows where a character was lost.
    const std::u16string text = u"<a>\u00e9\u20ac</a>";
    // The second literal is split between its question marks because two of them followed by <
    // form a trigraph, which a compiler that honours trigraphs turns into a brace.
    const ByteVector latin = Ascii("<a>\xE9?</a>"), unknown = Ascii(
                                                        "<a>?"
                                                        "?</a>");
    struct Row {
        LONG charset;
        bool ok;
        ByteVector bytes;  // empty: no file
        std::u16string error;
    };
    // US-ASCII loses nothing, as it writes references for what it cannot hold. UTF-16 and UCS-2
    // give the same little-endian bytes with a mark. UCS-4 fails without any error text.
    std::vector<Row> rows = {
        {0, true, Ascii("<a>&#xe9;&#x20ac;</a>"), u""},
        {1, true, Ascii("\xEF\xBB\xBF<a>\xC3\xA9\xE2\x82\xAC</a>"), u""},
        {2, true, Joined({0xFF, 0xFE}, Utf16(text, false)), u""},
        {3, true, Joined({0xFF, 0xFE}, Utf16(text, false)), u""},
        {4, false, {}, u""},
    };
    // Parts 1..4 and 9 hold é at E9; 5..8 do not; none holds the euro sign.
    for (LONG c = 5; c <= 13; ++c)
        rows.push_back({c, true, (c <= 8 || c == 13) ? latin : unknown, u""});
    // These are parts 10 to 15, refused with an error text. Part 10 can be loaded, read as
    // Latin-1, but not saved, so loading and saving do not cover the same charsets.
    for (LONG c = 14; c <= 19; ++c) rows.push_back({c, false, {}, u"charset convertion error"});
    // 29 and -1 lie outside the table; the others are within it. All of them fail with the error
    // left empty, so a caller has to go by the result and not by the error.
    for (LONG c : {20L, 21L, 28L, 29L, -1L}) rows.push_back({c, false, {}, u""});

    for (const Row& row : rows) {
        // Without this, the file of the row before would still be there and a refused charset
        // would seem to have written it. A failure because there is no such file does not matter.
        DeleteFileW(u"C:\\xml\\out.xml");
        _WideString error;
        EXPECT_EQ(Document::saveStringToFile(u"C:\\xml\\out.xml", error,
                                             DOM::XMLCharset(row.charset), text.c_str()),
                  row.ok)
            << row.charset;
        EXPECT_EQ(Units(error), row.error) << row.charset;
        // A refused save must not leave even an empty file behind. Asserting it also keeps Read
        // from opening a path that is not there.
        ASSERT_EQ(_FileUtility::fileExists(u"C:\\xml\\out.xml"), !row.bytes.empty()) << row.charset;
        if (!row.bytes.empty()) {
            EXPECT_EQ(Read(u"C:\\xml\\out.xml"), row.bytes) << row.charset;
        }
    }
}

TEST_F(XMLDocumentFilesTest, SavedTextLoadsBackInItsCharset) {
    const std::u16string body = u"<a>caf\u00e9</a>";
    // Each of these can carry é: UTF-8 and UTF-16 directly, 5 and 13 (parts 1 and 9) as the byte
    // E9, and US-ASCII as a reference. The declaration is built from the charset's own name
    // because files in US-ASCII and the 8859 parts have no mark to be recognised by.
    for (LONG c : {0L, 1L, 2L, 5L, 13L}) {
        const std::u16string declaration =
            u"<?xml version=\"1.0\" encoding=\"" +
            Units(Document::charsetToWideString(DOM::XMLCharset(c))) + u"\"?>";
        const std::u16string text = declaration + body;
        _WideString error, loaded;
        ASSERT_TRUE(Document::saveStringToFile(u"C:\\xml\\back.xml", error, DOM::XMLCharset(c),
                                               text.c_str()));
        DOM::XMLCharset charset = DOM::CHARSET_UTF_8;
        ASSERT_TRUE(Document::loadStringFromFile(u"C:\\xml\\back.xml", error, charset, loaded));
        EXPECT_EQ(charset, DOM::XMLCharset(c));
        // The US-ASCII file keeps é as a reference, which the document's parse decodes.
        EXPECT_EQ(Units(loaded), c == 0 ? declaration + u"<a>caf&#xe9;</a>" : text) << c;
    }
}

// Characters beyond the 16-bit range (a surrogate pair in the text) are saved as their
// four-byte forms, which any reader takes; files of older versions, which held each
// surrogate in three bytes, load as the same characters.
TEST_F(XMLDocumentFilesTest, CharactersBeyondTheBasicPlaneRoundTrip) {
    // U+1F600 is the pair D83D DE00 in the text. As one character it becomes F0 9F 98 80; with
    // each half encoded alone it becomes ED A0 BD and ED B8 80, the form used for the older bytes
    // below.
    const std::u16string text = u"<a>\U0001F600 caf\u00e9</a>";
    const ByteVector standard = Ascii("\xEF\xBB\xBF<a>\xF0\x9F\x98\x80 caf\xC3\xA9</a>");
    _WideString error;
    ASSERT_TRUE(
        Document::saveStringToFile(u"C:\\xml\\plane.xml", error, DOM::CHARSET_UTF_8, text.c_str()));
    EXPECT_EQ(Read(u"C:\\xml\\plane.xml"), standard);

    const ByteVector older = Ascii("\xEF\xBB\xBF<a>\xED\xA0\xBD\xED\xB8\x80 caf\xC3\xA9</a>");
    // The third input is the older form without its three mark bytes, so the paired surrogates
    // must also be joined when UTF-8 is assumed for want of a mark.
    for (const ByteVector& bytes : {standard, older, ByteVector(older.begin() + 3, older.end())}) {
        Write(u"C:\\xml\\plane.xml", bytes);
        _WideString loaded;
        // Starting from another charset makes the check below prove that the load itself set
        // UTF-8.
        DOM::XMLCharset charset = DOM::CHARSET_US_ASCII;
        ASSERT_TRUE(Document::loadStringFromFile(u"C:\\xml\\plane.xml", error, charset, loaded));
        EXPECT_EQ(charset, DOM::CHARSET_UTF_8);
        EXPECT_EQ(Units(loaded), text);
    }

    // A document's save and reload give its text back, saved in the standard form.
    Document document;
    ASSERT_TRUE(document.loadFromString(text.c_str(), error));
    // The text has no declaration to name a charset, so the encoding is set on the document before
    // it is saved.
    document.set_encoding(DOM::CHARSET_UTF_8);
    ASSERT_TRUE(document.saveToFile(u"C:\\xml\\doc.xml", error));
    const ByteVector saved = Read(u"C:\\xml\\doc.xml");
    const ByteVector four = {0xF0, 0x9F, 0x98, 0x80};
    // Just the four bytes are searched for, because the document lays out its own output and the
    // rest of the file need not match the input.
    EXPECT_NE(std::search(saved.begin(), saved.end(), four.begin(), four.end()), saved.end());
    Document reloaded;
    ASSERT_TRUE(reloaded.loadFromFile(u"C:\\xml\\doc.xml", error));
    // The root belongs to the reloaded document, so it is used only while that document is alive.
    // It and its first child are checked for null before being read.
    DOM::_XMLElement* root = reloaded.getRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->firstChild(), nullptr);
    EXPECT_EQ(Units(root->firstChild()->get_nodeValue()), u"\U0001F600 caf\u00e9");
}

}  // namespace
