// COM start-up (a count per thread, its ends told to a test's watcher) and GUIDs.
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "machine/ComEnds.h"
#include "machine/Guids.h"
#include "objbase.h"
#include "plat/Errno.h"
#include "win32/errors.h"

namespace {

// Keeps COM's start-up state for each thread, and makes and prints GUIDs. Successful
// CoInitializeEx calls raise a thread's count and CoUninitialize lowers it; when it returns to
// zero, the watcher set through WatchComEnds runs on that same thread. CoCreateGuid uses up the
// queued GUIDs in order before it turns to random bytes. Threads share the queue and the watcher,
// each under its own lock, while the count and the mode need none.
thread_local unsigned t_initialized = 0;
thread_local DWORD t_mode = COINIT_APARTMENTTHREADED;
// One flag for the whole process, and nothing here clears it, so a second CoInitializeSecurity
// fails on any thread, even after CoUninitialize.
std::atomic<bool> g_securitySet{false};

// The GUIDs a test has queued (machine/Guids.h).
std::mutex g_fixedLock;
std::deque<GUID> g_fixed;

// The test's watcher of COM ends (machine/ComEnds.h); kept to the process's end.
std::mutex g_watcherLock;
std::function<void()>& Watcher() {
    static auto* watcher = new std::function<void()>();
    return *watcher;
}

bool TakeFixedGuid(GUID& guid) {
    std::lock_guard<std::mutex> hold(g_fixedLock);
    if (g_fixed.empty()) return false;
    guid = g_fixed.front();
    g_fixed.pop_front();
    return true;
}

// Fills the buffer from the kernel's random source.
bool RandomBytes(void* buffer, size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // getrandom may give fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

HRESULT WINAPI CoInitialize(LPVOID) { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
    DWORD mode = dwCoInit & COINIT_APARTMENTTHREADED;
    // A refused call leaves the count alone, so it must not be paired with CoUninitialize.
    if (t_initialized > 0 && mode != t_mode) return RPC_E_CHANGED_MODE;
    t_mode = mode;
    return t_initialized++ == 0 ? S_OK : S_FALSE;
}

HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR, LONG, void*, void*, DWORD, DWORD, void*,
                                    DWORD, void*) {
    if (t_initialized == 0) return CO_E_NOTINITIALIZED;
    return g_securitySet.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}

HRESULT WINAPI CoSetProxyBlanket(IUnknown* pProxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*,
                                 DWORD) {
    return pProxy ? S_OK : E_INVALIDARG;
}

void WINAPI CoUninitialize(void) {
    // A count of 2 drops to 1 and returns; an extra call at 0 must not wrap the unsigned count.
    if (t_initialized == 0 || --t_initialized > 0) return;
    std::function<void()> watcher;
    {
        // The watcher is copied under the lock but called after it, so it may itself call
        // WatchComEnds without deadlock.
        std::lock_guard<std::mutex> hold(g_watcherLock);
        watcher = Watcher();
    }
    if (watcher) watcher();
}

HRESULT WINAPI CoCreateGuid(GUID* pguid) {
    if (!pguid) return E_INVALIDARG;
    GUID guid;
    if (TakeFixedGuid(guid)) {
        *pguid = guid;
        return S_OK;
    }
    if (!RandomBytes(&guid, sizeof guid)) return HRESULT_FROM_WIN32(plat::ErrnoToWin32(errno));
    // Sets the version 4 and variant bits: a random Data3 of 0xABCD becomes 0x4BCD, and a Data4[0]
    // of 0xFF becomes 0xBF. Queued GUIDs skip this.
    guid.Data3 = static_cast<WORD>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80);
    *pguid = guid;
    return S_OK;
}

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    constexpr int kChars = 39;  // 38 and the terminator
    if (!lpsz || cchMax < kChars) return 0;
    char text[kChars + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(rguid.Data1), unsigned(rguid.Data2), unsigned(rguid.Data3),
                  unsigned(rguid.Data4[0]), unsigned(rguid.Data4[1]), unsigned(rguid.Data4[2]),
                  unsigned(rguid.Data4[3]), unsigned(rguid.Data4[4]), unsigned(rguid.Data4[5]),
                  unsigned(rguid.Data4[6]), unsigned(rguid.Data4[7]));
    // The copy runs through index 38, so the terminator goes too and the returned 39 counts it.
    for (int i = 0; i < kChars; ++i) lpsz[i] = static_cast<OLECHAR>(text[i]);
    return kChars;
}

namespace plat {

void SetFixedGuids(const std::vector<GUID>& guids) {
    std::lock_guard<std::mutex> hold(g_fixedLock);
    g_fixed.assign(guids.begin(), guids.end());
}

void ClearFixedGuids() {
    std::lock_guard<std::mutex> hold(g_fixedLock);
    g_fixed.clear();
}

void WatchComEnds(std::function<void()> watcher) {
    std::lock_guard<std::mutex> hold(g_watcherLock);
    Watcher() = std::move(watcher);
}

}  // namespace plat
