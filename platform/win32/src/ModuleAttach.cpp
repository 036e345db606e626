// Library attach and detach (see plat/ModuleAttach.h) and the loader's table of
// libraries behind LoadLibrary and FreeLibrary.
#include "plat/ModuleAttach.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "ModuleTable.h"
#include "win32/module.h"

// The C++ run-time's exit handlers: those given a library's handle run when that
// library is unloaded, or at exit, in the reverse order of their registration.
extern "C" int __cxa_atexit(void (*func)(void*), void* arg, void* dsoHandle);

namespace plat {
namespace {

struct Module {
    int references = 0;           // LoadLibrary's
    bool attached = false;        // attached and not yet detached
    bool attachedByLoad = false;  // LoadLibrary attached it: its last FreeLibrary detaches
    bool announced = false;       // carries the entry object: it detaches when unloaded
    std::uintptr_t id = 0;        // names it to its exit handler
};

struct Watcher {
    ModuleAttachWatcher attach;
    ModuleDetachWatcher detach;
};

struct Table {
    std::recursive_mutex lock;
    std::map<HMODULE, Module> modules;
    std::vector<Watcher> watchers;
    std::uintptr_t lastId = 0;
};

// Never destroyed: libraries detach at exit, after this library's own statics.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

// The LoadLibrary calls in progress on this thread, innermost last, each with the
// libraries that attached, or failed to, while it loaded.
struct ScopeRecord {
    std::vector<HMODULE> attached;
    std::vector<HMODULE> failed;
};
thread_local std::vector<ScopeRecord> t_scopes;

// The library's own DllMain; a DllMain found in a library it links is not its own.
PDLL_ENTRY OwnEntry(HMODULE module) {
    void* handle = modules::SearchHandle(module);
    if (!handle) return nullptr;
    void* symbol = dlsym(handle, "DllMain");
    dlclose(handle);
    if (!symbol) return nullptr;
    Dl_info info{};
    link_map* owner = nullptr;
    if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) ||
        reinterpret_cast<HMODULE>(owner) != module) {
        return nullptr;
    }
    return reinterpret_cast<PDLL_ENTRY>(symbol);
}

bool Attach(HMODULE module, Module& m) {
    std::vector<Watcher> watchers = TheTable().watchers;
    size_t done = 0;
    bool ok = true;
    for (; done < watchers.size() && ok; ++done) ok = watchers[done].attach(module);
    if (!ok) --done;  // the one that refused has nothing to undo
    if (ok) {
        if (PDLL_ENTRY entry = OwnEntry(module)) {
            HINSTANCE self = reinterpret_cast<HINSTANCE>(module);
            // A refused attach is followed by the detach, as on Windows.
            if (!entry(self, DLL_PROCESS_ATTACH, nullptr)) {
                entry(self, DLL_PROCESS_DETACH, nullptr);
                ok = false;
            }
        }
    }
    if (!ok) {
        while (done > 0) watchers[--done].detach(module);
        return false;
    }
    m.attached = true;
    return true;
}

void Detach(HMODULE module, Module& m) {
    if (!m.attached) return;
    m.attached = false;
    if (PDLL_ENTRY entry = OwnEntry(module))
        entry(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_DETACH, nullptr);
    std::vector<Watcher> watchers = TheTable().watchers;
    for (auto it = watchers.rbegin(); it != watchers.rend(); ++it) it->detach(module);
}

// A library with the entry object is being unloaded (or the program ends): it
// detaches before its static objects are destroyed, and leaves the table.
void DetachAtUnload(void* id) {
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto it = std::find_if(t.modules.begin(), t.modules.end(), [id](const auto& entry) {
        return entry.second.id == reinterpret_cast<std::uintptr_t>(id);
    });
    if (it == t.modules.end()) return;
    Detach(it->first, it->second);
    t.modules.erase(it->first);
}

}  // namespace

void WatchModuleAttach(ModuleAttachWatcher attach, ModuleDetachWatcher detach) {
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.watchers.push_back({attach, detach});
}

void UnwatchModuleAttach(ModuleAttachWatcher attach, ModuleDetachWatcher detach) {
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.watchers.erase(
        std::remove_if(t.watchers.begin(), t.watchers.end(),
                       [&](const Watcher& w) { return w.attach == attach && w.detach == detach; }),
        t.watchers.end());
}

void AttachLinkedLibrary(void* dsoHandle) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(dsoHandle, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return;
    HMODULE module = reinterpret_cast<HMODULE>(map);
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    Module& m = t.modules[module];
    if (m.attached) return;
    m.announced = true;
    m.id = ++t.lastId;
    bool ok = Attach(module, m);
    if (!t_scopes.empty())
        (ok ? t_scopes.back().attached : t_scopes.back().failed).push_back(module);
    if (ok) __cxa_atexit(DetachAtUnload, reinterpret_cast<void*>(m.id), dsoHandle);
}

namespace modules {

std::recursive_mutex& Lock() { return TheTable().lock; }

LoadScope::LoadScope() : depth_(t_scopes.size()) { t_scopes.emplace_back(); }

LoadScope::~LoadScope() { t_scopes.resize(depth_); }

bool LoadScope::AttachedHere(HMODULE module) const {
    const std::vector<HMODULE>& list = t_scopes[depth_].attached;
    return std::find(list.begin(), list.end(), module) != list.end();
}

bool LoadScope::FailedHere(HMODULE module) const {
    const std::vector<HMODULE>& list = t_scopes[depth_].failed;
    return std::find(list.begin(), list.end(), module) != list.end();
}

bool AddReference(HMODULE module, const LoadScope& scope) {
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (scope.FailedHere(module)) {
        // Its attach failed while it loaded; the caller unloads it again.
        auto it = t.modules.find(module);
        if (it != t.modules.end() && it->second.references == 0) t.modules.erase(it);
        return false;
    }
    Module& m = t.modules[module];
    if (m.references++ > 0) return true;
    if (!m.attached) {
        // Without the entry object, or detached by an earlier FreeLibrary while
        // something else kept it loaded.
        if (!Attach(module, m)) {
            --m.references;
            if (!m.announced) t.modules.erase(module);
            return false;
        }
        m.attachedByLoad = true;
    } else if (scope.AttachedHere(module)) {
        m.attachedByLoad = true;
    }
    return true;
}

bool DropReference(HMODULE module) {
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto it = t.modules.find(module);
    if (it == t.modules.end() || it->second.references == 0) return false;
    Module& m = it->second;
    if (--m.references > 0) return true;
    if (m.attachedByLoad) {
        m.attachedByLoad = false;
        Detach(module, m);
    }
    if (!m.announced) t.modules.erase(module);
    return true;
}

void* SearchHandle(HMODULE module) {
    const link_map* map = reinterpret_cast<const link_map*>(module);
    if (!map || !map->l_name) return nullptr;
    if (!*map->l_name) return dlopen(nullptr, RTLD_LAZY);  // the program
    // Opening what is loaded already loads nothing and runs nothing; the library
    // keeps its place in the middle of its own start-up.
    return dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
}

bool IsLoaded(HMODULE module) {
    Table& t = TheTable();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto it = t.modules.find(module);
    return it != t.modules.end() && it->second.references > 0;
}

}  // namespace modules
}  // namespace plat
