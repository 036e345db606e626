/*
 * Builds, changes, writes and destroys the nodes of an XML tree. Text output runs from toString or
 * WriteNode through AppendElement, which walks the elements, to AppendLeaf for the other kinds;
 * both are templates, so the same code fills a string or a TextOut. An element owns its children
 * and attributes, and keeps the first of each in a plain field until a second one or a caller
 * needs a list, so a list and its single field are not in use together. Node memory carries a word
 * in front that tells operator delete whether an arena or the heap holds it. Writing and
 * destruction both use an explicit stack in place of recursion, which lets very deep trees
 * through.
 */
#include "Ardavel/XMLNode.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Ardavel/XMLDocument.h"
#include "NodeArena.h"
#include "XMLTextOut.h"

namespace {

using Node = DOM::_XMLNode;
using Element = DOM::_XMLElement;

// Beyond this depth lines are not indented further: the indentation of a deep tree would
// otherwise grow with the square of its depth.
constexpr int kMaxIndentDepth = 64;

// The indentation strings are built once per call, each from the one before: with two spaces a
// level, depth 0 is empty and depth 3 has six spaces. The list holds kMaxIndentDepth + 1 entries
// so that the deepest depth is itself a valid index.
struct Layout {
    Layout(std::u16string space, std::u16string end) : end(std::move(end)) {
        indents.resize(kMaxIndentDepth + 1);
        for (int depth = 1; depth <= kMaxIndentDepth; ++depth)
            indents[size_t(depth)] = indents[size_t(depth) - 1] + space;
    }
    // The indentation of each depth up to the deepest one written.
    std::vector<std::u16string> indents;
    std::u16string end;
};

// A string without data has a null pointer, which std::u16string must not be built from, so it
// becomes an empty string here.
std::u16string Units(const _WideString& s) {
    return s.getData() ? std::u16string(s.getData(), size_t(s.get_length())) : std::u16string();
}

// The layout comes from the node's document, so a node made without set_documentNode is written
// with two spaces and "\r\n" whatever tree it later hangs in.
Layout LayoutOf(const Node* node) {
    if (const DOM::_XMLDocument* document = node->get_documentNode())
        return Layout(Units(document->lineSpace()), Units(document->lineTermination()));
    return Layout(u"  ", u"\r\n");
}

// A string of the written text, zero units included.
_WideString ToWide(const std::u16string& text) {
    // The pointer constructor can find the end only by the first zero unit, so a text with zeros
    // inside would be cut there. Such a text goes unit by unit into a string of known length
    // instead.
    if (text.find(u'\0') == std::u16string::npos) return _WideString(text.c_str());
    _WideString result(WCHAR(0), int(std::min<size_t>(text.size(), 0x7FFFFFFF)));
    for (int i = 0; i < result.get_length(); ++i) result.setAt(i, text[size_t(i)]);
    return result;
}

// Writes the units as they stand, without escaping; values that need references go through
// AppendEscaped.
template <class Out>
void Append(Out& out, const _WideString& s) {
    if (s.getData()) out.append(s.getData(), size_t(s.get_length()));
}

template <class Out>
void AppendIndent(Out& out, const Layout& layout, int depth) {
    // Depth 70 gets the indentation of depth 64, and a negative depth gets none; without the clamp
    // either would index outside the list.
    out += layout.indents[size_t(std::clamp(depth, 0, kMaxIndentDepth))];
}

// The first unit at or after `i` that markup needs written as a reference: "&", "<", ">",
// the double quote, and in a value the apostrophe; `n` when there is none. Eight units at
// a time, as most text holds none of them.
int NextMarkup(const WCHAR* units, int i, int n, bool value) {
    const __m128i amp = _mm_set1_epi16(short(u'&'));
    const __m128i less = _mm_set1_epi16(short(u'<'));
    const __m128i greater = _mm_set1_epi16(short(u'>'));
    const __m128i quote = _mm_set1_epi16(short(u'"'));
    // Outside a value the apostrophe is looked for as a double quote, found already.
    const __m128i apostrophe = _mm_set1_epi16(short(value ? u'\'' : u'"'));
    // A block is loaded only while eight whole units remain, so nothing is read at or past `n`;
    // the loop after it takes the last seven or fewer.
    for (; i + 8 <= n; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(u, amp), _mm_cmpeq_epi16(u, less)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(u, greater), _mm_cmpeq_epi16(u, quote)),
                         _mm_cmpeq_epi16(u, apostrophe)));
        // The mask has two bits for each 16-bit unit: a first hit at unit 3 sets bits 6 and 7, so
        // 6 trailing zeros halve to 3.
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)))
            return i + std::countr_zero(mask) / 2;
    }
    for (; i < n; ++i) {
        const WCHAR c = units[i];
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || (value && c == u'\'')) return i;
    }
    return n;
}

// Markup characters become numeric references, which the loader decodes after it has cut
// the text into tags; a "'" only matters inside a value, where it would count as a quote.
// The text between them is written in runs.
template <class Out>
void AppendEscaped(Out& out, const _WideString& s, bool value) {
    const WCHAR* units = s.getData();
    const int n = units ? s.get_length() : 0;
    // For "a<b" the first hit is at 1: the run "a" is written, then "&#x3c;", and the run restarts
    // at 2. No further hit is found, so the loop ends and the last append writes "b".
    int run = 0;  // the start of the units not yet written
    for (int i = NextMarkup(units, 0, n, value); i < n; i = NextMarkup(units, run, n, value)) {
        const char16_t* reference;
        switch (units[i]) {
            case u'&':
                reference = u"&#x26;";
                break;
            case u'<':
                reference = u"&#x3c;";
                break;
            case u'>':
                reference = u"&#x3e;";
                break;
            case u'"':
                reference = u"&#x22;";
                break;
            // NextMarkup stops at five units only, so what is left here is the apostrophe, and
            // that only when `value` is set.
            default:
                reference = u"&#x27;";
                break;
        }
        out.append(units + run, size_t(i - run));
        // Each reference above is exactly six units long; one of another length would need its own
        // count here.
        out.append(reference, 6);
        run = i + 1;
    }
    out.append(units + run, size_t(n - run));
}

// The value stands in double quotes, so a quote inside it has to be a reference or the loader
// would end the value early.
template <class Out>
void AppendAttribute(Out& out, const Node* attribute) {
    Append(out, attribute->nodeNameText());
    out += u"=\"";
    AppendEscaped(out, attribute->nodeValueText(), true);
    out += u'"';
}

// A null list writes nothing. Each attribute brings its own leading space, so the caller adds none
// after the name.
template <class Out>
void AppendAttributes(Out& out, const DOM::_XMLNamedNodeMap* attributes) {
    for (DWORD i = 0; attributes && i < attributes->getNamedNodeCount(); ++i) {
        if (const Node* attribute = attributes->getNamedNode(i)) {
            out += u' ';
            AppendAttribute(out, attribute);
        }
    }
}

// Through the element's own accessors, which do not make a list it does not have.
template <class Out>
void AppendAttributes(Out& out, const Element* element) {
    for (DWORD i = 0; i < element->getAttributeCount(); ++i) {
        if (const Node* attribute = element->getAttribute(i)) {
            out += u' ';
            AppendAttribute(out, attribute);
        }
    }
}

// The content is not escaped, because the loader decodes only references above 127 in comments and
// CDATA sections: an "&" written as "&#x26;" would come back as those six units.
template <class Out>
void AppendFramed(Out& out, const Layout& layout, int depth, const char16_t* open, const Node* node,
                  const char16_t* close) {
    AppendIndent(out, layout, depth);
    out += open;
    Append(out, node->nodeValueText());
    out += close;
    out += layout.end;
}

// Attributes and texts are written bare, with neither indentation nor line end, while comments and
// CDATA sections take a line of their own. A document type leaves no output.
template <class Out>
void AppendLeaf(Out& out, const Layout& layout, int depth, const Node* node) {
    switch (node->get_nodeType()) {
        case DOM::ATTRIBUTE_NODE:
            AppendAttribute(out, node);
            break;
        case DOM::TEXT_NODE:
            AppendEscaped(out, node->nodeValueText(), false);
            break;
        case DOM::COMMENT_NODE:
            AppendFramed(out, layout, depth, u"<!--", node, u"-->");
            break;
        case DOM::CDATA_SECTION_NODE:
            AppendFramed(out, layout, depth, u"<![CDATA[", node, u"]]>");
            break;
        case DOM::DOCUMENT_TYPE_NODE:
            break;
        // Kinds whose toString calls Written need a case above: through this branch Written and
        // toString would call each other without end. A processing instruction builds its text
        // itself, so it can come this way.
        default:
            Append(out, node->toString(depth));
    }
}

// Depth first with a stack of its own, so that a deep tree does not exhaust the
// thread's stack.
template <class Out>
void AppendElement(Out& out, const Layout& layout, int depth, const Element* root) {
    struct Frame {
        // `next` is the index of the child to write when the walk returns to this element, and
        // `depth` is that of its own tags.
        const Element* element;
        DWORD next;
        int depth;
    };
    std::vector<Frame> open;
    auto startTag = [&](const Element* element, int at) {
        AppendIndent(out, layout, at);
        out += u'<';
        Append(out, element->nodeNameText());
        AppendAttributes(out, element);
        // A single non-empty text stays on the tag's line, as in "<a>x</a>", since added line ends
        // would become part of the text. Other children put the element on the stack, and its end
        // tag is written once they are done. An element with no children, or with one empty text,
        // becomes "<a/>".
        if (element->hasText() && !element->hasTextEmpty()) {
            out += u'>';
            AppendLeaf(out, layout, 0, element->firstChild());
            out += u"</";
            Append(out, element->nodeNameText());
            out += u'>';
        } else if (element->hasChildNodes() && !element->hasText()) {
            out += u'>';
            open.push_back({element, 0, at});
        } else {
            out += u"/>";
        }
        out += layout.end;
    };
    startTag(root, depth);
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.next < top.element->getNodeCount()) {
            // The index is advanced and the depth copied before startTag runs: it may push onto
            // `open`, which can move the frames and leave `top` dangling. That is also why the
            // loop continues at once and fetches the top frame afresh.
            const Node* child = top.element->getNode(top.next++);
            const int at = top.depth + 1;
            if (auto* element = dynamic_cast<const Element*>(child))
                startTag(element, at);
            else if (child)
                AppendLeaf(out, layout, at, child);
            continue;
        }
        AppendIndent(out, layout, top.depth);
        out += u"</";
        Append(out, top.element->nodeNameText());
        out += u'>';
        out += layout.end;
        open.pop_back();
    }
}

// Gathers the whole output in memory for the toString methods; WriteNode sends the same output
// straight to its target.
_WideString Written(const Node* node, int depth) {
    std::u16string out;
    Layout layout = LayoutOf(node);
    if (auto* element = dynamic_cast<const Element*>(node))
        AppendElement(out, layout, depth, element);
    else
        AppendLeaf(out, layout, depth, node);
    return ToWide(out);
}

}  // namespace

void ardavel::WriteNode(const Node* node, int depth, TextOut& out) {
    Layout layout = LayoutOf(node);
    if (auto* element = dynamic_cast<const Element*>(node))
        AppendElement(out, layout, depth, element);
    else
        AppendLeaf(out, layout, depth, node);
}

namespace {

// Lists of a document grow by their own size, so that filling them costs linear time, or
// by a larger step set beforehand (the parser's, which knows how many will come).
DWORD AddOwned(_Container* list, _Object* object) {
    // The step is renewed only when the list is full. From an empty list with a step of 4 or less,
    // the sizes run 4, 8, 16, 32; the step stays between 4 and 1048576.
    if (list->get_count() >= list->get_size())
        list->set_delta(
            std::clamp<DWORD>(std::max(list->get_size(), list->get_delta()), 4, 1u << 20));
    DWORD index = list->add(object);
    // The list takes ownership even when adding fails: the object is then destroyed here, so a
    // caller that gets noIndex must not touch or delete it.
    if (index == _MutableArray::noIndex) delete object;
    return index;
}

// Moves the container's objects to the list of objects still to destroy.
void TakeAll(_Container* list, std::vector<_Object*>& pending) {
    // The objects must leave the list before they are destroyed from `pending`, so that no list
    // still holds a pointer to them.
    if (!list) return;
    for (DWORD i = 0; i < list->get_count(); ++i)
        if (auto* object = static_cast<_Object*>(list->getItem(i))) pending.push_back(object);
    list->removeAll();
}

}  // namespace

// ---------------------------------------------------------------- named node map

DOM::_XMLNamedNodeMap::~_XMLNamedNodeMap() = default;

// Names are not compared here, so a second node of the same name is simply added; setNodeNamed is
// the way to change an existing one.
DWORD DOM::_XMLNamedNodeMap::addNamedNode(_XMLNode* node) {
    return node ? AddOwned(this, node) : noIndex;
}

DOM::_XMLNode* DOM::_XMLNamedNodeMap::getNamedNode(DWORD index) const {
    return index < get_count() ? static_cast<_XMLNode*>(getItem(index)) : nullptr;
}

// Searches from the front without regard to case, so the first of several equal names wins. A null
// name finds nothing.
DOM::_XMLNode* DOM::_XMLNamedNodeMap::getNodeNamed(const WCHAR* name) const {
    for (DWORD i = 0; name && i < get_count(); ++i) {
        _XMLNode* node = getNamedNode(i);
        if (node && node->get_nodeName().compareNoCase(name) == 0) return node;
    }
    return nullptr;
}

// Changes an existing node but never adds one: null tells the caller that the name is absent and
// that creating it is up to them.
DOM::_XMLNode* DOM::_XMLNamedNodeMap::setNodeNamed(const WCHAR* name, const WCHAR* value) {
    _XMLNode* node = getNodeNamed(name);
    if (node) node->set_nodeValue(value);
    return node;
}

// ---------------------------------------------------------------- node memory

// Every node has a word in front of it naming the arena it came from (NodeArena.h).
namespace {

constexpr size_t kOwnerBytes = ardavel::NodeArena::ownerBytes;

ardavel::NodeArena*& OwnerOf(void* node) { return ardavel::NodeArena::ownerOf(node); }

}  // namespace

void* DOM::_XMLNode::operator new(std::size_t bytes) {
    // The block is larger than the node by the owner word, and the address handed out lies behind
    // that word. A null owner marks a node with a heap block of its own.
    void* block = std::malloc(kOwnerBytes + bytes);
    if (!block) throw std::bad_alloc();
    void* node = static_cast<char*>(block) + kOwnerBytes;
    OwnerOf(node) = nullptr;
    return node;
}

// This runs after the destructor, when the node's members are gone, so the owner has to be read
// from the word in front. A node of an arena only reports its release; a heap node is freed from
// the address malloc gave, kOwnerBytes before the node.
void DOM::_XMLNode::operator delete(void* node) {
    if (!node) return;
    if (ardavel::NodeArena* arena = OwnerOf(node))
        arena->release();
    else
        std::free(static_cast<char*>(node) - kOwnerBytes);
}

// ---------------------------------------------------------------- leaf kinds

DOM::_XMLNode::~_XMLNode() = default;

DOM::_XMLAttribute::~_XMLAttribute() = default;
_WideString DOM::_XMLAttribute::toString(int depth) const { return Written(this, depth); }

DOM::_XMLText::~_XMLText() = default;
_WideString DOM::_XMLText::toString(int depth) const { return Written(this, depth); }

DOM::_XMLComment::~_XMLComment() = default;
_WideString DOM::_XMLComment::toString(int depth) const { return Written(this, depth); }

DOM::_XMLCDATASection::~_XMLCDATASection() = default;
_WideString DOM::_XMLCDATASection::toString(int depth) const { return Written(this, depth); }

DOM::_XMLDocumentType::~_XMLDocumentType() = default;
// Empty to match AppendLeaf, which leaves this kind out of a written tree.
_WideString DOM::_XMLDocumentType::toString(int) const { return _WideString(); }

// ---------------------------------------------------------------- element

DOM::_XMLElement::_XMLElement() : _XMLNode(ELEMENT_NODE) {}

// Asking for the list creates it, even on a const element, and moves the single child in as its
// first entry. The field is cleared in the same step, so the child is not owned twice. Code that
// only reads can use getNode, which creates nothing.
_Container* DOM::_XMLElement::get_childElements() const {
    if (!childElements) {
        childElements = new _Container;
        if (_XMLNode* only = std::exchange(onlyChild, nullptr)) AddOwned(childElements, only);
    }
    return childElements;
}

// Works as get_childElements does, for the attributes: the single one becomes the first entry,
// which keeps the written order.
DOM::_XMLNamedNodeMap* DOM::_XMLElement::get_attributes() const {
    if (!attributes) {
        attributes = new _XMLNamedNodeMap;
        if (_XMLAttribute* only = std::exchange(onlyAttribute, nullptr))
            attributes->addNamedNode(only);
    }
    return attributes;
}

// The single attribute is in no list, so it is deleted separately. Children are gathered in
// `pending` before their list is deleted, and the loop takes whole subtrees apart from there, so
// destructor calls do not nest with the depth of the tree.
DOM::_XMLElement::~_XMLElement() {
    delete attributes;
    delete onlyAttribute;
    std::vector<_Object*> pending;
    auto takeChildren = [&pending](_XMLElement* element) {
        TakeAll(element->childElements, pending);
        if (_XMLNode* only = std::exchange(element->onlyChild, nullptr)) pending.push_back(only);
    };
    takeChildren(this);
    delete childElements;
    while (!pending.empty()) {
        _Object* object = pending.back();
        pending.pop_back();
        // Its children join the list before it goes, so each destructor meets an
        // element without children.
        if (auto* element = dynamic_cast<_XMLElement*>(object)) takeChildren(element);
        delete object;
    }
}

_WideString DOM::_XMLElement::toString(int depth) const { return Written(this, depth); }

// Shared by the text, comment and CDATA adders. The document is passed on because addChildNode
// sets only the parent.
template <class Kind>
Kind* DOM::_XMLElement::addValueNode(const WCHAR* text) {
    auto* node = new Kind;
    node->set_documentNode(get_documentNode());
    node->set_nodeValue(text);
    addChildNode(node);
    return node;
}

DOM::_XMLElement* DOM::_XMLElement::addElement(const WCHAR* name, const WCHAR* text) {
    auto* element = new _XMLElement;
    element->set_documentNode(get_documentNode());
    element->set_nodeName(name);
    // A null or empty text adds no child, so the element is written as "<a/>".
    if (text && *text) element->addText(text);
    addChildNode(element);
    return element;
}

DOM::_XMLText* DOM::_XMLElement::addText(const WCHAR* text) { return addValueNode<_XMLText>(text); }

DOM::_XMLComment* DOM::_XMLElement::addComment(const WCHAR* text) {
    return addValueNode<_XMLComment>(text);
}

DOM::_XMLCDATASection* DOM::_XMLElement::addCDATASection(const WCHAR* text) {
    return addValueNode<_XMLCDATASection>(text);
}

// Takes ownership of the node. The first child needs no list; a second one makes get_childElements
// move the first into a new list, so adding A and then B gives A, B. Once a list exists, even an
// empty one, children go there. Null comes back for a null node or a failed add, which has
// destroyed the node.
DOM::_XMLNode* DOM::_XMLElement::addChildNode(_XMLNode* node) {
    if (!node) return nullptr;
    node->set_parentNode(this);
    if (!childElements && !onlyChild) {
        onlyChild = node;
        return node;
    }
    return AddOwned(get_childElements(), node) == _MutableArray::noIndex ? nullptr : node;
}

// Adds without looking for the name; setAttributeNamed is the one that avoids duplicates.
DOM::_XMLAttribute* DOM::_XMLElement::addAttribute(const WCHAR* name, const WCHAR* value) {
    auto* attribute = new _XMLAttribute;
    attribute->set_documentNode(get_documentNode());
    attribute->set_nodeName(name);
    attribute->set_nodeValue(value);
    return addAttributeNode(attribute);
}

// Ownership and storage follow addChildNode: one attribute sits in the field, a second brings the
// list.
DOM::_XMLAttribute* DOM::_XMLElement::addAttributeNode(_XMLAttribute* attribute) {
    if (!attribute) return nullptr;
    attribute->set_parentNode(this);
    if (!attributes && !onlyAttribute) {
        onlyAttribute = attribute;
        return attribute;
    }
    return get_attributes()->addNamedNode(attribute) == _MutableArray::noIndex ? nullptr
                                                                               : attribute;
}

// An existing attribute keeps its place and its spelling of the name, and only the value changes;
// a new one goes to the end.
DOM::_XMLAttribute* DOM::_XMLElement::setAttributeNamed(const WCHAR* name, const WCHAR* value) {
    if (_XMLAttribute* attribute = getAttributeNamed(name)) {
        attribute->set_nodeValue(value);
        return attribute;
    }
    return addAttribute(name, value);
}

DOM::_XMLAttribute* DOM::_XMLElement::getAttribute(DWORD index) const {
    // Without a list the single attribute answers to index 0. When there is none either, the field
    // is null, and so is the answer.
    if (!attributes) return index == 0 ? onlyAttribute : nullptr;
    return static_cast<_XMLAttribute*>(attributes->getNamedNode(index));
}

DOM::_XMLAttribute* DOM::_XMLElement::getAttributeNamed(const WCHAR* name) const {
    if (attributes) return static_cast<_XMLAttribute*>(attributes->getNodeNamed(name));
    if (name && onlyAttribute && onlyAttribute->get_nodeName().compareNoCase(name) == 0)
        return onlyAttribute;
    return nullptr;
}

// An index past the end gives null in both storage forms.
DOM::_XMLNode* DOM::_XMLElement::getNode(DWORD index) const {
    if (!childElements) return index == 0 ? onlyChild : nullptr;
    return index < childElements->get_count()
               ? static_cast<_XMLNode*>(childElements->getItem(index))
               : nullptr;
}

// True only when the text is the sole child: a text next to a comment answers false, and
// AppendElement then writes the children one by one.
bool DOM::_XMLElement::hasText() const {
    const _XMLNode* only = getNodeCount() == 1 ? getNode(0) : nullptr;
    return only && only->get_nodeType() == TEXT_NODE;
}

// False for an element without any text child, so it does not mean "has no text".
bool DOM::_XMLElement::hasTextEmpty() const {
    return hasText() && getNode(0)->nodeValueText().get_length() == 0;
}

void DOM::_XMLElement::set_childElements(_Container* container) {
    if (container && container == childElements) return;
    // Destroyed through a stand-in element, so a deep tree goes without recursion.
    _XMLElement holder;
    holder.childElements = std::exchange(childElements, container);
    holder.onlyChild = std::exchange(onlyChild, nullptr);
}

void DOM::_XMLElement::set_attributes(_XMLNamedNodeMap* map) {
    // As in set_childElements, null goes on even when there is no list, so that the single
    // attribute is removed too.
    if (map && map == attributes) return;
    delete attributes;
    delete std::exchange(onlyAttribute, nullptr);
    attributes = map;
}

// ---------------------------------------------------------------- processing instruction

DOM::_XMLProcessingInstruction::_XMLProcessingInstruction()
    : _XMLNode(PROCESSING_INSTRUCTION_NODE), attributes(new _XMLNamedNodeMap) {}

DOM::_XMLProcessingInstruction::~_XMLProcessingInstruction() { delete attributes; }

// With a version attribute this gives <?xml version="1.0"?>, without indentation or a line end.
_WideString DOM::_XMLProcessingInstruction::toString(int) const {
    std::u16string out = u"<?xml";
    AppendAttributes(out, attributes);
    out += u"?>";
    return ToWide(out);
}

DOM::_XMLAttribute* DOM::_XMLProcessingInstruction::setAttribute(const WCHAR* name,
                                                                 const WCHAR* value, bool create) {
    // An attribute already present, compared without regard to case, takes the new value in place.
    // Otherwise `create` decides whether one is added at the end or the instruction stays as it
    // was.
    if (auto* attribute = static_cast<_XMLAttribute*>(attributes->setNodeNamed(name, value)))
        return attribute;
    if (create) {
        auto* attribute = new _XMLAttribute;
        attribute->set_documentNode(get_documentNode());
        attribute->set_parentNode(this);
        attribute->set_nodeName(name);
        attribute->set_nodeValue(value);
        attributes->addNamedNode(attribute);
    }
    return nullptr;
}

DOM::_XMLAttribute* DOM::_XMLProcessingInstruction::getAttribute(const WCHAR* name) const {
    return static_cast<_XMLAttribute*>(attributes->getNodeNamed(name));
}

void DOM::_XMLProcessingInstruction::set_attributes(_XMLNamedNodeMap* map) {
    if (map == attributes) return;
    delete attributes;
    // The list is replaced but never left null, as the other methods use it without a test; null
    // therefore means an empty list.
    attributes = map ? map : new _XMLNamedNodeMap;
}
