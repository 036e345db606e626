// COM start-up and GUIDs.
#pragma once

#include "win32/types.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
#ifdef __cplusplus
typedef const GUID& REFGUID;
#else
typedef const GUID* REFGUID;
#endif

// Starts COM on the calling thread: S_OK the first time, S_FALSE when the thread
// has it already (each call still wants its CoUninitialize).
WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID pvReserved);
// Ends one CoInitialize of the calling thread; the last one ends COM there.
WINBASEAPI void WINAPI CoUninitialize(void);
// A new random GUID (version 4, variant 10xx); E_INVALIDARG for a null pointer.
WINBASEAPI HRESULT WINAPI CoCreateGuid(GUID* pguid);
// The GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits and
// its terminator; the result is the count of characters written with the
// terminator (39), or 0 when cchMax is smaller (nothing is written then).
WINBASEAPI int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
