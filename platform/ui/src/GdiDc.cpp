// Device contexts: their state (colours, modes, selected objects, clipping,
// saved levels) and the records of what is drawn on them.
#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

#include "GdiInternal.h"
#include "plat/Ansi.h"
#include "plat/Chars.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "win32/spooler.h"
#include "win32/errors.h"

namespace plat::gdi {

// Both are called here with Lock() already held, as the suffix on the helpers' names indicates.
HANDLE StockLocked(int index);
HANDLE DefaultBitmapLocked();

namespace {

// The limit applies to each list of records separately, not to all of them together.
constexpr size_t kMaxRecords = 10000;
// The surface of a DC made without a rectangle and the resolution reported by GetDeviceCaps both
// come from these two, so they agree.
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;

// SaveDC copies this struct whole and RestoreDC copies it back, so a field added here is saved and
// restored with no further code.
struct DcState {
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    COLORREF dcBrush = RGB(255, 255, 255);
    COLORREF dcPen = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    UINT align = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    HANDLE brush = nullptr, pen = nullptr, font = nullptr, bitmap = nullptr;
    POINT pos{}, brushOrg{}, viewportOrg{}, windowOrg{};
    Region clip;
    bool clipped = false;  // a clip region was selected (else the whole surface)
};

// One device context. hwnd is null for DCs not tied to a window and becomes null when the window
// is forgotten. The surface lies outside DcState, so saving and restoring do not touch it.
struct Dc {
    HDC h = nullptr;
    HWND hwnd = nullptr;
    DcType type = DcType::Window;
    RECT surface{};  // the drawable area before clipping
    DcState st;
    std::vector<DcState> saved;
    std::deque<DrawRecord> records;
};
using DcPtr = std::shared_ptr<Dc>;

// Drawing gathered per window, whichever of its DCs it came through. "all" holds everything,
// "paint" what is drawn while a paint is open, and "lastPaint" the last finished paint. "painting"
// counts nested paints.
struct WindowDrawing {
    std::deque<DrawRecord> all, paint, lastPaint;
    int painting = 0;
};

// The tables behind every DC handle and window record; they are read and changed with Lock() held.
struct Dcs {
    std::unordered_map<HDC, DcPtr> dcs;
    std::unordered_map<HWND, WindowDrawing> windows;
};

// Allocated once and never freed, so the tables remain usable while static objects are being
// destroyed at exit.
Dcs& D() {
    static Dcs* d = new Dcs;
    return *d;
}

// Returns null for an unknown handle without setting an error; that is left to the caller, since
// some callers are only asking.
DcPtr FindDcLocked(HDC h) {
    auto it = D().dcs.find(h);
    return it == D().dcs.end() ? nullptr : it->second;
}

// Appends and then trims, so the list keeps the newest records: the 10001st pushes out the first.
void Push(std::deque<DrawRecord>& list, const DrawRecord& r) {
    list.push_back(r);
    if (list.size() > kMaxRecords) list.pop_front();
}

// A brush handle as FillRect takes it: also a system colour index + 1.
HANDLE BrushHandle(HANDLE hbr) {
    // Small values are colour indexes shifted by one so that index 0 is not null: COLOR_WINDOW + 1
    // is 6 and gives the brush of colour 5. Null and real handles pass through. Callers do this
    // before Record takes the lock.
    auto v = reinterpret_cast<uintptr_t>(hbr);
    if (v > 0 && v <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(v - 1));
    return hbr;
}

// Leaves the record's brush fields as they were when the handle is not a brush. The stock DC_BRUSH
// has no fixed colour of its own, so its colour comes from the DC.
void FillBrush(DrawRecord& r, const Dc& dc, HANDLE hbr) {
    ObjectPtr b = FindKindLocked(hbr, Kind::Brush);
    if (!b) return;
    r.brushStyle = b->brushStyle;
    r.brushColor = hbr == StockLocked(DC_BRUSH) ? dc.st.dcBrush : BrushColorLocked(*b);
    r.brushImage = b->pattern;
}

// Takes a snapshot of the DC's colours, font, brush and pen, so later changes to the DC do not
// alter what was recorded. Callers then overwrite the fields that their operation uses
// differently.
DrawRecord Start(const Dc& dc, const char* op) {
    DrawRecord r;
    r.op = op;
    r.hwnd = dc.hwnd;
    r.textColor = dc.st.text;
    r.bkColor = dc.st.bk;
    r.bkMode = dc.st.bkMode;
    if (ObjectPtr f = FindKindLocked(dc.st.font, Kind::Font)) {
        FontMetrics m = MetricsOf(f->font);
        r.fontName = FaceName(f->font);
        r.fontHeight = m.height;
        r.fontWeight = m.weight;
        r.fontItalic = f->font.lfItalic != 0;
        r.fontUnderline = f->font.lfUnderline != 0;
    }
    FillBrush(r, dc, dc.st.brush);
    if (ObjectPtr p = FindKindLocked(dc.st.pen, Kind::Pen)) {
        r.penStyle = p->penStyle;
        r.penWidth = p->penWidth;
        r.penColor = dc.st.pen == StockLocked(DC_PEN) ? dc.st.dcPen : p->color;
    }
    return r;
}

// Stores the record with the DC and, if it has a window, with the window too. The DC's list goes
// when the DC is destroyed; the window's copy outlives it. Any DC of the window feeds "paint"
// while a paint is open.
void Add(Dc& dc, DrawRecord r) {
    Push(dc.records, r);
    if (!dc.hwnd) return;
    WindowDrawing& w = D().windows[dc.hwnd];
    Push(w.all, r);
    if (w.painting) Push(w.paint, r);
}

// Falls back to the system font, so measuring text works even when the selected handle no longer
// names a font.
FontMetrics DcFontLocked(const Dc& dc) {
    ObjectPtr f = FindKindLocked(dc.st.font, Kind::Font);
    return MetricsOf(f ? f->font : StockFontDescription(SYSTEM_FONT));
}

// Sorts the corners: (10,0)-(4,8) becomes (4,0)-(10,8).
RECT NormalRect(LONG l, LONG t, LONG r, LONG b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Runs f(dc) under the lock for a valid DC; otherwise fails with ERROR_INVALID_HANDLE.
template <class F>
auto WithDc(HDC h, decltype(std::declval<F>()(std::declval<Dc&>())) failed, F f) {
    // Held for the whole of f. std::mutex is not recursive, so f may use the Locked helpers but
    // must not call another entry point that takes the lock, such as SelectObject.
    std::lock_guard<std::mutex> guard(Lock());
    DcPtr dc = FindDcLocked(h);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    return f(*dc);
}

// The bitmap whose pixels a memory DC draws into (never a stock one).
ObjectPtr TargetLocked(const Dc& dc) {
    // DCs of other types have no pixels here; drawing on them leaves only a record.
    if (dc.type != DcType::Memory) return nullptr;
    ObjectPtr bm = FindKindLocked(dc.st.bitmap, Kind::Bitmap);
    return bm && !bm->stock ? bm : nullptr;
}

// The result means something only when *solid is true: the 0 returned otherwise is also the value
// of black.
COLORREF SolidColorLocked(const Dc& dc, HANDLE hbr, bool* solid) {
    ObjectPtr b = FindKindLocked(hbr, Kind::Brush);
    *solid = b && b->brushStyle == BS_SOLID;
    if (!*solid) return 0;
    return hbr == StockLocked(DC_BRUSH) ? dc.st.dcBrush : BrushColorLocked(*b);
}

// Marks the clip as following the surface, so SelectObject may recompute it when a bitmap of
// another size is selected.
void ResetClip(Dc& dc) {
    dc.st.clipped = false;
    dc.st.clip = RectRegion(dc.surface.left, dc.surface.top, dc.surface.right, dc.surface.bottom);
}

}  // namespace

// Makes a DC with the stock objects selected and enters it in the table. It takes the lock itself,
// so the caller must not hold it.
HDC CreateDcFor(HWND hwnd, DcType type, const RECT* clip) {
    std::lock_guard<std::mutex> guard(Lock());
    auto dc = std::make_shared<Dc>();
    dc->h = static_cast<HDC>(NewHandleLocked());
    dc->hwnd = hwnd;
    dc->type = type;
    dc->st.brush = StockLocked(WHITE_BRUSH);
    dc->st.pen = StockLocked(BLACK_PEN);
    dc->st.font = StockLocked(SYSTEM_FONT);
    dc->st.bitmap = DefaultBitmapLocked();
    // A memory DC starts as one pixel whatever clip says, and grows when a bitmap is selected.
    // Otherwise the given rectangle is the surface, or the whole screen when there is none.
    dc->surface = type == DcType::Memory ? RECT{0, 0, 1, 1}
                  : clip                 ? *clip
                                         : RECT{0, 0, kScreenWidth, kScreenHeight};
    ResetClip(*dc);
    D().dcs[dc->h] = dc;
    return dc->h;
}

// Only the family of the expected type counts: Memory also matches Display and Printer DCs. On a
// mismatch the DC stays alive and the result is false, so ReleaseDC cannot end a DC from
// CreateCompatibleDC.
bool DestroyDc(HDC hdc, DcType expected) {
    std::lock_guard<std::mutex> guard(Lock());
    DcPtr dc = FindDcLocked(hdc);
    if (!dc) return false;
    // DeleteDC ends the DCs CreateDC and CreateCompatibleDC made, ReleaseDC and
    // EndPaint the others.
    auto created = [](DcType t) {
        return t == DcType::Memory || t == DcType::Display || t == DcType::Printer;
    };
    bool memory = created(dc->type);
    bool wantMemory = created(expected);
    if (memory != wantMemory) return false;
    D().dcs.erase(hdc);
    return true;
}

// Only the outermost paint clears the list; a nested one goes on adding to it. Each call needs a
// matching FinishPaintRecords.
void StartPaintRecords(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Lock());
    WindowDrawing& w = D().windows[hwnd];
    if (w.painting++ == 0) w.paint.clear();
}

void FinishPaintRecords(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Lock());
    WindowDrawing& w = D().windows[hwnd];
    // Publishes the list when the outermost paint ends and ignores an unmatched call. A moved-from
    // deque has unspecified contents, hence the clear.
    if (w.painting > 0 && --w.painting == 0) w.lastPaint = std::move(w.paint), w.paint.clear();
}

// Drops the open-paint count along with the records, so a FinishPaintRecords that comes later
// finds a fresh entry and does nothing.
void ForgetWindowDrawing(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Lock());
    D().windows.erase(hwnd);
    // DCs the window still had become plain screen DCs; their records stay.
    for (auto& [h, dc] : D().dcs)
        if (dc->hwnd == hwnd) dc->hwnd = nullptr;
}

// Returns 0 for a handle that is no DC. Display and printer DCs count as OBJ_DC, like those of
// windows.
DWORD DcObjectTypeLocked(HANDLE h) {
    DcPtr dc = FindDcLocked(static_cast<HDC>(h));
    if (!dc) return 0;
    return dc->type == DcType::Memory ? OBJ_MEMDC : OBJ_DC;
}

size_t DcCountLocked() { return D().dcs.size(); }

// Searches the current state of each DC, so the cost grows with the number of live DCs.
bool SelectedInDcLocked(HANDLE h) {
    for (auto& [hdc, dc] : D().dcs) {
        const DcState& s = dc->st;
        if (s.brush == h || s.pen == h || s.font == h || s.bitmap == h) return true;
    }
    return false;
}

}  // namespace plat::gdi

using namespace plat::gdi;
using plat::DrawRecord;

// ---- Device contexts -----------------------------------------------------------------

HDC WINAPI GetDC(HWND hWnd) {
    // Null means the screen: no window is attached and the surface is the full screen size.
    if (!hWnd) return CreateDcFor(nullptr, DcType::Window, nullptr);
    RECT rc;
    // The client area is read once, so resizing the window later does not change the surface of a
    // DC already handed out.
    if (!GetClientRect(hWnd, &rc)) return nullptr;
    return CreateDcFor(hWnd, DcType::Window, &rc);
}

HDC WINAPI GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

// The window argument plays no part; the DC handle alone decides. A DC made by CreateDC or
// CreateCompatibleDC gives 0 and stays alive.
int WINAPI ReleaseDC(HWND, HDC hDC) { return DestroyDc(hDC, DcType::Window) ? 1 : 0; }

// The source DC is only checked for validity; nothing is copied from it, and null is accepted.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc) {
        // The inner scope releases the lock before CreateDcFor takes it again; holding it across
        // that call would deadlock.
        std::lock_guard<std::mutex> guard(Lock());
        if (!FindDcLocked(hdc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    return CreateDcFor(nullptr, DcType::Memory, nullptr);
}

HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const void*) {
    auto isDisplay = [](LPCWSTR s) {
        return s && plat::CompareFoldedW(s, u"DISPLAY", SIZE_MAX) == 0;
    };
    auto isDisplayDevice = [](LPCWSTR s) {
        return s && plat::CompareFoldedW(s, u"\\\\.\\DISPLAY1", SIZE_MAX) == 0;
    };
    // Either name is enough for a display. Testing this first keeps display names from reaching
    // the spooler.
    if (isDisplay(pwszDriver) || isDisplayDevice(pwszDevice))
        return CreateDcFor(nullptr, DcType::Display, nullptr);
    // A printer the spooler knows by that name: its drawing is recorded like a
    // screen's.
    HANDLE printer = nullptr;
    // Opening the printer serves only to find out whether the name exists. The handle is closed at
    // once, and the DC keeps no link to it.
    if (pwszDevice && OpenPrinterW(const_cast<LPWSTR>(pwszDevice), &printer, nullptr)) {
        ClosePrinter(printer);
        return CreateDcFor(nullptr, DcType::Printer, nullptr);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR, const void* pdm) {
    std::u16string d = plat::AnsiToWide(pwszDriver), v = plat::AnsiToWide(pwszDevice);
    // c_str() is never null, so the caller's own pointers are tested to pass on the difference
    // between a missing name and an empty one.
    return CreateDCW(pwszDriver ? d.c_str() : nullptr, pwszDevice ? v.c_str() : nullptr, nullptr,
                     pdm);
}

BOOL WINAPI DeleteDC(HDC hdc) {
    // Memory stands here for all the types DeleteDC may end; DestroyDc compares families.
    if (DestroyDc(hdc, DcType::Memory)) return TRUE;
    return plat::FailWith(ERROR_INVALID_HANDLE);
}

HWND WINAPI WindowFromDC(HDC hDC) {
    return WithDc(hDC, static_cast<HWND>(nullptr), [](Dc& dc) { return dc.hwnd; });
}

// Returns the new depth, which is the level number to give RestoreDC later: the first save returns
// 1. An invalid DC gives 0.
int WINAPI SaveDC(HDC hdc) {
    return WithDc(hdc, 0, [](Dc& dc) {
        dc.saved.push_back(dc.st);
        return static_cast<int>(dc.saved.size());
    });
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
    return WithDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        int depth = static_cast<int>(dc.saved.size());
        // A positive number is a level and a negative one counts back from the top. With three
        // saved states, -1 gives 3 + 1 - 1 = 3, the latest, and -3 gives 1.
        int level = nSavedDC > 0 ? nSavedDC : depth + 1 + nSavedDC;
        if (nSavedDC == 0 || level < 1 || level > depth) return FALSE;
        // The copy must come before the resize, which destroys this level and those above it.
        // Restoring level 2 of 3 leaves one saved state.
        dc.st = dc.saved[static_cast<size_t>(level - 1)];
        dc.saved.resize(static_cast<size_t>(level - 1));
        return TRUE;
    });
}

// The DC is only checked for validity; every type gets the same figures, and an unknown index
// gives 0.
int WINAPI GetDeviceCaps(HDC hdc, int index) {
    return WithDc(hdc, 0, [&](Dc&) {
        switch (index) {
            case DRIVERVERSION:
                return 0x4000;
            case TECHNOLOGY:
                return DT_RASDISPLAY;
            case HORZSIZE:
                // Millimetres that fit the pixels at 96 per inch: 1024 * 25.4 / 96 is about 271,
                // and 768 gives about 203. Change these along with the screen size.
                return 271;
            case VERTSIZE:
                return 203;
            case HORZRES:
            case DESKTOPHORZRES:
                return static_cast<int>(kScreenWidth);
            case VERTRES:
            case DESKTOPVERTRES:
                return static_cast<int>(kScreenHeight);
            case BITSPIXEL:
                return 32;
            case PLANES:
                return 1;
            case NUMBRUSHES:
            case NUMPENS:
            case NUMCOLORS:
                // The Win32 answer for a device with too many colours to count.
                return -1;
            case ASPECTX:
            case ASPECTY:
                return 36;
            case ASPECTXY:
                // The diagonal of the 36 by 36 aspect above: 36 * 1.414 is about 51.
                return 51;
            case LOGPIXELSX:
            case LOGPIXELSY:
                return 96;
            case COLORRES:
                return 24;
            case VREFRESH:
                return 60;
            case RASTERCAPS:
                return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                       RC_STRETCHDIB;
            default:
                return 0;
        }
    });
}

// ---- Objects in a DC -----------------------------------------------------------------

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    std::lock_guard<std::mutex> guard(Lock());
    DcPtr dc = FindDcLocked(hdc);
    ObjectPtr o = FindLocked(h);
    if (!dc || !o || o->kind == Kind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcState& s = dc->st;
    HANDLE old = nullptr;
    switch (o->kind) {
        case Kind::Brush:
            old = s.brush, s.brush = h;
            break;
        case Kind::Pen:
            old = s.pen, s.pen = h;
            break;
        case Kind::Font:
            old = s.font, s.font = h;
            break;
        case Kind::Bitmap: {
            // Only memory DCs take bitmaps. This refusal returns null without setting an error.
            if (dc->type != DcType::Memory) return nullptr;
            // A bitmap may be in one DC at a time, so a second selection fails. Stock bitmaps are
            // exempt, and selecting the bitmap that is already current passes.
            if (h != s.bitmap && !o->stock)
                for (auto& [other, odc] : D().dcs)
                    if (odc->st.bitmap == h) return nullptr;
            old = s.bitmap, s.bitmap = h;
            // The bitmap's size becomes the drawable area. The clip follows it only if none was
            // set explicitly; an explicit clip is kept.
            dc->surface = RECT{0, 0, o->width, o->height};
            if (!s.clipped) ResetClip(*dc);
            break;
        }
        case Kind::Region: {
            Region surface = RectRegion(dc->surface.left, dc->surface.top, dc->surface.right,
                                        dc->surface.bottom);
            // Starts from the surface and not from the current clip, so a new region replaces the
            // old one and cannot reach outside the surface. The result is stored by value, so the
            // DC does not depend on the region object afterwards.
            s.clip = CombineRegions(o->region, surface, RGN_AND);
            s.clipped = true;
            // The kind of region travels as a small number inside a handle; SelectClipRgn casts it
            // back to int.
            return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(RegionKind(s.clip)));
        }
        case Kind::Icon:
            break;
    }
    return old;
}

// Reports the current handle without changing it; an unknown type gives null and sets no error.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    return WithDc(hdc, static_cast<HGDIOBJ>(nullptr), [&](Dc& dc) -> HGDIOBJ {
        switch (type) {
            case OBJ_BRUSH:
                return dc.st.brush;
            case OBJ_PEN:
                return dc.st.pen;
            case OBJ_FONT:
                return dc.st.font;
            case OBJ_BITMAP:
                return dc.st.bitmap;
            default:
                return nullptr;
        }
    });
}

// ---- State ---------------------------------------------------------------------------

#define DC_FIELD_SETTER(name, type, field, invalid)                  \
    type WINAPI name(HDC hdc, type value) {                          \
        return WithDc(hdc, static_cast<type>(invalid), [&](Dc& dc) { \
            type old = static_cast<type>(dc.st.field);               \
            dc.st.field = value;                                     \
            return old;                                              \
        });                                                          \
    }
// "field" is pasted in as a member of DcState. On a bad DC, "invalid" is returned and WithDc sets
// the error.
#define DC_FIELD_GETTER(name, type, field, invalid)                            \
    type WINAPI name(HDC hdc) {                                                \
        return WithDc(hdc, static_cast<type>(invalid),                         \
                      [&](Dc& dc) { return static_cast<type>(dc.st.field); }); \
    }

// The setters made here store any value they are given and return the old one. Setters that check
// their argument are written out by hand below.
DC_FIELD_SETTER(SetTextColor, COLORREF, text, CLR_INVALID)
DC_FIELD_GETTER(GetTextColor, COLORREF, text, CLR_INVALID)
DC_FIELD_SETTER(SetBkColor, COLORREF, bk, CLR_INVALID)
DC_FIELD_GETTER(GetBkColor, COLORREF, bk, CLR_INVALID)
DC_FIELD_SETTER(SetDCBrushColor, COLORREF, dcBrush, CLR_INVALID)
DC_FIELD_SETTER(SetDCPenColor, COLORREF, dcPen, CLR_INVALID)
DC_FIELD_GETTER(GetBkMode, int, bkMode, 0)
DC_FIELD_SETTER(SetTextAlign, UINT, align, 0xFFFFFFFF)
DC_FIELD_GETTER(GetTextAlign, UINT, align, 0xFFFFFFFF)
DC_FIELD_GETTER(GetMapMode, int, mapMode, 0)
DC_FIELD_GETTER(GetROP2, int, rop2, 0)
DC_FIELD_SETTER(SetStretchBltMode, int, stretchMode, 0)

int WINAPI SetBkMode(HDC hdc, int mode) {
    // Valid modes start at 1, so a return of 0 is always a failure and never the previous mode.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc(hdc, 0, [&](Dc& dc) { return std::exchange(dc.st.bkMode, mode); });
}

int WINAPI SetMapMode(HDC hdc, int iMode) {
    // The mapping modes run from MM_TEXT (1) to MM_ANISOTROPIC (8), so this one test of the range
    // covers them all.
    if (iMode < MM_TEXT || iMode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc(hdc, 0, [&](Dc& dc) { return std::exchange(dc.st.mapMode, iMode); });
}

int WINAPI SetROP2(HDC hdc, int rop2) {
    // R2_BLACK to R2_WHITE are 1 to 16, which again leaves 0 free to mean failure.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc(hdc, 0, [&](Dc& dc) { return std::exchange(dc.st.rop2, rop2); });
}

namespace {

// The member pointer picks which point to set, so the origins and the current position share this
// code. The old value is handed out before it is overwritten; old may be null.
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (old) *old = dc.st.*field;
        dc.st.*field = POINT{x, y};
        return TRUE;
    });
}

}  // namespace

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::brushOrg, x, y, lppt);
}

BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (lppt) *lppt = dc.st.brushOrg;
        return TRUE;
    });
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::viewportOrg, x, y, lppt);
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::windowOrg, x, y, lppt);
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        if (lppt) *lppt = dc.st.pos;
        return TRUE;
    });
}

// Gives the bounding box of the clip, so holes cut by ExcludeClipRect do not show in it. The
// return value tells a simple region from a complex one.
int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
    return WithDc(hdc, static_cast<int>(ERROR), [&](Dc& dc) {
        if (lprect) *lprect = RegionBox(dc.st.clip);
        return RegionKind(dc.st.clip);
    });
}

namespace {

// Works on the current clip, so calls add up: intersecting with (10,10)-(50,50) and then
// (30,30)-(90,90) leaves (30,30)-(50,50). Setting clipped keeps the result when another bitmap is
// selected.
int ClipWith(HDC hdc, int left, int top, int right, int bottom, int mode) {
    return WithDc(hdc, static_cast<int>(ERROR), [&](Dc& dc) {
        dc.st.clip = CombineRegions(dc.st.clip, RectRegion(left, top, right, bottom), mode);
        dc.st.clipped = true;
        return RegionKind(dc.st.clip);
    });
}

}  // namespace

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return ClipWith(hdc, left, top, right, bottom, RGN_AND);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return ClipWith(hdc, left, top, right, bottom, RGN_DIFF);
}

// A null region removes the clip and opens the whole surface again. A region goes through
// SelectObject, which returns its kind in place of a handle.
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    if (hrgn) return static_cast<int>(reinterpret_cast<intptr_t>(SelectObject(hdc, hrgn)));
    return WithDc(hdc, static_cast<int>(ERROR), [&](Dc& dc) {
        ResetClip(dc);
        return RegionKind(dc.st.clip);
    });
}

// ---- Text ----------------------------------------------------------------------------

namespace {

// A negative count means the text ends at its zero. The count is in bytes, and in a multi-byte
// code page the result can have fewer characters.
std::u16string Wide(LPCSTR s, int c) {
    if (!s) return {};
    size_t n = c < 0 ? strlen(s) : static_cast<size_t>(c);
    return plat::AnsiToWide(std::string_view(s, n));
}

// Makes no copy: the view is good only while the caller's buffer is, so anything that outlives the
// call must copy the text, as TextOutCommon does.
std::u16string_view WideView(LPCWSTR s, int c) {
    if (!s) return {};
    if (c < 0) return std::u16string_view(s);
    return std::u16string_view(s, static_cast<size_t>(c));
}

// Shared path of the TextOut and ExtTextOut calls: measure the text, apply the alignment, move the
// current position if asked, then record. dx, if given, must have one advance for each UTF-16 unit
// of text.
BOOL TextOutCommon(HDC hdc, int x, int y, UINT options, const RECT* rc, std::u16string_view text,
                   const INT* dx, const char* op) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        FontMetrics m = DcFontLocked(dc);
        LONG width = 0;
        if (dx) {
            // Summed in 64 bits and then clamped, so huge advances cannot overflow LONG and a
            // negative total counts as 0.
            int64_t w = 0;
            for (size_t i = 0; i < text.size(); i++) w += dx[i];
            width = static_cast<LONG>(std::clamp<int64_t>(w, 0, 0x7FFFFFFF));
        } else {
            width = TextWidth(m, text);
        }
        // With TA_UPDATECP the caller's x and y are ignored and the text starts at the current
        // position.
        if (dc.st.align & TA_UPDATECP) x = dc.st.pos.x, y = dc.st.pos.y;
        LONG left = x;
        // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the full mask must be tested first.
        // With x = 100 and a width of 40, centred text starts at 80 and right-aligned text at 60.
        if ((dc.st.align & TA_CENTER) == TA_CENTER)
            left = x - width / 2;
        else if (dc.st.align & TA_RIGHT)
            left = x - width;
        LONG top = y;
        // The same holds here: TA_BASELINE (24) contains TA_BOTTOM (8). With y = 50, an ascent of
        // 12 and a height of 16, the top is 38 for baseline and 34 for bottom.
        if ((dc.st.align & TA_BASELINE) == TA_BASELINE)
            top = y - m.ascent;
        else if (dc.st.align & TA_BOTTOM)
            top = y - m.height;
        // Right-aligned text leaves the position at its left edge and other text at its right end.
        // x and y still hold the starting point, which goes into the record.
        if (dc.st.align & TA_UPDATECP) dc.st.pos.x = (dc.st.align & TA_RIGHT) ? left : left + width;
        DrawRecord r = Start(dc, op);
        r.text = std::u16string(text);
        r.points.push_back(POINT{x, y});
        // The caller's rectangle is recorded only if an option makes use of it; otherwise the
        // record holds the box of the text itself.
        r.rect = (rc && (options & (ETO_OPAQUE | ETO_CLIPPED)))
                     ? *rc
                     : RECT{left, top, left + width, top + m.height};
        r.flags = options;
        // Of a text call, only the opaque background changes a bitmap's pixels; the text itself is
        // kept in the record.
        if (ObjectPtr bm = TargetLocked(dc); bm && rc && (options & ETO_OPAQUE))
            FillPixelsLocked(*bm, *rc, dc.st.bk);
        Add(dc, std::move(r));
        return TRUE;
    });
}

}  // namespace

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    // Refused here because the conversion helpers would take a negative count as "up to the
    // terminator". A null string is fine when the count is 0.
    if (c < 0 || (c > 0 && !lpString)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return TextOutCommon(hdc, x, y, 0, nullptr, WideView(lpString, c), nullptr, "TextOut");
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    if (c < 0 || (c > 0 && !lpString)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return TextOutCommon(hdc, x, y, 0, nullptr, Wide(lpString, c), nullptr, "TextOut");
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString,
                        UINT c, const INT* lpDx) {
    // The count is unsigned here but an int in the helpers, where a larger value would turn
    // negative and mean "up to the terminator".
    if (c > 0x7FFFFFFF || (c > 0 && !lpString)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return TextOutCommon(hdc, x, y, options, lprect, WideView(lpString, static_cast<int>(c)), lpDx,
                         "ExtTextOut");
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                        UINT c, const INT*) {
    if (c > 0x7FFFFFFF || (c > 0 && !lpString)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return TextOutCommon(hdc, x, y, options, lprect, Wide(lpString, static_cast<int>(c)), nullptr,
                         "ExtTextOut");
}

namespace {

// Lays the text out once, then either reports the size or records the drawing. Returns the
// layout's result in both cases, and 0 for a missing rectangle or an invalid DC.
int DrawTextCommon(HDC hdc, std::u16string_view text, LPRECT lprc, UINT format) {
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc(hdc, 0, [&](Dc& dc) {
        FontMetrics m = DcFontLocked(dc);
        TextLayout layout = LayoutText(m, text, *lprc, format);
        // DT_CALCRECT only measures: the caller's rectangle is updated and nothing is recorded.
        if (format & DT_CALCRECT) {
            if (format & DT_SINGLELINE) {
                lprc->right = layout.bounds.right;
                // For a single line the bottom comes from the rectangle's own top and the font
                // height, not from the layout's bounds.
                lprc->bottom = lprc->top + m.height;
            } else {
                lprc->right = layout.bounds.right;
                lprc->bottom = layout.bounds.bottom;
            }
            return layout.result;
        }
        DrawRecord r = Start(dc, "DrawText");
        r.rect = *lprc;
        r.flags = format;
        // The lines are joined as the layout broke them, so the record shows where the text
        // wrapped. The origins are stored beside them as points.
        for (size_t i = 0; i < layout.lines.size(); i++) {
            if (i) r.text += u'\n';
            r.text += layout.lines[i];
        }
        r.points = layout.origins;
        Add(dc, std::move(r));
        return layout.result;
    });
}

}  // namespace

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    // A count of -1 with a null string is refused too, as there is no terminator to look for.
    if (!lpchText && cchText != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return DrawTextCommon(hdc, WideView(lpchText, cchText), lprc, format);
}

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    if (!lpchText && cchText != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return DrawTextCommon(hdc, Wide(lpchText, cchText), lprc, format);
}

namespace {

// Adds up character widths to fill dx with running totals and to count how many fit. With widths
// of 8 and a limit of 20 the totals are 8, 16 and 24, so fit is 2 and dx gets 8 and 16.
BOOL ExtentCommon(HDC hdc, std::u16string_view text, int maxExtent, LPINT fit, LPINT dx,
                  LPSIZE size) {
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        FontMetrics m = DcFontLocked(dc);
        int64_t w = 0;
        int n = 0;
        for (size_t i = 0; i < text.size(); i++) {
            w += CharWidth(m, text[i]);
            // The limit counts only if the caller wants fit; otherwise the loop runs through the
            // whole text. Entries of dx past the break are left unwritten.
            if (fit && w > maxExtent) break;
            if (dx) dx[i] = static_cast<INT>(std::min<int64_t>(w, 0x7FFFFFFF));
            n++;
        }
        if (fit) *fit = n;
        // The size is that of the whole text, even where the loop stopped early.
        if (size) *size = SIZE{TextWidth(m, text), m.height};
        return TRUE;
    });
}

}  // namespace

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    if (c < 0 || !psizl || (c > 0 && !lpString)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    // The extent of 0 has no effect, because without a fit pointer the limit is not looked at.
    return ExtentCommon(hdc, WideView(lpString, c), 0, nullptr, nullptr, psizl);
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    if (c < 0 || !psizl || (c > 0 && !lpString)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return ExtentCommon(hdc, Wide(lpString, c), 0, nullptr, nullptr, psizl);
}

BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpsz) {
    return GetTextExtentPoint32W(hdc, lpString, c, lpsz);
}

BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz) {
    return GetTextExtentPoint32A(hdc, lpString, c, lpsz);
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent,
                                  LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
    if (cchString < 0 || (cchString > 0 && !lpszString))
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    return ExtentCommon(hdc, WideView(lpszString, cchString), nMaxExtent, lpnFit, lpnDx, lpSize);
}

BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent,
                                  LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize) {
    if (cchString < 0 || (cchString > 0 && !lpszString))
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    // Widths are per character of the converted text; single-byte pages only match
    // bytes to characters one for one.
    std::u16string w = Wide(lpszString, cchString);
    return ExtentCommon(hdc, w, nMaxExtent, lpnFit, lpnDx, lpSize);
}

namespace {

// Serves both the A and W structures, which differ in the width of their character fields.
template <class TM>
void FillMetrics(const FontMetrics& m, const LOGFONTW& lf, TM* tm) {
    // Clears first, so fields not set below, such as tmOverhang, read as 0.
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = 0;
    // The extra spacing between characters is part of the average.
    tm->tmAveCharWidth = m.avgWidth + m.extra;
    tm->tmMaxCharWidth = m.maxWidth;
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    // Chosen by the size of the field: 0xFFFC does not fit the single byte of the A structure.
    if constexpr (sizeof(tm->tmLastChar) == 1)
        tm->tmLastChar = 0xFF;
    else
        tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // In Win32 a set TMPF_FIXED_PITCH means the opposite of its name: the pitch is variable.
    tm->tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE;
    tm->tmCharSet = lf.lfCharSet;
}

template <class TM>
BOOL MetricsCommon(HDC hdc, TM* tm) {
    if (!tm) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        ObjectPtr f = FindKindLocked(dc.st.font, Kind::Font);
        // The description itself is needed, not just its metrics, because the italic, underline,
        // strikeout and character set values are taken from it.
        LOGFONTW lf = f ? f->font : StockFontDescription(SYSTEM_FONT);
        FillMetrics(MetricsOf(lf), lf, tm);
        return TRUE;
    });
}

BOOL CharWidths(HDC hdc, UINT first, UINT last, LPINT buffer) {
    // The order is checked before the subtraction, which would wrap on unsigned values. The buffer
    // must have room for last - first + 1 widths. Codes above 0xFFFF do not fit a char16_t and are
    // measured as U+4E00.
    if (!buffer || last < first || last - first > 0xFFFF)
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    return WithDc(hdc, FALSE, [&](Dc& dc) {
        FontMetrics m = DcFontLocked(dc);
        for (UINT c = first; c <= last; c++)
            buffer[c - first] = CharWidth(m, static_cast<char16_t>(c > 0xFFFF ? 0x4E00 : c));
        return TRUE;
    });
}

}  // namespace

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) { return MetricsCommon(hdc, lptm); }
BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) { return MetricsCommon(hdc, lptm); }

BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return CharWidths(hdc, iFirst, iLast, lpBuffer);
}

BOOL WINAPI GetCharWidth32A(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
    return CharWidths(hdc, iFirst, iLast, lpBuffer);
}

// Without a buffer the result is the room needed with the terminator: 6 for "Arial". With one it
// is the number of characters copied without it: c = 4 stores "Ari" and returns 3.
int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
    return WithDc(hdc, 0, [&](Dc& dc) {
        ObjectPtr f = FindKindLocked(dc.st.font, Kind::Font);
        std::u16string face = f ? FaceName(f->font) : u"System";
        if (!lpName) return static_cast<int>(face.size() + 1);
        if (c <= 0) return 0;
        size_t n = std::min<size_t>(face.size(), static_cast<size_t>(c - 1));
        std::copy_n(face.data(), n, lpName);
        lpName[n] = 0;
        return static_cast<int>(n);
    });
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    WCHAR face[LF_FACESIZE];
    // The wide call checks the DC and sets the error. Lengths below are counted in converted
    // bytes, which can differ from the number of characters.
    if (!GetTextFaceW(hdc, LF_FACESIZE, face)) return 0;
    std::string a = plat::WideToAnsi(face);
    if (!lpName) return static_cast<int>(a.size() + 1);
    if (c <= 0) return 0;
    size_t n = std::min<size_t>(a.size(), static_cast<size_t>(c - 1));
    std::copy_n(a.data(), n, lpName);
    lpName[n] = 0;
    return static_cast<int>(n);
}

// ---- Shapes --------------------------------------------------------------------------

namespace {

// Records op on a valid DC; prepare fills what is particular to it.
template <class Prepare>
BOOL Record(HDC hdc, const char* op, Prepare prepare) {
    // prepare runs under the lock after the snapshot is taken, and may also change the DC or its
    // pixels. If it returns false nothing is recorded, so it should check its arguments before
    // changing anything.
    return WithDc(hdc, FALSE, [&](Dc& dc) -> BOOL {
        DrawRecord r = Start(dc, op);
        if (!prepare(dc, r)) return FALSE;
        Add(dc, std::move(r));
        return TRUE;
    });
}

BOOL RecordRect(HDC hdc, const char* op, RECT rc) {
    return Record(hdc, op, [&](Dc&, DrawRecord& r) {
        r.rect = rc;
        return true;
    });
}

// Records a fill or a frame with the brush passed in, replacing the DC's own brush that Start had
// put in the record. Pixels change only for a solid brush on a memory DC.
BOOL RecordWithBrush(HDC hdc, const char* op, RECT rc, HANDLE hbr) {
    hbr = BrushHandle(hbr);
    return Record(hdc, op, [&](Dc& dc, DrawRecord& r) {
        if (!FindKindLocked(hbr, Kind::Brush)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        FillBrush(r, dc, hbr);
        r.rect = rc;
        bool solid;
        COLORREF c = SolidColorLocked(dc, hbr, &solid);
        if (ObjectPtr bm = TargetLocked(dc); bm && solid) {
            // The operation's name selects the drawing: "FillRect" fills, and any other name gets
            // the border.
            if (std::string_view(op) == "FillRect") {
                FillPixelsLocked(*bm, rc, c);
            } else {
                // Four strips of one pixel. Right and bottom are exclusive, so (0,0)-(10,10)
                // colours rows 0 and 9 and columns 0 and 9.
                FillPixelsLocked(*bm, RECT{rc.left, rc.top, rc.right, rc.top + 1}, c);
                FillPixelsLocked(*bm, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, c);
                FillPixelsLocked(*bm, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, c);
                FillPixelsLocked(*bm, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, c);
            }
        }
        return true;
    });
}

// Copies the region out for use under the lock, or sets the error and returns false. Call it with
// the lock held.
bool RegionOf(HRGN hrgn, Region* out) {
    ObjectPtr o = FindKindLocked(hrgn, Kind::Region);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    *out = o->region;
    return true;
}

void SetImage(DrawRecord& r, const Object& o) { r.image = DescribeLocked(o); }

// Shared by all the block transfers. "from" is used only to copy pixels, and a "transparent" other
// than CLR_INVALID asks for a copy that leaves that colour out. The raster operation goes into the
// record's flags.
BOOL Blt(const char* op, HDC hdcDest, RECT dest, HDC hdcSrc, DWORD rop, RECT from = {},
         COLORREF transparent = CLR_INVALID) {
    return Record(hdcDest, op, [&](Dc& dc, DrawRecord& r) {
        r.rect = dest;
        r.flags = rop;
        if (hdcSrc) {
            DcPtr src = FindDcLocked(hdcSrc);
            if (!src) {
                SetLastError(ERROR_INVALID_HANDLE);
                return false;
            }
            // A memory source is described by its bitmap; the others have no pixels to describe
            // and are named by what they show.
            if (src->type == DcType::Memory) {
                if (ObjectPtr bm = FindKindLocked(src->st.bitmap, Kind::Bitmap)) SetImage(r, *bm);
            } else {
                r.image = src->hwnd ? "window" : "screen";
            }
            ObjectPtr to = TargetLocked(dc), source = TargetLocked(*src);
            // Pixels move only between two memory DCs that both hold a non-stock bitmap, and only
            // for a plain copy or a colour key. Other raster operations leave just the record.
            if (to && source && (rop == SRCCOPY || transparent != CLR_INVALID))
                CopyPixelsLocked(*to, dest, *source, from, transparent);
        } else if (ObjectPtr to = TargetLocked(dc)) {
            bool solid;
            COLORREF c = SolidColorLocked(dc, dc.st.brush, &solid);
            // Without a source only these operations change pixels. BLACKNESS and WHITENESS ignore
            // the brush, while PATCOPY needs a solid one.
            if (rop == BLACKNESS || rop == WHITENESS || (rop == PATCOPY && solid))
                FillPixelsLocked(*to, dest,
                                 rop == BLACKNESS   ? RGB(0, 0, 0)
                                 : rop == WHITENESS ? RGB(255, 255, 255)
                                                    : c);
        }
        return true;
    });
}

}  // namespace

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (!lprc) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return RecordWithBrush(hDC, "FillRect", *lprc, hbr);
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (!lprc) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return RecordWithBrush(hDC, "FrameRect", *lprc, hbr);
}

BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc) {
    if (!lprc) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return RecordRect(hDC, "InvertRect", *lprc);
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
    if (!lprc) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return RecordRect(hDC, "DrawFocusRect", *lprc);
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    RECT rc = NormalRect(left, top, right, bottom);
    return Record(hdc, "Rectangle", [&](Dc& dc, DrawRecord& r) {
        r.rect = rc;
        ObjectPtr bm = TargetLocked(dc);
        // Without a bitmap the record is all there is to make.
        if (!bm) return true;
        bool solid;
        COLORREF fill = SolidColorLocked(dc, dc.st.brush, &solid);
        // The fill comes first so that the border drawn next stays on top of it.
        if (solid) FillPixelsLocked(*bm, rc, fill);
        if (r.penStyle != PS_NULL) {
            // Start has already resolved this colour, including that of the stock DC_PEN.
            COLORREF c = r.penColor;
            FillPixelsLocked(*bm, RECT{rc.left, rc.top, rc.right, rc.top + 1}, c);
            FillPixelsLocked(*bm, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, c);
            FillPixelsLocked(*bm, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, c);
            FillPixelsLocked(*bm, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, c);
        }
        return true;
    });
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    return Record(hdc, "RoundRect", [&](Dc&, DrawRecord& r) {
        r.rect = NormalRect(left, top, right, bottom);
        // The size of the corner ellipse is kept as the record's only point.
        r.points.push_back(POINT{width, height});
        return true;
    });
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return RecordRect(hdc, "Ellipse", NormalRect(left, top, right, bottom));
}

// Only moves the position where the next LineTo starts; nothing is recorded.
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::pos, x, y, lppt);
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    return Record(hdc, "LineTo", [&](Dc& dc, DrawRecord& r) {
        // The old position must be recorded before it is replaced below, so that consecutive calls
        // join end to end.
        r.points = {dc.st.pos, POINT{x, y}};
        r.rect = NormalRect(dc.st.pos.x, dc.st.pos.y, x, y);
        dc.st.pos = POINT{x, y};
        return true;
    });
}

namespace {

// Records the points and their bounds. Callers pass a minimum of 2, so apt[0] exists. Right and
// bottom are the largest coordinates themselves: (5,9), (1,2) and (7,4) give (1,2)-(7,9).
BOOL PolyCommon(HDC hdc, const char* op, const POINT* apt, int cpt, int minimum) {
    if (!apt || cpt < minimum || cpt > 100000) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return Record(hdc, op, [&](Dc&, DrawRecord& r) {
        r.points.assign(apt, apt + cpt);
        LONG l = apt[0].x, t = apt[0].y, rr = apt[0].x, b = apt[0].y;
        for (int i = 1; i < cpt; i++) {
            l = std::min(l, apt[i].x), t = std::min(t, apt[i].y);
            rr = std::max(rr, apt[i].x), b = std::max(b, apt[i].y);
        }
        r.rect = RECT{l, t, rr, b};
        return true;
    });
}

}  // namespace

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    return PolyCommon(hdc, "Polyline", apt, cpt, 2);
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
    return PolyCommon(hdc, "Polygon", apt, cpt, 2);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    BOOL ok = Record(hdc, "SetPixel", [&](Dc& dc, DrawRecord& r) {
        r.points.push_back(POINT{x, y});
        r.rect = RECT{x, y, x + 1, y + 1};
        // The pixel's colour travels in textColor, which is where DumpOne looks for it.
        r.textColor = color;
        if (ObjectPtr bm = TargetLocked(dc)) SetPixelLocked(*bm, x, y, color);
        return true;
    });
    // The top byte is dropped so that a colour passed with it set cannot be mistaken for the
    // failure value, which has all bits set.
    return ok ? (color & 0x00FFFFFF) : static_cast<COLORREF>(-1);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    return WithDc(hdc, static_cast<COLORREF>(CLR_INVALID), [&](Dc& dc) -> COLORREF {
        ObjectPtr bm = TargetLocked(dc);
        COLORREF c;
        // c is read only after GetPixelLocked reports success. DCs without a bitmap of their own
        // always give CLR_INVALID.
        return bm && GetPixelLocked(*bm, x, y, &c) ? c : CLR_INVALID;
    });
}

namespace {

// Puts an edge into words for the record: EDGE_SUNKEN with BF_LEFT and BF_TOP gives "sunken lt",
// and with all four sides "sunken rect".
std::u16string EdgeText(UINT edge, UINT flags) {
    std::string kind =
        edge == EDGE_RAISED   ? "raised"
        : edge == EDGE_SUNKEN ? "sunken"
        : edge == EDGE_ETCHED ? "etched"
        : edge == EDGE_BUMP   ? "bump"
        : (edge & BDR_OUTER) == BDR_RAISEDOUTER || (edge & BDR_INNER) == BDR_RAISEDINNER
            ? "raised-thin"
            : "sunken-thin";
    std::string sides = (flags & BF_RECT) == BF_RECT ? " rect" : " ";
    if ((flags & BF_RECT) != BF_RECT) {
        if (flags & BF_LEFT) sides += "l";
        if (flags & BF_TOP) sides += "t";
        if (flags & BF_RIGHT) sides += "r";
        if (flags & BF_BOTTOM) sides += "b";
    }
    if (flags & BF_MIDDLE) sides += " middle";
    if (flags & BF_FLAT) sides += " flat";
    if (flags & BF_MONO) sides += " mono";
    return plat::Utf8ToUtf16(kind + sides);
}

}  // namespace

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
    if (!qrc) return plat::FailWith(ERROR_INVALID_PARAMETER);
    BOOL ok = Record(hdc, "DrawEdge", [&](Dc&, DrawRecord& r) {
        r.rect = *qrc;
        r.flags = grfFlags;
        r.text = EdgeText(edge, grfFlags);
        return true;
    });
    // Done after recording, so the record keeps the rectangle as it was passed in. If recording
    // fails the caller's rectangle is not changed.
    if (ok && (grfFlags & BF_ADJUST)) {
        // One pixel for each of the outer and inner edges: EDGE_RAISED has both, so
        // (10,10)-(50,50) with all sides shrinks to (12,12)-(48,48). Flat and mono edges take at
        // most one pixel, and only the sides drawn move in.
        LONG n = ((edge & BDR_OUTER) ? 1 : 0) + ((edge & BDR_INNER) ? 1 : 0);
        if (grfFlags & (BF_FLAT | BF_MONO)) n = std::min<LONG>(n, 1);
        if (grfFlags & BF_LEFT) qrc->left += n;
        if (grfFlags & BF_TOP) qrc->top += n;
        if (grfFlags & BF_RIGHT) qrc->right -= n;
        if (grfFlags & BF_BOTTOM) qrc->bottom -= n;
    }
    return ok;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    hbr = static_cast<HBRUSH>(BrushHandle(hbr));
    return Record(hdc, "FillRgn", [&](Dc& dc, DrawRecord& r) {
        Region region;
        if (!RegionOf(hrgn, &region) || !FindKindLocked(hbr, Kind::Brush)) return false;
        FillBrush(r, dc, hbr);
        // The record holds the region's bounding box, not its shape.
        r.rect = RegionBox(region);
        return true;
    });
}

BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
    hbr = static_cast<HBRUSH>(BrushHandle(hbr));
    return Record(hdc, "FrameRgn", [&](Dc& dc, DrawRecord& r) {
        Region region;
        if (!RegionOf(hrgn, &region) || !FindKindLocked(hbr, Kind::Brush)) return false;
        FillBrush(r, dc, hbr);
        r.rect = RegionBox(region);
        // The width and height of the border are kept as the record's point.
        r.points.push_back(POINT{w, h});
        return true;
    });
}

// Takes no brush of its own: the record keeps the DC's current brush, filled in by Start.
BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn) {
    return Record(hdc, "PaintRgn", [&](Dc&, DrawRecord& r) {
        Region region;
        if (!RegionOf(hrgn, &region)) return false;
        r.rect = RegionBox(region);
        return true;
    });
}

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                         ULONG ulMode) {
    if (!pVertex || !pMesh || nVertex == 0 || nVertex > 100000 || nMesh > 100000 ||
        ulMode > GRADIENT_FILL_TRIANGLE)
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    // Triangles make a single record with all the vertices, and the mesh is not read. Rectangles
    // make one record each.
    if (ulMode == GRADIENT_FILL_TRIANGLE) {
        return Record(hdc, "GradientFill", [&](Dc&, DrawRecord& r) {
            for (ULONG i = 0; i < nVertex; i++)
                r.points.push_back(POINT{pVertex[i].x, pVertex[i].y});
            r.flags = ulMode;
            return true;
        });
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(pMesh);
    // All indexes are checked before the first record is made, so a bad one leaves no
    // half-recorded gradient.
    for (ULONG i = 0; i < nMesh; i++)
        if (rects[i].UpperLeft >= nVertex || rects[i].LowerRight >= nVertex)
            return plat::FailWith(ERROR_INVALID_PARAMETER);
    // Vertex channels have 16 bits with the colour in the high byte: 0xFF00 becomes 0xFF.
    auto color = [](const TRIVERTEX& v) { return RGB(v.Red >> 8, v.Green >> 8, v.Blue >> 8); };
    for (ULONG i = 0; i < nMesh; i++) {
        const TRIVERTEX& a = pVertex[rects[i].UpperLeft];
        const TRIVERTEX& b = pVertex[rects[i].LowerRight];
        BOOL ok = Record(hdc, "GradientFill", [&](Dc&, DrawRecord& r) {
            r.rect = NormalRect(a.x, a.y, b.x, b.y);
            r.flags = ulMode;
            // The start and end colours borrow the text and background fields; DumpOne prints them
            // from there.
            r.textColor = color(a);
            r.bkColor = color(b);
            return true;
        });
        if (!ok) return FALSE;
    }
    return TRUE;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    return Blt("BitBlt", hdc, NormalRect(x, y, x + cx, y + cy), hdcSrc, rop,
               RECT{x1, y1, x1 + cx, y1 + cy});
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                       int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    return Blt("StretchBlt", hdcDest, NormalRect(xDest, yDest, xDest + wDest, yDest + hDest),
               hdcSrc, rop, RECT{xSrc, ySrc, xSrc + wSrc, ySrc + hSrc});
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    // A null source sends Blt down the branch that fills with the DC's brush.
    return Blt("PatBlt", hdc, NormalRect(x, y, x + w, y + h), nullptr, rop);
}

BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest,
                           HDC hdcSrc, int xoriginSrc, int yoriginSrc, int wSrc, int hSrc,
                           UINT crTransparent) {
    // The colour is passed twice: as the flags to record and, cut to 24 bits, as the colour key.
    // The cut keeps it from equalling CLR_INVALID, which would mean no key.
    return Blt("TransparentBlt", hdcDest,
               NormalRect(xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest),
               hdcSrc, crTransparent,
               RECT{xoriginSrc, yoriginSrc, xoriginSrc + wSrc, yoriginSrc + hSrc},
               crTransparent & 0x00FFFFFF);
}

BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest,
                       HDC hdcSrc, int, int, int, int, BLENDFUNCTION ftn) {
    // The constant alpha takes the place of the raster operation. It is at most 255, so it never
    // equals SRCCOPY, and the blend is recorded without touching pixels.
    return Blt("AlphaBlend", hdcDest,
               NormalRect(xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest),
               hdcSrc, ftn.SourceConstantAlpha);
}

namespace {

BOOL IconCommon(const char* op, HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT flags) {
    return Record(hdc, op, [&](Dc& dc, DrawRecord& r) {
        ObjectPtr o = FindKindLocked(icon, Kind::Icon);
        if (!o) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return false;
        }
        // A positive size wins, then 32 if DI_DEFAULTSIZE is set, then the icon's own size. Each
        // direction is decided alone: a 48 by 48 icon with cx = 16 and cy = 0 is drawn 16 by 48.
        LONG w = cx > 0 ? cx : (flags & DI_DEFAULTSIZE) ? 32 : o->width;
        LONG h = cy > 0 ? cy : (flags & DI_DEFAULTSIZE) ? 32 : o->height;
        r.rect = RECT{x, y, x + w, y + h};
        r.flags = flags;
        SetImage(r, *o);
        if (ObjectPtr bm = TargetLocked(dc)) DrawIconPixelsLocked(*bm, r.rect, *o);
        return true;
    });
}

}  // namespace

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    // Zero sizes without DI_DEFAULTSIZE select the icon's own size.
    return IconCommon("DrawIcon", hDC, X, Y, hIcon, 0, 0, DI_NORMAL);
}

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                       HBRUSH, UINT diFlags) {
    return IconCommon("DrawIconEx", hdc, xLeft, yTop, hIcon, cxWidth, cyWidth, diFlags);
}

// ---- Records for tests ---------------------------------------------------------------

namespace plat {

// Returns a copy, so the caller can read it without the lock. Once the DC is gone the result is
// empty.
std::vector<DrawRecord> DcRecords(HDC hdc) {
    std::lock_guard<std::mutex> guard(Lock());
    DcPtr dc = FindDcLocked(hdc);
    if (!dc) return {};
    return std::vector<DrawRecord>(dc->records.begin(), dc->records.end());
}

// Unlike DcRecords, this still has the drawing after the DC is released, until the window is
// forgotten or its records are cleared.
std::vector<DrawRecord> WindowRecords(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = D().windows.find(hwnd);
    if (it == D().windows.end()) return {};
    return std::vector<DrawRecord>(it->second.all.begin(), it->second.all.end());
}

// Gives the last finished paint; one still in progress does not show here until its outermost end.
std::vector<DrawRecord> LastPaintRecords(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = D().windows.find(hwnd);
    if (it == D().windows.end()) return {};
    return std::vector<DrawRecord>(it->second.lastPaint.begin(), it->second.lastPaint.end());
}

// Leaves the count of open paints alone, so a paint in progress goes on collecting. The lists of
// the window's DCs are not cleared either.
void ClearRecords(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Lock());
    auto it = D().windows.find(hwnd);
    if (it == D().windows.end()) return;
    it->second.all.clear();
    it->second.paint.clear();
    it->second.lastPaint.clear();
}

void ClearAllRecords() {
    std::lock_guard<std::mutex> guard(Lock());
    for (auto& [h, w] : D().windows) {
        w.all.clear();
        w.paint.clear();
        w.lastPaint.clear();
    }
    // Unlike ClearRecords, this empties the lists kept by the DCs too.
    for (auto& [h, dc] : D().dcs) dc->records.clear();
}

namespace {

// A COLORREF has red in its low byte, but red is printed first: 0x000000FF gives "#ff0000".
std::string Hex(COLORREF c) {
    char buf[16];
    snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

std::string Pt(POINT p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

std::string Rc(const RECT& r) {
    return Pt(POINT{r.left, r.top}) + "-" + Pt(POINT{r.right, r.bottom});
}

// Escapes newlines so that a record stays on one line of the dump. Going byte by byte is fine in
// UTF-8, where no byte of a longer sequence equals one of these characters.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

std::string Brush(const DrawRecord& r) {
    if (r.brushStyle == BS_NULL) return " brush null";
    if (r.brushStyle == BS_PATTERN) return " brush pattern " + r.brushImage;
    if (r.brushStyle == BS_HATCHED) return " brush hatch " + Hex(r.brushColor);
    return " brush " + Hex(r.brushColor);
}

std::string Pen(const DrawRecord& r) {
    if (r.penStyle == PS_NULL) return " pen null";
    return " pen " + Hex(r.penColor) + " " + std::to_string(r.penWidth);
}

std::string Font(const DrawRecord& r) {
    std::string s = " font " + Quoted(r.fontName) + " " + std::to_string(r.fontHeight);
    // Weights from 600 up count as bold: 700 is marked, 500 is not.
    if (r.fontWeight >= FW_SEMIBOLD) s += " bold";
    if (r.fontItalic) s += " italic";
    if (r.fontUnderline) s += " underline";
    s += " text " + Hex(r.textColor);
    s += r.bkMode == TRANSPARENT ? " transparent" : " bk " + Hex(r.bkColor);
    return s;
}

// Chooses the layout by the operation's name, so the strings must match those given to Record. A
// name not listed, such as "InvertRect", prints just its rectangle.
std::string DumpOne(const DrawRecord& r) {
    const std::string& op = r.op;
    std::string s = op;
    if (op == "TextOut" || op == "ExtTextOut") {
        // The point is the position the text was aligned to, not the corner of its box.
        s += " " + Pt(r.points.empty() ? POINT{r.rect.left, r.rect.top} : r.points[0]) + " " +
             Quoted(r.text) + Font(r);
        if (op == "ExtTextOut" && (r.flags & ETO_OPAQUE)) s += " opaque " + Rc(r.rect);
    } else if (op == "DrawText") {
        s += " " + Rc(r.rect) + " " + Quoted(r.text) + Font(r);
    } else if (op == "FillRect" || op == "FrameRect" || op == "FillRgn" || op == "FrameRgn") {
        s += " " + Rc(r.rect) + Brush(r);
    } else if (op == "PatBlt") {
        char rop[16];
        // This text takes 15 characters and the terminator, exactly the buffer's size; anything
        // longer would be cut off.
        snprintf(rop, sizeof rop, " rop 0x%08x", r.flags);
        s += " " + Rc(r.rect) + Brush(r) + rop;
    } else if (op == "Rectangle" || op == "RoundRect" || op == "Ellipse" || op == "Polygon" ||
               op == "PaintRgn") {
        s += " " + Rc(r.rect);
        if (op == "Polygon")
            for (const POINT& p : r.points) s += " " + Pt(p);
        s += Pen(r) + Brush(r);
    } else if (op == "LineTo" || op == "Polyline") {
        for (const POINT& p : r.points) s += " " + Pt(p);
        s += Pen(r);
    } else if (op == "BitBlt" || op == "StretchBlt" || op == "TransparentBlt" ||
               op == "AlphaBlend") {
        s += " " + Rc(r.rect) + (r.image.empty() ? "" : " " + r.image);
        // For the other two operations the flags hold a colour or an alpha value, not a raster
        // operation, so they are not printed.
        if (op == "BitBlt" || op == "StretchBlt") {
            char rop[16];
            snprintf(rop, sizeof rop, " rop 0x%08x", r.flags);
            s += rop;
        }
    } else if (op == "DrawIcon" || op == "DrawIconEx") {
        s += " " + Pt(POINT{r.rect.left, r.rect.top}) + " " + r.image;
        if (op == "DrawIconEx")
            s += " at " + std::to_string(r.rect.right - r.rect.left) + "x" +
                 std::to_string(r.rect.bottom - r.rect.top);
    } else if (op == "DrawEdge") {
        s += " " + Rc(r.rect) + " " + Utf16ToUtf8(r.text);
    } else if (op == "GradientFill") {
        s += " " + Rc(r.rect) + " " + Hex(r.textColor) + " to " + Hex(r.bkColor) +
             (r.flags == GRADIENT_FILL_RECT_V ? " vertical" : " horizontal");
    } else if (op == "SetPixel") {
        // SetPixel always stores one point, so the index is valid for records made here.
        s += " " + Pt(r.points[0]) + " " + Hex(r.textColor);
    } else {
        s += " " + Rc(r.rect);
    }
    return s;
}

}  // namespace

// Gives one line per record, oldest first, each ending in a newline; no records give an empty
// string.
std::string DumpRecords(const std::vector<DrawRecord>& records) {
    std::string out;
    for (const DrawRecord& r : records) out += DumpOne(r) + "\n";
    return out;
}

}  // namespace plat
