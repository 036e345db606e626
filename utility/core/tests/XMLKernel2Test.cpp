// Kernel 2, on the base library's tokenizer and charsets: what it reads from a
// text or file, and the bytes it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Dictionary.h"
#include "XMLDocument.h"
#include "XMLDocumentAdv.h"
#include "machine/DebugSink.h"
#include "machine/Root.h"

namespace {

std::string ReadBytes(const char* name) {
    std::ifstream in(plat::RootPath() + "/c/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const char* name, const std::string& bytes) {
    std::filesystem::create_directories(plat::RootPath() + "/c");
    std::ofstream out(plat::RootPath() + "/c/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

CString PathOf(const char* name) { return CString(_T("c:\\")) + CString(name); }

class Kernel2 : public ::testing::Test {
protected:
    CXMLNodeAbstract* Root() { return doc.Root(); }
    CString RootName() {
        CXMLNodeAbstract* root = doc.Root();
        return root ? root->GetNodeName() : CString(_T("<none>"));
    }
    CXMLDocumentAdv doc;
};

TEST_F(Kernel2, TheKernelSwitchMakesItsDocuments) {
    const CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_BASE);
    CXMLNodeAbstract* node = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> made(CXMLDocumentAbstract::CreateDoc(&node));
    CXMLDocumentAbstract::SetXMLKernel(kept);
    ASSERT_NE(dynamic_cast<CXMLDocumentAdv*>(made.get()), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNodeType(), XML_NODE_DOCUMENT);
    EXPECT_FALSE(made->RootExist());
}

TEST_F(Kernel2, ReadsTheExampleAndSavesItByteForByte) {
    doc.LoadFromString(_T("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a k=\"v\"><b>x</b><c/></a>"));
    CXMLNodeAbstract* top = doc.GetDocumentNode();
    ASSERT_EQ(top->NodeCount(), 2);
    CXMLNodeAbstract* pi = top->At(0);
    EXPECT_EQ(pi->GetNodeType(), XML_NODE_PROCESSING_INSTRUCTION);
    EXPECT_EQ(pi->GetNodeName(), CString(_T("xml")));
    EXPECT_EQ(pi->GetAttribute(_T("version")), CString(_T("1.0")));
    EXPECT_EQ(pi->GetAttribute(_T("encoding")), CString(_T("UTF-8")));
    CXMLNodeAbstract* a = Root();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAttribute(_T("K")), CString(_T("v")));
    ASSERT_EQ(a->NodeCount(), 2);
    EXPECT_EQ(a->At(0)->GetText(), CString(_T("x")));
    EXPECT_EQ(a->At(0)->At(0)->GetNodeType(), XML_NODE_TEXT);
    EXPECT_EQ(a->At(1)->GetNodeName(), CString(_T("c")));

    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a k=\"v\">\r\n  <b>x</b>\r\n  <c/>\r\n"
        "</a>\r\n";
    EXPECT_EQ(CStringA(top->XMLString()), CStringA(text.c_str()));
    doc.SaveToFile(PathOf("k2example.xml"));
    EXPECT_EQ(ReadBytes("k2example.xml"), "\xEF\xBB\xBF" + text);
}

TEST_F(Kernel2, TheKernelsOwnReadings) {
    doc.LoadFromString(_T("<r p=\"1\" q=\"2\"><n>1</n><x/><N>2</N></r>"));
    CXMLNodeAbstract* r = Root();
    ASSERT_NE(r, nullptr);
    // The attribute by index gives its value; a second add replaces, ignoring case.
    EXPECT_EQ(r->GetAttribute(0), CString(_T("1")));
    EXPECT_EQ(r->GetAttribute(5), CString());
    r->AddAttribute(_T("P"), _T("3"));
    EXPECT_EQ(r->AttributeCount(), 2);
    EXPECT_EQ(r->GetAttribute(_T("p")), CString(_T("3")));
    EXPECT_TRUE(r->ContainsAttribute(_T("Q"), _T("2")));
    // The dictionary is added to, not emptied first.
    CDictionary attributes;
    attributes.Add(_T("kept"), _T("k"));
    EXPECT_TRUE(r->GetAttributes(&attributes));
    EXPECT_EQ(attributes.GetCount(), 3);
    CXMLNodeAbstract* x = r->At(1);
    EXPECT_FALSE(x->GetAttributes(&attributes));
    // Searching from position n or later; Ex moves n only on a hit.
    EXPECT_EQ(r->SearchNode(1, _T("n")), r->At(2));
    int n = 1;
    EXPECT_EQ(r->SearchNodeEx(n, _T("n")), r->At(2));
    EXPECT_EQ(n, 2);
    n = 3;
    EXPECT_EQ(r->SearchNodeEx(n, _T("n")), nullptr);
    EXPECT_EQ(n, 3);
    // SetText replaces only a text first child.
    x->SetText(_T("t"));
    x->SetText(_T("u"));
    EXPECT_EQ(x->GetText(), CString(_T("u")));
}

TEST_F(Kernel2, TokensOutsideTheRules) {
    const struct {
        LPCTSTR text;
        LPCTSTR root;  // name of the root, "<none>" without one
        int children;  // of the root
    } cases[] = {
        // A stray end tag after the root and one of another name inside are passed over.
        {_T("<a><b>x</b></q></a></z>"), _T("a"), 1},
        // A start tag without end tag takes every later token.
        {_T("<a><b><c/>"), _T("a"), 1},
        // A document-type block is left out; one without "]>" reads as an element.
        {_T("<!DOCTYPE a [<!ENTITY e \"x\">]><a><b/></a>"), _T("a"), 1},
        {_T("<!DOCTYPE a><a><b/></a>"), _T("!DOCTYPE"), 1},
        {_T("<!-- only --><?xml version=\"1.0\"?>"), _T("<none>"), 0},
        {_T(""), _T("<none>"), 0},
        {_T("just text"), _T("<none>"), 0},
    };
    for (const auto& c : cases) {
        doc.LoadFromString(c.text);
        EXPECT_EQ(RootName(), CString(c.root)) << CStringA(c.text);
        if (CXMLNodeAbstract* root = Root()) {
            EXPECT_EQ(root->NodeCount(), c.children) << CStringA(c.text);
        }
    }
    doc.LoadFromString(_T("<!DOCTYPE a><a>x</a>"));
    CXMLNodeAbstract* a = Root()->At(0);
    EXPECT_EQ(a->GetNodeName(), CString(_T("a")));
    EXPECT_EQ(a->GetText(), CString(_T("x")));
    doc.LoadFromString(nullptr);
    EXPECT_FALSE(doc.RootExist());
}

// The tree of a node, one line a node: kind, name, [attributes], "value"; units
// beyond ASCII as \x{...}.
std::string Units(const _WideString& text) {
    std::string out;
    for (int i = 0; i < text.get_length(); ++i) {
        const WCHAR c = text[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\x{%x}", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

std::string Tree(const CXMLNodeAdv& node, int level = 0) {
    std::string out(static_cast<size_t>(level) * 2, ' ');
    out += std::to_string(node.get_nodeType()) + " " + Units(node.get_nodeName());
    const CXMLNodeAdv::CXMLNamedNodeMap& attributes = node.get_attributes();
    if (attributes.get_count() > 0) {
        out += " [";
        for (int i = 0; i < attributes.get_count(); ++i)
            out += (i ? "," : "") + Units(attributes.get_item(i)->get_name()) + "=" +
                   Units(attributes.get_item(i)->get_value());
        out += "]";
    }
    if (!node.get_nodeValue().isEmpty()) out += " \"" + Units(node.get_nodeValue()) + "\"";
    out += "\n";
    for (const auto& child : node.get_childElements()) out += Tree(*child, level + 1);
    return out;
}

// Markup that bends the rules, with the tree each text gives.
TEST_F(Kernel2, AwkwardMarkupGivesTheseTrees) {
    const struct {
        const char16_t* text;
        const char* tree;  // of the document node
    } cases[] = {
        // Tabs and blanks separate, quoted blanks do not; unquoted and empty values
        // read empty, a word without "=" is no attribute, and a name repeated in another
        // case keeps the first place and takes the last value.
        {u"<a\tb='1' c=\"x y\" d=e f= g='' B=\"2\" h >t</a>",
         "4 \n  1 a [b=2,c=x y,d=,f=,g=]\n    3  \"t\"\n"},
        // More than eight attributes, names repeated without regard to case.
        {u"<r a1='1' a2='2' a3='3' a4='4' a5='5' a6='6' a7='7' a8='8' a9='9' A1='x' "
         u"a9='y' \u00c4='u' \u00e4='v'/>",
         "4 \n  1 r [a1=x,a2=2,a3=3,a4=4,a5=5,a6=6,a7=7,a8=8,a9=y,\\x{c4}=v]\n"},
        // References in values and texts: numeric ones, the five entities, and what is
        // left alone (unknown names, zero, surrogates, a ";" too far, a lone "&").
        {u"<r v='&#x41;&#66;&amp;&lt;&gt;&quot;&apos;&#x1F600;&#0;&#xD800;&bad;&#x;'>"
         u"&#65; &amp;&amp; &x & &#1234567890123; &abcdefghijkl; &abcdefghijklm;</r>",
         "4 \n  1 r [v=AB&<>\"'\\x{d83d}\\x{de00}&#0;&#xD800;&bad;&#x;]\n"
         "    3  \"A && &x & &#1234567890123; &abcdefghijkl; &abcdefghijklm;\"\n"},
        // Text beside child elements is dropped; CDATA and comments keep their
        // references; an instruction inside an element is a node there.
        {u"<r>a<b/>c<![CDATA[<&amp;>]]><!--&#65;--><?pi x='1'?></r>",
         "4 \n  1 r\n    1 b\n    7  \"<&amp;>\"\n    2  \"&#65;\"\n    8 pi [x=1]\n"},
        // End tags compare names exactly: a blank or another case does not close.
        {u"<r><a>x</a ><A>y</a></A></r>", "4 \n  1 r\n    1 a\n      1 A\n"},
        // Tags of no name.
        {u"<><x/></>", "4 \n  1 \n    1 x\n"},
        // A document-type declaration without "]>" is a tag to its first ">", also in
        // the middle of the text; the text at the end of the piece before it is lost.
        {u"<a>t<!DOCTYPE d>u</a>", "4 \n  1 a\n    1 !DOCTYPE\n"},
        {u"<!DOCTYPE a [<!ENTITY e 'x'>]><a>1</a><!DOCTYPE b><b>2</b>",
         "4 \n  1 a\n    3  \"1\"\n  1 !DOCTYPE\n    1 b\n      3  \"2\"\n"},
        // A ">" in text before a "<" ends the tokens of its piece; those after the next
        // declaration still count.
        {u"<a>x>y</a><!DOCTYPE q><b/>", "4 \n  1 a\n    1 !DOCTYPE\n      1 b\n"},
        {u"<a>x<!DOCTYPE q [ ]>y</a>", "4 \n  1 a\n    3  \"y\"\n"},
        // An unclosed tag at the end gives no token.
        {u"<a><b>x</b><c", "4 \n  1 a\n    1 b\n      3  \"x\"\n"},
    };
    for (const auto& c : cases) {
        _WideString error;
        doc.loadFromString(c.text, error);
        EXPECT_EQ(Tree(doc), c.tree) << Units(_WideString(c.text));
    }
}

// With a listener on the debugger output, each attribute's text after "=" is shown as
// the tag splitter shows it: a line of its own, cut after 64 units.
TEST_F(Kernel2, ALoadShowsEachRawAttributeValueToTheDebugger) {
    const std::u16string longValue(70, u'v');
    const std::u16string text =
        u"<?xml version=\"1.0\"?><a x='1' y=2><b z=\"" + longValue + u"\"/></a>";
    plat::DebugCapture capture;
    _WideString error;
    ASSERT_TRUE(doc.loadFromString(text.c_str(), error));
    const std::vector<std::string> expected = {"\"1.0\"\r\n", "'1'\r\n", "2\r\n",
                                               "\"" + std::string(63, 'v') + "...\r\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(Kernel2, ReferencesDecodeAfterTokenizingAndMarkupIsEscapedOnWrite) {
    doc.LoadFromString(
        _T("<r v=\"a&amp;b &lt;&#65;&#x42;&quot;\">x&amp;y &gt; &unknown; &#0; &</r>"));
    CXMLNodeAbstract* r = Root();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetAttribute(_T("v")), CString(_T("a&b <AB\"")));
    EXPECT_EQ(r->GetText(), CString(_T("x&y > &unknown; &#0; &")));

    CXMLDocumentAdv written;
    CXMLNodeAbstract* w = written.GetDocumentNode()->AddNode(_T("w"));
    w->AddAttribute(_T("q"), _T("<\"it's\" & >"));
    w->AddValue(_T("t"), _T("a<b>&c \"d\""));
    written.SaveToFile(PathOf("k2markup.xml"));
    doc.LoadFromFile(PathOf("k2markup.xml"), false);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->GetAttribute(_T("q")), CString(_T("<\"it's\" & >")));
    EXPECT_EQ(Root()->ReadString(_T("t"), _T("")), CString(_T("a<b>&c \"d\"")));
}

// A value far longer than a line, with markup in it, and an element of many children
// come back whole after a save and reload.
TEST_F(Kernel2, LongValuesAndManyChildrenRoundTripWhole) {
    CString value;
    for (int i = 0; i < 5000; ++i) value += _T("a<b & \"c\" ");
    CXMLDocumentAdv written;
    CXMLNodeAbstract* w = written.GetDocumentNode()->AddNode(_T("w"));
    w->AddAttribute(_T("q"), value);
    w->AddValue(_T("t"), value);
    for (int i = 0; i < 2000; ++i) w->AddValue(_T("n"), _T("&"));
    written.SaveToFile(PathOf("k2long.xml"));
    doc.LoadFromFile(PathOf("k2long.xml"), false);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->GetAttribute(_T("q")), value);
    EXPECT_EQ(Root()->ReadString(_T("t"), _T("")), value);
    EXPECT_EQ(Root()->NodeCount(), 2001);
}

TEST_F(Kernel2, CharsetsRoundTrip) {
    const std::string body = "<r>caf\xE9</r>\r\n";  // é in Latin-1
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"k2utf8.xml",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>caf\xC3\xA9</r>\r\n"},
        {"k2latin1.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n" + body},
        {"k2utf16.xml",
         [] {
             const std::string text =
                 "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r>caf\xE9</r>\r\n";
             std::string bytes = "\xFF\xFE";
             for (char c : text) bytes += std::string{c, '\0'};
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        WriteBytes(c.name, c.bytes);
        CXMLDocumentAdv loaded;
        loaded.LoadFromFile(PathOf(c.name), false);
        CXMLNodeAbstract* r = loaded.Root();
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(CStringW(r->GetText()), CStringW(u"caf\u00E9")) << c.name;
        const std::string again = std::string("again-") + c.name;
        loaded.SaveToFile(PathOf(again.c_str()));
        EXPECT_EQ(ReadBytes(again.c_str()), c.bytes) << c.name;
    }
}

TEST_F(Kernel2, ShortMissingAndUnwritableFilesLoadNothing) {
    doc.LoadFromString(_T("<old/>"));
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {{"k2empty.xml", "", false},
                 {"k2two.xml", "<a", false},
                 {"k2three.xml", "<a>", true},
                 {"k2notag.xml", "text", false}};
    for (const auto& c : cases) {
        WriteBytes(c.name, c.bytes);
        doc.LoadFromFile(PathOf(c.name), false);
        EXPECT_EQ(doc.RootExist(), c.loads) << c.name;
        doc.LoadFromString(_T("<old/>"));
        doc.LoadFromBinary(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                           static_cast<unsigned long>(c.bytes.size()));
        EXPECT_EQ(doc.RootExist(), c.loads) << c.name;
    }
    doc.LoadFromFile(_T("c:\\no such folder\\missing.xml"), false);
    EXPECT_FALSE(doc.RootExist());
    doc.LoadFromFile(nullptr, false);

    doc.LoadFromString(_T("<r/>"));
    doc.SaveToFile(_T("c:\\no such folder\\out.xml"));
    EXPECT_FALSE(std::ifstream(plat::RootPath() + "/c/no such folder/out.xml").good());
    doc.SaveToFile(nullptr);
}

TEST_F(Kernel2, ReadsFilesOfKernelZero) {
    CXMLDocument own;
    CXMLNodeAbstract* r = own.GetDocumentNode()->AddNode(_T("r"));
    r->AddAttribute(_T("v"), _T("a<b & 'c'"));
    r->WriteString(_T("s"), _T("x&y"));
    own.SaveToFile(_T("c:\\k2fromkernel0.xml"));
    doc.LoadFromFile(_T("c:\\k2fromkernel0.xml"), false);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->GetAttribute(_T("v")), CString(_T("a<b & 'c'")));
    EXPECT_EQ(Root()->ReadString(_T("s"), _T("")), CString(_T("x&y")));
}

TEST_F(Kernel2, DeepNestingFailsTheLoad) {
    const auto nested = [](int depth) {
        CString text;
        for (int i = 0; i < depth; ++i) text += _T("<a>");
        for (int i = 0; i < depth; ++i) text += _T("</a>");
        return text;
    };
    doc.LoadFromString(nested(CXMLDocumentAdv::kMaxDepth));
    EXPECT_TRUE(doc.RootExist());
    doc.LoadFromString(nested(100000));
    EXPECT_FALSE(doc.RootExist());
}

TEST_F(Kernel2, DetachedNodesAppendOnceAndGoWithTheirDocument) {
    CXMLNodeAbstract* detached = doc._CreateNode(_T("d"), XML_NODE_ELEMENT);
    doc._CreateNode(_T("never appended"), XML_NODE_ELEMENT);
    CXMLNodeAbstract* top = doc.GetDocumentNode();
    CXMLNodeAbstract* r = top->AddNode(_T("r"));
    EXPECT_EQ(r->AddNode(detached), detached);
    EXPECT_EQ(r->AddNode(detached), nullptr);  // already in the tree
    EXPECT_EQ(r->AddNode(static_cast<CXMLNodeAbstract*>(nullptr)), nullptr);
    EXPECT_EQ(r->NodeCount(), 1);
    // An element whose only child is an empty text is written as an empty tag.
    detached->SetText(_T(""));
    EXPECT_EQ(CStringA(r->XMLString()), CStringA("<r>\r\n  <d/>\r\n</r>\r\n"));
}

}  // namespace
