// The XML document: parsing tokens into nodes, loads and saves through strings and files,
// the declaration helpers, and the untrusted documents a user can hand it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ardavel/XMLDocument.h"
#include "machine/DebugSink.h"
#include "win32/files.h"

namespace {

using Document = DOM::_XMLDocument;

// The copy takes the stored length, not the first zero unit, so a zero inside the string still
// shows up in a comparison. The fallback to an empty literal is there because a std::u16string
// cannot be built from a null pointer.
std::u16string Units(const _WideString& s) {
    return std::u16string(s.getData() ? s.getData() : u"", size_t(s.get_length()));
}

// A failed save is recorded against the running test but does not stop it: the caller still gets
// whatever text was left. The error message is not passed on.
std::u16string Saved(const Document& document) {
    _WideString text, error;
    EXPECT_TRUE(document.saveToString(text, error));
    return Units(text);
}

// Each input is parsed and then saved, so an expected string fixes the shape of the tree and the
// writer's layout together: two spaces for each level and a line end after each top-level node.
TEST(XMLDocumentParseTest, DocumentsBecomeTheExpectedTrees) {
    struct Row {
        const char16_t* input;
        std::u16string written;
    };
    // In the row with b, c and B, the repeated name differs from the first in case alone. It folds
    // into the first attribute, which keeps its spelling and place and takes the later value:
    // b="1" and B="2" give b="2", still ahead of c. The DOCTYPE row shows that a document type is
    // accepted but leaves nothing in the saved text.
    const Row rows[] = {
        {u"<a>x</a>", u"<a>x</a>\r\n"},
        // Text beside child nodes is dropped.
        {u"<a>x<b/>y</a>", u"<a>\r\n  <b/>\r\n</a>\r\n"},
        {u"<a b=\"1\" c='x y' B=\"2\"><c/><d>t</d></a>",
         u"<a b=\"2\" c=\"x y\">\r\n  <c/>\r\n  <d>t</d>\r\n</a>\r\n"},
        {u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE a [<!ENTITY e \"v\">]>\r\n"
         u"<a><!--note--><![CDATA[<raw> & ]]></a>",
         u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         u"<a>\r\n  <!--note-->\r\n  <![CDATA[<raw> & ]]>\r\n</a>\r\n"},
        // Mismatched end tags are ignored; an unclosed element keeps what it holds.
        {u"<a><b></c>t</b></a>", u"<a>\r\n  <b>t</b>\r\n</a>\r\n"},
        {u"<a><b>", u"<a>\r\n  <b/>\r\n</a>\r\n"},
        // Only the first element is written; end tags and text at the top are ignored.
        {u"</z>text<a/><b/>", u"<a/>\r\n"},
        // Names are case-sensitive in end tags, and only text just before the end tag
        // that closes an element becomes its text.
        {u"<a><b>t</B></b></a>", u"<a>\r\n  <b/>\r\n</a>\r\n"},
    };
    for (const Row& row : rows) {
        // A new document for each row keeps nodes of one input out of the next result.
        Document document;
        _WideString error;
        EXPECT_TRUE(document.loadFromString(row.input, error)) << "input";
        EXPECT_EQ(Saved(document), row.written);
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(XMLDocumentParseTest, NodesKnowTheirDocumentParentAndKind) {
    Document document;
    _WideString error;
    ASSERT_TRUE(
        document.loadFromString(u"<?xml version=\"1.0\"?><a k='v'><b>x</b><!--c--></a>", error));
    // The declaration counts as a top-level node beside the root element, hence two.
    ASSERT_EQ(document.get_childNodes()->get_count(), 2u);
    DOM::_XMLElement* root = document.getRoot();
    ASSERT_NE(root, nullptr);
    // The root's parent is null, not the document. Code that climbs through parents ends here and
    // has to use get_documentNode to reach the document.
    EXPECT_EQ(root->get_parentNode(), nullptr);
    // The attribute was written as k, so this also checks that the lookup ignores case, unlike the
    // matching of end tags.
    EXPECT_EQ(Units(root->getAttributeNamed(u"K")->get_nodeValue()), u"v");
    ASSERT_EQ(root->getNodeCount(), 2u);
    // getNode returns the base node type. The cast holds because the first child in this input is
    // the element b; the second is the comment.
    auto* b = static_cast<DOM::_XMLElement*>(root->getNode(0));
    EXPECT_EQ(b->get_parentNode(), root);
    EXPECT_EQ(b->get_documentNode(), &document);
    EXPECT_TRUE(b->hasText());
    EXPECT_EQ(root->getNode(1)->get_nodeType(), DOM::COMMENT_NODE);
}

// A load can fail in two ways: with a message that names the function and the cause, or with false
// and an empty message. Callers must therefore test the return value and not the error text.
TEST(XMLDocumentParseTest, LoadFailuresNameTheirCause) {
    struct Row {
        const char16_t* input;
        std::u16string error;
    };
    const Row rows[] = {
        {nullptr, u"loadFromString:bad input string"},
        {u"no markup at all", u"loadFromString:no nodes"},
        {u"a>b<c>", u"loadFromString:no nodes"},
        // Tokens, but nothing that makes a node: false without a message.
        {u"</a>", u""},
    };
    for (const Row& row : rows) {
        Document document;
        // The old element makes the last check meaningful: a load that fails must also remove the
        // tree that was there before, even when the input pointer is null.
        document.addElement(u"old", u"");
        _WideString error;
        EXPECT_FALSE(document.loadFromString(row.input, error));
        EXPECT_EQ(Units(error), row.error);
        EXPECT_FALSE(document.hasRoot());
    }
}

// References are decoded after the markup has been cut into tokens and words. Decoding first would
// turn &#x3c; and &#x22; into real tags and quotes, and the text would change the tree.
TEST(XMLDocumentParseTest, EncodedMarkupInValuesAndTextStaysText) {
    Document document;
    _WideString error;
    ASSERT_TRUE(
        document.loadFromString(u"<a v=\"&#x3c;b x=&#x22;1&#x22;/&#x3e;\" w='&#39;'>&#60;c/&#x3e; "
                                u"&amp; &#x1003C;&#xZZ;</a>",
                                error));
    DOM::_XMLElement* root = document.getRoot();
    ASSERT_NE(root, nullptr);
    // Two attributes, although the decoded v holds a quoted x="1" of its own: its quotes did not
    // split the value.
    EXPECT_EQ(root->getAttributeCount(), 2u);
    EXPECT_EQ(Units(root->getAttributeNamed(u"v")->get_nodeValue()), u"<b x=\"1\"/>");
    EXPECT_EQ(Units(root->getAttributeNamed(u"w")->get_nodeValue()), u"'");
    ASSERT_TRUE(root->hasText());
    // A named reference is dropped, a reference beyond 16 bits never becomes "<", and one
    // without valid digits (the unit 0) does not cut the text short.
    EXPECT_EQ(Units(root->firstChild()->get_nodeValue()), u"<c/>  ");
}

// The expected values come from _StringUtility and not from a table, so the test holds the parser
// and the library's unescape together. It would not notice a change made to both alike.
TEST(XMLDocumentParseTest, ReferencesDecodeAsTheLibraryUnescapesThem) {
    // Well formed, malformed, too short, too long, beyond 16 bits, leading zeros, the edges.
    const char16_t* const references[] = {
        u"&#x26;",   u"&#38;",        u"&#X26;",         u"&#x;",         u"&#1;",
        u"&#12;",    u"&#xA;",        u"&#xa0;",         u"&#x0041;",     u"&#000000000065;",
        u"&#65a;",   u"&#x12345678;", u"&#x123456789;",  u"&#xFFFF;",     u"&#xfffe;",
        u"&#65535;", u"&#65536;",     u"&#99999999999;", u"&#x80000000;", u"&#0;",
        u"&#x0;",    u"&#x-1;",       u"&#-1;",          u"&lt;",         u"&;",
        u"&#xG1;",   u"&#x0x41;",     u"&#+65;",         u"&# 65;",       u"&&#66;",
    };
    for (const char16_t* reference : references) {
        // Narrowing unit by unit is enough for the label, since the references in the table are
        // plain ASCII.
        SCOPED_TRACE(
            std::string(reference, reference + std::char_traits<char16_t>::length(reference)));
        // Appended piece by piece: at -O3 GCC 12 takes literal + temporary string for an
        // overlapping copy (a false -Wrestrict). Twice, after runs of every length around
        // the decoder's blocks of eight units.
        for (size_t run : {0, 1, 7, 8, 9, 15, 16, 17}) {
            // The reference appears twice so that its two copies meet the blocks at different
            // offsets. With run 7 and &#38; the first copy starts at unit 8 of this text and the
            // second at 8 + 5 + 7 = 20. The markup in front shifts both by another 3 units in the
            // element form and 6 in the attribute form.
            const std::u16string text = std::u16string(run, u'r')
                                            .append(u"x")
                                            .append(reference)
                                            .append(std::u16string(run, u's'))
                                            .append(reference)
                                            .append(u"y");
            _WideString unescaped;
            ASSERT_TRUE(_StringUtility::convertWideStringToWideString(
                text.c_str(), unescaped, _StringUtility::STRING_OPERATION_UNESCAPE, 0));
            // The parse also drops a reference to the unit 0, which would end the text.
            std::u16string expected = Units(unescaped);
            std::erase(expected, u'\0');
            // The same text is loaded once as element text and once as a quoted value. It holds no
            // raw angle bracket or double quote, so both forms stay well formed whichever
            // reference is used.
            for (const std::u16string& document :
                 {u"<a>" + text + u"</a>", u"<a v=\"" + text + u"\"/>"}) {
                Document loaded;
                _WideString error;
                ASSERT_TRUE(loaded.loadFromString(document.c_str(), error));
                const DOM::_XMLElement* root = loaded.getRoot();
                ASSERT_NE(root, nullptr);
                // The value sits in the attribute in one form and in the text child in the other,
                // and the attribute count tells which form was loaded. The cast gives both
                // branches one pointer type.
                const DOM::_XMLNode* holder =
                    root->getAttributeCount()
                        ? static_cast<const DOM::_XMLNode*>(root->getAttribute(0))
                        : root->firstChild();
                ASSERT_NE(holder, nullptr);
                EXPECT_EQ(Units(holder->get_nodeValue()), expected);
            }
        }
    }
}

// Builds the same tree each time: values and texts with every markup character.
void Fill(Document& document) {
    // Setting the encoding on an empty document creates the declaration, so it comes first here to
    // stand ahead of the root.
    document.set_encoding(DOM::CHARSET_UTF_8);
    DOM::_XMLElement* root = document.addElement(u"root", u"");
    root->setAttributeNamed(u"q", u"a \"quoted\" 'word' = <tag> & more");
    root->setAttributeNamed(u"empty", u"");
    // The two letters beyond ASCII take two and three bytes in UTF-8, which makes the file round
    // trips depend on a correct conversion.
    root->addElement(u"text", u"1 < 2 && \"3\" > '0' caf\u00e9 \u20ac");
    // A text of blanks alone must survive the reload; a parser that trimmed it would write this
    // element as an empty one.
    root->addElement(u"blank", u"  ");
    DOM::_XMLElement* inner = root->addElement(u"inner", u"");
    inner->addComment(u" c\u00e9 ");
    inner->addCDATASection(u"<x> & y");
    inner->addElement(u"leaf", u"");
}

TEST(XMLDocumentRoundTripTest, SaveAndReloadGiveTheSameDocument) {
    Document original;
    Fill(original);
    const std::u16string first = Saved(original);

    Document reloaded;
    _WideString error;
    ASSERT_TRUE(reloaded.loadFromString(first.c_str(), error));
    EXPECT_EQ(Saved(reloaded), first);
    DOM::_XMLElement* root = reloaded.getRoot();
    ASSERT_NE(root, nullptr);
    // Equal saved texts alone would not reveal a mistake that writing and reading make in the same
    // way, so one value and one text are also compared with what Fill put in.
    EXPECT_EQ(Units(root->getAttributeNamed(u"q")->get_nodeValue()),
              u"a \"quoted\" 'word' = <tag> & more");
    EXPECT_EQ(
        Units(static_cast<DOM::_XMLElement*>(root->getNode(0))->firstChild()->get_nodeValue()),
        u"1 < 2 && \"3\" > '0' caf\u00e9 \u20ac");

    // The result is ignored because the directory may be left over from an earlier run.
    CreateDirectoryW(u"C:\\xml", nullptr);
    for (LONG c : {0L, 1L, 2L, 3L}) {
        Document saved;
        Fill(saved);
        // Fill has already written a utf-8 declaration, so this replaces the encoding in an
        // existing one.
        saved.set_encoding(DOM::XMLCharset(c));
        ASSERT_TRUE(saved.saveToFile(u"C:\\xml\\round.xml", error)) << c;
        Document loaded;
        ASSERT_TRUE(loaded.loadFromFile(u"C:\\xml\\round.xml", error)) << c;
        // Charset value 3 is expected to come back as CHARSET_ISO_10646_UCS_2, while 0 to 2 come
        // back as they were set.
        EXPECT_EQ(loaded.get_encoding(),
                  c == 3 ? DOM::CHARSET_ISO_10646_UCS_2 : DOM::XMLCharset(c));
        EXPECT_EQ(Saved(loaded), Saved(saved)) << c;
    }
}

// A setter called on an empty document creates a whole declaration: version 1.0 and standalone yes
// are filled in unless set otherwise, while an encoding appears just where one was set.
TEST(XMLDocumentDeclarationTest, SettersWriteThePseudoAttributes) {
    struct Row {
        // Lambdas without captures convert to plain function pointers, so a row can hold its own
        // sequence of setter calls.
        void (*set)(Document&);
        std::u16string declaration;
    };
    const Row rows[] = {
        {[](Document& d) { d.set_standalone(false); },
         u"<?xml version=\"1.0\" standalone=\"no\"?>"},
        {[](Document& d) { d.set_encoding(DOM::CHARSET_UTF_8); },
         u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"},
        {[](Document& d) { d.set_version(u"1.1"); }, u"<?xml version=\"1.1\" standalone=\"yes\"?>"},
        {[](Document& d) {
             d.set_encoding(DOM::CHARSET_SHIFT_JIS);
             d.set_standalone(false);
         },
         u"<?xml version=\"1.0\" encoding=\"shift_jis\" standalone=\"no\"?>"},
    };
    for (const Row& row : rows) {
        Document document;
        row.set(document);
        EXPECT_EQ(Saved(document), row.declaration + u"\r\n");
    }

    Document document;
    // Without a declaration the getters answer with defaults, and asking does not add one to the
    // tree.
    EXPECT_EQ(document.get_encoding(), DOM::CHARSET_UTF_8);
    EXPECT_TRUE(document.get_standalone());
    EXPECT_EQ(Units(document.get_version()), u"1.0");
    _WideString error;
    // Both instructions are named xml, and the setters below change both. A pseudo-attribute that
    // exists is replaced in place and a missing one is appended in call order, so the second
    // instruction ends with standalone before version.
    ASSERT_TRUE(document.loadFromString(u"<?xml version=\"1.0\"?><?xml a='b'?><r/>", error));
    document.set_standalone(false);
    document.set_version(u"2.0");
    EXPECT_FALSE(document.get_standalone());
    EXPECT_EQ(Units(document.get_version()), u"2.0");
    EXPECT_EQ(Saved(document),
              u"<?xml version=\"2.0\" standalone=\"no\"?>\r\n"
              u"<?xml a=\"b\" standalone=\"no\" version=\"2.0\"?>\r\n<r/>\r\n");
    // The values lived in the instructions, so once the nodes are gone the getters fall back to
    // their defaults.
    document.resetDocument();
    EXPECT_EQ(Saved(document), u"");
    EXPECT_TRUE(document.get_standalone());
    EXPECT_EQ(Units(document.get_version()), u"1.0");
}

// The freeing half has no check of its own: it runs when the document is destroyed at the end of
// the test, and recursion there would take a stack frame for each of the 50000 levels.
TEST(XMLDocumentUntrustedTest, DeepNestingLoadsAndFreesWithoutRecursion) {
    constexpr int depth = 50000;
    std::u16string text;
    for (int i = 0; i < depth; ++i) text += u"<d>";
    text += u"x";
    for (int i = 0; i < depth; ++i) text += u"</d>";
    Document document;
    _WideString error;
    ASSERT_TRUE(document.loadFromString(text.c_str(), error));
    int levels = 0;
    const DOM::_XMLNode* node = document.getRoot();
    // The walk goes down through first children and stops at the first node that is not an
    // element, so levels counts the elements and node is left on the text x.
    for (; node && node->get_nodeType() == DOM::ELEMENT_NODE; ++levels)
        node = static_cast<const DOM::_XMLElement*>(node)->firstChild();
    EXPECT_EQ(levels, depth);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Units(node->get_nodeValue()), u"x");
}

// With 20000 names, comparing each new one with those before it would take about 200 million
// comparisons, so the size also shows up a slow search for repeats, though no time is checked.
TEST(XMLDocumentUntrustedTest, ManyAttributesKeepOrderAndTheLastValueOfARepeat) {
    constexpr int count = 20000;
    std::u16string text = u"<a";
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        text += u" n" + std::u16string(n.begin(), n.end()) + u"='" +
                std::u16string(n.begin(), n.end()) + u"'";
    }
    // Both names are repeats, one of them in another case, so the count below stays at 20000
    // instead of rising to 20002.
    text += u" N7='last' n0='first-again'/>";
    Document document;
    _WideString error;
    ASSERT_TRUE(document.loadFromString(text.c_str(), error));
    DOM::_XMLElement* root = document.getRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getAttributeCount(), DWORD(count));
    // The index and the first spelling are kept: the attribute is still number 7 and still n7,
    // though the later one was written N7.
    EXPECT_EQ(Units(root->getAttribute(7)->get_nodeName()), u"n7");
    EXPECT_EQ(Units(root->getAttribute(7)->get_nodeValue()), u"last");
    EXPECT_EQ(Units(root->getAttribute(0)->get_nodeValue()), u"first-again");
    EXPECT_EQ(Units(root->getAttribute(count - 1)->get_nodeValue()), u"19999");
}

TEST(XMLDocumentUntrustedTest, TracesShowABoundedPrefixOfEachToken) {
    const std::u16string big(100000, u'z');
    const std::u16string text =
        u"<?xml version='" + big + u"'?><a v='" + big + u"'>" + big + u"</a>";
    // The capture has to exist before the first load, or the trace lines of that load would be
    // missed.
    plat::DebugCapture capture;
    Document document;
    _WideString error;
    ASSERT_TRUE(document.loadFromString(text.c_str(), error));
    DOM::XMLCharset charset;
    _WideString loaded;
    std::string bytes = "<a>" + std::string(100000, 'z') + "</a>";
    ASSERT_TRUE(
        Document::loadStringFromBinary(bytes.data(), DWORD(bytes.size()), error, charset, loaded));
    const std::string all = capture.Text();
    bool sawData = false;
    size_t lines = 0;
    // Cuts the captured text at line ends. A last line without one is measured as well: end then
    // becomes the size of the text, and start moves past it, which ends the loop.
    for (size_t start = 0; start < all.size(); ++lines) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        EXPECT_LE(end - start, 200u);
        // The 15 characters compared are the whole prefix, three letters of the long value
        // included. It proves that the start tag was traced and shortened, not left out.
        sawData = sawData || all.compare(start, 15, "Data: <a v='zzz") == 0;
        start = end + 1;
    }
    // An empty capture would pass the length check without testing anything, so a minimum number
    // of lines is required.
    EXPECT_GT(lines, 5u);
    EXPECT_TRUE(sawData);
}

TEST(XMLDocumentUntrustedTest, FilesTooShortForTheirMarkFailToLoad) {
    CreateDirectoryW(u"C:\\xml", nullptr);
    // The last row is a complete UTF-8 byte order mark with nothing behind it, so a mark alone
    // does not count as a document either.
    const std::vector<std::vector<BYTE>> files = {{}, {0xFF}, {0xEF, 0xBB}, {0xEF, 0xBB, 0xBF}};
    for (const auto& bytes : files) {
        {
            // The inner block ends the stream's life before the load opens the same path.
            _FileStream file(u"C:\\xml\\short.xml", _FileStream::createMode);
            // An empty vector may return a null data pointer, so the empty file is made by
            // creating it and writing nothing.
            if (!bytes.empty()) file.writeBuffer(bytes.data(), DWORD(bytes.size()));
        }
        Document document;
        _WideString error;
        EXPECT_FALSE(document.loadFromFile(u"C:\\xml\\short.xml", error)) << bytes.size();
        EXPECT_FALSE(document.hasRoot());
    }
}

}  // namespace
