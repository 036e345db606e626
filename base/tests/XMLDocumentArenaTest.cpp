// The memory of a loaded document: its nodes come from the load's arena and read their
// names and values in the document's own copy of the text. Nodes outlive their document,
// move to other documents and go one by one; the caller's text is never written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "../src/SharedText.h"
#include "Ardavel/XMLDocument.h"

namespace {

using Document = DOM::_XMLDocument;

std::u16string Units(const _WideString& s) {
    return std::u16string(s.getData() ? s.getData() : u"", size_t(s.get_length()));
}

std::u16string Saved(const Document& document) {
    _WideString text, error;
    EXPECT_TRUE(document.saveToString(text, error));
    return Units(text);
}

// Every name and value a load reads in place, with and without references to decode.
constexpr const char16_t* kEveryKind =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    u"<r&#233;c k=\"v&#x26;w\" K='last' e=\"\" n=\"&#60;\">"
    u"<t>a &#x26; b&#60;c&bogus;d</t><e/><!--n&#233;te--><![CDATA[x &#233; &amp; y]]>"
    u"<u a=\"1\">plain</u></r&#233;c>";
constexpr const char16_t* kEveryKindSaved =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    u"<r\u00e9c k=\"last\" e=\"\" n=\"&#x3c;\">\r\n"
    u"  <t>a &#x26; b&#x3c;cd</t>\r\n"
    u"  <e/>\r\n"
    u"  <!--n\u00e9te-->\r\n"
    u"  <![CDATA[x \u00e9 &amp; y]]>\r\n"
    u"  <u a=\"1\">plain</u>\r\n"
    u"</r\u00e9c>\r\n";

TEST(XMLDocumentArenaTest, EveryRouteOfTheTextGivesTheSameTreeAndLeavesTheCallersText) {
    const std::u16string original = kEveryKind;
    {
        SCOPED_TRACE("a pointer: the document reads a copy");
        std::u16string caller = original;
        Document document;
        _WideString error;
        ASSERT_TRUE(document.loadFromString(caller.c_str(), error));
        EXPECT_EQ(Saved(document), kEveryKindSaved);
        EXPECT_EQ(caller, original);
    }
    {
        SCOPED_TRACE("a string of its own: taken without a copy");
        _WideString text(original.c_str());
        const WCHAR* units = text.getData();
        Document document;
        _WideString error;
        ASSERT_TRUE(document.loadFromString(std::move(text), error));
        EXPECT_EQ(Saved(document), kEveryKindSaved);
        // An attribute's name reads the taken units where they stood.
        EXPECT_EQ(document.getRoot()->getAttribute(0)->nodeNameText().getData(),
                  units + original.find(u"k="));
    }
    {
        SCOPED_TRACE("a string whose buffer another string holds: copied first");
        _WideString other(original.c_str());
        _WideString shared = ardavel::SharedText::share(other);
        Document document;
        _WideString error;
        ASSERT_TRUE(document.loadFromString(std::move(shared), error));
        EXPECT_EQ(Saved(document), kEveryKindSaved);
        EXPECT_EQ(Units(other), original);
    }
    {
        SCOPED_TRACE("a string that is the empty text, and one without buffer");
        Document document;
        _WideString error;
        EXPECT_FALSE(document.loadFromString(_WideString(u""), error));
        EXPECT_EQ(Units(error), u"loadFromString:no nodes");
        _WideString none;
        none.empty();
        EXPECT_FALSE(document.loadFromString(std::move(none), error));
        EXPECT_EQ(Units(error), u"loadFromString:bad input string");
    }
}

TEST(XMLDocumentArenaTest, ValuesReadInPlaceEndAtTheirOwnEndAndAreCopiedWhenTaken) {
    Document document;
    _WideString error;
    ASSERT_TRUE(document.loadFromString(kEveryKind, error));
    const DOM::_XMLElement* root = document.getRoot();
    ASSERT_NE(root, nullptr);
    const DOM::_XMLNode* text = static_cast<DOM::_XMLElement*>(root->getNode(0))->firstChild();
    ASSERT_NE(text, nullptr);
    // Each reads as a terminated text of its own length.
    for (const _WideString* s :
         {&text->nodeValueText(), &root->nodeNameText(), &root->getAttribute(0)->nodeNameText(),
          &root->getAttribute(0)->nodeValueText()}) {
        ASSERT_NE(s->getData(), nullptr);
        EXPECT_EQ(s->getData()[s->get_length()], 0);
        EXPECT_EQ(s->get_size(), int(2 * (s->get_length() + 1)));
    }
    EXPECT_EQ(Units(text->nodeValueText()), u"a & b<cd");
    // A copy is a string of its own: changing it leaves the node.
    _WideString value = text->get_nodeValue();
    value.setAt(0, u'X');
    value += u"more";
    EXPECT_EQ(Units(text->nodeValueText()), u"a & b<cd");
    EXPECT_EQ(Units(value), u"X & b<cdmore");
}

TEST(XMLDocumentArenaTest, NodesGoOneByOneOutliveTheirDocumentAndMoveToAnother) {
    auto first = std::make_unique<Document>();
    _WideString error;
    ASSERT_TRUE(first->loadFromString(
        u"<list><item id=\"1\">one</item><item id=\"2\">two</item><item id=\"3\">three</item>"
        u"<item id=\"4\" x=\"y\">four</item></list>",
        error));
    DOM::_XMLElement* list = first->getRoot();
    ASSERT_EQ(list->getNodeCount(), 4u);
    _Container* items = list->get_childElements();
    auto* kept = static_cast<DOM::_XMLElement*>(items->getItem(1));
    auto* dropped = static_cast<DOM::_XMLElement*>(items->getItem(2));
    // Taken out of the tree, one to keep and one to destroy now.
    items->removeAt(1, 2);
    delete dropped;
    // Replaced one by one: a value, the attributes, the children of a parsed element.
    auto* fourth = static_cast<DOM::_XMLElement*>(items->getItem(3));
    fourth->setAttributeNamed(u"ID", u"four");
    fourth->set_attributes(nullptr);
    fourth->set_childElements(nullptr);
    fourth->addText(u"new");
    static_cast<DOM::_XMLElement*>(items->getItem(0))->firstChild()->set_nodeValue(u"uno");
    EXPECT_EQ(Saved(*first),
              u"<list>\r\n  <item id=\"1\">uno</item>\r\n  <item>new</item>\r\n</list>\r\n");

    // The kept element outlives its document, names, values, attributes and all.
    first.reset();
    EXPECT_EQ(Units(kept->nodeNameText()), u"item");
    EXPECT_EQ(Units(kept->getAttribute(0)->nodeValueText()), u"2");
    EXPECT_EQ(Units(kept->firstChild()->nodeValueText()), u"two");

    // It joins another loaded document's tree, which destroys it with its own nodes.
    Document second;
    ASSERT_TRUE(second.loadFromString(_WideString(u"<other><a>text</a></other>"), error));
    second.getRoot()->addChildNode(kept);
    EXPECT_EQ(Saved(second),
              u"<other>\r\n  <a>text</a>\r\n  <item id=\"2\">two</item>\r\n</other>\r\n");

    // A load in place of the tree destroys the old nodes, the moved one among them.
    ASSERT_TRUE(second.loadFromString(u"<again/>", error));
    EXPECT_EQ(Saved(second), u"<again/>\r\n");
}

TEST(XMLDocumentArenaTest, ADocumentLoadedOverAndOverKeepsOnlyItsLastTree) {
    Document document;
    _WideString error;
    std::unique_ptr<DOM::_XMLElement> made(document.createElement(nullptr));
    made->set_nodeName(u"made");
    for (int round = 0; round < 50; ++round) {
        std::u16string text = u"<r n=\"" + std::u16string(1, char16_t(u'a' + round % 26)) +
                              u"\"><c>x</c><c>y</c></r>";
        ASSERT_TRUE(document.loadFromString(text.c_str(), error));
        EXPECT_EQ(Units(document.getRoot()->getAttribute(0)->nodeValueText()),
                  std::u16string(1, char16_t(u'a' + round % 26)));
    }
    // A node the document made outside any load is the caller's, as before.
    made->addElement(u"child", u"text");
    EXPECT_EQ(Units(made->toString(0)), u"<made>\r\n  <child>text</child>\r\n</made>\r\n");
}

}  // namespace
