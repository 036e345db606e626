// A library that carries the platform's entry object, for the attach tests: it
// reports to the debugger output when its static object is made and destroyed and
// when its attach entry runs, and whether that entry saw the static object alive.
#include <windows.h>

namespace {

bool g_staticAlive = false;

void Say(const char* what) {
    char line[96];
    wsprintfA(line, "%s %s\n", PROBE_NAME, what);
    OutputDebugStringA(line);
}

struct Static {
    Static() {
        g_staticAlive = true;
        Say("static made");
    }
    ~Static() {
        Say("static destroyed");
        g_staticAlive = false;
    }
} g_static;

HINSTANCE g_instance = nullptr;

}  // namespace

extern "C" PLATFORM_API BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        Say(g_staticAlive ? "attach, static alive" : "attach, no static");
        return PROBE_ATTACH_RESULT;
    }
    if (reason == DLL_PROCESS_DETACH)
        Say(g_staticAlive ? "detach, static alive" : "detach, no static");
    return TRUE;
}

// The module its attach entry was given.
extern "C" PLATFORM_API HINSTANCE ProbeInstance() { return g_instance; }
