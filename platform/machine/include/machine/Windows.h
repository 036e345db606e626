// The windows as tests and the demo drive them from outside: system broadcasts
// (device changes, power, settings, display, end of session), the requests of
// other processes to bring a window forward, and a count of the living windows
// for leak checks.
#pragma once

#include <vector>

#include "win32/types.h"
#include "win32/windows_ui.h"

namespace plat {

struct BroadcastAnswer {
    HWND hwnd;
    LRESULT result;
    bool answered;  // false: the window's thread timed out or was hung
};

// Sends msg to every top-level window of this process (not to message-only ones),
// in z-order, each with SendMessageTimeout(SMTO_ABORTIFHUNG, timeoutMs), and
// returns the answers. Any thread may call it.
PLATFORM_API std::vector<BroadcastAnswer> Broadcast(UINT msg, WPARAM wParam, LPARAM lParam,
                                                    DWORD timeoutMs = 5000);
// Whether the answers refuse a query: BROADCAST_QUERY_DENY to WM_POWERBROADCAST or
// WM_DEVICECHANGE, FALSE to WM_QUERYENDSESSION. Other messages are never refused.
PLATFORM_API bool BroadcastDenied(UINT msg, const std::vector<BroadcastAnswer>& answers);

// Gives a registered class a second procedure for windows made by
// CreateWindowExA (the layer's controls, which Windows makes in the creator's
// width). FALSE with ERROR_CLASS_DOES_NOT_EXIST for an unknown class.
PLATFORM_API BOOL SetClassAnsiProcedure(const WCHAR* className, WNDPROC procA);
// That second procedure (null when the class has none), for a class that builds on
// a control of the layer in both widths.
PLATFORM_API WNDPROC GetClassAnsiProcedure(const WCHAR* className);

// How many times the root's other processes have called SetForegroundWindow on
// this top-level window (0 for a window they cannot see). Any process of the root
// may ask, the window's own included, to learn that it was called to the front.
PLATFORM_API unsigned ForegroundRequests(HWND hWnd);

// Number of windows of this process (the desktop not counted).
PLATFORM_API size_t WindowCount();

}  // namespace plat
