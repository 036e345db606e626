// Window classes: registering, unregistering and reading them back.
#include <algorithm>

#include "WindowTable.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "machine/Windows.h"
#include "win32/errors.h"

namespace plat::ui {
namespace {

// Keeps the window classes in a list in the shared State, guarded by its mutex. The A and W
// registration calls reduce their structs to one ClassInput through InputOf, and Register checks
// it, gives it an atom and adds it to the list. Lookups go by a ClassKey made from a name or an
// atom, without regard to the instance. Layer marks and the separate ANSI procedure are set on a
// class already in the list, so registration has to come first.
constexpr int kMaxExtraBytes = 40000;

struct ClassInput {
    UINT style;
    WNDPROC proc;
    int clsExtra;
    int wndExtra;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    // The key is for matching and holds the folded name; the name below keeps the caller's
    // spelling for GetClassName.
    ClassKey key;
    std::u16string name;
    bool wide;
};

ATOM Register(const ClassInput& in) {
    // A class needs a real name, not an atom, and a procedure. Each extra size may be 0 to 40000,
    // both included.
    if (!in.key.valid || in.key.atom || in.name.empty() || !in.proc || in.clsExtra < 0 ||
        in.wndExtra < 0 || in.clsExtra > kMaxExtraBytes || in.wndExtra > kMaxExtraBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Looked up and added under one lock, so two threads cannot both register the same name.
    if (FindClassLocked(s, in.key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The counter is wider than an ATOM: 0xFFFF is still handed out, then it stands at 0x10000 and
    // registration fails. Unregister does not give atoms back.
    if (s.nextAtom > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto c = std::make_shared<WndClass>();
    c->name = in.name;
    c->folded = in.key.folded;
    c->atom = static_cast<ATOM>(s.nextAtom++);
    c->style = in.style;
    c->proc = in.proc;
    c->wide = in.wide;
    c->clsExtra = in.clsExtra;
    c->wndExtra = in.wndExtra;
    c->instance = in.instance;
    c->icon = in.icon;
    c->cursor = in.cursor;
    c->background = in.background;
    s.classes.push_back(c);
    return c->atom;
}

template <class WC>
ClassInput InputOf(const WC& wc, bool wide) {
    ClassInput in{wc.style,
                  wc.lpfnWndProc,
                  wc.cbClsExtra,
                  wc.cbWndExtra,
                  wc.hInstance,
                  wc.hIcon,
                  wc.hCursor,
                  wc.hbrBackground,
                  {},
                  {},
                  wide};
    if (wide) {
        // The cast is needed because this is an ordinary if: both branches are compiled for both
        // the A and the W structs, though only the matching one runs.
        auto name = reinterpret_cast<LPCWSTR>(wc.lpszClassName);
        in.key = KeyW(name);
        // An atom is a small number in place of a pointer and must not be read as text. Its name
        // stays empty, which Register refuses.
        if (name && !IsAtom(name)) in.name = std::u16string(WideView(name));
    } else {
        auto name = reinterpret_cast<LPCSTR>(wc.lpszClassName);
        in.key = KeyA(name);
        if (name && !IsAtom(name)) in.name = AnsiToWide(name);
    }
    return in;
}

BOOL Unregister(const ClassKey& key) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    auto c = FindClassLocked(s, key);
    if (!c) return FailWith(ERROR_CLASS_DOES_NOT_EXIST);
    // A class stays registered as long as its count of windows is above zero.
    if (c->windows > 0) return FailWith(ERROR_CLASS_HAS_WINDOWS);
    std::erase(s.classes, c);
    return TRUE;
}

}  // namespace

void MarkLayerClass(LPCWSTR name) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // An unknown class is passed over without an error.
    if (auto cls = FindClassLocked(s, KeyW(name))) cls->layerMessages = true;
}

void MarkLayerWindow(HWND h) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    if (WindowPtr w = FindLocked(s, h)) w->layerMessages = true;
}

// Reads window and class fields without locking, so the caller holds the state's mutex. A class
// with an ANSI procedure counts as marked, even if MarkLayerClass was not called for it.
bool TakesLayerMessagesLocked(const Window& w) {
    return w.layerMessages || (w.cls && (w.cls->procA || w.cls->layerMessages));
}

}  // namespace plat::ui

namespace plat {

BOOL SetClassAnsiProcedure(const WCHAR* className, WNDPROC procA) {
    ui::State& s = ui::S();
    std::lock_guard<std::mutex> guard(s.m);
    auto cls = ui::FindClassLocked(s, ui::KeyW(className));
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Passing null removes the procedure again, and with it this reason for
    // TakesLayerMessagesLocked to say yes.
    cls->procA = procA;
    return TRUE;
}

WNDPROC GetClassAnsiProcedure(const WCHAR* className) {
    ui::State& s = ui::S();
    std::lock_guard<std::mutex> guard(s.m);
    auto cls = ui::FindClassLocked(s, ui::KeyW(className));
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    // Null without a new error means that the class exists but has no ANSI procedure.
    return cls->procA;
}

}  // namespace plat

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, false));
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, true));
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size must match exactly; it is checked before any other field is read.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA))
        return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, false));
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW))
        return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, true));
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    return Unregister(KeyA(lpClassName));
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    return Unregister(KeyW(lpClassName));
}

namespace {
template <class WC>
BOOL ClassInfo(const ClassKey& key, WC* out) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    auto c = FindClassLocked(s, key);
    if (!c) return FailWith(ERROR_CLASS_DOES_NOT_EXIST);
    // Tested after the lookup, so an unknown class is reported as such even when the output
    // pointer is null.
    if (!out) return FailWith(ERROR_NOACCESS);
    // Filled in a local first, so fields not set below come out as zero and a failed call leaves
    // the other fields of the caller's struct alone.
    WC wc{};
    wc.style = c->style;
    wc.lpfnWndProc = c->proc;
    wc.cbClsExtra = c->clsExtra;
    wc.cbWndExtra = c->wndExtra;
    wc.hInstance = c->instance;
    wc.hIcon = c->icon;
    wc.hCursor = c->cursor;
    wc.hbrBackground = c->background;
    // The name is the caller's (as Windows gives it back).
    wc.lpszClassName = out->lpszClassName;
    *out = wc;
    return TRUE;
}
}  // namespace

BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSA lpWndClass) {
    // Has to be set before the call, as ClassInfo carries this pointer over from the output
    // struct. It is therefore written even when the class is not found.
    if (lpWndClass) lpWndClass->lpszClassName = lpClassName;
    return ClassInfo(KeyA(lpClassName), lpWndClass);
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
    if (lpWndClass) lpWndClass->lpszClassName = lpClassName;
    return ClassInfo(KeyW(lpClassName), lpWndClass);
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    WindowPtr w = Get(hWnd);
    if (!w || !w->cls || !lpClassName || nMaxCount <= 0) return 0;
    std::string a = WideToAnsi(w->cls->name);
    // Counted in ANSI bytes, with one kept for the terminator; a longer name is cut without an
    // error.
    size_t n = std::min<size_t>(a.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(a.data(), n, lpClassName);
    lpClassName[n] = '\0';
    return static_cast<int>(n);
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    WindowPtr w = Get(hWnd);
    if (!w || !w->cls || !lpClassName || nMaxCount <= 0) return 0;
    // "Button" with nMaxCount 4 gives min(6, 3) = 3, so "But" is written and 3 returned.
    size_t n = std::min<size_t>(w->cls->name.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(w->cls->name.data(), n, lpClassName);
    lpClassName[n] = u'\0';
    return static_cast<int>(n);
}
