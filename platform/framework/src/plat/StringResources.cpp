// String tables per module, for the platform library (see plat/StringResources.h).
#include "plat/StringResources.h"

#include <mutex>

#include "win32/module.h"

namespace plat {
namespace {

// Keeps one string table per module behind a single mutex, so calls may come from different
// threads. Each public function holds the lock for its whole body and looks the module up by its
// real handle, null standing for the program itself. Lookups copy the text out, so no caller
// points into a table that may be replaced.
struct Tables {
    std::mutex lock;
    std::map<HINSTANCE, std::map<UINT, std::u16string>> byModule;
};

Tables& TheTables() {
    static Tables tables;
    return tables;
}

HINSTANCE Canonical(HINSTANCE module) { return module ? module : GetModuleHandleW(nullptr); }

}  // namespace

void RegisterStringTable(HINSTANCE module, std::map<UINT, std::u16string> table) {
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    // Replaces the module's earlier table whole; entries are not merged.
    t.byModule[Canonical(module)] = std::move(table);
}

void UnregisterStringTable(HINSTANCE module) {
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    t.byModule.erase(Canonical(module));
}

bool LookUpString(HINSTANCE module, UINT id, std::u16string* text) {
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto table = t.byModule.find(Canonical(module));
    if (table == t.byModule.end()) return false;
    auto entry = table->second.find(id);
    if (entry == table->second.end()) return false;
    if (text) *text = entry->second;
    return true;
}

void ResetStringTables() {
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    t.byModule.clear();
}

}  // namespace plat
