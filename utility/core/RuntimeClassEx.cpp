#include "RuntimeClassEx.h"

#include <afxwin.h>

namespace {

bool HasName(const CRuntimeClass* runtimeClass, LPCTSTR name) {
    return CString(runtimeClass->m_lpszClassName) == name;
}

}  // namespace

// The current module's classes, then each extension library's of that module:
// classes of modules the caller does not reach through its own state stay out.
CRuntimeClass* CRuntimeClassEx::FindRuntimeClass(LPCTSTR name) {
    if (!name) return nullptr;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    CRuntimeClass* found = nullptr;

    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    for (CRuntimeClass* c = state->m_classList; c && !found; c = c->m_pNextClass)
        if (HasName(c, name)) found = c;
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
    if (found) return found;

    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    for (CDynLinkLibrary* library = state->m_pFirstDLL; library && !found;
         library = library->m_pNextDLL)
        for (CRuntimeClass* c = library->m_classList.GetHead(); c && !found; c = c->m_pNextClass)
            if (HasName(c, name)) found = c;
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
    return found;
}

CObject* CRuntimeClassEx::CreateObject(LPCTSTR name) {
    CRuntimeClass* runtimeClass = FindRuntimeClass(name);
    if (!runtimeClass || !runtimeClass->m_pfnCreateObject) return nullptr;
    return runtimeClass->CreateObject();
}
