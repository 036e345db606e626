// The framework's hosting of outside controls in dialogs.
#pragma once

#include "afxwin.h"

// Called once by an application that hosts such controls, before its dialogs run.
AFX_API void AFXAPI AfxEnableControlContainer();
