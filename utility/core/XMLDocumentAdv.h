// Kernel 2's document: the base library reads and writes the file in the charset
// it finds (byte-order mark or declaration), its tag tokenizer cuts the text, and
// this kernel builds its own nodes from the tokens. A load saves again in the
// charset it found; a document never loaded saves in UTF-8.
#pragma once

#include <memory>
#include <vector>

#include <afx.h>

#include <Ardavel/DOM.h>
#include <Ardavel/WideString.h>

#include "BasewerkApi.h"
#include "XMLDocumentAbstract.h"
#include "XMLNodeAdv.h"

class BASEWERK_API CXMLDocumentAdv : public CXMLDocumentAbstract, public CXMLNodeAdv {
public:
    // Nesting deeper than this fails the load instead of the stack.
    static constexpr int kMaxDepth = 256;

    CXMLDocumentAdv();
    ~CXMLDocumentAdv() override;

    CXMLNodeAbstract* _CreateNode(LPCTSTR name, TXMLNodeType type) override;
    void LoadFromBinary(const unsigned char* bytes, unsigned long size) override;
    void LoadFromFile(LPCTSTR path, bool fromArchive) override;
    void LoadFromString(LPCTSTR text) override;
    CXMLNodeAbstract* Root() override;
    void SaveToFile(LPCTSTR path) override;

    CXMLNodeAbstract* GetDocumentNode() { return this; }

    // Replaces the content with the nodes of the text; true when a node was made.
    bool loadFromString(const WCHAR* text, _WideString& error);

    // The owner of a node made by _CreateNode and not yet appended; null when the
    // node is not such a node of this document.
    std::unique_ptr<CXMLNodeAdv> takeDetached(CXMLNodeAdv* node);

    DOM::XMLCharset get_charset() const { return m_Charset; }
    void set_charset(DOM::XMLCharset charset) { m_Charset = charset; }
    const _WideString& get_lineQuote() const { return m_LineQuote; }
    void set_lineQuote(const _WideString& text) { m_LineQuote = text; }
    const _WideString& get_lineSpace() const { return m_LineSpace; }
    void set_lineSpace(const _WideString& text) { m_LineSpace = text; }
    const _WideString& get_lineTermination() const { return m_LineTermination; }
    void set_lineTermination(const _WideString& text) { m_LineTermination = text; }
    const _WideString& get_version() const { return m_Version; }
    void set_version(const _WideString& text) { m_Version = text; }

private:
    // loadFromString over the first `length` units of the text (none of them zero).
    bool loadUnits(const WCHAR* text, size_t length, _WideString& error);
    // loadFromString of a text the base library's loaders made.
    bool loadText(const _WideString& text, _WideString& error);

    _WideString m_LineQuote;
    _WideString m_LineSpace;
    _WideString m_LineTermination;
    DOM::XMLCharset m_Charset = DOM::CHARSET_UTF_8;
    _WideString m_Version;
    std::vector<std::unique_ptr<CXMLNodeAdv>> m_Detached;
};
