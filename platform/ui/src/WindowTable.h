// The process's table of windows and classes, which the window layer's files share.
// One lock guards it and is never held while a window procedure runs: every
// message goes out after the table's state is settled, so procedures may call
// back into any function of the layer.
//
// A window procedure always runs on the window's thread: messages to another
// thread's window travel as calls through its queue (plat::SendToThread).
// Private to the platform library.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win32/windows_ui.h"

namespace plat::ui {

struct WndClass {
    std::u16string name;
    std::u16string folded;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    // The layer's own classes (controls) answer an ANSI creator with a procedure
    // of its width, as Windows gives system classes' windows the creator's width.
    WNDPROC procA = nullptr;
    bool wide = false;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;
    // The layer's own controls, whose messages above WM_USER carry pointers (those
    // with procA too).
    bool layerMessages = false;
};

// The most replaced procedures a window remembers; a subclass chain is short.
inline constexpr size_t kMaxReplacedProcs = 32;

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    bool wide = false;
    // Procedures that subclassing replaced, with their widths, so that a call
    // passed on to one of them (CallWindowProc) reaches it in its own width.
    std::vector<std::pair<WNDPROC, bool>> replacedProcs;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD tid = 0;
    HWND parent = nullptr;  // null: top-level (or message-only)
    HWND owner = nullptr;
    bool messageOnly = false;
    std::vector<HWND> children;  // z-order, top first
    std::u16string text;
    LONG x = 0, y = 0, cx = 0, cy = 0;  // relative to the parent's client area
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::map<std::u16string, HANDLE> props;  // by folded name, atoms as "#n"
    bool destroying = false;
    bool alive = true;
    bool listed = false;         // in the root's table of top-level windows (WindowDirectory.h)
    bool layerMessages = false;  // a dialog of the layer's with such messages (property sheets)
};

using WindowPtr = std::shared_ptr<Window>;

struct State {
    std::mutex m;
    std::unordered_map<HWND, WindowPtr> windows;
    std::vector<HWND> top;          // top-level windows, topmost band first
    std::vector<HWND> messageOnly;  // children of HWND_MESSAGE
    std::vector<std::shared_ptr<WndClass>> classes;
    std::map<std::u16string, UINT> messages;  // folded name -> number
    UINT nextAtom = 0xC000;
    uintptr_t nextHandle = 0x10000;
    HWND desktop = nullptr;
    HWND foreground = nullptr;
    std::unordered_map<DWORD, HWND> focus;
};

// The table, made with the desktop window on first use and never destroyed.
State& S();

// ---- Names of classes (and of properties) ----------------------------------------

std::u16string Fold(std::u16string_view text);
bool IsAtom(const void* p);

// A class named by text or by atom.
struct ClassKey {
    ATOM atom = 0;
    std::u16string folded;
    bool valid = false;
};

ClassKey KeyW(LPCWSTR name);
ClassKey KeyA(LPCSTR name);
bool ClassMatches(const WndClass& c, const ClassKey& k);
// Lock held.
std::shared_ptr<WndClass> FindClassLocked(State& s, const ClassKey& k);

// ---- The window tree (the ...Locked functions with the lock held) ------------------

WindowPtr FindLocked(State& s, HWND h);
WindowPtr Find(HWND h);
// The window, or null with ERROR_INVALID_WINDOW_HANDLE.
WindowPtr Get(HWND h);
// The list a window's z-order lives in.
std::vector<HWND>& SiblingsLocked(State& s, const Window& w);
// The list of a window's children, the desktop's being the top-level windows.
std::vector<HWND>& ChildrenLocked(State& s, Window& w);
// Index of the first top-level window outside the topmost band.
size_t FirstNonTopmostLocked(State& s);
void Unlink(std::vector<HWND>& list, HWND h);
HWND RootLocked(State& s, HWND h);
bool IsDescendantLocked(State& s, HWND ancestor, HWND h);
// Moves the window in its siblings' z-order after `after` (or HWND_TOP, ...), the
// topmost band kept (WindowPlacement.cpp).
void ReorderLocked(State& s, Window& w, HWND after);
// The top-level windows, topmost first.
std::vector<WindowPtr> TopLevelWindows();

// ---- Calling window procedures ----------------------------------------------------

// Runs the window's procedure on the calling thread (WindowProcedures.cpp).
LRESULT CallProcHere(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool callerWide);
// Sends to the window on its thread. false when the owner thread could not answer
// (WindowMessages.cpp, as the next two).
bool SendTo(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool wide, DWORD timeoutMs,
            bool abortIfHung, LRESULT* result);
LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool callerWide);
// Sends without a sender's width mattering (no texts).
LRESULT Notify(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp);

// Marks a class, or one window, as the layer's own, whose messages above WM_USER
// carry pointers and so never come from another process (WindowClasses.cpp).
void MarkLayerClass(LPCWSTR name);
void MarkLayerWindow(HWND h);
// Whether a window takes messages above WM_USER that carry pointers. Lock held.
bool TakesLayerMessagesLocked(const Window& w);

// DestroyWindow (WindowLifetime.cpp).
BOOL Destroy(HWND h);

}  // namespace plat::ui
