// An extension library: attaching it puts its resources and its class in the
// chain of the module state current while it loads; unloading takes them out
// again.
#include <afx.h>

namespace {
AFX_EXTENSION_MODULE g_extension;
}

// Reached through the chain of the module state the library attaches to.
class CExtensionRecord : public CObject {
    DECLARE_DYNCREATE(CExtensionRecord)
};
IMPLEMENT_DYNCREATE(CExtensionRecord, CObject)

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE hInstance, DWORD reason,
                                                               LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extension, hInstance)) return FALSE;
        new CDynLinkLibrary(g_extension);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extension);
    }
    return TRUE;
}
