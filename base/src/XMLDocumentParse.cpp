// The document's load and save: tokens to nodes, text to tokens, the declaration's
// pseudo-attributes.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Ardavel/XMLDocument.h"
#include "SharedText.h"
#include "TextOps.h"
#include "XMLDocumentTrace.h"
#include "XMLTagSplit.h"
#include "XMLTokens.h"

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

// The document's text and its tokens, which the parse reads in place: the caller's text
// outlives the parse, so it is not copied.
struct Source {
    const WCHAR* text = nullptr;
    std::vector<ardavel::TokenSpan> tokens;

    TagSpan span(const ardavel::TokenSpan& token) const {
        return {text + token.start, token.length};
    }
    // A piece of the text as a string of its own.
    _WideString piece(TagSpan span) const {
        if (span.n <= 0) return _WideString();
        return FromUnits(span.p, size_t(span.n));
    }
};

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

// A text or value of the document: its numeric character references decoded, now that
// the markup around it is known. Other "&...;" spans are dropped, as the library's
// unescaping drops them, and so is a reference that names no unit (NumericReference).
// Decoding never lengthens a text, so the scratch is sized once and written in place.
_WideString Decoded(const Source& source, TagSpan span, std::u16string& scratch) {
    const WCHAR* const p = span.p;
    const WCHAR* const last = p + span.n;
    const WCHAR* amp = FindUnitIn(p, last, u'&');
    if (amp == last) return source.piece(span);
    if (scratch.size() < size_t(span.n)) scratch.resize(size_t(span.n));
    WCHAR* const out = scratch.data();
    WCHAR* at = out;
    const WCHAR* kept = p;
    for (; amp != last; amp = FindUnitIn(amp, last, u'&')) {
        const WCHAR* end = FindUnitIn(amp + 1, last, u';');
        if (end == last) break;
        at = std::copy(kept, amp, at);
        if (const WCHAR unit = NumericReference(amp, int(end - amp + 1))) *at++ = unit;
        kept = amp = end + 1;
    }
    at = std::copy(kept, last, at);
    return FromUnits(out, size_t(at - out));
}

// Names, comments and CDATA sections are written as they stand, so only the references
// that a US-ASCII save makes of units above 127 are decoded there; any other "&" stays.
_WideString DecodedAbove127(const Source& source, TagSpan span) {
    bool any = false;
    for (int i = 0; i + 1 < span.n && !any; ++i) any = span.p[i] == u'&' && span.p[i + 1] == u'#';
    if (!any) return source.piece(span);
    std::u16string out;
    out.reserve(size_t(span.n));
    // A reference of a 16-bit unit is at most "&#65535;" or "&#xffff;" long; a longer
    // window would only name values that do not fit.
    constexpr int kLongestReference = 12;
    for (int i = 0; i < span.n;) {
        if (span.p[i] == u'&' && i + 1 < span.n && span.p[i + 1] == u'#') {
            int end = i + 2;
            while (end < span.n && end - i < kLongestReference && span.p[end] != u';') ++end;
            if (end < span.n && span.p[end] == u';') {
                WCHAR reference[kLongestReference + 2] = {};
                for (int k = i; k <= end; ++k) reference[k - i] = span.p[k];
                WCHAR unit = _StringUtility::wideStringCodeToWideChar(reference);
                if (unit != 0xFFFF && unit > 127) {
                    out += unit;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += span.p[i++];
    }
    return FromUnits(out.data(), out.size());
}

// One hash of a name for both tables of the parse: without regard to case, so that the
// attribute index can use it; the name table compares the units themselves.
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

// The element and attribute names of one load, each kept once: the nodes of one name hold
// its buffer together. Bounded, so that a document of ever new names costs a string per
// name, as it would without the table.
class NameTable {
public:
    // `hash` is the name's FoldedHash.
    _WideString get(TagSpan name, size_t hash) {
        if (name.n > kLongestName) return FromUnits(name.p, size_t(name.n));
        size_t i = hash & (slots.size() - 1);
        for (; slots[i].name; i = (i + 1) & (slots.size() - 1)) {
            const _WideString& known = *slots[i].name;
            if (slots[i].hash == hash && SameUnits(name, {known.getData(), known.get_length()}))
                return ardavel::SharedText::share(known);
        }
        _WideString text = FromUnits(name.p, size_t(name.n));
        if (names.size() >= kMostNames) return text;
        names.push_back(std::move(text));
        slots[i] = {hash, &names.back()};
        // At most half the slots are used, so that a search soon ends at a free one.
        if (2 * names.size() > slots.size()) grow();
        return ardavel::SharedText::share(names.back());
    }

private:
    static constexpr size_t kMostNames = 1024;
    static constexpr int kLongestName = 256;
    struct Slot {
        size_t hash = 0;
        const _WideString* name = nullptr;
    };

    void grow() {
        std::vector<Slot> old(2 * slots.size());
        old.swap(slots);
        for (const Slot& slot : old) {
            if (!slot.name) continue;
            size_t i = slot.hash & (slots.size() - 1);
            while (slots[i].name) i = (i + 1) & (slots.size() - 1);
            slots[i] = slot;
        }
    }

    // Most documents use a few names: the table starts small and doubles.
    std::vector<Slot> slots = std::vector<Slot>(32);
    // The strings stay where they were made.
    std::deque<_WideString> names;
};

// A name as the document wrote it, with the references of units above 127 decoded.
_WideString NameOf(const Source& source, TagSpan span, NameTable& names) {
    for (int i = 0; i + 1 < span.n; ++i)
        if (span.p[i] == u'&' && span.p[i + 1] == u'#') return DecodedAbove127(source, span);
    return names.get(span, FoldedHash(span));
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
    std::vector<TagSpan> words;
    std::vector<TagAttributeSpan> attributes;
    TagSpan name;

    void read(TagSpan text) {
        name = {};
        // A token lies before the text's first zero unit.
        ardavel::SplitTag(text.p, text.n, name, attributes, words, true);
    }
};

void TraceAttributes(ardavel::TraceLines& trace, const TagReader& tag) {
    for (const TagAttributeSpan& a : tag.attributes) {
        trace.text(u"", a.raw.p, a.raw.n, u"\r\n");
        trace.text(u"Attribute: ", a.name.p, a.name.n, u"\r\n");
        trace.text(u"Value: ", a.value.p, a.value.n, u"\r\n");
    }
}

}  // namespace

struct DOM::_XMLDocument::Tokens : Source {};

// One loop with a stack of open elements in place of a call per level: a deeply nested
// document costs memory in proportion to its size, never the thread's stack.
DWORD Document::parse(const Tokens& source, DWORD& index, _XMLElement* parent) {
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
    NameTable names;
    // The decoded units of the value in hand.
    std::u16string valueScratch;
    const DWORD count = DWORD(source.tokens.size());

    auto append = [&](_XMLNode* node, _XMLElement* level) {
        if (level)
            level->addChildNode(node);
        else
            addChildNode(node);
        ++added;
    };
    auto makeElement = [&](_XMLElement* level) {
        _XMLElement* element = createElement(level);
        element->set_nodeName(NameOf(source, tag.name, names));
        trace.text(u"Name: ", tag.name.p, tag.name.n, u"\r\n");
        TraceAttributes(trace, tag);
        auto addAttribute = [&](const TagAttributeSpan& a, size_t hash) {
            _XMLAttribute* attribute = createAttribute(element);
            attribute->set_nodeName(names.get(a.name, hash));
            attribute->set_nodeValue(Decoded(source, a.value, valueScratch));
            return element->addAttributeNode(attribute);
        };
        if (tag.attributes.size() == 1) {
            addAttribute(tag.attributes[0], FoldedHash(tag.attributes[0].name));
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
            const size_t hash = FoldedHash(a.name);
            DOM::_XMLAttribute** slot = byName.find(a.name, hash);
            if (*slot)
                (*slot)->set_nodeValue(Decoded(source, a.value, valueScratch));
            else
                *slot = addAttribute(a, hash);
        }
        return element;
    };

    for (; index < count; ++index) {
        const ardavel::TokenSpan& item = source.tokens[index];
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
            const ardavel::TokenSpan* before = index > 0 ? &source.tokens[index - 1] : nullptr;
            if (!level->hasChildNodes() && before && !before->tag && before->length > 0) {
                trace.line(u"DOMText\r\n");
                _XMLText* text = createText(level);
                text->set_nodeValue(Decoded(source, source.span(*before), valueScratch));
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
            _XMLCDATASection* section = createCDATASection(level);
            section->set_nodeValue(DecodedAbove127(source, Inner(token, 9, 3)));
            append(section, level);
        } else if (IsComment(token)) {
            trace.line(u"XMLComment\r\n");
            _XMLComment* comment = createComment(level);
            comment->set_nodeValue(DecodedAbove127(source, Inner(token, 4, 3)));
            append(comment, level);
        } else if (IsDocumentType(token)) {
            trace.line(u"XMLDocumentType\r\n");
        } else if (IsInstruction(token)) {
            trace.line(u"DOMProcessingInstruction\r\n");
            tag.read(Inner(token, 2, 2));
            TraceAttributes(trace, tag);
            _XMLProcessingInstruction* instruction = createProcessingInstruction(level);
            instruction->set_nodeName(DecodedAbove127(source, tag.name));
            for (const TagAttributeSpan& a : tag.attributes)
                instruction->setAttribute(source.piece(a.name),
                                          Decoded(source, a.value, valueScratch), true);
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

bool Document::loadFromString(const WCHAR* text, _WideString& error) {
    set_childNodes(nullptr);
    if (!text) {
        error = u"loadFromString:bad input string";
        return false;
    }
    Tokens source;
    source.text = text;
    ardavel::CutTokensToZero(text, source.tokens);
    if (source.tokens.empty()) {
        error = u"loadFromString:no nodes";
        return false;
    }
    DWORD index = 0;
    return parse(source, index, nullptr) > 0;
}

bool Document::loadFromFile(const WCHAR* path, _WideString& error) {
    _WideString text;
    if (!loadStringFromFile(path, error, encoding, text)) return false;
    return loadFromString(text.getData() ? text.getData() : u"", error);
}

bool Document::saveToString(_WideString& text, _WideString&) const {
    text = toString(0);
    return true;
}

bool Document::saveToFile(const WCHAR* path, _WideString& error) const {
    // UTF-8, the usual charset, is encoded as the tree is written.
    if (encoding == CHARSET_UTF_8)
        return _StringUtility::saveDataStringToFile(path, toUTF8Text().c_str(),
                                                    _StringUtility::FORMAT_UTF8);
    _WideString text = toString(0);
    return saveStringToFile(path, error, encoding, text.getData() ? text.getData() : u"");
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
