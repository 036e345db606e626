// The other process of the process-list tests. It runs in the machine root it
// inherits and signals the named event once it is ready.
//
//   obey <event> <title>      one top-level window; WM_CLOSE and the request to end
//                             (WM_USER + 666) end the program with 0 and 66
//   ignore <event> <title>    one top-level window that ignores both
//   hidden <event>            no window; runs until it is killed
#include <string>

#include <windows.h>

namespace {

constexpr UINT kEndRequest = WM_USER + 666;
bool gObey = false;

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE || msg == kEndRequest) {
        if (gObey) PostQuitMessage(msg == kEndRequest ? 66 : 0);
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    const std::string mode = argv[1];
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!event) return 101;
    if (mode == "hidden") {
        SetEvent(event);
        Sleep(INFINITE);
        return 0;
    }
    if (argc < 4) return 100;
    gObey = mode == "obey";
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "BasewerkTaskChild";
    if (!RegisterClassA(&wc) ||
        !CreateWindowExA(0, "BasewerkTaskChild", argv[3], WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                         nullptr, nullptr, nullptr, nullptr))
        return 102;
    SetEvent(event);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return static_cast<int>(msg.wParam);
}
