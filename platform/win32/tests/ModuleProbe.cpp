// A library for the loader tests: its attach entry reports to the debugger output
// and succeeds unless it was built to refuse.
#include <windows.h>

extern "C" PLATFORM_API BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    OutputDebugStringA(reason == DLL_PROCESS_ATTACH ? PROBE_NAME " attach" : PROBE_NAME " detach");
    return reason != DLL_PROCESS_ATTACH || PROBE_ATTACH_RESULT;
}

extern "C" PLATFORM_API int ProbeAnswer() { return 42; }
