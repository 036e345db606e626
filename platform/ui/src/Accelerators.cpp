// Accelerator tables: the process's tables of entries behind one lock.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "plat/Errno.h"
#include "win32/accelerators.h"
#include "win32/errors.h"

namespace {

// Windows refuses more entries than a table's 16-bit count of the old format holds.
constexpr int kMaxEntries = 32767;

// Handles are only keys into this map, so a table lives until DestroyAcceleratorTable erases its
// key. The lock guards both the map and the next handle value.
struct Tables {
    std::mutex lock;
    std::map<HACCEL, std::vector<ACCEL>> tables;
    // Handles are never reused, so a stale handle never reaches a newer table.
    uintptr_t next = 0x50000000;
};

// Allocated once and never deleted, so the tables stay usable by code that runs during static
// destruction.
Tables& TheTables() {
    static Tables* tables = new Tables;
    return *tables;
}

using Guard = std::lock_guard<std::mutex>;

HACCEL Create(const ACCEL* entries, int count) {
    if (!entries || count < 1 || count > kMaxEntries) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Tables& t = TheTables();
    Guard guard(t.lock);
    // Handles count up in steps of 4: the first table gets 0x50000000, the second 0x50000004.
    // Reading and stepping must share one lock, or two threads could get the same handle.
    auto handle = reinterpret_cast<HACCEL>(t.next);
    t.next += 4;
    // The entries are copied, so the caller may free or change its array after the call.
    t.tables.emplace(handle, std::vector<ACCEL>(entries, entries + count));
    return handle;
}

int Copy(HACCEL source, ACCEL* destination, int count) {
    Tables& t = TheTables();
    Guard guard(t.lock);
    auto it = t.tables.find(source);
    if (it == t.tables.end()) {
        plat::FailWith(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    const std::vector<ACCEL>& entries = it->second;
    // A null destination asks for the table's size; count is then ignored.
    if (!destination) return static_cast<int>(entries.size());
    // With 3 entries in the table, a count of 5 copies 3, a count of 2 copies 2 and a negative
    // count copies none.
    int copied = count < 0 ? 0 : std::min(count, static_cast<int>(entries.size()));
    for (int i = 0; i < copied; ++i) destination[i] = entries[static_cast<size_t>(i)];
    return copied;
}

}  // namespace

namespace plat {

size_t AcceleratorTableCount() {
    Tables& t = TheTables();
    Guard guard(t.lock);
    return t.tables.size();
}

}  // namespace plat

extern "C" {

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL lpaccl, int cAccel) { return Create(lpaccl, cAccel); }

HACCEL WINAPI CreateAcceleratorTableW(LPACCEL lpaccl, int cAccel) { return Create(lpaccl, cAccel); }

int WINAPI CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    return Copy(hAccelSrc, lpAccelDst, cAccelEntries);
}

int WINAPI CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    return Copy(hAccelSrc, lpAccelDst, cAccelEntries);
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) {
    Tables& t = TheTables();
    Guard guard(t.lock);
    // Destroying the same handle twice fails the second time, since its key is already gone.
    if (t.tables.erase(hAccel) == 0) return plat::FailWith(ERROR_INVALID_ACCEL_HANDLE);
    return TRUE;
}

}  // extern "C"
