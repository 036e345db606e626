// The table of windows and classes: the desktop window, names of classes, and the
// window tree's look-ups.
#include "WindowTable.h"

#include "plat/Ansi.h"
#include "plat/Chars.h"
#include "machine/Unicode.h"
#include "machine/Windows.h"
#include "win32/errors.h"

namespace plat::ui {
namespace {

// Builds the shared table on first use, with the desktop window already in it, and answers
// look-ups by handle, class name and place in the tree. Text names are folded to upper case and
// atoms are compared by number, and both travel as one kind of key. Functions whose names end in
// Locked expect the caller to hold the table's mutex, which is not recursive; Find, Get,
// TopLevelWindows and WindowCount take it themselves.
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;

bool IsTopmostLocked(State& s, HWND h) {
    WindowPtr w = FindLocked(s, h);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

}  // namespace

State& S() {
    // Never destroyed: threads may end (and drop their windows) during exit.
    static State* s = [] {
        // The desktop takes the first handle, 0x10000, so the next window gets 0x10004. Its tid
        // stays 0, as no thread owns it.
        auto* st = new State;
        auto d = std::make_shared<Window>();
        d->hwnd = reinterpret_cast<HWND>(st->nextHandle);
        st->nextHandle += 4;
        d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        d->cx = kScreenWidth;
        d->cy = kScreenHeight;
        d->text = u"";
        st->desktop = d->hwnd;
        st->windows[d->hwnd] = d;
        return st;
    }();
    return *s;
}

std::u16string Fold(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = UpperW(c);
    return out;
}

// A pointer value below 0x10000 is a number, not an address, and must not be read as text. Null
// counts as an atom too.
bool IsAtom(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

ClassKey KeyW(LPCWSTR name) {
    ClassKey k;
    if (!name) return k;
    if (IsAtom(name)) {
        k.atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        k.valid = k.atom != 0;
    } else {
        k.folded = Fold(WideView(name));
        k.valid = true;
    }
    return k;
}

ClassKey KeyA(LPCSTR name) {
    if (!name || IsAtom(name)) return KeyW(reinterpret_cast<LPCWSTR>(name));
    ClassKey k;
    k.folded = Fold(AnsiToWide(name));
    k.valid = true;
    return k;
}

bool ClassMatches(const WndClass& c, const ClassKey& k) {
    return k.atom ? c.atom == k.atom : c.folded == k.folded;
}

std::shared_ptr<WndClass> FindClassLocked(State& s, const ClassKey& k) {
    if (!k.valid) return nullptr;
    for (auto& c : s.classes)
        if (ClassMatches(*c, k)) return c;
    return nullptr;
}

WindowPtr FindLocked(State& s, HWND h) {
    if (!h) return nullptr;
    auto it = s.windows.find(h);
    return it == s.windows.end() ? nullptr : it->second;
}

WindowPtr Find(HWND h) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    return FindLocked(s, h);
}

WindowPtr Get(HWND h) {
    WindowPtr w = Find(h);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The reference points into the table, so it is good only while the lock is held.
std::vector<HWND>& SiblingsLocked(State& s, const Window& w) {
    if (w.parent) {
        WindowPtr p = FindLocked(s, w.parent);
        if (p) return p->children;
    }
    return w.messageOnly ? s.messageOnly : s.top;
}

std::vector<HWND>& ChildrenLocked(State& s, Window& w) {
    return w.hwnd == s.desktop ? s.top : w.children;
}

// Counts the topmost windows at the front of the list: two topmost windows followed by a normal
// one give 2, the highest place a normal window may take.
size_t FirstNonTopmostLocked(State& s) {
    size_t i = 0;
    while (i < s.top.size() && IsTopmostLocked(s, s.top[i])) ++i;
    return i;
}

void Unlink(std::vector<HWND>& list, HWND h) { std::erase(list, h); }

HWND RootLocked(State& s, HWND h) {
    WindowPtr w = FindLocked(s, h);
    // Stops at the first window without WS_CHILD, so a popup is its own root.
    while (w && w->parent && (w->style & WS_CHILD)) {
        WindowPtr p = FindLocked(s, w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

bool IsDescendantLocked(State& s, HWND ancestor, HWND h) {
    WindowPtr w = FindLocked(s, h);
    // Follows parent links whatever the style; a window is not its own descendant.
    while (w && w->parent) {
        if (w->parent == ancestor) return true;
        w = FindLocked(s, w->parent);
    }
    return false;
}

std::vector<WindowPtr> TopLevelWindows() {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    std::vector<WindowPtr> out;
    for (HWND h : s.top)
        if (WindowPtr w = FindLocked(s, h)) out.push_back(w);
    return out;
}

}  // namespace plat::ui

namespace plat {

size_t WindowCount() {
    ui::State& s = ui::S();
    std::lock_guard<std::mutex> guard(s.m);
    // The desktop is not counted.
    return s.windows.size() - 1;
}

}  // namespace plat
