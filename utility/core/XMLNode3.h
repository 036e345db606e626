// Kernel 1's node: a wrapper of one MSXML node. Every node this kernel hands out is
// a fresh wrapper holding one COM reference, deleted by the Release that brings
// its count to zero; the node itself stays in the DOM tree as long as MSXML keeps
// it. The document's own node wraps the DOM document without a reference.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "XMLAbstract3.h"
#include "XMLNodeAbstract.h"

class BASEWERK_API CXMLNode3 : public CXMLNodeAbstract, public CXMLAbstract3 {
public:
    // The kernel tag every kernel-1 node carries; only nodes with it are appended.
    static constexpr DWORD kKernelTag = 3;

    // A new MSXML node from the document, as the document's _CreateNode makes it.
    CXMLNode3(CXMLDocumentAbstract* document, TXMLNodeType type);
    CXMLNode3(LPCTSTR name, CXMLDocumentAbstract* document, TXMLNodeType type);
    // Wraps an existing node, taking over one reference (null wraps nothing).
    CXMLNode3(MSXML2::IXMLDOMNode* node, CXMLDocumentAbstract* document);
    // Two wrappers would release one reference twice.
    CXMLNode3(const CXMLNode3&) = delete;
    CXMLNode3& operator=(const CXMLNode3&) = delete;
    ~CXMLNode3() override;

protected:
    void Free() override;

public:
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
    CString GetXml() override;
    void SetNodeName(LPCTSTR name) override;
    void SetNodeType(TXMLNodeType type) override;
    void SetText(LPCTSTR text) override;
    bool selectNodes(LPCTSTR xpath, CArray<CXMLNodeAbstract*, CXMLNodeAbstract*>* nodes) override;
    CXMLNodeAbstract* selectSingleNode(LPCTSTR xpath) override;
    bool transformNode(CXMLDocumentAbstract* styleSheet, CString* result) override;
    bool SetSelectionNamespaces(LPCTSTR namespaces) override;

    // ---- the COM side
    MSXML2::IXMLDOMNode* GetPrivateComNode() override { return m_pNode; }
    void SetPrivateComNode(MSXML2::IXMLDOMNode* node) override {
        DropChildren();
        m_pNode = node;
    }
    MSXML2::IXMLDOMNode* GetMSXMLNode() const { return m_pNode; }

    int GetCount() { return NodeCount(); }
    CXMLNodeAbstract* GetNode(int index) { return At(index); }

protected:
    // A handed-out wrapper of the node (which it takes over), or null for null.
    CXMLNodeAbstract* Wrap(MSXML2::IXMLDOMNode* node);
    // The node as an element (one added reference), or null.
    MSXML2::IXMLDOMElement* Element();
    // Appends a fresh node of the type to this one and gives its wrapper.
    CXMLNodeAbstract* AppendNew(LPCTSTR name, TXMLNodeType type);

private:
    // The node's children, a live list: the one the wrapper keeps, or else a fresh
    // one held by fresh; null when the node gives none.
    MSXML2::IXMLDOMNodeList* Children(MSXML2::IXMLDOMNodeListPtr& fresh);
    void DropChildren();

    MSXML2::IXMLDOMNode* m_pNode = nullptr;
    // The list of the node's children, asked for once and kept while the wrapper
    // lives; the list follows the children as they change. The document's node keeps
    // none: a load gives it another tree.
    MSXML2::IXMLDOMNodeList* m_pChildren = nullptr;
};
