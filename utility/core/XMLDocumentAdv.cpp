#include "XMLDocumentAdv.h"

#include <algorithm>
#include <string>

#include <Ardavel/WideStringArray.h>
#include <Ardavel/WideStringParser.h>
#include <Ardavel/WideTagArray.h>
#include <Ardavel/XMLDocument.h>

namespace {

bool Within(const _WideString& token, const char* start, const char* end, int minLength) {
    const int startLength = static_cast<int>(std::char_traits<char>::length(start));
    const int endLength = static_cast<int>(std::char_traits<char>::length(end));
    return token.get_length() >= minLength && token.left(startLength).compare(start) == 0 &&
           token.right(endLength).compare(end) == 0;
}

// One reference "&...;" at text[at], ";" at text[semicolon]: its character(s), or
// false when it is neither numeric nor one of the five predefined entities.
bool DecodeReference(const _WideString& text, int at, int semicolon, std::u16string& out) {
    const _WideString body = text.mid(at + 1, semicolon - at - 1);
    static const struct {
        const char* name;
        WCHAR character;
    } kEntities[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}};
    for (const auto& entity : kEntities) {
        if (body.compare(entity.name) == 0) {
            out += entity.character;
            return true;
        }
    }
    if (body.get_length() < 2 || body[0] != u'#') return false;
    const bool hex = body[1] == u'x' || body[1] == u'X';
    const int first = hex ? 2 : 1;
    if (first >= body.get_length()) return false;
    unsigned long code = 0;
    for (int i = first; i < body.get_length(); ++i) {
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

// Numeric references and the five predefined entities decoded; any other "&" run
// stays as written.
_WideString DecodeReferences(const _WideString& text) {
    if (text.find(u'&') < 0) return text;
    std::u16string out;
    const int length = text.get_length();
    for (int i = 0; i < length; ++i) {
        if (text[i] == u'&') {
            const int semicolon = text.find(u';', i + 1);
            // Reference names are short: a far ";" belongs to something else.
            if (semicolon > i && semicolon - i <= 12 && DecodeReference(text, i, semicolon, out)) {
                i = semicolon;
                continue;
            }
        }
        out += text[i];
    }
    return CXMLNodeAdv::toWideString(out);
}

// The element (or instruction) of a tag's inner text, with its attributes in order.
std::unique_ptr<CXMLNodeAdv> MakeNode(const _WideString& inner, CXMLDocumentAbstract* document,
                                      TXMLNodeType type) {
    _WideString name;
    _WideStringArray names;
    _WideStringArray values;
    DOM::_XMLDocument::brokeTag(inner, name, &names, &values);
    auto node =
        std::make_unique<CXMLNodeAdv>(name.getData() ? name.getData() : u"", document, type);
    const DWORD count = std::min(names.get_count(), values.get_count());
    for (DWORD i = 0; i < count; ++i)
        node->addAttribute(names.getString(i), DecodeReferences(values.getString(i)));
    return node;
}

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
    loadFromString(text, error);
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
    if (!loadFromString(text, error)) TraceError(error);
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
    removeChildren();
    if (!text) {
        error = u"loadFromString:bad input string";
        return false;
    }
    // References are decoded per token, after the text is cut, so that an encoded
    // "<" or quote stays part of its text or value.
    _WideTagArray tags;
    tokenize(_WideString(text), tags);
    if (tags.get_count() == 0) {
        error = u"loadFromString:no nodes";
        return false;
    }
    unsigned long index = 0;
    if (!parse(tags, index, this, true, 0)) {
        removeChildren();
        error = u"loadFromString:nesting too deep";
        return false;
    }
    if (NodeCount() == 0) {
        error = u"loadFromString:no nodes";
        return false;
    }
    return true;
}

void CXMLDocumentAdv::tokenize(const _WideString& text, _WideTagArray& tags) {
    // The last "]>" decides: a "<!DOCTYPE" that starts after it has no end of block.
    int lastBlockEnd = -1;
    for (int at = text.find(u"]>"); at >= 0; at = text.find(u"]>", at + 1)) lastBlockEnd = at;
    int position = 0;
    while (position < text.get_length()) {
        int doctype = text.find(u"<!DOCTYPE", position);
        while (doctype >= 0 && doctype + 9 <= lastBlockEnd)
            doctype = text.find(u"<!DOCTYPE", doctype + 1);
        const int pieceEnd = doctype >= 0 ? doctype : text.get_length();
        if (pieceEnd > position) {
            _WideStringParser parser(text.mid(position, pieceEnd - position));
            parser.parseTags(&tags, _WideStringParser::DOCTYPE_XML, true);
        }
        if (doctype < 0) return;
        const int close = text.find(u'>', doctype);
        if (close < 0) return;
        tags.addTag(new _WideTag(text.mid(doctype, close - doctype + 1), true));
        position = close + 1;
    }
}

bool CXMLDocumentAdv::parse(const _WideTagArray& tags, unsigned long& index, CXMLNodeAdv* parent,
                            bool topLevel, int depth) {
    if (depth > kMaxDepth) return false;
    const unsigned long count = tags.get_count();
    while (index < count) {
        const unsigned long at = index++;
        const _WideTag* tag = tags.getTag(at);
        if (!tag || !tag->isTag()) continue;
        const _WideString token = tag->get_wideString();
        const int length = token.get_length();

        if (Within(token, "</", ">", 3)) {
            if (topLevel) continue;
            const _WideString name = token.mid(2, length - 3);
            if (name.compareStr(parent->get_nodeName()) != 0) continue;
            if (!parent->HasChildNodes() && at > 0) {
                const _WideTag* before = tags.getTag(at - 1);
                if (before && !before->isTag() && before->get_wideString().get_length() > 0) {
                    auto text = std::make_unique<CXMLNodeAdv>(this, XML_NODE_TEXT);
                    text->set_nodeValue(DecodeReferences(before->get_wideString()));
                    parent->appendChild(std::move(text));
                }
            }
            return true;
        }
        if (Within(token, "<", "/>", 3)) {
            parent->appendChild(MakeNode(token.mid(1, length - 3), this, XML_NODE_ELEMENT));
            continue;
        }
        if (Within(token, "<![CDATA[", "]]>", 12)) {
            auto node = std::make_unique<CXMLNodeAdv>(this, XML_NODE_CDATA);
            node->set_nodeValue(token.mid(9, length - 12));
            parent->appendChild(std::move(node));
            continue;
        }
        if (Within(token, "<!--", "-->", 7)) {
            auto node = std::make_unique<CXMLNodeAdv>(this, XML_NODE_COMMENT);
            node->set_nodeValue(token.mid(4, length - 7));
            parent->appendChild(std::move(node));
            continue;
        }
        if (Within(token, "<!DOCTYPE", "]>", 11)) continue;
        if (Within(token, "<?", "?>", 4)) {
            parent->appendChild(
                MakeNode(token.mid(2, length - 4), this, XML_NODE_PROCESSING_INSTRUCTION));
            continue;
        }
        if (length < 2) continue;
        CXMLNodeAdv* element =
            parent->appendChild(MakeNode(token.mid(1, length - 2), this, XML_NODE_ELEMENT));
        if (!parse(tags, index, element, false, depth + 1)) return false;
    }
    return true;
}
