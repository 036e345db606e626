// Nettrove loaded by name as a program outside the suite loads it, and its exports
// found one by one; each failure is printed for the one running the program.
#pragma once

#include <windows.h>

#include <cstdio>

// The library, or null once the failure is printed.
inline HMODULE LoadNettrove() {
    HMODULE module = LoadLibraryA("Nettrove.dll");
    if (!module)
        std::printf("Nettrove cannot be loaded: error %u\n", static_cast<unsigned>(GetLastError()));
    return module;
}

template <class F>
bool FindNettroveExport(HMODULE module, F& function, const char* name) {
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!function) std::printf("Nettrove has no export %s\n", name);
    return function != nullptr;
}
