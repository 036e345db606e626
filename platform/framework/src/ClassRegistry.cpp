// Per-module class lists. A module is told apart by the base address of its
// image, found from the address of the class record itself, so a library's
// classes land in its own list even while its constructors run (before
// LoadLibrary has returned a handle for it).
#include "ClassRegistry.h"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace afx {
namespace {

struct ModuleClasses {
    const void* base;
    std::vector<CRuntimeClass*> classes;
};

struct Registry {
    std::mutex lock;
    std::vector<ModuleClasses> modules;  // in load order
};

// Never destroyed: libraries unregister their classes from their own
// destructors, which may run after this library's at process exit.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

const void* ModuleBaseOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fbase) return info.dli_fbase;
    return nullptr;
}

}  // namespace

void RegisterClass(CRuntimeClass* pClass) {
    const void* base = ModuleBaseOf(pClass);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = std::find_if(r.modules.begin(), r.modules.end(),
                           [base](const ModuleClasses& m) { return m.base == base; });
    if (it == r.modules.end()) it = r.modules.insert(r.modules.end(), ModuleClasses{base, {}});
    it->classes.push_back(pClass);
}

void UnregisterClass(CRuntimeClass* pClass) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.modules.begin(); it != r.modules.end(); ++it) {
        auto& list = it->classes;
        list.erase(std::remove(list.begin(), list.end(), pClass), list.end());
        if (list.empty()) {
            r.modules.erase(it);
            return;
        }
    }
}

CRuntimeClass* FindRegisteredClass(LPCSTR name) {
    // The program's own program headers lie inside its image.
    static const void* program = ModuleBaseOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    CRuntimeClass* found = nullptr;
    for (const ModuleClasses& m : r.modules) {
        for (CRuntimeClass* c : m.classes) {
            if (std::strcmp(c->m_lpszClassName, name) != 0) continue;
            if (m.base == program) return c;
            if (!found) found = c;
        }
    }
    return found;
}

}  // namespace afx
