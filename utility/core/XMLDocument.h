// Kernel 0's document: the library's own parser and writer, with no outside
// component. It reads the subset of XML the library's own files use and writes an
// indented form with single-quoted attributes and a fixed declaration.
#pragma once

#include <memory>

#include <afx.h>

#include "BasewerkApi.h"
#include "XMLDocumentAbstract.h"
#include "XMLNode.h"
#include "XMLParser.h"

class CXMLDocument;

// The document's node interface: its children are the top-level nodes, and its
// text is the whole document.
class BASEWERK_API CXMLDocumentNode : public CXMLNode {
public:
    explicit CXMLDocumentNode(CXMLDocument* document);
    CString XMLString() override;

private:
    CXMLDocument* m_pOwner;
};

class BASEWERK_API CXMLDocument : public CXMLDocumentAbstract {
public:
    // Nesting deeper than this fails the load instead of the stack.
    static constexpr int kMaxDepth = 256;

    CXMLDocument();
    ~CXMLDocument() override;

    CXMLNodeAbstract* _CreateNode(LPCTSTR name, TXMLNodeType type) override;
    void LoadFromBinary(const unsigned char* bytes, unsigned long size) override;
    void LoadFromFile(LPCTSTR path, bool fromArchive) override;
    void LoadFromString(LPCTSTR text) override;
    CXMLNodeAbstract* Root() override;
    void SaveToFile(LPCTSTR path) override;

    CXMLNodeAbstract* GetDocumentNode() { return &m_DocumentNode; }
    CString GetStyleSheet() const { return m_StyleSheet; }
    void SetStyleSheet(LPCTSTR href) { m_StyleSheet = href ? href : _T(""); }
    CString GetFileName() const { return m_FileName; }
    // The declaration lines, each ending in CR LF.
    CString Header() const;
    // The whole document: the declaration (when the format-header flag is set)
    // and the first top-level element.
    CString XMLString();

private:
    // The text of a load, read where it lies, and the parser's buffers.
    struct Scan;
    // A marker: the positions of its "<" and of its last character.
    struct Marker {
        int start = -1;
        int last = -1;
    };

    // The node of a marker found at the position, which moves to the last marker the
    // node takes; null, with tooDeep set and the partial node deleted, past kMaxDepth.
    CXMLNode* ParseBody(Scan& scan, Marker marker, int& pos, int depth, bool& tooDeep);
    // Skips the leading processing instructions.
    void ParseHead(Scan& scan, int& pos);

    CXMLDocumentNode m_DocumentNode;
    int m_nVersionMajor = 1;
    int m_nVersionMinor = 0;
    CString m_StyleSheet;
    int m_nEncoding = 5;
    std::unique_ptr<CXMLParser> m_pParser;
    CString m_FileName;
};
