// The drawing objects: one table of brushes, pens, fonts, bitmaps, regions, icons
// and cursors; the stock objects, which live as long as the process; rectangles
// and regions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "GdiInternal.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "win32/errors.h"

namespace plat::gdi {
namespace {

// Maps handles to shared drawing objects and does the rectangle and region arithmetic behind the
// GDI calls. A typical entry point takes Lock(), resolves its handle with FindLocked or
// FindKindLocked, then reads or changes the object; new ones enter through AddObject or
// InsertLocked. Helpers ending in Locked expect the mutex to be held already. It is not recursive,
// so code holding it must not call AddObject or anything else that takes it. Regions are lists of
// rectangles in bands sorted from the top, a form that AppendBand maintains and CombineRegions
// relies on.
struct Table {
    std::mutex m;
    std::unordered_map<HANDLE, ObjectPtr> objects;
    uintptr_t next = 0x00A00000;
    HANDLE stock[DC_PEN + 1] = {};
    HANDLE defaultBitmap = nullptr;
};

// The first call builds the table and its stock entries inside a static initialiser, which the
// language runs once even when threads race. Nothing called from that initialiser may call T() or
// Lock() again.
Table& T() {
    // Never destroyed: objects may be released by other libraries' destructors at exit.
    static Table* t = [] {
        auto* table = new Table;
        // Stock objects draw handles from the same counter as ordinary ones; the stock flag is
        // what makes DeleteObject leave them in place and ObjectCountLocked skip them. A negative
        // index means the object gets a handle but no slot in stock.
        auto add = [&](int index, ObjectPtr o) {
            o->stock = true;
            HANDLE h = reinterpret_cast<HANDLE>(table->next);
            table->next += 4;
            table->objects[h] = std::move(o);
            if (index >= 0) table->stock[index] = h;
            return h;
        };
        auto brush = [&](int index, UINT style, COLORREF c) {
            auto o = std::make_shared<Object>();
            o->kind = Kind::Brush;
            o->brushStyle = style;
            o->color = c;
            add(index, o);
        };
        auto pen = [&](int index, UINT style, COLORREF c) {
            auto o = std::make_shared<Object>();
            o->kind = Kind::Pen;
            o->penStyle = style;
            o->color = c;
            add(index, o);
        };
        brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
        brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
        brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
        brush(NULL_BRUSH, BS_NULL, 0);
        brush(DC_BRUSH, BS_SOLID, RGB(255, 255, 255));
        pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
        pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
        pen(NULL_PEN, PS_NULL, 0);
        pen(DC_PEN, PS_SOLID, RGB(0, 0, 0));
        // The loop value serves both as the key for StockFontDescription and as the slot in stock,
        // so GetStockObject finds each font under its Win32 constant.
        for (int f : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                      DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
            auto o = std::make_shared<Object>();
            o->kind = Kind::Font;
            o->font = StockFontDescription(f);
            add(f, o);
        }
        // A 1x1 monochrome bitmap that GetStockObject cannot reach. NewBitmap returns its handle
        // when a zero width or height is asked for.
        auto bm = std::make_shared<Object>();
        bm->kind = Kind::Bitmap;
        bm->width = bm->height = 1;
        bm->bpp = 1;
        table->defaultBitmap = add(-1, bm);
        return table;
    }();
    return *t;
}

}  // namespace

std::mutex& Lock() { return T().m; }

// Handles rise by 4 and are not handed out again after removal, so a stale handle fails its lookup
// instead of reaching a newer object. The caller must hold Lock(), since the counter has no
// protection of its own.
HANDLE NewHandleLocked() {
    Table& t = T();
    HANDLE h = reinterpret_cast<HANDLE>(t.next);
    t.next += 4;
    return h;
}

HANDLE InsertLocked(ObjectPtr object) {
    HANDLE h = NewHandleLocked();
    T().objects[h] = std::move(object);
    return h;
}

// Returns a shared pointer, so the object stays alive for the caller even if its handle is removed
// from the table meanwhile. An unknown handle gives null.
ObjectPtr FindLocked(HANDLE h) {
    auto& objects = T().objects;
    auto it = objects.find(h);
    return it == objects.end() ? nullptr : it->second;
}

// A handle of another kind gives the same null as an unknown one, so callers need only one check
// before they use the fields that belong to that kind.
ObjectPtr FindKindLocked(HANDLE h, Kind kind) {
    ObjectPtr o = FindLocked(h);
    return o && o->kind == kind ? o : nullptr;
}

bool RemoveLocked(HANDLE h) { return T().objects.erase(h) > 0; }

// An index inside the range that T() did not fill, such as DEFAULT_PALETTE, also yields null
// because the array starts zeroed.
HANDLE StockLocked(int index) {
    if (index < 0 || index > DC_PEN) return nullptr;
    return T().stock[index];
}

HANDLE DefaultBitmapLocked() { return T().defaultBitmap; }

// With icons true it counts icons and cursors, with false everything else, so the two calls split
// the table without overlap. Stock entries are left out, which makes a fresh table count as 0.
size_t ObjectCountLocked(bool icons) {
    size_t n = 0;
    for (auto& [h, o] : T().objects)
        if (!o->stock && (o->kind == Kind::Icon) == icons) n++;
    return n;
}

namespace {

// COLORREF keeps red in its low byte, so the channels are extracted one by one instead of printing
// the number. RGB(255, 128, 0) is 0x0080FF as a value but comes out as #ff8000.
std::string Hex(COLORREF c) {
    char buf[16];
    snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

std::string SizeText(const Object& o) {
    return std::to_string(o.width) + "x" + std::to_string(o.height);
}

}  // namespace

// A brush tied to a system colour is resolved at each call, so it follows later changes to that
// colour; a negative sysColor means the brush uses its own stored colour.
COLORREF BrushColorLocked(const Object& o) {
    return o.sysColor >= 0 ? SysColorValue(o.sysColor) : o.color;
}

// Builds a short text from the object's state, for example "pen #000000 1" or "bitmap 32x16"; a
// named bitmap or icon has its name before the size. A pattern brush shows the text saved when it
// was created, so its bitmap need not exist any more.
std::string DescribeLocked(const Object& o) {
    switch (o.kind) {
        case Kind::Brush:
            if (o.brushStyle == BS_NULL) return "brush null";
            if (o.brushStyle == BS_PATTERN) return "brush pattern " + o.pattern;
            if (o.brushStyle == BS_HATCHED)
                return "brush hatch " + std::to_string(o.hatch) + " " + Hex(BrushColorLocked(o));
            return "brush " + Hex(BrushColorLocked(o));
        case Kind::Pen:
            if (o.penStyle == PS_NULL) return "pen null";
            return "pen " + Hex(o.color) + " " + std::to_string(o.penWidth);
        case Kind::Font:
            return "font \"" + Utf16ToUtf8(FaceName(o.font)) + "\" " +
                   std::to_string(MetricsOf(o.font).height);
        case Kind::Bitmap:
            return o.name.empty() ? "bitmap " + SizeText(o)
                                  : "bitmap " + o.name + " " + SizeText(o);
        case Kind::Region:
            return "region " + std::to_string(o.region.rects.size());
        case Kind::Icon: {
            std::string kind = o.isIcon ? "icon" : "cursor";
            return o.name.empty() ? kind + " " + SizeText(o)
                                  : kind + " " + o.name + " " + SizeText(o);
        }
    }
    return "";
}

// ---- Regions ----------------------------------------------------------------------

LONG ClampCoord(LONG v) { return std::clamp<LONG>(v, -kCoordLimit, kCoordLimit); }

namespace {

using Spans = std::vector<std::pair<LONG, LONG>>;

// Adds a band's spans, merging it into the band above when they are the same.
void AppendBand(Region& out, LONG top, LONG bottom, const Spans& spans) {
    // Bands must arrive from top to bottom, with spans sorted by left edge, because the rectangles
    // are only ever appended. An empty band adds nothing and leaves a vertical gap that stops the
    // next band from merging across it.
    if (spans.empty() || top >= bottom) return;
    // The previous band: the trailing rectangles that share one top.
    size_t n = out.rects.size(), start = n;
    while (start > 0 && out.rects[start - 1].top == out.rects[n - 1].top) start--;
    // Merging needs the bands to touch, to have the same number of spans and to agree on each left
    // and right edge. For example, span 2..8 over rows 0..5 followed by 2..8 over rows 5..9
    // becomes one rectangle covering rows 0..9.
    if (n > 0 && out.rects[n - 1].bottom == top && n - start == spans.size()) {
        bool same = true;
        for (size_t i = 0; i < spans.size() && same; i++)
            same = out.rects[start + i].left == spans[i].first &&
                   out.rects[start + i].right == spans[i].second;
        if (same) {
            // Each rectangle of the band is stretched together; were only some changed, the band
            // would no longer share one bottom and later merges and walks would misread it.
            for (size_t i = start; i < n; i++) out.rects[i].bottom = bottom;
            return;
        }
    }
    for (auto& [l, r] : spans) out.rects.push_back(RECT{l, top, r, bottom});
}

// Walks a banded region's bands from the top: the spans over a band [top, bottom)
// that lies inside one of its bands, asked with growing tops.
struct BandCursor {
    const Region& r;
    size_t i = 0;
    // The index i only moves forward, past rectangles that end at or above top, so a smaller top
    // on a later call would miss bands. The scan that follows stops at the first rectangle
    // starting below top, which relies on the list being sorted.
    Spans At(LONG top, LONG bottom) {
        while (i < r.rects.size() && r.rects[i].bottom <= top) i++;
        Spans s;
        for (size_t j = i; j < r.rects.size() && r.rects[j].top <= top; j++)
            if (r.rects[j].bottom >= bottom) s.emplace_back(r.rects[j].left, r.rects[j].right);
        return s;
    }
};

// True when a single span covers x0..x1 completely. CombineRegions cuts at each span edge first,
// so a piece is either wholly inside a span or wholly outside and partial overlap does not arise.
bool Inside(const Spans& s, LONG x0, LONG x1) {
    for (auto& [l, r] : s)
        if (l <= x0 && r >= x1) return true;
    return false;
}

// Builds a region from one span per row, rows given top to bottom (step rows each).
template <class SpanOf>
Region FromRows(LONG top, LONG bottom, SpanOf spanOf) {
    Region out;
    LONG h = bottom - top;
    if (h <= 0) return out;
    // Huge shapes are approximated by at most 4096 bands.
    LONG step = std::max<LONG>(1, (h + 4095) / 4096);
    for (LONG y = top; y < bottom; y += step) {
        // The last strip is cut at bottom, so a height that is not a multiple of step does not
        // make the shape too tall.
        LONG yEnd = std::min(bottom, y + step);
        auto [l, r] = spanOf(y + (yEnd - y) / 2.0 + 0.5 - top, static_cast<double>(h));
        Spans s;
        if (l < r) s.emplace_back(l, r);
        AppendBand(out, y, yEnd, s);
    }
    return out;
}

}  // namespace

// Accepts corners in either order: (30, 10, 5, 20) becomes left 5, top 10, right 30, bottom 20. If
// either side is zero after clamping, the result has no rectangles, which is how an empty region
// is represented throughout.
Region RectRegion(LONG left, LONG top, LONG right, LONG bottom) {
    left = ClampCoord(left), top = ClampCoord(top), right = ClampCoord(right),
    bottom = ClampCoord(bottom);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Region r;
    if (left < right && top < bottom) r.rects.push_back(RECT{left, top, right, bottom});
    return r;
}

// Normalises the box through RectRegion first, so swapped corners work and an empty box returns
// early, before the division by half the height.
Region EllipseRegion(LONG left, LONG top, LONG right, LONG bottom) {
    Region box = RectRegion(left, top, right, bottom);
    if (box.rects.empty()) return box;
    RECT b = box.rects[0];
    double cx = (b.left + b.right) / 2.0, rx = (b.right - b.left) / 2.0;
    return FromRows(b.top, b.bottom, [&](double yc, double h) {
        // The sample's distance from the centre is scaled so that 1 is the edge, and the circle
        // equation gives the half width. With rx = 10 and dy = 0.6, half is 10 * sqrt(0.64) = 8.
        // The max keeps the square root's argument from going below zero.
        double dy = (yc - h / 2.0) / (h / 2.0);
        double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        return std::pair<LONG, LONG>(std::lround(cx - half), std::lround(cx + half));
    });
}

Region RoundRectRegion(LONG left, LONG top, LONG right, LONG bottom, LONG ew, LONG eh) {
    Region box = RectRegion(left, top, right, bottom);
    if (box.rects.empty()) return box;
    RECT b = box.rects[0];
    // ew and eh are full corner diameters, and their sign is ignored. Capping them at the box size
    // keeps the left and right insets from crossing; at the cap the corners meet and the straight
    // sides vanish.
    double rx = std::min<double>(std::abs(ew), b.right - b.left) / 2.0;
    double ry = std::min<double>(std::abs(eh), b.bottom - b.top) / 2.0;
    return FromRows(b.top, b.bottom, [&](double yc, double h) {
        double inset = 0;
        if (ry > 0) {
            // The depth d is 0 along the straight sides and grows towards 1 at the top and bottom
            // edges. With rx = ry = 10 and yc = 4, d is 0.6 and the inset is 10 - 8 = 2. A zero ry
            // skips this and so avoids dividing by zero.
            double d = yc < ry ? (ry - yc) / ry : yc > h - ry ? (yc - (h - ry)) / ry : 0.0;
            inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - d * d));
        }
        LONG in = std::lround(inset);
        return std::pair<LONG, LONG>(b.left + in, b.right - in);
    });
}

// Cuts the plane into strips at each top and bottom edge of both regions, then cuts each strip at
// each span edge, and decides piece by piece. The result is built separately from the inputs, so
// CombineRgn can assign it to a region that was also a source.
Region CombineRegions(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return a;
    std::vector<LONG> ys;
    for (const Region* r : {&a, &b})
        for (const RECT& rc : r->rects) {
            ys.push_back(rc.top);
            ys.push_back(rc.bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    BandCursor ca{a}, cb{b};
    // Neither region changes inside a strip because both contributed their edges to ys. For
    // squares 0..10 and 5..15 on both axes, the strips are 0..5, 5..10 and 10..15. With two empty
    // regions ys is empty and the loop does not run.
    for (size_t i = 0; i + 1 < ys.size(); i++) {
        Spans sa = ca.At(ys[i], ys[i + 1]), sb = cb.At(ys[i], ys[i + 1]);
        std::vector<LONG> xs;
        for (const Spans* s : {&sa, &sb})
            for (auto& [l, r] : *s) {
                xs.push_back(l);
                xs.push_back(r);
            }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        Spans result;
        // In strip 5..10 of those squares the cuts are 0, 5, 10 and 15. RGN_DIFF keeps only 0..5,
        // RGN_XOR keeps 0..5 and 10..15, and RGN_OR keeps the three pieces.
        for (size_t j = 0; j + 1 < xs.size(); j++) {
            bool inA = Inside(sa, xs[j], xs[j + 1]), inB = Inside(sb, xs[j], xs[j + 1]);
            bool in = mode == RGN_AND    ? inA && inB
                      : mode == RGN_OR   ? inA || inB
                      : mode == RGN_XOR  ? inA != inB
                      : mode == RGN_DIFF ? inA && !inB
                                         : false;
            if (!in) continue;
            // Neighbouring kept pieces are joined into one span, so RGN_OR gives 0..15 instead of
            // three parts. Without this, AppendBand could see different spans for equal coverage
            // and fail to merge, and RegionKind could report a plain rectangle as complex.
            if (!result.empty() && result.back().second == xs[j])
                result.back().second = xs[j + 1];
            else
                result.emplace_back(xs[j], xs[j + 1]);
        }
        AppendBand(out, ys[i], ys[i + 1], result);
    }
    return out;
}

// Classifies by rectangle count alone, so it depends on adjacent pieces having been merged
// beforehand.
int RegionKind(const Region& r) {
    return r.rects.empty() ? NULLREGION : r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// An empty region yields an all-zero box. Otherwise the box starts from the first rectangle, not
// from zero, so that regions lying away from the origin are not stretched towards it.
RECT RegionBox(const Region& r) {
    if (r.rects.empty()) return RECT{0, 0, 0, 0};
    RECT box = r.rects[0];
    for (const RECT& rc : r.rects) {
        box.left = std::min(box.left, rc.left);
        box.top = std::min(box.top, rc.top);
        box.right = std::max(box.right, rc.right);
        box.bottom = std::max(box.bottom, rc.bottom);
    }
    return box;
}

// Edges are half-open: left and top belong to the region, right and bottom do not, so a point on
// the border between two touching rectangles belongs to exactly one of them.
bool RegionContains(const Region& r, LONG x, LONG y) {
    for (const RECT& rc : r.rects)
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return true;
    return false;
}

void OffsetRegion(Region& r, LONG dx, LONG dy) {
    for (RECT& rc : r.rects) {
        rc.left = ClampCoord(rc.left + dx);
        rc.right = ClampCoord(rc.right + dx);
        rc.top = ClampCoord(rc.top + dy);
        rc.bottom = ClampCoord(rc.bottom + dy);
    }
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

ObjectPtr NewObject(Kind kind) {
    auto o = std::make_shared<Object>();
    o->kind = kind;
    return o;
}

// Takes the lock itself, so it is for callers that do not hold it; those that do use InsertLocked.
HANDLE AddObject(ObjectPtr o) {
    std::lock_guard<std::mutex> guard(Lock());
    return InsertLocked(std::move(o));
}

// Bytes of a bitmap's rows: aligned to 16 bits (device bitmaps) or 32 (DIBs).
bool BitmapBytes(LONG w, LONG h, UINT bpp, UINT align, size_t* out) {
    constexpr LONG kMaxSide = 16384;
    constexpr uint64_t kMaxBytes = 256ull << 20;
    // Only upper limits are tested, so callers must have ruled out negative sizes, which would
    // turn into huge unsigned values below. On failure out is left untouched.
    if (w > kMaxSide || h > kMaxSide) return false;
    // Rounds the row's bits up to whole alignment units, then converts to bytes. A row of 3 pixels
    // at 24 bits is 72 bits, which gives 5 * 2 = 10 bytes with 16-bit alignment and 3 * 4 = 12
    // with 32-bit.
    uint64_t stride = ((static_cast<uint64_t>(w) * bpp + align - 1) / align) * (align / 8);
    uint64_t bytes = stride * static_cast<uint64_t>(h);
    // The side limit alone is not enough: 16384 x 16384 at 8 bits is exactly the 256 MiB allowed,
    // while the same size at 32 bits needs four times that and is refused.
    if (bytes > kMaxBytes) return false;
    *out = static_cast<size_t>(bytes);
    return true;
}

bool ValidBpp(UINT bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

namespace plat::gdi {
HANDLE StockLocked(int index);
HANDLE DefaultBitmapLocked();
DWORD DcObjectTypeLocked(HANDLE h);
size_t DcCountLocked();
}  // namespace plat::gdi

// ---- Rectangles ----------------------------------------------------------------------

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
    if (!lprcDst || !lprcSrc) return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

// A null pointer or an inverted rectangle counts as empty, just like one with zero width or
// height.
BOOL WINAPI IsRectEmpty(const RECT* lprc) {
    return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

// Rectangles that merely share an edge do not intersect, because right and bottom are exclusive.
// The result is computed in full before it is stored, so lprcDst may be the same rectangle as a or
// b.
BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
    if (!lprcDst) return FALSE;
    if (!a || !b || IsRectEmpty(a) || IsRectEmpty(b) || a->left >= b->right ||
        b->left >= a->right || a->top >= b->bottom || b->top >= a->bottom) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = RECT{std::max(a->left, b->left), std::max(a->top, b->top),
                    std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    return TRUE;
}

// An empty input is ignored instead of pulling the union towards its coordinates: joining an empty
// rectangle at 0,0 with {50, 50, 60, 60} gives just the second one.
BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
    if (!lprcDst || !a || !b) return FALSE;
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    if (ea) {
        *lprcDst = *b;
    } else if (eb) {
        *lprcDst = *a;
    } else {
        *lprcDst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                        std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
    if (!lprcDst || !a || !b) return FALSE;
    // Works on a copy, so lprcDst may alias either input. Taking {0, 0, 10, 4} from {0, 0, 10, 10}
    // leaves {0, 4, 10, 10}; a hole in the middle, or a strip that touches neither end, leaves a
    // unchanged.
    RECT out = *a, inter;
    if (IsRectEmpty(a)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    if (IntersectRect(&inter, a, b)) {
        // Only a cut across the whole width or height leaves a rectangle.
        if (inter.left == a->left && inter.right == a->right) {
            if (inter.top == a->top)
                out.top = inter.bottom;
            else if (inter.bottom == a->bottom)
                out.bottom = inter.top;
        } else if (inter.top == a->top && inter.bottom == a->bottom) {
            if (inter.left == a->left)
                out.left = inter.right;
            else if (inter.right == a->right)
                out.right = inter.left;
        }
    }
    *lprcDst = out;
    // When b covers a completely, the cut moves top down to bottom and nothing is left; the result
    // is then reset to zeros and reported as FALSE.
    if (IsRectEmpty(&out)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI PtInRect(const RECT* lprc, POINT pt) {
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top &&
           pt.y < lprc->bottom;
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

// The product is formed in 64 bits, so two large ints cannot overflow before the division. 7 * 1 /
// 2 gives (7 + 1) / 2 = 4, and -7 gives -4. A zero divisor or a quotient outside 32 bits returns
// -1, which can also be a genuine result.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    int64_t d = nDenominator;
    // Rounds half away from zero.
    int64_t q = (product >= 0) == (d > 0)
                    ? (std::llabs(product) + std::llabs(d) / 2) / std::llabs(d)
                    : -((std::llabs(product) + std::llabs(d) / 2) / std::llabs(d));
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}

// ---- Objects -------------------------------------------------------------------------

HGDIOBJ WINAPI GetStockObject(int i) {
    std::lock_guard<std::mutex> guard(Lock());
    return StockLocked(i);
}

// Icons and cursors are refused here because DestroyIcon handles them. Deleting a stock object
// reports success but does nothing, and an object still selected in a device context stays in the
// table with FALSE returned.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindLocked(ho);
    if (!o || o->kind == Kind::Icon) return plat::FailWith(ERROR_INVALID_HANDLE);
    if (o->stock) return TRUE;
    if (SelectedInDcLocked(ho)) return FALSE;
    RemoveLocked(ho);
    return TRUE;
}

// Looks in the object table first and asks the device context side only when the handle is not
// there. An icon is found but has no GDI type, so it ends as an invalid handle.
DWORD WINAPI GetObjectType(HGDIOBJ h) {
    std::lock_guard<std::mutex> guard(Lock());
    if (ObjectPtr o = FindLocked(h)) {
        switch (o->kind) {
            case Kind::Brush:
                return OBJ_BRUSH;
            case Kind::Pen:
                return OBJ_PEN;
            case Kind::Font:
                return OBJ_FONT;
            case Kind::Bitmap:
                return OBJ_BITMAP;
            case Kind::Region:
                return OBJ_REGION;
            case Kind::Icon:
                break;
        }
        plat::FailWith(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (DWORD t = DcObjectTypeLocked(h)) return t;
    plat::FailWith(ERROR_INVALID_HANDLE);
    return 0;
}

namespace {

// A null buffer asks for the size needed. A buffer that is too short receives the leading bytes,
// and the return value is the number copied.
int CopyOut(const void* src, int size, int c, LPVOID pv) {
    if (!pv) return size;
    if (c <= 0) return 0;
    int n = std::min(size, c);
    std::memcpy(pv, src, static_cast<size_t>(n));
    return n;
}

int GetObjectCommon(HANDLE h, int c, LPVOID pv, bool wide) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindLocked(h);
    if (!o || o->kind == Kind::Icon || o->kind == Kind::Region) {
        plat::FailWith(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
        case Kind::Brush: {
            LOGBRUSH lb{o->brushStyle, BrushColorLocked(*o), o->hatch};
            return CopyOut(&lb, sizeof lb, c, pv);
        }
        case Kind::Pen: {
            LOGPEN lp{o->penStyle, POINT{o->penWidth, 0}, o->color};
            return CopyOut(&lp, sizeof lp, c, pv);
        }
        case Kind::Font: {
            // The wide flag matters for fonts alone; the other kinds have the same structure in
            // both the A and W calls.
            if (wide) return CopyOut(&o->font, sizeof(LOGFONTW), c, pv);
            LOGFONTA a = ToAnsi(o->font);
            return CopyOut(&a, sizeof a, c, pv);
        }
        case Kind::Bitmap: {
            DIBSECTION ds{};
            // Alignment and rounding must match BitmapBytes, or callers stepping through the rows
            // by bmWidthBytes would drift from the real layout.
            UINT align = o->dib ? 32 : 16;
            ds.dsBm.bmType = 0;
            ds.dsBm.bmWidth = o->width;
            ds.dsBm.bmHeight = o->height;
            ds.dsBm.bmWidthBytes = static_cast<LONG>(
                ((static_cast<uint64_t>(o->width) * o->bpp + align - 1) / align) * (align / 8));
            ds.dsBm.bmPlanes = o->planes;
            ds.dsBm.bmBitsPixel = o->bpp;
            ds.dsBm.bmBits = o->dib && !o->bits.empty() ? o->bits.data() : nullptr;
            // The longer DIBSECTION is returned only for a DIB whose caller passes a large enough
            // buffer. A size query with a null buffer therefore reports sizeof(BITMAP), even for a
            // DIB.
            if (o->dib && pv && c >= static_cast<int>(sizeof(DIBSECTION))) {
                ds.dsBmih = o->dibHeader;
                return CopyOut(&ds, sizeof ds, c, pv);
            }
            return CopyOut(&ds.dsBm, sizeof(BITMAP), c, pv);
        }
        default:
            return 0;
    }
}

}  // namespace

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) { return GetObjectCommon(h, c, pv, false); }
int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) { return GetObjectCommon(h, c, pv, true); }

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto o = NewObject(Kind::Brush);
    o->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(AddObject(o));
}

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto o = NewObject(Kind::Brush);
    o->brushStyle = BS_HATCHED;
    o->hatch = static_cast<ULONG_PTR>(iHatch);
    o->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(AddObject(o));
}

// Uses InsertLocked because the lock is already held for the bitmap lookup. The handle kept in
// hatch is what GetObject later reports as lbHatch, while the saved description lets the brush be
// described after the bitmap is deleted.
HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr bm = FindKindLocked(hbm, Kind::Bitmap);
    if (!bm) {
        plat::FailWith(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto o = NewObject(Kind::Brush);
    o->brushStyle = BS_PATTERN;
    o->hatch = reinterpret_cast<ULONG_PTR>(hbm);
    o->pattern = DescribeLocked(*bm);
    return static_cast<HBRUSH>(InsertLocked(o));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (plbrush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(plbrush->lbColor);
        // Hands out the shared stock brush instead of a new object. The lock is confined to this
        // case because the functions called by the other cases take it themselves.
        case BS_NULL: {
            std::lock_guard<std::mutex> guard(Lock());
            return static_cast<HBRUSH>(StockLocked(NULL_BRUSH));
        }
        case BS_HATCHED:
            return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
        case BS_PATTERN:
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
        default:
            plat::FailWith(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    // Bits outside the style mask are dropped before the check, so end-cap and join flags do not
    // cause a failure; only a base style above PS_INSIDEFRAME does.
    UINT style = static_cast<UINT>(iStyle) & PS_STYLE_MASK;
    if (style > PS_INSIDEFRAME) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto o = NewObject(Kind::Pen);
    o->penStyle = style;
    o->penWidth = std::clamp(cWidth, 0, 0x7FFF);
    o->color = color & 0x00FFFFFF;
    return static_cast<HPEN>(AddObject(o));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto o = NewObject(Kind::Font);
    o->font = *lplf;
    // The caller's face name may fill the array with no terminator, so the last unit is forced to
    // zero to bound later reads of the name.
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(AddObject(o));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTW w = ToWide(*lplf);
    return CreateFontIndirectW(&w);
}

namespace {

LOGFONTW FontArgs(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                  DWORD iPitchAndFamily) {
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // The flags are compared with zero before they are narrowed; a plain cast to BYTE would turn a
    // true value such as 256 into 0.
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    return lf;
}

// Truncates to LF_FACESIZE - 1 units, which leaves room for the terminator. When the caller passes
// no name this is skipped, and the zeroed structure from FontArgs already holds an empty one.
void SetFace(LOGFONTW& lf, std::u16string_view face) {
    size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.data(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
}

}  // namespace

HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    LOGFONTW lf =
        FontArgs(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline,
                 bStrikeOut, iCharSet, iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily);
    if (pszFaceName) SetFace(lf, std::u16string_view(pszFaceName));
    return CreateFontIndirectW(&lf);
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    LOGFONTW lf =
        FontArgs(cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline,
                 bStrikeOut, iCharSet, iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily);
    if (pszFaceName) SetFace(lf, plat::AnsiToWide(pszFaceName));
    return CreateFontIndirectW(&lf);
}

namespace {

HBITMAP NewBitmap(LONG w, LONG h, UINT planes, UINT bpp, UINT align, bool keepBits,
                  const void* bits) {
    if (w < 0 || h < 0 || planes > 32 || bpp > 32) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero side is not an error: the shared 1x1 default bitmap is returned. It is marked as
    // stock, so a caller that later passes it to DeleteObject does no harm to other users.
    if (w == 0 || h == 0) {
        std::lock_guard<std::mutex> guard(Lock());
        return static_cast<HBITMAP>(DefaultBitmapLocked());
    }
    size_t bytes = 0;
    if (!BitmapBytes(w, h, bpp * std::max(planes, 1u), align, &bytes)) {
        plat::FailWith(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto o = NewObject(Kind::Bitmap);
    o->width = w;
    o->height = h;
    o->planes = static_cast<WORD>(std::max(planes, 1u));
    o->bpp = static_cast<WORD>(bpp);
    // Pixel storage is set up only when it is needed; otherwise the object records just its size
    // and depth. When initial bits are given, the caller's buffer must hold at least the computed
    // byte count, with rows padded to the given alignment.
    if (keepBits || bits) {
        o->bits.assign(bytes, 0);
        if (bits) std::memcpy(o->bits.data(), bits, bytes);
    }
    return static_cast<HBITMAP>(AddObject(o));
}

}  // namespace

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                            const void* lpBits) {
    if (!ValidBpp(nBitCount) || nPlanes != 1) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return NewBitmap(nWidth, nHeight, nPlanes, nBitCount, 16, false, lpBits);
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* pbm) {
    if (!pbm) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

// The device context is only tested for null; the bitmap is 32 bits per pixel whatever is selected
// there.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (!hdc) {
        plat::FailWith(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewBitmap(cx, cy, 1, 32, 16, false, nullptr);
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE,
                                DWORD) {
    // Cleared before any check, so each failure path below leaves the caller with null and not
    // with an old pointer.
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& bh = pbmi->bmiHeader;
    // INT32_MIN is refused because it has no positive counterpart, and the negation below would
    // overflow.
    if (bh.biWidth <= 0 || bh.biHeight == 0 || bh.biHeight == INT32_MIN || bh.biPlanes != 1 ||
        !ValidBpp(bh.biBitCount) ||
        (bh.biCompression != BI_RGB && bh.biCompression != BI_BITFIELDS)) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A negative height marks a top-down DIB. The object stores the absolute height for size
    // calculations, while dibHeader keeps the signed value so that GetObject can still report the
    // row order.
    LONG h = bh.biHeight < 0 ? -bh.biHeight : bh.biHeight;
    size_t bytes = 0;
    if (!BitmapBytes(bh.biWidth, h, bh.biBitCount, 32, &bytes)) {
        plat::FailWith(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto o = NewObject(Kind::Bitmap);
    o->width = bh.biWidth;
    o->height = h;
    o->bpp = bh.biBitCount;
    o->dib = true;
    o->dibHeader = bh;
    o->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
    o->dibHeader.biSizeImage = static_cast<DWORD>(bytes);
    o->bits.assign(bytes, 0);
    // The caller draws straight into this vector's memory, so bits must not be resized or
    // reassigned while the bitmap exists. The pointer lasts as long as the object does.
    void* data = o->bits.data();
    HBITMAP hb = static_cast<HBITMAP>(AddObject(o));
    if (ppvBits) *ppvBits = data;
    return hb;
}

BOOL WINAPI GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize) {
    std::lock_guard<std::mutex> guard(Lock());
    if (!FindKindLocked(hbit, Kind::Bitmap)) return plat::FailWith(ERROR_INVALID_HANDLE);
    if (lpsize) *lpsize = SIZE{0, 0};
    return TRUE;
}

// ---- Regions -------------------------------------------------------------------------

namespace {

HRGN AddRegion(Region r) {
    auto o = NewObject(Kind::Region);
    o->region = std::move(r);
    return static_cast<HRGN>(AddObject(o));
}

}  // namespace

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    return AddRegion(RectRegion(x1, y1, x2, y2));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    return AddRegion(RoundRectRegion(x1, y1, x2, y2, w, h));
}

HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    return AddRegion(EllipseRegion(x1, y1, x2, y2));
}

HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprect) {
    if (!lprect) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

// Replaces the shape inside the existing object, so the handle stays valid and other holders of
// the object see the new region.
BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hrgn, Kind::Region);
    if (!o) return plat::FailWith(ERROR_INVALID_HANDLE);
    o->region = RectRegion(left, top, right, bottom);
    return TRUE;
}

// The destination must already be a region and may also be one of the sources. For RGN_COPY the
// second source is ignored, so it may be null or invalid.
int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr dst = FindKindLocked(hrgnDst, Kind::Region);
    ObjectPtr a = FindKindLocked(hrgnSrc1, Kind::Region);
    ObjectPtr b = iMode == RGN_COPY ? a : FindKindLocked(hrgnSrc2, Kind::Region);
    if (iMode < RGN_AND || iMode > RGN_COPY) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (!dst || !a || !b) {
        plat::FailWith(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    dst->region = CombineRegions(a->region, b->region, iMode);
    return RegionKind(dst->region);
}

// Two regions are equal when their exclusive-or is empty, which compares the area covered and not
// how it is split into rectangles. An invalid handle returns ERROR, which is 0 and so reads as
// FALSE.
BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr a = FindKindLocked(hrgn1, Kind::Region), b = FindKindLocked(hrgn2, Kind::Region);
    if (!a || !b) {
        plat::FailWith(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    return CombineRegions(a->region, b->region, RGN_XOR).rects.empty();
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hrgn, Kind::Region);
    if (!o) {
        plat::FailWith(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    OffsetRegion(o->region, x, y);
    return RegionKind(o->region);
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hrgn, Kind::Region);
    return o && RegionContains(o->region, x, y);
}

// Tests for a non-empty overlap, so a rectangle that only touches the region's edge gives FALSE.
// Swapped corners are accepted because RectRegion puts them in order.
BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect) {
    if (!lprect) return FALSE;
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hrgn, Kind::Region);
    if (!o) return FALSE;
    Region r = RectRegion(lprect->left, lprect->top, lprect->right, lprect->bottom);
    return !CombineRegions(o->region, r, RGN_AND).rects.empty();
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hrgn, Kind::Region);
    if (!o || !lprc) {
        plat::FailWith(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    *lprc = RegionBox(o->region);
    return RegionKind(o->region);
}

// ---- Icons and cursors ---------------------------------------------------------------

HICON WINAPI CreateIconIndirect(PICONINFO piconinfo) {
    if (!piconinfo) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The lock is held from the lookups to the insert, hence InsertLocked at the end. The new icon
    // copies sizes and names and keeps no reference to either bitmap, so the caller may delete
    // both afterwards.
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr mask = FindKindLocked(piconinfo->hbmMask, Kind::Bitmap);
    ObjectPtr color =
        piconinfo->hbmColor ? FindKindLocked(piconinfo->hbmColor, Kind::Bitmap) : nullptr;
    if (!mask || (piconinfo->hbmColor && !color)) {
        plat::FailWith(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto o = NewObject(Kind::Icon);
    o->isIcon = piconinfo->fIcon != FALSE;
    o->width = color ? color->width : mask->width;
    // Without a colour bitmap the mask holds two stacked halves, so a 32x64 mask describes a 32x32
    // icon. With one, its own height is used as it stands.
    o->height = color ? color->height : mask->height / 2;
    o->bpp = color ? color->bpp : 1;
    o->name = color ? color->name : mask->name;
    // Icons get their hotspot at the centre, 16,16 for a 32x32 one, and the values passed in are
    // ignored; cursors keep the caller's hotspot.
    o->hotX = o->isIcon ? static_cast<DWORD>(o->width / 2) : piconinfo->xHotspot;
    o->hotY = o->isIcon ? static_cast<DWORD>(o->height / 2) : piconinfo->yHotspot;
    return static_cast<HICON>(InsertLocked(o));
}

HICON WINAPI CopyIcon(HICON hIcon) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hIcon, Kind::Icon);
    if (!o) {
        plat::FailWith(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    // Copies the whole object, then clears the two flags that make DestroyIcon keep an entry, so
    // the copy can be freed even if its source was shared.
    auto copy = std::make_shared<Object>(*o);
    copy->stock = false;
    copy->shared = false;
    return static_cast<HICON>(InsertLocked(copy));
}

// A shared or stock icon reports success but stays in the table, so other users of the same handle
// are not affected.
BOOL WINAPI DestroyIcon(HICON hIcon) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hIcon, Kind::Icon);
    if (!o) return plat::FailWith(ERROR_INVALID_CURSOR_HANDLE);
    if (!o->shared && !o->stock) RemoveLocked(hIcon);
    return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

// Each successful call inserts two new bitmaps that belong to the caller; they add to
// GdiObjectCount until both are passed to DeleteObject.
BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
    if (!piconinfo) return plat::FailWith(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hIcon, Kind::Icon);
    if (!o) return plat::FailWith(ERROR_INVALID_CURSOR_HANDLE);
    auto color = NewObject(Kind::Bitmap);
    color->width = o->width;
    color->height = o->height;
    color->bpp = o->bpp;
    color->name = o->name;
    // The top byte of each pixel is cleared, so the colour bitmap carries plain RGB values.
    for (COLORREF c : o->px) color->px.push_back(c & 0x00FFFFFF);
    auto mask = NewObject(Kind::Bitmap);
    mask->width = o->width;
    mask->height = o->height;
    mask->bpp = 1;
    mask->name = o->name;
    piconinfo->fIcon = o->isIcon ? TRUE : FALSE;
    piconinfo->xHotspot = o->hotX;
    piconinfo->yHotspot = o->hotY;
    piconinfo->hbmColor = static_cast<HBITMAP>(InsertLocked(color));
    piconinfo->hbmMask = static_cast<HBITMAP>(InsertLocked(mask));
    return TRUE;
}

// ---- For tests -----------------------------------------------------------------------

namespace plat {

// Counts live non-stock objects plus device contexts under a single lock, so the two parts belong
// to the same moment. Icons are left to IconCount.
size_t GdiObjectCount() {
    std::lock_guard<std::mutex> guard(Lock());
    return ObjectCountLocked(false) + DcCountLocked();
}

size_t IconCount() {
    std::lock_guard<std::mutex> guard(Lock());
    return ObjectCountLocked(true);
}

// An unknown handle gives an empty string and does not set an error.
std::string DescribeGdiObject(HANDLE object) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindLocked(object);
    return o ? DescribeLocked(*o) : std::string();
}

}  // namespace plat
