// Kernel 0's node: an element, a value element (text only), a comment or a CDATA
// section, owning its children in document order. Attribute values are kept in
// their escaped form (the five predefined entities).
#pragma once

#include <memory>

#include <afx.h>

#include "BasewerkApi.h"
#include "XMLAbstract.h"
#include "XMLNodeAbstract.h"

class CDictionary;

class BASEWERK_API CXMLNode : public CPtrArray, public CXMLNodeAbstract, public CXMLAbstract {
public:
    CXMLNode(CXMLDocumentAbstract* document, TXMLNodeType type);
    CXMLNode(LPCTSTR name, CXMLDocumentAbstract* document, TXMLNodeType type);
    ~CXMLNode() override;

    // ---- the node interface
    int AddAttribute(LPCTSTR name, LPCTSTR value) override;
    CXMLNodeAbstract* AddCDATA(LPCTSTR text) override;
    CXMLNodeAbstract* AddComment(LPCTSTR text) override;
    CXMLNodeAbstract* AddNode(LPCTSTR name) override;
    CXMLNodeAbstract* AddNode(CXMLNodeAbstract* node) override;
    CXMLNodeAbstract* AddProcessingInstruction() override;
    CXMLNodeAbstract* AddValue(LPCTSTR name, LPCTSTR text) override;
    CXMLNodeAbstract* At(int index) override;
    int AttributeCount() override;
    bool ContainsAttribute(LPCTSTR name, LPCTSTR value) override;
    bool ContainsAttribute(LPCTSTR name) override;
    CString GetAttribute(LPCTSTR name) override;
    CString GetAttribute(int index) override;
    bool GetAttributes(CDictionary* attributes) override;
    bool HasAttributes() override;
    bool HasChildNodes() override;
    int NodeCount() override;
    CString NodeValue() override;
    CXMLNodeAbstract* SearchNode(int n, LPCTSTR name) override;
    CXMLNodeAbstract* SearchNode(LPCTSTR name) override;
    CXMLNodeAbstract* SearchNodeEx(int& n, LPCTSTR name) override;
    CString XMLString() override;
    CString GetNodeName() override;
    TXMLNodeType GetNodeType() override;
    CString GetText() override;
    void SetNodeName(LPCTSTR name) override;
    void SetNodeType(TXMLNodeType type) override;
    void SetText(LPCTSTR text) override;

    // ---- kernel 0's own
    void Clear();
    int GetCount() const { return static_cast<int>(GetSize()); }
    CXMLNode* GetNode(int index) const;
    bool IsNode() const;
    bool IsNode(LPCTSTR name) const;
    bool IsValue(LPCTSTR text) const;
    void SetTextData(LPCTSTR text);
    CDictionary* GetArguments() const { return m_pArguments.get(); }
    void SetArguments(CDictionary* arguments);
    int FindNode(LPCTSTR name, CDictionary* filter);
    int FindNodeEx(int n, LPCTSTR name, CDictionary* filter);
    bool NodeExists(LPCTSTR name, CDictionary* filter);
    // The writer's form at an indent level: two blanks per level, no line end
    // after the outermost piece.
    CString Data(int indent);

private:
    // The loader sets names, texts and children directly.
    friend class CXMLDocument;

    int AttributeIndex(LPCTSTR name) const;
    // Appends a child of this document; gives it.
    CXMLNode* Append(CXMLNode* child);

    std::unique_ptr<CDictionary> m_pArguments;
    CString m_Name;
    TXMLNodeType m_Type;
    CString m_Text;
};
