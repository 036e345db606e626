// The module state the framework keeps for the program: where resources come from.
#pragma once

#include "framework/AfxDef.h"

// The module whose string resources LoadString reads: the program itself until
// AfxSetResourceHandle names another.
AFX_API HINSTANCE AFXAPI AfxGetResourceHandle();
AFX_API void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
// The program's instance handle.
AFX_API HINSTANCE AFXAPI AfxGetInstanceHandle();
