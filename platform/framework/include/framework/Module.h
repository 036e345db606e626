// The handles of the current module state (see framework/ModuleState.h): where
// resources come from.
#pragma once

#include "framework/AfxDef.h"
#include "framework/ModuleState.h"

// The module whose string resources LoadString reads first: the current module
// itself until AfxSetResourceHandle names another (null: back to the module).
AFX_API HINSTANCE AFXAPI AfxGetResourceHandle();
AFX_API void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
// The current module's instance handle (the program's outside AFX_MANAGE_STATE).
AFX_API HINSTANCE AFXAPI AfxGetInstanceHandle();
