// What was drawn, as tests and the demo read it: every drawing call on a device
// context leaves a record of the operation, its coordinates and text, and the
// DC's state at that moment (colours, font, brush, pen, image). Records are kept
// per DC, per window (everything drawn on it since the last clearing) and per
// window's last paint (BeginPaint to EndPaint). Each list keeps its newest 10,000.
#pragma once

#include <string>
#include <vector>

#include "win32/gdi.h"
#include "win32/types.h"

namespace plat {

struct DrawRecord {
    std::string op;             // "TextOut", "DrawText", "FillRect", "BitBlt", ...
    RECT rect{};                // the rectangle drawn into (text: where it went)
    std::vector<POINT> points;  // lines, polygons, the position of a text
    std::u16string text;        // as shown (prefixes taken out, ellipsis put in)
    UINT flags = 0;             // DT_*, ETO_*, BF_*, DI_*, raster operation, ...
    HWND hwnd = nullptr;        // the window drawn on, null for memory DCs
    // The DC's state.
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    std::u16string fontName;
    LONG fontHeight = 0;  // cell height in pixels
    LONG fontWeight = 0;
    bool fontItalic = false;
    bool fontUnderline = false;
    UINT brushStyle = BS_SOLID;
    COLORREF brushColor = 0;
    std::string brushImage;  // a pattern brush's bitmap
    UINT penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColor = 0;
    // The image drawn: "icon 137 16x16", "icon 'IDI_APPLICATION' 32x32",
    // "bitmap 145 120x90", "bitmap 'C:\pic.bmp' 2x2", "bitmap 64x64".
    std::string image;
};

PLATFORM_API std::vector<DrawRecord> DcRecords(HDC hdc);
PLATFORM_API std::vector<DrawRecord> WindowRecords(HWND hwnd);
PLATFORM_API std::vector<DrawRecord> LastPaintRecords(HWND hwnd);
// One line per record, for instance
//   FillRect (0,0)-(100,20) brush #ffffff
//   TextOut (10,7) "Ready" font "MS Shell Dlg" 13 bold text #000000 transparent
//   DrawIcon (5,5) icon 137 16x16
// Colours are #rrggbb.
PLATFORM_API std::string DumpRecords(const std::vector<DrawRecord>& records);
// Forgets the records of one window (its paints too), or of everything.
PLATFORM_API void ClearRecords(HWND hwnd);
PLATFORM_API void ClearAllRecords();

// Live drawing objects and DCs of this process that are not stock objects (for
// leak checks); icons and cursors are counted apart.
PLATFORM_API size_t GdiObjectCount();
PLATFORM_API size_t IconCount();
// How an object or icon appears in records ("bitmap 145 120x90", "brush #ff0000").
PLATFORM_API std::string DescribeGdiObject(HANDLE object);

// The region set on a window with SetWindowRgn, as its rectangles (empty: none).
PLATFORM_API std::vector<RECT> WindowRegion(HWND hwnd);
// The cursor last set with SetCursor, as described above ("cursor 'IDC_WAIT'").
PLATFORM_API std::string CurrentCursorName();

// Back to the default system colours of this process, and the default work area
// and SystemParametersInfo settings of the machine root.
PLATFORM_API void ResetDisplaySettings();

}  // namespace plat
