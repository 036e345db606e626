// What a window holds: its longs (styles, procedure, id, user data, extra bytes),
// its text and its properties.
#include <algorithm>
#include <cstring>
#include <optional>

#include "WindowDirectory.h"
#include "WindowTable.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "win32/errors.h"
#include "win32/process.h"

namespace plat::ui {
namespace {

// Reads and writes what a window holds, with the A and W entry points as thin layers over shared
// helpers. GetLong and SetLong serve the four widths and character sets of window longs, and the
// two property helpers serve set, get and remove. Window fields are guarded by the mutex of the
// shared State, which is released before a window procedure or notification is called. Text takes
// one of three ways: by message for a window of the calling thread, from the stored copy for
// another thread's, and from the shared window directory for another process's.
LONG_PTR GetLong(HWND h, int index, bool ptr) {
    WindowPtr w = Get(h);
    if (!w) return 0;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Indexes from zero up are byte offsets into the window's extra bytes, and the whole value
    // must fit. With 8 extra bytes a 4-byte LONG can be read at offset 4 (4 + 4 = 8), but not at
    // 5.
    if (index >= 0) {
        size_t size = ptr ? sizeof(LONG_PTR) : sizeof(LONG);
        if (static_cast<size_t>(index) + size > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        if (ptr) {
            LONG_PTR v;
            // Copied bytewise because the offset need not be aligned for the type.
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
        // Procedure, instance and parent are pointer-sized, so the LONG calls break out to
        // ERROR_INVALID_INDEX instead of returning a cut pointer.
        case GWLP_WNDPROC:
            if (ptr) return reinterpret_cast<LONG_PTR>(w->proc);
            break;
        case GWLP_HINSTANCE:
            if (ptr) return reinterpret_cast<LONG_PTR>(w->instance);
            break;
        // One index with two meanings: the parent for a child window, the owner for any other.
        case GWLP_HWNDPARENT:
            if (ptr)
                return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
            break;
        case GWLP_ID:
            return ptr ? w->id : static_cast<LONG>(w->id);
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWLP_USERDATA:
            return ptr ? w->userData : static_cast<LONG>(w->userData);
        default:
            break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Returns the previous value, or 0 on failure. Since 0 can also be a real previous value, the last
// error tells the two apart. The wide flag matters only when the window procedure is replaced.
LONG_PTR SetLong(HWND h, int index, LONG_PTR value, bool ptr, bool wide) {
    WindowPtr w = Get(h);
    if (!w) return 0;
    State& s = S();
    // Styles are handled apart from the rest because they send messages. The lock is taken for
    // each access and let go before each Notify, so that code run by the message can call back
    // into functions that take the same non-recursive mutex.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        STYLESTRUCT ss;
        {
            std::lock_guard<std::mutex> guard(s.m);
            ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(value);
        // Topmost comes and goes with SetWindowPos only.
        if (index == GWL_EXSTYLE)
            ss.styleNew =
                (ss.styleNew & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (ss.styleOld & WS_EX_TOPMOST);
        // The handler gets a pointer to ss, and styleNew is read from it only afterwards, so a
        // change made during WM_STYLECHANGING is what gets stored.
        Notify(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        {
            std::lock_guard<std::mutex> guard(s.m);
            (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
        }
        Notify(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        // The old style is the one read before the first message, even if a handler has changed
        // the style in between.
        return static_cast<LONG>(ss.styleOld);
    }
    // Nothing below sends a message, so the lock can be held to the end, which makes reading the
    // old value and writing the new one a single step.
    std::lock_guard<std::mutex> guard(s.m);
    if (index >= 0) {
        size_t size = ptr ? sizeof(LONG_PTR) : sizeof(LONG);
        if (static_cast<size_t>(index) + size > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        if (ptr) {
            LONG_PTR old;
            std::memcpy(&old, w->extra.data() + index, sizeof old);
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
        // A LONG write replaces 4 bytes and leaves the neighbouring extra bytes as they were.
        LONG old, v = static_cast<LONG>(value);
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &v, sizeof v);
        return old;
    }
    switch (index) {
        case GWLP_WNDPROC:
            if (ptr) {
                LONG_PTR old = reinterpret_cast<LONG_PTR>(w->proc);
                // Remembers for a replaced procedure whether it was wide. A procedure already
                // listed only has its flag updated, so swapping between A and B again and again
                // leaves two entries, not a growing list. Once kMaxReplacedProcs is reached,
                // further procedures are installed but the ones they replace are not recorded.
                auto known = std::find_if(w->replacedProcs.begin(), w->replacedProcs.end(),
                                          [&](const auto& p) { return p.first == w->proc; });
                if (known != w->replacedProcs.end()) {
                    known->second = w->wide;
                } else if (w->proc && w->replacedProcs.size() < kMaxReplacedProcs) {
                    w->replacedProcs.emplace_back(w->proc, w->wide);
                }
                w->proc = reinterpret_cast<WNDPROC>(value);
                // The entry point used decides this: SetWindowLongPtrW marks the new procedure as
                // wide, SetWindowLongPtrA as ANSI.
                w->wide = wide;
                return old;
            }
            break;
        case GWLP_HINSTANCE:
            if (ptr) {
                LONG_PTR old = reinterpret_cast<LONG_PTR>(w->instance);
                w->instance = reinterpret_cast<HINSTANCE>(value);
                return old;
            }
            break;
        case GWLP_HWNDPARENT:
            // Only an owner can be set here; for a child window the call ends in
            // ERROR_INVALID_INDEX and the parent stays.
            if (ptr && !(w->style & WS_CHILD)) {
                LONG_PTR old = reinterpret_cast<LONG_PTR>(w->owner);
                w->owner = reinterpret_cast<HWND>(value);
                return old;
            }
            break;
        case GWLP_ID: {
            LONG_PTR old = w->id;
            w->id = ptr ? value : static_cast<LONG>(value);
            // The LONG calls see only the low 32 bits of the old value: a stored 0x100000005 comes
            // back as 5.
            return ptr ? old : static_cast<LONG>(old);
        }
        case GWLP_USERDATA: {
            LONG_PTR old = w->userData;
            w->userData = ptr ? value : static_cast<LONG>(value);
            return ptr ? old : static_cast<LONG>(old);
        }
        default:
            break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

}  // namespace
}  // namespace plat::ui

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
    return static_cast<LONG>(GetLong(hWnd, nIndex, false));
}
LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
    return static_cast<LONG>(GetLong(hWnd, nIndex, false));
}
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    return static_cast<LONG>(SetLong(hWnd, nIndex, dwNewLong, false, false));
}
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    return static_cast<LONG>(SetLong(hWnd, nIndex, dwNewLong, false, true));
}
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) { return GetLong(hWnd, nIndex, true); }
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return GetLong(hWnd, nIndex, true); }
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return SetLong(hWnd, nIndex, dwNewLong, true, false);
}
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return SetLong(hWnd, nIndex, dwNewLong, true, true);
}

// The text is not stored here but handed to the window procedure as WM_SETTEXT, so the procedure
// decides what becomes of it and its result decides the return value. The last argument of
// CallProc tells that lParam points to ANSI text.
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    return CallProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString), false) ? TRUE : FALSE;
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    return CallProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString), true) ? TRUE : FALSE;
}

namespace {
// Another thread's window is read without a message, as Windows does.
std::u16string StoredText(const WindowPtr& w) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Returns a copy made under the lock, so callers can convert and cut it after the owning
    // thread has changed the text again.
    return w->text;
}

// A window of another process of the root, which gives its title as it listed it.
std::optional<std::u16string> OtherTitle(HWND h) {
    // The directory finds only entries of other processes that are still running, and their titles
    // were cut to kListedTitleMax when they were listed.
    std::optional<ForeignWindow> other = FindOtherWindow(h);
    if (!other) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    return std::move(other->title);
}

// This process's window, or the title of another process's; neither: null and
// ERROR_INVALID_WINDOW_HANDLE.
WindowPtr LocalOrTitle(HWND h, std::optional<std::u16string>* title) {
    // This process's windows come first, which spares them the search of the shared table. At most
    // one of the two results is set.
    if (WindowPtr w = Find(h)) return w;
    *title = OtherTitle(h);
    return nullptr;
}
}  // namespace

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    std::optional<std::u16string> other;
    WindowPtr w = LocalOrTitle(hWnd, &other);
    // A count of zero or less must be turned away here, before the subtraction below converts it
    // to an unsigned size.
    if ((!w && !other) || !lpString || nMaxCount <= 0) return 0;
    // On its own thread the window is asked by message, so a procedure that answers WM_GETTEXT
    // itself has its say.
    if (w && w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString), false));
    std::string a = WideToAnsi(w ? StoredText(w) : *other);
    // The limit counts bytes after conversion and keeps one for the terminator. "Hello" with
    // nMaxCount 4 gives min(5, 3) = 3: "Hel" is copied and 3 returned. With nMaxCount 1 only the
    // terminator is written.
    size_t n = std::min<size_t>(a.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(a.data(), n, lpString);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    std::optional<std::u16string> other;
    WindowPtr w = LocalOrTitle(hWnd, &other);
    if ((!w && !other) || !lpString || nMaxCount <= 0) return 0;
    if (w && w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString), true));
    std::u16string t = w ? StoredText(w) : std::move(*other);
    // Same rule as in the ANSI call, but counted in UTF-16 units, so a character outside the basic
    // plane takes two.
    size_t n = std::min<size_t>(t.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(t.data(), n, lpString);
    lpString[n] = u'\0';
    return static_cast<int>(n);
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
    std::optional<std::u16string> other;
    WindowPtr w = LocalOrTitle(hWnd, &other);
    // The whole text is converted just to count its ANSI bytes, which can differ from the number
    // of UTF-16 units.
    if (!w) return other ? static_cast<int>(WideToAnsi(*other).size()) : 0;
    if (w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXTLENGTH, 0, 0, false));
    return static_cast<int>(WideToAnsi(StoredText(w)).size());
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
    std::optional<std::u16string> other;
    WindowPtr w = LocalOrTitle(hWnd, &other);
    if (!w) return other ? static_cast<int>(other->size()) : 0;
    if (w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXTLENGTH, 0, 0, true));
    return static_cast<int>(StoredText(w).size());
}

// ---- window properties ---------------------------------------------------------------

namespace {

// A property's name: a text (found without regard to case) or an atom, which is
// the same property as its "#n" text.
bool PropKey(const ClassKey& k, std::u16string* key) {
    if (!k.valid) return false;
    if (k.atom) {
        // Atom 49153 becomes "#49153"; the digits are plain ASCII, so each char widens to the same
        // char16_t.
        std::string digits = std::to_string(k.atom);
        *key = u"#";
        key->append(digits.begin(), digits.end());
    } else {
        *key = k.folded;
    }
    return true;
}

BOOL SetPropCommon(HWND h, const ClassKey& k, HANDLE data) {
    WindowPtr w = Get(h);
    if (!w) return FALSE;
    std::u16string key;
    if (!PropKey(k, &key)) return FailWith(ERROR_INVALID_PARAMETER);
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Overwrites an earlier value under the same key. A null handle is stored as well, and
    // GetPropCommon then returns null for it just as for a missing property.
    w->props[key] = data;
    return TRUE;
}

// Serves both reading and removing. Only the handle value is kept in the map, so removing a
// property frees nothing behind it; the returned handle is the caller's to deal with.
HANDLE GetPropCommon(HWND h, const ClassKey& k, bool remove) {
    WindowPtr w = Get(h);
    std::u16string key;
    if (!w || !PropKey(k, &key)) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    auto it = w->props.find(key);
    if (it == w->props.end()) return nullptr;
    // Taken out before the erase, which invalidates the iterator.
    HANDLE data = it->second;
    if (remove) w->props.erase(it);
    return data;
}

}  // namespace

BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData) {
    return SetPropCommon(hWnd, KeyA(lpString), hData);
}
BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
    return SetPropCommon(hWnd, KeyW(lpString), hData);
}
HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString) {
    return GetPropCommon(hWnd, KeyA(lpString), false);
}
HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString) {
    return GetPropCommon(hWnd, KeyW(lpString), false);
}
HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString) {
    return GetPropCommon(hWnd, KeyA(lpString), true);
}
HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString) {
    return GetPropCommon(hWnd, KeyW(lpString), true);
}
