// Ardavel's start-up and unload. The same sequence runs whichever way the library
// arrives: from the attach entry when a program loads it by name, and once when
// the library is mapped into a program that links it (an ELF constructor), so the
// allocators exist before any caller runs. A count of holders makes the two roads
// one: the allocators are made by the first and destroyed by the last.
#pragma once

#include "Ardavel/Object.h"
#include "win32/module.h"

class ARDAVEL_API _Library {
public:
    // Adds a holder; the first makes the allocators and traces "Init ...".
    static void attach();
    // Drops a holder; the last traces the counters and destroys the allocators.
    static void detach();
    // For tests: runs the unload sequence and then the start-up sequence, so that
    // both can be observed in the debugger output. The holders stay as they are.
    static void reset();
    static bool isAttached();
};

extern "C" ARDAVEL_API BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
