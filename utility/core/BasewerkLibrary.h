// Basewerk's start-up and unload, in one order, from the library's attach entry:
// the global debug objects (the default output, an output array, an HTML output,
// a module output and the filter array), the running program's debug-filter file,
// the library's own output "Utility", the table of language names, then the
// system's CancelIo for the serial ports. The unload
// undoes it in the reverse order.
#pragma once

#include <windows.h>

#include "BasewerkApi.h"

class CDebug;
class CDebugArray;
class CDebugFilterArray;
class CDebugHtml;
class CDebugModule;

class BASEWERK_API CBasewerkLibrary {
public:
    static void Attach();
    static void Detach();
    // For tests: the unload, then the start-up again (in the machine root the test
    // has set up by then), so the start-up can be observed with a fixture.
    static void Reset();

    // The library's own output "Utility"; null outside the start-up's lifetime.
    static CDebug* GetUtilityOutput();
    // The filter array loaded from the program's debug-filter file.
    static CDebugFilterArray* GetDebugFilters();

private:
    static void StartUp();
    static void Unload();
};

extern "C" BASEWERK_API BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
