// The document page: copies, orientation, print mode and the white margin of the
// multi-picture modes, with a preview picture of the chosen mode.
#pragma once

#include <windows.h>

#include <string>

#include "DriverUI.h"

// The document page's dialog procedure.
INT_PTR CALLBACK ProcDocProp(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The margin control's text for a slider position (dots at 300 dpi): millimetres
// with one decimal or inches with two.
std::u16string MarginText(int dots, BOOL metric);

// Whether the margin controls belong to a print mode (the white-border and the
// 2, 4 and 6 picture modes).
bool ModeHasMargin(int paperCode);

// The part of the page's client area that the preview repaints, and where the
// preview bitmap goes.
RECT PreviewArea(const RECT& client);
POINT PreviewPosition(const RECT& client, short orientation);
// The bitmap of a print mode and orientation (resource id).
UINT PreviewBitmapId(short paperCode, short orientation);
