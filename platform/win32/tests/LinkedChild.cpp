// A program that links the attach probe when it is built: the probe attaches
// before main and detaches after it, and LoadLibrary of it runs nothing more.
#include <windows.h>

extern "C" HINSTANCE ProbeInstance();

int main() {
    OutputDebugStringA("main begins\n");
    HMODULE linked = GetModuleHandleA("LinkedProbe.dll");
    OutputDebugStringA(ProbeInstance() == linked ? "attach was given the module\n"
                                                 : "attach was given another module\n");
    HMODULE loaded = LoadLibraryA("LinkedProbe.dll");
    OutputDebugStringA(loaded == linked ? "LoadLibrary gives the linked library\n"
                                        : "LoadLibrary gives another library\n");
    OutputDebugStringA(FreeLibrary(loaded) ? "FreeLibrary done\n" : "FreeLibrary failed\n");
    OutputDebugStringA("main ends\n");
    return 0;
}
