#include "XMLDocumentAdv.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <Ardavel/XMLDocument.h>
#include <Ardavel/XMLTagSplit.h>
#include <Ardavel/XMLTokens.h>

namespace {

using ardavel::TagAttributeSpan;
using ardavel::TagSpan;

// One token of the text: a tag ("<" .. ">") or the run of text before one.
struct Token {
    const WCHAR* p = nullptr;
    int n = 0;
    bool tag = false;
};

// Units searched four at a time: whole documents are searched for the few units that
// matter.
const WCHAR* Find(const WCHAR* first, const WCHAR* last, WCHAR unit) {
    return ardavel::detail::FindUnitIn(first, last, unit);
}

bool HasDoctype(std::u16string_view text) {
    constexpr std::u16string_view kDoctype = u"<!DOCTYPE";
    const WCHAR* end = text.data() + text.size();
    for (const WCHAR* at = text.data(); (at = Find(at, end, u'<')) != end; ++at)
        if (std::u16string_view(at, static_cast<size_t>(end - at)).starts_with(kDoctype))
            return true;
    return false;
}

// The tokens of the base library's tokenizer in its XML mode, read in place. A
// "<!DOCTYPE" that no later "]>" closes is one tag up to its first ">", which the XML
// mode would stop on: the text is cut around each such declaration, and the pieces
// between them are tokenized on their own (so text at a piece's end gives no token).
class TokenSource {
public:
    // `text[length]` is zero and no unit before it is.
    TokenSource(const WCHAR* text, size_t length) : m_Text(text), m_Cursor(text, length + 1) {
        const std::u16string_view all(text, length);
        if (!HasDoctype(all)) return;
        // A declaration whose opening ends before the last "]>" has an end of block.
        const size_t lastBlockEnd = all.rfind(u"]>");
        const size_t from =
            lastBlockEnd == std::u16string_view::npos ? 0 : std::max<size_t>(lastBlockEnd, 8) - 8;
        if (all.find(u"<!DOCTYPE", from) == std::u16string_view::npos) return;
        cutPieces(all, from);
    }

    bool next(Token& token) {
        if (m_Pieces) {
            if (m_Next >= m_Tokens.size()) return false;
            token = m_Tokens[m_Next++];
            return true;
        }
        ardavel::TokenSpan span;
        if (!m_Cursor.next(span)) return false;
        token = {m_Text + span.start, span.length, span.tag};
        return true;
    }

private:
    void cutPieces(std::u16string_view all, size_t from) {
        m_Pieces = true;
        std::vector<ardavel::TokenSpan> spans;
        size_t position = 0;
        while (position < all.size()) {
            const size_t doctype = all.find(u"<!DOCTYPE", std::max(position, from));
            const size_t pieceEnd = doctype == std::u16string_view::npos ? all.size() : doctype;
            if (pieceEnd > position) {
                const WCHAR* piece = m_Text + position;
                ardavel::CutTokens(piece, static_cast<int>(pieceEnd - position), spans, true);
                for (const ardavel::TokenSpan& s : spans)
                    m_Tokens.push_back({piece + s.start, s.length, s.tag});
            }
            if (doctype == std::u16string_view::npos) return;
            const size_t close = all.find(u'>', doctype);
            if (close == std::u16string_view::npos) return;
            m_Tokens.push_back({m_Text + doctype, static_cast<int>(close - doctype + 1), true});
            position = close + 1;
        }
    }

    const WCHAR* m_Text;
    ardavel::TokenCursor m_Cursor;
    bool m_Pieces = false;
    std::vector<Token> m_Tokens;
    size_t m_Next = 0;
};

bool StartsWith(TagSpan s, std::u16string_view head) {
    return static_cast<size_t>(s.n) >= head.size() && std::u16string_view(s.p, head.size()) == head;
}

bool EndsWith(TagSpan s, std::u16string_view tail) {
    return static_cast<size_t>(s.n) >= tail.size() &&
           std::u16string_view(s.p + s.n - tail.size(), tail.size()) == tail;
}

// A token of at least `least` units that opens with `head` and closes with `tail`.
bool Within(TagSpan s, std::u16string_view head, std::u16string_view tail, int least) {
    return s.n >= least && StartsWith(s, head) && EndsWith(s, tail);
}

// The units between an opening of `head` units and a closing of `tail` units.
TagSpan Inner(TagSpan s, int head, int tail) {
    return {s.p + head, std::max(s.n - head - tail, 0)};
}

bool SameUnits(TagSpan a, const _WideString& b) {
    return a.n == b.get_length() && std::equal(a.p, a.p + a.n, b.getData() ? b.getData() : u"");
}

// One unit folded as the library's strings compare names without regard to case.
WCHAR Folded(WCHAR c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 0x20) : c;
    // A value below 0x10000 in place of the text is one character, answered the same way.
    return static_cast<WCHAR>(
        reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t{c}))));
}

bool SameFolded(TagSpan a, TagSpan b) {
    if (a.n != b.n) return false;
    for (int i = 0; i < a.n; ++i)
        if (a.p[i] != b.p[i] && Folded(a.p[i]) != Folded(b.p[i])) return false;
    return true;
}

size_t FoldedHash(TagSpan name) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(name.n);
    for (int i = 0; i < name.n; ++i) h = (h ^ Folded(name.p[i])) * 0x100000001B3ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

// The character(s) of the reference "&...;" whose inner units are `body`, or false when
// it is neither numeric nor one of the five predefined entities.
bool DecodeReference(std::u16string_view body, std::u16string& out) {
    static const struct {
        std::u16string_view name;
        WCHAR character;
    } kEntities[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& entity : kEntities) {
        if (body == entity.name) {
            out += entity.character;
            return true;
        }
    }
    if (body.size() < 2 || body[0] != u'#') return false;
    const bool hex = body[1] == u'x' || body[1] == u'X';
    const size_t first = hex ? 2 : 1;
    if (first >= body.size()) return false;
    unsigned long code = 0;
    for (size_t i = first; i < body.size(); ++i) {
        const WCHAR c = body[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        if (code > 0x10FFFF) return false;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code > 0xFFFF) {
        code -= 0x10000;
        out += static_cast<WCHAR>(0xD800 + (code >> 10));
        out += static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<WCHAR>(code);
    }
    return true;
}

// What the loader keeps from tag to tag, so that reading one allocates only the node's
// own strings: the tag's pieces and a text being decoded.
class Reader {
public:
    explicit Reader(CXMLDocumentAdv* document)
        : m_Document(document), m_Traced(IsDebuggerPresent() != FALSE) {}

    // Numeric references and the five predefined entities decoded; any other "&" run
    // stays as written.
    _WideString decoded(TagSpan text) {
        const WCHAR* end = text.p + text.n;
        const WCHAR* amp = Find(text.p, end, u'&');
        if (amp == end) return CXMLNodeAdv::toWideString(text.p, static_cast<size_t>(text.n));
        m_Decoded.assign(text.p, amp);
        // From one "&" to the next: the reference, or the "&" as written, then the run
        // of text up to the next "&".
        for (const WCHAR* at = amp; at < end;) {
            // Reference names are short: a ";" further than 12 units belongs to
            // something else.
            const WCHAR* limit = std::min(end, at + 13);
            const WCHAR* semicolon = std::find(at + 1, limit, u';');
            if (semicolon < limit &&
                DecodeReference(std::u16string_view(at + 1, semicolon - at - 1), m_Decoded)) {
                at = semicolon + 1;
            } else {
                m_Decoded += *at++;
            }
            const WCHAR* next = Find(at, end, u'&');
            m_Decoded.append(at, next);
            at = next;
        }
        return CXMLNodeAdv::toWideString(m_Decoded.data(), m_Decoded.size());
    }

    // The element (or instruction) of a tag's inner units, with its attributes in order:
    // a repeated name (without regard to case) keeps its first place and the last value.
    std::unique_ptr<CXMLNodeAdv> node(TagSpan inner, TXMLNodeType type) {
        TagSpan name;
        ardavel::SplitTag(inner.p, inner.n, name, m_Attributes, true);
        auto node = std::make_unique<CXMLNodeAdv>(
            CXMLNodeAdv::toWideString(name.p, static_cast<size_t>(name.n)), m_Document, type);
        if (m_Attributes.empty()) return node;
        if (m_Traced)
            for (const TagAttributeSpan& a : m_Attributes) traceRaw(a.raw);
        findFirsts();
        CXMLNodeAdv::CXMLNamedNodeMap& map = node->attributesToFill();
        map.reserve(static_cast<int>(m_Firsts.size()));
        for (size_t first : m_Firsts) {
            const TagAttributeSpan& a = m_Attributes[first];
            map.append(CXMLNodeAdv::toWideString(a.name.p, static_cast<size_t>(a.name.n)),
                       decoded(m_Attributes[m_Last[first]].value));
        }
        return node;
    }

private:
    // m_Firsts: the attributes whose name no earlier one has, in order; m_Last[i] of such
    // an attribute: the last one of its name.
    void findFirsts() {
        const size_t count = m_Attributes.size();
        m_Firsts.clear();
        m_Last.resize(count);
        if (count <= 8) {
            for (size_t i = 0; i < count; ++i) {
                size_t j = 0;
                while (j < i && !SameFolded(m_Attributes[j].name, m_Attributes[i].name)) ++j;
                if (j == i) m_Firsts.push_back(i);
                m_Last[j] = i;
            }
            return;
        }
        size_t slots = 16;
        while (slots < count * 2) slots *= 2;
        m_Slots.assign(slots, SIZE_MAX);
        for (size_t i = 0; i < count; ++i) {
            const TagSpan name = m_Attributes[i].name;
            size_t at = FoldedHash(name) & (slots - 1);
            while (m_Slots[at] != SIZE_MAX && !SameFolded(m_Attributes[m_Slots[at]].name, name))
                at = (at + 1) & (slots - 1);
            if (m_Slots[at] == SIZE_MAX) {
                m_Slots[at] = i;
                m_Firsts.push_back(i);
            }
            m_Last[m_Slots[at]] = i;
        }
    }

    // The raw value of an attribute, as the tag splitter shows it on the debugger output.
    static void traceRaw(TagSpan raw) {
        constexpr int kShown = 64;
        std::u16string line(raw.p, static_cast<size_t>(std::min(raw.n, kShown)));
        if (raw.n > kShown) line += u"...";
        line += u"\r\n";
        OutputDebugStringW(line.c_str());
    }

    CXMLDocumentAdv* m_Document;
    bool m_Traced;
    std::u16string m_Decoded;
    std::vector<TagAttributeSpan> m_Attributes;
    std::vector<size_t> m_Firsts;
    std::vector<size_t> m_Last;
    std::vector<size_t> m_Slots;
};

void TraceError(const _WideString& error) {
    _WideString line(error);
    line += u"\r\n";
    OutputDebugStringW(line.getData());
}

}  // namespace

CXMLDocumentAdv::CXMLDocumentAdv()
    : CXMLNodeAdv(nullptr, XML_NODE_DOCUMENT),
      m_LineQuote(u""),
      m_LineSpace(u""),
      m_LineTermination(u""),
      m_Version(u"1.0") {
    SetDocument(this);
    set_documentNode(this);
}

CXMLDocumentAdv::~CXMLDocumentAdv() = default;

CXMLNodeAbstract* CXMLDocumentAdv::_CreateNode(LPCTSTR name, TXMLNodeType type) {
    m_Detached.push_back(std::make_unique<CXMLNodeAdv>(convertString(name), this, type));
    return m_Detached.back().get();
}

std::unique_ptr<CXMLNodeAdv> CXMLDocumentAdv::takeDetached(CXMLNodeAdv* node) {
    for (auto it = m_Detached.begin(); it != m_Detached.end(); ++it) {
        if (it->get() != node) continue;
        std::unique_ptr<CXMLNodeAdv> owned = std::move(*it);
        m_Detached.erase(it);
        return owned;
    }
    return nullptr;
}

void CXMLDocumentAdv::LoadFromString(LPCTSTR text) {
    _WideString error;
    if (!text) {
        loadFromString(nullptr, error);
        return;
    }
    loadFromString(convertString(text), error);
}

// The base library's readers throw its stream's integer for a file that cannot be
// opened and for fewer than three bytes: that is a failed load like any other.
void CXMLDocumentAdv::LoadFromFile(LPCTSTR path, bool /*fromArchive*/) {
    if (!path) return;
    _WideString error;
    _WideString text;
    DOM::XMLCharset charset = m_Charset;
    bool read = false;
    try {
        read = DOM::_XMLDocument::loadStringFromFile(convertString(path), error, charset, text);
    } catch (LONG) {
        read = false;
    }
    if (!read) {
        removeChildren();
        return;
    }
    m_Charset = charset;
    loadText(text, error);
}

void CXMLDocumentAdv::LoadFromBinary(const unsigned char* bytes, unsigned long size) {
    if (!bytes) return;
    _WideString error;
    _WideString text;
    DOM::XMLCharset charset = m_Charset;
    bool read = false;
    try {
        read = DOM::_XMLDocument::loadStringFromBinary(bytes, static_cast<DWORD>(size), error,
                                                       charset, text);
    } catch (LONG) {
        read = false;
        error = u"loadStringFromBinary:too short";
    }
    if (!read) {
        removeChildren();
        TraceError(error);
        return;
    }
    m_Charset = charset;
    if (!loadText(text, error)) TraceError(error);
}

CXMLNodeAbstract* CXMLDocumentAdv::Root() {
    for (const auto& child : get_childElements())
        if (child->get_nodeType() == XML_NODE_ELEMENT) return child.get();
    return nullptr;
}

void CXMLDocumentAdv::SaveToFile(LPCTSTR path) {
    if (!path) return;
    _WideString error;
    const _WideString text = toString(0);
    try {
        DOM::_XMLDocument::saveStringToFile(convertString(path), error, m_Charset, text);
    } catch (LONG) {
        // A file that cannot be created is a save that writes nothing.
    }
}

// ---- the loader

bool CXMLDocumentAdv::loadFromString(const WCHAR* text, _WideString& error) {
    if (!text) {
        removeChildren();
        error = u"loadFromString:bad input string";
        return false;
    }
    return loadUnits(text, std::char_traits<char16_t>::length(text), error);
}

// A loaded text ends at its first zero unit, as a text handed on by its address does
// (the loaders stop at one, so it is the last unit).
bool CXMLDocumentAdv::loadText(const _WideString& text, _WideString& error) {
    const WCHAR* units = text.getData();
    if (!units) return loadFromString(nullptr, error);
    const WCHAR* end = units + text.get_length();
    return loadUnits(units, static_cast<size_t>(Find(units, end, 0) - units), error);
}

// References are decoded per token, after the text is cut, so that an encoded "<" or
// quote stays part of its text or value. The open elements are kept on a list of their
// own, not on the stack.
bool CXMLDocumentAdv::loadUnits(const WCHAR* text, size_t length, _WideString& error) {
    removeChildren();
    TokenSource tokens(text, length);
    Reader reader(this);
    std::vector<CXMLNodeAdv*> open;
    Token token;
    Token before;
    bool any = false;
    for (; tokens.next(token); before = token, any = true) {
        if (!token.tag || token.n < 2) continue;
        const TagSpan s{token.p, token.n};
        CXMLNodeAdv* level = open.empty() ? this : open.back();
        // Every tag opens with "<": the unit after it tells which tests can hold.
        const WCHAR second = s.p[1];

        if (second == u'/' && Within(s, u"</", u">", 3)) {
            // An end tag at the top level, or of another name, is passed over.
            if (open.empty() || !SameUnits(Inner(s, 2, 1), level->get_nodeName())) continue;
            if (!level->HasChildNodes() && any && !before.tag && before.n > 0) {
                auto value = std::make_unique<CXMLNodeAdv>(_WideString(), this, XML_NODE_TEXT);
                value->set_nodeValue(reader.decoded({before.p, before.n}));
                level->appendChild(std::move(value));
            }
            open.pop_back();
            continue;
        }
        if (Within(s, u"<", u"/>", 3)) {
            level->appendChild(reader.node(Inner(s, 1, 2), XML_NODE_ELEMENT));
            continue;
        }
        const bool cdata = second == u'!' && Within(s, u"<![CDATA[", u"]]>", 12);
        if (cdata || (second == u'!' && Within(s, u"<!--", u"-->", 7))) {
            const TagSpan inner = cdata ? Inner(s, 9, 3) : Inner(s, 4, 3);
            auto node = std::make_unique<CXMLNodeAdv>(_WideString(), this,
                                                      cdata ? XML_NODE_CDATA : XML_NODE_COMMENT);
            node->set_nodeValue(CXMLNodeAdv::toWideString(inner.p, static_cast<size_t>(inner.n)));
            level->appendChild(std::move(node));
            continue;
        }
        if (second == u'!' && Within(s, u"<!DOCTYPE", u"]>", 11)) continue;
        if (second == u'?' && Within(s, u"<?", u"?>", 4)) {
            level->appendChild(reader.node(Inner(s, 2, 2), XML_NODE_PROCESSING_INSTRUCTION));
            continue;
        }
        open.push_back(level->appendChild(reader.node(Inner(s, 1, 1), XML_NODE_ELEMENT)));
        if (open.size() > static_cast<size_t>(kMaxDepth)) {
            removeChildren();
            error = u"loadFromString:nesting too deep";
            return false;
        }
    }
    if (NodeCount() == 0) {
        error = u"loadFromString:no nodes";
        return false;
    }
    return true;
}
