// Kernel 0, the library's own parser and writer: what it reads from a text and
// the bytes it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "Dictionary.h"
#include "Utility.h"
#include "XMLDocument.h"
#include "XMLParser.h"
#include "machine/Root.h"

namespace {

const CString kDeclaration = _T("<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n");

// First in the program: it checks the kernel the process starts with.
TEST(KernelChoice, AKernelNotBuiltInMakesNoDocument) {
    const CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
    EXPECT_EQ(kept, CXMLDocumentAbstract::XML_KERNEL_MSXML);  // the value the process starts with
    for (int kernel : {3, 7}) {
        CXMLDocumentAbstract::SetXMLKernel(static_cast<CXMLDocumentAbstract::XMLKernel>(kernel));
        CXMLNodeAbstract* node = reinterpret_cast<CXMLNodeAbstract*>(1);
        EXPECT_EQ(CXMLDocumentAbstract::CreateDoc(&node), nullptr) << kernel;
        EXPECT_EQ(node, nullptr);
        EXPECT_EQ(CXMLDocumentAbstract::CreateXSLT(), nullptr);
    }
    // Kernel 1 (the starting value) is built in: see XMLKernel1Test.cpp.
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    CXMLNodeAbstract* node = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> doc(CXMLDocumentAbstract::CreateDoc(&node));
    ASSERT_TRUE(doc);
    EXPECT_NE(node, nullptr);
    EXPECT_FALSE(doc->RootExist());
    CXMLDocumentAbstract::SetXMLKernel(kept);
}

class Kernel0 : public ::testing::Test {
protected:
    void SetUp() override {
        CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    }
    // The kernel the test found, again for the tests after it.
    void TearDown() override { CXMLDocumentAbstract::SetXMLKernel(kept_); }
    const CXMLDocumentAbstract::XMLKernel kept_ = CXMLDocumentAbstract::GetXMLKernel();
    CXMLNode* Root() { return static_cast<CXMLNode*>(doc.Root()); }
    CXMLDocument doc;
};

TEST_F(Kernel0, ReadsElementsAttributesValuesAndEmptyElements) {
    doc.LoadFromString(_T("<a x='1' y='2'><b>t&amp;u</b><c/></a>"));
    CXMLNode* a = Root();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNodeName(), CString(_T("a")));
    EXPECT_EQ(a->GetNodeType(), XML_NODE_ELEMENT);
    EXPECT_EQ(a->AttributeCount(), 2);
    EXPECT_EQ(a->GetAttribute(_T("X")), CString(_T("1")));
    EXPECT_EQ(a->GetAttribute(1), CString(_T("y")));
    ASSERT_EQ(a->NodeCount(), 2);
    CXMLNode* b = a->GetNode(0);
    EXPECT_EQ(b->GetNodeType(), XML_NODE_TEXT);
    EXPECT_EQ(b->GetText(), CString(_T("t&u")));
    EXPECT_EQ(b->NodeValue(), CString(_T("t&amp;u")));
    CXMLNode* c = a->GetNode(1);
    EXPECT_EQ(c->GetNodeName(), CString(_T("c")));
    EXPECT_EQ(c->GetNodeType(), XML_NODE_ELEMENT);
    EXPECT_FALSE(c->HasChildNodes());
}

TEST_F(Kernel0, ParsesTable) {
    const struct {
        LPCTSTR text;
        LPCTSTR written;  // the root as the writer gives it; null: no root
    } cases[] = {
        // An unclosed child ends with its parent's end tag, and loading ends.
        {_T("<a><b></a>"), _T("<a>\r\n  <b>\r\n  </b>\r\n</a>")},
        // Leading processing instructions are skipped.
        {_T("<?xml version='1.0'?><?pi x?><r k='v'/>"), _T("<r k='v'>\r\n</r>")},
        // A ">" inside a value cuts the marker there.
        {_T("<r k='a>b'/>"), _T("<r k='a'>\r\n</r>")},
        {_T("<r><![CDATA[x<y>]]><!--c--></r>"),
         _T("<r>\r\n  <![CDATA[x<y>]]>\r\n  <!--c-->\r\n</r>")},
        // The text between child elements is not kept.
        {_T("<r>t<x/>u</r>"), _T("<r>\r\n  <x>\r\n  </x>\r\n</r>")},
        // An element that is never closed ends where the text ends.
        {_T("<r><x>v</x>"), _T("<r>\r\n  <x>v</x>\r\n</r>")},
        {_T("no markers"), nullptr},
        {_T(""), nullptr},
        {_T("<unclosed"), nullptr},
    };
    for (const auto& c : cases) {
        doc.LoadFromString(c.text);
        CXMLNode* root = Root();
        if (!c.written) {
            EXPECT_EQ(root, nullptr) << CStringA(c.text);
            continue;
        }
        ASSERT_NE(root, nullptr) << CStringA(c.text);
        EXPECT_EQ(root->XMLString(), CString(c.written)) << CStringA(c.text);
    }
}

// The tree of a node, one line a node: kind, name, [attributes as stored], "text as
// stored"; characters beyond ASCII as \x{...}.
std::string Units(const CString& text) {
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const auto c = static_cast<unsigned>(static_cast<std::make_unsigned_t<TCHAR>>(text[i]));
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\x{%x}", c);
            out += hex;
        }
    }
    return out;
}

std::string Tree(CXMLNode& node, int level = 0) {
    std::string out(static_cast<size_t>(level) * 2, ' ');
    out += std::to_string(node.GetNodeType()) + " " + Units(node.GetNodeName());
    CDictionary* attributes = node.GetArguments();
    if (attributes->GetCount() > 0) {
        out += " [";
        for (int i = 0; i < attributes->GetCount(); ++i)
            out += (i ? "," : "") + Units(attributes->GetItem(i)->GetKey()) + "=" +
                   Units(attributes->GetItem(i)->GetValue());
        out += "]";
    }
    if (!node.NodeValue().IsEmpty()) out += " \"" + Units(node.NodeValue()) + "\"";
    out += "\n";
    for (int i = 0; i < node.GetCount(); ++i) out += Tree(*node.GetNode(i), level + 1);
    return out;
}

// Markup that bends the rules, with the tree each text gives.
TEST_F(Kernel0, AwkwardMarkupGivesTheseTrees) {
    const struct {
        LPCTSTR text;
        const char* tree;  // of the document node
    } cases[] = {
        // Attribute sections: a quoted value runs to the next apostrophe (a double quote
        // only when none follows), quotes are dropped, an unquoted value runs to the next
        // blank, and a ">" in a value cuts the tag.
        {_T("<a x='1'  y=\"2\" z=3 w = '4' v='a\"b' u='' t='x y' s='p>q'/>"),
         "1 \n  1 a [x=1,y=2 z=3 w = , v=ab,u=,t=x y,s=p]\n"},
        // A tab is part of a name; every "<" of a marker is dropped from its name.
        {_T("<a\tb c='1'><x<y/></a\tb>"), "1 \n  1 a\\x{9}b [c=1]\n    1 xy\n"},
        // End tags match names without regard to case and end at their first blank.
        {_T("<R><V>x</v junk><w> sp </W></r>"), "1 \n  1 R\n    3 V \"x\"\n    3 w \" sp \"\n"},
        // An end tag of another name ends the open element, and then its parent.
        {_T("<r><a>x</b><c/></r>"), "1 \n  1 r\n    1 a\n"},
        // A CDATA opening in another case runs to its "]]>", but is read as a tag.
        {_T("<r><![cdata[x>y]]><![CDATA[<z>]]></r>"),
         "1 \n  1 r\n    1 ![cdata[xy]]\n      7  \"<z>\"\n"},
        // Only leading instructions are skipped; a later one is a tag.
        {_T("<?a?><?b x='1'?><r><?pi?><e/></r>"), "1 \n  1 r\n    1 ?pi?\n      1 e\n"},
        // An end tag where a node is expected is an element without name.
        {_T("</x><r/>"), "1 \n  1 \n"},
        {_T("<!--c--><r/>"), "1 \n  2  \"c\"\n"},
        {_T("<r k='a/b'/>"), "1 \n  1 r [k=a/b]\n"},
        // Names beyond ASCII: equal only when they are the same characters.
        {_T("<a\xe9>x</A\xe9>"), "1 \n  3 a\\x{e9} \"x\"\n"},
        {_T("<\xc4>x</\xe4>"), "1 \n  1 \\x{c4}\n"},
    };
    for (const auto& c : cases) {
        doc.LoadFromString(c.text);
        EXPECT_EQ(Tree(*static_cast<CXMLNode*>(doc.GetDocumentNode())), c.tree) << Units(c.text);
    }
}

TEST_F(Kernel0, ACommentBeforeTheRootIsTheOnlyTopLevelNode) {
    doc.LoadFromString(_T("<?xml version='1.0'?>\r\n<!-- note -->\r\n<root a='1'/>"));
    CXMLNode* top = Root();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetNodeType(), XML_NODE_COMMENT);
    EXPECT_EQ(top->GetText(), CString(_T(" note ")));
    EXPECT_EQ(static_cast<CXMLNode*>(doc.GetDocumentNode())->GetCount(), 1);
}

TEST_F(Kernel0, DeepNestingFailsTheLoadInsteadOfTheStack) {
    CString deep;
    for (int i = 0; i < 100000; ++i) deep += _T("<a>");
    doc.LoadFromString(deep);
    EXPECT_EQ(Root(), nullptr);

    CString allowed;
    for (int i = 0; i <= CXMLDocument::kMaxDepth; ++i) allowed += _T("<a>");
    doc.LoadFromString(allowed);
    EXPECT_NE(Root(), nullptr);
}

TEST_F(Kernel0, WritesTheDeclarationAndTheFirstElement) {
    CXMLNodeAbstract* top = doc.GetDocumentNode();
    CXMLNodeAbstract* root = top->AddNode(_T("root"));
    root->AddAttribute(_T("k"), _T("a'b"));
    root->AddNode(_T("empty"))->Release();
    root->AddValue(_T("v"), _T("x<y"))->Release();
    root->AddComment(_T(" c "))->Release();
    root->Release();
    const CString body =
        _T("<root k='a&apos;b'>\r\n")
        _T("  <empty>\r\n  </empty>\r\n")
        _T("  <v>x&lt;y</v>\r\n")
        _T("  <!-- c -->\r\n")
        _T("</root>");
    EXPECT_EQ(top->XMLString(), kDeclaration + body);
    doc.SetFormatHeader(false);
    EXPECT_EQ(top->XMLString(), body);
    doc.SetFormatHeader(true);
    doc.SetStyleSheet(_T("Show.XSL"));
    EXPECT_EQ(top->XMLString(),
              kDeclaration + _T("<?xml-stylesheet type='text/xsl' href='show.xsl'?>\r\n") + body);
}

TEST_F(Kernel0, ARootOfTextOnlyIsWrittenAsTheDeclarationAlone) {
    doc.GetDocumentNode()->AddValue(_T("v"), _T("t"))->Release();
    EXPECT_EQ(doc.GetDocumentNode()->XMLString(), kDeclaration);
}

TEST_F(Kernel0, SavedFileBytesAndTheEmptyChildThatComesBackAsAValue) {
    CXMLNodeAbstract* root = doc.GetDocumentNode()->AddNode(_T("r"));
    root->AddNode(_T("e"))->Release();
    root->Release();
    doc.SaveToFile(_T("c:\\kernel0.xml"));

    std::ifstream in(plat::RootPath() + "/c/kernel0.xml", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string expected =
        "<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n"
        "<r>\r\n  <e>\r\n  </e>\r\n</r>";
    EXPECT_EQ(bytes, expected + std::string(1, '\0'));

    CXMLDocument again;
    again.LoadFromFile(_T("c:\\kernel0.xml"), false);
    auto* e = static_cast<CXMLNode*>(again.Root())->GetNode(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetNodeType(), XML_NODE_TEXT);
    EXPECT_EQ(e->GetText(), CString(_T("\r\n  ")));
}

TEST_F(Kernel0, SetTextEscapesAValueElement) {
    CXMLNode* v = static_cast<CXMLNode*>(doc.GetDocumentNode()->AddValue(_T("v"), _T("")));
    v->SetText(_T("x<y"));
    EXPECT_EQ(v->NodeValue(), CString(_T("x&lt;y")));
    EXPECT_EQ(v->GetText(), CString(_T("x<y")));
    EXPECT_EQ(v->XMLString(), CString(_T("<v>x&lt;y</v>")));
    EXPECT_TRUE(v->IsValue(_T("X&LT;Y")));
}

TEST_F(Kernel0, ReplacingAnAttributeKeepsItsPlace) {
    CXMLNodeAbstract* r = doc.GetDocumentNode()->AddNode(_T("r"));
    EXPECT_EQ(r->AddAttribute(_T("a"), _T("1")), 0);
    EXPECT_EQ(r->AddAttribute(_T("b"), _T("2")), 1);
    EXPECT_EQ(r->AddAttribute(_T("A"), _T("<3>")), 0);
    EXPECT_EQ(r->GetAttribute(0), CString(_T("a")));
    EXPECT_EQ(r->GetAttribute(_T("a")), CString(_T("<3>")));
    EXPECT_TRUE(r->ContainsAttribute(_T("a"), _T("&LT;3&gt;")));
    CDictionary all;
    EXPECT_TRUE(r->GetAttributes(&all));
    EXPECT_EQ(all.GetItem(0)->GetValue(), CString(_T("<3>")));
    r->Release();
}

TEST_F(Kernel0, FindsChildrenByNameAndAttributes) {
    doc.LoadFromString(_T("<r><i k='1'/><x/><i k='2'/><I K='2'/></r>"));
    CXMLNode* r = Root();
    CDictionary filter;
    filter.Add(_T("k"), _T("2"));
    EXPECT_EQ(r->FindNode(_T("i"), nullptr), 0);
    EXPECT_EQ(r->FindNode(_T("i"), &filter), 2);
    EXPECT_EQ(r->FindNodeEx(1, _T("i"), &filter), 3);
    EXPECT_FALSE(r->NodeExists(_T("y"), nullptr));
    int n = 1;
    EXPECT_NE(r->SearchNodeEx(n, _T("I")), nullptr);
    EXPECT_EQ(n, 2);
    n = 5;
    EXPECT_EQ(r->SearchNodeEx(n, _T("i")), nullptr);
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(r->IsNode(_T("R")));
}

TEST(Kernel0Parser, ClassifiesMarkers) {
    EXPECT_TRUE(CXMLParser::IsProperty(_T("<?xml?>")));
    EXPECT_FALSE(CXMLParser::IsProperty(_T("<a>")));
    EXPECT_TRUE(CXMLParser::IsStartingAndEnding(_T("<a/>")));
    EXPECT_FALSE(CXMLParser::IsStarting(_T("</a>")));
    EXPECT_TRUE(CXMLParser::IsEnding(_T("/a")));
    EXPECT_EQ(CXMLParser::StringEnding(_T("/a")), CString(_T("a")));
    EXPECT_EQ(CXMLParser::StringProperty(_T("?pi?")), CString(_T("pi")));
    EXPECT_EQ(CXMLParser::Line(_T("x")), CString(_T("x\r\n")));
    CString name;
    CDictionary attributes;
    EXPECT_TRUE(CXMLParser::Broke(_T("<tag a='1' c='x=y' b=\"two\">"), name, &attributes));
    EXPECT_EQ(name, CString(_T("tag")));
    ASSERT_EQ(attributes.GetCount(), 3);
    EXPECT_EQ(attributes.GetItem(1)->GetKey(), CString(_T("c")));
    EXPECT_EQ(attributes.GetItem(1)->GetValue(), CString(_T("x=y")));
    EXPECT_EQ(attributes.GetItem(2)->GetValue(), CString(_T("two")));
    EXPECT_FALSE(CXMLParser::Broke(nullptr, name, &attributes));
}

TEST(Kernel0Parser, AttributeSectionsEndAtTheirQuoteOrBlank) {
    const struct {
        LPCTSTR text;
        int from;
        int last;  // of the section; -1 for none
    } cases[] = {
        {_T("a='1' b='2'"), 0, 4},    // the closing apostrophe
        {_T("a='1' b='2'"), 6, 10},   // the second section
        {_T("a=1 b=2"), 0, 2},        // unquoted: up to the next blank
        {_T("a=\"1\" b='2'"), 0, 8},  // a double quote runs to the next apostrophe
        {_T("a=\"1\" b=2"), 0, 4},    // ... or, without one, to the next double quote
        {_T("a='1"), 0, 3},           // unclosed: to the end of the tag
        {_T("a="), 0, 1},
        {_T("novalue"), 0, -1},
        {_T("a=1"), 5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CXMLParser::GetSection(c.text, c.from), c.last) << CStringA(c.text) << c.from;
}

TEST(Kernel0Parser, MarkersRunToTheirEnd) {
    CXMLParser parser;
    parser.Assign(_T("ab<x><![CDATA[>]]><y"));
    int pos = 0;
    CString marker;
    EXPECT_EQ(parser.GetNextMarker(pos, marker), 2);
    EXPECT_EQ(marker, CString(_T("<x>")));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(parser.GetNextMarker(pos, marker), 5);
    EXPECT_EQ(marker, CString(_T("<![CDATA[>]]>")));
    const int before = pos;
    EXPECT_EQ(parser.GetNextMarker(pos, marker), -1);
    EXPECT_EQ(pos, before);
}

}  // namespace
