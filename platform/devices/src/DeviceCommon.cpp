/*
 * Compares instance ids, converts GUIDs to and from text, numbers device instances and announces
 * the end of overlapped requests. The numbering rests on one table per process, guarded by its own
 * lock and only ever appended to, so a number handed out by DevInstOf can later be turned back by
 * InstanceIdOf. Its search uses the same case-blind comparison that orders ids elsewhere. Requests
 * end through EndOverlapped, which shares one lock and one signal with whoever waits for them.
 */
#include "DeviceCommon.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "win32/sync.h"

namespace plat {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct DevInstTable {
    std::mutex lock;
    // Entries must not be removed or reordered, as that would change the meaning of numbers
    // already given out.
    std::vector<std::string> ids;  // index + 1 is the number
};
// The root goes in first, at index 0, and so gets number 1. The table is never destroyed, so it
// stays usable while the process shuts down.
DevInstTable& Table() {
    static DevInstTable* table = [] {
        auto* t = new DevInstTable;
        t->ids.push_back(kRootInstanceId);
        return t;
    }();
    return *table;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool EqualIdNoCase(std::string_view a, std::string_view b) { return CompareIdNoCase(a, b) == 0; }

// Letters are compared in lower case, so '_' (95) sorts before 'B', taken as 'b' (98). When one id
// is the start of the other, the shorter comes first.
int CompareIdNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string GuidText(const GUID& g) {
    // The text takes 38 characters and a terminator, 39 in all.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// Needs the braces and dashes, and leaves out untouched on failure.
bool ParseGuid(std::string_view text, GUID* out) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    static const char kShape[] = "{00000000-0000-0000-0000-000000000000}";
    if (text.size() != sizeof kShape - 1) return false;
    uint8_t bytes[16];
    size_t b = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] != '0') {
            if (text[i] != kShape[i]) return false;
            continue;
        }
        // Each group has an even number of digits, so i + 1 stays inside the text; a dash there is
        // no digit and fails.
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[b++] = static_cast<uint8_t>(hi << 4 | lo);
        ++i;
    }
    out->Data1 = static_cast<DWORD>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    out->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    out->Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
    std::memcpy(out->Data4, bytes + 8, 8);
    return true;
}

// Comparing raw bytes works because a GUID has no padding.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

DWORD DevInstOf(std::string_view instanceId) {
    DevInstTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (size_t i = 0; i < t.ids.size(); ++i)
        if (EqualIdNoCase(t.ids[i], instanceId)) return static_cast<DWORD>(i + 1);
    t.ids.emplace_back(instanceId);
    return static_cast<DWORD>(t.ids.size());
}

bool InstanceIdOf(DWORD devInst, std::string* instanceId) {
    DevInstTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (devInst == 0 || devInst > t.ids.size()) return false;
    *instanceId = t.ids[devInst - 1];
    return true;
}

std::mutex& OverlappedEndLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::condition_variable& OverlappedEndSignal() {
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}

void EndOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes) {
    // Stored before the status, whose release order lets a reader that sees the new status with
    // acquire order also see the byte count.
    overlapped->InternalHigh = bytes;
    {
        // Under the lock, the status cannot change between a waiter's check and its wait, so the
        // notification is not missed.
        std::lock_guard guard(OverlappedEndLock());
        std::atomic_ref<ULONG_PTR>(overlapped->Internal).store(error, std::memory_order_release);
    }
    if (overlapped->hEvent) SetEvent(overlapped->hEvent);
    OverlappedEndSignal().notify_all();
}

}  // namespace plat
