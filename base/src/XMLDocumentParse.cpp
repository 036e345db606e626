// The document's load and save: tokens to nodes, text to tokens, the declaration's
// pseudo-attributes.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Ardavel/XMLDocument.h"
#include "NodeArena.h"
#include "SharedText.h"
#include "TextOps.h"
#include "XMLDocumentTrace.h"
#include "Ardavel/XMLTagSplit.h"
#include "Ardavel/XMLTokens.h"

using Document = DOM::_XMLDocument;
using ardavel::TagAttributeSpan;
using ardavel::TagSpan;
using ardavel::detail::FindUnitIn;

namespace {

// Units as a string of their own, in one exact-size buffer.
_WideString FromUnits(const WCHAR* p, size_t n) {
    _WideString result;
    if (n > 0x7FFFFFFE) return result;
    if (WCHAR* units = result.prepare(int(n))) std::copy(p, p + n, units);
    return result;
}

// A piece of the document's text that the parse may write: the arena's own copy.
WCHAR* Writable(TagSpan s) { return const_cast<WCHAR*>(s.p); }

// `s` reads the first `n` units at `p` in place: the unit after them becomes the zero that
// ends them. The arena keeps the text as long as the node whose string it is.
void SetInPlace(_WideString& s, WCHAR* p, int n) {
    if (n > 0) p[n] = 0;
    ardavel::SharedText::borrow(s, p, n);
}

bool StartsWith(TagSpan s, const char16_t* head, int m) {
    if (s.n < m) return false;
    for (int k = 0; k < m; ++k)
        if (s.p[k] != head[k]) return false;
    return true;
}

bool EndsWith(TagSpan s, const char16_t* tail, int m) {
    if (s.n < m) return false;
    for (int k = 0; k < m; ++k)
        if (s.p[s.n - m + k] != tail[k]) return false;
    return true;
}

// The markup tests of the tokenizer's tokens, by length, opening and closing.
bool IsEndTag(TagSpan s) { return s.n > 2 && StartsWith(s, u"</", 2) && EndsWith(s, u">", 1); }
bool IsEmptyTag(TagSpan s) { return s.n > 2 && StartsWith(s, u"<", 1) && EndsWith(s, u"/>", 2); }
bool IsStartTag(TagSpan s) { return s.n > 1 && StartsWith(s, u"<", 1) && EndsWith(s, u">", 1); }
bool IsComment(TagSpan s) { return s.n > 6 && StartsWith(s, u"<!--", 4) && EndsWith(s, u"-->", 3); }
bool IsInstruction(TagSpan s) {
    return s.n > 3 && StartsWith(s, u"<?", 2) && EndsWith(s, u"?>", 2);
}
bool IsCData(TagSpan s) {
    return s.n > 11 && StartsWith(s, u"<![CDATA[", 9) && EndsWith(s, u"]]>", 3);
}
bool IsDocumentType(TagSpan s) {
    return s.n > 10 && StartsWith(s, u"<!DOCTYPE", 9) && EndsWith(s, u"]>", 2);
}

// The text between an opening of `head` units and a closing of `tail` units.
TagSpan Inner(TagSpan s, int head, int tail) {
    int n = s.n - head - tail;
    return {s.p + head, n > 0 ? n : 0};
}

bool SameUnits(TagSpan a, TagSpan b) {
    if (a.n != b.n) return false;
    for (int i = 0; i < a.n; ++i)
        if (a.p[i] != b.p[i]) return false;
    return true;
}

// The unit that the reference "&#...;" of `n` units names, read as the library's reference
// decoder reads it (decimal, or hexadecimal after "&#x" with one to eight digits), or 0
// when it names none that a text can hold: a malformed reference, a value beyond 16 bits
// or the unit 0xFFFF, or the unit 0, which would end the text wherever it is handed on.
WCHAR NumericReference(const WCHAR* r, int n) {
    if (n < 5 || r[1] != u'#') return 0;
    const WCHAR* digits = r + 2;
    int count = n - 3;
    DWORD value = 0;
    if (digits[0] == u'x') {
        ++digits;
        --count;
        if (count < 1 || count > 8) return 0;
        for (int i = 0; i < count; ++i) {
            const WCHAR c = digits[i];
            int v;
            if (c >= u'0' && c <= u'9')
                v = c - u'0';
            else if (c >= u'a' && c <= u'f')
                v = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                v = c - u'A' + 10;
            else
                return 0;
            value = value << 4 | DWORD(v);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const WCHAR c = digits[i];
            if (c < u'0' || c > u'9') return 0;
            // Past 16 bits the value names nothing, however many digits follow.
            if (value <= 0xFFFF) value = value * 10 + DWORD(c - u'0');
        }
    }
    return value < 0xFFFF ? WCHAR(value) : 0;
}

// A text or value of the document, decoded where it stands: its numeric character
// references decoded, now that the markup around it is known. Other "&...;" spans are
// dropped, as the library's unescaping drops them, and so is a reference that names no
// unit (NumericReference). Decoding never lengthens a text, so the units move towards its
// front, eight at a time between references: each block is read before any write reaches
// it. Answers the decoded length.
int DecodeInPlace(WCHAR* const p, const int n) {
    const __m128i amp = _mm_set1_epi16(short(u'&'));
    int at = 0;  // where the next decoded unit goes
    int i = 0;   // the next unit to read
    for (;;) {
        // Up to the next "&", eight units at a time.
        for (; i + 8 <= n; i += 8, at += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, amp)));
            if (hits) {
                const int k = std::countr_zero(hits) / 2;
                if (at != i)
                    for (int j = 0; j < k; ++j) p[at + j] = p[i + j];
                i += k;
                at += k;
                break;
            }
            if (at != i) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at), units);
        }
        while (i < n && p[i] != u'&') p[at++] = p[i++];
        if (i >= n) return at;
        // A "&" without a ";" after it ends the decoding: the rest stays as it stands.
        const WCHAR* end = FindUnitIn(p + i + 1, p + n, u';');
        if (end == p + n) {
            while (i < n) p[at++] = p[i++];
            return at;
        }
        const int next = int(end - p) + 1;
        if (const WCHAR unit = NumericReference(p + i, next - i)) p[at++] = unit;
        i = next;
    }
}

// Names, comments and CDATA sections are written as they stand, so only the references
// that a US-ASCII save makes of units above 127 are decoded there; any other "&" stays.
// In place, as DecodeInPlace; answers the decoded length.
int DecodeAbove127InPlace(WCHAR* const p, const int n) {
    int i = 0;
    while (i + 1 < n && !(p[i] == u'&' && p[i + 1] == u'#')) ++i;
    if (i + 1 >= n) return n;
    // A reference of a 16-bit unit is at most "&#65535;" or "&#xffff;" long; a longer
    // window would only name values that do not fit.
    constexpr int kLongestReference = 12;
    int at = i;
    while (i < n) {
        if (p[i] == u'&' && i + 1 < n && p[i + 1] == u'#') {
            int end = i + 2;
            while (end < n && end - i < kLongestReference && p[end] != u';') ++end;
            if (end < n && p[end] == u';') {
                WCHAR reference[kLongestReference + 2] = {};
                for (int k = i; k <= end; ++k) reference[k - i] = p[k];
                WCHAR unit = _StringUtility::wideStringCodeToWideChar(reference);
                if (unit != 0xFFFF && unit > 127) {
                    p[at++] = unit;
                    i = end + 1;
                    continue;
                }
            }
        }
        p[at++] = p[i++];
    }
    return at;
}

// A value of the document, read in place.
void SetValue(_WideString& s, TagSpan span) {
    WCHAR* p = Writable(span);
    SetInPlace(s, p, span.n > 0 ? DecodeInPlace(p, span.n) : 0);
}

void SetSection(_WideString& s, TagSpan span) {
    WCHAR* p = Writable(span);
    SetInPlace(s, p, span.n > 0 ? DecodeAbove127InPlace(p, span.n) : 0);
}

bool HasReference(TagSpan span) {
    for (int i = 0; i + 1 < span.n; ++i)
        if (span.p[i] == u'&' && span.p[i + 1] == u'#') return true;
    return false;
}

// A name as the document wrote it, with the references of units above 127 decoded. The
// end tags are compared with the name's units as written, so a name with references is
// decoded in a copy of its own.
void SetName(_WideString& s, TagSpan span) {
    if (!HasReference(span)) {
        SetInPlace(s, Writable(span), span.n);
        return;
    }
    std::u16string units(span.p, size_t(span.n));
    s = FromUnits(units.data(), size_t(DecodeAbove127InPlace(units.data(), span.n)));
}

// One hash of a name without regard to case, for the attribute index.
size_t FoldedHash(TagSpan name) {
    uint64_t h = uint64_t(name.n);
    for (int i = 0; i < name.n; ++i) h = std::rotl(h, 7) ^ ardavel::LowerUnit(name.p[i]);
    // Names often differ only in their last units: every bit is mixed into the low ones,
    // which pick the slots.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return size_t(h ^ (h >> 33));
}

// Finds the attributes of one tag by name without regard to case, so that a tag with
// many attributes is read in linear time. Its table is kept from tag to tag.
class AttributeIndex {
public:
    // Clears the table for a tag of `count` attributes.
    void reset(size_t count) {
        size_t size = 16;
        while (size < count * 2) size *= 2;
        if (slots.size() != size || used) slots.assign(size, nullptr);
        names.assign(size, TagSpan{});
        used = false;
    }
    // The attribute already added under this name, or the slot where a new one goes;
    // `hash` is the name's FoldedHash.
    DOM::_XMLAttribute** find(TagSpan name, size_t hash) {
        used = true;
        size_t mask = slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (!slots[i] || SameFolded(names[i], name)) {
                names[i] = name;
                return &slots[i];
            }
        }
    }

private:
    static bool SameFolded(TagSpan a, TagSpan b) {
        if (a.n != b.n) return false;
        for (int i = 0; i < a.n; ++i)
            if (a.p[i] != b.p[i] && ardavel::LowerUnit(a.p[i]) != ardavel::LowerUnit(b.p[i]))
                return false;
        return true;
    }

    std::vector<DOM::_XMLAttribute*> slots;
    std::vector<TagSpan> names;
    bool used = false;
};

struct TagReader {
    std::vector<TagAttributeSpan> attributes;
    TagSpan name;

    void read(TagSpan text) {
        name = {};
        // A token lies before the text's first zero unit.
        ardavel::SplitTag(text.p, text.n, name, attributes, true);
    }
};

void TraceAttributes(ardavel::TraceLines& trace, const TagReader& tag) {
    for (const TagAttributeSpan& a : tag.attributes) {
        trace.text(u"", a.raw.p, a.raw.n, u"\r\n");
        trace.text(u"Attribute: ", a.name.p, a.name.n, u"\r\n");
        trace.text(u"Value: ", a.value.p, a.value.n, u"\r\n");
    }
}

// A node of the load, from its arena.
template <class Kind>
Kind* Made(ardavel::NodeArena& arena, Document* document, DOM::_XMLNode* parent) {
    auto* node = arena.make<Kind>();
    node->set_documentNode(document);
    node->set_parentNode(parent);
    return node;
}

}  // namespace

// The arena of the load, whose text the tokens index, and the tokens one at a time.
struct DOM::_XMLDocument::Tokens {
    ardavel::NodeArena& arena;
    const WCHAR* text;
    ardavel::TokenCursor cursor;
    // The first token, taken before the parse to tell a text without any.
    ardavel::TokenSpan first;

    TagSpan span(const ardavel::TokenSpan& token) const {
        return {text + token.start, token.length};
    }
};

// One loop with a stack of open elements in place of a call per level: a deeply nested
// document costs memory in proportion to its size, never the thread's stack. The nodes
// come from the load's arena and read their names and values in its text, which the loop
// writes behind the tokenizer: references decoded and zeros after each name and value.
DWORD Document::parse(Tokens& source, _XMLElement* parent) {
    DWORD added = 0;
    struct Open {
        _XMLElement* element;
        TagSpan name;
    };
    std::vector<Open> open;
    // The name of `parent`, which end tags are compared with when it is the level.
    const _WideString parentName = parent ? parent->get_nodeName() : _WideString();
    TagReader tag;
    ardavel::TraceLines trace;
    AttributeIndex byName;
    ardavel::NodeArena& arena = source.arena;

    auto append = [&](_XMLNode* node, _XMLElement* level) {
        if (level)
            level->addChildNode(node);
        else
            addChildNode(node);
        ++added;
    };
    auto makeElement = [&](_XMLElement* level) {
        _XMLElement* element = Made<_XMLElement>(arena, this, level);
        trace.text(u"Name: ", tag.name.p, tag.name.n, u"\r\n");
        TraceAttributes(trace, tag);
        SetName(element->nodeName, tag.name);
        auto addAttribute = [&](const TagAttributeSpan& a) {
            _XMLAttribute* attribute = Made<_XMLAttribute>(arena, this, element);
            SetInPlace(attribute->nodeName, Writable(a.name), a.name.n);
            SetValue(attribute->nodeValue, a.value);
            return element->addAttributeNode(attribute);
        };
        if (tag.attributes.size() == 1) {
            addAttribute(tag.attributes[0]);
            return element;
        }
        if (tag.attributes.size() > 1) {
            byName.reset(tag.attributes.size());
            // Room for every attribute at once.
            element->get_attributes()->set_delta(
                DWORD(std::min<size_t>(tag.attributes.size(), 1u << 20)));
        }
        for (const TagAttributeSpan& a : tag.attributes) {
            // The rule of `setAttributeNamed`: a repeated name (without regard to case)
            // keeps its first place and the last value.
            DOM::_XMLAttribute** slot = byName.find(a.name, FoldedHash(a.name));
            if (*slot)
                SetValue((*slot)->nodeValue, a.value);
            else
                *slot = addAttribute(a);
        }
        return element;
    };

    ardavel::TokenSpan item = source.first;
    ardavel::TokenSpan before;
    bool any = false;
    for (bool more = true; more; before = item, any = true, more = source.cursor.next(item)) {
        if (!item.tag) continue;
        const TagSpan token = source.span(item);
        _XMLElement* level = open.empty() ? parent : open.back().element;
        trace.text(u"Data: ", token.p, token.n, u"\r\n");

        if (IsEndTag(token)) {
            trace.line(u"DOMElement:TAG_STATUS_ENDING\r\n");
            if (!level) continue;
            const TagSpan levelName = open.empty()
                                          ? TagSpan{parentName.getData(), parentName.get_length()}
                                          : open.back().name;
            if (!SameUnits(Inner(token, 2, 1), levelName)) continue;
            if (!level->hasChildNodes() && any && !before.tag && before.length > 0) {
                trace.line(u"DOMText\r\n");
                _XMLText* text = Made<_XMLText>(arena, this, level);
                // The text's zero goes where the end tag's "<" was, which is read no more.
                SetValue(text->nodeValue, source.span(before));
                append(text, level);
            }
            if (open.empty()) return added;
            open.pop_back();
            continue;
        }

        if (IsEmptyTag(token)) {
            trace.line(u"TAG_STATUS_EMPTY\r\n");
            tag.read(Inner(token, 1, 2));
            append(makeElement(level), level);
        } else if (IsCData(token)) {
            trace.line(u"XMLCDATASection\r\n");
            _XMLCDATASection* section = Made<_XMLCDATASection>(arena, this, level);
            SetSection(section->nodeValue, Inner(token, 9, 3));
            append(section, level);
        } else if (IsComment(token)) {
            trace.line(u"XMLComment\r\n");
            _XMLComment* comment = Made<_XMLComment>(arena, this, level);
            SetSection(comment->nodeValue, Inner(token, 4, 3));
            append(comment, level);
        } else if (IsDocumentType(token)) {
            trace.line(u"XMLDocumentType\r\n");
        } else if (IsInstruction(token)) {
            trace.line(u"DOMProcessingInstruction\r\n");
            tag.read(Inner(token, 2, 2));
            TraceAttributes(trace, tag);
            _XMLProcessingInstruction* instruction =
                Made<_XMLProcessingInstruction>(arena, this, level);
            SetName(instruction->nodeName, tag.name);
            // The pseudo-attributes are kept in strings of their own, as the setter makes
            // them.
            for (const TagAttributeSpan& a : tag.attributes) {
                _WideString name, value;
                SetInPlace(name, Writable(a.name), a.name.n);
                SetValue(value, a.value);
                instruction->setAttribute(name, value, true);
            }
            append(instruction, level);
        } else if (IsStartTag(token)) {
            trace.line(u"TAG_STATUS_BEGINNING\r\n");
            tag.read(Inner(token, 1, 1));
            // The end tag is compared with the name as the tag wrote it.
            const TagSpan name = tag.name;
            _XMLElement* element = makeElement(level);
            append(element, level);
            open.push_back({element, name});
        }
    }
    return added;
}

namespace {

// Ends the parse's hold on its arena however the parse ends.
struct ArenaHold {
    ardavel::NodeArena* arena;
    ~ArenaHold() { arena->finish(); }
};

}  // namespace

bool Document::loadFromString(const WCHAR* text, _WideString& error) {
    if (!text) {
        set_childNodes(nullptr);
        error = u"loadFromString:bad input string";
        return false;
    }
    // The nodes read their names and values in the document's own copy of the text.
    _WideString copy;
    const size_t n = std::min<size_t>(ardavel::Length(text), 0x7FFFFFFE);
    if (WCHAR* units = copy.prepare(int(n)))
        std::memcpy(units, text, size_t(copy.get_length()) * sizeof(WCHAR));
    return loadFromString(std::move(copy), error);
}

bool Document::loadFromString(_WideString&& text, _WideString& error) {
    set_childNodes(nullptr);
    if (!text.getData()) {
        error = u"loadFromString:bad input string";
        return false;
    }
    ArenaHold hold{ardavel::NodeArena::create(std::move(text))};
    const WCHAR* units = hold.arena->units();
    Tokens source{*hold.arena,
                  units,
                  ardavel::TokenCursor(units ? units : u"", hold.arena->readableUnits()),
                  {}};
    if (!units || !source.cursor.next(source.first)) {
        error = u"loadFromString:no nodes";
        return false;
    }
    return parse(source, nullptr) > 0;
}

bool Document::loadFromFile(const WCHAR* path, _WideString& error) {
    _WideString text;
    if (!loadStringFromFile(path, error, encoding, text)) return false;
    if (!text.getData()) return loadFromString(u"", error);
    return loadFromString(std::move(text), error);
}

bool Document::saveToString(_WideString& text, _WideString&) const {
    text = toString(0);
    return true;
}

bool Document::setProcessingInstructionAttribute(const WCHAR* name, const WCHAR* value) {
    bool any = false;
    for (DWORD i = 0; i < childNodes->get_count(); ++i) {
        auto* node = static_cast<_XMLNode*>(childNodes->getItem(i));
        if (node && node->get_nodeType() == PROCESSING_INSTRUCTION_NODE) {
            static_cast<_XMLProcessingInstruction*>(node)->setAttribute(name, value, true);
            any = true;
        }
    }
    if (!any) {
        _XMLProcessingInstruction* declaration = addProcessingInstruction();
        declaration->setAttribute(u"version", u"1.0", true);
        declaration->setAttribute(name, value, true);
        if (_WideString(name).compareNoCase(u"standalone") != 0)
            declaration->setAttribute(u"standalone", u"yes", true);
    }
    return true;
}

void Document::set_encoding(XMLCharset charset) {
    setProcessingInstructionAttribute(u"encoding", charsetToWideString(charset));
    encoding = charset;
}

void Document::set_standalone(bool flag) {
    setProcessingInstructionAttribute(u"standalone", flag ? u"yes" : u"no");
    standalone = flag;
}

void Document::set_version(const WCHAR* text) {
    setProcessingInstructionAttribute(u"version", text ? text : u"");
    version = text ? text : u"";
}
