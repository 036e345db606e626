// Per-module class lists. A module is told apart by the image that holds the
// class's registration object, so a library's classes land in its own list even
// while its constructors run (before LoadLibrary has returned a handle for it).
// Each list is linked through the records' m_pNextClass, newest first.
#include "ClassRegistry.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace afx {
namespace {

struct ModuleClasses {
    HMODULE module;
    CRuntimeClass* head;
};

// In load order. Never destroyed: libraries unregister their classes from their
// own destructors, which may run after this library's at process exit.
std::vector<ModuleClasses>& Modules() {
    static std::vector<ModuleClasses>* modules = new std::vector<ModuleClasses>;
    return *modules;
}

// The module (its loader handle) whose image holds the address.
HMODULE ModuleOf(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
    return reinterpret_cast<HMODULE>(map);
}

}  // namespace

std::recursive_mutex& GlobalsLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

void RegisterClass(CRuntimeClass* pClass, const void* registrant) {
    HMODULE module = ModuleOf(registrant);
    std::lock_guard<std::recursive_mutex> guard(GlobalsLock());
    std::vector<ModuleClasses>& modules = Modules();
    auto it = std::find_if(modules.begin(), modules.end(),
                           [module](const ModuleClasses& m) { return m.module == module; });
    if (it == modules.end()) it = modules.insert(modules.end(), ModuleClasses{module, nullptr});
    pClass->m_pNextClass = it->head;
    it->head = pClass;
}

void UnregisterClass(CRuntimeClass* pClass) {
    std::lock_guard<std::recursive_mutex> guard(GlobalsLock());
    std::vector<ModuleClasses>& modules = Modules();
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        for (CRuntimeClass** link = &it->head; *link; link = &(*link)->m_pNextClass) {
            if (*link != pClass) continue;
            *link = pClass->m_pNextClass;
            pClass->m_pNextClass = nullptr;
            if (!it->head) modules.erase(it);
            return;
        }
    }
}

CRuntimeClass* FindRegisteredClass(LPCSTR name) {
    // The program's own program headers lie inside its image.
    static const HMODULE program = ModuleOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
    std::lock_guard<std::recursive_mutex> guard(GlobalsLock());
    CRuntimeClass* found = nullptr;
    for (const ModuleClasses& m : Modules()) {
        for (CRuntimeClass* c = m.head; c; c = c->m_pNextClass) {
            if (std::strcmp(c->m_lpszClassName, name) != 0) continue;
            if (m.module == program) return c;
            if (!found) found = c;
        }
    }
    return found;
}

CRuntimeClass* FirstClassOf(HMODULE module) {
    if (!module) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(GlobalsLock());
    for (const ModuleClasses& m : Modules())
        if (m.module == module) return m.head;
    return nullptr;
}

}  // namespace afx
