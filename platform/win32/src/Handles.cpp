#include "plat/Handles.h"

#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> entries;
    uintptr_t next = 0x100;
};

HandleTable& Table() {
    // Never destroyed: handles may still be closed by threads ending after main.
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value;
    do {
        value = t.next;
        t.next += 4;
        if (t.next >= 0x7FFFFFF0) t.next = 0x100;
    } while (t.entries.count(value));
    t.entries.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> ReferenceHandle(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.entries.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> dropped;  // released outside the lock
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end()) return false;
    dropped = std::move(it->second);
    t.entries.erase(it);
    return true;
}

size_t OpenHandleCount() {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.entries.size();
}

}  // namespace plat
