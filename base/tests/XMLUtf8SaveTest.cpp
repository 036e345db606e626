// The document's UTF-8 save, encoded as the tree is written: the same bytes as its UTF-16
// text put through the text codec, for every kind of node, layout and unusual unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ardavel/XMLDocument.h"
#include "win32/files.h"

namespace {

using Document = DOM::_XMLDocument;

// What the save wrote before the tree was encoded as it is written.
std::string ThroughCodec(const Document& document) {
    // The expected bytes come from the UTF-16 text, so a comparison with this function covers the
    // encoding alone; a layout mistake shared by toString and toUTF8Text would pass it.
    const _WideString text = document.toString(0);
    // The codec gets a terminated pointer and no length, so its text ends at the first zero unit.
    // An empty string may have no data, hence the fallback to an empty literal.
    const WCHAR* units = text.getData() ? text.getData() : u"";
    DWORD count = 0;
    // The call without a buffer yields the size to allocate. The second call is given that size
    // and updates count, to which the buffer is then cut.
    _StringUtility::convertWideStringToUTF8String(units, nullptr, count);
    std::string bytes(count, '\0');
    EXPECT_TRUE(_StringUtility::convertWideStringToUTF8String(units, bytes.data(), count, count));
    bytes.resize(count);
    return bytes;
}

void Load(Document& document, const char16_t* text) {
    _WideString error;
    // The message copies the first 20 units when the load fails, so each input has to be at least
    // that long. The assertion returns from this helper, not from the test that called it.
    ASSERT_TRUE(document.loadFromString(text, error)) << std::string(text, text + 20);
}

TEST(XMLUtf8SaveTest, EachShapeAndLayoutWritesTheKnownBytes) {
    struct Row {
        const char16_t* input;
        const char16_t* space;
        const char16_t* end;
        std::string written;
    };
    // The line breaks between elements in these inputs do not appear in the expected bytes: with
    // both layout strings empty, the output is a single line.
    const char16_t* const deep =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n<level d=\"0\"><level d=\"1\">"
        u"leaf 0</level></level>\n</root>\n";
    const char16_t* const wide =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <item id=\"0\">value 0</item>\n"
        u"  <item id=\"1\">value 1</item>\n</root>\n";
    const char16_t* const attributes =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <record field0=\"v0_0\" "
        u"field1=\"v0_1\"/>\n</root>\n";
    const char16_t* const text =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <para n=\"0\">lorem &#x26; "
        u"caf\u00e9 \u20ac \U0001F600 &#x3c;b&#x3e;</para>\n</root>\n";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // An element that holds just text stays on one line, while one with child elements puts each
    // child on its own line, indented once per depth. With two spaces, the inner level at depth 2
    // gets four.
    const std::vector<Row> rows = {
        {deep, u"", u"",
         declaration + "<root><level d=\"0\"><level d=\"1\">leaf 0</level></level></root>"},
        {deep, u"  ", u"\r\n",
         declaration + "\r\n<root>\r\n  <level d=\"0\">\r\n    <level d=\"1\">leaf 0</level>\r\n"
                       "  </level>\r\n</root>\r\n"},
        {wide, u"", u"",
         declaration + "<root><item id=\"0\">value 0</item><item id=\"1\">value 1</item></root>"},
        {wide, u"\t", u"\n",
         declaration + "\n<root>\n\t<item id=\"0\">value 0</item>\n\t<item id=\"1\">value "
                       "1</item>\n</root>\n"},
        {attributes, u"", u"",
         declaration + "<root><record field0=\"v0_0\" field1=\"v0_1\"/></root>"},
        {attributes, u"  ", u"\n",
         declaration + "\n<root>\n  <record field0=\"v0_0\" field1=\"v0_1\"/>\n</root>\n"},
        {text, u"", u"",
         declaration + "<root><para n=\"0\">lorem &#x26; caf\xC3\xA9 \xE2\x82\xAC "
                       "\xF0\x9F\x98\x80 &#x3c;b&#x3e;</para></root>"},
        {text, u"  ", u"\r\n",
         declaration + "\r\n<root>\r\n  <para n=\"0\">lorem &#x26; caf\xC3\xA9 \xE2\x82\xAC "
                       "\xF0\x9F\x98\x80 &#x3c;b&#x3e;</para>\r\n</root>\r\n"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        Document document;
        Load(document, rows[i].input);
        document.set_lineSpace(rows[i].space);
        document.set_lineTermination(rows[i].end);
        // The literal pins the exact layout and bytes, and the codec comparison then ties the
        // UTF-16 text to the same result.
        EXPECT_EQ(document.toUTF8Text(), rows[i].written) << i;
        EXPECT_EQ(document.toUTF8Text(), ThroughCodec(document)) << i;
    }
}

TEST(XMLUtf8SaveTest, UnusualUnitsAreEncodedAsTheCodecEncodesThem) {
    struct Row {
        const char16_t* name;
        const char16_t* value;
        const char16_t* text;
        const char16_t* space;
        const char16_t* end;
    };
    // The last row sits on the limits of the encoded lengths: U+007F takes one byte, U+0080 and
    // U+07FF two, U+0800 and U+FFFF three. The first row has the four-byte limits, U+10000 and
    // U+10FFFF.
    const std::vector<Row> rows = {
        // Pairs whole, lone surrogates of both halves, a pair split between the line end
        // and the indentation after it, a lone high surrogate that ends the document.
        {u"a", u"\U0001F600\U00010000", u"x\U0010FFFF", u"  ", u"\r\n"},
        {u"a", u"\xD800 x", u"\xDC00\xD801", u"  ", u"\n"},
        {u"a\xD83D", u"v", u"", u"\xDE00", u"\xD83D"},
        {u"a", u"v", u"t", u"  ", u"\xD83D"},
        // A zero unit in the line end ends the saved text.
        {u"a", u"v", u"t", u"  ", u"\n\0"},
        {u"a", u"'\"&<>", u"'\"&<>", u"\t", u"\r\n"},
        {u"\u00e9\u0800\uFFFF", u"\u07FF\u0080", u"\u007F", u"", u""},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        Document document;
        document.set_lineSpace(rows[i].space);
        document.set_lineTermination(rows[i].end);
        document.set_encoding(DOM::CHARSET_UTF_8);
        DOM::_XMLElement* root = document.addElement(rows[i].name, u"");
        // Each value goes to an attribute and a CDATA section, and each text to an element and a
        // comment, so the same units pass through different kinds of node.
        root->setAttributeNamed(u"k", rows[i].value);
        root->addElement(u"c", rows[i].text);
        root->addComment(rows[i].text);
        root->addCDATASection(rows[i].value);
        EXPECT_EQ(document.toUTF8Text(), ThroughCodec(document)) << i;
    }
    // The pair split between two writes is one character.
    Document split;
    // The line end D83D after the opening tag meets the one-level indentation DE00, giving F0 9F
    // 98 80. After the b element and at the document's end no low half follows, so D83D becomes ED
    // A0 BD. A high half therefore has to wait for the next write before it is encoded.
    split.set_lineSpace(u"\xDE00");
    split.set_lineTermination(u"\xD83D");
    split.addElement(u"a", u"")->addElement(u"b", u"");
    EXPECT_EQ(split.toUTF8Text(), "<a>\xF0\x9F\x98\x80<b/>\xED\xA0\xBD</a>\xED\xA0\xBD");

    // A zero unit inside a value, which the table's terminated strings cannot carry.
    Document zero;
    // The value becomes x, zero, x, with its length kept by the string object.
    _WideString value(u'x', 3);
    value.setAt(1, 0);
    DOM::_XMLElement* root = zero.addElement(u"a", u"");
    root->setAttributeNamed(u"k", u"v");
    // The attribute is created with a placeholder, then its node takes the string object in place
    // of a terminated pointer.
    root->getAttribute(0)->set_nodeValue(value);
    // The zero ends the whole saved text, not just the value, so the closing quote and the tag's
    // end are absent too.
    EXPECT_EQ(zero.toUTF8Text(), "<a k=\"x");
    EXPECT_EQ(zero.toUTF8Text(), ThroughCodec(zero));
}

TEST(XMLUtf8SaveTest, SaveToFileWritesTheMarkAndTheBytes) {
    Document document;
    Load(document,
         u"<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\u00e9\"><c>\U0001F600 &amp;</c></r>");
    // The save follows the document's charset, here taken from the loaded declaration; with
    // another one the mark and bytes expected below would not apply.
    ASSERT_EQ(document.get_encoding(), DOM::CHARSET_UTF_8);
    // The result is not checked because the call also fails when the directory already exists,
    // which suits the test.
    CreateDirectoryW(u"C:\\xml", nullptr);
    _WideString error;
    ASSERT_TRUE(document.saveToFile(u"C:\\xml\\utf8.xml", error));
    _DataString file;
    ASSERT_EQ(_StringUtility::loadDataStringFromFile(u"C:\\xml\\utf8.xml", file),
              _StringUtility::STRING_UTIL_OK);
    // The mark belongs to the file and not to the document's text, so it is put before the codec's
    // bytes here.
    EXPECT_EQ(std::string(file.getData(), size_t(file.get_length())),
              "\xEF\xBB\xBF" + ThroughCodec(document));
}

}  // namespace
