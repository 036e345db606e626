// The numbers of the driver's resources: one block of ten per text language
// (the rows of the resource table), the preview bitmaps, and the controls of the
// dialogs.
#pragma once

#include <windows.h>

// Language l (0 Dutch .. 9 Hungarian), row r: 100 * (l + 1) + r.
constexpr UINT RowResourceId(int language, int row) {
    return static_cast<UINT>(100 * (language + 1) + row);
}

// Preview bitmaps: portrait borderless, white border, 2, 4, 6 and 20 pictures,
// then the same six in landscape.
constexpr UINT IDB_PREVIEW_FIRST = 2000;
constexpr UINT IDB_PREVIEW_COUNT = 12;

// Controls.
constexpr int IDC_ABOUT = 1;
constexpr int IDC_ABOUT_OK = 2;  // the About box's "&OK" (IDCANCEL)
constexpr int IDC_COPIES = 2;
constexpr int IDC_PORTRAIT = 4;
constexpr int IDC_LANDSCAPE = 5;
constexpr int IDC_PRINT_MODE = 6;
constexpr int IDC_MARGIN_SLIDER = 8;
constexpr int IDC_MARGIN_LABEL = 9;
constexpr int IDC_MARGIN_VALUE = 10;
constexpr int IDC_FIRMWARE_VALUE = 11;
constexpr int IDC_SERIAL_VALUE = 12;
constexpr int IDC_NO_INFORMATION = 13;
constexpr int IDC_SERIAL_LABEL = 14;
constexpr int IDC_FIRMWARE_LABEL = 15;
constexpr int IDC_VERSION = 16;
constexpr int IDC_UPDOWN = 7;  // the copies' up-down control, made at run time
