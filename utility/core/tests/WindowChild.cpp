// The other process of the window helpers' tests. It runs in the machine root it
// inherits, makes an untitled top-level window and then one titled window per
// title given, and signals the named event once they exist. Untitled windows are
// never closed.
//
//   close <event> <title>...     each titled window closes when asked; once all
//                                are gone the program exits with 5
//   refuse <event> <title>...    the titled windows refuse to close and count the
//                                requests in their titles ("Refused <n>")
//
// Every titled window answers kNote (sent) by taking "Noted <wParam>" as its title.
#include <cstdio>
#include <string>

#include <windows.h>

namespace {

constexpr UINT kNote = WM_APP + 2;

bool gRefuse = false;
int gTitled = 0;
int gRefused = 0;

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case kNote:
            SetWindowTextA(h, ("Noted " + std::to_string(wp)).c_str());
            return 1;
        case WM_CLOSE:
            if (gRefuse) {
                SetWindowTextA(h, ("Refused " + std::to_string(++gRefused)).c_str());
                return 0;
            }
            DestroyWindow(h);
            return 0;
        case WM_DESTROY:
            if (--gTitled == 0) PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 100;
    std::string mode = argv[1];
    gRefuse = mode == "refuse";
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, argv[2]);
    if (!event) {
        fprintf(stderr, "no event \"%s\": %u\n", argv[2], static_cast<unsigned>(GetLastError()));
        return 101;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "BasewerkWindowChild";
    if (!RegisterClassA(&wc)) return 102;
    // The untitled window has its own class: it never counts and is never closed.
    WNDCLASSA plain{};
    plain.lpfnWndProc = DefWindowProcA;
    plain.lpszClassName = "BasewerkUntitledChild";
    if (!RegisterClassA(&plain) ||
        !CreateWindowExA(0, "BasewerkUntitledChild", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                         nullptr, nullptr, nullptr))
        return 103;
    for (int i = 3; i < argc; ++i) {
        if (!CreateWindowExA(0, "BasewerkWindowChild", argv[i], WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                             nullptr, nullptr, nullptr, nullptr))
            return 103;
        ++gTitled;
    }
    SetEvent(event);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 5;
}
