// The notification area as tests and the demo see it: every Shell_NotifyIcon
// call of this process, the icons shown on the machine (kept in the root, so
// another process sees them), clicks delivered to an icon's window, and the
// "Notification area" section of the desktop rendering.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/types.h"

namespace plat {

// The forms of NOTIFYICONDATA, by the size the caller gave.
enum class NotifyIconForm {
    kFirst32,  // the first form of a 32-bit caller (88 / 152 bytes)
    kFirst,    // NOTIFYICONDATA{A,W}_V1_SIZE
    kV2,
    kV3,
    kCurrent,  // sizeof(NOTIFYICONDATA{A,W})
    kUnknown,
};

struct TrayIcon {
    DWORD pid = 0;  // the process that added it
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;  // 0 without NIF_MESSAGE
    HICON icon = nullptr;
    std::string iconText;  // how the icon is described (see SetTrayIconDescriber)
    std::u16string tip;
    DWORD state = 0;   // NIS_*
    UINT version = 0;  // NIM_SETVERSION's
    bool balloon = false;
    std::u16string balloonTitle;
    std::u16string balloonText;
    DWORD balloonFlags = 0;  // NIIF_*
    UINT balloonTimeout = 0;
};

struct TrayCall {
    DWORD message;  // NIM_*
    bool wide;
    DWORD cbSize;
    NotifyIconForm form;
    HWND hwnd;
    UINT id;
    UINT flags;  // NIF_*
    UINT callbackMessage;
    HICON icon;
    std::u16string tip;  // as the form bounds it
    BOOL result;
};

// This process's calls, in order, since the last reset.
PLATFORM_API std::vector<TrayCall> TrayCalls();
// The icons this process shows, in the order they were added.
PLATFORM_API std::vector<TrayIcon> TrayIcons();
// Every living process's icons on this machine, as the root's file says.
PLATFORM_API std::vector<TrayIcon> MachineTrayIcons();
// The file that holds them ("<root>/shell/tray.txt").
PLATFORM_API std::string TrayFilePath();

// Delivers a mouse message (WM_LBUTTONDOWN, WM_RBUTTONUP, ...) to an icon of this
// process as the shell does: the callback message is posted to the icon's window
// with wParam = the icon's id and lParam = the mouse message; after
// NIM_SETVERSION 4, wParam = the cursor position (x, y) and lParam =
// MAKELPARAM(mouse message, id). From version 3 on, WM_RBUTTONUP is followed by
// WM_CONTEXTMENU and WM_LBUTTONUP by NIN_SELECT. FALSE when there is no such icon,
// when it has no callback message, or when its window is gone (the icon is then
// removed).
PLATFORM_API BOOL RaiseTrayClick(HWND hwnd, UINT id, UINT mouseMessage);
// The same for the index-th icon of TrayIcons().
PLATFORM_API BOOL RaiseTrayClickAt(size_t index, UINT mouseMessage);

// The rendering section's text: one line per icon of the machine,
//   [<id>] "<tip>" icon=<description>[ hidden]
// and for a balloon a second line
//   balloon <info|warning|error|user|none> "<title>": "<text>"
PLATFORM_API std::string RenderTray();

// How icons are described in the rendering and the root's file; by default the
// handle in hex ("0x1a2b"). The GDI part may plug in its own description.
PLATFORM_API void SetTrayIconDescriber(std::function<std::string(HICON)> describer);

// Reset hook for tests: forgets the calls, removes this process's icons.
PLATFORM_API void ResetTray();

}  // namespace plat
