// An XML document of one kernel, and the process-wide choice of the kernel that
// makes every later document.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "XMLAbstract.h"

class CXMLNodeAbstract;
class CXMLTransformAbstract;

class BASEWERK_API CXMLDocumentAbstract {
public:
    enum XMLKernel : int {
        XML_KERNEL_OWN = 0,    // the library's own parser and writer
        XML_KERNEL_MSXML = 1,  // the COM document, with XPath and XSLT
        XML_KERNEL_BASE = 2    // the base library's parser and writer
    };

    CXMLDocumentAbstract() = default;
    CXMLDocumentAbstract(const CXMLDocumentAbstract&) = delete;
    CXMLDocumentAbstract& operator=(const CXMLDocumentAbstract&) = delete;

    // Deletes the document with all its nodes.
    virtual ~CXMLDocumentAbstract() = default;
    virtual CXMLNodeAbstract* _CreateNode(LPCTSTR name, TXMLNodeType type) = 0;
    virtual void LoadFromBinary(const unsigned char* bytes, unsigned long size) = 0;
    virtual void LoadFromFile(LPCTSTR path, bool fromArchive) = 0;
    virtual void LoadFromString(LPCTSTR text) = 0;
    virtual CXMLNodeAbstract* Root() = 0;
    virtual void SaveToFile(LPCTSTR path) = 0;

    bool GetFormatHeader() const { return m_bFormatHeader; }
    void SetFormatHeader(bool formatHeader) { m_bFormatHeader = formatHeader; }
    bool RootExist();

    static XMLKernel GetXMLKernel() { return s_XMLKernel; }
    static void SetXMLKernel(XMLKernel kernel) { s_XMLKernel = kernel; }
    // A new document of the current kernel, or null when that kernel is not
    // built in; documentNode (when given) receives its node interface.
    static CXMLDocumentAbstract* CreateDoc(CXMLNodeAbstract** documentNode);
    static CXMLTransformAbstract* CreateXSLT();

    static XMLKernel s_XMLKernel;

private:
    bool m_bFormatHeader = true;
};
