// The debugger output. Here it goes to a sink of the layer: listeners inside the
// process (tests read it there), standard error when PLATFORM_DEBUG_STDERR is set,
// and the machine root's "debug.log" when the root's "debuglog" setting is 1 (the
// demo shows it from there, for every process of the machine).
#pragma once

#include "win32/types.h"

WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
// TRUE while the debugger output goes anywhere (a listener, standard error or the
// root's debug log).
WINBASEAPI BOOL WINAPI IsDebuggerPresent(void);

#ifdef UNICODE
#define OutputDebugString OutputDebugStringW
#else
#define OutputDebugString OutputDebugStringA
#endif
