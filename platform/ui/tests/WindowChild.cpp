// The other process of the cross-process window tests. It runs in the machine
// root it inherits, makes one titled top-level window on its first thread and
// signals the named event once the window exists. A top-level "Static" control
// titled "<title> Static" goes with it.
//
//   serve <title> <event>   runs a message loop until the window is closed, then
//                           exits with 5. The window answers:
//                             kAdd (sent): wParam + lParam
//                             kNote (posted): takes "Posted <wParam>" as its title,
//                               then signals the event
//                             kAskBack (sent): sends kDouble (lParam) to the window
//                               wParam names and answers its answer + 1
//                             kHang (sent): never answers
//                             kAskForward (sent): how many times other processes
//                               called it to the foreground
//   vanish <title> <event>  once the event "<event>-go" is signalled, dies at once
//                           without destroying its window (exit 3)
//   leave <title> <event>   the same, but ends normally (exit 4)
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <windows.h>

#include "machine/Windows.h"

namespace {

constexpr UINT kAdd = WM_APP + 1;
constexpr UINT kNote = WM_APP + 2;
constexpr UINT kAskBack = WM_APP + 3;
constexpr UINT kDouble = WM_APP + 4;
constexpr UINT kHang = WM_APP + 5;
constexpr UINT kAskForward = WM_APP + 6;

HANDLE gEvent = nullptr;

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case kAdd:
            return static_cast<LRESULT>(wp) + lp;
        case kNote: {
            std::string title = "Posted " + std::to_string(wp);
            SetWindowTextA(h, title.c_str());
            SetEvent(gEvent);
            return 0;
        }
        case kAskBack:
            return SendMessageA(reinterpret_cast<HWND>(wp), kDouble, static_cast<WPARAM>(lp), 0) +
                   1;
        case kHang:
            for (;;) pause();
        case kAskForward:
            return static_cast<LRESULT>(plat::ForegroundRequests(h));
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 100;
    std::string mode = argv[1];
    gEvent = OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, argv[3]);
    if (!gEvent) return 101;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "CrossProcessChild";
    if (!RegisterClassA(&wc)) return 102;
    HWND h = CreateWindowExA(0, "CrossProcessChild", argv[2], WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
    if (!h) return 103;
    // A control of the layer's as a top-level window of its own.
    std::string staticTitle = std::string(argv[2]) + " Static";
    if (!CreateWindowExA(0, "Static", staticTitle.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                         nullptr, nullptr))
        return 106;
    SetEvent(gEvent);
    if (mode == "vanish" || mode == "leave") {
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, (std::string(argv[3]) + "-go").c_str());
        if (!go || WaitForSingleObject(go, INFINITE) != WAIT_OBJECT_0) return 105;
        if (mode == "vanish") _exit(3);
        exit(4);
    }
    if (mode != "serve") return 104;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 5;
}
