// What the common controls share: per-window state found by handle, the
// notifications to the parent, texts in either width, class registration.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "commctrl.h"

namespace plat::cc {

// The state of every window of one control class. Messages reach a control on
// its own thread; the describers read it from any thread, so each state has its
// own lock, never held while a notification is out.
template <class T>
class StateTable {
public:
    std::shared_ptr<T> Get(HWND h) {
        std::lock_guard<std::mutex> guard(m_);
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> Create(HWND h) {
        auto state = std::make_shared<T>();
        std::lock_guard<std::mutex> guard(m_);
        map_[h] = state;
        return state;
    }
    void Remove(HWND h) {
        std::lock_guard<std::mutex> guard(m_);
        map_.erase(h);
    }

private:
    std::mutex m_;
    std::unordered_map<HWND, std::shared_ptr<T>> map_;
};

// Registers a built-in class (wide procedure, no instance).
void RegisterControlClass(const char16_t* name, WNDPROC proc);

// The window a control notifies: its parent at creation (the owner of a popup).
HWND NotifyTarget(const CREATESTRUCTW* cs);

// Fills the header and sends WM_NOTIFY; a null target gives 0.
LRESULT SendNotify(HWND control, HWND target, UINT code, NMHDR* header);
// WM_COMMAND with the control's id and the code.
void SendCommand(HWND control, HWND target, WORD code);
// Whether the target wants UTF-16 notifications (WM_NOTIFYFORMAT).
bool QueryUnicode(HWND control, HWND target);

// A text given in a message (null: empty).
std::u16string TextIn(const void* text, bool wide);
// Copies a text into a caller's buffer of `size` characters, cut to fit and
// terminated. Returns the characters copied.
int TextOut(std::u16string_view text, void* buffer, int size, bool wide);

// Case-insensitive comparison for sorting, as lstrcmpi would for these texts.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

// Depth of a child window below its top-level ancestor, for describers that
// write lines of their own beneath their window's line.
int RenderDepth(HWND h);

}  // namespace plat::cc
