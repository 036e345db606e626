#include "AboutBox.h"

#include <cstddef>

#include "Language.h"
#include "ResourceIds.h"

namespace {

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 6;
constexpr int kVersionChars = 80;

}  // namespace

void CenterDialog(HWND hDlg) {
    RECT dialog{};
    if (!GetWindowRect(hDlg, &dialog)) return;
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;

    HWND widest = nullptr;
    int widestWidth = -1;
    // The chain ends at a window without parent or owner; a cycle cannot be made,
    // but the walk is bounded all the same.
    HWND ancestor = GetParent(hDlg);
    for (int depth = 0; ancestor && depth < 64; ++depth, ancestor = GetParent(ancestor)) {
        RECT r{};
        if (GetWindowRect(ancestor, &r) && r.right - r.left > widestWidth) {
            widestWidth = r.right - r.left;
            widest = ancestor;
        }
    }
    if (!widest) widest = GetDesktopWindow();

    RECT area{};
    GetClientRect(widest, &area);
    POINT origin{0, 0};
    ClientToScreen(widest, &origin);
    int x = origin.x + (area.right - area.left - width) / 2;
    int y = origin.y + (area.bottom - area.top - height) * 2 / 5;

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (x < 0)
        x = 0;
    else if (x + width > screenWidth)
        x = screenWidth - width;
    if (y < 0)
        y = 0;
    else if (y + height > screenHeight)
        y = screenHeight - height;

    // A page is a child: its position is in its parent's client area.
    if (GetWindowLongW(hDlg, GWL_STYLE) & WS_CHILD) {
        POINT topLeft{x, y};
        ScreenToClient(GetParent(hDlg), &topLeft);
        x = topLeft.x;
        y = topLeft.y;
    }
    MoveWindow(hDlg, x, y, width, height, IsWindowVisible(hDlg));
}

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) {
    switch (uMsg) {
        case WM_INITDIALOG: {
            CenterDialog(hDlg);
            WCHAR format[kVersionChars + 1] = {};
            GetDlgItemTextW(hDlg, IDC_VERSION, format, kVersionChars);
            // The template's text is the format; anything longer than a version
            // line could grow past the buffer, so the result is bounded too.
            WCHAR text[kVersionChars + 32] = {};
            _snwprintf(text, kVersionChars + 31, format, kVersionMajor, kVersionMinor);
            SetDlgItemTextW(hDlg, IDC_VERSION, text);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, IDOK);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR ShowAboutBox(HWND hOwner) {
    return DialogBoxParamW(PivrelResourceModule(),
                           MAKEINTRESOURCEW(GetRowResource(ROW_ABOUT_DIALOG)), hOwner, AboutDlgProc,
                           0);
}
