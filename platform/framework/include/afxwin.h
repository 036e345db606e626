// The framework with its windowing classes: CWnd and message maps, dialogs and
// data exchange, and the value classes CPoint, CSize and CRect.
#pragma once

#include "afx.h"

// The user controls' messages, which programs of the framework use with windows.h.
#if __has_include("win32/controls.h")
#include "win32/controls.h"
#endif

#include "framework/Types.h"
#include "framework/CmdTarget.h"
#include "framework/Wnd.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"

// The further windowing parts (drawing, menus, controls), each in a header of its own.
#if __has_include("framework/Gdi.h")
#include "framework/Gdi.h"
#endif
#if __has_include("framework/Menu.h")
#include "framework/Menu.h"
#endif
#if __has_include("framework/Controls.h")
#include "framework/Controls.h"
#endif
