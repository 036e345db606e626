// The XML 4.0 document: creation by ProgID, loading and parse errors, the tree as
// the DOM shows it, editing, saving, and XPath selection.
#include <comdef.h>
#include <gtest/gtest.h>
#include <msxml4.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "machine/Root.h"

using namespace MSXML2;

namespace {

using namespace xmltest;

// The setting "msxml4" decides whether the classes exist, both for the ProgID lookup and for
// creation. It is shared by the whole test program, so it must be back at "1" before the test
// ends.
TEST(XmlClasses, ProgIdsInterfacesAndTheRootSetting) {
    CLSID clsid;
    // The name is in lower case here and in mixed case further down: the lookup ignores case.
    EXPECT_EQ(S_OK, CLSIDFromProgID(u"msxml2.xsltemplate.4.0", &clsid));
    EXPECT_EQ(CLSID_XSLTemplate40, clsid);
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Msxml2.DOMDocument.9.0", &clsid));
    // clsid still held the template's id from the first lookup, so this shows that a failed lookup
    // clears it.
    EXPECT_EQ(GUID{}, clsid);
    // Starting from a value that is not null proves that a failed creation sets the pointer to
    // null.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr,
                                              CLSCTX_INPROC_SERVER, IID_IXSLTemplate, &p));
    EXPECT_EQ(nullptr, p);
    // A non-null outer object is a request for aggregation, which the class refuses.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CoCreateInstance(CLSID_XSLTemplate40, reinterpret_cast<IUnknown*>(1), CLSCTX_ALL,
                               IID_IUnknown, &p));
    EXPECT_EQ(E_INVALIDARG, OleRun(nullptr));

    ASSERT_TRUE(plat::SetSetting("msxml4", "0"));
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Msxml2.XSLTemplate.4.0", &clsid));
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr,
                                                    CLSCTX_ALL, IID_IUnknown, &p));
    ASSERT_TRUE(plat::SetSetting("msxml4", "1"));
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr, CLSCTX_ALL,
                                     IID_IXMLDOMDocument, &p));
    auto* doc = static_cast<IXMLDOMDocument*>(p);
    IXMLDOMNode* node = nullptr;
    EXPECT_EQ(S_OK, doc->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node)));
    // Creation gives 1, QueryInterface 2 and this AddRef 3, although the calls go through
    // different interfaces. The releases then run 2, 1 and 0, and the last one must report 0.
    EXPECT_EQ(3u, node->AddRef()) << "one count for the object";
    EXPECT_EQ(2u, node->Release());
    node->Release();
    EXPECT_EQ(0u, doc->Release());
}

TEST(XmlDom, TreeAsTheDomShowsIt) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    ASSERT_TRUE(LoadXml(doc,
                        u"<?xml version=\"1.0\"?>\n<!-- c --><root a=\"1\" B=\"x&amp;y\">"
                        u"\n  <child>t</child><![CDATA[<raw>]]><?pi d?></root>"));
    IXMLDOMNodeListPtr top;
    ASSERT_EQ(S_OK, doc->get_childNodes(&top));
    long n = 0;
    top->get_length(&n);
    // The line break after the declaration gives no node, unlike the white space inside the root.
    ASSERT_EQ(3, n) << "the declaration, the comment and the root";
    IXMLDOMNodePtr first;
    top->get_item(0, &first);
    EXPECT_EQ(u"xml", NameOf(first));

    IXMLDOMElementPtr root;
    ASSERT_EQ(S_OK, doc->get_documentElement(&root));
    IXMLDOMNodeListPtr children;
    root->get_childNodes(&children);
    struct Expected {
        DOMNodeType type;
        const char16_t* name;
        const char16_t* text;
    };
    // The first text ends where the child element begins. The CDATA section keeps its markup
    // characters as plain text, and the instruction's text is what follows its target.
    const Expected expected[] = {
        {NODE_TEXT, u"#text", u"\n  "},
        {NODE_ELEMENT, u"child", u"t"},
        {NODE_CDATA_SECTION, u"#cdata-section", u"<raw>"},
        {NODE_PROCESSING_INSTRUCTION, u"pi", u"d"},
    };
    children->get_length(&n);
    ASSERT_EQ(4, n) << "white space between elements is kept";
    // nextNode moves the list's own cursor, so the nodes come in document order and a fifth call
    // finds the end.
    for (long i = 0; i < n; ++i) {
        IXMLDOMNodePtr node;
        ASSERT_EQ(S_OK, children->nextNode(&node));
        DOMNodeType type;
        node->get_nodeType(&type);
        BSTR text = nullptr;
        node->get_text(&text);
        EXPECT_EQ(expected[i].type, type) << i;
        EXPECT_EQ(expected[i].name, NameOf(node)) << i;
        EXPECT_EQ(expected[i].text, Take(text)) << i;
    }
    IXMLDOMNodePtr none;
    EXPECT_EQ(S_FALSE, children->nextNode(&none));
    // Index 4 is one past the last of four children. That is answered with S_FALSE, not with an
    // error code.
    EXPECT_EQ(S_FALSE, children->get_item(4, &none));

    _variant_t value;
    EXPECT_EQ(S_OK, root->getAttribute(_bstr_t(u"B"), &value));
    EXPECT_EQ(u"x&y", Text(value.bstrVal));
    VARIANT missing;
    // The attribute is written "B", so "b" is missing. A missing attribute gives S_FALSE and
    // VT_NULL, which keeps it apart from one whose value is empty.
    EXPECT_EQ(S_FALSE, root->getAttribute(_bstr_t(u"b"), &missing)) << "names match exactly";
    EXPECT_EQ(VT_NULL, missing.vt);
    IXMLDOMNamedNodeMapPtr attributes;
    root->get_attributes(&attributes);
    IXMLDOMNodePtr a;
    ASSERT_EQ(S_OK, attributes->getNamedItem(_bstr_t(u"a"), &a));
    VARIANT_BOOL has = VARIANT_TRUE;
    a->hasChildNodes(&has);
    EXPECT_EQ(VARIANT_FALSE, has) << "attributes hand out no text children";
    IXMLDOMNodePtr parent;
    // An attribute belongs to its element but is not one of its children, so it has no parent to
    // give.
    EXPECT_EQ(S_FALSE, a->get_parentNode(&parent));
    IXMLDOMAttributePtr attribute;
    // The interfaces an object answers to depend on the kind of node: an attribute gives the
    // attribute interface and refuses the element one.
    EXPECT_EQ(S_OK, a->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&attribute)));
    IXMLDOMElementPtr notElement;
    EXPECT_EQ(E_NOINTERFACE,
              a->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&notElement)));
}

TEST(XmlDom, ParseErrorsCarryCodeLineAndPosition) {
    // One document serves every case, so each failed load has to replace the error of the one
    // before.
    IXMLDOMDocument2Ptr doc = NewDocument();
    struct Case {
        const char16_t* text;
        long line;
    };
    const Case cases[] = {{u"<a>\n<b></a>", 2}, {u"", 0}, {u"<a x='1' x='2'/>", 1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadXml(doc, c.text));
        IXMLDOMParseErrorPtr error;
        ASSERT_EQ(S_OK, doc->get_parseError(&error));
        long code = 0, line = -1, pos = -1;
        error->get_errorCode(&code);
        error->get_line(&line);
        error->get_linepos(&pos);
        // The low 12 bits tell the errors apart and are masked out: the test fixes the range of
        // the codes, not the code of each mistake.
        EXPECT_EQ(0xC00CE000u, static_cast<unsigned long>(code) & 0xFFFFF000u);
        if (c.line) {
            EXPECT_EQ(c.line, line);
            EXPECT_GT(pos, 0);
        }
        IXMLDOMElementPtr root;
        EXPECT_EQ(S_FALSE, doc->get_documentElement(&root)) << "a failed load empties";
    }
    // A good load resets the error to 0, so an old failure does not stay visible.
    EXPECT_TRUE(LoadXml(doc, u"<ok/>"));
    IXMLDOMParseErrorPtr error;
    doc->get_parseError(&error);
    long code = -1;
    error->get_errorCode(&code);
    EXPECT_EQ(0, code);
}

TEST(XmlDom, NothingIsFetched) {
    // The file really exists at the path the entity names, so a parser that followed the reference
    // would find the word. Both outcomes are accepted, a refused load or a document without it.
    const std::string secret = HostFile("secret.txt");
    std::ofstream(secret) << "SECRET";
    IXMLDOMDocument2Ptr doc = NewDocument();
    std::u16string text = u"<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" +
                          std::u16string(secret.begin(), secret.end()) + u"\">]><r>&e;</r>";
    if (LoadXml(doc, text.c_str())) {
        BSTR xml = nullptr;
        doc->get_xml(&xml);
        EXPECT_EQ(std::u16string::npos, Take(xml).find(u"SECRET"));
    }
}

TEST(XmlDom, LoadSaveAndTrailingZeros) {
    {
        // The block ends the stream's life, so the bytes are in the file before load opens it. The
        // zero after the last tag must not make the load fail.
        std::ofstream out(HostFile("in.xml"), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><v>1</v></r>";
        out.put('\0');
    }
    IXMLDOMDocument2Ptr doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(S_OK, doc->load(_variant_t(u"C:\\in.xml"), &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    // A missing file is not a failure code but S_FALSE. The reason is found in the parse error, as
    // the Win32 error turned into an HRESULT.
    EXPECT_EQ(S_FALSE, doc->load(_variant_t(u"C:\\missing.xml"), &ok));
    IXMLDOMParseErrorPtr error;
    doc->get_parseError(&error);
    long code = 0;
    error->get_errorCode(&code);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), code);

    // The failed load above emptied the document, so it is loaded once more to have something to
    // save.
    ASSERT_EQ(S_OK, doc->load(_variant_t(u"C:\\in.xml"), &ok));
    EXPECT_EQ(S_OK, doc->save(_variant_t(u"C:\\out.xml")));
    // The folder does not exist, which is reported as denied access. A number is no target at all
    // and is an invalid argument.
    EXPECT_EQ(E_ACCESSDENIED, doc->save(_variant_t(u"C:\\no\\such\\out.xml")));
    EXPECT_EQ(E_INVALIDARG, doc->save(_variant_t(1L)));
    IXMLDOMDocument2Ptr again = NewDocument();
    ASSERT_EQ(S_OK, again->load(_variant_t(u"C:\\out.xml"), &ok));
    BSTR a = nullptr, b = nullptr;
    doc->get_xml(&a);
    again->get_xml(&b);
    // What was saved must read back to the same markup as the document it came from.
    EXPECT_EQ(Take(a), Take(b));
}

// The names of a list's items, read by index from the first on.
std::u16string Names(IXMLDOMNodeList* list) {
    std::u16string names;
    long n = 0;
    list->get_length(&n);
    for (long i = 0; i < n; ++i) {
        IXMLDOMNodePtr node;
        EXPECT_EQ(S_OK, list->get_item(i, &node)) << i;
        // A failed get_item has already been reported, and skipping the null node lets the rest of
        // the names still be gathered.
        if (node) names += NameOf(node);
    }
    return names;
}

// Each call makes a new list and drops it on return, so the node must be able to outlive the list
// it came from. An index with no child gives a null pointer.
IXMLDOMNodePtr Child(IXMLDOMNode* parent, long index) {
    IXMLDOMNodeListPtr children;
    parent->get_childNodes(&children);
    IXMLDOMNodePtr node;
    children->get_item(index, &node);
    return node;
}

IXMLDOMNodePtr Top(IXMLDOMDocument2* doc) {
    IXMLDOMElementPtr top;
    doc->get_documentElement(&top);
    // The conversion asks the element for its node interface. A document without an element gives
    // a null pointer.
    return IXMLDOMNodePtr(top);
}

std::u16string Value(IXMLDOMNode* node) {
    BSTR text = nullptr;
    node->get_text(&text);
    return Take(text);
}

// The attribute is looked up afresh at each call, so the object returned belongs to the element's
// present state. It is null if the name is not there.
IXMLDOMNodePtr AttributeOf(IXMLDOMNode* element, const char16_t* name) {
    IXMLDOMNamedNodeMapPtr attributes;
    element->get_attributes(&attributes);
    IXMLDOMNodePtr attribute;
    attributes->getNamedItem(_bstr_t(name), &attribute);
    return attribute;
}

// A list of children held while the tree changes shows the children as they are
// now, whichever object made the change, even after many changes elsewhere; a
// change the DOM refuses leaves them as they were. Under the address sanitizer no
// list or document end reaches a node a change freed.
TEST(XmlDom, AHeldListOfChildrenFollowsEveryChange) {
    using Node = IXMLDOMNodePtr (*)(IXMLDOMDocument2*, IXMLDOMNode * r);
    struct Case {
        const char* what;
        std::function<void(IXMLDOMDocument2*, IXMLDOMNode* r, IXMLDOMNode* q)> change;
        const char16_t* names;  // of the held node's children afterwards
        const char16_t* third;  // what the second list's cursor reaches next (none: empty)
        Node held = nullptr;    // whose children the lists hold (null: r's)
        const char16_t* before = u"abcde";
    };
    // The document's own children, the document type (named as its element) and the
    // element; top's children: r, q and a reference to the entity e.
    const Node document = [](IXMLDOMDocument2* doc, IXMLDOMNode*) { return IXMLDOMNodePtr(doc); };
    // These run after a case's document is loaded, as its nodes do not exist before. They capture
    // nothing and so convert to plain function pointers, which can be null when a case holds r's
    // children.
    const Node top = [](IXMLDOMDocument2* doc, IXMLDOMNode*) { return Top(doc); };
    const Node attribute = [](IXMLDOMDocument2*, IXMLDOMNode* r) { return AttributeOf(r, u"k"); };
    const Case cases[] = {
        {"append",
         [](IXMLDOMDocument2* doc, IXMLDOMNode* r, IXMLDOMNode*) {
             IXMLDOMElementPtr f;
             doc->createElement(_bstr_t(u"f"), &f);
             // The null second argument means that the caller does not want the appended node
             // handed back.
             r->appendChild(f, nullptr);
         },
         u"abcdef", u"c"},
        {"remove before",
         [](IXMLDOMDocument2*, IXMLDOMNode* r, IXMLDOMNode*) {
             // Taking out b leaves a, c, d, e. The cursor stands at place 2, so it reaches d and
             // not c: a list goes by place, not by the node it last saw.
             r->removeChild(Child(r, 1), nullptr);
         },
         u"acde", u"d"},
        {"move to the end",
         [](IXMLDOMDocument2*, IXMLDOMNode* r, IXMLDOMNode*) {
             // Appending a node that is already in the tree moves it. With a at the end, place 2
             // holds d.
             r->appendChild(Child(r, 0), nullptr);
         },
         u"bcdea", u"d"},
        {"move elsewhere",
         [](IXMLDOMDocument2*, IXMLDOMNode* r, IXMLDOMNode* q) {
             // c leaves r for another parent, so r's list has to shrink although the call is made
             // on q.
             q->appendChild(Child(r, 2), nullptr);
         },
         u"abde", u"d"},
        {"text instead",
         [](IXMLDOMDocument2*, IXMLDOMNode* r, IXMLDOMNode*) { r->put_text(_bstr_t(u"t")); },
         u"#text", u""},
        {"through another object",
         [](IXMLDOMDocument2* doc, IXMLDOMNode*, IXMLDOMNode*) {
             // Top and r are fetched again as new objects, so the held lists cannot learn of the
             // removal of e from the object they were made from.
             IXMLDOMElementPtr top;
             doc->get_documentElement(&top);
             IXMLDOMNodePtr again = Child(top, 0);
             again->removeChild(Child(again, 4), nullptr);
         },
         u"abcd", u"c"},
        {"many changes elsewhere",
         [](IXMLDOMDocument2* doc, IXMLDOMNode*, IXMLDOMNode* q) {
             // None of these 40 changes touches r, so both lists must give the same answers as
             // before.
             for (int i = 0; i < 40; ++i) {
                 IXMLDOMElementPtr g;
                 doc->createElement(_bstr_t(u"g"), &g);
                 q->appendChild(g, nullptr);
             }
         },
         u"abcde", u"c"},
        {"many changes, one here",
         [](IXMLDOMDocument2* doc, IXMLDOMNode* r, IXMLDOMNode* q) {
             // The one change that matters to r comes first and is the oldest of 41 when the lists
             // are read again. They must still see that d is gone.
             r->removeChild(Child(r, 3), nullptr);
             for (int i = 0; i < 40; ++i) {
                 IXMLDOMElementPtr g;
                 doc->createElement(_bstr_t(u"g"), &g);
                 q->appendChild(g, nullptr);
             }
         },
         u"abce", u"c"},
        {"attribute value set again",
         [](IXMLDOMDocument2*, IXMLDOMNode* r, IXMLDOMNode*) {
             // The held lists are those of the attribute k and are empty before and after. The
             // point is that the old value goes away underneath them without harm.
             IXMLDOMElementPtr element{IXMLDOMNodePtr(r)};
             EXPECT_EQ(S_OK, element->setAttribute(_bstr_t(u"k"), _variant_t(u"w")));
             EXPECT_EQ(u"w", Value(AttributeOf(r, u"k")));
         },
         u"", u"", attribute, u""},
        {"attribute value put",
         [](IXMLDOMDocument2*, IXMLDOMNode* r, IXMLDOMNode*) {
             // The value is replaced twice, by two different calls, each through an attribute
             // object fetched for it.
             EXPECT_EQ(S_OK, AttributeOf(r, u"k")->put_nodeValue(_variant_t(u"w")));
             EXPECT_EQ(S_OK, AttributeOf(r, u"k")->put_text(_bstr_t(u"x")));
             EXPECT_EQ(u"x", Value(AttributeOf(r, u"k")));
         },
         u"", u"", attribute, u""},
        {"text of an entity reference refused",
         [](IXMLDOMDocument2* doc, IXMLDOMNode*, IXMLDOMNode*) {
             // Child 2 of top is the reference to e. Its text comes from the entity's declaration,
             // so it cannot be set here.
             EXPECT_EQ(E_FAIL, Child(Top(doc), 2)->put_text(_bstr_t(u"t")));
         },
         u"rqe", u"e", top, u"rqe"},
        {"document type appended refused",
         [](IXMLDOMDocument2* doc, IXMLDOMNode*, IXMLDOMNode*) {
             // Child 0 of the document is the document type, which must stay where it is and may
             // not move into an element.
             EXPECT_EQ(E_FAIL, Top(doc)->appendChild(Child(doc, 0), nullptr));
         },
         u"rqe", u"e", top, u"rqe"},
        {"entity taken out of the document type refused",
         [](IXMLDOMDocument2* doc, IXMLDOMNode*, IXMLDOMNode* q) {
             // The child of the reference is the entity itself, which the document type owns.
             // Appending it to q would move it out of there, so it is refused.
             EXPECT_EQ(E_FAIL, q->appendChild(Child(Child(Top(doc), 2), 0), nullptr));
         },
         u"rqe", u"e", top, u"rqe"},
        {"document loaded again",
         [](IXMLDOMDocument2* doc, IXMLDOMNode*, IXMLDOMNode*) {
             // The lists held are the document's own. After the load they must show the new tree,
             // with one node where there were two.
             EXPECT_TRUE(LoadXml(doc, u"<other/>"));
         },
         u"other", u"", document, u"toptop"},
    };
    for (const Case& c : cases) {
        IXMLDOMDocument2Ptr doc = NewDocument();
        // The entity has to be declared, or the reference would make the load fail.
        ASSERT_TRUE(LoadXml(doc,
                            u"<!DOCTYPE top [<!ENTITY e 'x'>]>"
                            u"<top><r k='v'><a/><b/><c/><d/><e/></r><q/>&e;</top>"));
        IXMLDOMNodePtr r = Child(Top(doc), 0), q = Child(Top(doc), 1);
        IXMLDOMNodePtr owner = c.held ? c.held(doc, r) : r;
        ASSERT_NE(nullptr, owner.GetInterfacePtr()) << c.what;
        IXMLDOMNodeListPtr held, next;
        // Two lists over the same children: held is read by index and next by its cursor, so both
        // ways of reading are tested against each change.
        owner->get_childNodes(&held);
        owner->get_childNodes(&next);
        // Each list has been somewhere in the children before the change.
        EXPECT_EQ(c.before, Names(held)) << c.what;
        IXMLDOMNodePtr node;
        // The last place read in held is now d, close to the changes, and the two steps below
        // leave the cursor of next at place 2.
        held->get_item(3, &node);
        next->nextNode(&node);
        next->nextNode(&node);
        c.change(doc, r, q);
        EXPECT_EQ(c.names, Names(held)) << c.what;
        // The cursor stays at its place: the third child now, or none.
        const HRESULT third = next->nextNode(&node);
        // An empty expected name means that no third child is left, and the cursor must then
        // report the end.
        EXPECT_EQ(*c.third ? S_OK : S_FALSE, third) << c.what;
        if (third == S_OK) {
            EXPECT_EQ(c.third, NameOf(node)) << c.what;
        }
        IXMLDOMNodeListPtr fresh;
        // A list made after the change has nothing to remember, so it must agree with the held
        // one.
        owner->get_childNodes(&fresh);
        EXPECT_EQ(c.names, Names(fresh)) << c.what;
    }
}

// A text is read in pieces: a character of two units across the first pieces' end
// and a declaration longer than the first look at the text's start come out whole.
TEST(XmlDom, TextsReadInPieces) {
    // The tag has 3 units and the letters 16380, so the first unit of the pair lies at index 16383
    // and the second at 16384, just across the end of a piece of 16384 units.
    std::u16string text = u"<r>" + std::u16string(16384 - 4, u'a') + u"\U0001F600</r>";
    IXMLDOMDocument2Ptr doc = NewDocument();
    ASSERT_TRUE(LoadXml(doc, text.c_str()));
    const std::u16string value = Value(Top(doc));
    // The two tags take 3 + 4 = 7 units. What remains is 16380 letters and the pair, 16382 units,
    // so nothing was lost or doubled at the seam.
    EXPECT_EQ(text.size() - 7, value.size());
    // The check on the size keeps substr from throwing if the value came out too short.
    EXPECT_EQ(u"aa\U0001F600", value.substr(value.size() < 4 ? 0 : value.size() - 4));
    // The spaces push the end of the declaration far from its start. The accented letter behind it
    // shows that the content is still decoded correctly.
    text = u"<?xml version='1.0'" + std::u16string(600, u' ') + u"?><r>\u00e9</r>";
    ASSERT_TRUE(LoadXml(doc, text.c_str()));
    IXMLDOMNodeListPtr nodes;
    doc->get_childNodes(&nodes);
    EXPECT_EQ(u"xmlr", Names(nodes));
    EXPECT_EQ(u"\u00e9", Value(Top(doc)));
}

// Lists of the same children walked at once, one of them backwards, and the
// document's element replaced while the document's list is held.
TEST(XmlDom, ListsWalkedTogetherAndBackwards) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    std::u16string text = u"<r>";
    // The letters run from a to z and start again, so element 27 has "b". A step to the wrong
    // neighbour therefore shows at once.
    for (int i = 0; i < 300; ++i) text += u"<n i='" + std::u16string(1, u'a' + i % 26) + u"'/>";
    ASSERT_TRUE(LoadXml(doc, (text + u"</r>").c_str()));
    IXMLDOMElementPtr root;
    doc->get_documentElement(&root);
    IXMLDOMNodeListPtr forward, backward;
    root->get_childNodes(&forward);
    root->get_childNodes(&backward);
    long n = 0;
    backward->get_length(&n);
    ASSERT_EQ(300, n);
    for (long i = 0; i < n; ++i) {
        IXMLDOMNodePtr a, b;
        ASSERT_EQ(S_OK, forward->nextNode(&a));
        // The index runs from 299 down to 0 while the other list goes up, so they pass each other
        // in the middle. Neither may disturb the other's place.
        ASSERT_EQ(S_OK, backward->get_item(n - 1 - i, &b));
        // A third list by index, made afresh for every step, as kernel 1 reads.
        IXMLDOMNodePtr c = Child(root, i);
        _variant_t ai, bi, ci;
        IXMLDOMElementPtr(a)->getAttribute(_bstr_t(u"i"), &ai);
        IXMLDOMElementPtr(b)->getAttribute(_bstr_t(u"i"), &bi);
        IXMLDOMElementPtr(c)->getAttribute(_bstr_t(u"i"), &ci);
        // In the first round the forward list gives "a", and the backward one element 299, where
        // 299 % 26 = 13 gives "n".
        EXPECT_EQ(std::u16string(1, u'a' + i % 26), Text(ai.bstrVal)) << i;
        EXPECT_EQ(std::u16string(1, u'a' + (n - 1 - i) % 26), Text(bi.bstrVal)) << i;
        EXPECT_EQ(Text(ai.bstrVal), Text(ci.bstrVal)) << i;
    }
    IXMLDOMNodePtr none;
    EXPECT_EQ(S_FALSE, forward->nextNode(&none));
    // Places just outside either end, 300 and -1, count as finding nothing and not as errors.
    EXPECT_EQ(S_FALSE, backward->get_item(n, &none));
    EXPECT_EQ(S_FALSE, backward->get_item(-1, &none));

    // The document's own list, held while its element is replaced.
    IXMLDOMDocument2Ptr two = NewDocument();
    ASSERT_TRUE(LoadXml(two, u"<!--1--><!--2--><r/><!--3--><!--4-->"));
    IXMLDOMNodeListPtr top;
    two->get_childNodes(&top);
    IXMLDOMNodePtr r;
    // Reading r first makes the list know a place in the middle, at the very node that is replaced
    // next.
    top->get_item(2, &r);
    EXPECT_EQ(u"r", NameOf(r));
    IXMLDOMElementPtr other;
    two->createElement(_bstr_t(u"other"), &other);
    // The new element goes to the end of the document and does not take the place of r, so the
    // four comments come first.
    EXPECT_EQ(S_OK, two->putref_documentElement(other));
    EXPECT_EQ(u"#comment#comment#comment#commentother", Names(top));
    IXMLDOMCommentPtr comment;
    two->createComment(_bstr_t(u"c"), &comment);
    // A comment may follow the element at the top level, and the held list sees it at once.
    two->appendChild(comment, nullptr);
    EXPECT_EQ(u"#comment#comment#comment#commentother#comment", Names(top));
}

TEST(XmlDom, FilesReadInPieces) {
    // The declaration follows a byte order mark, has uneven spaces and ends in a line break. Its
    // text must keep the inner spaces as written and lose the break before the end mark.
    std::string big = "\xEF\xBB\xBF<?xml version='1.0'   encoding='UTF-8'\n?>\n<r>";
    // The items come to 368,890 bytes, so the file cannot pass in one small read. The accented
    // letter takes two bytes, which may fall on either side of a seam.
    for (int i = 0; i < 20000; ++i) big += "<i n='" + std::to_string(i) + "'>\xC3\xA9</i>";
    big += "</r>";
    struct Case {
        const char* what;
        std::string bytes;
        long topNodes;  // 0: the load fails
        const char16_t* declaration;
    };
    // Zeros at the end are dropped however many there are. In the third case the element after the
    // zeros is not read, so a single top node is left. A file of nothing but zeros has no content
    // and fails to load.
    const Case cases[] = {
        {"many pieces", big, 2, u"version='1.0'   encoding='UTF-8'"},
        {"long zero tail", "<r/>" + std::string(200000, '\0'), 1, nullptr},
        // Zeros followed by data are the parser's: it reads no further than them.
        {"zeros inside", "<r/>" + std::string(70000, '\0') + "<x/>", 1, nullptr},
        {"only zeros", std::string(70000, '\0'), 0, nullptr},
        {"a processing instruction", "<?xml-stylesheet href='a'?><r/>\0", 2, nullptr},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file. The stream is a temporary, so it is closed at the
        // end of this statement, before the load.
        std::ofstream(HostFile("pieces.xml"), std::ios::binary | std::ios::trunc) << c.bytes;
        IXMLDOMDocument2Ptr doc = NewDocument();
        VARIANT_BOOL ok = VARIANT_FALSE;
        doc->load(_variant_t(u"C:\\pieces.xml"), &ok);
        EXPECT_EQ(c.topNodes ? VARIANT_TRUE : VARIANT_FALSE, ok) << c.what;
        IXMLDOMNodeListPtr top;
        doc->get_childNodes(&top);
        long n = -1;
        top->get_length(&n);
        // The 0 that marks a failed load is also the right count, since the document is then
        // empty.
        EXPECT_EQ(c.topNodes, n) << c.what;
        IXMLDOMNodePtr first;
        top->get_item(0, &first);
        if (!c.declaration) {
            if (first) {
                // The name of a style sheet instruction starts with "xml" too. It must stay an
                // instruction and not be taken for a declaration.
                EXPECT_NE(u"xml", NameOf(first)) << c.what;
            }
            continue;
        }
        ASSERT_NE(nullptr, first.GetInterfacePtr()) << c.what;
        EXPECT_EQ(u"xml", NameOf(first)) << c.what;
        BSTR data = nullptr;
        first->get_text(&data);
        EXPECT_EQ(c.declaration, Take(data)) << c.what;
        IXMLDOMElementPtr root;
        doc->get_documentElement(&root);
        IXMLDOMNodeListPtr items;
        root->get_childNodes(&items);
        items->get_length(&n);
        EXPECT_EQ(20000, n);
        IXMLDOMNodePtr last;
        ASSERT_EQ(S_OK, items->get_item(n - 1, &last));
        EXPECT_EQ(u"i", NameOf(last));
        root->get_text(&data);
        // The text of the root joins those of all its items, so one letter lost at a seam would
        // show here.
        EXPECT_EQ(std::u16string(20000, u'\u00e9'), Take(data));
    }
}

// Node objects of every kind made and dropped in turns, many held at once, and
// objects that outlive every other reference to their document.
TEST(XmlDom, NodeObjectsComeAndGoInAnyOrder) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    // The root has one child of each of five kinds, at places 0 to 4, which is why indexes are
    // taken modulo 5 from here on.
    ASSERT_TRUE(LoadXml(doc, u"<r a='1'>t<![CDATA[c]]><!--n--><?p d?><e/></r>"));
    IXMLDOMElementPtr root;
    doc->get_documentElement(&root);
    const std::u16string names[] = {u"#text", u"#cdata-section", u"#comment", u"p", u"e"};
    // Held as plain pointers, each given back by hand.
    std::vector<IXMLDOMNode*> held;
    // The range leaves out its end. Each pointer is released once and then erased, so that none
    // can be used or released again.
    const auto drop = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) held[i]->Release();
        held.erase(held.begin() + static_cast<long>(from), held.begin() + static_cast<long>(to));
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) {
            // Detach passes the count on to the vector, while passing gives up its own at the end
            // of each turn. Objects are thus made and dropped among those that stay.
            held.push_back(Child(root, i % 5).Detach());
            IXMLDOMNodePtr passing = Child(root, (i + 1) % 5);
            EXPECT_EQ(names[(i + 1) % 5], NameOf(passing));
        }
        for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(names[i % 5], NameOf(held[i])) << i;
        // Dropped from the middle and the end, then made again.
        drop(10, 30);
        drop(held.size() - 1, held.size());
        // After the drops 19 of the 40 are left, the old places 0 to 9 and 30 to 38. From 10 on,
        // the old place is i + 20: place 10 was 30, and 30 % 5 = 0 gives "#text".
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(names[(i < 10 ? i : i + 20) % 5], NameOf(held[i])) << i;
        drop(0, held.size());
    }
    IXMLDOMNamedNodeMapPtr attributes;
    root->get_attributes(&attributes);
    IXMLDOMNodePtr attribute;
    // One attribute, one node, one list of children and one selection are kept. Each must hold the
    // document on its own account.
    attributes->get_item(0, &attribute);
    IXMLDOMNodePtr last = Child(root, 4);
    IXMLDOMNodeListPtr children, selected;
    root->get_childNodes(&children);
    ASSERT_EQ(S_OK, root->selectNodes(_bstr_t(u"e"), &selected));
    // The document goes last, whatever order its objects are given back in.
    attributes = nullptr;
    // From here on no pointer to the root or the document is left, and the tree lives by the four
    // objects above.
    root = nullptr;
    doc = nullptr;
    EXPECT_EQ(u"a", NameOf(attribute));
    attribute = nullptr;
    IXMLDOMDocumentPtr owner;
    // A node can still hand out its document. Giving that pointer back must not end the document
    // while other objects are in use.
    EXPECT_EQ(S_OK, last->get_ownerDocument(&owner));
    owner = nullptr;
    EXPECT_EQ(u"e", NameOf(last));
    last = nullptr;
    long length = 0;
    EXPECT_EQ(S_OK, selected->get_length(&length));
    EXPECT_EQ(1, length);
    // The list of children is now the last object left, and it must still show all five.
    selected = nullptr;
    EXPECT_EQ(u"#text#cdata-section#commentpe", Names(children));
}

TEST(XmlDom, EditingKeepsDetachedNodesUsable) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    ASSERT_TRUE(LoadXml(doc, u"<r><old/></r>"));
    IXMLDOMElementPtr root, made;
    doc->get_documentElement(&root);
    // A created node belongs to the document but has no place in the tree until it is appended. It
    // can be filled before that.
    ASSERT_EQ(S_OK, doc->createElement(_bstr_t(u"n"), &made));
    // The number is turned into text, so it appears as k="7" in the markup below.
    EXPECT_EQ(S_OK, made->setAttribute(_bstr_t(u"k"), _variant_t(7L)));
    IXMLDOMCommentPtr comment;
    doc->createComment(_bstr_t(u"note"), &comment);
    EXPECT_EQ(S_OK, made->appendChild(comment, nullptr));
    EXPECT_EQ(S_OK, root->appendChild(made, nullptr));
    // root already contains made, so this would put an element inside its own descendant. It is
    // refused and leaves the tree as it was.
    EXPECT_EQ(E_FAIL, made->appendChild(root, nullptr)) << "no cycles";
    IXMLDOMNodePtr old;
    root->get_firstChild(&old);
    // The node leaves the tree, but old still refers to it and its name is read after the next
    // load.
    EXPECT_EQ(S_OK, root->removeChild(old, nullptr));
    BSTR xml = nullptr;
    root->get_xml(&xml);
    EXPECT_EQ(u"<r><n k=\"7\"><!--note--></n></r>", Take(xml));
    ASSERT_TRUE(LoadXml(doc, u"<other/>"));
    EXPECT_EQ(u"old", NameOf(old)) << "nodes of earlier loads stay usable";
    EXPECT_EQ(u"n", NameOf(made));
    // root belongs to the earlier tree and can still be edited. Its new text takes the place of
    // its children, made among them, and made has to remain usable for the calls below.
    root->put_text(_bstr_t(u"plain"));
    root->get_text(&xml);
    EXPECT_EQ(u"plain", Take(xml));
    EXPECT_EQ(S_OK, made->removeAttribute(_bstr_t(u"k")));
    _variant_t v;
    EXPECT_EQ(S_FALSE, made->getAttribute(_bstr_t(u"k"), &v));
    IXMLDOMDocumentPtr owner;
    // Even out of any tree and after another load, the node still knows the document that created
    // it.
    EXPECT_EQ(S_OK, made->get_ownerDocument(&owner));
}

TEST(XmlDom, XPathWithSelectionNamespaces) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    // In XPath a name without a prefix means no namespace, so elements under a default namespace
    // can be selected by name through a bound prefix such as p.
    ASSERT_TRUE(LoadXml(doc, u"<r xmlns='urn:x'><i n='1'/><i n='2'/></r>"));
    EXPECT_EQ(S_OK,
              doc->setProperty(_bstr_t(u"SelectionNamespaces"), _variant_t(u"xmlns:p='urn:x'")));
    // This value is not a namespace declaration. It is refused as a whole, and the earlier binding
    // stays in force for the selections below.
    EXPECT_EQ(E_FAIL, doc->setProperty(_bstr_t(u"SelectionNamespaces"), _variant_t(u"p=x")));
    _variant_t kept;
    doc->getProperty(_bstr_t(u"SelectionNamespaces"), &kept);
    EXPECT_EQ(u"xmlns:p='urn:x'", Text(kept.bstrVal));
    IXMLDOMNodeListPtr list;
    ASSERT_EQ(S_OK, doc->selectNodes(_bstr_t(u"/p:r/p:i"), &list));
    long n = 0;
    list->get_length(&n);
    EXPECT_EQ(2, n);
    IXMLDOMNodePtr one;
    // A path may end at an attribute, and the node given back is then the attribute itself.
    ASSERT_EQ(S_OK, doc->selectSingleNode(_bstr_t(u"//p:i[@n='2']/@n"), &one));
    EXPECT_EQ(u"n", NameOf(one));
    // Finding nothing is S_FALSE, while an expression that cannot be read is E_FAIL. Either way
    // the caller is left with a null pointer.
    EXPECT_EQ(S_FALSE, doc->selectSingleNode(_bstr_t(u"//p:none"), &one));
    EXPECT_EQ(nullptr, one.GetInterfacePtr());
    EXPECT_EQ(E_FAIL, doc->selectNodes(_bstr_t(u"//[bad"), &list));
    EXPECT_EQ(nullptr, list.GetInterfacePtr());
}

}  // namespace
