// Kernel 2's node: an element, text, comment, CDATA section, processing
// instruction or the document node, held in the base library's wide strings.
// A node owns its children and attributes; Release never frees it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <afx.h>

#include <Ardavel/WideString.h>

#include "BasewerkApi.h"
#include "XMLNodeAbstract.h"

class CDictionary;
class CXMLDocumentAdv;

class BASEWERK_API CXMLNodeAdv : public CXMLNodeAbstract {
public:
    // One attribute; its text form is name="value".
    class BASEWERK_API CXMLAttribute {
    public:
        CXMLAttribute(const _WideString& name, const _WideString& value)
            : m_Name(name), m_Value(value) {}
        CXMLAttribute(_WideString&& name, _WideString&& value)
            : m_Name(std::move(name)), m_Value(std::move(value)) {}
        const _WideString& get_name() const { return m_Name; }
        const _WideString& get_value() const { return m_Value; }
        void set_value(const _WideString& value) { m_Value = value; }
        _WideString toString() const;
        // The text form added to the end of the writer's text.
        void appendTo(std::u16string& out) const;

    private:
        _WideString m_Name;
        _WideString m_Value;
    };

    // The attributes in order, looked up by name without regard to case.
    class BASEWERK_API CXMLNamedNodeMap {
    public:
        int get_count() const { return static_cast<int>(m_Items.size()); }
        // Null outside the list; valid until the next attribute is added.
        const CXMLAttribute* get_item(int index) const;
        CXMLAttribute* get_item(int index);
        const CXMLAttribute* getNamedItem(const WCHAR* name) const;
        CXMLAttribute* getNamedItem(const WCHAR* name);
        // Replaces the value of an attribute of that name, else appends one.
        void addOrReplace(const _WideString& name, const _WideString& value);
        // Appends one whose name the caller knows to be new; room for `count` in all.
        void append(_WideString&& name, _WideString&& value);
        void reserve(int count) { m_Items.reserve(static_cast<size_t>(count)); }

    private:
        // The index of the attribute of that name, or -1.
        int indexOf(const WCHAR* name) const;

        std::vector<CXMLAttribute> m_Items;
    };

    CXMLNodeAdv(CXMLDocumentAbstract* document, TXMLNodeType type);
    CXMLNodeAdv(const WCHAR* name, CXMLDocumentAbstract* document, TXMLNodeType type);
    // The loader's node, named without a copy.
    CXMLNodeAdv(_WideString&& name, CXMLDocumentAdv* document, TXMLNodeType type);
    CXMLNodeAdv(const CXMLNodeAdv&) = delete;
    CXMLNodeAdv& operator=(const CXMLNodeAdv&) = delete;
    ~CXMLNodeAdv() override;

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
    // The VALUE of the attribute at the index.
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

    CXMLDocumentAdv* get_documentNode() const { return m_pDocumentNode; }
    void set_documentNode(CXMLDocumentAdv* document) { m_pDocumentNode = document; }
    CXMLNodeAdv* get_parentNode() const { return m_pParentNode; }
    void set_parentNode(CXMLNodeAdv* parent) { m_pParentNode = parent; }
    const _WideString& get_nodeName() const { return m_NodeName; }
    void set_nodeName(const _WideString& name) { m_NodeName = name; }
    const _WideString& get_nodeValue() const { return m_NodeValue; }
    void set_nodeValue(const _WideString& value) { m_NodeValue = value; }
    void set_nodeValue(_WideString&& value) { m_NodeValue = std::move(value); }
    TXMLNodeType get_nodeType() const { return m_NodeType; }
    const std::vector<std::unique_ptr<CXMLNodeAdv>>& get_childElements() const {
        return m_ChildElements;
    }
    const CXMLNamedNodeMap& get_attributes() const { return m_Attributes; }

    // The loader's way in: append a child it made, add an attribute, give the map of
    // a node it made.
    CXMLNodeAdv* appendChild(std::unique_ptr<CXMLNodeAdv> child);
    void addAttribute(const _WideString& name, const _WideString& value);
    CXMLNamedNodeMap& attributesToFill() { return m_Attributes; }
    // Every child removed and destroyed.
    void removeChildren();

    // The writer's form at the level (two blanks per level, CR LF after each piece).
    _WideString toString(int level) const;

    static _WideString convertString(LPCTSTR text);
    static CString convertWideString(const WCHAR* text);
    // The library's string of a text built in a standard string. Texts are built there,
    // whose appends take amortized constant time: an append to the library's string
    // copies the whole text every time, so building a long text by appends would take
    // time growing with the square of its length.
    static _WideString toWideString(const std::u16string& text);
    static _WideString toWideString(const WCHAR* units, size_t count);
    // "&", "<", ">" and both quotes as entities, so a value reads back as it was.
    static _WideString escape(const _WideString& text);

private:
    void set_nodeType(TXMLNodeType type) { m_NodeType = type; }
    CXMLNodeAdv* addChildNode(const WCHAR* name, TXMLNodeType type);
    // The writer adds to one text (see XMLNodeAdv.cpp).
    static void escapeInto(std::u16string& out, const _WideString& text);
    void elementToString(std::u16string& out, int level) const;
    void attributesToString(std::u16string& out) const;
    bool hasText() const;
    bool hasTextEmpty() const;
    CXMLNodeAdv* searchFrom(int n, LPCTSTR name, int* found);

    CXMLDocumentAdv* m_pDocumentNode = nullptr;
    CXMLNodeAdv* m_pParentNode = nullptr;
    _WideString m_NodeName;
    _WideString m_NodeValue;
    TXMLNodeType m_NodeType;
    std::vector<std::unique_ptr<CXMLNodeAdv>> m_ChildElements;
    CXMLNamedNodeMap m_Attributes;
};
