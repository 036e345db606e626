// The framework with its windowing classes: CWnd and message maps, dialogs and
// data exchange, and the value classes CPoint, CSize and CRect.
#pragma once

#include "afx.h"

// The user controls' messages, which programs of the framework use with windows.h.
#include "win32/controls.h"

#include "framework/Types.h"
#include "framework/CmdTarget.h"
#include "framework/Wnd.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/WaitCursor.h"

// The further windowing parts (drawing, menus, controls), each in a header of its own.
#include "framework/Gdi.h"
#include "framework/Menu.h"
#include "framework/Controls.h"
