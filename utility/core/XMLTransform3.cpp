/*
 * Runs an XSLT style sheet over an MSXML document. Loading builds a chain: the style sheet
 * document goes into a template, and the template makes the processor that takes the parameters,
 * input and output and does the run. Loading must therefore come first; the calls that need the
 * processor test it for null, trace a message and give up. The input and output documents are held
 * as raw pointers, so they must stay alive until the transform that uses them is over.
 */
#include "XMLTransform3.h"

#include <Tracelor.h>

#include "XMLDocument3.h"

namespace {

// Null becomes an empty string, and CStringW widens the text where TCHAR is narrow.
_bstr_t ToBstr(LPCTSTR text) {
    const CStringW wide(text ? text : _T(""));
    return _bstr_t(wide.GetString());
}

void Trace(const char16_t* text) { TracePrintfW("Basewerk", u"%s", text); }

void Error(const char16_t* text) { ErrorPrintfW("Basewerk", u"%s", text); }

// The cast gives null both for a null document and for one of another kernel, so either clears the
// input or output set before.
MSXML2::IXMLDOMDocument2* DocumentOf(CXMLDocumentAbstract* document) {
    auto* kernel1 = dynamic_cast<CXMLDocument3*>(document);
    return kernel1 ? kernel1->GetMSXMLDocRaw() : nullptr;
}

}  // namespace

CXMLTransform3::~CXMLTransform3() { _Uninitialize(); }

// Releases in reverse order of creation; a repeated call finds null pointers and does nothing.
void CXMLTransform3::_Uninitialize() {
    m_pProcessor = nullptr;
    m_pTemplate = nullptr;
    m_pStyleSheet = nullptr;
}

void CXMLTransform3::SetInputDoc(CXMLDocumentAbstract* document) {
    m_pInputDoc = DocumentOf(document);
}

void CXMLTransform3::SetOutputDoc(CXMLDocumentAbstract* document) {
    m_pOutputDoc = DocumentOf(document);
}

bool CXMLTransform3::LoadStyleSheetFromFile(LPCTSTR path) {
    if (m_pStyleSheet) {
        _Uninitialize();
        reset();
    }
    void* made = nullptr;
    // An XSL template accepts only a free-threaded document as its style sheet.
    if (FAILED(CXMLDocument3::CreateComObject(u"Msxml2.FreeThreadedDOMDocument.4.0",
                                              MSXML2::IID_IXMLDOMDocument2, &made)) ||
        !made) {
        Error(u"Failed creating the stylesheet");
        return false;
    }
    // Attach takes over the reference just created without adding another.
    m_pStyleSheet.Attach(static_cast<MSXML2::IXMLDOMDocument2*>(made));
    bool ready = false;
    // With async off, load returns only when parsing has ended, so its result can be tested at
    // once.
    if (FAILED(m_pStyleSheet->put_async(VARIANT_FALSE))) {
        Trace(u"Failed : m_pStyleSheet->put_async");
    } else {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        const HRESULT hr = m_pStyleSheet->load(_variant_t(ToBstr(path)), &loaded);
        // A file that cannot be parsed may still give a success code (S_FALSE), so the loaded flag
        // is tested too.
        if (FAILED(hr) || loaded == VARIANT_FALSE) {
            const CStringW wide(path ? path : _T(""));
            TracePrintfW("Basewerk", u"Failed loading stylesheet from file %s", wide.GetString());
        } else if (FAILED(CXMLDocument3::CreateComObject(u"Msxml2.XSLTemplate.4.0",
                                                         MSXML2::IID_IXSLTemplate, &made)) ||
                   !made) {
            Trace(u"Failed creating XSL Template");
        } else {
            m_pTemplate.Attach(static_cast<MSXML2::IXSLTemplate*>(made));
            if (FAILED(m_pTemplate->putref_stylesheet(m_pStyleSheet)))
                Trace(u"Failed associating XSL Template with stylesheet");
            else if (FAILED(m_pTemplate->createProcessor(&m_pProcessor)) || !m_pProcessor)
                Trace(u"Failed creating processor");
            else
                ready = true;
        }
    }
    // A failure at any step drops the partial chain, so a non-null processor means the whole load
    // succeeded.
    if (!ready) _Uninitialize();
    return ready;
}

void CXMLTransform3::AddParam(LPCTSTR name, LPCTSTR value) {
    if (!m_pProcessor) {
        const CStringW wideName(name ? name : _T(""));
        const CStringW wideValue(value ? value : _T(""));
        TracePrintfW("Basewerk",
                     u"CXMLTransform3 : Adding Parameter <%s, %s> but the XSL processor was not "
                     u"instanciated. Call LoadStyleSheetFromFile first.",
                     wideName.GetString(), wideValue.GetString());
        return;
    }
    // The empty last argument is the namespace URI: the parameter belongs to no namespace.
    m_pProcessor->addParameter(ToBstr(name), _variant_t(ToBstr(value)), _bstr_t(u""));
}

bool CXMLTransform3::Transform() {
    if (!m_pProcessor) {
        Trace(
            u"CXMLTransform3 : Trying to run XSLT transformation, but processor was not "
            u"instanciated. Call LoadStyleSheetFromFile first");
        return false;
    }
    if (FAILED(m_pProcessor->put_input(_variant_t(static_cast<IUnknown*>(m_pInputDoc))))) {
        Error(u"Failed setting processor input");
        return false;
    }
    // Without an output document the processor collects the result as text, which GetStringResult
    // reads.
    if (m_pOutputDoc &&
        FAILED(m_pProcessor->put_output(_variant_t(static_cast<IUnknown*>(m_pOutputDoc))))) {
        Error(u"Failed setting processor output");
        return false;
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = m_pProcessor->transform(&done);
    // Success needs both a good HRESULT and the done flag, as the call can succeed with the
    // transformation incomplete.
    if (SUCCEEDED(hr) && done != VARIANT_FALSE) return true;
    if (hr == E_FAIL)
        Trace(u"XSL transformation failed : ret=E_FAIL");
    else if (SUCCEEDED(hr))
        Trace(u"XSL transformation failed : ret=VARIANT_FALSE");
    else
        Trace(u"XSL transformation failed");
    return false;
}

void CXMLTransform3::reset() {
    if (!m_pProcessor) {
        Trace(
            u"CXMLTransform3 : Trying to reset but no processor was instanciated. Call "
            u"LoadStyleSheetFromFile first.");
        return;
    }
    m_pProcessor->reset();
}

CString CXMLTransform3::GetStringResult() {
    if (!m_pProcessor) {
        Trace(
            u"CXMLTransform3 : No result without processor. Call LoadStyleSheetFromFile "
            u"first.");
        return CString();
    }
    _variant_t output;
    // The output is a string only when no output document was set; any other variant type gives an
    // empty text.
    if (FAILED(m_pProcessor->get_output(&output)) || output.vt != VT_BSTR) return CString();
    return CString(output.bstrVal ? output.bstrVal : u"");
}
