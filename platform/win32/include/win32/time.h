// Tick counts and the system and local time, with their conversions.
#pragma once

#include "win32/types.h"

// Milliseconds since start-up on the layer's clock (which a test may speed up).
WINBASEAPI DWORD WINAPI GetTickCount(void);
WINBASEAPI ULONGLONG WINAPI GetTickCount64(void);
