// Kernel 1's document: an MSXML DOM document reached through COM, the only kernel
// with XPath and XSLT. It keeps white-space text between elements as nodes and
// loads synchronously. It brackets one COM start-up of the thread that makes it,
// so it is deleted on that thread, after every node handed out for it is released.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "XMLDocumentAbstract.h"
#include "XMLNode3.h"

class BASEWERK_API CXMLDocument3 : public CXMLDocumentAbstract, public CXMLNode3 {
public:
    // Ends the process when the DOM document cannot be made.
    CXMLDocument3();
    ~CXMLDocument3() override;

    CXMLNodeAbstract* _CreateNode(LPCTSTR name, TXMLNodeType type) override;
    void LoadFromBinary(const unsigned char* bytes, unsigned long size) override;
    void LoadFromFile(LPCTSTR path, bool fromArchive) override;
    void LoadFromString(LPCTSTR text) override;
    CXMLNodeAbstract* Root() override;
    void SaveToFile(LPCTSTR path) override;
    bool HasChildNodes() override;

    // The MSXML objects themselves (one reference each for the caller), or null
    // with the trace line of the refused create.
    MSXML2::IXMLDOMAttribute* CreateAttribute(LPCTSTR name);
    MSXML2::IXMLDOMElement* CreateElement(LPCTSTR name);
    MSXML2::IXMLDOMComment* CreateComment(LPCTSTR text);
    MSXML2::IXMLDOMCDATASection* CreateCDATASection(LPCTSTR text);
    MSXML2::IXMLDOMProcessingInstruction* CreateProcessingInstruction();

    // The DOM document with a reference added for the caller.
    MSXML2::IXMLDOMDocument2* GetMSXMLDoc();
    // The DOM document without a reference, for the kernel's own classes.
    MSXML2::IXMLDOMDocument2* GetMSXMLDocRaw() const { return m_pDoc.GetInterfacePtr(); }
    // A new MSXML node of the kind (one reference), or null: what _CreateNode wraps.
    MSXML2::IXMLDOMNode* NewMSXMLNode(LPCTSTR name, TXMLNodeType type);

    // Creates an MSXML object of the ProgID for the interface, the way every
    // kernel-1 object is made: as IUnknown, run, then asked for the interface.
    static HRESULT CreateComObject(const OLECHAR* progId, REFIID iid, void** object);

private:
    // The parse error's line, position and code, in the form of the given trace.
    void TraceParseError(LPCTSTR path);
    // loadXML of the text (null: empty), the failure traced.
    void LoadText(const WCHAR* text);

    MSXML2::IXMLDOMDocument2Ptr m_pDoc;
};
