// Kernel 1, the COM document with XPath and XSLT: white space kept as nodes, exact
// attribute names, selections, style sheets, what a load never fetches, and the
// files of the other kernels read through it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Container.h"
#include "Dictionary.h"
#include "Element.h"
#include "XMLDocument.h"
#include "XMLDocument3.h"
#include "XMLNodeRef.h"
#include "XMLTransform3.h"
#include "machine/Root.h"
#include "machine/Trace.h"

namespace {

// Binary mode leaves line ends and byte counts as they are on disk. A file that cannot be opened
// gives an empty string, so a trace log that does not exist yet counts as length 0.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The relative path is joined to the root as it stands, so it has to begin with a slash. A failing
// assertion leaves this helper alone; the calling test goes on without the file.
void WriteFile(const char* relative, const std::string& bytes) {
    ASSERT_TRUE(plat::MakeOwnerFolder(plat::RootPath() + "/c"));
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the caller loads the file.
    std::ofstream(plat::RootPath() + relative, std::ios::binary) << bytes;
}

// Trace lines written from now on.
class TraceWatch {
public:
    // Keeps the length of the log at construction. Make the watch after any steps whose trace
    // lines must not count.
    TraceWatch() : m_Start(ReadAll(plat::TraceLogPath()).size()) {}
    // Reads the log again on each call, so a watch also sees lines written after an earlier check.
    // The log may only grow while a watch lives: substr throws if the file has become shorter than
    // m_Start.
    std::string Since() const { return ReadAll(plat::TraceLogPath()).substr(m_Start); }
    bool Saw(const std::string& text) const { return Since().find(text) != std::string::npos; }

private:
    size_t m_Start;
};

// The document here is made directly as a CXMLDocument3, not through the kernel choice; the choice
// set in SetUp serves calls such as CreateXSLT.
class Kernel1 : public ::testing::Test {
protected:
    void SetUp() override {
        CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);
    }
    // The kernel the test found, again for the tests after it.
    void TearDown() override { CXMLDocumentAbstract::SetXMLKernel(kept_); }
    // Initialised when the fixture is constructed, before SetUp changes the kernel, so TearDown
    // has the earlier value to put back.
    const CXMLDocumentAbstract::XMLKernel kept_ = CXMLDocumentAbstract::GetXMLKernel();
    // The root of the document after loading the text; null when it did not load.
    CXMLNodeAbstract* Load(LPCTSTR text) {
        // The node returned carries a reference that the caller must give back, which is why the
        // tests put it in a CXMLNodeRef or call Release themselves.
        doc.LoadFromString(text);
        return doc.Root();
    }
    CXMLDocument3 doc;
};

TEST(Kernel1Choice, TheKernelChoiceMakesEveryLaterDocument) {
    const CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);
    CXMLNodeAbstract* top = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> doc(CXMLDocumentAbstract::CreateDoc(&top));
    ASSERT_NE(dynamic_cast<CXMLDocument3*>(doc.get()), nullptr);
    // For this kernel the document is its own top node. The cast to the node base comes before the
    // comparison because a base class pointer may differ in address from the object's. The
    // unique_ptr owns both, so top is not released.
    EXPECT_EQ(top, static_cast<CXMLNodeAbstract*>(static_cast<CXMLDocument3*>(doc.get())));
    EXPECT_EQ(top->GetNodeType(), XML_NODE_DOCUMENT);
    std::unique_ptr<CXMLTransformAbstract> xslt(CXMLDocumentAbstract::CreateXSLT());
    EXPECT_NE(dynamic_cast<CXMLTransform3*>(xslt.get()), nullptr);

    // Switching leaves the documents made before as they are.
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    // The out parameter for the top node may be null when the caller does not need it.
    std::unique_ptr<CXMLDocumentAbstract> own(CXMLDocumentAbstract::CreateDoc(nullptr));
    EXPECT_NE(dynamic_cast<CXMLDocument*>(own.get()), nullptr);
    EXPECT_EQ(CXMLDocumentAbstract::CreateXSLT(), nullptr);
    // Added while the own kernel is chosen, yet the new node carries the tag of kernel 1: a
    // document makes its nodes itself and does not ask for the current choice.
    CXMLNodeRef r(top->AddNode(_T("r")));
    EXPECT_EQ(r.p->GetRelease(), CXMLNode3::kKernelTag);
    CXMLDocumentAbstract::SetXMLKernel(kept);
}

TEST_F(Kernel1, NodeKindsAndTheDocumentNode) {
    CXMLNodeRef root(
        Load(_T("<?xml version='1.0'?><!DOCTYPE a><a>t<!--c--><![CDATA[d]]>")
             _T("<?pi x?><b/></a>")));
    ASSERT_NE(root.p, nullptr);
    // The kinds in document order, one for each child of the root element, so that the index of
    // the loop serves both.
    const TXMLNodeType kinds[] = {XML_NODE_TEXT, XML_NODE_COMMENT, XML_NODE_CDATA,
                                  XML_NODE_PROCESSING_INSTRUCTION, XML_NODE_ELEMENT};
    ASSERT_EQ(root.p->NodeCount(), 5);
    for (int i = 0; i < 5; ++i) {
        CXMLNodeRef child(root.p->At(i));
        EXPECT_EQ(child.p->GetNodeType(), kinds[i]) << i;
    }
    // An index just past the end and a negative one both give null, so a caller can test the
    // pointer instead of the count.
    EXPECT_EQ(root.p->At(5), nullptr);
    EXPECT_EQ(root.p->At(-1), nullptr);
    // The text of an element joins its text and CDATA, here "t" and "d"; the comment "c" and the
    // instruction between and after them add nothing.
    EXPECT_EQ(root.p->GetText(), CString(_T("td")));
    CXMLNodeRef comment(root.p->At(1));
    EXPECT_EQ(comment.p->NodeValue(), CString(_T("c")));
    // The document node: declaration, document type and root as its children.
    EXPECT_EQ(doc.GetNodeType(), XML_NODE_DOCUMENT);
    // The declaration counts as a child, which puts the document type at index 1 and the root at
    // index 2.
    EXPECT_EQ(doc.NodeCount(), 3);
    EXPECT_TRUE(doc.HasChildNodes());
    CXMLNodeRef type(doc.At(1));
    EXPECT_EQ(type.p->GetNodeType(), XML_NODE_DOCUMENT_TYPE);
}

TEST_F(Kernel1, BuildsAndWritesNodes) {
    CXMLNodeRef root(doc.AddNode(_T("r")));
    // Set before any child is added: the value element made afterwards reports the same 42.
    root.p->SetDebugValue(42);
    CXMLNodeRef value(root.p->AddValue(_T("v"), _T("a<b")));
    CXMLNodeRef comment(root.p->AddComment(_T("note")));
    CXMLNodeRef cdata(root.p->AddCDATA(_T("x]y")));
    CXMLNodeRef pi(root.p->AddProcessingInstruction());
    EXPECT_EQ(value.p->GetDebugValue(), 42);
    // The result is the attribute's index, 0 for the first one, and -1 when the name is null.
    EXPECT_EQ(root.p->AddAttribute(_T("k"), _T("1")), 0);
    EXPECT_EQ(root.p->AddAttribute(nullptr, _T("1")), -1);
    EXPECT_EQ(value.p->GetXml(), CString(_T("<v>a&lt;b</v>")));
    EXPECT_EQ(root.p->XMLString(), root.p->GetXml());
    EXPECT_NE(root.p->XMLString().Find(_T("<!--note-->")), -1);
    EXPECT_NE(root.p->XMLString().Find(_T("<![CDATA[x]y]]>")), -1);
    // Setting an attribute on anything but an element sets nothing.
    EXPECT_EQ(comment.p->AddAttribute(_T("k"), _T("1")), 0);
    // AddAttribute returned 0 for the comment as well, so its result alone does not tell that an
    // attribute was set; the count does.
    EXPECT_EQ(comment.p->AttributeCount(), 0);
    // A null value makes no element at all, unlike an empty string, which is a value. Likewise
    // adding a null node below gives null.
    EXPECT_EQ(root.p->AddValue(_T("v"), nullptr), nullptr);
    // The cast picks the overload that takes a node; a bare nullptr could also mean a name.
    EXPECT_EQ(doc.AddNode(static_cast<CXMLNodeAbstract*>(nullptr)), nullptr);
    // Renaming and retyping are not this kernel's.
    root.p->SetNodeName(_T("s"));
    EXPECT_EQ(root.p->GetNodeName(), CString(_T("r")));
}

TEST_F(Kernel1, AttributesByExactNameElementsByAnyCase) {
    CXMLNodeRef root(Load(_T("<a X='1' e='' y='Yes'><B>1</B><b>2</b></a>")));
    ASSERT_NE(root.p, nullptr);
    EXPECT_EQ(root.p->GetAttribute(_T("X")), CString(_T("1")));
    // An absent attribute reads as an empty string, just as one with an empty value does, so
    // GetAttribute cannot tell the two apart.
    EXPECT_EQ(root.p->GetAttribute(_T("x")), CString());
    EXPECT_FALSE(root.p->ContainsAttribute(_T("x")));
    // An attribute present with an empty value does not count as present.
    EXPECT_FALSE(root.p->ContainsAttribute(_T("e")));
    // The name must match exactly, but the value is compared without regard to case: "Yes" matches
    // "YES".
    EXPECT_TRUE(root.p->ContainsAttribute(_T("y"), _T("YES")));
    // Attributes are indexed from 0 in the order of the text: X is 0, e is 1, y is 2. Index 3 is
    // past the end and gives an empty string.
    EXPECT_EQ(root.p->GetAttribute(2), CString(_T("y")));
    EXPECT_EQ(root.p->GetAttribute(3), CString());

    CXMLNodeRef first(root.p->SearchNode(_T("b")));
    ASSERT_NE(first.p, nullptr);
    EXPECT_EQ(first.p->GetNodeName(), CString(_T("B")));
    // On entry n says how many matches to pass over, so 1 asks for the second match. It keeps its
    // value on success and becomes -1 when there are too few matches, as with 2 below. The own
    // kernel instead takes a child index to start from and returns the index found.
    int n = 1;
    CXMLNodeRef second(root.p->SearchNodeEx(n, _T("B")));
    ASSERT_NE(second.p, nullptr);
    EXPECT_EQ(second.p->GetText(), CString(_T("2")));
    EXPECT_EQ(n, 1);
    n = 2;
    EXPECT_EQ(root.p->SearchNodeEx(n, _T("b")), nullptr);
    EXPECT_EQ(n, -1);
}

// Names beyond ASCII are compared as they are; only ASCII letters match in any case.
TEST_F(Kernel1, NamesBeyondAsciiMatchAsTheyAre) {
    // The accented letters are written as escapes, so the test does not depend on the encoding of
    // the source file. The two names differ only in the case of their first letter.
    CXMLNodeRef root(Load(CString(CStringW(u"<r><\u00c9t\u00e9/><\u00e9t\u00e9 k='1'/></r>"))));
    ASSERT_NE(root.p, nullptr);
    CXMLNodeRef first(root.p->At(0));
    EXPECT_EQ(first.p->GetNodeName(), CString(CStringW(u"\u00c9t\u00e9")));
    // The capital T folds to t, but the small accented letter does not match the capital one. The
    // first child is therefore passed over and the second, with k='1', is found.
    CXMLNodeRef lower(root.p->SearchNode(CString(CStringW(u"\u00e9T\u00e9"))));
    ASSERT_NE(lower.p, nullptr);
    EXPECT_EQ(lower.p->GetAttribute(_T("k")), CString(_T("1")));
    CXMLNodeRef upper(root.p->SearchNode(CString(CStringW(u"\u00c9T\u00e9"))));
    ASSERT_NE(upper.p, nullptr);
    // An empty k shows that the first child was found, since only the second one has the
    // attribute.
    EXPECT_EQ(upper.p->GetAttribute(_T("k")), CString());
    // Both children end in the small accented letter, so a name ending in the capital one matches
    // neither. Nor are accents dropped: "et" finds nothing.
    EXPECT_EQ(root.p->SearchNode(CString(CStringW(u"\u00c9T\u00c9"))), nullptr);
    EXPECT_EQ(root.p->SearchNode(_T("et")), nullptr);
}

// Text, CDATA sections and comments are found by the names of their kinds, in any
// case; no other name finds them.
TEST_F(Kernel1, CharacterDataIsFoundByTheNameOfItsKind) {
    // The text inside the element named text is not a child of the root, so the root has one text
    // child, two comments and one CDATA section. That makes match 1 of "#text" and match 2 of
    // "#comment" misses, while "text" without the hash finds the element.
    CXMLNodeRef root(Load(_T("<r>a<!--b--><c/><![CDATA[d]]><!--e--><text>f</text></r>")));
    ASSERT_NE(root.p, nullptr);
    struct Case {
        int n;
        LPCTSTR name;
        LPCTSTR text;  // null: nothing found
    } cases[] = {
        {0, _T("#TEXT"), _T("a")},    {1, _T("#text"), nullptr},
        {0, _T("#Comment"), _T("b")}, {1, _T("#comment"), _T("e")},
        {2, _T("#comment"), nullptr}, {0, _T("#cdata-SECTION"), _T("d")},
        {0, _T("text"), _T("f")},     {0, _T("#tex"), nullptr},
        {0, _T("comment"), nullptr},  {0, _T("#text "), nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A copy, because the search writes to it; the table's number is needed again for the
        // comparison after a hit.
        int n = c.n;
        CXMLNodeRef found(root.p->SearchNodeEx(n, c.name));
        if (!c.text) {
            EXPECT_EQ(found.p, nullptr) << i;
            EXPECT_EQ(n, -1) << i;
            continue;
        }
        ASSERT_NE(found.p, nullptr) << i;
        EXPECT_EQ(found.p->GetText(), CString(c.text)) << i;
        // The second comment stands at child index 4, yet n stays 1: it counts matches and not
        // places.
        EXPECT_EQ(n, c.n) << i;
    }
}

// Reading children by index and by name in turn, while they change: every read sees
// them as they are.
TEST_F(Kernel1, ReadsByIndexAndNameFollowTheChildren) {
    CXMLNodeRef root(Load(_T("<r><a/><b/><c/></r>")));
    ASSERT_NE(root.p, nullptr);
    CString seen;
    // NodeCount is asked again on each turn, so the children appended in the loop are visited too.
    // The bound of 8 ends the loop if the count should keep growing.
    for (int i = 0; i < root.p->NodeCount() && i < 8; ++i) {
        CXMLNodeRef child(root.p->At(i));
        seen += child.p->GetNodeName();
        // Each child looked up by its name in between, and one more appended.
        CXMLNodeRef same(root.p->SearchNode(child.p->GetNodeName()));
        ASSERT_NE(same.p, nullptr);
        // Turn 0 appends d and turn 1 appends e, which gives a, b, c, d, e. The new node comes
        // with a reference that is released at once; the tree keeps the node.
        if (i < 2) root.p->AddNode(i ? _T("e") : _T("d"))->Release();
    }
    EXPECT_EQ(seen, CString(_T("abcde")));
    EXPECT_EQ(root.p->TotalNodeCount(), 5);
    CXMLNodeRef middle(root.p->At(2));
    middle.p->AddNode(_T("x"))->Release();
    // Setting the text replaces the x just added instead of joining it. The total is therefore the
    // five children and one text node, 6; with x kept it would be 7.
    middle.p->SetText(_T("t"));
    EXPECT_EQ(root.p->TotalNodeCount(), 6);
    int n = 0;
    // The name is compared in any case, and n stays 0 for the first match although that child
    // stands at index 4.
    CXMLNodeRef last(root.p->SearchNodeEx(n, _T("E")));
    ASSERT_NE(last.p, nullptr);
    EXPECT_EQ(n, 0);
    CXMLNodeRef fourth(root.p->At(4));
    EXPECT_EQ(fourth.p->GetNodeName(), CString(_T("e")));
    EXPECT_EQ(root.p->At(5), nullptr);
}

// A wrapper read before its node's children change, through another wrapper of the
// same node or by a new load of the document, reads them as they are afterwards.
TEST_F(Kernel1, ReadsFollowChangesMadeElsewhere) {
    CXMLNodeRef root(Load(_T("<r><a><c/></a>t</r>")));
    ASSERT_NE(root.p, nullptr);
    // Reads the count before the changes on purpose: a wrapper that held on to this first answer
    // would fail the checks below.
    ASSERT_EQ(root.p->NodeCount(), 2);
    CXMLNodeRef first(root.p->At(0));
    EXPECT_EQ(first.p->NodeCount(), 1);
    {
        // A second wrapper of the same root node. It is released at the end of the block, so what
        // root reads afterwards comes from the tree itself.
        CXMLNodeRef other(doc.Root());
        other.p->AddNode(_T("b"))->Release();
        CXMLNodeRef a(other.p->At(0));
        a.p->AddValue(_T("v"), _T("1"))->Release();
    }
    // The new element goes after the text, so the order is a, the text, b, and b is at index 2.
    EXPECT_EQ(root.p->NodeCount(), 3);
    CXMLNodeRef third(root.p->At(2));
    EXPECT_EQ(third.p->GetNodeName(), CString(_T("b")));
    CXMLNodeRef found(root.p->SearchNode(_T("B")));
    EXPECT_NE(found.p, nullptr);
    EXPECT_EQ(first.p->NodeCount(), 2);
    // TotalNodeCount goes down through the levels: c, v and the text inside v make 3, while
    // NodeCount sees c and v alone.
    EXPECT_EQ(first.p->TotalNodeCount(), 3);
    {
        CXMLNodeRef other(doc.Root());
        // Replaces the element children along with the text, leaving a single text node.
        other.p->SetText(_T("u"));
    }
    EXPECT_EQ(root.p->NodeCount(), 1);
    EXPECT_EQ(root.p->SearchNode(_T("b")), nullptr);
    CXMLNodeRef text(root.p->At(0));
    EXPECT_EQ(text.p->GetNodeType(), XML_NODE_TEXT);
    EXPECT_EQ(root.p->At(1), nullptr);
    // The document's node reads its new tree after each load.
    EXPECT_EQ(doc.NodeCount(), 1);
    doc.LoadFromString(_T("<?xml version='1.0'?><!--c--><s><x/></s>"));
    // Declaration, comment and s are the three children; x inside s makes the total 4. The same
    // doc object counted 1 before, as the first text had no declaration.
    EXPECT_EQ(doc.NodeCount(), 3);
    CXMLNodeRef comment(doc.At(1));
    EXPECT_EQ(comment.p->GetNodeType(), XML_NODE_COMMENT);
    CXMLNodeRef s(doc.SearchNode(_T("S")));
    ASSERT_NE(s.p, nullptr);
    EXPECT_EQ(s.p->TotalNodeCount(), 1);
    EXPECT_EQ(doc.TotalNodeCount(), 4);
}

TEST_F(Kernel1, AWrapperLivesUntilItsLastReference) {
    CXMLNodeAbstract* root = Load(_T("<a><b/></a>"));
    ASSERT_NE(root, nullptr);
    // A plain pointer is used here so that the references can be counted by hand. It starts at 1,
    // held by the caller; after the last Release below, root must not be used.
    EXPECT_EQ(root->GetRefCount(), 1);
    root->AddRef();
    root->Release();
    // Still alive: the reference taken by AddRef is the last one now.
    EXPECT_EQ(root->GetNodeName(), CString(_T("a")));
    root->Release();
    // The document's own node is never deleted by a release.
    doc.Release();
    EXPECT_TRUE(doc.HasChildNodes());
}

TEST_F(Kernel1, KeepsWhiteSpaceOfAnIndentedKernel0File) {
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    CXMLDocument written;
    {
        CXMLNodeRef root(written.GetDocumentNode()->AddNode(_T("L")));
        // The ampersand and, below, the "<" must be escaped by one kernel's writer and resolved by
        // the other's parser for the values to come back unchanged.
        root.p->AddAttribute(_T("Name"), _T("a&b"));
        root.p->WriteString(_T("S"), _T("x<y"));
        root.p->WriteInteger(_T("I"), 7);
    }
    written.SaveToFile(_T("c:\\k0.xml"));
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);

    doc.LoadFromFile(_T("c:\\k0.xml"), false);
    CXMLNodeRef root(doc.Root());
    ASSERT_NE(root.p, nullptr);
    // Blank text, S, blank text, I, blank text.
    ASSERT_EQ(root.p->NodeCount(), 5);
    CXMLNodeRef blank(root.p->At(0));
    EXPECT_EQ(blank.p->GetNodeType(), XML_NODE_TEXT);
    EXPECT_EQ(blank.p->GetText().Trim(), CString());
    EXPECT_EQ(root.p->GetAttribute(_T("Name")), CString(_T("a&b")));
    // These readers go by name, so the blank nodes do not disturb them. Code that goes by index
    // has to allow for the extra places.
    EXPECT_EQ(root.p->ReadString(_T("S"), _T("")), CString(_T("x<y")));
    EXPECT_EQ(root.p->ReadInteger(_T("I"), 0), 7);

    // An archive member is not read by this kernel.
    CXMLDocument3 other;
    // The same file that loaded above with false as second argument; with true it gives no root.
    other.LoadFromFile(_T("c:\\k0.xml"), true);
    EXPECT_FALSE(other.RootExist());
}

// A container read by index and "Count" reaches only the first "Count" children,
// and the white space of an indented file takes some of those places.
TEST_F(Kernel1, AContainerFromAnIndentedFileReadsOnlyItsFirstPlaces) {
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    CDictionary source;
    source.Add(_T("a"), _T("1"));
    source.Add(_T("b"), _T("2"));
    CXMLDocument written;
    {
        CXMLNodeRef element(
            CXMLNodeAbstract::DictionaryToXML(&source, written.GetDocumentNode(), nullptr));
        // AddNode puts the existing element in the tree. The AddRef after it balances the release
        // at the closing brace, so the tree's node outlives the local wrapper.
        written.GetDocumentNode()->AddNode(element.p);
        element.p->AddRef();
    }
    written.SaveToFile(_T("c:\\dict.xml"));
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);

    doc.LoadFromFile(_T("c:\\dict.xml"), false);
    CXMLNodeRef root(doc.Root());
    ASSERT_NE(root.p, nullptr);
    CDictionary read;
    // The count stored is 2, but the children are blank, a, blank, b, blank. Reading places 0 and
    // 1 takes a blank and item a; item b, at place 3, is not reached.
    CXMLNodeAbstract::XMLToDictionary(root.p, &read);
    // Places 0 and 1: blank text (an empty item), then item "a".
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetItem(0)->GetKey(), CString());
    EXPECT_EQ(read.GetItem(1)->GetKey(), CString(_T("a")));
}

TEST_F(Kernel1, XPathHitAndMiss) {
    CXMLNodeRef root(Load(_T("<r><i n='1'>one</i><i n='2'>two</i><j/></r>")));
    ASSERT_NE(root.p, nullptr);
    CArray<CXMLNodeAbstract*, CXMLNodeAbstract*> nodes;
    EXPECT_TRUE(root.p->selectNodes(_T("i"), &nodes));
    // Must hold before nodes[1] is read. Each node in the array carries a reference of its own,
    // given back in the loop that follows.
    ASSERT_EQ(nodes.GetSize(), 2);
    EXPECT_EQ(nodes[1]->GetText(), CString(_T("two")));
    for (int i = 0; i < nodes.GetSize(); ++i) nodes[i]->Release();

    CXMLNodeRef hit(root.p->selectSingleNode(_T("i[@n='2']")));
    ASSERT_NE(hit.p, nullptr);
    EXPECT_EQ(hit.p->GetText(), CString(_T("two")));
    // XPath counts from 1, so i[1] is the first i; the leading slash starts from the document,
    // whichever node is asked.
    EXPECT_EQ(root.p->selectTextNode(_T("/r/i[1]")), CString(_T("one")));

    TraceWatch trace;
    // A valid expression that finds nothing is traced with the same words as a malformed one, so
    // the message alone does not tell which it was.
    EXPECT_EQ(root.p->selectSingleNode(_T("k")), nullptr);
    EXPECT_TRUE(trace.Saw("CXMLNode3::selectSingleNode : Wrong XSL expression : k"));
    // The array still holds the pointers released above. Emptying it also makes the size of 0
    // below show that the failed selection added nothing.
    nodes.RemoveAll();
    EXPECT_FALSE(root.p->selectNodes(_T("i[["), &nodes));
    EXPECT_EQ(nodes.GetSize(), 0);
    EXPECT_TRUE(trace.Saw("CXMLNode3::selectNodes : Wrong XSL expression : i[["));
    EXPECT_EQ(root.p->selectTextNode(_T("k")), CString());
}

TEST_F(Kernel1, XPathWithSelectionNamespaces) {
    CXMLNodeRef root(Load(_T("<r xmlns:p='urn:x'><p:i>ns</p:i></r>")));
    ASSERT_NE(root.p, nullptr);
    // The query's prefix need not be the document's: q and p are bound to the same URI, and names
    // match by URI. The binding has to be made before the selection that uses it.
    EXPECT_TRUE(root.p->SetSelectionNamespaces(_T("xmlns:q='urn:x'")));
    CXMLNodeRef hit(root.p->selectSingleNode(_T("q:i")));
    ASSERT_NE(hit.p, nullptr);
    EXPECT_EQ(hit.p->GetText(), CString(_T("ns")));
}

// Writes the text of each r/i followed by the separator, the last one included, so a and b give
// "a-b-". The inner quotes around the dash make the default a string; without them it would be
// read as a path.
const char kStyleSheet[] =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='text'/><xsl:param name='sep' select=\"'-'\"/>"
    "<xsl:template match='/'><xsl:for-each select='r/i'><xsl:value-of select='.'/>"
    "<xsl:value-of select='$sep'/></xsl:for-each></xsl:template></xsl:stylesheet>";

TEST_F(Kernel1, StyleSheetWithAParameter) {
    WriteFile("/c/list.xsl", kStyleSheet);
    doc.LoadFromString(_T("<r><i>a</i><i>b</i></r>"));
    std::unique_ptr<CXMLTransformAbstract> xslt(CXMLDocumentAbstract::CreateXSLT());
    ASSERT_TRUE(xslt);
    ASSERT_TRUE(xslt->LoadStyleSheetFromFile(_T("c:\\list.xsl")));
    // The input is set once and serves both runs: it survives the reset below.
    xslt->SetInputDoc(&doc);
    EXPECT_TRUE(xslt->Transform());
    EXPECT_EQ(xslt->GetStringResult(), CString(_T("a-b-")));
    // Between two runs reset comes first and the parameter after it. The second result is "a;b;"
    // alone, so the output of the first run is not carried over.
    xslt->reset();
    xslt->AddParam(_T("sep"), _T(";"));
    EXPECT_TRUE(xslt->Transform());
    EXPECT_EQ(xslt->GetStringResult(), CString(_T("a;b;")));

    // The same style sheet through the node interface.
    CXMLDocument3 sheet;
    sheet.LoadFromFile(_T("c:\\list.xsl"), false);
    CString result;
    // Takes the style sheet as a loaded document and passes no parameter, so the default separator
    // applies. A document without content, below, is no style sheet and the call returns false.
    EXPECT_TRUE(doc.transformNode(&sheet, &result));
    EXPECT_EQ(result, CString(_T("a-b-")));
    CXMLDocument3 empty;
    EXPECT_FALSE(doc.transformNode(&empty, &result));

    TraceWatch trace;
    EXPECT_FALSE(xslt->LoadStyleSheetFromFile(_T("c:\\missing.xsl")));
    EXPECT_TRUE(trace.Saw("Failed loading stylesheet from file c:\\missing.xsl"));
    // The failed load also drops the style sheet loaded before: the transform that worked above
    // has nothing to run now.
    EXPECT_FALSE(xslt->Transform());
}

TEST_F(Kernel1, ATransformWithoutStyleSheet) {
    TraceWatch trace;
    std::unique_ptr<CXMLTransformAbstract> xslt(CXMLDocumentAbstract::CreateXSLT());
    ASSERT_TRUE(xslt);
    xslt->SetInputDoc(&doc);
    // With no style sheet loaded, each of these calls returns normally and leaves a trace line;
    // the lines are checked together at the end, with the parameter's name and value in the
    // second.
    EXPECT_FALSE(xslt->Transform());
    xslt->AddParam(_T("p"), _T("v"));
    xslt->reset();
    EXPECT_EQ(xslt->GetStringResult(), CString());
    EXPECT_TRUE(
        trace.Saw("CXMLTransform3 : Trying to run XSLT transformation, but processor was "
                  "not instanciated. Call LoadStyleSheetFromFile first"));
    EXPECT_TRUE(
        trace.Saw("CXMLTransform3 : Adding Parameter <p, v> but the XSL processor was not "
                  "instanciated. Call LoadStyleSheetFromFile first."));
    EXPECT_TRUE(trace.Saw("CXMLTransform3 : Trying to reset but no processor was instanciated."));
}

TEST_F(Kernel1, AnExternalEntityIsNotFetched) {
    WriteFile("/c/secret.txt", "SECRET");
    // The entity names a file in the same folder that does exist, so an absent file cannot be the
    // reason its text does not appear.
    WriteFile("/c/entity.xml",
              "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e SYSTEM 'secret.txt'>]><r>[&e;]</r>");
    doc.LoadFromFile(_T("c:\\entity.xml"), false);
    CXMLNodeRef root(doc.Root());
    // Both outcomes are accepted: the load may fail and leave no root, or succeed without the
    // entity's text.
    if (root.p) {
        EXPECT_EQ(root.p->GetText().Find(_T("SECRET")), -1);
    }
    EXPECT_EQ(doc.XMLString().Find(_T("SECRET")), -1);
}

TEST_F(Kernel1, LoadFailuresLeaveNoRootAndTraceTheError) {
    TraceWatch trace;
    doc.LoadFromString(_T("<a><b></a>"));
    EXPECT_FALSE(doc.RootExist());
    // The search text stops before the number, so the test fixes the line of the error but not the
    // exact position.
    EXPECT_TRUE(trace.Saw("Erreur XML(Ligne: 1, position: "));
    // This line is traced although the load failed. It marks the end of the attempt and is no sign
    // of success.
    EXPECT_TRUE(trace.Saw("<<<<<<<<<<<<<<<<<String XML OK"));
    doc.LoadFromFile(_T("c:\\missing.xml"), false);
    EXPECT_FALSE(doc.RootExist());
    EXPECT_TRUE(trace.Saw("Chargement d'un document XML (c:\\missing.xml)"));
    EXPECT_TRUE(trace.Saw("Erreur XML(Fichier c:\\missing.xml"));
    // Null arguments must simply return; reaching the end of the test is the check.
    doc.LoadFromString(nullptr);
    doc.LoadFromFile(nullptr, false);
    doc.SaveToFile(nullptr);
}

TEST_F(Kernel1, LoadsBytesByTheirCharset) {
    const unsigned char latin1[] = "<?xml version='1.0' encoding='iso-8859-1'?><a>\xe9</a>TAIL";
    TraceWatch trace;
    // The bytes without the tail: the trace shows no more than the size given.
    doc.LoadFromBinary(latin1, sizeof latin1 - 5);
    CXMLNodeRef root(doc.Root());
    ASSERT_NE(root.p, nullptr);
    EXPECT_EQ(CStringW(root.p->GetText()), CStringW(u"\u00e9"));
    EXPECT_TRUE(trace.Saw("<<<<<<<<<<<<<<<<<Binary XML OK"));
    // The bytes themselves, as 8-bit text, on the trace line after the opening one.
    EXPECT_TRUE(trace.Saw("XML: <?xml version='1.0' encoding='iso-8859-1'?><a>\xc3\xa9</a>\n"));
    // If the opening line were absent, find would give npos, the largest value, and the comparison
    // would fail as it should.
    EXPECT_LT(trace.Since().find(">>>>>>>>>>>>>>>>>Loading Binary XML"),
              trace.Since().find("<a>\xc3\xa9</a>"));
    EXPECT_EQ(trace.Since().find("TAIL"), std::string::npos);

    // ASCII bytes, their line break continuing the trace line.
    const unsigned char ascii[] = "<r>\r\n<v/></r>TAIL";
    CXMLDocument3 plain;
    plain.LoadFromBinary(ascii, sizeof ascii - 5);
    CXMLNodeRef r(plain.Root());
    ASSERT_NE(r.p, nullptr);
    EXPECT_EQ(r.p->GetNodeName(), CString(_T("r")));
    // The break in the input, carriage return and line feed, appears in the log as a line feed and
    // four blanks.
    EXPECT_TRUE(trace.Saw("XML: <r>\n    <v/></r>\n"));
    EXPECT_EQ(trace.Since().find("TAIL"), std::string::npos);

    // FF FE is the byte order mark of little-endian UTF-16, followed by "<b/>" at two bytes a
    // character. There is no terminating zero, so the size given must be what ends the read.
    const unsigned char utf16[] = {0xFF, 0xFE, '<', 0, 'b', 0, '/', 0, '>', 0};
    CXMLDocument3 wide;
    wide.LoadFromBinary(utf16, sizeof utf16);
    CXMLNodeRef b(wide.Root());
    ASSERT_NE(b.p, nullptr);
    EXPECT_EQ(b.p->GetNodeName(), CString(_T("b")));

    // Too few bytes to convert: nothing loads, nothing escapes.
    CXMLDocument3 shortOne;
    shortOne.LoadFromBinary(reinterpret_cast<const unsigned char*>("<a"), 2);
    EXPECT_FALSE(shortOne.RootExist());
    shortOne.LoadFromBinary(nullptr, 10);
    EXPECT_FALSE(shortOne.RootExist());
}

TEST_F(Kernel1, SavesWhatItReadsBack) {
    CXMLNodeRef root(doc.AddNode(_T("r")));
    // The value has both kinds of quote, so whichever one delimits the attribute, the writer has
    // to escape something.
    root.p->AddAttribute(_T("q"), _T("\"'&"));
    root.p->WriteString(_T("v"), _T("1 < 2"));
    doc.SaveToFile(_T("c:\\k1.xml"));
    // A second document does the reading, so the values compared come from the file and not from
    // the tree in memory.
    CXMLDocument3 again;
    again.LoadFromFile(_T("c:\\k1.xml"), false);
    CXMLNodeRef read(again.Root());
    ASSERT_NE(read.p, nullptr);
    EXPECT_EQ(read.p->GetAttribute(_T("q")), CString(_T("\"'&")));
    EXPECT_EQ(read.p->ReadString(_T("v"), _T("")), CString(_T("1 < 2")));
}

// Without the COM document the program cannot read its settings: it tells the
// user and ends at once.
TEST(Kernel1DeathTest, AMissingCOMDocumentEndsTheProcess) {
    // In this style the child process starts the program again and runs this test up to the exit
    // statement, instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs on this program's machine, so that its trace lands where this
    // test reads it.
    setenv("PLATFORM_TEST_KEEP_ROOT", "1", 1);
    TraceWatch trace;
    // The constructor itself is expected to end the child, with code 0. Should it return, the
    // check fails. The empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            plat::SetSetting("msxml4", "0");
            CXMLDocument3 doc;
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("PLATFORM_TEST_KEEP_ROOT");
    // The child changed the setting on the root it shares with this process, so it has to be put
    // back before another document is made here.
    plat::SetSetting("msxml4", "1");
    EXPECT_TRUE(trace.Saw("CreateInstance('msxml.domdocument') failled !"));
    // Shows that the setting is in force again: a document can be constructed in this process.
    CXMLDocument3 doc;
    EXPECT_EQ(doc.GetNodeType(), XML_NODE_DOCUMENT);
}

}  // namespace
