// The typed helpers of the node interface, as one table that every kernel runs:
// add a kernel to kKernels once it is built in.
#include <gtest/gtest.h>

#include <memory>

#include "Dictionary.h"
#include "XMLDocumentAbstract.h"
#include "XMLNodeAbstract.h"

namespace {

// Runs the same checks of the typed helpers on every kernel listed here. The fixture switches the
// global kernel setting to the test's parameter, creates a document through it and hangs one root
// element under the document node; the tests then write through the node interface and read back.
// Behaviour shared by the kernels is asserted directly, while behaviour that differs is looked up
// in a table or chosen by a branch on the parameter. Nodes handed out by the interface are
// released by the test that got them, and the previous kernel setting returns after each test.
const CXMLDocumentAbstract::XMLKernel kKernels[] = {CXMLDocumentAbstract::XML_KERNEL_OWN,
                                                    CXMLDocumentAbstract::XML_KERNEL_MSXML,
                                                    CXMLDocumentAbstract::XML_KERNEL_BASE};

// Where the kernels' node interfaces differ, as each kernel reads the same nodes.
struct KernelDifferences {
    // Key of the row. DifferencesBetweenKernels looks it up by the test parameter and stops if no
    // row matches.
    CXMLDocumentAbstract::XMLKernel kernel;
    // The text of the node found: "2" where the index counts matches from zero, "1" where it is
    // the child position to start from, since position 1 already holds n=1.
    LPCTSTR searchByIndex;      // SearchNode(1, "n") over the children x, n=1, n=2
    // "b" where an index yields the attribute's name, "2" where it yields the value.
    LPCTSTR attributeAtIndex;   // GetAttribute(1) over a='1' b='2'
    // 2 where the dictionary is emptied before a and b go in, 3 where the old item stays beside
    // them.
    int attributesAfterRead;    // items after GetAttributes into a dictionary of one item
    // Also decides what GetAttributeString gives for such an attribute: its empty text if true,
    // the caller's default if false.
    bool emptyAttributeCounts;  // ContainsAttribute of an attribute with an empty value
};
const KernelDifferences kDifferences[] = {
    {CXMLDocumentAbstract::XML_KERNEL_OWN, _T("2"), _T("b"), 2, true},
    {CXMLDocumentAbstract::XML_KERNEL_MSXML, _T("2"), _T("b"), 2, false},
    {CXMLDocumentAbstract::XML_KERNEL_BASE, _T("1"), _T("2"), 3, true},
};

// A document of the kernel under test with one root element "r".
class TypedHelpers : public ::testing::TestWithParam<CXMLDocumentAbstract::XMLKernel> {
protected:
    void SetUp() override {
        // Must come before CreateDoc, which picks the document class from this global setting.
        CXMLDocumentAbstract::SetXMLKernel(GetParam());
        doc.reset(CXMLDocumentAbstract::CreateDoc(&top));
        // A fatal failure here skips the test body but not TearDown, which therefore has to cope
        // with a null root.
        ASSERT_TRUE(doc);
        root = top->AddNode(_T("r"));
        ASSERT_NE(root, nullptr);
    }
    // The kernel the test found is set again for the tests after it.
    void TearDown() override {
        // The root reference is given back while its document still exists; only then is the
        // document destroyed.
        if (root) root->Release();
        doc.reset();
        CXMLDocumentAbstract::SetXMLKernel(kept_);
    }
    // Initialised when the fixture is constructed, so it holds the setting from before SetUp
    // changes it. Reading it any later would save the kernel under test instead.
    const CXMLDocumentAbstract::XMLKernel kept_ = CXMLDocumentAbstract::GetXMLKernel();
    // The text of the child element name, or "<none>".
    CString ChildText(LPCTSTR name) {
        CXMLNodeAbstract* child = root->SearchNode(name);
        if (!child) return _T("<none>");
        // The text is copied out before the release, because the node may not be used afterwards.
        CString text = child->GetText();
        child->Release();
        return text;
    }

    CXMLNodeAbstract* top = nullptr;
    CXMLNodeAbstract* root = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> doc;
};

TEST_P(TypedHelpers, WriteAttributesInTheirTextForms) {
    root->AddAttributeString(_T("s"), _T("a<b"));
    root->AddAttributeBool(_T("t"), true);
    root->AddAttributeBool(_T("f"), false);
    root->AddAttributeInteger(_T("i"), -42);
    // A DWORD is written as 0x and eight hex digits, so 255 becomes 0x000000FF.
    root->AddAttributeDWord(_T("d"), 255);
    const struct {
        LPCTSTR name;
        LPCTSTR text;
    } cases[] = {{_T("s"), _T("a<b")},
                 {_T("t"), _T("TRUE")},
                 {_T("f"), _T("FALSE")},
                 {_T("i"), _T("-42")},
                 {_T("d"), _T("0x000000FF")}};
    for (const auto& c : cases)
        EXPECT_EQ(root->GetAttribute(c.name), CString(c.text)) << CStringA(c.name);
}

// Reading is strict for DWORDs and lenient for integers: "0xFF" and "255" give 0 as a DWORD, only
// the ten-character form gives 255, while "12abc" gives the integer 12 from its leading digits.
TEST_P(TypedHelpers, ReadAttributesWithTheirDefaults) {
    const struct {
        LPCTSTR stored;  // null: the attribute is missing
        bool boolean;
        int integer;
        DWORD dword;
    } cases[] = {
        // A missing attribute gives each default (true, 7, 9).
        {nullptr, true, 7, 9},      {_T("TRUE"), true, 0, 0},  {_T("true"), true, 0, 0},
        {_T("1"), false, 1, 0},     {_T("yes"), false, 0, 0},  {_T("12abc"), false, 12, 0},
        {_T("255"), false, 255, 0}, {_T("0xFF"), false, 0, 0}, {_T("0x000000FF"), false, 0, 255},
    };
    for (const auto& c : cases) {
        // The missing case has to stay first in the table. Each later row stores into the same
        // attribute of the same root, replacing the value before it, and nothing removes it again.
        if (c.stored) root->AddAttribute(_T("v"), c.stored);
        const CString label = c.stored ? c.stored : _T("<missing>");
        // True only for the missing row. For stored text the default is false, so a true result
        // can come only from the text itself.
        const bool fallback = c.stored == nullptr;
        EXPECT_EQ(root->GetAttributeBool(_T("v"), fallback), c.boolean) << CStringA(label);
        // The default 7 differs from every stored row's result, so a 0 for "yes" shows that
        // unreadable text does not fall back to the default.
        EXPECT_EQ(root->GetAttributeInteger(_T("v"), 7), c.integer) << CStringA(label);
        EXPECT_EQ(root->GetAttributeDWord(_T("v"), 9), c.dword) << CStringA(label);
        EXPECT_EQ(root->GetAttributeString(_T("v"), _T("dflt")),
                  CString(c.stored ? c.stored : _T("dflt")));
    }
}

TEST_P(TypedHelpers, WriteAndReadChildElements) {
    root->WriteString(_T("S"), _T("x&y"));
    root->WriteBool(_T("B"), true);
    root->WriteInteger(_T("I"), 12);
    root->WriteString(_T("N"), _T("12abc"));
    EXPECT_EQ(ChildText(_T("S")), CString(_T("x&y")));
    EXPECT_EQ(ChildText(_T("B")), CString(_T("TRUE")));
    EXPECT_EQ(root->ReadString(_T("S"), _T("d")), CString(_T("x&y")));
    EXPECT_EQ(root->ReadString(_T("missing"), _T("d")), CString(_T("d")));
    // A null name is treated like a missing child and gives the default.
    EXPECT_EQ(root->ReadString(nullptr, _T("d")), CString(_T("d")));
    EXPECT_TRUE(root->ReadBool(_T("B"), false));
    EXPECT_TRUE(root->ReadBool(_T("missing"), true));
    EXPECT_EQ(root->ReadInteger(_T("I"), 7), 12);
    EXPECT_EQ(root->ReadInteger(_T("N"), 7), 12);
    EXPECT_EQ(root->ReadInteger(_T("missing"), 7), 7);
}

TEST_P(TypedHelpers, UpdateAddsMissingChildrenAndOverwritesOnlyWhenAsked) {
    root->WriteInteger(_T("I"), 1);
    root->UpdateInteger(_T("I"), 5, false);
    root->UpdateInteger(_T("J"), 5, false);
    EXPECT_EQ(root->ReadInteger(_T("I"), 0), 1);
    EXPECT_EQ(root->ReadInteger(_T("J"), 0), 5);
    root->UpdateInteger(_T("I"), 6, true);
    root->UpdateBool(_T("B"), true, true);
    root->UpdateString(_T("S"), _T("s"), false);
    EXPECT_EQ(root->ReadInteger(_T("I"), 0), 6);
    EXPECT_TRUE(root->ReadBool(_T("B"), false));
    EXPECT_EQ(root->ReadString(_T("S"), _T("")), CString(_T("s")));
}

TEST_P(TypedHelpers, EscapeAndUnescapeTheFiveEntities) {
    // The ampersand that escaping itself brings in must not be escaped again: "<" ends as &lt; and
    // not as &amp;lt;.
    EXPECT_EQ(CXMLNodeAbstract::ToXMLFormat(_T("a<b&\"c\"")),
              CString(_T("a&lt;b&amp;&quot;c&quot;")));
    EXPECT_EQ(CXMLNodeAbstract::ToXMLFormat(_T("'>")), CString(_T("&apos;&gt;")));
    // The ampersand entity is decoded last.
    EXPECT_EQ(CXMLNodeAbstract::FromXMLFormat(_T("&amp;lt;")), CString(_T("&lt;")));
}

TEST_P(TypedHelpers, DatesAsSixChildElements) {
    CTime time(2006, 3, 7, 14, 5, 9);
    // The element is created for root's document but not yet attached; a null name selects "Date".
    // It joins the tree only through AddNode at the end of the test.
    CXMLNodeAbstract* element = CXMLNodeAbstract::DateToXML(&time, root, nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetNodeName(), CString(_T("Date")));
    EXPECT_EQ(element->GetAttribute(_T("Class")), CString(_T("Time")));
    const struct {
        LPCTSTR name;
        LPCTSTR text;
    } fields[] = {{_T("Year"), _T("2006")}, {_T("Month"), _T("3")},  {_T("Day"), _T("7")},
                  {_T("Hour"), _T("14")},   {_T("Minute"), _T("5")}, {_T("Second"), _T("9")}};
    // Stops the test before the loop if a child is missing, since At(i) is dereferenced unchecked.
    // The order of the fields is part of the format, and numbers are written without padding, "3"
    // and not "03".
    ASSERT_EQ(element->NodeCount(), 6);
    for (int i = 0; i < 6; ++i) {
        CXMLNodeAbstract* child = element->At(i);
        EXPECT_EQ(child->GetNodeName(), CString(fields[i].name));
        EXPECT_EQ(child->GetText(), CString(fields[i].text));
        child->Release();
    }
    EXPECT_EQ(CXMLNodeAbstract::XMLToDate(element), time);

    COleDateTime ole(2006, 3, 7, 14, 5, 9);
    CXMLNodeAbstract* oleElement = CXMLNodeAbstract::DateToXML(&ole, root, _T("When"));
    EXPECT_EQ(oleElement->GetNodeName(), CString(_T("When")));
    EXPECT_EQ(CXMLNodeAbstract::XMLToDateTime(oleElement), ole);
    // Another class reads as the current time.
    const CTime before = CTime::GetCurrentTime();
    // The stored date lies in 2006, so the comparison holds only if the element's own fields were
    // ignored. The clock is read before the call so that a tick in between cannot break it.
    EXPECT_GE(CXMLNodeAbstract::XMLToDate(oleElement), before);
    // AddNode hands back the node it was given, so this release is the one owed for element.
    // Kernel 2 returns null for a node already in the tree, so adding it twice would make this
    // chained call fail.
    root->AddNode(element)->Release();
    root->AddNode(oleElement)->Release();
}

TEST_P(TypedHelpers, DictionariesRoundTrip) {
    CDictionary source;
    source.Add(_T("a"), _T("1"));
    source.Add(_T("b"), _T("x<y"));
    CXMLNodeAbstract* element = CXMLNodeAbstract::DictionaryToXML(&source, root, nullptr);
    ASSERT_NE(element, nullptr);
    // The returned pointer is left alone here because element is the same node and is released at
    // the end; releasing both would be one too many.
    root->AddNode(element);
    EXPECT_EQ(element->GetAttribute(_T("Class")), CString(_T("Dictionary")));
    EXPECT_EQ(element->GetAttribute(_T("Count")), CString(_T("2")));
    CXMLNodeAbstract* second = element->At(1);
    EXPECT_EQ(second->GetNodeName(), CString(_T("DictionaryItem")));
    // Ids count from zero, so the second item carries 1.
    EXPECT_EQ(second->GetAttribute(_T("Id")), CString(_T("1")));
    second->Release();

    CDictionary target;
    target.Add(_T("old"), _T("gone"));
    CXMLNodeAbstract::XMLToDictionary(element, &target);
    // Reading empties the dictionary first: with "old" kept there would be three items.
    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_EQ(target.GetItem(1)->GetKey(), CString(_T("b")));
    EXPECT_EQ(target.GetItem(1)->GetValue(), CString(_T("x<y")));

    // A "Count" beyond the children reads only the children there are.
    element->AddAttribute(_T("Count"), _T("1000000"));
    CXMLNodeAbstract::XMLToDictionary(element, &target);
    EXPECT_EQ(target.GetCount(), 2);
    element->Release();
}

TEST_P(TypedHelpers, CountsEveryDescendant) {
    CXMLNodeAbstract* a = root->AddNode(_T("a"));
    CXMLNodeAbstract* b = root->AddNode(_T("b"));
    for (int i = 0; i < 3; ++i) b->AddNode(_T("c"))->Release();
    // The three c elements under b count along with a and b, 2 + 3 = 5; root itself does not.
    EXPECT_EQ(root->TotalNodeCount(), 5);
    a->Release();
    b->Release();
}

TEST_P(TypedHelpers, FindTheNthChildOfAName) {
    // Laid out so that every kernel's reading of "the second n" agrees.
    root->WriteInteger(_T("n"), 1);
    root->AddNode(_T("x"))->Release();
    root->WriteInteger(_T("N"), 2);
    // The children are n, x, N at positions 0, 1, 2. Counting matches, number 1 is N; searching
    // from position 1 passes x and reaches N as well. Names match regardless of case.
    CXMLNodeAbstract* second = root->SearchNode(1, _T("n"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetText(), CString(_T("2")));
    second->Release();
    // Kernel 0 counts matches (there is no third n); kernel 2 searches from child
    // position 2 on, where the second n stands.
    CXMLNodeAbstract* third = root->SearchNode(2, _T("n"));
    if (GetParam() == CXMLDocumentAbstract::XML_KERNEL_BASE) {
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->GetText(), CString(_T("2")));
        third->Release();
        // Position 3 is past the last child, so the search from there finds nothing.
        EXPECT_EQ(root->SearchNode(3, _T("n")), nullptr);
    } else {
        EXPECT_EQ(third, nullptr);
    }
}

TEST_P(TypedHelpers, AttributesByIndexAndIntoADictionary) {
    root->AddAttribute(_T("a"), _T("1"));
    root->AddAttribute(_T("b"), _T("2"));
    CDictionary attributes;
    attributes.Add(_T("old"), _T("x"));
    EXPECT_TRUE(root->GetAttributes(&attributes));
    if (GetParam() == CXMLDocumentAbstract::XML_KERNEL_BASE) {
        // Kernel 2 gives the value at an index and adds to the dictionary as it is.
        EXPECT_EQ(root->GetAttribute(0), CString(_T("1")));
        // The old item plus a and b; the other kernels drop the old one and end with two.
        EXPECT_EQ(attributes.GetCount(), 3);
    } else {
        EXPECT_EQ(root->GetAttribute(0), CString(_T("a")));
        EXPECT_EQ(attributes.GetCount(), 2);
    }
}

TEST_P(TypedHelpers, DifferencesBetweenKernels) {
    const KernelDifferences* expected = nullptr;
    for (const auto& d : kDifferences)
        if (d.kernel == GetParam()) expected = &d;
    ASSERT_NE(expected, nullptr) << "a kernel in kKernels needs its row in kDifferences";

    root->AddNode(_T("x"))->Release();
    root->WriteInteger(_T("n"), 1);
    root->WriteInteger(_T("n"), 2);
    CXMLNodeAbstract* found = root->SearchNode(1, _T("n"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetText(), CString(expected->searchByIndex));
    found->Release();

    CXMLNodeAbstract* element = root->AddNode(_T("e"));
    element->AddAttribute(_T("a"), _T("1"));
    element->AddAttribute(_T("b"), _T("2"));
    EXPECT_EQ(element->GetAttribute(1), CString(expected->attributeAtIndex));
    // An index past the last attribute gives an empty string in every kernel, not an error.
    EXPECT_EQ(element->GetAttribute(2), CString());
    CDictionary read;
    read.Add(_T("old"), _T("0"));
    EXPECT_TRUE(element->GetAttributes(&read));
    EXPECT_EQ(read.GetCount(), expected->attributesAfterRead);
    // Added only after the dictionary count above, which expects just a and b on this element.
    element->AddAttribute(_T("empty"), _T(""));
    EXPECT_EQ(element->ContainsAttribute(_T("empty")), expected->emptyAttributeCounts);
    EXPECT_EQ(element->GetAttributeString(_T("empty"), _T("d")),
              CString(expected->emptyAttributeCounts ? _T("") : _T("d")));
    element->Release();
}

// Each test above runs once for each entry of kKernels. A kernel added there also needs a row in
// kDifferences, and the tests that branch on XML_KERNEL_BASE will expect the behaviour of the
// other two from it.
INSTANTIATE_TEST_SUITE_P(Kernels, TypedHelpers, ::testing::ValuesIn(kKernels));

}  // namespace
