// The state the framework keeps for each module (the program and every library
// that uses the framework), the thread's current module state, and extension
// libraries whose resources and classes join the search of the module that loads
// them.
//
// Resource look-ups (AfxGetResourceHandle, CString::LoadString), the application
// object (AfxGetApp) and the class list answer the thread's current module state:
// the program's until a library's exported function switches to its own with
// AFX_MANAGE_STATE(AfxGetStaticModuleState()).
#pragma once

#include "framework/AfxDef.h"
#include "framework/Object.h"

class CDynLinkLibrary;
class CWinApp;

// The framework's global locks. The class lists and the chains of extension
// libraries share one lock, which a thread may take more than once.
#define CRIT_RUNTIMECLASSLIST 0
#define CRIT_DYNLINKLIST 1
AFX_API void AFXAPI AfxLockGlobals(int nLockType);
AFX_API void AFXAPI AfxUnlockGlobals(int nLockType);

// The run-time classes of one module (the program or a library; IMPLEMENT_DYNAMIC
// and its siblings register them while the module loads), newest first, linked
// through CRuntimeClass::m_pNextClass:
//     AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
//     for (CRuntimeClass* p = state->m_classList; p; p = p->m_pNextClass) ...
//     AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
class AFX_API CRuntimeClassList {
public:
    explicit CRuntimeClassList(HMODULE hModule = nullptr) : m_hModule(hModule) {}
    CRuntimeClass* GetHead() const;
    BOOL IsEmpty() const { return GetHead() == nullptr; }
    operator CRuntimeClass*() const { return GetHead(); }

    HMODULE m_hModule;  // whose classes
};

struct AFX_API AFX_MODULE_STATE {
    AFX_MODULE_STATE() = default;
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

    // The module this state belongs to and the one its resources come from.
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    // The name of the module's application (null until an application names it).
    LPCTSTR m_lpszCurrentAppName = nullptr;
    // TRUE for a library's state, FALSE for the program's.
    BOOL m_bDLL = FALSE;
    // The extension libraries attached to this module (CDynLinkLibrary), newest
    // first; read under AfxLockGlobals(CRIT_DYNLINKLIST).
    CDynLinkLibrary* m_pFirstDLL = nullptr;
    // The module's own run-time classes (an extension library's are in its
    // CDynLinkLibrary's list).
    CRuntimeClassList m_classList;
    // The module's application object: the program's, or a library's own (see
    // CWinApp in framework/App.h); null when it has none.
    CWinApp* m_pCurrentWinApp = nullptr;
};

// The calling thread's current module state: the program's unless a scope of
// AFX_MANAGE_STATE has switched it.
AFX_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
// The program's module state.
AFX_API AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState();
// Makes pNew the thread's current module state (null: the program's) and
// returns the previous one.
AFX_API AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNew);

// Fills in the state of the module containing pState (a variable of that module)
// and returns it, or the program's state when that module is the program.
AFX_API AFX_MODULE_STATE* AFXAPI AfxInitStaticModuleState(AFX_MODULE_STATE* pState);

// The module state of the CALLING module. Hidden and inline on purpose: every
// library (and the program) compiles its own copy with its own variables, so each
// finds the module it is part of.
__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() {
    static AFX_MODULE_STATE s_own;
    static AFX_MODULE_STATE* const s_state = AfxInitStaticModuleState(&s_own);
    return s_state;
}

// Makes a module state the thread's current one for its lifetime and restores
// the previous one afterwards.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState)
        : m_pPrevModuleState(AfxSetModuleState(pNewState)) {}
    ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevModuleState); }
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevModuleState;
};
typedef AFX_MAINTAIN_STATE2 AFX_MAINTAIN_STATE;

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

// ---- extension libraries

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

// Records the extension library's module (its resources are its own). Called
// from the library's DllMain on DLL_PROCESS_ATTACH; TRUE on success.
AFX_API BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Called on DLL_PROCESS_DETACH: removes and deletes the library's CDynLinkLibrary
// objects (bAll: every extension library's) from all module states.
AFX_API void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// Attaches an extension library to the current module state: string look-ups of
// that module search the library's resources after the module's own, and its
// classes are reached through the chain. Created with new in the library's
// DllMain; AfxTermExtensionModule deletes it.
class AFX_API CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
    CDynLinkLibrary* m_pNextDLL = nullptr;
    // The extension library's run-time classes.
    CRuntimeClassList m_classList;

private:
    AFX_MODULE_STATE* m_pModuleState = nullptr;  // whose chain holds it
};
