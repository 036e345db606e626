// An XML node as every kernel hands it out, with the typed helpers through which
// persistent objects and configuration records read and write their values.
//
// Every operation that gives a node hands the caller one reference, given back
// with Release once the caller is done. Kernel 0's nodes belong to their document
// and Release frees nothing; other kernels may free a wrapper there.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "XMLAbstract.h"

class CDictionary;
class CDictionaryItem;
class CXMLDocumentAbstract;

class BASEWERK_API CXMLNodeAbstract {
public:
    explicit CXMLNodeAbstract(CXMLDocumentAbstract* document);
    // The name belongs to the kernel's node; only the reference count differs.
    CXMLNodeAbstract(LPCTSTR name, CXMLDocumentAbstract* document);
    CXMLNodeAbstract(const CXMLNodeAbstract&) = default;
    CXMLNodeAbstract& operator=(const CXMLNodeAbstract&) = default;

protected:
    // Called by Release after the count went down.
    virtual void Free();

public:
    virtual ~CXMLNodeAbstract();
    virtual int AddAttributes(CDictionary* attributes);
    virtual int AddAttribute(LPCTSTR name, LPCTSTR value) = 0;
    virtual CXMLNodeAbstract* AddCDATA(LPCTSTR text) = 0;
    virtual CXMLNodeAbstract* AddComment(LPCTSTR text) = 0;
    virtual CXMLNodeAbstract* AddNode(LPCTSTR name) = 0;
    virtual CXMLNodeAbstract* AddNode(CXMLNodeAbstract* node) = 0;
    virtual CXMLNodeAbstract* AddProcessingInstruction() = 0;
    virtual CXMLNodeAbstract* AddValue(LPCTSTR name, LPCTSTR text) = 0;
    virtual CXMLNodeAbstract* At(int index) = 0;
    virtual int AttributeCount() = 0;
    virtual bool ContainsAttribute(LPCTSTR name, LPCTSTR value) = 0;
    virtual bool ContainsAttribute(LPCTSTR name) = 0;
    virtual CString GetAttribute(LPCTSTR name) = 0;
    // The NAME of the attribute at the index.
    virtual CString GetAttribute(int index) = 0;
    virtual bool GetAttributes(CDictionary* attributes) = 0;
    virtual bool HasAttributes() = 0;
    virtual bool HasChildNodes() = 0;
    virtual int NodeCount() = 0;
    virtual CString NodeValue() = 0;
    virtual CXMLNodeAbstract* SearchNode(int n, LPCTSTR name) = 0;
    virtual CXMLNodeAbstract* SearchNode(LPCTSTR name) = 0;
    virtual CXMLNodeAbstract* SearchNodeEx(int& n, LPCTSTR name) = 0;
    virtual CString XMLString() = 0;
    virtual CString GetNodeName() = 0;
    virtual TXMLNodeType GetNodeType() = 0;
    virtual CString GetText() = 0;
    virtual CString GetXml();
    virtual void SetNodeName(LPCTSTR name) = 0;
    virtual void SetNodeType(TXMLNodeType type) = 0;
    virtual void SetText(LPCTSTR text) = 0;
    // XPath and XSLT: only a kernel that evaluates them overrides these.
    virtual bool selectNodes(LPCTSTR xpath, CArray<CXMLNodeAbstract*, CXMLNodeAbstract*>* nodes);
    virtual CXMLNodeAbstract* selectSingleNode(LPCTSTR xpath);
    virtual bool transformNode(CXMLDocumentAbstract* styleSheet, CString* result);
    virtual bool SetSelectionNamespaces(LPCTSTR namespaces);

    // ---- members
    int GetDebugValue() const { return m_nDebugValue; }
    void SetDebugValue(int value) { m_nDebugValue = value; }
    DWORD GetRelease() const { return m_dwRelease; }
    void SetRelease(DWORD tag) { m_dwRelease = tag; }
    int GetRefCount() const { return m_nRefCount; }
    void SetRefCount(int count) { m_nRefCount = count; }
    CXMLDocumentAbstract* GetDocument() const { return m_pDocument; }
    void SetDocument(CXMLDocumentAbstract* document) { m_pDocument = document; }
    void AddRef() { ++m_nRefCount; }
    // Gives back one reference; the node must not be used afterwards.
    void Release();

    // A new detached node of this node's document; null without a document.
    CXMLNodeAbstract* CreateNode(LPCTSTR name, TXMLNodeType type);

    // ---- typed attributes
    void AddAttributeString(LPCTSTR name, LPCTSTR value);
    void AddAttributeBool(LPCTSTR name, bool value);
    void AddAttributeInteger(LPCTSTR name, int value);
    void AddAttributeDWord(LPCTSTR name, DWORD value);
    CString GetAttributeString(LPCTSTR name, LPCTSTR defaultValue);
    bool GetAttributeBool(LPCTSTR name, bool defaultValue);
    int GetAttributeInteger(LPCTSTR name, int defaultValue);
    DWORD GetAttributeDWord(LPCTSTR name, DWORD defaultValue);

    // ---- typed child elements
    void WriteString(LPCTSTR name, LPCTSTR text);
    void WriteBool(LPCTSTR name, bool value);
    void WriteInteger(LPCTSTR name, int value);
    CString ReadString(LPCTSTR name, LPCTSTR defaultValue);
    bool ReadBool(LPCTSTR name, bool defaultValue);
    int ReadInteger(LPCTSTR name, int defaultValue);
    // Add the child when missing; replace its text only when overwrite is set.
    void UpdateString(LPCTSTR name, LPCTSTR text, bool overwrite);
    void UpdateBool(LPCTSTR name, bool value, bool overwrite);
    void UpdateInteger(LPCTSTR name, int value, bool overwrite);

    CString selectTextNode(LPCTSTR xpath);
    // Every descendant, at any depth.
    int TotalNodeCount();

    // ---- texts and records
    static CString ToXMLFormat(LPCTSTR text);
    static CString FromXMLFormat(LPCTSTR text);
    // Detached elements for the caller to append.
    static CXMLNodeAbstract* DateToXML(CTime* time, CXMLNodeAbstract* parent, LPCTSTR name);
    static CXMLNodeAbstract* DateToXML(COleDateTime* time, CXMLNodeAbstract* parent, LPCTSTR name);
    static CTime XMLToDate(CXMLNodeAbstract* node);
    static COleDateTime XMLToDateTime(CXMLNodeAbstract* node);
    static CXMLNodeAbstract* DictionaryItemToXML(CDictionaryItem* item, CXMLNodeAbstract* parent,
                                                 LPCTSTR name);
    static void XMLToDictionaryItem(CXMLNodeAbstract* node, CDictionaryItem* item);
    static CXMLNodeAbstract* DictionaryToXML(CDictionary* dictionary, CXMLNodeAbstract* parent,
                                             LPCTSTR name);
    static void XMLToDictionary(CXMLNodeAbstract* node, CDictionary* dictionary);

private:
    int m_nDebugValue;
    DWORD m_dwRelease;
    int m_nRefCount;
    CXMLDocumentAbstract* m_pDocument;
};
