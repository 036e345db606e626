// The document's saves to files in each charset, written piece by piece as the text is
// encoded: the known bytes of a small document, and long texts whose pieces split
// surrogate pairs, references and runs anywhere, which give the same bytes as the text
// codecs' conversion of the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ardavel/FileUtility.h"
#include "Ardavel/Stream.h"
#include "Ardavel/XMLDocument.h"
#include "win32/files.h"

namespace {

using Document = DOM::_XMLDocument;
using Bytes = std::string;

const WCHAR* const kPath = u"C:\\xml\\saved.xml";

class XMLSaveFilesTest : public testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW(u"C:\\xml", nullptr);
        DeleteFileW(kPath);
    }
    void TearDown() override { DeleteFileW(kPath); }

    static Bytes Read() {
        _DataString file;
        EXPECT_EQ(_StringUtility::loadDataStringFromFile(kPath, file),
                  _StringUtility::STRING_UTIL_OK);
        return Bytes(file.getData() ? file.getData() : "", size_t(file.get_length()));
    }
};

// The text codecs' conversion of a whole text (up to its first zero unit) in a charset, with
// the mark each save writes first.
Bytes ThroughCodecs(const std::u16string& whole, LONG charset) {
    const std::u16string text = whole.substr(0, whole.find(u'\0'));
    Bytes out;
    if (charset == 0) {
        _WideString escaped;
        EXPECT_TRUE(_StringUtility::convertWideStringToWideString(
            text.c_str(), escaped, _StringUtility::STRING_OPERATION_ESCAPE, 127));
        for (int i = 0; i < escaped.get_length(); ++i) out += char(escaped.getAt(i));
    } else if (charset == 1) {
        DWORD count = 0;
        _StringUtility::convertWideStringToUTF8String(text.c_str(), nullptr, count);
        out.assign(count, '\0');
        EXPECT_TRUE(
            _StringUtility::convertWideStringToUTF8String(text.c_str(), out.data(), count, count));
        out = "\xEF\xBB\xBF" + out.substr(0, count);
    } else if (charset == 2 || charset == 3) {
        out = "\xFF\xFE";
        for (char16_t c : text) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        }
    } else {
        _DataString page;
        EXPECT_TRUE(_StringUtility::convertWideStringToDataString(
            text.c_str(), page, _StringUtility::StringFileFormat(charset + 11)));
        out.assign(page.getData() ? page.getData() : "", size_t(page.get_length()));
    }
    return out;
}

std::u16string Units(const _WideString& s) {
    return std::u16string(s.getData() ? s.getData() : u"", size_t(s.get_length()));
}

// A root with an attribute and a text child that need references and bytes beyond ASCII,
// in the charset's declaration.
void Fill(Document& document, LONG charset) {
    document.set_encoding(DOM::XMLCharset(charset));
    DOM::_XMLElement* root = document.addElement(u"a", u"");
    root->setAttributeNamed(u"k", u"\u00e9\"<");
    root->addElement(u"b", u"\u20ac&\U0001F600x");
}

TEST_F(XMLSaveFilesTest, DocumentSavesTheKnownBytesInEachCharset) {
    auto declaration = [](const char* name) {
        return Bytes("<?xml version=\"1.0\" encoding=\"") + name + "\" standalone=\"yes\"?>\r\n";
    };
    const Bytes body = "<a k=\"@&#x22;&#x3c;\">\r\n  <b>^&#x26;$x</b>\r\n</a>\r\n";
    // The body with é (@), the euro sign (^) and U+1F600 ($) in each charset's bytes.
    auto with = [&body](const Bytes& e, const Bytes& euro, const Bytes& face) {
        Bytes out;
        for (char c : body) out += c == '@' ? e : c == '^' ? euro : c == '$' ? face : Bytes(1, c);
        return out;
    };
    auto utf16 = [](const Bytes& ascii, const std::u16string& tail) {
        Bytes out = "\xFF\xFE";
        for (char c : ascii) out += {c, '\0'};
        for (char16_t c : tail) out += {char(c & 0xFF), char(c >> 8)};
        return out;
    };
    struct Row {
        LONG charset;
        Bytes bytes;
    };
    const Row rows[] = {
        {0, declaration("us-ascii") + with("&#xe9;", "&#x20ac;", "&#xd83d;&#xde00;")},
        {1, "\xEF\xBB\xBF" + declaration("utf-8") +
                with("\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80")},
        {5, declaration("iso-8859-1") + with("\xE9", "?", "??")},
        {11, declaration("iso-8859-7") + with("?", "?", "??")},
        {13, declaration("iso-8859-9") + with("\xE9", "?", "??")},
    };
    for (const Row& row : rows) {
        Document document;
        Fill(document, row.charset);
        _WideString error;
        ASSERT_TRUE(document.saveToFile(kPath, error)) << row.charset;
        EXPECT_EQ(Read(), row.bytes) << row.charset;
        EXPECT_EQ(Units(error), u"") << row.charset;
    }
    // UTF-16 after its mark, the pair as its two units.
    for (LONG charset : {2L, 3L}) {
        Document document;
        Fill(document, charset);
        const char* name = charset == 2 ? "utf-16" : "iso-10646-ucs-2";
        _WideString error;
        ASSERT_TRUE(document.saveToFile(kPath, error));
        EXPECT_EQ(Read(), utf16(declaration(name) + "<a k=\"",
                                u"\u00e9&#x22;&#x3c;\">\r\n  <b>"
                                u"\u20ac&#x26;\U0001F600x</b>\r\n"
                                u"</a>\r\n"))
            << charset;
    }
    // Charsets without a writer create no file.
    for (LONG charset : {4L, 14L, 19L, 20L, 28L}) {
        DeleteFileW(kPath);
        Document document;
        Fill(document, charset);
        _WideString error;
        EXPECT_FALSE(document.saveToFile(kPath, error)) << charset;
        EXPECT_EQ(Units(error), charset == 14 || charset == 19 ? u"charset convertion error" : u"")
            << charset;
        EXPECT_FALSE(_FileUtility::fileExists(kPath)) << charset;
    }
}

TEST_F(XMLSaveFilesTest, AZeroUnitEndsTheSavedTextInEveryCharset) {
    for (LONG charset : {0L, 1L, 2L, 5L}) {
        Document document;
        document.set_encoding(DOM::XMLCharset(charset));
        document.set_lineTermination(u"\n");
        _WideString value(u'x', 3);
        value.setAt(1, 0);
        DOM::_XMLElement* root = document.addElement(u"a", u"");
        root->setAttributeNamed(u"k", u"v");
        root->getAttribute(0)->set_nodeValue(value);
        _WideString error;
        ASSERT_TRUE(document.saveToFile(kPath, error)) << charset;
        const std::u16string text = Units(document.toString(0));
        EXPECT_EQ(Read(), ThroughCodecs(text, charset)) << charset;
        EXPECT_EQ(Read().substr(Read().size() - (charset == 2 ? 4 : 2)),
                  charset == 2 ? Bytes("\"\0x\0", 4) : Bytes("\"x"))
            << charset;
    }
}

// Texts far longer than the writer's pieces, in which pairs, references and bytes beyond
// ASCII fall on every position modulo three, so that some piece ends inside each kind.
std::u16string LongText() {
    std::u16string text = u"<?xml version=\"1.0\"?><r>";
    for (int i = 0; text.size() < 100000; ++i) {
        text += u'a';
        text += i % 5 == 0 ? u"\U0001F600" : i % 5 == 1 ? u"\u00e9\u20ac" : u"&#";
        text += u"\xD800 \xDC00";  // lone halves
        text += char16_t(u'b' + i % 20);
    }
    return text + u"</r>";
}

TEST_F(XMLSaveFilesTest, LongTextsGiveTheCodecsBytesInEveryCharset) {
    const std::u16string text = LongText();
    for (LONG charset = 0; charset <= 13; ++charset) {
        if (charset == 4) continue;
        _WideString error;
        ASSERT_TRUE(
            Document::saveStringToFile(kPath, error, DOM::XMLCharset(charset), text.c_str()))
            << charset;
        EXPECT_TRUE(Read() == ThroughCodecs(text, charset)) << charset;
    }
}

TEST_F(XMLSaveFilesTest, LongDocumentsGiveTheBytesOfTheirText) {
    const std::u16string long_value = LongText();
    for (LONG charset : {0L, 1L, 2L, 7L}) {
        Document document;
        document.set_encoding(DOM::XMLCharset(charset));
        DOM::_XMLElement* root = document.addElement(u"r", u"");
        for (int i = 0; i < 3; ++i) {
            root->addElement(u"t", long_value.c_str() + i);
            root->setAttributeNamed(u"k", long_value.c_str() + 7 * i);
        }
        _WideString error;
        ASSERT_TRUE(document.saveToFile(kPath, error)) << charset;
        const Bytes expected = ThroughCodecs(Units(document.toString(0)), charset);
        EXPECT_GT(expected.size(), 300000u);
        EXPECT_TRUE(Read() == expected) << charset;
    }
}

}  // namespace
