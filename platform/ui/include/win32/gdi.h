// Drawing without a screen: device contexts that record what is drawn, the drawing
// objects (brushes, pens, fonts, bitmaps, regions, icons, cursors), fixed font
// metrics, system colours and metrics, SystemParametersInfo, images from resources
// and files, and painting (update regions, WM_PAINT, BeginPaint/EndPaint).
// Tests and the demo read the records through machine/Drawing.h.
//
// Where this layer departs from Windows:
// - Nothing reaches a screen. Drawing calls are recorded (operation, coordinates,
//   text, and the DC's colours, font, brush, pen and image). Only bitmaps selected
//   into memory DCs get pixels, and only from solid fills (FillRect, FrameRect,
//   Rectangle, PatBlt, ExtTextOut's opaque box), SetPixel, copies between memory
//   DCs (BitBlt, StretchBlt, TransparentBlt) and 32-bit icons; text, lines and
//   other shapes leave records only. GetPixel on a window DC gives CLR_INVALID.
//   Plain bitmaps over 4 million pixels keep no pixels.
// - There are no real fonts. A font of cell height H (lfHeight > 0: H = lfHeight;
//   lfHeight < 0: H = -lfHeight + (-lfHeight + 2) / 5; 0: 13) has an average
//   character width of round(H * 6 / 13); every character is that wide, East Asian
//   wide characters twice that, and weights of 600 and more add 1 pixel to each
//   character. The default GUI font is 13 high and 6 wide; the system font (the
//   one a new DC holds) is 16 high, bold, 7 + 1 wide. ExtTextOutA ignores lpDx.
// - Only MM_TEXT mapping exists; SetMapMode, SetViewportOrgEx and SetWindowOrgEx
//   keep their values but coordinates are never transformed. Clipping is kept for
//   GetClipBox only; drawing is not clipped.
// - Regions are sets of rectangles; elliptic and rounded regions are their rows
//   (at most 4096 bands).
// - The screen is 1024 x 768 at 96 dpi, 32 bits per pixel, one monitor, with a
//   30-pixel task bar at the bottom (work area 1024 x 738).
// - Invalidating a window also invalidates its visible children that the area
//   covers, unless the window has WS_CLIPCHILDREN. Hidden windows collect no
//   update region, and hiding a window drops its own and its children's.
//   UpdateWindow paints the children that need it too. GetQueueStatus and
//   MsgWaitForMultipleObjects do not report QS_PAINT; GetMessage and PeekMessage
//   deliver WM_PAINT after posted messages and WM_QUIT, before WM_TIMER, and a
//   window filter matches that window only (not its children). Resizing or moving
//   a window does not invalidate it.
// - System colours and the cursor belong to the process; SetSysColors changes the
//   colours for this process only (not persisted) and sends WM_SYSCOLORCHANGE to
//   its top-level windows. The settings of SystemParametersInfo persist in the
//   machine root's settings; SPIF_SENDCHANGE broadcasts WM_SETTINGCHANGE to this
//   process's top-level windows.
// - Icons and cursors are images of a known size; GetIconInfo makes their bitmaps
//   on demand. Only 32-bit icon images keep pixels. Run-length encoded bitmaps are
//   accepted but not decoded; CreateDIBSection ignores hSection (the memory is the
//   layer's own).
#pragma once

#include "win32/messages.h"
#include "win32/resources.h"
#include "win32/types.h"
#include "win32/windows_ui.h"

// ---- Handles and basic records -------------------------------------------------

DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
// Any drawing handle converts to this without a cast, which is what lets SelectObject and
// DeleteObject take brushes, pens, fonts, bitmaps and regions alike. The way back is not implicit
// in C++: what SelectObject or GetStockObject returns has to be cast to the typed handle. The
// compiler therefore cannot catch a handle of the wrong kind here.
typedef void* HGDIOBJ;
typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;

#ifndef RGB
// Red sits in the lowest byte and blue in the third, so RGB(0x12, 0x34, 0x56) is 0x12 | 0x3400 |
// 0x560000 = 0x00563412. The BYTE casts keep only the low 8 bits of each argument: 256 becomes 0
// and -1 becomes 255, with no spill into the next channel.
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#endif
#define GetRValue(rgb) (LOBYTE(rgb))
// The WORD cast drops blue before the shift: 0x00563412 becomes 0x3412, and the shift by 8 leaves
// 0x34. GetBValue shifts by 16 instead and lets LOBYTE drop the top byte.
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
#ifndef CLR_INVALID
// RGB leaves the top byte zero, so its largest value is 0x00FFFFFF and no colour made with it
// equals this one. Compare the whole value before splitting it: the three Get macros would read it
// as plain white.
#define CLR_INVALID 0xFFFFFFFF
#endif

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;
typedef SIZE SIZEL;

// The coordinates are signed 16-bit halves, the form in which mouse messages pack a position into
// an LPARAM. This is not a small POINT: its members are half as wide, so a pointer to one cannot
// stand for the other.
typedef struct tagPOINTS {
    SHORT x;
    SHORT y;
} POINTS, *PPOINTS, *LPPOINTS;

// It reinterprets the storage of l, so l must be a variable and not an expression such as a call's
// result. The low word is x and the high word is y, both signed: 0xFFFF0005 gives x = 5 and y =
// -1. Taking the halves as unsigned words would turn that -1 into 65535.
#define MAKEPOINTS(l) (*((POINTS*)&(l)))

// ---- Rectangles ------------------------------------------------------------------

WINBASEAPI BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
WINBASEAPI BOOL WINAPI SetRectEmpty(LPRECT lprc);
WINBASEAPI BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
// Each side moves, so the size changes by twice the amount: {10, 10, 20, 20} with dx 2 and dy 3
// becomes {8, 7, 22, 23}. Negative amounts shrink the rectangle and can carry its sides past each
// other, which IsRectEmpty then reports as empty.
WINBASEAPI BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
WINBASEAPI BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy);
// FALSE (and an empty *lprcDst) when the two do not overlap.
WINBASEAPI BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// Empty sources are ignored; FALSE when both are empty.
WINBASEAPI BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The result has to be one rectangle, so something is cut off only where lprcSrc2 spans lprcSrc1
// completely in one direction. {0, 0, 10, 10} minus {0, 0, 10, 4} is {0, 4, 10, 10}, but minus {2,
// 2, 4, 4} it stays {0, 0, 10, 10}. Use CombineRgn with RGN_DIFF when the hole matters.
WINBASEAPI BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// Left and top belong to the rectangle, right and bottom do not: {0, 0, 10, 10} holds (0, 0) and
// (9, 9) but not (10, 5). Two rectangles that share an edge therefore never both claim a point.
WINBASEAPI BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);
WINBASEAPI BOOL WINAPI IsRectEmpty(const RECT* lprc);
WINBASEAPI BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2);
// (nNumber * nNumerator) / nDenominator rounded to the nearest, -1 for a zero
// denominator.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

// ---- Fonts -----------------------------------------------------------------------

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

typedef struct tagLOGFONTA {
    // The sign chooses what is measured: positive is the cell height, negative the character
    // height without the leading added on top. -11 gives a cell of 11 + 13 / 5 = 13 pixels and a
    // width of round(78 / 13) = 6; +11 gives a cell of just 11 and a width of round(66 / 13) = 5.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    // The weight also affects layout: from FW_SEMIBOLD (600) on, each character is one pixel
    // wider, while FW_MEDIUM (500) measures like FW_NORMAL. Measure text with the font it will be
    // drawn in, or a bold label outgrows its box by one pixel per character.
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminator is part of the 32, so a face name has at most 31 characters.
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef struct tagLOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
// Five LONGs and eight BYTEs make 28 bytes; the name adds 32 * 1 or 32 * 2, giving 60 and 92. The
// check holds only while LONG is 4 bytes and WCHAR 2 bytes, so it stops a build in which either
// type has the size some non-Windows compilers give long and wchar_t.
static_assert(sizeof(LOGFONTA) == 60 && sizeof(LOGFONTW) == 92);

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    // These four members are single bytes here and WCHARs in the wide form, which moves every
    // member after them. The two records are therefore not interchangeable, and each must go to
    // the GetTextMetrics of its own form.
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
// Eleven LONGs take 44 bytes in both. The narrow form adds 9 single bytes, 53, and the wide one
// four WCHARs and 5 bytes, 57; alignment to 4 rounds these up to 56 and 60.
static_assert(sizeof(TEXTMETRICA) == 56 && sizeof(TEXTMETRICW) == 60);

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
// The default is 1, not 0: a LOGFONT cleared to zeros asks for ANSI_CHARSET. The precision,
// quality and pitch defaults below are 0, so the character set is the one member that clearing
// does not leave at its default.
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family goes in the upper four bits so that it can be combined with a pitch in the lower two:
// FF_SWISS | VARIABLE_PITCH is 0x20 | 0x02 = 0x22. To compare families, mask with 0xF0 first.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)
// The meaning is the reverse of the name: in tmPitchAndFamily this bit is set for a variable-pitch
// font and clear for a fixed-pitch one. It also has the same value as FIXED_PITCH, which belongs
// to LOGFONT's member and not to this one.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// ---- Bitmaps and icons -------------------------------------------------------------

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The bytes from one row to the next, padding included. Step through pixels by this and not by
    // bmWidth times the pixel size: 10 pixels of 24 bits need 30 bytes, yet a row of a
    // device-independent bitmap takes 32, as such rows are padded to 4 bytes.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

// Blue comes first in memory, so read as a little-endian DWORD this is 0x00RRGGBB, while a
// COLORREF is 0x00BBGGRR. Copying one onto the other swaps red and blue; go through RGB(rgbRed,
// rgbGreen, rgbBlue) instead.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    // The size doubles as the record's kind: 40 means this header and 12 a BITMAPCOREHEADER, whose
    // width and height are WORDs. Code reading a bitmap from a file or resource has to look at
    // this member before it touches the others.
    DWORD biSize;
    LONG biWidth;
    // Positive means the first row in memory is the bottom one, negative that it is the top one,
    // so take the absolute value before computing sizes. In an icon's image the value counts the
    // colour rows and the mask rows together: a 32 x 32 icon has 64 here.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means a full colour table for depths up to 8 bits, that is 1 << biBitCount entries: 16
    // at 4 bits and 256 at 8. The pixels follow the table, so taking zero as "no table" would find
    // them too early.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40);

typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER, *PBITMAPCOREHEADER, *LPBITMAPCOREHEADER;
static_assert(sizeof(BITMAPCOREHEADER) == 12);

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // The one element stands for a table of variable length. sizeof(BITMAPINFO) is 44, but an
    // 8-bit bitmap with all its colours needs 40 + 256 * 4 = 1064 bytes, so allocate by the colour
    // count and never copy such a record by plain assignment.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)
// The members add up to 2 + 4 + 2 + 2 + 4 = 14, the size in a .bmp file. Without the packing to 2,
// bfSize would move to offset 4 and the record would grow to 16, and every field after bfType
// would be read from the wrong place.
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// The BITMAP comes first, so code that only knows that record can read the front of this one. The
// pointer and the handle inside make the size depend on the platform's pointer width, so pass
// sizeof(DIBSECTION) to GetObject rather than a fixed number.
typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// One record serves both kinds: fIcon is TRUE for an icon and FALSE for a cursor, where the
// hotspot is the point that counts as the cursor's position. After GetIconInfo the caller has to
// delete both bitmaps with DeleteObject. A monochrome image has no hbmColor; its hbmMask is then
// twice as high, with the AND rows above the XOR rows.
typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

// ---- Brushes and pens --------------------------------------------------------------

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-sized because its meaning follows lbStyle: one of the HS_ values for BS_HATCHED, a
    // bitmap handle for BS_PATTERN. Storing it in a 32-bit variable would cut a handle in a 64-bit
    // process.
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only the x member carries the width; y is ignored. It is a POINT in the Windows record, and
    // keeping it so keeps lopnColor at the same offset.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

// These share the BS_ prefix with the button styles but belong in LOGBRUSH::lbStyle only. BS_NULL
// here and BS_DEFPUSHBUTTON are both 1, so the compiler would accept either one in the other's
// place.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

// ---- Stock objects -----------------------------------------------------------------

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
// A new DC starts with this font and not with DEFAULT_GUI_FONT, and the two measure differently:
// ten Latin letters are 10 * 8 = 80 pixels wide in this one and 10 * 6 = 60 in the other. Select
// the intended font before measuring or drawing.
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// The brush has no colour of its own: it takes the one set with SetDCBrushColor in the DC it is
// selected into, so the colour can change without making and deleting brushes. DC_PEN works the
// same way with SetDCPenColor.
#define DC_BRUSH 18
#define DC_PEN 19

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// ---- Device context state ------------------------------------------------------------

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// This value contains the bit of TA_RIGHT (2), just as TA_BASELINE (24) contains that of TA_BOTTOM
// (8). A test such as align & TA_RIGHT is true for centred text too; compare (align & TA_CENTER)
// with the full value instead.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// A code less one is a truth table over (pen, destination), with bit number pen * 2 + destination.
// R2_XORPEN is 7 - 1 = 0110b, set where the two differ, and R2_COPYPEN is 13 - 1 = 1100b, set
// wherever the pen bit is.
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

// GetDeviceCaps.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Used to turn points into pixels: with 96 here, 9 points are MulDiv(9, 96, 72) = 12 pixels.
// Passed as lfHeight -12, that makes a cell of 12 + 14 / 5 = 14 pixels.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define RASTERCAPS 38
// An answer to GetDeviceCaps(TECHNOLOGY), unrelated to the DrawText formats that share the DT_
// prefix; DT_RASDISPLAY and DT_CENTER are both 1.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define RC_BITBLT 1
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Raster operations.
#define SRCCOPY (DWORD)0x00CC0020
// Bits 16 to 23 are a truth table over (pattern, source, destination), with bit number pattern * 4
// + source * 2 + destination. 0xEE is clear only in bits 0 and 4, where source and destination are
// both 0, so it is source OR destination; SRCCOPY's 0xCC follows the source alone.
#define SRCPAINT (DWORD)0x00EE0086
#define SRCAND (DWORD)0x008800C6
#define SRCINVERT (DWORD)0x00660046
#define SRCERASE (DWORD)0x00440328
#define NOTSRCCOPY (DWORD)0x00330008
#define NOTSRCERASE (DWORD)0x001100A6
#define MERGECOPY (DWORD)0x00C000CA
#define MERGEPAINT (DWORD)0x00BB0226
// 0xF0 depends on the pattern alone, so no source is read. The same holds for PATINVERT,
// DSTINVERT, BLACKNESS and WHITENESS, which are the operations that suit PatBlt, as it has no
// source DC; PATPAINT and MERGECOPY do read one.
#define PATCOPY (DWORD)0x00F00021
#define PATPAINT (DWORD)0x00FB0A09
#define PATINVERT (DWORD)0x005A0049
#define DSTINVERT (DWORD)0x00550009
#define BLACKNESS (DWORD)0x00000042
#define WHITENESS (DWORD)0x00FF0062

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// ExtTextOut.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080

// ---- Regions -------------------------------------------------------------------------

#define ERROR 0
// An empty region is 1 and a failure 0, so a plain test for zero finds the failure and not the
// empty result. CombineRgn, OffsetRgn, GetRgnBox and GetClipBox answer with these values.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The one mode here in which the order of the sources changes the result: it keeps what is in
// hrgnSrc1 and not in hrgnSrc2. RGN_COPY takes hrgnSrc1 and does not use the second source.
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- DrawText, DrawEdge, DrawIconEx --------------------------------------------------

#define DT_TOP 0x00000000
// DT_TOP and DT_LEFT are zero, so they cannot be tested with &; they hold when none of the bits
// for the other positions is set. DT_VCENTER and DT_BOTTOM have an effect only together with
// DT_SINGLELINE.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// With this flag bits 8 to 15 of the format hold the tab width in characters, which are also the
// bits of DT_NOCLIP up to DT_END_ELLIPSIS. A width of 4 is 0x0400, the value of DT_CALCRECT, so
// those flags cannot be combined with it.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Turns DrawText into a measurement: nothing is drawn and the rectangle is changed to fit the
// text. Pass a copy of the rectangle if the original is needed for the drawing call that follows.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Lets DrawText write the shortened text back into the caller's buffer although the parameter is
// const. The text must then be writable, never a literal, and have room for four more characters.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
// An edge is one outer bit and one inner bit: raised is 1 | 4 = 5, sunken 2 | 8 = 10, etched 2 | 4
// = 6 and bump 1 | 8 = 9. Mixing the two directions is what makes a groove or a ridge instead of a
// step.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Shrinks the caller's rectangle to the area inside the edge, which is why DrawEdge takes a
// non-const LPRECT. Without the flag the rectangle keeps its size, and filling it afterwards would
// cover the edge.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

// GradientFill.
typedef USHORT COLOR16;
// The channels are 16 bits wide with the usual 8-bit value in the high byte: 0x80 has to be given
// as 0x8000. Passing 0x0080 leaves the high byte zero, which is as good as black.
typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX, *LPTRIVERTEX;
// The two members are indices into the vertex array given to GradientFill, not coordinates. With
// two vertices the record is {0, 1}, and both have to be below nVertex.
typedef struct _GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT, *LPGRADIENT_RECT;
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002

// AlphaFormat AC_SRC_ALPHA expects a 32-bit source whose colours are already multiplied by their
// alpha: half-transparent pure red is red 128 with alpha 128, not red 255. SourceConstantAlpha
// applies on top of that, so 255 leaves the pixels' own alpha as it is.
typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// ---- Painting ----------------------------------------------------------------------

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background still has to be erased, as happens when WM_ERASEBKGND was
    // answered with zero. A window procedure that handles that message itself has to answer
    // nonzero, or the painting code is told to erase again.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

#define WM_SETCURSOR 0x0020
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SETREDRAW 0x000B
// The window is only told which font to use and does not own it. The sender has to keep the font
// alive as long as the window may draw with it, and delete it afterwards.
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCPAINT 0x0085
#define WM_CTLCOLORMSGBOX 0x0132
// The receiver may set colours in the DC passed in wParam and answers with the background brush.
// The brush stays the receiver's, so making a new one for each message leaks; keep one or use a
// stock or system colour brush.
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_THEMECHANGED 0x031A

#ifndef ICON_SMALL
// All three names hang on this one guard, so another header that defines ICON_SMALL has to define
// the set.
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
#endif

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
// Without this or RDW_ALLCHILDREN, the window's WS_CLIPCHILDREN style decides whether the children
// are included. Give one of the two when the result must not depend on that style.
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
// Paints the affected windows before RedrawWindow returns instead of leaving them to the message
// loop. The window procedure therefore runs inside the call, and whatever WM_PAINT reads has to be
// up to date before it.
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// ---- System colours and metrics ------------------------------------------------------

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_DBCSENABLED 42
#define SM_CMOUSEBUTTONS 43
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_SECURE 44
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXMINSPACING 47
#define SM_CYMINSPACING 48
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_ARRANGE 56
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_NETWORK 63
#define SM_CLEANBOOT 67
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_SHOWSOUNDS 70
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_SLOWMACHINE 73
#define SM_MIDEASTENABLED 74
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_TABLETPC 86
#define SM_MEDIACENTER 87
// This index lies far beyond the others, which end at 87. A table indexed by the SM_ values cannot
// cover it without a special case.
#define SM_REMOTESESSION 0x1000

typedef struct tagNONCLIENTMETRICSA {
    // Set this to sizeof the record before asking for SPI_GETNONCLIENTMETRICS; it is how the
    // callee knows the layout it writes to.
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
} NONCLIENTMETRICSA, *PNONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;

typedef struct tagNONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
} NONCLIENTMETRICSW, *PNONCLIENTMETRICSW, *LPNONCLIENTMETRICSW;
// Ten 4-byte members take 40 bytes and the five fonts 5 * 60 or 5 * 92, which gives 340 and 500.
// The record ends with lfMessageFont: a further int at the end would make it 344 and 504 and fail
// this check.
static_assert(sizeof(NONCLIENTMETRICSA) == 340 && sizeof(NONCLIENTMETRICSW) == 500);

typedef struct tagHIGHCONTRASTA {
    UINT cbSize;
    DWORD dwFlags;
    LPSTR lpszDefaultScheme;
} HIGHCONTRASTA, *LPHIGHCONTRASTA;
typedef struct tagHIGHCONTRASTW {
    UINT cbSize;
    DWORD dwFlags;
    LPWSTR lpszDefaultScheme;
} HIGHCONTRASTW, *LPHIGHCONTRASTW;
#define HCF_HIGHCONTRASTON 0x00000001
#define HCF_AVAILABLE 0x00000002

#define SPI_GETBORDER 0x0005
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETMENUDROPALIGNMENT 0x001B
#define SPI_SETMENUDROPALIGNMENT 0x001C
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_SETNONCLIENTMETRICS 0x002A
// The order is reversed here: the SET value is the smaller of the two, while in the other pairs of
// this list SET is GET plus one. Do not derive one from the other by arithmetic.
#define SPI_SETWORKAREA 0x002F
#define SPI_GETWORKAREA 0x0030
#define SPI_GETHIGHCONTRAST 0x0042
#define SPI_SETHIGHCONTRAST 0x0043
#define SPI_GETSCREENREADER 0x0046
#define SPI_GETFONTSMOOTHING 0x004A
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETMENUANIMATION 0x1002
#define SPI_SETMENUANIMATION 0x1003
#define SPI_GETCOMBOBOXANIMATION 0x1004
#define SPI_GETGRADIENTCAPTIONS 0x1008
#define SPI_GETKEYBOARDCUES 0x100A
#define SPI_SETKEYBOARDCUES 0x100B
#define SPI_GETMENUUNDERLINES SPI_GETKEYBOARDCUES
#define SPI_SETMENUUNDERLINES SPI_SETKEYBOARDCUES
#define SPI_GETHOTTRACKING 0x100E
#define SPI_GETMENUFADE 0x1012
#define SPI_SETMENUFADE 0x1013
#define SPI_GETSELECTIONFADE 0x1014
#define SPI_GETTOOLTIPANIMATION 0x1016
#define SPI_GETFLATMENU 0x1022
#define SPI_SETFLATMENU 0x1023
#define SPI_GETDROPSHADOW 0x1024
#define SPI_SETDROPSHADOW 0x1025
// A change is stored only with this flag and announced only with SPIF_SENDCHANGE, so a caller that
// wants both passes 1 | 2 = 3.
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDWININICHANGE 0x0002
#define SPIF_SENDCHANGE SPIF_SENDWININICHANGE

#ifndef ERROR_INVALID_SPI_VALUE
#define ERROR_INVALID_SPI_VALUE 1439L
#endif
#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif
#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

// ---- Images ------------------------------------------------------------------------

#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#endif
#ifndef IMAGE_ICON
#define IMAGE_ICON 1
#endif
#ifndef IMAGE_CURSOR
#define IMAGE_CURSOR 2
#endif
#ifndef LR_DEFAULTCOLOR
#define LR_DEFAULTCOLOR 0x00000000
#endif
#ifndef LR_MONOCHROME
#define LR_MONOCHROME 0x00000001
#endif
#ifndef LR_COPYRETURNORG
// CopyImage may then hand back the very handle it was given. Compare the two before deleting
// anything, or the same object is deleted twice.
#define LR_COPYRETURNORG 0x00000004
#endif
#ifndef LR_COPYDELETEORG
#define LR_COPYDELETEORG 0x00000008
#endif
#ifndef LR_LOADFROMFILE
#define LR_LOADFROMFILE 0x00000010
#endif
#ifndef LR_LOADTRANSPARENT
#define LR_LOADTRANSPARENT 0x00000020
#endif
#ifndef LR_DEFAULTSIZE
#define LR_DEFAULTSIZE 0x00000040
#endif
#ifndef LR_VGACOLOR
#define LR_VGACOLOR 0x00000080
#endif
#ifndef LR_LOADMAP3DCOLORS
#define LR_LOADMAP3DCOLORS 0x00001000
#endif
#ifndef LR_CREATEDIBSECTION
#define LR_CREATEDIBSECTION 0x00002000
#endif
#ifndef LR_SHARED
// A shared image is not the caller's to destroy, and loading it again can give the same handle.
// Without the flag each image from LoadImage belongs to the caller and has to be released with the
// function for its kind.
#define LR_SHARED 0x00008000
#endif

// The system's icons and cursors (hInstance NULL).
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_SHIELD MAKEINTRESOURCE(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
// The same number as IDI_APPLICATION: icons and cursors are numbered separately, and LoadCursor or
// LoadIcon decides which is meant. MAKEINTRESOURCE follows UNICODE, so these names fit the calls
// without a suffix; a direct call to the other form needs its own conversion.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
// Plain numbers, unlike the IDI_ names, so they need MAKEINTRESOURCE to be passed as the name to
// LoadImage.
#define OIC_SAMPLE 32512
#define OIC_HAND 32513
#define OIC_QUES 32514
#define OIC_BANG 32515
#define OIC_NOTE 32516
#define OIC_WINLOGO 32517
#define OIC_WARNING OIC_BANG
#define OIC_ERROR OIC_HAND
#define OIC_INFORMATION OIC_NOTE

// ---- Functions ---------------------------------------------------------------------

// Device contexts. GetDC(NULL) and CreateDC("DISPLAY") draw on the screen;
// ReleaseDC and DeleteDC give back what they got.
WINBASEAPI HDC WINAPI GetDC(HWND hWnd);
WINBASEAPI HDC WINAPI GetWindowDC(HWND hWnd);
WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
// A new memory DC holds a monochrome bitmap of one pixel, so select a real one before drawing. At
// the end select the old bitmap back first, then delete the new one and the DC: DeleteObject
// refuses a bitmap that is still selected.
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
WINBASEAPI HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort,
                                const void* pdm);
WINBASEAPI HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort,
                                const void* pdm);
WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc);
WINBASEAPI HWND WINAPI WindowFromDC(HDC hDC);
// The result is the level to give to RestoreDC. After two calls that returned 1 and 2,
// RestoreDC(hdc, -1) undoes the second only, while RestoreDC(hdc, 1) goes back to the first and
// drops both.
WINBASEAPI int WINAPI SaveDC(HDC hdc);
// nSavedDC > 0: that level; < 0: relative to the current one.
WINBASEAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index);

// Objects.
WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i);
// The previous object of that kind; for a region, the region's kind (SIMPLEREGION...).
WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
// Stock objects are never deleted (TRUE, nothing happens); an object selected
// into a DC is not deleted (FALSE), as on Windows NT.
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);
WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ h);
WINBASEAPI int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
WINBASEAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
WINBASEAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm);
WINBASEAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
WINBASEAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen);
WINBASEAPI HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                    int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                    DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                    DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
WINBASEAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                    int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                    DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                    DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
WINBASEAPI HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);
WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
// Bitmaps are at most 16384 x 16384 and 256 MB of pixels (ERROR_NOT_ENOUGH_MEMORY).
WINBASEAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                       const void* lpBits);
WINBASEAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm);
// Pass the DC of the window or screen, not a memory DC just made from it: that one still holds its
// monochrome bitmap, and the new bitmap would be monochrome too.
WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// The pixel memory stored in *ppvBits belongs to the bitmap and goes away with it. The caller must
// not free it, nor use it after DeleteObject.
WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage,
                                           void** ppvBits, HANDLE hSection, DWORD offset);
WINBASEAPI BOOL WINAPI GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize);

// Regions.
WINBASEAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
WINBASEAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect);
WINBASEAPI HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
WINBASEAPI HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2);
WINBASEAPI HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect);
WINBASEAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
// hrgnDst has to exist already, for example as CreateRectRgn(0, 0, 0, 0); its old content is
// replaced, and no new handle is made. It may be one of the sources, which is how a region is
// built up piece by piece.
WINBASEAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
WINBASEAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
WINBASEAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
WINBASEAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
WINBASEAPI BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect);
WINBASEAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
// The window keeps the region (the system owns it from then on).
WINBASEAPI int WINAPI SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
WINBASEAPI int WINAPI GetWindowRgn(HWND hWnd, HRGN hRgn);

// Device context state.
WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc);
// Like the other setters of colours and modes here, this returns the old value. Code that borrows
// a DC keeps it and sets it back, or brackets its changes with SaveDC and RestoreDC.
WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetBkColor(HDC hdc);
WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetBkMode(HDC hdc);
WINBASEAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINBASEAPI UINT WINAPI GetTextAlign(HDC hdc);
WINBASEAPI int WINAPI SetMapMode(HDC hdc, int iMode);
WINBASEAPI int WINAPI GetMapMode(HDC hdc);
WINBASEAPI int WINAPI SetROP2(HDC hdc, int rop2);
WINBASEAPI int WINAPI GetROP2(HDC hdc);
WINBASEAPI int WINAPI SetStretchBltMode(HDC hdc, int mode);
WINBASEAPI COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color);
WINBASEAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt);
WINBASEAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINBASEAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
WINBASEAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);

// Text.
WINBASEAPI BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// c counts characters, not bytes, and the text needs no terminator, so a part of a longer string
// can be drawn directly.
WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
WINBASEAPI BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                   LPCSTR lpString, UINT c, const INT* lpDx);
WINBASEAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                   LPCWSTR lpString, UINT c, const INT* lpDx);
// cchText -1: up to the terminator. The height of the text (from lprc->top to the
// text's bottom with DT_VCENTER or DT_BOTTOM); 0 on failure.
WINBASEAPI int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
WINBASEAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
// With the default GUI font, "Hello" measures 5 * 6 = 30 by 13 pixels; with the system font a new
// DC holds it is 5 * 8 = 40 by 16.
WINBASEAPI BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
WINBASEAPI BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz);
WINBASEAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpsz);
WINBASEAPI BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString,
                                             int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                                             LPSIZE lpSize);
// *lpnFit gets the number of characters that fit into nMaxExtent, while *lpSize still measures the
// whole string. At 6 pixels a character, a limit of 20 lets 3 fit (18 pixels). lpnDx gets running
// totals, 6, 12, 18, not single widths, and needs room for cchString entries.
WINBASEAPI BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString,
                                             int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                                             LPSIZE lpSize);
WINBASEAPI BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
WINBASEAPI BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
// Both ends are included, so the buffer needs iLast - iFirst + 1 entries: 26 for 'A' to 'Z'.
WINBASEAPI BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
WINBASEAPI int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName);
WINBASEAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName);

// Shapes and fills.
WINBASEAPI int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
WINBASEAPI int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
WINBASEAPI BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc);
WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width,
                                 int height);
WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
// Starts at the DC's current position and moves it to (x, y), so a chain of calls needs only one
// MoveToEx in front. The end point itself is not part of the line: from (0, 0) to (10, 0) covers x
// = 0 to 9.
WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
WINBASEAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc);
WINBASEAPI BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
WINBASEAPI BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
WINBASEAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn);
// The type behind pMesh follows ulMode: GRADIENT_RECT records for the two rectangle modes, records
// of three indices for triangles. nMesh counts those records, not bytes, and the void pointer
// means that a mismatch compiles.
WINBASEAPI BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh,
                                    ULONG nMesh, ULONG ulMode);
WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                              DWORD rop);
WINBASEAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest,
                                  HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
WINBASEAPI BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest,
                                      int hDest, HDC hdcSrc, int xoriginSrc, int yoriginSrc,
                                      int wSrc, int hSrc, UINT crTransparent);
WINBASEAPI BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest,
                                  int hDest, HDC hdcSrc, int xoriginSrc, int yoriginSrc, int wSrc,
                                  int hSrc, BLENDFUNCTION ftn);
WINBASEAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth,
                                  int cyWidth, UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw,
                                  UINT diFlags);

// Icons and cursors.
WINBASEAPI HICON WINAPI CreateIconIndirect(PICONINFO piconinfo);
WINBASEAPI HICON WINAPI CopyIcon(HICON hIcon);
WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon);
// The bitmaps are new objects of the caller's.
WINBASEAPI BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo);
WINBASEAPI HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor);
WINBASEAPI HCURSOR WINAPI GetCursor(void);
WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR hCursor);
// Works on a counter and not on a switch: FALSE lowers it, TRUE raises it, and the cursor shows
// while it is 0 or more. Each hiding call needs its own showing call; two calls with FALSE are not
// undone by one with TRUE.
WINBASEAPI int WINAPI ShowCursor(BOOL bShow);
WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
WINBASEAPI BOOL WINAPI SetCursorPos(int X, int Y);

// Images from a module's resources (RT_BITMAP; RT_GROUP_ICON with its RT_ICON
// images, or a single RT_ICON; RT_GROUP_CURSOR with RT_CURSOR) or, with
// LR_LOADFROMFILE, from a .bmp, .ico or .cur file. hInst NULL: the system's
// icons and cursors (IDI_*, IDC_*, OIC_*). Malformed data fails with
// ERROR_INVALID_DATA (files) or ERROR_RESOURCE_DATA_NOT_FOUND (resources).
WINBASEAPI HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy,
                                    UINT fuLoad);
WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy,
                                    UINT fuLoad);
WINBASEAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
// The bitmap belongs to the caller, who deletes it with DeleteObject. LoadIcon and LoadCursor
// differ: they give shared images, which must not be destroyed.
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
WINBASEAPI HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
WINBASEAPI HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);

// System colours and metrics.
WINBASEAPI DWORD WINAPI GetSysColor(int nIndex);
// Brushes of the system colours: never deleted, they follow SetSysColors.
WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int nIndex);
// The two arrays run in parallel, each with cElements entries: lpaRgbValues[i] is the new colour
// of index lpaElements[i].
WINBASEAPI BOOL WINAPI SetSysColors(int cElements, const INT* lpaElements,
                                    const COLORREF* lpaRgbValues);
WINBASEAPI int WINAPI GetSystemMetrics(int nIndex);
WINBASEAPI BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam,
                                             UINT fWinIni);
// pvParam is untyped, so the form called has to match the record: NONCLIENTMETRICSW and LOGFONTW
// belong here, their narrow forms to SystemParametersInfoA.
WINBASEAPI BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam,
                                             UINT fWinIni);

// Painting. A visible window with a non-empty update region gets WM_PAINT from
// GetMessage/PeekMessage once nothing is posted; BeginPaint validates it.
WINBASEAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
// Pairs with each BeginPaint and takes the same record. A WM_PAINT handler that leaves the update
// region as it is, by calling neither BeginPaint nor ValidateRect, gets the message again as soon
// as the queue is empty, and the loop never comes to rest.
WINBASEAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
WINBASEAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
WINBASEAPI BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
WINBASEAPI BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
WINBASEAPI BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn);
WINBASEAPI BOOL WINAPI UpdateWindow(HWND hWnd);
WINBASEAPI BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Ask before BeginPaint: that call validates the window, so afterwards the update region is empty
// and only rcPaint still tells what was to be painted.
WINBASEAPI BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
WINBASEAPI int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);

#ifdef UNICODE
#define LOGFONT LOGFONTW
#define PLOGFONT PLOGFONTW
#define LPLOGFONT LPLOGFONTW
#define TEXTMETRIC TEXTMETRICW
#define LPTEXTMETRIC LPTEXTMETRICW
#define NONCLIENTMETRICS NONCLIENTMETRICSW
#define HIGHCONTRAST HIGHCONTRASTW
#define CreateDC CreateDCW
// These are plain macros, so they rename every later use of the word, members of classes included.
// A method called GetObject or DrawText becomes GetObjectW or DrawTextW, and it has to be declared
// and called under the same UNICODE setting, or the names no longer meet at link time.
#define GetObject GetObjectW
#define CreateFont CreateFontW
#define CreateFontIndirect CreateFontIndirectW
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
#define DrawText DrawTextW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextExtentPoint GetTextExtentPointW
#define GetTextExtentExPoint GetTextExtentExPointW
#define GetTextMetrics GetTextMetricsW
#define GetCharWidth32 GetCharWidth32W
#define GetTextFace GetTextFaceW
#define LoadCursor LoadCursorW
#define LoadImage LoadImageW
#define LoadBitmap LoadBitmapW
#define LoadIcon LoadIconW
#define SystemParametersInfo SystemParametersInfoW
#else
// This list mirrors the one above. A name added to one branch needs its partner in the other, or
// code using it compiles under only one UNICODE setting.
#define LOGFONT LOGFONTA
#define PLOGFONT PLOGFONTA
#define LPLOGFONT LPLOGFONTA
#define TEXTMETRIC TEXTMETRICA
#define LPTEXTMETRIC LPTEXTMETRICA
#define NONCLIENTMETRICS NONCLIENTMETRICSA
#define HIGHCONTRAST HIGHCONTRASTA
#define CreateDC CreateDCA
#define GetObject GetObjectA
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextExtentPoint GetTextExtentPointA
#define GetTextExtentExPoint GetTextExtentExPointA
#define GetTextMetrics GetTextMetricsA
#define GetCharWidth32 GetCharWidth32A
#define GetTextFace GetTextFaceA
#define LoadCursor LoadCursorA
#define LoadImage LoadImageA
#define LoadBitmap LoadBitmapA
#define LoadIcon LoadIconA
#define SystemParametersInfo SystemParametersInfoA
#endif

// ---- the device mode of printers and displays ------------------------------------------------------------
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#ifndef PLATFORM_POINTL_DEFINED
#define PLATFORM_POINTL_DEFINED
typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL, *PPOINTL;
#endif

// The printer settings a driver keeps (the printer fields of the union only; the
// display ones share their bytes). dmDriverExtra bytes of the driver may follow.
#define PLATFORM_DEVMODE_FIELDS(CH)     \
    CH dmDeviceName[CCHDEVICENAME];     \
    WORD dmSpecVersion;                 \
    WORD dmDriverVersion;               \
    WORD dmSize;                        \
    WORD dmDriverExtra;                 \
    DWORD dmFields;                     \
    union {                             \
        struct {                        \
            short dmOrientation;        \
            short dmPaperSize;          \
            short dmPaperLength;        \
            short dmPaperWidth;         \
            short dmScale;              \
            short dmCopies;             \
            short dmDefaultSource;      \
            short dmPrintQuality;       \
        };                              \
        struct {                        \
            POINTL dmPosition;          \
            DWORD dmDisplayOrientation; \
            DWORD dmDisplayFixedOutput; \
        };                              \
    };                                  \
    short dmColor;                      \
    short dmDuplex;                     \
    short dmYResolution;                \
    short dmTTOption;                   \
    short dmCollate;                    \
    CH dmFormName[CCHFORMNAME];         \
    WORD dmLogPixels;                   \
    DWORD dmBitsPerPel;                 \
    DWORD dmPelsWidth;                  \
    DWORD dmPelsHeight;                 \
    union {                             \
        DWORD dmDisplayFlags;           \
        DWORD dmNup;                    \
    };                                  \
    DWORD dmDisplayFrequency;           \
    DWORD dmICMMethod;                  \
    DWORD dmICMIntent;                  \
    DWORD dmMediaType;                  \
    DWORD dmDitherType;                 \
    DWORD dmReserved1;                  \
    DWORD dmReserved2;                  \
    DWORD dmPanningWidth;               \
    DWORD dmPanningHeight;

// The narrow form uses BYTE and not CHAR for its names, so string functions need a cast.
// dmDriverExtra bytes may follow the record and start at dmSize: copy dmSize + dmDriverExtra
// bytes, as an assignment of the struct would lose the driver's part.
struct _devicemodeA {
    PLATFORM_DEVMODE_FIELDS(BYTE)
};
struct _devicemodeW {
    PLATFORM_DEVMODE_FIELDS(WCHAR)
};
#undef PLATFORM_DEVMODE_FIELDS
typedef struct _devicemodeA DEVMODEA, *PDEVMODEA, *LPDEVMODEA;
typedef struct _devicemodeW DEVMODEW, *PDEVMODEW, *LPDEVMODEW;
// Both unions count once: eight shorts, or a POINTL and two DWORDs, are 16 bytes either way. The
// fixed members add up to 92 bytes, and the two names add 2 * 32 or 2 * 64, giving 156 and 220.
static_assert(sizeof(DEVMODEA) == 156 && sizeof(DEVMODEW) == 220);

#define DM_SPECVERSION 0x0401
// These bits say which members of the record hold a value, so a member set without its bit may be
// ignored. Landscape in two copies needs DM_ORIENTATION | DM_COPIES = 0x101 in dmFields. The DM_
// messages of dialogs, such as DM_GETDEFID, are unrelated.
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

#ifdef UNICODE
// Unlike LOGFONT and the function names above, these are typedefs, so they obey scopes and do not
// rewrite other uses of the word.
typedef DEVMODEW DEVMODE;
typedef PDEVMODEW PDEVMODE;
typedef LPDEVMODEW LPDEVMODE;
#else
typedef DEVMODEA DEVMODE;
typedef PDEVMODEA PDEVMODE;
typedef LPDEVMODEA LPDEVMODE;
#endif

// The other dmFields bits.
#define DM_POSITION 0x00000020L
// dmNup shares its storage with dmDisplayFlags, so this bit and DM_DISPLAYFLAGS cannot both
// describe one record.
#define DM_NUP 0x00000040L
// dmDisplayOrientation lies over dmScale and dmCopies, so with this bit set those two do not hold
// printer values, and writing either changes the orientation.
#define DM_DISPLAYORIENTATION 0x00000080L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_LOGPIXELS 0x00020000L
// A display mode is described by this bit together with the two for its size: 0x40000 | 0x80000 |
// 0x100000 = 0x1C0000 for width, height and depth.
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define DM_ICMMETHOD 0x00800000L
#define DM_ICMINTENT 0x01000000L
#define DM_MEDIATYPE 0x02000000L
#define DM_DITHERTYPE 0x04000000L
#define DM_PANNINGWIDTH 0x08000000L
#define DM_PANNINGHEIGHT 0x10000000L
