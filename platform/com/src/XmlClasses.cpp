// The classes this machine can create: the XML 4.0 document and XSL template (also
// by ProgID), unless the root setting "msxml4=0" says they are not installed; and
// the shell link and the management instrumentation's locator, which every
// machine has.
#include <string>

#include "XmlDom.h"
#include "XmlTransform.h"
#include "machine/Root.h"
#include "objbase.h"
#include "plat/ShellLink.h"
#include "wbemidl.h"

namespace plat::wmi {
IUnknown* NewLocator();
}

using namespace MSXML2;

namespace {

bool XmlInstalled() { return plat::GetSettingNumber("msxml4", 1) != 0; }

// ProgIDs compare without regard to ASCII case, as registry keys do.
bool SameProgId(LPCOLESTR a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(*a) != lower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == 0 && *b == 0;
}

}  // namespace

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    *pclsid = GUID{};
    if (!lpszProgID) return E_INVALIDARG;
    if (!XmlInstalled()) return CO_E_CLASSSTRING;
    if (SameProgId(lpszProgID, "Msxml2.FreeThreadedDOMDocument.4.0"))
        *pclsid = CLSID_FreeThreadedDOMDocument40;
    else if (SameProgId(lpszProgID, "Msxml2.XSLTemplate.4.0"))
        *pclsid = CLSID_XSLTemplate40;
    else
        return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    IUnknown* object = nullptr;
    if (rclsid == CLSID_ShellLink)
        object = plat::NewShellLink();
    else if (rclsid == CLSID_WbemLocator)
        object = plat::wmi::NewLocator();
    else if (rclsid == CLSID_FreeThreadedDOMDocument40 && XmlInstalled())
        object = static_cast<IXMLDOMDocument2*>(new plat::xml::Document());
    else if (rclsid == CLSID_XSLTemplate40 && XmlInstalled())
        object = plat::xml::NewTemplate();
    else
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

HRESULT WINAPI OleRun(LPUNKNOWN pUnknown) { return pUnknown ? S_OK : E_INVALIDARG; }
