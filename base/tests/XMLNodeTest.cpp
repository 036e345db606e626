// The XML nodes: the exact text of each kind, escaping of markup characters, attribute
// lists, the document's layout settings, and trees too deep for recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ardavel/StringUtility.h"
#include "Ardavel/WideStringParser.h"
#include "Ardavel/XMLDocument.h"

namespace {

// Copies by length, so zero units inside the string are kept, and a string without a buffer
// compares as empty text.
std::u16string Text(const _WideString& s) {
    return s.getData() ? std::u16string(s.getData(), size_t(s.get_length())) : std::u16string();
}

// Opens the protected members that only the document's parser calls.
struct OpenElement : DOM::_XMLElement {
    using _XMLElement::addAttribute;
};

TEST(XMLNodeTest, AnElementWithAttributeAndChildrenIsWrittenLineByLine) {
    DOM::_XMLDocument document;
    // An empty value leaves no content, which is why c below is written in the short form. A value
    // that is not empty, as for d, is written between the tags on the same line.
    DOM::_XMLElement* a = document.addElement(u"a", u"");
    a->setAttributeNamed(u"b", u"1");
    a->addElement(u"c", u"");
    a->addElement(u"d", u"x");
    EXPECT_EQ(Text(a->toString(0)), u"<a b=\"1\">\r\n  <c/>\r\n  <d>x</d>\r\n</a>\r\n");
    EXPECT_EQ(Text(a->toFormatString()), Text(a->toString(0)));
    // With one top-level element and nothing else, the document adds no text of its own around it.
    EXPECT_EQ(Text(document.toString(0)), Text(a->toString(0)));
}

TEST(XMLNodeTest, EachKindWritesItsOwnForm) {
    DOM::_XMLDocument document;
    DOM::_XMLElement* root = document.addElement(u"r", u"");
    DOM::_XMLElement* withEmptyText = root->addElement(u"e", u"");
    // This child exists but holds nothing. The writer goes by the content and not by the number of
    // children, so the element still takes the short form <e/>.
    withEmptyText->addText(u"");
    DOM::_XMLElement* mixed = root->addElement(u"m", u"");
    mixed->setAttributeNamed(u"k", u"v");
    mixed->addText(u"t");
    mixed->addComment(u"c");
    // The document creates this instruction without adding it to its tree, so the test owns it and
    // deletes it at the end.
    DOM::_XMLProcessingInstruction* pi = document.createProcessingInstruction(nullptr);
    pi->setAttribute(u"version", u"1.0", true);
    pi->setAttribute(u"standalone", u"yes", true);
    DOM::_XMLProcessingInstruction bare;
    DOM::_XMLDocumentType doctype;
    DOM::_XMLAttribute* attribute = mixed->getAttribute(0);

    struct Case {
        const DOM::_XMLNode* node;
        // The level to indent by, at two spaces each: 2 gives the comment four spaces. Attributes,
        // text and instructions ignore it, as their rows with 3 and 4 show.
        int depth;
        std::u16string text;
    };
    // Building the table adds three more children to root. That is harmless because root itself is
    // not among the nodes written.
    const Case cases[] = {
        {attribute, 3, u"k=\"v\""},
        {mixed->firstChild(), 3, u"t"},
        {mixed->getNode(1), 2, u"    <!--c-->\r\n"},
        {root->addCDATASection(u"1<2"), 1, u"  <![CDATA[1<2]]>\r\n"},
        {pi, 4, u"<?xml version=\"1.0\" standalone=\"yes\"?>"},
        {&bare, 0, u"<?xml?>"},
        {&doctype, 1, u""},
        {withEmptyText, 1, u"  <e/>\r\n"},
        {root->addElement(u"n", u""), 0, u"<n/>\r\n"},
        {root->addElement(u"x", u"t"), 2, u"    <x>t</x>\r\n"},
        // A text child among other children is written on its own, as its value alone.
        {mixed, 0, u"<m k=\"v\">\r\nt  <!--c-->\r\n</m>\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.node->toString(c.depth)), c.text);
    // Deleted after the loop, since the table still points to it until then.
    delete pi;
}

// The rule checked here is that written text can be cut and decoded back to what was stored. The
// order matters: the parser has to find tags and quotes first, and references are decoded within
// the pieces.
TEST(XMLNodeTest, MarkupCharactersInTextAndValuesAreWrittenAsReferences) {
    DOM::_XMLDocument document;
    DOM::_XMLElement* a = document.addElement(u"a", u"");
    a->setAttributeNamed(u"v", u"x<y & 'q' \"z\">");
    a->addText(u"1<2 & 3>2 'it' \"is\"");
    const std::u16string written = Text(a->toString(0));
    EXPECT_EQ(written,
              u"<a v=\"x&#x3c;y &#x26; &#x27;q&#x27; &#x22;z&#x22;&#x3e;\">"
              u"1&#x3c;2 &#x26; 3&#x3e;2 'it' &#x22;is&#x22;</a>\r\n");

    // What was written cuts back into the same tokens and words: a start tag whose value
    // stays one word, the text run, and the end tag.
    _WideStringParser parser(written.c_str());
    _WideTagArray tags;
    // Three tokens mean that no character of the value or text was taken for markup, though both
    // held raw angle brackets before writing.
    ASSERT_EQ(parser.parseTags(&tags, _WideStringParser::DOCTYPE_XML, true), 3u);
    EXPECT_EQ(Text(tags.getTag(1)->get_wideString()),
              u"1&#x3c;2 &#x26; 3&#x3e;2 'it' &#x22;is&#x22;");
    _WideString start = tags.getTag(0)->get_wideString();
    // Drops the first and last unit, the angle brackets, so that the name and the attribute are
    // left to be split into words.
    _WideStringParser words(start.mid(1, start.get_length() - 2));
    _WideStringArray split;
    // The value contains spaces, but they stand between quotes, so the tag splits into a and one
    // word for v.
    ASSERT_EQ(words.parseStringsEx(&split, true), 2u);
    EXPECT_EQ(Text(split.getString(1)), u"v=\"x&#x3c;y &#x26; &#x27;q&#x27; &#x22;z&#x22;&#x3e;\"");
    // Decoded after the cut, they give back the text and the value as they were.
    _WideString decoded;
    ASSERT_TRUE(_StringUtility::convertWideStringToWideString(
        tags.getTag(1)->get_wideString(), decoded, _StringUtility::STRING_OPERATION_UNESCAPE, 127));
    EXPECT_EQ(Text(decoded), u"1<2 & 3>2 'it' \"is\"");
    ASSERT_TRUE(_StringUtility::convertWideStringToWideString(
        split.getString(1), decoded, _StringUtility::STRING_OPERATION_UNESCAPE, 127));
    // The decoded word holds bare quotes inside its outer pair. Splitting it at this point would
    // end the value too early, which is why decoding comes last.
    EXPECT_EQ(Text(decoded), u"v=\"x<y & 'q' \"z\">\"");

    // Comments and CDATA sections cannot hold references: they are written as they stand.
    EXPECT_EQ(Text(a->addComment(u"a<b&c")->toString(0)), u"<!--a<b&c-->\r\n");
    EXPECT_EQ(Text(a->addCDATASection(u"a<b&c")->toString(0)), u"<![CDATA[a<b&c]]>\r\n");

    // Each character in every place of the writer's blocks of eight units, in both forms
    // of the output (UTF-16 text and UTF-8 bytes), beside a unit beyond ASCII.
    // The apostrophe is a reference in values only.
    struct Escape {
        char16_t unit;
        std::u16string inText, inValue;
    };
    const Escape escapes[] = {{u'&', u"&#x26;", u"&#x26;"},
                              {u'<', u"&#x3c;", u"&#x3c;"},
                              {u'>', u"&#x3e;", u"&#x3e;"},
                              {u'"', u"&#x22;", u"&#x22;"},
                              {u'\'', u"'", u"&#x27;"}};
    for (const auto& [unit, reference, inValue] : escapes) {
        for (size_t run : {0, 1, 6, 7, 8, 9, 15, 16, 17}) {
            // The two runs always add up to 17 units, so the text is 18 units long and the
            // character under test stands at index run. With run 8 it opens the second block of
            // eight; with run 17 it is the last unit and nothing follows it.
            const std::u16string before(run, u'b'), after(17 - run, u'\u00e9');
            DOM::_XMLDocument shown;
            // Without a line end the expected string is just the element.
            shown.set_lineTermination(u"");
            DOM::_XMLElement* t = shown.addElement(u"t", u"");
            t->setAttributeNamed(u"v", (before + unit + after).c_str());
            t->addText((before + unit + after).c_str());
            const std::u16string expected = u"<t v=\"" + before + inValue + after + u"\">" +
                                            before + reference + after + u"</t>";
            EXPECT_EQ(Text(shown.toString(0)), expected);
            std::string bytes;
            for (char16_t c : expected) {
                if (c < 0x80) {
                    bytes += char(c);
                } else {
                    bytes += char(0xC0 | c >> 6);
                    bytes += char(0x80 | (c & 0x3F));
                }
            }
            EXPECT_EQ(shown.toUTF8Text(), bytes);
        }
    }
}

TEST(XMLNodeTest, AttributesAreFoundAndSetWithoutRegardToCase) {
    DOM::_XMLDocument document;
    OpenElement open;
    // The element stands outside the tree and merely points to the document, which attributes
    // created through it then report as their own. The document is declared first and so outlives
    // it.
    open.set_documentNode(&document);
    OpenElement* element = &open;
    DOM::_XMLAttribute* id = element->setAttributeNamed(u"id", u"1");
    // Setting a name that exists in another case changes the value and returns the same node. The
    // first spelling stays.
    EXPECT_EQ(element->setAttributeNamed(u"ID", u"2"), id);
    EXPECT_EQ(Text(id->get_nodeName()), u"id");
    EXPECT_EQ(Text(id->get_nodeValue()), u"2");
    EXPECT_EQ(id->get_parentNode(), element);
    EXPECT_EQ(id->get_documentNode(), &document);
    // Unlike setAttributeNamed, this appends without looking for the name, so two entries now
    // differ in case alone. A lookup by name returns the earlier one; the later is reached by
    // index.
    element->addAttribute(u"Id", u"3");
    EXPECT_EQ(element->getAttributeCount(), 2u);
    EXPECT_EQ(element->getAttributeNamed(u"iD"), id);
    EXPECT_EQ(element->getAttribute(2), nullptr);

    DOM::_XMLNamedNodeMap* map = element->get_attributes();
    EXPECT_EQ(map->getNamedNodeCount(), 2u);
    EXPECT_EQ(Text(map->getNamedNode(1)->get_nodeValue()), u"3");
    // Setting through the map changes an entry that exists but does not create one: an unknown
    // name returns null.
    EXPECT_EQ(map->setNodeNamed(u"ID", u"4"), id);
    EXPECT_EQ(Text(id->get_nodeValue()), u"4");
    EXPECT_EQ(map->setNodeNamed(u"none", u"x"), nullptr);
    EXPECT_EQ(map->getNodeNamed(u"none"), nullptr);
    EXPECT_EQ(map->getNodeNamed(nullptr), nullptr);
    // A null node is refused with the largest 32-bit value in place of an index, so a caller must
    // not use the result unchecked.
    EXPECT_EQ(map->addNamedNode(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(map->getNamedNode(7), nullptr);

    DOM::_XMLProcessingInstruction* pi = document.addProcessingInstruction();
    // The last argument says whether a missing attribute may be created. With false nothing is
    // added, as the count shows.
    EXPECT_EQ(pi->setAttribute(u"version", u"1.0", false), nullptr);
    EXPECT_EQ(pi->get_attributes()->getNamedNodeCount(), 0u);
    // Null is returned here although the attribute is created. A non-null result means that an
    // existing one was changed, as in the call with 1.1 below, so a new attribute has to be
    // fetched by name.
    EXPECT_EQ(pi->setAttribute(u"version", u"1.0", true), nullptr);
    DOM::_XMLAttribute* version = pi->getAttribute(u"VERSION");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(pi->setAttribute(u"Version", u"1.1", false), version);
    EXPECT_EQ(Text(version->get_nodeValue()), u"1.1");
    EXPECT_EQ(pi->getAttribute(u"encoding"), nullptr);
}

TEST(XMLNodeTest, ElementChildrenAndTextTests) {
    DOM::_XMLDocument document;
    // The value given here is kept on the element itself and does not become a text node. That is
    // why the element has a value but no children, and hasText is false.
    DOM::_XMLElement* element = document.addElement(u"e", u"value");
    EXPECT_EQ(Text(element->get_nodeValue()), u"value");
    EXPECT_FALSE(element->hasChildNodes());
    EXPECT_EQ(element->firstChild(), nullptr);
    EXPECT_FALSE(element->hasText());
    EXPECT_EQ(element->addChildNode(nullptr), nullptr);

    DOM::_XMLText* text = element->addText(u"");
    // hasText asks whether the text node is there, hasTextEmpty whether it holds anything. An
    // empty text node answers true to both.
    EXPECT_TRUE(element->hasText());
    EXPECT_TRUE(element->hasTextEmpty());
    text->set_nodeValue(u"t");
    EXPECT_FALSE(element->hasTextEmpty());
    // With an element beside the text, hasText turns false although the text node is still the
    // first child. A null value is accepted like an empty one.
    DOM::_XMLElement* child = element->addElement(u"c", nullptr);
    EXPECT_FALSE(element->hasText());
    EXPECT_EQ(element->getNodeCount(), 2u);
    EXPECT_EQ(element->getNode(1), child);
    EXPECT_EQ(element->getNode(2), nullptr);
    EXPECT_EQ(child->get_parentNode(), element);
    EXPECT_EQ(child->get_documentNode(), &document);
    EXPECT_EQ(child->get_nodeType(), DOM::ELEMENT_NODE);
    // The call returns null and stores nothing that getNameSpace could give back.
    EXPECT_EQ(element->setNameSpace(u"ns"), nullptr);
    EXPECT_EQ(element->getNameSpace(), nullptr);

    // A node made by the document joins the element through addChildNode.
    DOM::_XMLComment* comment = document.createComment(nullptr);
    // A node made by the document knows it before it has a place in the tree; joining an element
    // sets the parent.
    EXPECT_EQ(comment->get_documentNode(), &document);
    EXPECT_EQ(element->addChildNode(comment), comment);
    EXPECT_EQ(comment->get_parentNode(), element);

    // A new child list replaces (and destroys) the old one.
    element->set_childElements(nullptr);
    EXPECT_EQ(element->getNodeCount(), 0u);
    // The element takes over the new map, so the test does not delete it.
    element->set_attributes(new DOM::_XMLNamedNodeMap);
    EXPECT_EQ(element->getAttributeCount(), 0u);
}

TEST(XMLNodeTest, AnElementWithoutChildrenOrAttributesAnswersAsEmpty) {
    // Built without a document or any lists, so the readers below must answer 0, null or false
    // instead of following a missing list.
    DOM::_XMLElement bare;
    bare.set_nodeName(u"a");
    EXPECT_EQ(bare.getNodeCount(), 0u);
    EXPECT_EQ(bare.getAttributeCount(), 0u);
    EXPECT_EQ(bare.getNode(0), nullptr);
    EXPECT_EQ(bare.firstChild(), nullptr);
    EXPECT_EQ(bare.getAttribute(0), nullptr);
    EXPECT_EQ(bare.getAttributeNamed(u"x"), nullptr);
    EXPECT_FALSE(bare.hasText());
    EXPECT_EQ(Text(bare.toString(0)), u"<a/>\r\n");
    // The lists are there when asked for, and what is added through them is seen.
    ASSERT_NE(bare.get_childElements(), nullptr);
    // Asking for a list never yields null here, even on an element that has had no children or
    // attributes.
    ASSERT_NE(bare.get_attributes(), nullptr);
    EXPECT_EQ(bare.get_attributes()->getNamedNodeCount(), 0u);
    bare.setAttributeNamed(u"k", u"v");
    bare.addText(u"t");
    EXPECT_EQ(Text(bare.toString(0)), u"<a k=\"v\">t</a>\r\n");

    DOM::_XMLElement taken;
    taken.set_nodeName(u"b");
    taken.addText(u"x");
    taken.setAttributeNamed(u"k", u"v");
    // Null is a valid argument for both setters: it empties the element, which then writes in its
    // short form.
    taken.set_childElements(nullptr);
    taken.set_attributes(nullptr);
    EXPECT_EQ(Text(taken.toString(0)), u"<b/>\r\n");
    // Adding has to work after the list was replaced by null, so a new one is made when it is
    // needed.
    EXPECT_NE(taken.addElement(u"c", u""), nullptr);
    EXPECT_EQ(taken.getNodeCount(), 1u);
}

TEST(XMLNodeTest, AFirstChildAndAttributeAreInTheListsWhenTheyAreAskedFor) {
    // Asked for after one, or after two, children and attributes: the lists hold them in
    // order, and what is added later follows them.
    for (int before : {1, 2}) {
        SCOPED_TRACE(before);
        DOM::_XMLElement element;
        element.set_nodeName(u"a");
        std::vector<DOM::_XMLNode*> children;
        std::vector<DOM::_XMLAttribute*> attributes;
        // The nodes are added before either list has been asked for, and their addresses are kept
        // for comparison with the lists later.
        for (int i = 0; i < before; ++i) {
            children.push_back(element.addText(i ? u"t2" : u"t1"));
            attributes.push_back(element.setAttributeNamed(i ? u"k2" : u"k1", u"v"));
        }
        EXPECT_EQ(element.getNodeCount(), DWORD(before));
        EXPECT_EQ(element.getAttributeNamed(u"K1"), attributes[0]);
        EXPECT_EQ(element.getAttributeNamed(u"k3"), nullptr);
        _Container* list = element.get_childElements();
        DOM::_XMLNamedNodeMap* map = element.get_attributes();
        ASSERT_EQ(list->get_count(), DWORD(before));
        ASSERT_EQ(map->getNamedNodeCount(), DWORD(before));
        for (int i = 0; i < before; ++i) {
            // Compares addresses, not contents: the lists must hold the very nodes that were
            // handed out, in the order they were added.
            EXPECT_EQ(list->getItem(DWORD(i)), children[size_t(i)]);
            EXPECT_EQ(map->getNamedNode(DWORD(i)), attributes[size_t(i)]);
        }
        element.addComment(u"c");
        element.setAttributeNamed(u"k3", u"w");
        // The pointer was taken before the comment was added. It must stay valid and show the new
        // child, so later additions cannot go to a separate list.
        EXPECT_EQ(list->get_count(), DWORD(before + 1));
        EXPECT_EQ(element.getAttributeCount(), DWORD(before + 1));
        EXPECT_EQ(element.get_childElements(), list) << "made once";
        EXPECT_EQ(element.getNode(DWORD(before))->get_nodeType(), DOM::COMMENT_NODE);
    }
}

TEST(XMLNodeTest, DocumentLayoutAndTopLevelNodes) {
    DOM::_XMLDocument document;
    EXPECT_EQ(Text(document.toString(0)), u"");
    EXPECT_FALSE(document.hasRoot());
    EXPECT_EQ(document.get_nodeType(), DOM::DOCUMENT_NODE);
    EXPECT_EQ(Text(document.lineQuote()), u"\"");
    EXPECT_EQ(Text(document.lineSpace()), u"  ");
    EXPECT_EQ(Text(document.lineTermination()), u"\r\n");

    document.addProcessingInstruction()->setAttribute(u"version", u"1.0", true);
    DOM::_XMLElement* root = document.addElement(u"r", u"");
    // The value x and the child g together give mixed content. The value is written first, without
    // indentation or a line end, so in the expected text it stands directly before the two tabs
    // that indent g.
    root->addElement(u"c", u"x")->addElement(u"g", u"");
    // Only the first top-level element is written, so this one is missing from the output below.
    document.addElement(u"second", u"");
    // The layout is changed after the tree was built and still applies, because the nodes ask for
    // it when they are written.
    document.set_lineSpace(u"\t");
    document.set_lineTermination(u"\n");
    EXPECT_EQ(document.getRoot(), root);
    // The document ignores the depth it is given: with 5 its nodes still start at the left edge.
    EXPECT_EQ(Text(document.toString(5)),
              u"<?xml version=\"1.0\"?>\n<r>\n\t<c>\nx\t\t<g/>\n\t</c>\n</r>\n");

    // A node outside any document writes with the defaults.
    DOM::_XMLElement loose;
    loose.addElement(u"c", u"");
    EXPECT_EQ(Text(loose.toString(0)), u"<>\r\n  <c/>\r\n</>\r\n");

    document.resetDocument();
    EXPECT_EQ(document.get_childNodes()->get_count(), 0u);
    EXPECT_FALSE(document.hasRoot());
}

TEST(XMLNodeTest, DeepTreesAreWrittenAndDestroyedWithoutRecursion) {
    constexpr int kDepth = 100000;
    DOM::_XMLDocument document;
    // Indentation and line ends are switched off because at this depth they would add about 25
    // million units and hide the nesting being tested.
    document.set_lineSpace(u"");
    document.set_lineTermination(u"");
    DOM::_XMLElement* element = document.addElement(u"a", u"");
    // element moves down with each step, so every new node becomes the child of the one before it.
    // The innermost has no content and closes itself, which leaves kDepth - 1 pairs of tags around
    // it.
    for (int i = 1; i < kDepth; ++i) element = element->addElement(u"a", u"");
    std::u16string expected;
    for (int i = 1; i < kDepth; ++i) expected += u"<a>";
    expected += u"<a/>";
    for (int i = 1; i < kDepth; ++i) expected += u"</a>";
    EXPECT_EQ(Text(document.toString(0)), expected);
    // Destroys the deep tree inside the test body, where one stack frame per level could overflow
    // the stack.
    document.resetDocument();
}

TEST(XMLNodeTest, IndentationStopsGrowingAtSixtyFourLevels) {
    DOM::_XMLDocument document;
    DOM::_XMLElement* element = document.addElement(u"a", u"");
    // Gives 70 nested elements at depths 0 to 69, a few levels beyond the limit.
    for (int i = 1; i < 70; ++i) element = element->addElement(u"a", u"");
    const std::u16string text = Text(document.toString(0));
    // Depth 63 is the last below the limit: 63 * 2 = 126 spaces. The line end in front of the
    // search text makes the count exact, since a longer run would not match.
    EXPECT_NE(text.find(u"\r\n" + std::u16string(126, u' ') + u"<a>"), std::u16string::npos);
    // The innermost element is at depth 69 and would take 138 spaces without the limit; it stops
    // at 64 * 2 = 128.
    EXPECT_NE(text.find(u"\r\n" + std::u16string(128, u' ') + u"<a/>"), std::u16string::npos);
    EXPECT_EQ(text.find(std::u16string(129, u' ')), std::u16string::npos);
}

TEST(XMLNodeTest, StaticsClassifyTokens) {
    // The comment here is the shortest there can be, with nothing between its opening and closing
    // marks.
    _WideString endTag(u"</a>"), empty(u"<a/>"), comment(u"<!---->"), pi(u"<?x?>");
    _WideString cdata(u"<![CDATA[x]]>"), doctype(u"<!DOCTYPE a [x]>");
    EXPECT_TRUE(DOM::isDOMElement(&endTag, _WideString::TAG_STATUS_ENDING));
    EXPECT_TRUE(DOM::isDOMElement(&empty, _WideString::TAG_STATUS_EMPTY));
    // The status must match the form of the tag: an element that closes itself does not count as
    // an end tag.
    EXPECT_FALSE(DOM::isDOMElement(&empty, _WideString::TAG_STATUS_ENDING));
    EXPECT_TRUE(DOM::isDOMComment(&comment));
    EXPECT_TRUE(DOM::isDOMProcessingInstruction(&pi));
    EXPECT_TRUE(DOM::isDOMCDATASection(&cdata));
    EXPECT_TRUE(DOM::isDOMDocumentType(&doctype));
    EXPECT_TRUE(DOM::isDOMTag(&endTag));
    // The checks for tags, elements and comments accept null and answer false, so callers need no
    // test of their own before them.
    EXPECT_FALSE(DOM::isDOMTag(nullptr));
    EXPECT_FALSE(DOM::isDOMElement(nullptr, _WideString::TAG_STATUS_BEGINNING));
    EXPECT_FALSE(DOM::isDOMComment(nullptr));
    // This one answers true for an end tag and for null alike, so it cannot tell text from markup.
    // Code that sorts tokens has to try the more specific checks first.
    EXPECT_TRUE(DOM::isDOMText(&endTag));
    EXPECT_TRUE(DOM::isDOMText(nullptr));
    EXPECT_TRUE(DOM::isDOMAttribute(nullptr));
    EXPECT_TRUE(DOM::isDOMEntityReference(nullptr));
    // Both quote characters of XML count; the backquote does not.
    EXPECT_TRUE(DOM::isDOMQuote(u'"'));
    EXPECT_TRUE(DOM::isDOMQuote(u'\''));
    EXPECT_FALSE(DOM::isDOMQuote(u'`'));
    EXPECT_EQ(DOM::getMajorVersion(), 1);
    EXPECT_EQ(DOM::getMinorVersion(), 0);
    EXPECT_EQ(Text(DOM::getDescripton()), u"Document Object Model Core 3.0");
}

}  // namespace
