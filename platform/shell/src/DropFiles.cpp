// Files dropped on windows: the drops handed out with WM_DROPFILES, read with
// DragQueryFile and freed with DragFinish.
#include <shellapi.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "machine/Drop.h"
#include "plat/Ansi.h"
#include "windows.h"

namespace plat {
namespace {

// Filled before its handle is published and only read afterwards, so Query reads the paths without
// the lock.
struct Drop {
    std::vector<std::u16string> paths;
};

// Every living drop by its handle: a handle is checked before use, so a stale or
// made-up one reads as empty.
struct Drops {
    std::mutex m;
    // Shared ownership lets a Query in progress keep its drop when DragFinish removes it on
    // another thread.
    std::unordered_map<HDROP, std::shared_ptr<Drop>> map;
};

// Made on first use and never deleted, so calls during process exit still find it.
Drops& D() {
    static Drops* drops = new Drops;
    return *drops;
}

std::shared_ptr<Drop> Find(HDROP h) {
    Drops& d = D();
    std::lock_guard<std::mutex> guard(d.m);
    auto it = d.map.find(h);
    return it == d.map.end() ? nullptr : it->second;
}

bool Accepts(HWND h) { return (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }

template <class Char>
UINT Query(HDROP hDrop, UINT iFile, Char* buffer, UINT cch) {
    auto drop = Find(hDrop);
    if (!drop) return 0;
    // Must come before the range check, which would take this value for an index past the end.
    if (iFile == 0xFFFFFFFFu) return static_cast<UINT>(drop->paths.size());
    if (iFile >= drop->paths.size()) return 0;
    const std::u16string& path = drop->paths[iFile];
    if constexpr (sizeof(Char) == 1) {
        std::string text = WideToAnsi(path);
        if (!buffer) return static_cast<UINT>(text.size());
        if (cch == 0) return 0;
        // For an 8-character path and cch 5, min(8, 4) copies 4 characters plus the terminator and
        // returns 4. The check for 0 above keeps cch - 1 from wrapping.
        size_t n = std::min<size_t>(text.size(), cch - 1);
        text.copy(buffer, n);
        buffer[n] = '\0';
        return static_cast<UINT>(n);
    } else {
        if (!buffer) return static_cast<UINT>(path.size());
        if (cch == 0) return 0;
        size_t n = std::min<size_t>(path.size(), cch - 1);
        path.copy(buffer, n);
        buffer[n] = u'\0';
        return static_cast<UINT>(n);
    }
}

}  // namespace

// Climbs from hwnd to the nearest window that accepts drops and returns that one, or null if there
// is none, the list is empty or the post fails.
HWND DropFiles(HWND hwnd, const std::vector<std::u16string>& paths) {
    if (paths.empty()) return nullptr;
    HWND target = hwnd;
    while (target && IsWindow(target) && !Accepts(target)) target = GetParent(target);
    if (!target || !IsWindow(target)) return nullptr;
    auto drop = std::make_shared<Drop>();
    drop->paths = paths;
    HDROP handle = reinterpret_cast<HDROP>(drop.get());
    {
        Drops& d = D();
        std::lock_guard<std::mutex> guard(d.m);
        // Registered before the message is posted, as the receiver may query the handle at once.
        d.map[handle] = drop;
    }
    if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0)) {
        // No receiver will free this drop. The lock was released above, since DragFinish takes the
        // same mutex.
        DragFinish(handle);
        return nullptr;
    }
    return target;
}

// A drop counts until DragFinish, so one its receiver forgot shows up here.
size_t LivingDropCount() {
    Drops& d = D();
    std::lock_guard<std::mutex> guard(d.m);
    return d.map.size();
}

}  // namespace plat

extern "C" {

void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    // Read first so that the window's other extended styles are kept.
    LONG ex = GetWindowLongW(hWnd, GWL_EXSTYLE);
    SetWindowLongW(hWnd, GWL_EXSTYLE,
                   fAccept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
}

UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
    return plat::Query(hDrop, iFile, lpszFile, cch);
}

UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
    return plat::Query(hDrop, iFile, lpszFile, cch);
}

void WINAPI DragFinish(HDROP hDrop) {
    plat::Drops& d = plat::D();
    std::lock_guard<std::mutex> guard(d.m);
    // An unknown or already finished handle removes nothing.
    d.map.erase(hDrop);
}

}  // extern "C"
