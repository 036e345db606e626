#include "XMLDocumentAbstract.h"

#include "XMLDocument.h"
#include "XMLDocument3.h"
#include "XMLDocumentAdv.h"
#include "XMLNodeAbstract.h"
#include "XMLTransform3.h"

// The process starts on the COM kernel, as the suite's programs expect.
CXMLDocumentAbstract::XMLKernel CXMLDocumentAbstract::s_XMLKernel =
    CXMLDocumentAbstract::XML_KERNEL_MSXML;

CXMLDocumentAbstract* CXMLDocumentAbstract::CreateDoc(CXMLNodeAbstract** documentNode) {
    if (documentNode) *documentNode = nullptr;
    switch (s_XMLKernel) {
        case XML_KERNEL_OWN: {
            auto* document = new CXMLDocument();
            if (documentNode) *documentNode = document->GetDocumentNode();
            return document;
        }
        case XML_KERNEL_MSXML: {
            auto* document = new CXMLDocument3();
            if (documentNode) *documentNode = document;
            return document;
        }
        case XML_KERNEL_BASE: {
            auto* document = new CXMLDocumentAdv();
            if (documentNode) *documentNode = document->GetDocumentNode();
            return document;
        }
        default:
            // A kernel that this build does not carry makes no document: every
            // caller treats that as a failed load.
            return nullptr;
    }
}

CXMLTransformAbstract* CXMLDocumentAbstract::CreateXSLT() {
    // Only the COM kernel evaluates XSLT.
    return s_XMLKernel == XML_KERNEL_MSXML ? new CXMLTransform3() : nullptr;
}

bool CXMLDocumentAbstract::RootExist() {
    CXMLNodeAbstract* root = Root();
    if (!root) return false;
    root->Release();
    return true;
}
