// The XML 4.0 document: creation by ProgID, loading and parse errors, the tree as
// the DOM shows it, editing, saving, and XPath selection.
#include <comdef.h>
#include <gtest/gtest.h>
#include <msxml4.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "XmlTestSupport.h"
#include "machine/Root.h"

using namespace MSXML2;

namespace {

using namespace xmltest;

TEST(XmlClasses, ProgIdsInterfacesAndTheRootSetting) {
    CLSID clsid;
    EXPECT_EQ(S_OK, CLSIDFromProgID(u"msxml2.xsltemplate.4.0", &clsid));
    EXPECT_EQ(CLSID_XSLTemplate40, clsid);
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Msxml2.DOMDocument.9.0", &clsid));
    EXPECT_EQ(GUID{}, clsid);
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr,
                                              CLSCTX_INPROC_SERVER, IID_IXSLTemplate, &p));
    EXPECT_EQ(nullptr, p);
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
    const Expected expected[] = {
        {NODE_TEXT, u"#text", u"\n  "},
        {NODE_ELEMENT, u"child", u"t"},
        {NODE_CDATA_SECTION, u"#cdata-section", u"<raw>"},
        {NODE_PROCESSING_INSTRUCTION, u"pi", u"d"},
    };
    children->get_length(&n);
    ASSERT_EQ(4, n) << "white space between elements is kept";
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
    EXPECT_EQ(S_FALSE, children->get_item(4, &none));

    _variant_t value;
    EXPECT_EQ(S_OK, root->getAttribute(_bstr_t(u"B"), &value));
    EXPECT_EQ(u"x&y", Text(value.bstrVal));
    VARIANT missing;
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
    EXPECT_EQ(S_FALSE, a->get_parentNode(&parent));
    IXMLDOMAttributePtr attribute;
    EXPECT_EQ(S_OK, a->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&attribute)));
    IXMLDOMElementPtr notElement;
    EXPECT_EQ(E_NOINTERFACE,
              a->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&notElement)));
}

TEST(XmlDom, ParseErrorsCarryCodeLineAndPosition) {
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
        EXPECT_EQ(0xC00CE000u, static_cast<unsigned long>(code) & 0xFFFFF000u);
        if (c.line) {
            EXPECT_EQ(c.line, line);
            EXPECT_GT(pos, 0);
        }
        IXMLDOMElementPtr root;
        EXPECT_EQ(S_FALSE, doc->get_documentElement(&root)) << "a failed load empties";
    }
    EXPECT_TRUE(LoadXml(doc, u"<ok/>"));
    IXMLDOMParseErrorPtr error;
    doc->get_parseError(&error);
    long code = -1;
    error->get_errorCode(&code);
    EXPECT_EQ(0, code);
}

TEST(XmlDom, NothingIsFetched) {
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
        std::ofstream out(HostFile("in.xml"), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><v>1</v></r>";
        out.put('\0');
    }
    IXMLDOMDocument2Ptr doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(S_OK, doc->load(_variant_t(u"C:\\in.xml"), &ok));
    EXPECT_EQ(VARIANT_TRUE, ok);
    EXPECT_EQ(S_FALSE, doc->load(_variant_t(u"C:\\missing.xml"), &ok));
    IXMLDOMParseErrorPtr error;
    doc->get_parseError(&error);
    long code = 0;
    error->get_errorCode(&code);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), code);

    ASSERT_EQ(S_OK, doc->load(_variant_t(u"C:\\in.xml"), &ok));
    EXPECT_EQ(S_OK, doc->save(_variant_t(u"C:\\out.xml")));
    EXPECT_EQ(E_ACCESSDENIED, doc->save(_variant_t(u"C:\\no\\such\\out.xml")));
    EXPECT_EQ(E_INVALIDARG, doc->save(_variant_t(1L)));
    IXMLDOMDocument2Ptr again = NewDocument();
    ASSERT_EQ(S_OK, again->load(_variant_t(u"C:\\out.xml"), &ok));
    BSTR a = nullptr, b = nullptr;
    doc->get_xml(&a);
    again->get_xml(&b);
    EXPECT_EQ(Take(a), Take(b));
}

TEST(XmlDom, EditingKeepsDetachedNodesUsable) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    ASSERT_TRUE(LoadXml(doc, u"<r><old/></r>"));
    IXMLDOMElementPtr root, made;
    doc->get_documentElement(&root);
    ASSERT_EQ(S_OK, doc->createElement(_bstr_t(u"n"), &made));
    EXPECT_EQ(S_OK, made->setAttribute(_bstr_t(u"k"), _variant_t(7L)));
    IXMLDOMCommentPtr comment;
    doc->createComment(_bstr_t(u"note"), &comment);
    EXPECT_EQ(S_OK, made->appendChild(comment, nullptr));
    EXPECT_EQ(S_OK, root->appendChild(made, nullptr));
    EXPECT_EQ(E_FAIL, made->appendChild(root, nullptr)) << "no cycles";
    IXMLDOMNodePtr old;
    root->get_firstChild(&old);
    EXPECT_EQ(S_OK, root->removeChild(old, nullptr));
    BSTR xml = nullptr;
    root->get_xml(&xml);
    EXPECT_EQ(u"<r><n k=\"7\"><!--note--></n></r>", Take(xml));
    ASSERT_TRUE(LoadXml(doc, u"<other/>"));
    EXPECT_EQ(u"old", NameOf(old)) << "nodes of earlier loads stay usable";
    EXPECT_EQ(u"n", NameOf(made));
    root->put_text(_bstr_t(u"plain"));
    root->get_text(&xml);
    EXPECT_EQ(u"plain", Take(xml));
    EXPECT_EQ(S_OK, made->removeAttribute(_bstr_t(u"k")));
    _variant_t v;
    EXPECT_EQ(S_FALSE, made->getAttribute(_bstr_t(u"k"), &v));
    IXMLDOMDocumentPtr owner;
    EXPECT_EQ(S_OK, made->get_ownerDocument(&owner));
}

TEST(XmlDom, XPathWithSelectionNamespaces) {
    IXMLDOMDocument2Ptr doc = NewDocument();
    ASSERT_TRUE(LoadXml(doc, u"<r xmlns='urn:x'><i n='1'/><i n='2'/></r>"));
    EXPECT_EQ(S_OK,
              doc->setProperty(_bstr_t(u"SelectionNamespaces"), _variant_t(u"xmlns:p='urn:x'")));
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
    ASSERT_EQ(S_OK, doc->selectSingleNode(_bstr_t(u"//p:i[@n='2']/@n"), &one));
    EXPECT_EQ(u"n", NameOf(one));
    EXPECT_EQ(S_FALSE, doc->selectSingleNode(_bstr_t(u"//p:none"), &one));
    EXPECT_EQ(nullptr, one.GetInterfacePtr());
    EXPECT_EQ(E_FAIL, doc->selectNodes(_bstr_t(u"//[bad"), &list));
    EXPECT_EQ(nullptr, list.GetInterfacePtr());
}

}  // namespace
