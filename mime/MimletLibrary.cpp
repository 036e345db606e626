// The library's attach entry: Mimlet is an extension library of its caller's
// framework application, and refuses to load when it cannot register with it.
#include <afx.h>

#include "MimletApi.h"

namespace {

AFX_EXTENSION_MODULE g_mimletModule;

}  // namespace

extern "C" MIMLET_API BOOL DllMain(HINSTANCE hInstance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_mimletModule, hInstance)) return FALSE;
        new CDynLinkLibrary(g_mimletModule);  // owned by the chain; deleted at the term below
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_mimletModule);
    }
    return TRUE;
}
