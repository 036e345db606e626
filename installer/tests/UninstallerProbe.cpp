// Stands in for an earlier product's uninstaller: signals the event named by its
// first argument, so that a test sees it started.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (!event) return 1;
    SetEvent(event);
    CloseHandle(event);
    return 0;
}
