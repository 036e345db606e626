// `DOM::_XMLDocument`: the root of an XML object model. It owns the top-level nodes,
// creates every node of its tree and supplies the indentation unit, quote and line end
// that the nodes use when they write themselves out as text. Its statics load text files
// and byte buffers into UTF-16 with charset detection, save text in a charset, and split
// a tag into its name and attributes.
//
// Loaded text is untrusted: character references are decoded per token, after the text has
// been cut into tags, so that an encoded "<" or quote stays text; the parse keeps its own
// stack, so nesting depth is bounded only by the input; the parser's traces show a bounded
// prefix of each token.
//
// The nodes of a load come from large blocks of that load, not a heap block each, and read
// their names and values where they stand in the document's own copy of the text; the
// blocks and the text go when the last of those nodes does. Nodes made through the
// creation functions come from the heap; either kind goes with `delete`.
#pragma once

#include <string>

#include "Ardavel/StringUtility.h"
#include "Ardavel/WideStringArray.h"
#include "Ardavel/XMLNode.h"

class ARDAVEL_API DOM::_XMLDocument : public DOM::_XMLNode {
public:
    _XMLDocument();
    ~_XMLDocument() override;
    _XMLDocument(const _XMLDocument&) = delete;
    _XMLDocument& operator=(const _XMLDocument&) = delete;

    // ---- charsets, tags and text files (static) ----

    // 29.
    static DWORD charsetCount();
    // The charset's name in lower case; a value outside the table gives "us-ascii".
    static _WideString charsetToWideString(XMLCharset charset);
    // The charset whose name equals the text without regard to case; UTF-8 when none does.
    static XMLCharset wideStringToCharset(const WCHAR* name);
    // Splits the text of a tag (without its "<" and ">") into the element name and the
    // name=value words; quotes around a value are taken off, references are not decoded.
    // True when at least one attribute was found; false for a null text or array.
    static bool brokeTag(const WCHAR* tag, _WideString& name, _WideStringArray* names,
                         _WideStringArray* values);
    // The next "<?xml" .. "?>" from the position (the end is looked for after the start);
    // the position moves past it.
    static bool findProcessingInstructionWide(const _WideString& text, int& position,
                                              _WideString& declaration);
    static bool findProcessingInstructionData(const _DataString& text, int& position,
                                              _DataString& declaration);
    // Turns what the byte-order-mark loader gave into UTF-16 text by the mark and the
    // declared charset. A false result leaves `result` as it was.
    static bool loadString(_StringUtility::StringFileFormat format, const _DataString& bytes,
                           const _WideString& text, _WideString& error, XMLCharset& charset,
                           _WideString& result);
    // A file that exists but cannot be opened throws the stream's integer.
    static bool loadStringFromFile(const WCHAR* path, _WideString& error, XMLCharset& charset,
                                   _WideString& text);
    static bool loadStringFromBinary(const void* bytes, DWORD size, _WideString& error,
                                     XMLCharset& charset, _WideString& text);
    // Writes a new file in the charset; charsets without a writer write nothing.
    static bool saveStringToFile(const WCHAR* path, _WideString& error, XMLCharset charset,
                                 const WCHAR* text);

    // ---- load and save ----

    // Replaces the document's top-level nodes with the ones parsed from the text.
    bool loadFromString(const WCHAR* text, _WideString& error);
    // The same, taking the text: the nodes read their names and values in it where they
    // stand, so the text is not copied; it goes with the last of them.
    bool loadFromString(_WideString&& text, _WideString& error);
    bool loadFromFile(const WCHAR* path, _WideString& error);
    bool saveToString(_WideString& text, _WideString& error) const;
    bool saveToFile(const WCHAR* path, _WideString& error) const;

    // ---- the declaration ----

    XMLCharset get_encoding() const { return encoding; }
    // Each setter writes its pseudo-attribute into every top-level declaration (making one
    // when there is none), then the member.
    void set_encoding(XMLCharset charset);
    bool get_standalone() const { return standalone; }
    void set_standalone(bool flag);
    _WideString get_version() const { return version; }
    void set_version(const WCHAR* text);

    // Every processing instruction on its own line, then the root element; other
    // top-level nodes are not written. An empty document gives the empty text.
    _WideString toString(int depth) const override;
    // `toString(0)` in UTF-8 up to its first zero unit, as `saveToFile` writes it after the
    // byte-order mark for a UTF-8 document; encoded as it is written, without the UTF-16
    // text.
    std::string toUTF8Text() const;

    // Destroys every top-level node and releases the list's slots.
    void resetDocument();

    // A new node of this document with that parent (which may be null); the caller puts it
    // in the tree.
    _XMLElement* createElement(_XMLNode* parent);
    _XMLText* createText(_XMLNode* parent);
    _XMLComment* createComment(_XMLNode* parent);
    _XMLCDATASection* createCDATASection(_XMLNode* parent);
    _XMLProcessingInstruction* createProcessingInstruction(_XMLNode* parent);
    _XMLAttribute* createAttribute(_XMLNode* parent);

    // A new top-level element with that name and node value.
    _XMLElement* addElement(const WCHAR* name, const WCHAR* value);
    _XMLProcessingInstruction* addProcessingInstruction();

    // The first top-level element, or null.
    _XMLElement* getRoot() const;
    bool hasRoot() const { return getRoot() != nullptr; }

    _WideString lineQuote() const { return lineQuoteText; }
    _WideString lineSpace() const { return lineSpaceText; }
    _WideString lineTermination() const { return lineTerminationText; }
    _WideString get_lineQuote() const { return lineQuoteText; }
    _WideString get_lineSpace() const { return lineSpaceText; }
    _WideString get_lineTermination() const { return lineTerminationText; }
    void set_lineQuote(const WCHAR* text) { lineQuoteText = text; }
    void set_lineSpace(const WCHAR* text) { lineSpaceText = text; }
    void set_lineTermination(const WCHAR* text) { lineTerminationText = text; }

    _Container* get_childNodes() const { return childNodes; }
    // The document takes the list (and destroys the one it had); null gives an empty list.
    void set_childNodes(_Container* container);

private:
    // Takes ownership of a top-level node.
    void addChildNode(_XMLNode* node);
    // A load's text, its arena and its tokens.
    struct Tokens;
    // Parses the tokens into nodes under `parent` (the document when null) and answers how
    // many nodes it added; it stops after the end tag that closed `parent`, or at the end.
    DWORD parse(Tokens& tokens, _XMLElement* parent);
    bool setProcessingInstructionAttribute(const WCHAR* name, const WCHAR* value);

    _Container* childNodes;
    _WideString lineQuoteText;
    _WideString lineSpaceText;
    _WideString lineTerminationText;
    XMLCharset encoding = CHARSET_UTF_8;
    bool standalone = true;
    _WideString version;
};
