// The drawing layer's shared state: the table of drawing objects and icons, the
// region arithmetic, fixed font metrics and the hooks between painting and the
// device contexts. Private to the platform library.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Drawing.h"
#include "win32/gdi.h"

namespace plat::gdi {

// ---- Regions: y-banded, x-sorted, non-overlapping rectangles ----------------------

struct Region {
    std::vector<RECT> rects;
};

// Coordinates are kept within this bound, so widths never overflow.
constexpr LONG kCoordLimit = 0x7FFFFFF;
LONG ClampCoord(LONG v);
Region RectRegion(LONG left, LONG top, LONG right, LONG bottom);
Region EllipseRegion(LONG left, LONG top, LONG right, LONG bottom);
Region RoundRectRegion(LONG left, LONG top, LONG right, LONG bottom, LONG ew, LONG eh);
Region CombineRegions(const Region& a, const Region& b, int mode);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const Region& r);
RECT RegionBox(const Region& r);
bool RegionContains(const Region& r, LONG x, LONG y);
void OffsetRegion(Region& r, LONG dx, LONG dy);

// ---- Objects ----------------------------------------------------------------------

enum class Kind { Brush, Pen, Font, Bitmap, Region, Icon };

struct Object {
    Kind kind = Kind::Brush;
    bool stock = false;
    // Brush (and pen colour).
    UINT brushStyle = BS_SOLID;
    COLORREF color = 0;
    ULONG_PTR hatch = 0;
    int sysColor = -1;  // a system colour brush follows its colour
    std::string pattern;
    // Pen.
    UINT penStyle = PS_SOLID;
    int penWidth = 1;
    // Font.
    LOGFONTW font{};
    // Bitmap, icon, cursor.
    LONG width = 0, height = 0;
    WORD planes = 1, bpp = 32;
    std::vector<BYTE> bits;
    bool dib = false;
    BITMAPINFOHEADER dibHeader{};
    std::string name;  // where it came from: "145", "'IDI_APPLICATION'", "'C:\x.ico'"
    // Pixels (0x00bbggrr; for icons 0x01000000 marks a transparent pixel), made on
    // first use for bitmaps of at most kMaxPixels; DIB sections use their bits.
    std::vector<COLORREF> px;
    // Region.
    Region region;
    // Icon or cursor.
    bool isIcon = true;
    bool shared = false;
    DWORD hotX = 0, hotY = 0;
};
using ObjectPtr = std::shared_ptr<Object>;

// One lock for objects, DCs and records; never held while a message goes out.
std::mutex& Lock();
// Under Lock().
HANDLE InsertLocked(ObjectPtr object);
ObjectPtr FindLocked(HANDLE h);
ObjectPtr FindKindLocked(HANDLE h, Kind kind);
bool RemoveLocked(HANDLE h);
// A new handle value for a DC (DCs live in their own table).
HANDLE NewHandleLocked();
std::string DescribeLocked(const Object& o);
COLORREF BrushColorLocked(const Object& o);
// Whether a DC holds the object now (then it cannot be deleted).
bool SelectedInDcLocked(HANDLE h);
size_t ObjectCountLocked(bool icons);

// ---- Pixels of memory DCs' bitmaps (GdiPixels.cpp) --------------------------------

constexpr size_t kMaxPixels = 4u << 20;
constexpr COLORREF kTransparentPixel = 0x01000000;
bool GetPixelLocked(Object& bm, LONG x, LONG y, COLORREF* out);
void SetPixelLocked(Object& bm, LONG x, LONG y, COLORREF c);
void FillPixelsLocked(Object& bm, const RECT& rc, COLORREF c);
// Nearest-neighbour copy; pixels of the transparent colour are skipped when
// transparent != CLR_INVALID.
void CopyPixelsLocked(Object& dst, const RECT& to, Object& src, const RECT& from,
                      COLORREF transparent);
void DrawIconPixelsLocked(Object& dst, const RECT& to, const Object& icon);

// ---- Fonts ------------------------------------------------------------------------

struct FontMetrics {
    LONG height = 13;
    LONG ascent = 10;
    LONG descent = 3;
    LONG internalLeading = 2;
    LONG avgWidth = 6;
    LONG maxWidth = 12;
    LONG weight = FW_NORMAL;
    LONG extra = 0;  // added to each character (bold)
};
FontMetrics MetricsOf(const LOGFONTW& lf);
LONG CharWidth(const FontMetrics& m, char16_t c);
LONG TextWidth(const FontMetrics& m, std::u16string_view text);
LOGFONTW StockFontDescription(int index);
LOGFONTW MakeLogFont(LONG height, LONG weight, std::u16string_view face);

// DrawText's layout of a text in a rectangle.
struct TextLayout {
    std::vector<std::u16string> lines;
    std::vector<POINT> origins;
    RECT bounds{};   // the text's extent (DT_CALCRECT's answer)
    int result = 0;  // DrawText's answer
};
TextLayout LayoutText(const FontMetrics& m, std::u16string_view text, const RECT& rc, UINT format);

// ---- Conversions ------------------------------------------------------------------

LOGFONTW ToWide(const LOGFONTA& lf);
LOGFONTA ToAnsi(const LOGFONTW& lf);
std::u16string FaceName(const LOGFONTW& lf);

// ---- Between the DCs and painting -------------------------------------------------

// Printer: a DC that CreateDC made for a printer of the spooler.
enum class DcType { Window, Paint, Memory, Display, Printer };
HDC CreateDcFor(HWND hwnd, DcType type, const RECT* clip);
bool DestroyDc(HDC hdc, DcType expected);
// Window records: BeginPaint starts a paint, EndPaint ends it.
void StartPaintRecords(HWND hwnd);
void FinishPaintRecords(HWND hwnd);
void ForgetWindowDrawing(HWND hwnd);

// System colours (GdiMetrics.cpp).
COLORREF SysColorValue(int index);

// Painting hooks (Paint.cpp), called by the message queue and the window layer.
}  // namespace plat::gdi
