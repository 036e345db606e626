// The XSL template and processor over libxslt. Style sheets run with security
// preferences that forbid writing files, making folders and any network access, and
// every document they load is parsed without DTDs or external entities.
#include "XmlTransform.h"

#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "XmlDom.h"
#include "XmlText.h"

using namespace MSXML2;

namespace plat::xml {
namespace {

// Compiles style sheets with libxslt and runs them on nodes of the XML objects. Compile prepares
// the library on first use and makes a sheet from a copy of the document; Run applies it, and the
// result is either serialized by ResultText or handed to an output document. A template compiles
// once and shares the sheet with its processors, which keep input, output and parameters between
// runs and need an input before transform. TransformToText takes the same path in one call,
// without parameters.
void IgnoreMessage(void*, const char*, ...) {}

// The loader that does the real work for SafeLoader; SetUpLibrary fills it before SafeLoader is
// registered.
xsltDocLoaderFunc g_libraryLoader = nullptr;

// Documents a style sheet pulls in (imports, document()) never load DTDs or
// substitute entities, and never reach the network.
xmlDocPtr SafeLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt,
                     xsltLoadType type) {
    // Other options pass through: XML_PARSE_NOENT with XML_PARSE_NOCDATA becomes XML_PARSE_NOCDATA
    // with XML_PARSE_NONET.
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    return g_libraryLoader(uri, dict, options | XML_PARSE_NONET, ctxt, type);
}

// The caller owns the result: Run frees its own, while the one given to the library as default
// stays for the life of the process.
xsltSecurityPrefsPtr LockedPrefs() {
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    if (!prefs) return nullptr;
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs, option, xsltSecurityForbid);
    return prefs;
}

// Once per process: the safe loader, the locked defaults (they also guard the
// compiling of style sheets), and no messages on standard error.
void SetUpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Must be read before the next call, which overwrites xsltDocDefaultLoader; read
        // afterwards it would be SafeLoader, which would then call itself without end.
        g_libraryLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(SafeLoader);
        xsltSetDefaultSecurityPrefs(LockedPrefs());
        xsltSetGenericErrorFunc(nullptr, IgnoreMessage);
    });
}

using Sheet = std::shared_ptr<xsltStylesheet>;

// Compiles the style sheet of a node of ours (its document is copied: the
// compiled sheet owns what it is made from).
HRESULT Compile(IXMLDOMNode* node, Sheet& sheet) {
    SetUpLibrary();
    xmlNodePtr n = NodeOf(node);
    if (!n || !n->doc) return E_INVALIDARG;
    // The whole document is copied even when the node is an element inside it. Later changes to
    // the caller's tree do not reach the compiled sheet.
    xmlDocPtr copy = xmlCopyDoc(n->doc, 1);
    if (!copy) return E_OUTOFMEMORY;
    xsltStylesheetPtr compiled = xsltParseStylesheetDoc(copy);
    if (!compiled) {
        // When compiling fails the copy still belongs to this function; on success the sheet owns
        // it and xsltFreeStylesheet frees both.
        xmlFreeDoc(copy);
        return E_FAIL;
    }
    sheet.reset(compiled, xsltFreeStylesheet);
    return S_OK;
}

struct DocDeleter {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// A parameter as the transform takes it: a text or an XPath expression.
struct Parameter {
    std::string name;
    std::string value;
    // Decides how value is read: "1+1" stays those three characters when true, and is evaluated to
    // 2 when false.
    bool isText;
};

// Runs the sheet on the input node (a node other than a document is copied into a
// document of its own); the result tree, or null when the run fails.
DocPtr Run(const Sheet& sheet, xmlNodePtr input, const std::vector<Parameter>& parameters) {
    // Owns the temporary input document, if one is made; it is freed on return, after the
    // transform context that refers to it.
    DocPtr own;
    xmlDocPtr doc = nullptr;
    if (input->type == XML_DOCUMENT_NODE) {
        doc = reinterpret_cast<xmlDocPtr>(input);
    } else {
        own.reset(xmlNewDoc(BAD_CAST "1.0"));
        xmlNodePtr copy = own ? xmlDocCopyNode(input, own.get(), 1) : nullptr;
        if (!copy) return nullptr;
        // The copy stands alone in its document, so XPath in the sheet reaches neither the
        // ancestors nor the siblings of the input node.
        xmlDocSetRootElement(own.get(), copy);
        doc = own.get();
    }
    xsltTransformContextPtr ctxt = xsltNewTransformContext(sheet.get(), doc);
    if (!ctxt) return nullptr;
    xsltSecurityPrefsPtr prefs = LockedPrefs();
    DocPtr result;
    // Set before the parameters, since evaluating one as XPath already runs in this context.
    // Without preferences nothing runs and the result is null.
    if (prefs && xsltSetCtxtSecurityPrefs(prefs, ctxt) == 0) {
        bool ok = true;
        for (const Parameter& p : parameters) {
            int rc =
                p.isText
                    ? xsltQuoteOneUserParam(ctxt, BAD_CAST p.name.c_str(), BAD_CAST p.value.c_str())
                    : xsltEvalOneUserParam(ctxt, BAD_CAST p.name.c_str(), BAD_CAST p.value.c_str());
            // One failed parameter is enough to keep the sheet from running, though the rest are
            // still handed over.
            ok = ok && rc == 0;
        }
        if (ok) {
            result.reset(
                xsltApplyStylesheetUser(sheet.get(), doc, nullptr, nullptr, nullptr, ctxt));
            // A run that failed or was stopped by the sheet can still leave a partial tree; it is
            // dropped, so callers see a complete result or null.
            if (ctxt->state != XSLT_STATE_OK) result.reset();
        }
    }
    xsltFreeTransformContext(ctxt);
    // The context only borrows the preferences, so they are freed separately and after it.
    if (prefs) xsltFreeSecurityPrefs(prefs);
    return result;
}

// A number as an XPath expression: XPath has no exponents, so the shortest
// fixed-point form that reads back as the same value; the values without a
// literal as the expressions that make them.
std::string NumberExpression(double value) {
    if (std::isnan(value)) return "number('NaN')";
    if (std::isinf(value)) return value > 0 ? "(1 div 0)" : "(-1 div 0)";
    // Ample room: the longest fixed forms of a double, near the smallest magnitudes, stay under
    // 400 characters.
    char text[1100];
    // 1e21 gives "1000000000000000000000" and 1e-7 gives "0.0000001".
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc()) return "number('NaN')";
    // to_chars writes no terminator, so the length comes from end.
    return std::string(text, end);
}

HRESULT ResultText(const Sheet& sheet, xmlDocPtr result, std::string& text) {
    xmlChar* buffer = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&buffer, &length, result, sheet.get()) != 0) return E_FAIL;
    // An empty result tree leaves the buffer null and counts as success with empty text.
    text.assign(buffer ? reinterpret_cast<const char*>(buffer) : "",
                buffer ? static_cast<size_t>(length) : 0);
    xmlFree(buffer);
    return S_OK;
}

Document* DocumentOf(IUnknown* object) {
    void* core = nullptr;
    if (!object || FAILED(object->QueryInterface(kNodeCoreIid, &core)) || !core) return nullptr;
    object->Release();
    auto* node = static_cast<NodeCore*>(core);
    // Null for a node that is not a document, even one of ours. The pointer is borrowed: it holds
    // while the caller keeps the object.
    return node->Node()->type == XML_DOCUMENT_NODE ? node->Doc() : nullptr;
}

HRESULT GiveObject(IUnknown* object, VARIANT* out) {
    if (!out) return E_POINTER;
    VariantInit(out);
    // No object gives an empty VARIANT and success; otherwise the added reference belongs to
    // whoever clears the VARIANT.
    if (!object) return S_OK;
    object->AddRef();
    out->vt = VT_UNKNOWN;
    out->punkVal = object;
    return S_OK;
}

// Adds no reference; the type must match exactly, so a by-reference VARIANT gives null.
IUnknown* ObjectOf(const VARIANT& v) {
    if (v.vt == VT_UNKNOWN) return v.punkVal;
    if (v.vt == VT_DISPATCH) return v.pdispVal;
    return nullptr;
}

class Processor final : public Unknown<IXSLProcessor> {
public:
    Processor(Sheet sheet) : sheet_(std::move(sheet)) {}

    HRESULT put_input(VARIANT input) override {
        IXMLDOMNode* node = nullptr;
        IUnknown* object = ObjectOf(input);
        if (!object ||
            FAILED(object->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node))))
            return E_INVALIDARG;
        // A foreign object may answer IXMLDOMNode but has no libxml2 node to transform; the
        // reference just gained is given back.
        if (!NodeOf(node)) {
            node->Release();
            return E_INVALIDARG;
        }
        // Attach takes over the reference from QueryInterface without adding one, and releases the
        // former input.
        input_.Attach(node);
        return S_OK;
    }
    HRESULT get_input(VARIANT* input) override {
        return GiveObject(input_.GetInterfacePtr(), input);
    }
    HRESULT put_output(VARIANT output) override {
        // An empty VARIANT switches back to collecting the result as text.
        if (output.vt == VT_EMPTY) {
            output_ = nullptr;
            return S_OK;
        }
        IUnknown* object = ObjectOf(output);
        // transform uses DocumentOf on the output without checking for null, so anything but a
        // document of ours is refused here.
        if (!DocumentOf(object)) return E_INVALIDARG;
        IXMLDOMDocument* doc = nullptr;
        if (FAILED(object->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&doc))))
            return E_INVALIDARG;
        output_.Attach(doc);
        return S_OK;
    }
    HRESULT get_output(VARIANT* output) override {
        if (!output) return E_POINTER;
        // An output document is returned as an object; otherwise the text of the last successful
        // run to text, empty before the first or after a reset.
        if (output_) return GiveObject(output_.GetInterfacePtr(), output);
        VariantInit(output);
        if (FAILED(ToBstr(text_, &output->bstrVal))) return E_OUTOFMEMORY;
        output->vt = VT_BSTR;
        return S_OK;
    }
    HRESULT transform(VARIANT_BOOL* done) override {
        if (done) *done = VARIANT_FALSE;
        xmlNodePtr input = input_ ? NodeOf(input_.GetInterfacePtr()) : nullptr;
        if (!input) return E_FAIL;
        DocPtr result = Run(sheet_, input, parameters_);
        if (!result) return E_FAIL;
        if (output_) {
            // release hands the tree to the document, which from now on frees it.
            DocumentOf(output_.GetInterfacePtr())->Replace(result.release());
        } else {
            std::string text;
            if (FAILED(ResultText(sheet_, result.get(), text))) return E_FAIL;
            // Replaced only after serializing succeeded, so a failed run keeps the earlier text.
            text_ = std::move(text);
        }
        if (done) *done = VARIANT_TRUE;
        return S_OK;
    }
    // The sheet and the input stay, so transform can run again at once.
    HRESULT reset() override {
        output_ = nullptr;
        text_.clear();
        parameters_.clear();
        return S_OK;
    }
    HRESULT addParameter(BSTR baseName, VARIANT parameter, BSTR namespaceURI) override {
        // Only names without a namespace are taken; a null string has length 0 and passes.
        if (SysStringLen(namespaceURI) != 0) return E_INVALIDARG;
        std::string name = ToUtf8(baseName);
        // Returns 0 for a valid name, the reverse of xmlValidateNameValue; a colon or surrounding
        // blanks are refused.
        if (xmlValidateNCName(BAD_CAST name.c_str(), 0) != 0) return E_INVALIDARG;
        Parameter p{name, "", true};
        switch (parameter.vt) {
            case VT_BOOL:
                p = {name, parameter.boolVal ? "true()" : "false()", false};
                break;
            case VT_I2:
            case VT_I4:
            case VT_I8:
            case VT_UI1:
            case VT_UI2:
            case VT_UI4:
            case VT_UI8:
            case VT_INT:
            case VT_UINT: {
                _variant_t text;
                if (FAILED(VariantChangeType(&text, &parameter, 0, VT_BSTR))) return E_INVALIDARG;
                // The digits are themselves an XPath number, so VT_I4 42 reaches the sheet as the
                // number 42, not as text.
                p = {name, ToUtf8(text.bstrVal), false};
                break;
            }
            case VT_R4:
            case VT_R8:
                // A float is widened first, so 0.1 held in VT_R4 becomes "0.10000000149011612",
                // while in VT_R8 it becomes "0.1".
                p = {name,
                     NumberExpression(parameter.vt == VT_R8 ? parameter.dblVal : parameter.fltVal),
                     false};
                break;
            // Other types go in as quoted text, so a string is never evaluated as XPath.
            default: {
                _variant_t text;
                if (FAILED(VariantChangeType(&text, &parameter, 0, VT_BSTR))) return E_INVALIDARG;
                p.value = ToUtf8(text.bstrVal);
            }
        }
        // A name given again replaces the earlier value in place, so the list holds each name
        // once.
        for (Parameter& old : parameters_)
            if (old.name == name) {
                old = std::move(p);
                return S_OK;
            }
        parameters_.push_back(std::move(p));
        return S_OK;
    }

private:
    // Shared with the template: this processor keeps its sheet even when the template gets another
    // or ends.
    Sheet sheet_;
    IXMLDOMNodePtr input_;
    IXMLDOMDocumentPtr output_;
    std::string text_;
    std::vector<Parameter> parameters_;
};

class Template final : public Unknown<IXSLTemplate> {
public:
    HRESULT putref_stylesheet(IXMLDOMNode* stylesheet) override {
        if (!stylesheet) return E_INVALIDARG;
        Sheet sheet;
        HRESULT hr = Compile(stylesheet, sheet);
        if (FAILED(hr)) return hr;
        // Sheet and source change together, and only after a successful compile; a failure leaves
        // the former pair in use.
        sheet_ = std::move(sheet);
        source_ = stylesheet;
        return S_OK;
    }
    HRESULT get_stylesheet(IXMLDOMNode** stylesheet) override {
        if (!stylesheet) return E_POINTER;
        *stylesheet = source_.GetInterfacePtr();
        if (!*stylesheet) return S_FALSE;
        (*stylesheet)->AddRef();
        return S_OK;
    }
    HRESULT createProcessor(IXSLProcessor** processor) override {
        if (!processor) return E_POINTER;
        *processor = nullptr;
        // Until a style sheet has compiled there is nothing to share with a processor.
        if (!sheet_) return E_FAIL;
        *processor = new Processor(sheet_);
        return S_OK;
    }

private:
    Sheet sheet_;
    // Kept just to be handed back by get_stylesheet; processors run from sheet_.
    IXMLDOMNodePtr source_;
};

}  // namespace

IXSLTemplate* NewTemplate() { return new Template(); }

HRESULT TransformToText(IXMLDOMNode* stylesheet, xmlNodePtr input, std::string& text) {
    Sheet sheet;
    HRESULT hr = Compile(stylesheet, sheet);
    if (FAILED(hr)) return hr;
    // The sheet lives for this call alone, so repeated calls compile it again; a template avoids
    // that.
    DocPtr result = Run(sheet, input, {});
    if (!result) return E_FAIL;
    // The sheet is needed here too, as its output settings decide how the tree is written.
    return ResultText(sheet, result.get(), text);
}

}  // namespace plat::xml
