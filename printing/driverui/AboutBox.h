// The driver's About box (version 2.6, in the UI language) and the centring that
// it shares with the document page.
#pragma once

#include <windows.h>

// The About box's dialog procedure.
INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Shows the About box of the UI language modally over `hOwner`.
INT_PTR ShowAboutBox(HWND hOwner);

// Places the dialog in the middle of its widest ancestor's client area, two
// fifths down its free height, kept on the screen.
void CenterDialog(HWND hDlg);
