// Windows without a screen. One table holds the process's windows and classes,
// guarded by one lock that is never held while a window procedure runs: every
// message goes out after the table's state is settled, so procedures may call
// back into any function here.
//
// A window procedure always runs on the window's thread: messages to another
// thread's window travel as calls through its queue (plat::SendToThread).
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "PaintHooks.h"  // painting hooks (drawing layer)
#include "WindowDispatch.h"
#include "plat/Ansi.h"
#include "plat/Chars.h"
#include "plat/Errno.h"
#include "machine/Menus.h"
#include "plat/MessageQueue.h"
#include "machine/Unicode.h"
#include "machine/Windows.h"
#include "win32/errors.h"
#include "win32/menus.h"
#include "win32/process.h"
#include "win32/time.h"
#include "win32/windows_ui.h"

#ifndef ERROR_INVALID_GW_COMMAND
// Implements windows, their classes and the messages sent to them, entirely in memory. Creation
// enters a window in the table and then runs its procedure; sending looks the window up, moves to
// its thread if needed, converts texts if caller and procedure differ in width, and calls the
// procedure with the lock released. Code that sends a message therefore copies what it needs under
// the lock first, and reads the table again afterwards, because a procedure may have changed or
// destroyed anything. The Win32 functions near the end are mostly thin A and W entries to shared
// functions that take a width flag.
#define ERROR_INVALID_GW_COMMAND 1418L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif

namespace plat::ui {
namespace {

// The size given to the desktop window, which stands for the whole screen.
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;
// The size of a top-level window created with CW_USEDEFAULT as its width; a child gets 0 by 0
// instead.
constexpr LONG kDefaultWidth = 640;
constexpr LONG kDefaultHeight = 480;
// The most extra bytes Register accepts, tested separately for the class and for its windows.
constexpr int kMaxExtraBytes = 40000;

// Shared between the table and the windows made from the class. The desktop is the one window
// without a class, so code that may meet it has to test cls for null.
struct WndClass {
    std::u16string name;
    // The upper-case form that look-ups compare; `name` keeps the spelling that GetClassName
    // returns.
    std::u16string folded;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    // The layer's own classes (controls) answer an ANSI creator with a procedure
    // of its width, as Windows gives system classes' windows the creator's width.
    WNDPROC procA = nullptr;
    // Whether proc expects UTF-16 texts. Each new window copies it together with proc, so later
    // changes to a window leave the class alone.
    bool wide = false;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    // Counts living windows: raised in Create, lowered in RemoveLocked. Unregister refuses to drop
    // the class until it is 0.
    int windows = 0;
};

// Held by shared_ptr, so the struct outlives its removal from the table for as long as some caller
// still uses it. Being able to read it does not mean the window still exists; `alive` tells that.
struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<WndClass> cls;
    // proc and wide belong together and are read and replaced under one lock, or a procedure could
    // be handed texts in the wrong width.
    WNDPROC proc = nullptr;
    bool wide = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    // The thread that created the window and on which its procedure runs. It is 0 for the desktop
    // only.
    DWORD tid = 0;
    HWND parent = nullptr;  // null: top-level (or message-only)
    // Set for windows that are not children. RemoveLocked clears it when the owner goes, so that
    // it does not keep a dead handle.
    HWND owner = nullptr;
    bool messageOnly = false;
    std::vector<HWND> children;  // z-order, top first
    std::u16string text;
    LONG x = 0, y = 0, cx = 0, cy = 0;  // relative to the parent's client area
    // The child's control id, taken from the hMenu argument at creation; it stays 0 for other
    // windows until it is set as GWLP_ID.
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    // Sized once at creation from the class's wndExtra and zero-filled; the window longs with an
    // index of 0 or more live here.
    std::vector<BYTE> extra;
    std::map<std::u16string, HANDLE> props;  // by folded name, atoms as "#n"
    // `destroying` is set when Destroy begins and stops it from running twice; `alive` drops only
    // when the window leaves the table, so its procedure can still receive WM_DESTROY and
    // WM_NCDESTROY in between.
    bool destroying = false;
    bool alive = true;
};

using WindowPtr = std::shared_ptr<Window>;

// Apart from the desktop, a window in `windows` also has its handle in one order list: top,
// messageOnly or its parent's children. Code that moves or removes a window has to keep the two in
// step.
struct State {
    std::mutex m;
    std::unordered_map<HWND, WindowPtr> windows;
    std::vector<HWND> top;          // top-level windows, topmost band first
    std::vector<HWND> messageOnly;  // children of HWND_MESSAGE
    std::vector<std::shared_ptr<WndClass>> classes;
    std::map<std::u16string, UINT> messages;  // folded name -> number
    // Class atoms and registered messages draw from this one counter, so they never share a
    // number. Numbers from 0xC000 to 0xFFFF are given out, 16384 in all, and none is used again.
    UINT nextAtom = 0xC000;
    // Grows by 4 for each window and never goes back, so a stale handle does not come to mean a
    // newer window. Starting at 0x10000 also keeps handles clear of HWND_BROADCAST, which is
    // 0xFFFF.
    uintptr_t nextHandle = 0x10000;
    HWND desktop = nullptr;
    HWND foreground = nullptr;
    // The focused window by thread id; a thread without focus has no entry.
    std::unordered_map<DWORD, HWND> focus;
};

// Returns the one state, which the first call builds. Initialization of a function's static is
// thread-safe in C++, so threads may race to be first.
State& S() {
    // Never destroyed: threads may end (and drop their windows) during exit.
    static State* s = [] {
        auto* st = new State;
        auto d = std::make_shared<Window>();
        // The desktop gets handle 0x10000 and the next window 0x10004. It is entered in the map
        // but in none of the order lists.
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

// Upper-cases one UTF-16 unit at a time, so the length never changes. Names on both sides of a
// comparison must pass through here.
std::u16string Fold(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = UpperW(c);
    return out;
}

// True for values below 0x10000, which hold a number in place of an address. Null is among them,
// so callers that treat null differently must test for it first.
bool IsAtom(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

// A class named by text or by atom.
struct ClassKey {
    // When nonzero, the atom decides the match and `folded` is ignored. A key with `valid` false
    // names no class: class look-ups fail with it, while window searches take it to mean any
    // class.
    ATOM atom = 0;
    std::u16string folded;
    bool valid = false;
};

// A null name gives an invalid key, a small value an atom key, and anything else is read as text
// and folded.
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
    // Null and atoms hold no characters, so both widths share the W path for them; only real text
    // needs converting.
    if (!name || IsAtom(name)) return KeyW(reinterpret_cast<LPCWSTR>(name));
    ClassKey k;
    k.folded = Fold(AnsiToWide(name));
    k.valid = true;
    return k;
}

bool ClassMatches(const WndClass& c, const ClassKey& k) {
    // An atom key compares numbers only, a text key the folded names only.
    return k.atom ? c.atom == k.atom : c.folded == k.folded;
}

// Searches in order of registration. Register refuses a name that is already there, so at most one
// class can match.
std::shared_ptr<WndClass> FindClassLocked(State& s, const ClassKey& k) {
    if (!k.valid) return nullptr;
    for (auto& c : s.classes)
        if (ClassMatches(*c, k)) return c;
    return nullptr;
}

// Null is a normal input here, and callers climbing the tree rely on it: looking up the parent of
// a top-level window gives null and ends their loop.
WindowPtr FindLocked(State& s, HWND h) {
    if (!h) return nullptr;
    auto it = s.windows.find(h);
    return it == s.windows.end() ? nullptr : it->second;
}

// Takes the lock, so it must not be called with the lock already held: the mutex is not recursive
// and the thread would block on itself.
WindowPtr Find(HWND h) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    return FindLocked(s, h);
}

// The window, or null with ERROR_INVALID_WINDOW_HANDLE.
WindowPtr Get(HWND h) {
    // Used where a bad handle is the caller's error; Find is for the places where a missing window
    // is an ordinary case.
    WindowPtr w = Find(h);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The list a window's z-order lives in. Lock held.
std::vector<HWND>& SiblingsLocked(State& s, const Window& w) {
    // If the parent is no longer in the table, one of the two root lists is returned instead.
    // Removing the handle from there does nothing, which DropThreadWindows relies on when it
    // removes parents before their children.
    if (w.parent) {
        WindowPtr p = FindLocked(s, w.parent);
        if (p) return p->children;
    }
    return w.messageOnly ? s.messageOnly : s.top;
}

// The list of a window's children, the desktop's being the top-level windows.
std::vector<HWND>& ChildrenLocked(State& s, Window& w) {
    // The desktop's own `children` stays unused, because top-level windows have a null parent and
    // live in State::top.
    return w.hwnd == s.desktop ? s.top : w.children;
}

bool IsTopmostLocked(State& s, HWND h) {
    WindowPtr w = FindLocked(s, h);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// Index of the first top-level window outside the topmost band.
size_t FirstNonTopmostLocked(State& s) {
    // The topmost windows form one run at the front of the list, so counting them gives the
    // border. With T1, T2, A, B the result is 2, and inserting there puts a window above A but
    // below T2.
    size_t i = 0;
    while (i < s.top.size() && IsTopmostLocked(s, s.top[i])) ++i;
    return i;
}

// Does nothing when the handle is not in the list.
void Unlink(std::vector<HWND>& list, HWND h) { std::erase(list, h); }

HWND RootLocked(State& s, HWND h) {
    WindowPtr w = FindLocked(s, h);
    // Climbs while the window is a child. A popup or overlapped window ends the walk, and so does
    // a parent that has left the table.
    while (w && w->parent && (w->style & WS_CHILD)) {
        WindowPtr p = FindLocked(s, w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

bool IsDescendantLocked(State& s, HWND ancestor, HWND h) {
    WindowPtr w = FindLocked(s, h);
    // Tests the parent links only, whatever the styles. A window is not its own descendant, so
    // callers that mean "this window or one below it" compare the handles as well.
    while (w && w->parent) {
        if (w->parent == ancestor) return true;
        w = FindLocked(s, w->parent);
    }
    return false;
}

// ---- Calling window procedures --------------------------------------------------

LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool callerWide);

// Text messages cross between the A and W forms.
LRESULT CallConverted(WNDPROC proc, bool procWide, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Called only when caller and procedure differ in width, so procWide also tells the caller's
    // width: it is the opposite. The messages handled here have their texts converted; the others
    // pass through unchanged.
    switch (msg) {
        case WM_SETTEXT:
            if (lp) {
                if (procWide) {
                    // The converted text is a local that lives only until the procedure returns,
                    // so a procedure that wants to keep the text must copy it.
                    std::u16string t = AnsiToWide(reinterpret_cast<const char*>(lp));
                    return proc(h, msg, wp, reinterpret_cast<LPARAM>(t.c_str()));
                }
                std::string t = WideToAnsi(WideView(reinterpret_cast<const WCHAR*>(lp)));
                return proc(h, msg, wp, reinterpret_cast<LPARAM>(t.c_str()));
            }
            break;
        case WM_GETTEXT: {
            if (!lp || wp == 0) break;
            // Bounds the temporary buffer at about a million units, however large a size the
            // caller claims.
            size_t size = std::min<size_t>(wp, 1u << 20);
            if (procWide) {
                // The caller wants ANSI bytes; the procedure gives UTF-16.
                std::u16string buf(size + 1, u'\0');
                // The procedure's return value is clamped to 0..size before it is used as a
                // length, so a wrong count cannot reach beyond the buffer.
                LRESULT n = proc(h, msg, size, reinterpret_cast<LPARAM>(buf.data()));
                buf.resize(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(size)));
                std::string a = WideToAnsi(buf);
                // One place is kept for the terminator. With a caller's buffer of 10 bytes and a
                // text of 12, 9 bytes are copied and the tenth is the zero.
                size_t count = std::min(a.size(), size - 1);
                auto* out = reinterpret_cast<char*>(lp);
                std::copy_n(a.data(), count, out);
                out[count] = '\0';
                return static_cast<LRESULT>(count);
            }
            // The procedure is offered twice as many bytes as the caller has units, so that a text
            // of two-byte characters is not cut before it is converted.
            std::string buf(size * 2 + 1, '\0');
            LRESULT n = proc(h, msg, size * 2, reinterpret_cast<LPARAM>(buf.data()));
            buf.resize(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(size * 2)));
            std::u16string t = AnsiToWide(buf);
            size_t count = std::min(t.size(), size - 1);
            auto* out = reinterpret_cast<WCHAR*>(lp);
            std::copy_n(t.data(), count, out);
            out[count] = u'\0';
            return static_cast<LRESULT>(count);
        }
        case WM_NCCREATE:
        case WM_CREATE:
            // Creation passes texts inside a struct. The struct is copied and only its two string
            // pointers are replaced, so the caller's struct stays as it was.
            if (lp) {
                if (procWide) {
                    CREATESTRUCTW cs;
                    const auto* in = reinterpret_cast<const CREATESTRUCTA*>(lp);
                    // The byte copy is right only because both structs have the same size; they
                    // differ in the type of the two string pointers.
                    static_assert(sizeof(CREATESTRUCTA) == sizeof(CREATESTRUCTW));
                    std::memcpy(&cs, in, sizeof cs);
                    std::u16string name = AnsiToWide(in->lpszName);
                    // An atom must not be converted, since it does not point to text; it is passed
                    // on as the same number.
                    std::u16string cls = IsAtom(in->lpszClass) ? u"" : AnsiToWide(in->lpszClass);
                    cs.lpszName = in->lpszName ? name.c_str() : nullptr;
                    cs.lpszClass = IsAtom(in->lpszClass) ? reinterpret_cast<LPCWSTR>(in->lpszClass)
                                                         : cls.c_str();
                    return proc(h, msg, wp, reinterpret_cast<LPARAM>(&cs));
                }
                CREATESTRUCTA cs;
                const auto* in = reinterpret_cast<const CREATESTRUCTW*>(lp);
                std::memcpy(&cs, in, sizeof cs);
                std::string name = WideToAnsi(WideView(in->lpszName));
                std::string cls = IsAtom(in->lpszClass) ? "" : WideToAnsi(WideView(in->lpszClass));
                cs.lpszName = in->lpszName ? name.c_str() : nullptr;
                cs.lpszClass =
                    IsAtom(in->lpszClass) ? reinterpret_cast<LPCSTR>(in->lpszClass) : cls.c_str();
                return proc(h, msg, wp, reinterpret_cast<LPARAM>(&cs));
            }
            break;
        default:
            break;
    }
    return proc(h, msg, wp, lp);
}

// Runs the window's procedure on the calling thread.
LRESULT CallProcHere(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool callerWide) {
    WNDPROC proc;
    bool procWide;
    {
        // The procedure and its width are copied in one locked step and called after the lock is
        // gone. A procedure may call back into this layer, which would deadlock if the lock were
        // still held.
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        // The caller's pointer may outlive the window; a message that arrives after removal gives
        // 0.
        if (!w->alive) return 0;
        proc = w->proc;
        procWide = w->wide;
    }
    if (!proc) return 0;
    // Equal widths need no conversion, the usual case.
    if (procWide == callerWide) return proc(w->hwnd, msg, wp, lp);
    return CallConverted(proc, procWide, w->hwnd, msg, wp, lp);
}

// Sends to the window on its thread. false when the owner thread could not answer.
bool SendTo(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool wide, DWORD timeoutMs,
            bool abortIfHung, LRESULT* result) {
    *result = 0;
    // A send within one thread is a plain call, without the queue or the timeout.
    if (w->tid == GetCurrentThreadId()) {
        *result = CallProcHere(w, msg, wp, lp, wide);
        return true;
    }
    // Nothing runs for the desktop, yet this counts as answered, with result 0.
    if (w->tid == 0) return true;  // the desktop answers nothing
    HWND h = w->hwnd;
    // The call carries the handle, not the window, and looks it up again on the target thread. If
    // the window is destroyed before its thread gets to the call, the answer is 0.
    auto call = [h, msg, wp, lp, wide]() -> LRESULT {
        WindowPtr target = Find(h);
        return target ? CallProcHere(target, msg, wp, lp, wide) : 0;
    };
    if (SendToThread(w->tid, call, timeoutMs, abortIfHung, result)) return true;
    // The owner thread ended: so did the window.
    if (GetLastError() == ERROR_INVALID_THREAD_ID) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

// Waits without limit. When the owner thread could not answer the result is 0, which the caller
// cannot tell from a real 0.
LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool callerWide) {
    LRESULT r = 0;
    SendTo(w, msg, wp, lp, callerWide, INFINITE, false, &r);
    return r;
}

// Sends without a sender's width mattering (no texts).
LRESULT Notify(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp) {
    // Passing true still has a cost for an ANSI procedure: CallConverted runs, but leaves messages
    // without texts as they are.
    return CallProc(w, msg, wp, lp, true);
}

// ---- Classes --------------------------------------------------------------------

struct ClassInput {
    // The four class structs of the Win32 functions are brought into this one form, so Register
    // does not depend on their layout or width.
    UINT style;
    WNDPROC proc;
    int clsExtra;
    int wndExtra;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    ClassKey key;
    std::u16string name;
    bool wide;
};

ATOM Register(const ClassInput& in) {
    // A new class must be named by text: a key that holds an atom is refused, as are an empty
    // name, a null procedure and extra sizes outside 0 to 40000.
    if (!in.key.valid || in.key.atom || in.name.empty() || !in.proc || in.clsExtra < 0 ||
        in.wndExtra < 0 || in.clsExtra > kMaxExtraBytes || in.wndExtra > kMaxExtraBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // The check and the insertion below share one lock, so two threads cannot both register the
    // same name. Names that differ only in case count as the same.
    if (FindClassLocked(s, in.key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The counter is wider than an atom, so running out shows as a value above 0xFFFF before the
    // cast could cut it to 16 bits.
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

// Works for both the plain and the Ex structs, since it touches only the fields they share. The
// width is a run-time flag, so both branches compile for each struct type, which is why the name
// is cast.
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
        auto name = reinterpret_cast<LPCWSTR>(wc.lpszClassName);
        in.key = KeyW(name);
        // An atom leaves the name empty, which Register then refuses.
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
    // Existing windows keep a pointer to their class, and their number in `windows` blocks the
    // removal until the last one is gone.
    if (c->windows > 0) return FailWith(ERROR_CLASS_HAS_WINDOWS);
    std::erase(s.classes, c);
    return TRUE;
}

// ---- Creating and destroying ----------------------------------------------------

// Destroys the windows of a thread that ends, with no messages: the thread can no
// longer run their procedures.
void DropThreadWindows(DWORD tid);

// One object per thread whose destructor runs when the thread ends. Create sets the tid; a thread
// that made no window keeps 0 and has nothing to clean up.
struct ThreadWindows {
    DWORD tid = 0;
    ~ThreadWindows() {
        if (tid) DropThreadWindows(tid);
    }
};
thread_local ThreadWindows tlsThreadWindows;

// The arguments of CreateWindowEx in one struct. The two text pointers stay untyped because `wide`
// decides how to read them. CreateWindowExA and CreateWindowExW fill it by position, so the order
// of the fields matters.
struct CreateInput {
    DWORD exStyle;
    ClassKey key;
    const void* className;  // as the caller gave it, for CREATESTRUCT
    const void* windowName;
    DWORD style;
    int x, y, cx, cy;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    LPVOID param;
    bool wide;
};

// Declared early because Create has to undo its work when the procedure refuses the window.
BOOL Destroy(HWND h);

// First enters the window in the table under the lock, then sends the creation messages without
// it. The window must be in the table first, as its procedure may already use the handle during
// WM_NCCREATE.
HWND Create(const CreateInput& in) {
    State& s = S();
    WindowPtr w = std::make_shared<Window>();
    {
        std::lock_guard<std::mutex> guard(s.m);
        auto cls = FindClassLocked(s, in.key);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        WindowPtr parent;
        bool messageOnly = in.parent == HWND_MESSAGE;
        // The desktop or null as parent leaves `parent` null, which makes a top-level window
        // without an owner.
        if (in.parent && !messageOnly && in.parent != s.desktop) {
            parent = FindLocked(s, in.parent);
            if (!parent) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        bool child = (in.style & WS_CHILD) != 0;
        if (child && !parent && !messageOnly) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        w->hwnd = reinterpret_cast<HWND>(s.nextHandle);
        s.nextHandle += 4;
        w->cls = cls;
        w->proc = cls->proc;
        w->wide = cls->wide;
        // Only classes with an ANSI procedure switch here. For other classes the window keeps the
        // class's own width and texts are converted on each call.
        if (!in.wide && cls->procA) {
            w->proc = cls->procA;
            w->wide = false;
        }
        // The window starts hidden even if the caller asked for WS_VISIBLE. ShowWindow turns it on
        // at the end, so that WM_SHOWWINDOW is sent after creation has succeeded.
        w->style = in.style & ~static_cast<DWORD>(WS_VISIBLE);
        w->exStyle = in.exStyle;
        w->tid = GetCurrentThreadId();
        w->messageOnly = messageOnly;
        w->instance = in.instance;
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        // CW_USEDEFAULT in x covers y too, and in cx covers cy; the second value of the pair is
        // then not looked at.
        bool defaultPos = in.x == CW_USEDEFAULT;
        bool defaultSize = in.cx == CW_USEDEFAULT;
        w->x = defaultPos ? 0 : in.x;
        w->y = defaultPos ? 0 : in.y;
        // Negative sizes become 0, so a stored size is never below 0.
        w->cx = defaultSize ? (child ? 0 : kDefaultWidth) : std::max(in.cx, 0);
        w->cy = defaultSize ? (child ? 0 : kDefaultHeight) : std::max(in.cy, 0);
        if (child && parent) {
            w->parent = parent->hwnd;
            w->id = reinterpret_cast<LONG_PTR>(in.menu);
            // Children keep their creation order, the first on top.
            parent->children.push_back(w->hwnd);
        } else {
            // The owner is the root window above the given parent: a popup created with a dialog's
            // button as its parent is owned by the dialog.
            if (parent) w->owner = RootLocked(s, parent->hwnd);
            if (messageOnly) {
                s.messageOnly.insert(s.messageOnly.begin(), w->hwnd);
            } else {
                // A new window goes to the front of its own band, so a normal window opens below
                // the topmost ones.
                size_t at = (w->exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmostLocked(s);
                s.top.insert(s.top.begin() + static_cast<ptrdiff_t>(at), w->hwnd);
            }
        }
        cls->windows++;
        s.windows[w->hwnd] = w;
    }
    // The queue has to exist before other threads can send or post to the window, and setting the
    // tid arms the clean-up at thread end.
    EnsureThreadQueue();
    tlsThreadWindows.tid = GetCurrentThreadId();

    HWND h = w->hwnd;
    CREATESTRUCTW cs{};
    cs.lpCreateParams = in.param;
    cs.hInstance = in.instance;
    cs.hMenu = in.menu;
    cs.hwndParent = in.parent;
    // The struct reports the size and position in use, not the CW_USEDEFAULT the caller may have
    // passed, while the style still includes WS_VISIBLE.
    cs.cy = w->cy;
    cs.cx = w->cx;
    cs.y = w->y;
    cs.x = w->x;
    cs.style = static_cast<LONG>(in.style);
    cs.lpszName = static_cast<LPCWSTR>(in.windowName);
    cs.lpszClass = static_cast<LPCWSTR>(in.className);
    cs.dwExStyle = in.exStyle;
    // CREATESTRUCTA has the same layout; the pointers are the caller's, in its width.
    auto csParam = reinterpret_cast<LPARAM>(&cs);
    // A top-level window's hMenu is its menu bar.
    if (!(in.style & WS_CHILD) && in.menu) SetMenu(h, in.menu);
    // A procedure refuses the window by returning 0 here or -1 from WM_CREATE below. Both go
    // through Destroy, so the window still receives its destruction messages and leaves the table.
    if (!CallProc(w, WM_NCCREATE, 0, csParam, in.wide)) {
        Destroy(h);
        return nullptr;
    }
    if (CallProc(w, WM_CREATE, 0, csParam, in.wide) == -1) {
        Destroy(h);
        return nullptr;
    }
    // The procedure may have destroyed its own window while handling WM_CREATE.
    if (!IsWindow(h)) return nullptr;
    RECT place;
    HWND parentNow;
    LONG_PTR idNow;
    {
        std::lock_guard<std::mutex> guard(s.m);
        // Read again after the creation messages, because the procedure may have moved or resized
        // the window or changed its parent or id. The RECT here holds width and height in right
        // and bottom.
        place = RECT{w->x, w->y, w->cx, w->cy};
        parentNow = w->parent;
        idNow = w->id;
    }
    Notify(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(place.right, place.bottom));
    Notify(w, WM_MOVE, 0, MAKELPARAM(place.left, place.top));
    // The parent hears of the child only after WM_CREATE has succeeded.
    if ((in.style & WS_CHILD) && parentNow && !(in.exStyle & WS_EX_NOPARENTNOTIFY)) {
        if (WindowPtr p = Find(parentNow))
            Notify(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(idNow)),
                   reinterpret_cast<LPARAM>(h));
    }
    if ((in.style & WS_VISIBLE) && IsWindow(h)) ShowWindow(h, SW_SHOW);
    // Checked once more, since the messages sent since the last check may have destroyed the
    // window.
    return IsWindow(h) ? h : nullptr;
}

// Sends WM_DESTROY from the top down: a parent hears it before its children, while they all still
// exist. Free then removes the windows from the bottom up.
void SendDestroy(const WindowPtr& w) {
    Notify(w, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        // A copy is walked because each procedure may change the tree, and children that have gone
        // meanwhile are skipped by the look-up.
        children = w->children;
    }
    for (HWND c : children)
        if (WindowPtr cw = Find(c)) SendDestroy(cw);
}

// Takes one window out of everything the table holds about it: its order list, the map, the class
// count, foreground, focus and the owner links of other windows. Children are not touched, so the
// caller has to deal with them as well.
void RemoveLocked(State& s, const WindowPtr& w) {
    Unlink(SiblingsLocked(s, *w), w->hwnd);
    s.windows.erase(w->hwnd);
    w->alive = false;
    w->cls->windows--;
    if (s.foreground == w->hwnd) s.foreground = nullptr;
    // Cleared only if the thread's focus is on this very window.
    auto f = s.focus.find(w->tid);
    if (f != s.focus.end() && f->second == w->hwnd) s.focus.erase(f);
    // Looks at every window, since owners keep no list of the windows they own.
    for (auto& [h, other] : s.windows)
        if (other->owner == w->hwnd) other->owner = nullptr;
}

// Children go first, so WM_NCDESTROY reaches a parent when the windows below it are gone, and it
// is the last message the window gets from here.
void Free(const WindowPtr& w) {
    std::vector<HWND> children;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        children = w->children;
    }
    for (HWND c : children)
        if (WindowPtr cw = Find(c)) Free(cw);
    Notify(w, WM_NCDESTROY, 0, 0);
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        // The window may have been removed while WM_NCDESTROY ran. A second RemoveLocked would
        // lower the class's window count twice.
        if (!w->alive) return;
        RemoveLocked(s, w);
    }
    // These calls run after the lock is released. They drop what is kept by handle outside the
    // table: queued messages, painting state and menus.
    ForgetWindowMessages(w->tid, w->hwnd);
    WindowGone(w->hwnd);  // painting hook
    ForgetWindowMenus(w->hwnd);
}

// Destroys a window in a fixed order: mark and hide it, destroy the windows it owns, tell the
// parent, send WM_DESTROY downward, then free the windows upward.
BOOL Destroy(HWND h) {
    WindowPtr w = Get(h);
    if (!w) return FALSE;
    State& s = S();
    std::vector<HWND> owned;
    bool notifyParent;
    HWND parent;
    LONG_PTR id;
    {
        std::lock_guard<std::mutex> guard(s.m);
        notifyParent = (w->style & WS_CHILD) && w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
        parent = w->parent;
        id = w->id;
        // Only the creating thread may destroy a window, since its procedure has to run there. The
        // desktop's tid of 0 matches no caller, so it is refused as well.
        if (w->tid != GetCurrentThreadId()) return FailWith(ERROR_ACCESS_DENIED);
        // A procedure that calls DestroyWindow again while handling WM_DESTROY ends here, instead
        // of starting the sequence a second time.
        if (w->destroying) return TRUE;
        w->destroying = true;
        // Collected under the lock and destroyed after it. Owned windows of other threads are not
        // destroyed; they only lose their owner in RemoveLocked.
        for (auto& [oh, other] : s.windows)
            if (other->owner == h && other->tid == w->tid) owned.push_back(oh);
        // Hidden without messages; focus and foreground leave it and its children.
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (s.foreground == h) s.foreground = nullptr;
        auto f = s.focus.find(w->tid);
        // Focus on a child has to go too, because that child is about to be destroyed with the
        // window.
        if (f != s.focus.end() && (f->second == h || IsDescendantLocked(s, h, f->second)))
            s.focus.erase(f);
    }
    for (HWND o : owned) Destroy(o);
    if (notifyParent) {
        if (WindowPtr p = Find(parent))
            Notify(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, LOWORD(id)),
                   reinterpret_cast<LPARAM>(h));
    }
    SendDestroy(w);
    Free(w);
    return TRUE;
}

// Removes the thread's windows and all their descendants, including children that other threads
// created. The whole removal happens under one lock, so other threads never see it half done.
void DropThreadWindows(DWORD tid) {
    std::vector<std::pair<DWORD, HWND>> gone;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        std::vector<WindowPtr> roots;
        for (auto& [h, w] : s.windows)
            if (w->tid == tid) roots.push_back(w);
        std::vector<WindowPtr> stack(roots.begin(), roots.end());
        while (!stack.empty()) {
            WindowPtr w = stack.back();
            stack.pop_back();
            // A window can be on the stack twice, once as the thread's own and once as a child of
            // another, and must be removed only once.
            if (!w->alive) continue;
            // The children are pushed before the window is removed. Their parent is then already
            // missing from the table when their turn comes, which Unlink tolerates.
            for (HWND c : w->children)
                if (WindowPtr cw = FindLocked(s, c)) stack.push_back(cw);
            RemoveLocked(s, w);
            gone.emplace_back(w->tid, w->hwnd);
        }
    }
    // The hooks run from the collected list once the lock is released. Only windows of other
    // threads have their queued messages dropped here.
    for (auto& [t, h] : gone) {
        if (t != tid) ForgetWindowMessages(t, h);
        WindowGone(h);  // painting hook
    }
}

// ---- Default handling -----------------------------------------------------------

LRESULT DefProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    WindowPtr w = Find(h);
    if (!w) return 0;
    State& s = S();
    switch (msg) {
        case WM_NCCREATE: {
            // The struct is read as its W form even for ANSI callers, which works because both
            // forms have the same layout; only the name pointer is cast by width.
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
            if (cs && cs->lpszName && !IsAtom(cs->lpszName)) {
                std::u16string t = wide ? std::u16string(WideView(cs->lpszName))
                                        : AnsiToWide(reinterpret_cast<LPCSTR>(cs->lpszName));
                std::lock_guard<std::mutex> guard(s.m);
                // The title given at creation is stored here, so a procedure that handles
                // WM_NCCREATE without calling the default leaves the window without its text.
                w->text = std::move(t);
            }
            return TRUE;
        }
        case WM_SETTEXT: {
            // A null pointer clears the text. The conversion is done before the lock is taken, to
            // keep the locked part short.
            std::u16string t = !lp    ? std::u16string()
                               : wide ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(lp)))
                                      : AnsiToWide(reinterpret_cast<LPCSTR>(lp));
            std::lock_guard<std::mutex> guard(s.m);
            w->text = std::move(t);
            return TRUE;
        }
        case WM_GETTEXT: {
            // A size of 0 has no room even for the terminator, and wp - 1 below would wrap around
            // to a huge number.
            if (!lp || wp == 0) return 0;
            std::u16string t;
            {
                std::lock_guard<std::mutex> guard(s.m);
                t = w->text;
            }
            if (wide) {
                // With wp = 5 and the text "Window", 4 characters are copied, the fifth place
                // takes the zero, and 4 is returned.
                size_t n = std::min<size_t>(t.size(), wp - 1);
                auto* out = reinterpret_cast<WCHAR*>(lp);
                std::copy_n(t.data(), n, out);
                out[n] = u'\0';
                return static_cast<LRESULT>(n);
            }
            std::string a = WideToAnsi(t);
            // For an ANSI caller the limit and the result count bytes of the converted text, not
            // characters.
            size_t n = std::min<size_t>(a.size(), wp - 1);
            auto* out = reinterpret_cast<char*>(lp);
            std::copy_n(a.data(), n, out);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> guard(s.m);
            // The ANSI length needs the full conversion, since the number of bytes need not equal
            // the number of UTF-16 units.
            return static_cast<LRESULT>(wide ? w->text.size() : WideToAnsi(w->text).size());
        }
        case WM_CLOSE:
            Destroy(h);
            return 0;
        // WM_SIZE and WM_MOVE after SetWindowPos come from here, so a procedure that handles this
        // message without calling the default does not get them. SetPos sets the NOSIZE and NOMOVE
        // flags when nothing changed, which suppresses them.
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            if (!pos) return 0;
            if (!(pos->flags & SWP_NOSIZE)) {
                DWORD style;
                {
                    std::lock_guard<std::mutex> guard(s.m);
                    // The style is copied so that the lock is free again when WM_SIZE is sent.
                    style = w->style;
                }
                WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                              : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                      : SIZE_RESTORED;
                Notify(w, WM_SIZE, kind, MAKELPARAM(pos->cx, pos->cy));
            }
            if (!(pos->flags & SWP_NOMOVE)) Notify(w, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
            return 0;
        }
        case WM_QUERYENDSESSION:
            // Agrees to the end of the session; a 0 would count as a refusal in BroadcastDenied.
            return TRUE;
        case WM_NOTIFYFORMAT:
            // A control asks in which width its parent wants notifications.
            if (lp == NF_QUERY) return wide ? NFR_UNICODE : NFR_ANSI;
            return 0;
        default: {
            LRESULT painted = 0;  // painting hook: WM_PAINT, WM_ERASEBKGND, WM_CTLCOLOR*
            // The hook returns whether it handled the message and puts the answer in `painted`.
            if (DefPaintMessage(h, msg, wp, lp, &painted)) return painted;
            return 0;
        }
    }
}

// ---- Window longs ---------------------------------------------------------------

LONG_PTR GetLong(HWND h, int index, bool ptr) {
    WindowPtr w = Get(h);
    if (!w) return 0;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    if (index >= 0) {
        size_t size = ptr ? sizeof(LONG_PTR) : sizeof(LONG);
        // The whole value must fit. With 8 extra bytes, a LONG at offset 4 ends at 8 and is
        // allowed, while an 8-byte LONG_PTR at offset 4 would end at 12 and is refused.
        if (static_cast<size_t>(index) + size > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        if (ptr) {
            LONG_PTR v;
            // Copied byte by byte because the offset need not be aligned for the type.
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
        case GWLP_WNDPROC:
            // Pointers and handles are returned only by the pointer-sized functions, since a
            // 32-bit LONG could cut them; the others fall through to the error.
            if (ptr) return reinterpret_cast<LONG_PTR>(w->proc);
            break;
        case GWLP_HINSTANCE:
            if (ptr) return reinterpret_cast<LONG_PTR>(w->instance);
            break;
        case GWLP_HWNDPARENT:
            if (ptr)
                return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
            break;
        case GWLP_ID:
            // Ids and user data can be read in both sizes; the 32-bit call returns the low half.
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

// Returns the old value. Styles are handled apart because they send messages around the change;
// the other indexes change under one lock without any message.
LONG_PTR SetLong(HWND h, int index, LONG_PTR value, bool ptr, bool wide) {
    WindowPtr w = Get(h);
    if (!w) return 0;
    State& s = S();
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        STYLESTRUCT ss;
        {
            std::lock_guard<std::mutex> guard(s.m);
            // The lock is taken twice, once to read and once to write, so that it is free while
            // WM_STYLECHANGING runs.
            ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(value);
        // Topmost comes and goes with SetWindowPos only.
        if (index == GWL_EXSTYLE)
            ss.styleNew =
                (ss.styleNew & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (ss.styleOld & WS_EX_TOPMOST);
        // The procedure receives a pointer to `ss` and may alter styleNew; whatever it leaves
        // there is stored. The topmost bit was settled before this message.
        Notify(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        {
            std::lock_guard<std::mutex> guard(s.m);
            (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
        }
        Notify(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return static_cast<LONG>(ss.styleOld);
    }
    // From here on nothing is sent, so one lock covers reading the old value and writing the new.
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
        // The 32-bit form replaces only 4 bytes, so the neighbouring extra bytes stay as they are.
        LONG old, v = static_cast<LONG>(value);
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &v, sizeof v);
        return old;
    }
    switch (index) {
        case GWLP_WNDPROC:
            if (ptr) {
                LONG_PTR old = reinterpret_cast<LONG_PTR>(w->proc);
                w->proc = reinterpret_cast<WNDPROC>(value);
                // The width follows the function used: SetWindowLongPtrW makes it a UTF-16
                // procedure and SetWindowLongPtrA an ANSI one. CallProcHere reads both fields
                // together to decide on conversion.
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
            // For a window that is not a child this index means the owner. Children are refused
            // here; SetParent moves them, as it also has to relink the lists.
            if (ptr && !(w->style & WS_CHILD)) {
                LONG_PTR old = reinterpret_cast<LONG_PTR>(w->owner);
                w->owner = reinterpret_cast<HWND>(value);
                return old;
            }
            break;
        case GWLP_ID: {
            LONG_PTR old = w->id;
            w->id = ptr ? value : static_cast<LONG>(value);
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

// ---- Finding --------------------------------------------------------------------

bool TitleMatches(const Window& w, const std::u16string* folded) {
    // A null title matches anything. The window's text is folded on each call, while the searched
    // title has to arrive folded.
    return !folded || Fold(w.text) == *folded;
}

// Walks one list of siblings in z-order and returns the first match; it does not go down into
// children.
HWND FindIn(HWND parent, HWND after, const ClassKey& cls, const std::u16string* title) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    std::vector<HWND>* list = &s.top;
    if (parent == HWND_MESSAGE) {
        list = &s.messageOnly;
    } else if (parent && parent != s.desktop) {
        WindowPtr p = FindLocked(s, parent);
        if (!p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The pointer into the parent stays good after `p` is gone, since the map also owns the
        // parent and the lock prevents its removal.
        list = &p->children;
    }
    auto it = list->begin();
    if (after) {
        it = std::find(list->begin(), list->end(), after);
        // `after` must be in the list searched; otherwise the search ends with nothing.
        if (it == list->end()) return nullptr;
        ++it;
    }
    for (; it != list->end(); ++it) {
        WindowPtr w = FindLocked(s, *it);
        if (!w) continue;
        // With an invalid key, from a null class name, any class matches. The windows in these
        // lists have a class, so it can be read without a test.
        if (cls.valid && !ClassMatches(*w->cls, cls)) continue;
        if (TitleMatches(*w, title)) return w->hwnd;
    }
    return nullptr;
}

HWND FindWindowCommon(HWND parent, HWND after, const ClassKey& cls, const std::u16string* title) {
    return FindIn(parent, after, cls, title);
}

// Copies the handles out, each parent before its children and siblings in z-order: children A and
// B, where A has A1, give A, A1, B. The caller can then run callbacks without the lock.
std::vector<HWND> Descendants(HWND parent) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    std::vector<HWND> out;
    std::vector<HWND> stack;
    auto pushChildren = [&](const std::vector<HWND>& list) {
        // The stack returns the last entry first, so siblings are pushed from bottom to top.
        for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back(*it);
    };
    WindowPtr p = FindLocked(s, parent);
    if (!p) return out;
    pushChildren(ChildrenLocked(s, *p));
    // For the desktop the walk stops at the top-level windows.
    bool desktop = parent == s.desktop;
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        WindowPtr w = FindLocked(s, h);
        if (!w) continue;
        out.push_back(h);
        if (!desktop) pushChildren(w->children);
    }
    return out;
}

// ---- Position and z-order -------------------------------------------------------

void ReorderLocked(State& s, Window& w, HWND after) {
    std::vector<HWND>& list = SiblingsLocked(s, w);
    // The window is taken out first, so the positions found below are those of the list without it
    // and can be used directly for the insertion.
    Unlink(list, w.hwnd);
    // Compares addresses: only State::top has a topmost band.
    bool topLevel = &list == &s.top;
    size_t at = 0;
    if (!topLevel) {
        if (after == HWND_BOTTOM) {
            at = list.size();
        } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
            auto it = std::find(list.begin(), list.end(), after);
            // An `after` that is not a sibling puts the window on top.
            at = it == list.end() ? 0 : static_cast<size_t>(it - list.begin()) + 1;
        }
        list.insert(list.begin() + static_cast<ptrdiff_t>(at), w.hwnd);
        return;
    }
    if (after == HWND_TOPMOST) {
        w.exStyle |= WS_EX_TOPMOST;
        at = 0;
    } else if (after == HWND_NOTOPMOST) {
        // The bit is changed before the insertion, so the window counts as part of its new band
        // from then on.
        w.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        at = FirstNonTopmostLocked(s);
    } else if (after == HWND_BOTTOM) {
        w.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        // The bottom of the list lies outside the topmost band, so the window must lose its
        // topmost bit or the band would be split.
        at = list.size();
    } else if (after == HWND_TOP) {
        at = (w.exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmostLocked(s);
    } else {
        auto it = std::find(list.begin(), list.end(), after);
        at = it == list.end() ? 0 : static_cast<size_t>(it - list.begin()) + 1;
        // A window stays in its band.
        size_t band = FirstNonTopmostLocked(s);
        // Take T1, T2, A, B, so band is 2. A normal window asked to go behind T1 gets max(1, 2) =
        // 2, just below the band. A topmost window asked to go behind B gets min(4, 2) = 2, the
        // end of the band.
        at = (w.exStyle & WS_EX_TOPMOST) ? std::min(at, band) : std::max(at, band);
    }
    list.insert(list.begin() + static_cast<ptrdiff_t>(at), w.hwnd);
}

// Moves, sizes, reorders, shows and hides in one step: ask the window, apply the change under the
// lock, then report it.
BOOL SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WindowPtr w = Get(h);
    if (!w) return FALSE;
    State& s = S();
    WINDOWPOS pos{h, after, x, y, cx, cy, flags};
    {
        std::lock_guard<std::mutex> guard(s.m);
        // Fills in the present values for the parts that should not change, so the messages always
        // carry a full position and size.
        if (flags & SWP_NOMOVE) {
            pos.x = w->x;
            pos.y = w->y;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = w->cx;
            pos.cy = w->cy;
        }
    }
    // The procedure may edit `pos` through the pointer, so from here on pos.flags counts, not the
    // caller's flags.
    if (!(flags & SWP_NOSENDCHANGING))
        Notify(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    bool showChanged = false;
    {
        std::lock_guard<std::mutex> guard(s.m);
        // The window may have been destroyed while it handled the message.
        if (!w->alive) return FALSE;
        // Unchanged parts are flagged, so the default handling of WM_WINDOWPOSCHANGED sends no
        // WM_MOVE or WM_SIZE for them. The test must come before the fields are overwritten.
        if (pos.x == w->x && pos.y == w->y) pos.flags |= SWP_NOMOVE;
        if (pos.cx == w->cx && pos.cy == w->cy) pos.flags |= SWP_NOSIZE;
        w->x = pos.x;
        w->y = pos.y;
        w->cx = std::max(pos.cx, 0);
        w->cy = std::max(pos.cy, 0);
        if (!(pos.flags & SWP_NOZORDER)) ReorderLocked(s, *w, pos.hwndInsertAfter);
        bool visible = (w->style & WS_VISIBLE) != 0;
        if ((pos.flags & SWP_SHOWWINDOW) && !visible) {
            w->style |= WS_VISIBLE;
            showChanged = true;
        } else if ((pos.flags & SWP_HIDEWINDOW) && visible) {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            showChanged = true;
        }
    }
    // Showing a visible window or hiding a hidden one is no change, so the report does not claim
    // it.
    if (!showChanged) pos.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    Notify(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (showChanged) WindowShown(h, (pos.flags & SWP_SHOWWINDOW) != 0);  // painting hook
    return TRUE;
}

// ---- Sending to windows ---------------------------------------------------------

std::vector<WindowPtr> TopLevelWindows() {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    std::vector<WindowPtr> out;
    for (HWND h : s.top)
        if (WindowPtr w = FindLocked(s, h)) out.push_back(w);
    return out;
}

LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    if (h == HWND_BROADCAST) {
        // A broadcast visits each top-level window in turn and waits for each one; the answers are
        // dropped.
        for (const WindowPtr& w : TopLevelWindows()) CallProc(w, msg, wp, lp, wide);
        return 0;
    }
    WindowPtr w = Get(h);
    if (!w) return 0;
    return CallProc(w, msg, wp, lp, wide);
}

LRESULT SendTimeout(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                    PDWORD_PTR result, bool wide) {
    // Cleared first, so the caller reads 0 after a failure or a broadcast.
    if (result) *result = 0;
    bool hung = (flags & SMTO_ABORTIFHUNG) != 0;
    if (h == HWND_BROADCAST) {
        for (const WindowPtr& w : TopLevelWindows()) {
            LRESULT r;
            // The timeout applies to each window separately: three windows that do not answer
            // within 1000 ms can take 3000 ms in all. Failures are ignored and the broadcast still
            // returns TRUE.
            SendTo(w, msg, wp, lp, wide, timeout, hung, &r);
        }
        return TRUE;
    }
    WindowPtr w = Get(h);
    if (!w) return 0;
    LRESULT r = 0;
    if (!SendTo(w, msg, wp, lp, wide, timeout, hung, &r)) {
        return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(r);
    return TRUE;
}

// Windows of the calling thread are called at once; the others get the call queued on their
// thread, and this function does not wait for them.
BOOL SendNotify(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    std::vector<WindowPtr> targets;
    if (h == HWND_BROADCAST) {
        targets = TopLevelWindows();
    } else {
        WindowPtr w = Get(h);
        if (!w) return FALSE;
        targets.push_back(w);
    }
    for (const WindowPtr& w : targets) {
        if (w->tid == GetCurrentThreadId()) {
            CallProcHere(w, msg, wp, lp, wide);
            continue;
        }
        HWND target = w->hwnd;
        NotifyThread(w->tid, [target, msg, wp, lp, wide] {
            // Only the handle is kept in the queued call, so a window destroyed before the call
            // runs is simply skipped.
            if (WindowPtr tw = Find(target)) CallProcHere(tw, msg, wp, lp, wide);
        });
    }
    return TRUE;
}

BOOL Post(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Without a window the message goes to the calling thread's own queue.
    if (!h) return PostToThread(GetCurrentThreadId(), nullptr, msg, wp, lp);
    if (h == HWND_BROADCAST) {
        // Each window's own thread gets a message addressed to that window. Failures of single
        // posts are not reported.
        for (const WindowPtr& w : TopLevelWindows()) PostToThread(w->tid, w->hwnd, msg, wp, lp);
        return TRUE;
    }
    WindowPtr w = Get(h);
    if (!w) return FALSE;
    if (!w->tid) return TRUE;  // the desktop takes and ignores it
    return PostToThread(w->tid, h, msg, wp, lp);
}

// Gives the same number for the same name during the whole process, whatever its case. The first
// caller of a name reserves the number.
UINT RegisterMessage(std::u16string_view name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    std::u16string key = Fold(name);
    auto it = s.messages.find(key);
    if (it != s.messages.end()) return it->second;
    if (s.nextAtom > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT id = s.nextAtom++;
    // `key` is moved from here, so it must not be used after this line.
    s.messages.emplace(std::move(key), id);
    return id;
}

}  // namespace

// Returns false only when the message's window is not in the table, which includes a null handle.
// Every other path returns true and fills in the result.
bool DispatchToWindow(const MSG& msg, bool wide, LRESULT* result) {
    // A timer with a callback skips the window procedure, and the window is not even looked up.
    if (msg.message == WM_TIMER && msg.lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
        *result = 0;
        return true;
    }
    WindowPtr w = Find(msg.hwnd);
    if (!w) return false;
    *result = w->tid == GetCurrentThreadId()
                  ? CallProcHere(w, msg.message, msg.wParam, msg.lParam, wide)
                  : 0;
    return true;
}

}  // namespace plat::ui

// ---- The internal API ---------------------------------------------------------------

namespace plat {

// Asks each top-level window in turn and keeps every answer. The timeout applies per window,
// windows that hang are given up early, and `answered` tells a real 0 from no answer.
std::vector<BroadcastAnswer> Broadcast(UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
    std::vector<BroadcastAnswer> answers;
    for (const auto& w : ui::TopLevelWindows()) {
        LRESULT r = 0;
        bool ok = ui::SendTo(w, msg, wParam, lParam, true, timeoutMs, true, &r);
        answers.push_back({w->hwnd, r, ok});
    }
    return answers;
}

bool BroadcastDenied(UINT msg, const std::vector<BroadcastAnswer>& answers) {
    for (const BroadcastAnswer& a : answers) {
        // A window that did not answer raises no objection; without this test its 0 would pass for
        // FALSE and refuse a WM_QUERYENDSESSION.
        if (!a.answered) continue;
        if ((msg == WM_POWERBROADCAST || msg == WM_DEVICECHANGE) &&
            a.result == BROADCAST_QUERY_DENY)
            return true;
        if (msg == WM_QUERYENDSESSION && a.result == FALSE) return true;
    }
    return false;
}

// Affects only windows created afterwards, because Create copies the procedure into the window.
BOOL SetClassAnsiProcedure(const WCHAR* className, WNDPROC procA) {
    ui::State& s = ui::S();
    std::lock_guard<std::mutex> guard(s.m);
    auto cls = ui::FindClassLocked(s, ui::KeyW(className));
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    cls->procA = procA;
    return TRUE;
}

size_t WindowCount() {
    ui::State& s = ui::S();
    std::lock_guard<std::mutex> guard(s.m);
    // The desktop is always in the map and is not counted, so a process without windows gives 0.
    return s.windows.size() - 1;
}

}  // namespace plat

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

// FailWith gives the FALSE that the cast turns into atom 0, the sign of failure.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, false));
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, true));
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size field is what tells a caller using another struct layout, so it must match exactly
    // before any other field is read.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA))
        return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, false));
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW))
        return static_cast<ATOM>(FailWith(ERROR_INVALID_PARAMETER));
    return Register(InputOf(*wc, true));
}

// The instance is ignored: names are unique across the whole process, whoever registered them.
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    return Unregister(KeyA(lpClassName));
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    return Unregister(KeyW(lpClassName));
}

namespace {
// One body for both widths. It writes to the caller's struct only at the end, so a failure here
// leaves the rest of the struct alone.
template <class WC>
BOOL ClassInfo(const ClassKey& key, WC* out) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    auto c = FindClassLocked(s, key);
    if (!c) return FailWith(ERROR_CLASS_DOES_NOT_EXIST);
    if (!out) return FailWith(ERROR_NOACCESS);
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
    // Stored before the call because ClassInfo keeps whatever name pointer it finds in the struct.
    // The pointer remains the caller's, and no text is copied.
    if (lpWndClass) lpWndClass->lpszClassName = lpClassName;
    return ClassInfo(KeyA(lpClassName), lpWndClass);
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
    if (lpWndClass) lpWndClass->lpszClassName = lpClassName;
    return ClassInfo(KeyW(lpClassName), lpWndClass);
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    WindowPtr w = Get(hWnd);
    // cls is tested because the desktop has none; its class name comes back as 0 characters.
    if (!w || !w->cls || !lpClassName || nMaxCount <= 0) return 0;
    std::string a = WideToAnsi(w->cls->name);
    // One place is left for the terminator: a buffer of 4 and the name "Button" give "But" and the
    // result 3. A buffer of 1 gets only the terminator.
    size_t n = std::min<size_t>(a.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(a.data(), n, lpClassName);
    lpClassName[n] = '\0';
    return static_cast<int>(n);
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    WindowPtr w = Get(hWnd);
    if (!w || !w->cls || !lpClassName || nMaxCount <= 0) return 0;
    size_t n = std::min<size_t>(w->cls->name.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(w->cls->name.data(), n, lpClassName);
    lpClassName[n] = u'\0';
    return static_cast<int>(n);
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    // The values follow the field order of CreateInput. The key serves the look-up, while the raw
    // name is passed as well so that the procedure sees what the caller gave.
    return Create({dwExStyle, KeyA(lpClassName), lpClassName, lpWindowName, dwStyle, X, Y, nWidth,
                   nHeight, hWndParent, hMenu, hInstance, lpParam, false});
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                            HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    return Create({dwExStyle, KeyW(lpClassName), lpClassName, lpWindowName, dwStyle, X, Y, nWidth,
                   nHeight, hWndParent, hMenu, hInstance, lpParam, true});
}

BOOL WINAPI DestroyWindow(HWND hWnd) { return Destroy(hWnd); }

// A snapshot answer: another thread may destroy its window right after this returns.
BOOL WINAPI IsWindow(HWND hWnd) { return Find(hWnd) ? TRUE : FALSE; }

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return DefProc(hWnd, Msg, wParam, lParam, false);
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return DefProc(hWnd, Msg, wParam, lParam, true);
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam) {
    // Runs at once on the calling thread; a null procedure gives 0.
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    // Goes through the window procedure rather than writing the text, so a control can react. The
    // text is stored when the message reaches the default handling.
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
    return w->text;
}
}  // namespace

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    WindowPtr w = Get(hWnd);
    if (!w || !lpString || nMaxCount <= 0) return 0;
    // A window of the calling thread is asked by message, so its procedure can supply its own
    // text.
    if (w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString), false));
    // For another thread's window the stored text is used, which cannot block on a busy thread but
    // may differ from what its procedure would answer.
    std::string a = WideToAnsi(StoredText(w));
    size_t n = std::min<size_t>(a.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(a.data(), n, lpString);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    WindowPtr w = Get(hWnd);
    if (!w || !lpString || nMaxCount <= 0) return 0;
    if (w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString), true));
    std::u16string t = StoredText(w);
    size_t n = std::min<size_t>(t.size(), static_cast<size_t>(nMaxCount) - 1);
    std::copy_n(t.data(), n, lpString);
    lpString[n] = u'\0';
    return static_cast<int>(n);
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
    WindowPtr w = Get(hWnd);
    if (!w) return 0;
    // The same split as in GetWindowTextA: ask an own window, read the stored text of any other.
    // The result counts bytes here and UTF-16 units in the W function.
    if (w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXTLENGTH, 0, 0, false));
    return static_cast<int>(WideToAnsi(StoredText(w)).size());
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
    WindowPtr w = Get(hWnd);
    if (!w) return 0;
    if (w->tid == GetCurrentThreadId())
        return static_cast<int>(CallProc(w, WM_GETTEXTLENGTH, 0, 0, true));
    return static_cast<int>(StoredText(w).size());
}

HWND WINAPI GetParent(HWND hWnd) {
    WindowPtr w = Get(hWnd);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // WS_CHILD decides first. A window with neither WS_CHILD nor WS_POPUP gives null, even if it
    // has an owner.
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

// Relinks a window under a new parent, on top of its new siblings, and returns the old parent, or
// the desktop for a window that had none. Its style and its stored x and y stay, so the same
// offset now counts from the new parent.
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    WindowPtr w = Get(hWndChild);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr np;
    bool messageOnly = hWndNewParent == HWND_MESSAGE;
    if (hWndNewParent && !messageOnly && hWndNewParent != s.desktop) {
        np = FindLocked(s, hWndNewParent);
        if (!np) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // A window placed below itself would form a loop, and every walk up the parent links would
        // then never end.
        if (np == w || IsDescendantLocked(s, hWndChild, hWndNewParent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND old = w->parent ? w->parent : s.desktop;
    // Must come before the two assignments below, because they decide which list SiblingsLocked
    // returns.
    Unlink(SiblingsLocked(s, *w), hWndChild);
    w->parent = np ? np->hwnd : nullptr;
    w->messageOnly = messageOnly;
    if (np)
        np->children.insert(np->children.begin(), hWndChild);
    else if (messageOnly)
        s.messageOnly.insert(s.messageOnly.begin(), hWndChild);
    else
        s.top.insert(
            s.top.begin() +
                static_cast<ptrdiff_t>((w->exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmostLocked(s)),
            hWndChild);
    return old;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    WindowPtr w = Get(hWnd);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // These three commands have numbers above GW_HWNDPREV, so they are answered before the range
    // check that rejects unknown ones.
    if (uCmd == GW_CHILD) {
        auto& list = ChildrenLocked(s, *w);
        return list.empty() ? nullptr : list.front();
    }
    if (uCmd == GW_OWNER) return w->owner;
    if (uCmd == GW_ENABLEDPOPUP) return nullptr;
    if (uCmd > GW_HWNDPREV) {
        SetLastError(ERROR_INVALID_GW_COMMAND);
        return nullptr;
    }
    // The desktop has no siblings: first and last are the desktop itself, next and previous are
    // null.
    if (hWnd == s.desktop) return uCmd <= GW_HWNDLAST ? hWnd : nullptr;
    auto& list = SiblingsLocked(s, *w);
    auto it = std::find(list.begin(), list.end(), hWnd);
    // Also guards front and back below against an empty list.
    if (it == list.end()) return nullptr;
    switch (uCmd) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            return std::next(it) == list.end() ? nullptr : *std::next(it);
        default:
            return it == list.begin() ? nullptr : *std::prev(it);
    }
}

HWND WINAPI GetTopWindow(HWND hWnd) {
    // Null means the desktop, so the result is the highest top-level window.
    if (!hWnd) hWnd = S().desktop;
    return GetWindow(hWnd, GW_CHILD);
}

HWND WINAPI GetDesktopWindow(void) { return S().desktop; }

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowPtr w = Get(hDlg);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Direct children only, from the top of the z-order, so the higher of two controls with the
    // same id is found.
    for (HWND c : w->children) {
        WindowPtr cw = FindLocked(s, c);
        if (cw && static_cast<int>(cw->id) == nIDDlgItem) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    WindowPtr w = Get(hWnd);
    if (!w) return 0;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Only a child's id is reported; for other windows the result is 0.
    return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr w = FindLocked(s, hWnd);
    // Stricter than IsDescendantLocked: each window on the way up must have WS_CHILD, so a popup
    // ends the walk.
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == hWndParent) return TRUE;
        w = FindLocked(s, w->parent);
    }
    return FALSE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    if (!lpRect) return FailWith(ERROR_NOACCESS);
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    LONG x = w->x, y = w->y;
    // Stored positions are relative to the parent, so the screen position is the sum up the chain.
    // A child at 10,20 sized 100 by 50, in a parent at 200,100, gives 210,120 to 310,170.
    for (WindowPtr p = FindLocked(s, w->parent); p; p = FindLocked(s, p->parent)) {
        x += p->x;
        y += p->y;
    }
    *lpRect = RECT{x, y, x + w->cx, y + w->cy};
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    if (!lpRect) return FailWith(ERROR_NOACCESS);
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    *lpRect = RECT{0, 0, w->cx, w->cy};
    return TRUE;
}

namespace {

// Where a window's client area starts on the screen (the desktop and null: the
// screen itself). Null when the window does not exist.
bool ClientOrigin(HWND h, POINT* origin) {
    *origin = POINT{0, 0};
    // Null is answered before Get, which would otherwise treat it as a bad handle.
    if (!h) return true;
    WindowPtr w = Get(h);
    if (!w) return false;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    if (h == s.desktop) return true;
    // No border or title is kept, so the client area starts at the window's own corner and the sum
    // matches that of GetWindowRect.
    LONG x = w->x, y = w->y;
    for (WindowPtr p = FindLocked(s, w->parent); p; p = FindLocked(s, p->parent)) {
        x += p->x;
        y += p->y;
    }
    *origin = POINT{x, y};
    return true;
}

}  // namespace

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    POINT origin;
    // ClientOrigin accepts null as the screen, so these two functions have to refuse it
    // themselves.
    if (!hWnd) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (!ClientOrigin(hWnd, &origin)) return FALSE;
    if (!lpPoint) return FailWith(ERROR_NOACCESS);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    POINT origin;
    if (!hWnd) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (!ClientOrigin(hWnd, &origin)) return FALSE;
    if (!lpPoint) return FailWith(ERROR_NOACCESS);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    POINT from, to;
    if (!ClientOrigin(hWndFrom, &from) || !ClientOrigin(hWndTo, &to)) return 0;
    // The shift between the two origins: from a window at 100,50 to one at 30,20 it is 70,30, so
    // the point 5,5 becomes 75,35.
    LONG dx = from.x - to.x, dy = from.y - to.y;
    if (cPoints && !lpPoints) {
        FailWith(ERROR_NOACCESS);
        return 0;
    }
    for (UINT i = 0; i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The shift is packed as two 16-bit halves, x in the low one. Two windows with the same origin
    // give 0, the same value as a failure.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// ---- window properties ---------------------------------------------------------------

namespace {

// A property's name: a text (found without regard to case) or an atom, which is
// the same property as its "#n" text.
bool PropKey(const ClassKey& k, std::u16string* key) {
    if (!k.valid) return false;
    if (k.atom) {
        // Atom 49152 becomes "#49152", so a property set by atom is also found by that text.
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
    // A null name has no key and is refused, so no property is stored under an empty name by
    // mistake.
    if (!PropKey(k, &key)) return FailWith(ERROR_INVALID_PARAMETER);
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Replaces an earlier value of the same name. Only the handle is kept; nothing here frees what
    // it stands for.
    w->props[key] = data;
    return TRUE;
}

HANDLE GetPropCommon(HWND h, const ClassKey& k, bool remove) {
    WindowPtr w = Get(h);
    std::u16string key;
    if (!w || !PropKey(k, &key)) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    auto it = w->props.find(key);
    if (it == w->props.end()) return nullptr;
    HANDLE data = it->second;
    // The value was copied above, so RemoveProp can still return it. A missing property and one
    // stored as null both give null.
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

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    // SWP_NOZORDER makes the null `after` irrelevant; without it null would mean HWND_TOP and
    // raise the window. The repaint flag is not used.
    return SetPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
    return SetPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
}

// Tells the window first, then changes its style bits, then calls the painting hook. The result is
// whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    // SW_HIDE and SW_FORCEMINIMIZE are the lowest and highest commands.
    if (nCmdShow < SW_HIDE || nCmdShow > SW_FORCEMINIMIZE) return FailWith(ERROR_INVALID_PARAMETER);
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    State& s = S();
    bool was;
    {
        std::lock_guard<std::mutex> guard(s.m);
        was = (w->style & WS_VISIBLE) != 0;
    }
    bool show = nCmdShow != SW_HIDE;
    if (show != was) Notify(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    {
        std::lock_guard<std::mutex> guard(s.m);
        // Minimized and maximized exclude each other, so both bits are cleared before one is set.
        // Only the style changes; the stored size stays.
        constexpr DWORD kState = WS_MINIMIZE | WS_MAXIMIZE;
        switch (nCmdShow) {
            case SW_HIDE:
                w->style &= ~static_cast<DWORD>(WS_VISIBLE);
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
            case SW_FORCEMINIMIZE:
                w->style = (w->style & ~kState) | WS_MINIMIZE | WS_VISIBLE;
                break;
            case SW_SHOWMAXIMIZED:
                w->style = (w->style & ~kState) | WS_MAXIMIZE | WS_VISIBLE;
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
            case SW_SHOWDEFAULT:
                w->style = (w->style & ~kState) | WS_VISIBLE;
                break;
            default:
                // The remaining commands only make the window visible and leave a minimized or
                // maximized state in place.
                w->style |= WS_VISIBLE;
                break;
        }
    }
    if (show != was) plat::ui::WindowShown(hWnd, show);  // painting hook
    return was ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr w = FindLocked(s, hWnd);
    if (!w) return FALSE;
    // A window counts as visible only if it and every parent above it have WS_VISIBLE, so hiding a
    // parent hides its children without touching their bits.
    for (; w; w = FindLocked(s, w->parent))
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    // Find comes first so that an unknown handle gives FALSE without setting an error, which
    // GetWindowLongW would do.
    return w && (GetWindowLongW(hWnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    return w && (GetWindowLongW(hWnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    State& s = S();
    bool wasDisabled;
    bool enable = bEnable != FALSE;
    HWND lostFocus = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.m);
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // No change means no message. wasDisabled is the opposite of the enabled state, hence the
        // negation.
        if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
        if (enable) {
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        } else {
            w->style |= WS_DISABLED;
            auto f = s.focus.find(w->tid);
            // A disabled window must not keep the focus, nor may a window inside it.
            if (f != s.focus.end() && (f->second == hWnd || IsDescendantLocked(s, hWnd, f->second)))
                lostFocus = f->second;
        }
    }
    // SetFocus takes the lock and sends messages, so it has to wait until the lock is free. It
    // works on the calling thread's focus, hence the test of the thread.
    if (lostFocus && w->tid == GetCurrentThreadId()) SetFocus(nullptr);
    Notify(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // Returns the state before the call, TRUE for disabled, rather than success.
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    return w && !(GetWindowLongW(hWnd, GWL_STYLE) & WS_DISABLED) ? TRUE : FALSE;
}

// Reading does not depend on the width of texts, so the A and W functions are the same; only the
// setters pass the width on.
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
    return static_cast<LONG>(GetLong(hWnd, nIndex, false));
}
LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
    return static_cast<LONG>(GetLong(hWnd, nIndex, false));
}
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    // The width matters for a new window procedure, and SetLong offers that index only to the
    // pointer-sized functions.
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

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    // Null for both windows means a search of all top-level windows from the top.
    return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass,
                          LPCSTR lpszWindow) {
    // The title text is folded once here, before the search. A null pointer and an empty text
    // differ: null matches any title, empty only windows without text.
    std::u16string title = lpszWindow ? Fold(AnsiToWide(lpszWindow)) : std::u16string();
    return FindWindowCommon(hWndParent, hWndChildAfter, KeyA(lpszClass),
                            lpszWindow ? &title : nullptr);
}

HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass,
                          LPCWSTR lpszWindow) {
    std::u16string title = lpszWindow ? Fold(WideView(lpszWindow)) : std::u16string();
    return FindWindowCommon(hWndParent, hWndChildAfter, KeyW(lpszClass),
                            lpszWindow ? &title : nullptr);
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FailWith(ERROR_INVALID_PARAMETER);
    for (const WindowPtr& w : TopLevelWindows())
        if (IsWindow(w->hwnd) && !lpEnumFunc(w->hwnd, lParam)) return FALSE;
    return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    // A null parent means all top-level windows.
    if (!hWndParent) return EnumWindows(lpEnumFunc, lParam);
    if (!lpEnumFunc) return FailWith(ERROR_INVALID_PARAMETER);
    // Descendants finishes and releases the lock before the first callback runs.
    for (HWND h : Descendants(hWndParent))
        if (IsWindow(h) && !lpEnumFunc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
    if (!lpfn) return FailWith(ERROR_INVALID_PARAMETER);
    bool any = false;
    for (const WindowPtr& w : TopLevelWindows()) {
        if (w->tid != dwThreadId || !IsWindow(w->hwnd)) continue;
        // The result is FALSE both when a callback stops the walk and when the thread has no
        // top-level windows.
        any = true;
        if (!lpfn(w->hwnd, lParam)) return FALSE;
    }
    return any ? TRUE : FALSE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    WindowPtr w = Get(hWnd);
    if (!w) return 0;
    // The process id is optional, and every window in the table belongs to this process. The
    // desktop's thread id is 0, the same as the result for a bad handle.
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return w->tid;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // The foreground is always a root window, so a child handle raises the window that contains
    // it.
    HWND root = RootLocked(s, hWnd);
    WindowPtr r = FindLocked(s, root);
    // Message-only windows and the desktop cannot come to the front.
    if (!r || r->messageOnly || root == s.desktop) return FALSE;
    s.foreground = root;
    // HWND_TOP raises the window within its own band, so topmost windows stay above it. No message
    // is sent for the change.
    ReorderLocked(s, *r, HWND_TOP);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    return s.foreground;
}

HWND WINAPI GetActiveWindow(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr w = FindLocked(s, s.foreground);
    // Only the thread that owns the foreground window sees it as active; other threads get null.
    return w && w->tid == GetCurrentThreadId() ? w->hwnd : nullptr;
}

// Focus is kept per thread and can only go to a window of the calling thread. The old window is
// told first, then the entry changes, then the new window is told.
HWND WINAPI SetFocus(HWND hWnd) {
    State& s = S();
    DWORD me = GetCurrentThreadId();
    WindowPtr w;
    HWND old;
    {
        std::lock_guard<std::mutex> guard(s.m);
        if (hWnd) {
            w = FindLocked(s, hWnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            if (w->tid != me) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        auto f = s.focus.find(me);
        old = f == s.focus.end() ? nullptr : f->second;
    }
    // No messages are sent if the focus does not move, which includes clearing it when nothing had
    // it.
    if (old == hWnd) return old;
    if (WindowPtr ow = Find(old)) Notify(ow, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    {
        std::lock_guard<std::mutex> guard(s.m);
        // WM_KILLFOCUS ran without the lock and may have destroyed the new window, so `alive` is
        // checked again before it is recorded.
        if (w && w->alive)
            s.focus[me] = hWnd;
        else
            s.focus.erase(me);
    }
    if (w) Notify(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND WINAPI GetFocus(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    auto f = s.focus.find(GetCurrentThreadId());
    return f == s.focus.end() ? nullptr : f->second;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR lpString) {
    // FailWith supplies the 0 that stands for failure, since message numbers start at 0xC000.
    if (!lpString) return static_cast<UINT>(FailWith(ERROR_INVALID_PARAMETER));
    return RegisterMessage(AnsiToWide(lpString));
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString) return static_cast<UINT>(FailWith(ERROR_INVALID_PARAMETER));
    return RegisterMessage(WideView(lpString));
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Send(hWnd, Msg, wParam, lParam, false);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Send(hWnd, Msg, wParam, lParam, true);
}

LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                   UINT uTimeout, PDWORD_PTR lpdwResult) {
    return SendTimeout(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, lpdwResult, false);
}

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                   UINT uTimeout, PDWORD_PTR lpdwResult) {
    return SendTimeout(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, lpdwResult, true);
}

BOOL WINAPI SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendNotify(hWnd, Msg, wParam, lParam, false);
}

BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendNotify(hWnd, Msg, wParam, lParam, true);
}

BOOL WINAPI InSendMessage(void) { return HandlingSentCall() ? TRUE : FALSE; }

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Post(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Post(hWnd, Msg, wParam, lParam);
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    auto proc = reinterpret_cast<LPARAM>(lpTimerFunc);
    if (!hWnd) {
        // A timer without a window belongs to the thread, which may have no queue yet.
        EnsureThreadQueue();
        return SetQueueTimer(GetCurrentThreadId(), nullptr, nIDEvent, uElapse, proc);
    }
    WindowPtr w = Get(hWnd);
    if (!w) return 0;
    // A timer can be set only by the window's own thread.
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    UINT_PTR id = SetQueueTimer(w->tid, hWnd, nIDEvent, uElapse, proc);
    // The result is never 0 at this point, so for a timer with a window 0 comes only from the
    // checks above.
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    DWORD tid = GetCurrentThreadId();
    if (hWnd) {
        WindowPtr w = Get(hWnd);
        if (!w) return FALSE;
        // The timer lives in the queue of the window's thread, so that id is used instead of the
        // caller's.
        tid = w->tid;
    }
    return KillQueueTimer(tid, hWnd, uIDEvent) ? TRUE : FALSE;
}
