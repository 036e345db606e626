// Fuzz target: Ardavel's XML document loaded from untrusted bytes, as the XML kernel and
// the configuration loaders hand them over: charset detection, decoding, tokenizing and
// parsing, then a save and a second load of what was written.
//
// Besides the sanitizers' findings it checks two promises of the load: the tokens and tag
// words the parse reads in place are the ones the tag tokenizer and `brokeTag` give, and
// a saved document loads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Ardavel/XMLTagSplit.h"
#include "Ardavel/XMLTokens.h"
#include "Ardavel/WideStringParser.h"
#include "Ardavel/XMLDocument.h"

namespace {

using Document = DOM::_XMLDocument;

std::u16string Units(const _WideString& s) {
    return std::u16string(s.getData() ? s.getData() : u"", size_t(s.get_length()));
}

// The in-place tokens against the tag tokenizer's, and each tag's words against brokeTag.
void CompareTokenizers(const _WideString& text) {
    _WideTagArray expected;
    _WideStringParser parser(text);
    parser.parseTags(&expected, _WideStringParser::DOCTYPE_XML, false);
    std::vector<ardavel::TokenSpan> tokens;
    ardavel::CutTokens(text.getData(), text.get_length(), tokens);
    CHECK(tokens.size() == expected.get_count());
    std::vector<ardavel::TagAttributeSpan> attributes;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::u16string piece(text.getData() + tokens[i].start, size_t(tokens[i].length));
        const _WideTag* token = expected.getTag(DWORD(i));
        CHECK(token && token->isTag() == tokens[i].tag && Units(token->get_wideString()) == piece);
        if (!tokens[i].tag || piece.size() < 2) continue;
        const std::u16string inner = piece.substr(1, piece.size() - 2);
        _WideString name;
        _WideStringArray names, values;
        Document::brokeTag(inner.c_str(), name, &names, &values);
        ardavel::TagSpan spanName;
        ardavel::SplitTag(inner.data(), int(inner.size()), spanName, attributes);
        CHECK(std::u16string(spanName.p ? spanName.p : u"", size_t(spanName.n)) == Units(name));
        CHECK(attributes.size() == names.get_count());
        for (size_t a = 0; a < attributes.size(); ++a)
            CHECK(std::u16string(attributes[a].value.p ? attributes[a].value.p : u"",
                                 size_t(attributes[a].value.n)) ==
                  Units(values.getString(DWORD(a))));
    }
}

// Whether the writer can write the name so that it reads back: not empty, and none of the
// characters that end a name or a tag. The parse takes any first word of a tag as a name,
// so broken input can give names no tag can carry.
bool PlainName(const _WideString& name) {
    if (name.get_length() == 0) return false;
    for (int i = 0; i < name.get_length(); ++i) {
        WCHAR c = name.getAt(i);
        if (c == u'<' || c == u'>' || c == u'/' || c == u'=' || c == u'"' || c == u'\'' ||
            c == u'&' || c == u'?' || c == u'!' || c == u' ' || c == u'\t' || c < 0x20)
            return false;
    }
    return true;
}

// Whether every element and attribute name under the node is plain.
bool PlainNames(const DOM::_XMLElement* root) {
    std::vector<const DOM::_XMLElement*> pending = {root};
    while (!pending.empty()) {
        const DOM::_XMLElement* element = pending.back();
        pending.pop_back();
        if (!PlainName(element->get_nodeName())) return false;
        for (DWORD a = 0; a < element->getAttributeCount(); ++a)
            if (!PlainName(element->getAttribute(a)->get_nodeName())) return false;
        for (DWORD i = 0; i < element->getNodeCount(); ++i)
            if (element->getNode(i)->get_nodeType() == DOM::ELEMENT_NODE)
                pending.push_back(static_cast<const DOM::_XMLElement*>(element->getNode(i)));
    }
    return true;
}

// The same for the pseudo-attributes of the top-level declarations.
bool PlainDeclarations(const Document& document) {
    const _Container* nodes = document.get_childNodes();
    for (DWORD i = 0; i < nodes->get_count(); ++i) {
        auto* node = static_cast<const DOM::_XMLNode*>(nodes->getItem(i));
        if (!node || node->get_nodeType() != DOM::PROCESSING_INSTRUCTION_NODE) continue;
        auto* map = static_cast<const DOM::_XMLProcessingInstruction*>(node)->get_attributes();
        for (DWORD a = 0; a < map->getNamedNodeCount(); ++a)
            if (!PlainName(map->getNamedNode(a)->get_nodeName())) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Documents beyond this size only make the run slower, not different.
    if (size > (1u << 20)) return 0;
    _WideString error, text;
    DOM::XMLCharset charset = DOM::CHARSET_UTF_8;
    if (!Document::loadStringFromBinary(data, DWORD(size), error, charset, text)) return 0;
    if (text.get_length() < 4096) CompareTokenizers(text);

    Document document;
    if (!document.loadFromString(text.getData() ? text.getData() : u"", error)) return 0;
    _WideString saved;
    document.saveToString(saved, error);

    // What the writer wrote loads back to the same text, for every document whose names
    // a tag can carry.
    const DOM::_XMLElement* root = document.getRoot();
    Document again;
    if (saved.get_length() > 0 && (!root || PlainNames(root)) && PlainDeclarations(document)) {
        CHECK(again.loadFromString(saved.getData(), error));
        _WideString resaved;
        again.saveToString(resaved, error);
        CHECK(Units(resaved) == Units(saved));
    }
    return 0;
}
