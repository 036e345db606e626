/*
 * Keeps one MSXML 4 document and does its loading, node creation and saving through COM. The
 * object is both the document and the wrapper of the document's own node, so m_pDoc holds the
 * reference and the wrapper part only borrows the pointer. File input goes to MSXML's load;
 * strings and decoded binary input meet in LoadText, and a refused parse is reported by
 * TraceParseError. The Create methods return raw interfaces with one reference, which NewMSXMLNode
 * turns into the general node interface.
 */
#include "XMLDocument3.h"

#include <windows.h>

#include <Ardavel/XMLDocument.h>
#include <Tracelor.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// A null text becomes an empty string. The returned temporary lives until the end of the full
// expression, so it can be passed straight into a COM call.
_bstr_t ToBstr(LPCTSTR text) {
    const CStringW wide(text ? text : _T(""));
    return _bstr_t(wide.GetString());
}

// Releases one COM reference when the scope ends.
struct Held {
    // Takes over a reference that the scope already owns and adds none; null is allowed.
    IUnknown* p;
    ~Held() {
        if (p) p->Release();
    }
};

constexpr DWORD kCreateContexts =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

}  // namespace

HRESULT CXMLDocument3::CreateComObject(const OLECHAR* progId, REFIID iid, void** object) {
    *object = nullptr;
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, kCreateContexts, IID_IUnknown,
                          reinterpret_cast<void**>(&unknown));
    if (FAILED(hr)) return hr;
    // The creating reference is dropped on each return from here on. On success the caller is left
    // with the one that QueryInterface added.
    Held held{unknown};
    hr = OleRun(unknown);
    if (FAILED(hr)) return hr;
    return unknown->QueryInterface(iid, object);
}

CXMLDocument3::CXMLDocument3() : CXMLNode3(static_cast<MSXML2::IXMLDOMNode*>(nullptr), this) {
    // Has to come before CreateComObject, since CoCreateInstance needs COM started on the calling
    // thread.
    InitATL();
    void* created = nullptr;
    const HRESULT hr = CreateComObject(u"Msxml2.FreeThreadedDOMDocument.4.0",
                                       MSXML2::IID_IXMLDOMDocument2, &created);
    // The reference made here is the one the document keeps.
    m_pDoc.Attach(static_cast<MSXML2::IXMLDOMDocument2*>(created));
    // MSXML loads asynchronously by default. With that off, the loaded flag and the parse error
    // are final as soon as load or loadXML returns.
    if (SUCCEEDED(hr) && m_pDoc) m_pDoc->put_async(VARIANT_FALSE);
    // The lines after this block use m_pDoc without a test, so a failed creation must not get past
    // it.
    if (FAILED(hr) || !m_pDoc) {
        MessageBoxW(
            nullptr,
            u"la biblioth\u00e8que de liaisons dynamiques msxml4.dll n'est pas install\u00e9e.",
            u"", MB_OK);
        XMLComTrace(_T("CreateInstance('msxml.domdocument') failled !"));
        FatalExit(0);
    }
    // Set ahead of the first load because MSXML applies it while parsing.
    m_pDoc->put_preserveWhiteSpace(VARIANT_TRUE);
    // The document's own node: no reference of its own, never deleted by Release.
    SetPrivateComNode(m_pDoc.GetInterfacePtr());
    // m_pDoc alone owns the reference; a release by the wrapper as well would drop it twice.
    SetReleaseComObject(false);
    SetRefCount(-1);
}

// The order matters. The borrowed node pointer is cleared first, so that the base class is not
// left with a released document. m_pDoc is then emptied by hand, because its own destructor would
// run only after this body, when DoneATL has already shut COM down.
CXMLDocument3::~CXMLDocument3() {
    SetPrivateComNode(nullptr);
    m_pDoc = nullptr;
    DoneATL();
}

MSXML2::IXMLDOMDocument2* CXMLDocument3::GetMSXMLDoc() {
    if (m_pDoc) m_pDoc->AddRef();
    return m_pDoc.GetInterfacePtr();
}

MSXML2::IXMLDOMAttribute* CXMLDocument3::CreateAttribute(LPCTSTR name) {
    MSXML2::IXMLDOMAttribute* attribute = nullptr;
    // A missing document takes the same path as a name that MSXML refuses: one trace line and
    // null.
    if (!m_pDoc || FAILED(m_pDoc->createAttribute(ToBstr(name), &attribute))) {
        XMLComTrace(_T("createAttribute() failled !"));
        return nullptr;
    }
    return attribute;
}

MSXML2::IXMLDOMElement* CXMLDocument3::CreateElement(LPCTSTR name) {
    MSXML2::IXMLDOMElement* element = nullptr;
    if (!m_pDoc || FAILED(m_pDoc->createElement(ToBstr(name), &element))) {
        XMLComTrace(_T("createElement() failled !"));
        return nullptr;
    }
    return element;
}

MSXML2::IXMLDOMComment* CXMLDocument3::CreateComment(LPCTSTR text) {
    MSXML2::IXMLDOMComment* comment = nullptr;
    if (!m_pDoc || FAILED(m_pDoc->createComment(ToBstr(text), &comment))) {
        XMLComTrace(_T("createComment() failled !"));
        return nullptr;
    }
    return comment;
}

MSXML2::IXMLDOMCDATASection* CXMLDocument3::CreateCDATASection(LPCTSTR text) {
    MSXML2::IXMLDOMCDATASection* section = nullptr;
    if (!m_pDoc || FAILED(m_pDoc->createCDATASection(ToBstr(text), &section))) {
        XMLComTrace(_T("createCDATASection() failled !"));
        return nullptr;
    }
    return section;
}

MSXML2::IXMLDOMProcessingInstruction* CXMLDocument3::CreateProcessingInstruction() {
    MSXML2::IXMLDOMProcessingInstruction* instruction = nullptr;
    if (!m_pDoc || FAILED(m_pDoc->createProcessingInstruction(_bstr_t(u"xml"), _bstr_t(u"xml"),
                                                              &instruction))) {
        XMLComTrace(_T("createProcessingInstruction() failled !"));
        return nullptr;
    }
    return instruction;
}

MSXML2::IXMLDOMNode* CXMLDocument3::NewMSXMLNode(LPCTSTR name, TXMLNodeType type) {
    IUnknown* made = nullptr;
    switch (type) {
        case XML_NODE_ELEMENT:
            made = CreateElement(name);
            break;
        // For a comment or a CDATA section the name argument is the content of the node.
        case XML_NODE_COMMENT:
            made = CreateComment(name);
            break;
        case XML_NODE_CDATA:
            made = CreateCDATASection(name);
            break;
        // The name argument plays no part for this kind.
        case XML_NODE_PROCESSING_INSTRUCTION:
            made = CreateProcessingInstruction();
            break;
        // Text, attribute and document kinds are among those that end here and give null.
        default:
            return nullptr;
    }
    if (!made) return nullptr;
    // Releases the reference of the specific interface, while the caller receives the separate one
    // on IXMLDOMNode.
    Held held{made};
    MSXML2::IXMLDOMNode* node = nullptr;
    if (FAILED(made->QueryInterface(MSXML2::IID_IXMLDOMNode, reinterpret_cast<void**>(&node))))
        return nullptr;
    return node;
}

CXMLNodeAbstract* CXMLDocument3::_CreateNode(LPCTSTR name, TXMLNodeType type) {
    return new CXMLNode3(name, this, type);
}

void CXMLDocument3::TraceParseError(LPCTSTR path) {
    MSXML2::IXMLDOMParseErrorPtr error;
    long line = 0, position = 0, code = 0;
    // When the error object cannot be had, the trace still appears, with zeros for line, position
    // and code.
    if (SUCCEEDED(m_pDoc->get_parseError(&error)) && error) {
        error->get_line(&line);
        error->get_linepos(&position);
        error->get_errorCode(&code);
    }
    // The code is a negative HRESULT in a long; cast to unsigned, -1072896682 prints as
    // 0xC00CE556.
    CString text;
    if (path)
        text.Format(_T("Erreur XML(Fichier %s\n\nLigne: %d, position: %d - Erreur: 0x%.8X) \r\n"),
                    path, static_cast<int>(line), static_cast<int>(position),
                    static_cast<unsigned>(code));
    else
        text.Format(_T("Erreur XML(Ligne: %d, position: %d - Erreur: 0x%.8X) \r\n"),
                    static_cast<int>(line), static_cast<int>(position),
                    static_cast<unsigned>(code));
    XMLComTrace(text);
}

void CXMLDocument3::LoadFromFile(LPCTSTR path, bool fromArchive) {
    // Array-file members are not readable by this kernel.
    if (fromArchive || !path) return;
    CString line;
    line.Format(_T("Chargement d'un document XML (%s)\n"), path);
    XMLComTrace(line);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = m_pDoc->load(_variant_t(ToBstr(path)), &loaded);
    // MSXML answers a malformed document with S_FALSE, which FAILED does not catch, so the loaded
    // flag is tested too.
    if (FAILED(hr) || loaded == VARIANT_FALSE) TraceParseError(path);
}

void CXMLDocument3::LoadText(const WCHAR* text) {
    // The text goes to the document as it is, copied once into the string it takes.
    const size_t length = text ? std::char_traits<WCHAR>::length(text) : 0;
    BSTR string = SysAllocStringLen(text, static_cast<UINT>(length));
    // Running out of memory throws a _com_error instead of being traced. For length 0 a null BSTR
    // is acceptable, as it counts as an empty string.
    if (!string && length > 0) _com_issue_error(E_OUTOFMEMORY);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The false makes _bstr_t take over the BSTR without copying it, and free it after the call.
    const HRESULT hr = m_pDoc->loadXML(_bstr_t(string, false), &loaded);
    if (FAILED(hr) || loaded == VARIANT_FALSE) TraceParseError(nullptr);
}

void CXMLDocument3::LoadFromString(LPCTSTR text) {
    if (!text) return;
    XMLComTrace(_T(">>>>>>>>>>>>>>>>>Loading String XML"));
    XMLComTrace(text);
    // The wide copy is a temporary that lasts until LoadText returns. The trace of a parse error
    // falls between the two marker lines.
    LoadText(CStringW(text).GetString());
    XMLComTrace(_T("<<<<<<<<<<<<<<<<<String XML OK"));
}

void CXMLDocument3::LoadFromBinary(const unsigned char* bytes, unsigned long size) {
    if (!bytes) return;
    XMLComTrace(_T(">>>>>>>>>>>>>>>>>Loading Binary XML"));
    // The bytes as 8-bit text, up to the first zero byte as XMLComTrace reads a text, and
    // only the bytes given (the buffer need not end in a zero). ASCII, the same in every
    // code page, goes to the trace as it is, without a wide copy of its own.
    const char* narrow = reinterpret_cast<const char*>(bytes);
    // The precision of the trace format is an int, hence the cap at INT_MAX. Seven bytes with a
    // zero at offset 4 give a length of 4.
    const int length = static_cast<int>(std::min<size_t>(strnlen(narrow, size), INT_MAX));
    // Bytes of 0x80 and above are widened through the ANSI code page, for the trace only; the
    // document's text comes from loadStringFromBinary below.
    if (std::all_of(narrow, narrow + length, [](char c) { return (c & 0x80) == 0; }))
        TracePrintfW("XML", u"%.*hs", length, narrow);
    else
        TracePrintfW("XML", u"%s", CStringW(narrow, length).GetString());
    _WideString error;
    DOM::XMLCharset charset = DOM::CHARSET_UTF_8;
    _WideString text;
    bool converted = false;
    try {
        converted = DOM::_XMLDocument::loadStringFromBinary(bytes, size, error, charset, text);
    } catch (int) {
        // The stream's exception (too few bytes): a failed conversion like any other.
        converted = false;
    }
    // The return comes before LoadText, so the document keeps what it held. The reader's own
    // message goes to the debugger output only.
    if (!converted) {
        XMLComTrace(_T("loadStringFromBinary error\r\n"));
        CStringW line(error.getData() ? error.getData() : u"");
        line += u"\r\n";
        OutputDebugStringW(line.GetString());
        return;
    }
    LoadText(text.getData());
    XMLComTrace(_T("<<<<<<<<<<<<<<<<<Binary XML OK"));
}

CXMLNodeAbstract* CXMLDocument3::Root() {
    if (!m_pDoc) return nullptr;
    MSXML2::IXMLDOMElement* element = nullptr;
    // An empty document answers with S_FALSE and a null element, so the pointer is tested as well
    // as the result.
    if (FAILED(m_pDoc->get_documentElement(&element)) || !element) return nullptr;
    Held held{element};
    MSXML2::IXMLDOMNode* node = nullptr;
    if (FAILED(element->QueryInterface(MSXML2::IID_IXMLDOMNode, reinterpret_cast<void**>(&node))))
        return nullptr;
    // The wrapper is given back with Release, as RootExist does; the element reference is dropped
    // by Held.
    return Wrap(node);
}

void CXMLDocument3::SaveToFile(LPCTSTR path) {
    if (!path || !m_pDoc) return;
    // The caller gets no result; these three failures are told apart in the trace only.
    switch (m_pDoc->save(_variant_t(ToBstr(path)))) {
        case E_ACCESSDENIED:
            XMLComTrace(_T("Save operation is not permitted. "));
            break;
        case E_OUTOFMEMORY:
            XMLComTrace(_T("Save needs to allocate buffers. "));
            break;
        case E_INVALIDARG:
            XMLComTrace(_T("A string was provided but it is not a valid file name. "));
            break;
        default:
            break;
    }
}

bool CXMLDocument3::HasChildNodes() { return NodeCount() > 0; }
