// The resource and instance handles of the current module state.
#include "framework/Module.h"

#include <atomic>

// Gives the module's instance handle for resources until another handle is set; the resource
// handle is read and written atomically, so threads sharing a state see a whole value.
HINSTANCE AFXAPI AfxGetResourceHandle() {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    HINSTANCE h = std::atomic_ref<HINSTANCE>(state->m_hCurrentResourceHandle).load();
    return h ? h : state->m_hCurrentInstanceHandle;
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) {
    std::atomic_ref<HINSTANCE>(AfxGetModuleState()->m_hCurrentResourceHandle).store(hInstResource);
}

HINSTANCE AFXAPI AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
