/*
 * Owns the top-level nodes of an XML tree, creates nodes linked to the document, and writes the
 * tree out as a string, as bytes or to a file. Nodes come from the create methods and reach the
 * top level through addChildNode. Each output path writes the processing instructions first and
 * then the first top-level element, the root; other top-level nodes are left out.
 */
#include "Ardavel/XMLDocument.h"

#include <algorithm>

#include "XMLTextOut.h"

DOM::_XMLDocument::_XMLDocument()
    : _XMLNode(DOCUMENT_NODE),
      childNodes(new _Container),
      lineQuoteText(u"\""),
      lineSpaceText(u"  "),
      lineTerminationText(u"\r\n"),
      version(u"1.0") {}

DOM::_XMLDocument::~_XMLDocument() {
    // Frees the nodes and leaves a fresh empty container behind, which the next line deletes.
    set_childNodes(nullptr);
    delete childNodes;
}

void DOM::_XMLDocument::set_childNodes(_Container* container) {
    // Without this check the container being kept would be destroyed along with the holder.
    if (container == childNodes) return;
    // The top-level nodes go through a stand-in element, whose destructor takes a deep
    // tree apart without recursion.
    _XMLElement holder;
    holder.set_childElements(childNodes);
    // Null installs an empty container, so the other methods can use childNodes without a check.
    // The old nodes die when holder leaves scope, after this line.
    childNodes = container ? container : new _Container;
}

void DOM::_XMLDocument::resetDocument() {
    set_childNodes(nullptr);
    childNodes->freeExtra();
    encoding = CHARSET_UTF_8;
    standalone = true;
    version = u"1.0";
}

_WideString DOM::_XMLDocument::toString(int) const {
    const _XMLElement* root = getRoot();
    _WideString text;
    for (DWORD i = 0; i < childNodes->get_count(); ++i) {
        auto* node = static_cast<const _XMLNode*>(childNodes->getItem(i));
        if (node && node->get_nodeType() == PROCESSING_INSTRUCTION_NODE) {
            text += node->toString(0);
            text += lineTerminationText;
        }
    }
    // Without declarations the root's text is the document's, handed on without a copy of
    // what may be a large text.
    if (text.isEmpty()) return root ? root->toString(0) : _WideString();
    // The root follows the declarations wherever it stands among the nodes: element, then
    // declaration, still gives declaration, line end, element.
    if (root) text += root->toString(0);
    return text;
}

namespace {

// What `toString(0)` gives, written into `out` as it is made.
void WriteDocument(const DOM::_XMLDocument& document, ardavel::TextOut& out) {
    // Must visit the same nodes in the same order as toString, or saved text and string would
    // differ.
    const _Container* nodes = document.get_childNodes();
    const _WideString end = document.lineTermination();
    for (DWORD i = 0; i < nodes->get_count(); ++i) {
        auto* node = static_cast<const DOM::_XMLNode*>(nodes->getItem(i));
        if (node && node->get_nodeType() == DOM::PROCESSING_INSTRUCTION_NODE) {
            out += node->toString(0);
            out += end;
        }
    }
    if (const DOM::_XMLElement* root = document.getRoot()) ardavel::WriteNode(root, 0, out);
}

}  // namespace

std::string DOM::_XMLDocument::toUTF8Text() const {
    ardavel::TextOut out;
    WriteDocument(*this, out);
    return out.take();
}

bool DOM::_XMLDocument::saveToFile(const WCHAR* path, _WideString& error) const {
    // Encoded in the document's charset as the tree is written, and written to the file
    // piece by piece.
    return ardavel::SaveText(path, error, encoding,
                             [this](ardavel::TextOut& out) { WriteDocument(*this, out); });
}

namespace {

// Sets the links to document and parent. A top-level node is made with a null parent and then
// handed to addChildNode, as addElement does.
template <class Kind>
Kind* Made(DOM::_XMLDocument* document, DOM::_XMLNode* parent) {
    auto* node = new Kind;
    node->set_documentNode(document);
    node->set_parentNode(parent);
    return node;
}

}  // namespace

DOM::_XMLElement* DOM::_XMLDocument::createElement(_XMLNode* parent) {
    return Made<_XMLElement>(this, parent);
}

DOM::_XMLText* DOM::_XMLDocument::createText(_XMLNode* parent) {
    return Made<_XMLText>(this, parent);
}

DOM::_XMLComment* DOM::_XMLDocument::createComment(_XMLNode* parent) {
    return Made<_XMLComment>(this, parent);
}

DOM::_XMLCDATASection* DOM::_XMLDocument::createCDATASection(_XMLNode* parent) {
    return Made<_XMLCDATASection>(this, parent);
}

DOM::_XMLProcessingInstruction* DOM::_XMLDocument::createProcessingInstruction(_XMLNode* parent) {
    return Made<_XMLProcessingInstruction>(this, parent);
}

DOM::_XMLAttribute* DOM::_XMLDocument::createAttribute(_XMLNode* parent) {
    return Made<_XMLAttribute>(this, parent);
}

void DOM::_XMLDocument::addChildNode(_XMLNode* node) {
    if (!node) return;
    // When full, the list grows by its own size, between 4 and 1,048,576 slots: 0 slots grow by 4,
    // 100 by 100. Adding many nodes thus needs few reallocations.
    if (childNodes->get_count() >= childNodes->get_size())
        childNodes->set_delta(std::clamp<DWORD>(childNodes->get_size(), 4, 1u << 20));
    // The document owns the node from here on, so one the container refuses is deleted.
    if (childNodes->add(node) == _MutableArray::noIndex) delete node;
}

DOM::_XMLElement* DOM::_XMLDocument::addElement(const WCHAR* name, const WCHAR* value) {
    _XMLElement* element = createElement(nullptr);
    element->set_nodeName(name);
    element->set_nodeValue(value);
    addChildNode(element);
    return element;
}

DOM::_XMLProcessingInstruction* DOM::_XMLDocument::addProcessingInstruction() {
    _XMLProcessingInstruction* instruction = createProcessingInstruction(nullptr);
    instruction->set_nodeName(u"xml");
    addChildNode(instruction);
    return instruction;
}

// Takes the first element in list order. The cast yields null for other node types and for empty
// slots, so both are passed over; null comes back when there is no element.
DOM::_XMLElement* DOM::_XMLDocument::getRoot() const {
    for (DWORD i = 0; i < childNodes->get_count(); ++i)
        if (auto* element =
                dynamic_cast<_XMLElement*>(static_cast<_Object*>(childNodes->getItem(i))))
            return element;
    return nullptr;
}
