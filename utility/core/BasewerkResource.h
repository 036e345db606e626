// The numbers of Basewerk's own resources, for programs that show or drive them:
// the debug dialog (CDebugDlg) and its controls.
#pragma once

#include <windows.h>

constexpr UINT IDD_DEBUG_DLG = 129;
constexpr int IDC_DEBUG_FREEZE = 1001;  // "Freeze display" (no handler)
constexpr int IDC_DEBUG_CLEAR = 1004;   // "Clear"
constexpr int IDC_DEBUG_LIST = 1005;    // the messages
