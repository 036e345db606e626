// Module states: the program's, each library's own (AfxGetStaticModuleState),
// the thread's current one, and the chains of extension libraries.
#include "framework/ModuleState.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "ClassRegistry.h"
#include "ModuleStateLookup.h"
#include "framework/Module.h"
#include "plat/StringResources.h"
#include "machine/Unicode.h"

namespace {

// Decides which module state a thread works in and where its strings are looked up. A null
// t_current stands for the program's state. Extension libraries enter themselves in a linked chain
// on the state current at their construction and in one set of them all; the globals lock guards
// both. String look-up walks the current state's handles and then the program's, while
// AfxTermExtensionModule goes through the set to find the libraries to delete.
thread_local AFX_MODULE_STATE* t_current = nullptr;

// Guards every chain of extension libraries and the set of them all.
std::recursive_mutex& ChainLock() { return afx::GlobalsLock(); }
std::set<CDynLinkLibrary*>& AllLibraries() {
    // The set is never destroyed, so a library object that goes away late in program exit can
    // still erase itself.
    static std::set<CDynLinkLibrary*>* all = new std::set<CDynLinkLibrary*>;
    return *all;
}

HINSTANCE ResourceOf(AFX_MODULE_STATE* state) {
    HINSTANCE h = std::atomic_ref<HINSTANCE>(state->m_hCurrentResourceHandle).load();
    return h ? h : state->m_hCurrentInstanceHandle;
}

void AppendChain(AFX_MODULE_STATE* state, std::vector<HINSTANCE>* handles) {
    // Handles are copied out under the lock; the look-up itself then runs without it.
    std::lock_guard<std::recursive_mutex> guard(ChainLock());
    for (CDynLinkLibrary* lib = state->m_pFirstDLL; lib; lib = lib->m_pNextDLL)
        if (lib->m_hResource) handles->push_back(lib->m_hResource);
}

}  // namespace

AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState() {
    // Never destroyed: libraries and threads may still ask while the program ends.
    static AFX_MODULE_STATE* app = [] {
        auto* state = new AFX_MODULE_STATE;
        state->m_hCurrentInstanceHandle = GetModuleHandleW(nullptr);
        state->m_classList = CRuntimeClassList(state->m_hCurrentInstanceHandle);
        return state;
    }();
    return app;
}

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() {
    return t_current ? t_current : AfxGetAppModuleState();
}

AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNew) {
    AFX_MODULE_STATE* previous = AfxGetModuleState();
    // The result is never null, so passing it back later restores the earlier state, the program's
    // included.
    t_current = pNew == AfxGetAppModuleState() ? nullptr : pNew;
    return previous;
}

AFX_MODULE_STATE* AFXAPI AfxInitStaticModuleState(AFX_MODULE_STATE* pState) {
    Dl_info info{};
    link_map* map = nullptr;
    // The module is found from the address of pState, so the state must be a static object inside
    // the library; one on the heap would not lead to it. The main program has an empty link name.
    if (!pState || !dladdr1(pState, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
        !map || !map->l_name || !*map->l_name || !info.dli_fname)
        return AfxGetAppModuleState();  // the program (or no module we can name)
    std::u16string path = plat::Utf8ToUtf16(info.dli_fname);
    HMODULE module = GetModuleHandleW(reinterpret_cast<LPCWSTR>(path.c_str()));
    if (!module) return AfxGetAppModuleState();
    pState->m_hCurrentInstanceHandle = module;
    pState->m_classList = CRuntimeClassList(module);
    pState->m_bDLL = TRUE;
    return pState;
}

// The argument is ignored: every lock number shares one recursive lock, which the chains use too.
// Each call needs its unlock on the same thread.
void AFXAPI AfxLockGlobals(int) { afx::GlobalsLock().lock(); }

void AFXAPI AfxUnlockGlobals(int) { afx::GlobalsLock().unlock(); }

CRuntimeClass* CRuntimeClassList::GetHead() const { return afx::FirstClassOf(m_hModule); }

bool AfxLookUpStringResource(UINT nID, std::u16string* text) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // The order sets priority: the first handle that has the string wins, so a library's own text
    // hides the program's text of the same ID.
    std::vector<HINSTANCE> handles{ResourceOf(state)};
    AppendChain(state, &handles);
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    if (state != app) {
        handles.push_back(ResourceOf(app));
        AppendChain(app, &handles);
    }
    for (HINSTANCE h : handles)
        if (plat::LookUpString(h, nID, text)) return true;
    return false;
}

// ---- extension libraries

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
    if (state.bInitialized) return TRUE;  // a library attached twice keeps its first record
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll) {
    // Collected first, because each destructor erases from the set that this loop walks.
    std::vector<CDynLinkLibrary*> doomed;
    {
        std::lock_guard<std::recursive_mutex> guard(ChainLock());
        for (CDynLinkLibrary* lib : AllLibraries())
            if (bAll || lib->m_hModule == state.hModule) doomed.push_back(lib);
    }
    for (CDynLinkLibrary* lib : doomed) delete lib;
    state.bInitialized = FALSE;
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : CDynLinkLibrary(state.hModule, state.hResource) {
    m_bSystem = bSystem;
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_bSystem(FALSE), m_classList(hModule) {
    std::lock_guard<std::recursive_mutex> guard(ChainLock());
    // Kept so that the destructor unlinks from this same chain, even if another state is current
    // by then.
    m_pModuleState = AfxGetModuleState();
    // New libraries go in front, so the latest one is searched first.
    m_pNextDLL = m_pModuleState->m_pFirstDLL;
    m_pModuleState->m_pFirstDLL = this;
    AllLibraries().insert(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    std::lock_guard<std::recursive_mutex> guard(ChainLock());
    // Walking the links, not the nodes, lets the head and a later node be removed by the same
    // assignment.
    for (CDynLinkLibrary** link = &m_pModuleState->m_pFirstDLL; *link;
         link = &(*link)->m_pNextDLL) {
        if (*link == this) {
            *link = m_pNextDLL;
            break;
        }
    }
    AllLibraries().erase(this);
}
