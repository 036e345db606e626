// What the message queue and the window layer ask of painting: WM_PAINT for a
// thread's windows that need it, the default handling of the painting messages,
// and what happens to a window's update region when it is shown or destroyed.
#pragma once

#include "win32/messages.h"

namespace plat::ui {

// A WM_PAINT for one of the calling thread's windows that has an update region and
// matches the filter (GetMessage's hWnd and range); false when none. The message
// stays until the window is validated, as on Windows. Called with the queue's lock
// held: takes only the painting lock.
bool TakePaintMessage(HWND filter, UINT first, UINT last, MSG* out);
// DefWindowProc's WM_PAINT, WM_ERASEBKGND and WM_CTLCOLOR*: true when msg is one of
// them (*result is then the answer).
bool DefPaintMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// A window was shown (it and its children need painting) or hidden.
void WindowShown(HWND hwnd, bool visible);
// A window is gone: its update region and records go.
void WindowGone(HWND hwnd);

}  // namespace plat::ui
