// Kernel 1's XSLT transformation: a style sheet loaded into its own DOM document,
// compiled into an XSL template, run by the template's processor over the input
// document into the output document or a text.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "XMLAbstract3.h"
#include "XMLTransformAbstract.h"

class BASEWERK_API CXMLTransform3 : public CXMLTransformAbstract {
public:
    CXMLTransform3() = default;
    ~CXMLTransform3() override;

    // Kernel-1 documents only; the transformation keeps no reference to them.
    void SetInputDoc(CXMLDocumentAbstract* document) override;
    void SetOutputDoc(CXMLDocumentAbstract* document) override;
    bool LoadStyleSheetFromFile(LPCTSTR path) override;
    void AddParam(LPCTSTR name, LPCTSTR value) override;
    void reset() override;
    bool Transform() override;
    CString GetStringResult() override;

private:
    // Releases processor, template and style sheet.
    void _Uninitialize();

    MSXML2::IXMLDOMDocument2Ptr m_pStyleSheet;
    MSXML2::IXMLDOMDocument2* m_pInputDoc = nullptr;   // borrowed
    MSXML2::IXMLDOMDocument2* m_pOutputDoc = nullptr;  // borrowed
    MSXML2::IXSLTemplatePtr m_pTemplate;
    MSXML2::IXSLProcessorPtr m_pProcessor;
};
