/*
 * Maps numeric handle values to shared kernel objects in one process-wide table guarded by a
 * single mutex. Inserting makes a new value and stores the object under it, referencing hands out
 * shared ownership, and removing drops only the table's share. The inherit flag belongs to the
 * handle, not the object.
 */
#include "plat/Handles.h"

#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

struct Entry {
    std::shared_ptr<KernelObject> object;
    bool inherit = false;
};

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, Entry> entries;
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
    // Values are multiples of 4 from 0x100 upwards. After the counter wraps, values still open are
    // skipped, so a long-lived handle is never given out twice.
    do {
        value = t.next;
        t.next += 4;
        if (t.next >= 0x7FFFFFF0) t.next = 0x100;
    } while (t.entries.count(value));
    t.entries.emplace(value, Entry{std::move(object), false});
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> ReferenceHandle(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    // The copy is made under the lock, so the object outlives a RemoveHandle on another thread.
    return it == t.entries.end() ? nullptr : it->second.object;
}

bool RemoveHandle(HANDLE handle) {
    // Declared before the guard, so it is destroyed after the unlock; an object whose destructor
    // used this table would otherwise deadlock.
    std::shared_ptr<KernelObject> dropped;  // released outside the lock
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end()) return false;
    dropped = std::move(it->second.object);
    t.entries.erase(it);
    return true;
}

bool SetHandleInherit(HANDLE handle, bool inherit) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end()) return false;
    it->second.inherit = inherit;
    return true;
}

bool HandleInherits(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    return it != t.entries.end() && it->second.inherit;
}

size_t OpenHandleCount() {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.entries.size();
}

}  // namespace plat
