// Drawing objects, regions, device context state, fixed font metrics, DrawText's
// layout, the records of what is drawn, system colours, metrics and settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "machine/Drawing.h"
#include "machine/Unicode.h"

namespace {

// Checks the GDI and USER drawing calls against fixed expected values: first rectangles and
// regions as plain geometry, then object lifetime, device context state, text measuring and
// layout, recorded drawing, and last the system colours, metrics and settings. Many tests push the
// rows of a local table through one loop, so a new case is usually a new row. The object count,
// the drawing records and the display settings live outside any single test, so tests take a
// baseline, clear the records or reset the settings around checks that need exact values. Objects
// are selected out of their DC before they are deleted, because deletion of a selected object is
// refused.
RECT R(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// Takes references so that a temporary from R() can be passed directly; EqualRect wants addresses,
// which a temporary cannot give.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// A memory DC with a font of the given height and weight selected.
struct FontDc {
    // Initialised before the constructor body runs, so the body can already select the font into
    // it.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font;
    HGDIOBJ old;
    // The sign of the height matters: in the tests below -11 gives a cell 13 high, while 16 gives
    // a cell of exactly 16.
    FontDc(LONG height, LONG weight = FW_NORMAL, const char* face = "Arial") {
        font = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        old = SelectObject(dc, font);
    }
    // The order counts: putting the old font back first frees the new one for DeleteObject, which
    // fails on an object that is still selected.
    ~FontDc() {
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
    }
};

TEST(GdiRect, Helpers) {
    // The rows cover overlap, touching edges, containment, an empty rectangle and an inverted one.
    // R(5, 5, 1, 1) has right below left, so it counts as empty and the union is just the other
    // rectangle.
    struct Case {
        RECT a, b;
        BOOL intersects;
        RECT inter;
        RECT uni;
    } cases[] = {
        {R(0, 0, 10, 10), R(5, 5, 20, 20), TRUE, R(5, 5, 10, 10), R(0, 0, 20, 20)},
        {R(0, 0, 10, 10), R(10, 0, 20, 10), FALSE, R(0, 0, 0, 0), R(0, 0, 20, 10)},
        {R(0, 0, 10, 10), R(2, 2, 4, 4), TRUE, R(2, 2, 4, 4), R(0, 0, 10, 10)},
        {R(0, 0, 0, 0), R(1, 1, 3, 3), FALSE, R(0, 0, 0, 0), R(1, 1, 3, 3)},
        {R(5, 5, 1, 1), R(0, 0, 2, 2), FALSE, R(0, 0, 0, 0), R(0, 0, 2, 2)},
    };
    // In the second row the rectangles share the edge x = 10: the intersection would run from
    // max(0, 10) to min(10, 20), a width of zero, so the call answers FALSE, while the union still
    // spans 0 to 20.
    for (const Case& c : cases) {
        // Left unset on purpose of the check: when nothing intersects, the call itself has to
        // write the zeros that the next comparison expects.
        RECT out;
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.intersects);
        EXPECT_TRUE(EqualRect(&out, &c.inter));
        UnionRect(&out, &c.a, &c.b);
        EXPECT_TRUE(EqualRect(&out, &c.uni)) << out.left << "," << out.top << "," << out.right;
    }
    RECT rc;
    SetRect(&rc, 1, 2, 3, 4);
    // Grows both sides at once: 1 - 1 and 3 + 1 across, 2 - 2 and 4 + 2 down, which gives
    // (0,0)-(4,6).
    InflateRect(&rc, 1, 2);
    EXPECT_TRUE(Same(rc, R(0, 0, 4, 6)));
    OffsetRect(&rc, 10, -1);
    EXPECT_TRUE(Same(rc, R(10, -1, 14, 5)));
    EXPECT_TRUE(PtInRect(&rc, POINT{10, -1}));
    EXPECT_FALSE(PtInRect(&rc, POINT{14, 0}));  // right and bottom are outside
    EXPECT_FALSE(IsRectEmpty(&rc));
    SetRectEmpty(&rc);
    EXPECT_TRUE(IsRectEmpty(&rc));
    // The cut spans the full width of a, so what is left is one rectangle, rows 4 to 10. The
    // result has to be a single rectangle, so a cut from one corner could not be expressed this
    // way.
    RECT a = R(0, 0, 10, 10), cut = R(0, 0, 10, 4), diff;
    EXPECT_TRUE(SubtractRect(&diff, &a, &cut));
    EXPECT_TRUE(Same(diff, R(0, 4, 10, 10)));

    // The usual conversion of points to pixels at 96 dots per inch: 9 * 96 / 72 = 12.
    EXPECT_EQ(MulDiv(9, 96, 72), 12);
    EXPECT_EQ(MulDiv(-7, 1, 2), -4);  // halves round away from zero
    // A zero divisor is answered with -1 and does not fault.
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

TEST(GdiRegion, Combining) {
    // One row per combining mode. The kind is expected twice, as the result of CombineRgn and
    // again from GetRgnBox, and the sample points pin the shape inside the box.
    struct Case {
        int mode;
        int kind;
        RECT box;
        // The points are needed because the box alone cannot tell modes apart: OR and XOR both
        // give (0,0)-(15,15), and only (7,7), in the overlap, is inside one and outside the other.
        std::vector<POINT> in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, R(5, 5, 10, 10), {{5, 5}, {9, 9}}, {{0, 0}, {12, 12}}},
        {RGN_OR, COMPLEXREGION, R(0, 0, 15, 15), {{0, 0}, {14, 14}, {7, 7}}, {{14, 0}, {0, 14}}},
        {RGN_XOR, COMPLEXREGION, R(0, 0, 15, 15), {{0, 0}, {14, 14}}, {{7, 7}, {14, 0}}},
        {RGN_DIFF, COMPLEXREGION, R(0, 0, 10, 10), {{0, 0}, {9, 4}, {4, 9}}, {{5, 5}, {9, 9}}},
        {RGN_COPY, SIMPLEREGION, R(0, 0, 10, 10), {{0, 0}, {9, 9}}, {{10, 10}}},
    };
    for (const Case& c : cases) {
        // The squares overlap in (5,5)-(10,10). RGN_DIFF takes that corner off a and leaves an L,
        // whose bounding box is still the whole of a although (9,9) is now outside.
        HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
        // CombineRgn replaces the contents of an existing region and does not create one, so an
        // empty region has to be made first.
        HRGN dst = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(dst, a, b, c.mode), c.kind) << c.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(dst, &box), c.kind);
        EXPECT_TRUE(EqualRect(&box, &c.box)) << c.mode;
        for (POINT p : c.in) EXPECT_TRUE(PtInRegion(dst, p.x, p.y)) << c.mode << " " << p.x;
        for (POINT p : c.out) EXPECT_FALSE(PtInRegion(dst, p.x, p.y)) << c.mode << " " << p.x;
        for (HRGN r : {a, b, dst}) EXPECT_TRUE(DeleteObject(r));
    }
    // Cutting a hole and filling it again gives the rectangle back.
    HRGN whole = CreateRectRgn(0, 0, 10, 10), hole = CreateRectRgn(3, 3, 6, 6);
    HRGN ring = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(ring, whole, hole, RGN_DIFF), COMPLEXREGION);
    // The destination is also a source here, so its old contents must be read before they are
    // replaced. The pieces around the hole must also merge again, or the result would not count as
    // a simple region.
    EXPECT_EQ(CombineRgn(ring, ring, hole, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(ring, whole));
    // The hole lies wholly inside the rectangle, so nothing remains. NULLREGION is still a
    // success, unlike the ERROR below for a missing second source.
    EXPECT_EQ(CombineRgn(ring, hole, whole, RGN_DIFF), NULLREGION);
    // Moves (3,3)-(6,6) to (13,3)-(16,6), so the point tested next is its top left corner.
    EXPECT_EQ(OffsetRgn(hole, 10, 0), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(hole, 13, 3));
    EXPECT_EQ(CombineRgn(ring, whole, nullptr, RGN_AND), ERROR);
    for (HRGN r : {whole, hole, ring}) DeleteObject(r);
}

TEST(GdiRegion, EllipsesAndRoundedCorners) {
    HRGN e = CreateEllipticRgn(0, 0, 100, 50);
    RECT box;
    // A curved outline is a complex region, but its box still reaches the full width that was
    // asked for, 0 to 100.
    EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 100);
    EXPECT_TRUE(PtInRegion(e, 50, 25));
    // The corner is outside the curve: (49/50)² + (24/25)² is about 1.88, and a point inside an
    // ellipse needs a sum of at most 1.
    EXPECT_FALSE(PtInRegion(e, 1, 1));
    // The corners are cut by a 10 x 10 ellipse, so (0,0) is outside while (20,0), on the straight
    // part of the top edge, is inside.
    HRGN rr = CreateRoundRectRgn(0, 0, 40, 40, 10, 10);
    EXPECT_TRUE(PtInRegion(rr, 20, 0));
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    // Huge shapes stay bounded.
    HRGN huge = CreateEllipticRgn(-2000000000, -2000000000, 2000000000, 2000000000);
    // The shape is 4,000,000,000 wide, more than a LONG can hold, so arithmetic on the width in 32
    // bits would overflow and could lose the centre.
    EXPECT_TRUE(PtInRegion(huge, 0, 0));
    for (HRGN r : {e, rr, huge}) DeleteObject(r);
}

TEST(GdiObjects, SelectionDeletionAndCounts) {
    // A baseline, not zero, is compared below, because other code in the process may already hold
    // objects.
    size_t before = plat::GdiObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_DASH, 2, RGB(0, 0, 255));
    HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 32);
    // The DC itself counts along with the brush, the pen and the bitmap.
    EXPECT_EQ(plat::GdiObjectCount(), before + 4);

    // A new DC holds the white brush, the black pen and the system font.
    HGDIOBJ oldBrush = SelectObject(dc, red);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // Besides checking the returned handle, this takes the red brush out of the DC, which is what
    // lets it be deleted further down.
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), red);
    // The previous bitmap must be kept: selecting it again is how bmp is released from the DC
    // before deletion.
    HGDIOBJ oldBitmap = SelectObject(dc, bmp);
    ASSERT_NE(oldBitmap, nullptr);
    // A bitmap lives in one memory DC at a time, and never in a window DC.
    HDC other = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(other, bmp), nullptr);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(SelectObject(screen, bmp), nullptr);
    ReleaseDC(nullptr, screen);
    DeleteDC(other);
    RECT clip;
    // The drawing area of a memory DC is the size of the bitmap selected into it, here 64 x 32.
    EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 64);
    EXPECT_EQ(clip.bottom, 32);

    EXPECT_FALSE(DeleteObject(pen));  // still selected
    // Replacing the pen and the bitmap ends their selection, so the deletions that follow, refused
    // for the pen a moment ago, now succeed.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, oldBitmap);
    for (HGDIOBJ o : {(HGDIOBJ)red, (HGDIOBJ)pen, (HGDIOBJ)bmp}) EXPECT_TRUE(DeleteObject(o));
    // A handle that was already deleted must be recognised as stale, with an error code and not a
    // second release.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(plat::GdiObjectCount(), before);

    // Stock objects and system colour brushes survive DeleteObject.
    for (int i : {WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, DEFAULT_GUI_FONT, SYSTEM_FONT}) {
        HGDIOBJ o = GetStockObject(i);
        ASSERT_NE(o, nullptr) << i;
        // DeleteObject reports success for a stock object but leaves it alone: the same handle
        // comes back and still has a type.
        EXPECT_TRUE(DeleteObject(o));
        EXPECT_EQ(GetStockObject(i), o);
        EXPECT_NE(GetObjectType(o), 0u);
    }
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    // An index outside the system colours gives no brush.
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    EXPECT_EQ(plat::GdiObjectCount(), before);
}

TEST(GdiObjects, GetObjectDescribesEachKind) {
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 2, 3));
    LOGBRUSH lb{};
    // GetObject answers the number of bytes written, which is why each result is compared with the
    // size of its structure.
    EXPECT_EQ(GetObjectW(hatch, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));

    LOGFONTW in{};
    in.lfHeight = -12;
    in.lfWeight = FW_BOLD;
    std::u16string face = u"Arial Unicode MS";
    // The name has 16 characters and the zeroed structure supplies the terminator after them, so
    // none is copied.
    std::copy(face.begin(), face.end(), in.lfFaceName);
    HFONT font = CreateFontIndirectW(&in);
    // With no buffer the call answers the size that is needed.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LOGFONTA outA{};
    // The font was made through the wide form and is read through the narrow one, so the face name
    // has to be converted on the way out.
    EXPECT_EQ(GetObjectA(font, sizeof outA, &outA), static_cast<int>(sizeof outA));
    EXPECT_STREQ(outA.lfFaceName, "Arial Unicode MS");
    EXPECT_EQ(outA.lfWeight, FW_BOLD);

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 3;
    // A negative height asks for rows stored from the top down; the height reported below is the
    // positive 2.
    bi.bmiHeader.biHeight = -2;
    bi.bmiHeader.biPlanes = 1;
    // Three pixels of 24 bits take 9 bytes, and rows are padded to a multiple of four, which gives
    // the 12 checked as bmWidthBytes.
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    static_cast<BYTE*>(bits)[23] = 0xAB;  // rows are 12 bytes: 2 x 12 are there
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    // The same handle also fills the shorter BITMAP: the buffer size passed in decides which
    // structure is written.
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));

    // Sizes beyond the bounds fail without allocating.
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
    // 100000 x 100000 x 4 bytes is 40,000,000,000, which does not fit in 32 bits, so the size has
    // to be worked out in a wider type to be rejected reliably.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // 16384 x 16384 x 4 bytes is exactly 1 GiB. That does fit in 32 bits, so this row tests the
    // limit itself and not an overflow.
    bi.bmiHeader.biWidth = 16384;
    bi.bmiHeader.biHeight = 16384;
    bi.bmiHeader.biBitCount = 32;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 1, 1, 1, nullptr), nullptr);

    for (HGDIOBJ o : {(HGDIOBJ)hatch, (HGDIOBJ)font, (HGDIOBJ)dib}) DeleteObject(o);
}

TEST(GdiDc, StateSavesAndRestores) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Setters answer the previous value, so these two lines also check the defaults of a new DC:
    // black text and an opaque background.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SetTextColor(dc, RGB(9, 9, 9));
    SetBkMode(dc, OPAQUE);
    // The selected font is part of the saved state too; the check after the last restore expects
    // the system font again.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(7, 7, 7));
    // A negative level counts back from the latest save, so -1 undoes just the second one and the
    // text colour returns to the 9,9,9 it had then.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(9, 9, 9));
    // A positive level is absolute: this goes back to the first save, and colour, background mode
    // and font must all return together.
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_FALSE(RestoreDC(dc, 1));  // that level is gone
    // An unknown mode is refused with 0, which is not a valid background mode.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);

    struct {
        int index, value;
    } caps[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {HORZRES, 1024}, {VERTRES, 768},
                {BITSPIXEL, 32},  {PLANES, 1},      {NUMCOLORS, -1}};
    for (auto c : caps) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;
    DeleteDC(dc);
    // The handle is dead after DeleteDC, and each call reports that with its own failure value: 0
    // here, CLR_INVALID for the colour.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);

    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(GetDeviceCaps(display, HORZRES), 1024);
    EXPECT_TRUE(DeleteDC(display));
    // A printer driver gets no DC, while DISPLAY above does.
    EXPECT_EQ(CreateDCA("WINSPOOL", "Printer", nullptr, nullptr), nullptr);
}

TEST(GdiText, ExtentsFollowTheFixedMetrics) {
    // Widths are the character count times a fixed width: "Cancel" is 6 x 6 = 36, in bold 6 x 7 =
    // 42. The two wide characters take 2 x 12 = 24, and empty text still has the height of a line.
    struct Case {
        LONG height;
        LONG weight;
        std::u16string text;
        LONG cx, cy;
    } cases[] = {
        {-11, FW_NORMAL, u"Cancel", 36, 13},  // the default GUI size: 6 x 13
        {-11, FW_BOLD, u"Cancel", 42, 13},    // bold adds one per character
        {-12, FW_NORMAL, u"OK", 12, 14},      // 9 points
        {16, FW_NORMAL, u"abc", 21, 16},
        {-11, FW_NORMAL, u"\u5370\u5237", 24, 13},  // wide characters count twice
        {-11, FW_NORMAL, u"", 0, 13},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so its destructor frees the font and the DC before the next row
        // starts.
        FontDc f(c.height, c.weight);
        SIZE size{};
        EXPECT_TRUE(
            GetTextExtentPoint32W(f.dc, c.text.c_str(), static_cast<int>(c.text.size()), &size));
        EXPECT_EQ(size.cx, c.cx) << plat::Utf16ToUtf8(c.text) << " " << c.height;
        EXPECT_EQ(size.cy, c.cy);
    }
    FontDc f(-11);
    SIZE size;
    EXPECT_TRUE(GetTextExtentPoint32A(f.dc, "Resume", 6, &size));
    EXPECT_EQ(size.cx, 36);
    int fit = 0, dx[5] = {};
    // With 6 pixels per character, three take 18 and a fourth would reach 24, past the limit of
    // 20, so three fit. The total size ignores the limit and covers all five, 30.
    EXPECT_TRUE(GetTextExtentExPointW(f.dc, u"abcde", 5, 20, &fit, dx, &size));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[2], 18);
    EXPECT_EQ(size.cx, 30);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(f.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // The range 'a' to 'c' includes both ends, so three entries are needed.
    INT widths[3];
    EXPECT_TRUE(GetCharWidth32W(f.dc, 'a', 'c', widths));
    EXPECT_EQ(widths[2], 6);
    char faceName[LF_FACESIZE];
    // The count excludes the terminator, so "Arial" gives 5.
    EXPECT_EQ(GetTextFaceA(f.dc, LF_FACESIZE, faceName), 5);
    EXPECT_STREQ(faceName, "Arial");

    // The system font of a plain DC: 16 high, bold, 7 + 1 wide.
    HDC plain = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(GetTextExtentPoint32A(plain, "OK", 2, &size));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    SelectObject(plain, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_TRUE(GetTextExtentPoint32A(plain, "OK", 2, &size));
    EXPECT_EQ(size.cx, 12);
    EXPECT_EQ(size.cy, 13);
    // A negative length is refused, not taken as a request to find the terminator.
    EXPECT_FALSE(GetTextExtentPoint32A(plain, "OK", -1, &size));
    DeleteDC(plain);
}

TEST(GdiText, DrawTextLayout) {
    // Rows with DT_CALCRECT fill calc and leave drawn empty; the others do the reverse. The loop
    // picks its checks by that flag.
    struct Case {
        std::u16string text;
        RECT rc;
        UINT format;
        int result;
        RECT calc;          // the rectangle after DT_CALCRECT (when set)
        // Holds the quoted text, a blank, then the origin as "(x,y)". The checks split it at the
        // last blank, so the origin itself must not contain one.
        std::string drawn;  // the record's text and first origin
    } cases[] = {
        {u"&Cancel", R(0, 0, 100, 20), DT_SINGLELINE | DT_CALCRECT, 13, R(0, 0, 36, 13), ""},
        {u"&&Save", R(0, 0, 100, 20), DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT, 13,
         R(0, 0, 36, 13), ""},
        {u"one two three", R(0, 0, 50, 0), DT_WORDBREAK | DT_CALCRECT, 26, R(0, 0, 42, 26), ""},
        {u"line1\r\nline22", R(0, 0, 100, 0), DT_CALCRECT, 26, R(0, 0, 36, 26), ""},
        {u"&Cancel", R(0, 0, 100, 21), DT_SINGLELINE | DT_CENTER | DT_VCENTER, 17, R(0, 0, 0, 0),
         "\"Cancel\" (32,4)"},
        {u"Right", R(0, 0, 100, 20), DT_SINGLELINE | DT_RIGHT, 13, R(0, 0, 0, 0),
         "\"Right\" (70,0)"},
        {u"A long printer name", R(0, 0, 60, 20), DT_SINGLELINE | DT_END_ELLIPSIS, 13,
         R(0, 0, 0, 0), "\"A long ...\" (0,0)"},
        {u"one two three", R(0, 0, 50, 100), DT_WORDBREAK, 26, R(0, 0, 0, 0),
         "\"one two\\nthree\" (0,0)"},
        {u"unbreakableword", R(0, 0, 30, 100), DT_WORDBREAK, 13, R(0, 0, 0, 0),
         "\"unbreakableword\" (0,0)"},
    };
    FontDc f(-11);
    // Centred "Cancel" is 36 wide, so it starts at (100 - 36) / 2 = 32 and (21 - 13) / 2 = 4, and
    // the result 17 is that offset plus the line height. With an ellipsis, 60 pixels hold ten
    // characters: "A long " and three dots. Word wrapping at 50 keeps "one two", 42 wide, on the
    // first line, as adding " three" would make 78.
    for (const Case& c : cases) {
        RECT rc = c.rc;
        // All rows draw into the same DC, so older records must go or the count of one below would
        // fail.
        plat::ClearAllRecords();
        EXPECT_EQ(DrawTextW(f.dc, c.text.c_str(), -1, &rc, c.format), c.result)
            << plat::Utf16ToUtf8(c.text);
        auto records = plat::DcRecords(f.dc);
        // Measuring changes the rectangle but must leave no record, so the comparison of drawn
        // text is skipped.
        if (c.format & DT_CALCRECT) {
            EXPECT_TRUE(EqualRect(&rc, &c.calc))
                << plat::Utf16ToUtf8(c.text) << ": " << rc.right << "x" << rc.bottom;
            EXPECT_TRUE(records.empty());
            continue;
        }
        // Stops the test if the count is wrong, because the first record is indexed further down.
        ASSERT_EQ(records.size(), 1u);
        std::string shown = plat::DumpRecords(records);
        std::string expect = "DrawText (";
        expect += std::to_string(c.rc.left);
        expect += ',';
        expect += std::to_string(c.rc.top);
        expect += ")-(";
        expect += std::to_string(c.rc.right);
        expect += ',';
        expect += std::to_string(c.rc.bottom);
        expect += ") ";
        expect += c.drawn.substr(0, c.drawn.rfind(' '));
        // Finding the text at position 0 makes this a prefix check: whatever the dump prints after
        // the text, such as the font, is not compared here.
        EXPECT_EQ(shown.rfind(expect, 0), 0u) << shown;
        POINT o = records[0].points[0];
        std::string at = "(";
        at += std::to_string(o.x);
        at += ',';
        at += std::to_string(o.y);
        at += ')';
        EXPECT_EQ(at, c.drawn.substr(c.drawn.rfind(' ') + 1));
    }
    // A long text without blanks is laid out in one pass per line.
    std::u16string longText(200000, u'x');
    RECT wide = R(0, 0, 60, 0);
    // Ten characters of 6 pixels fit in 60, so 200000 characters make 20000 lines of 13.
    // DT_EDITCONTROL lets the word be split; without it the unbreakable word in the table stays on
    // one line.
    EXPECT_EQ(
        DrawTextW(f.dc, longText.c_str(), -1, &wide, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT),
        20000 * 13);
    RECT rc = R(0, 0, 10, 10);
    EXPECT_EQ(DrawTextA(f.dc, "x", 1, nullptr, 0), 0);
    // The length 1 limits the text to "a", which gives the width of 6 checked next.
    EXPECT_EQ(DrawTextA(f.dc, "abc", 1, &rc, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(rc.right, 6);
}

// One DC gets a series of calls and the whole dump is compared at once, so the order of the
// records and the pen, brush, font and colours in each are all fixed by one string.
TEST(GdiDc, RecordsCarryTheState) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 32, 32);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ oldSrc = SelectObject(src, bmp);
    HFONT bold = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Unicode MS");
    HGDIOBJ oldFont = SelectObject(dc, bold);
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, red);
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, TRANSPARENT);

    RECT rc = R(1, 1, 21, 11);
    TextOutA(dc, 10, 7, "Ready", 5);
    FillRect(dc, &rc, green);
    // A system colour index plus one may stand in for a brush handle; the added one keeps index 0
    // apart from a null handle. It shows up as #d4d0c8, which is 212, 208, 200.
    FillRect(dc, &rc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Leaves no record of its own; the position appears as the first point of the line that
    // follows.
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 5);
    Rectangle(dc, 0, 0, 4, 4);
    // The record keeps the rectangle as passed in, (1,1)-(21,11), while rc itself shrinks by 2 on
    // each side to (3,3)-(19,9), which the later text call then uses.
    DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    BitBlt(dc, 0, 0, 32, 32, src, 0, 0, SRCCOPY);
    // Records hold the state at the time of the call: the first text stays transparent in the dump
    // and just the later one shows an opaque background.
    SetBkMode(dc, OPAQUE);
    // Even without text the call is recorded, since ETO_OPAQUE fills the rectangle.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    EXPECT_EQ(rc.left, 3);  // BF_ADJUST moved it in by the two borders

    EXPECT_EQ(
        plat::DumpRecords(plat::DcRecords(dc)),
        "TextOut (10,7) \"Ready\" font \"Arial Unicode MS\" 14 bold text #0000ff transparent\n"
        "FillRect (1,1)-(21,11) brush #008000\n"
        "FillRect (1,1)-(21,11) brush #d4d0c8\n"
        "LineTo (0,0) (5,5) pen #ff0000 1\n"
        "Rectangle (0,0)-(4,4) pen #ff0000 1 brush #ffffff\n"
        "DrawEdge (1,1)-(21,11) sunken rect\n"
        "BitBlt (0,0)-(32,32) bitmap 32x32 rop 0x00cc0020\n"
        "ExtTextOut (0,0) \"\" font \"Arial Unicode MS\" 14 bold text #0000ff bk #ffffff "
        "opaque (3,3)-(19,9)\n");

    // The font, the pen and the bitmap go back out of their DCs first, or the deletions below
    // would be refused.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(src, oldSrc);
    for (HGDIOBJ o : {(HGDIOBJ)bold, (HGDIOBJ)green, (HGDIOBJ)red, (HGDIOBJ)bmp}) DeleteObject(o);
    DeleteDC(src);
    DeleteDC(dc);
    // Drawing through a deleted DC fails.
    EXPECT_FALSE(FillRect(dc, &rc, green));
}

TEST(GdiMetrics, SystemColours) {
    struct {
        int index;
        COLORREF color;
    } table[] = {
        {COLOR_WINDOW, RGB(255, 255, 255)},       {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_BTNFACE, RGB(212, 208, 200)},      {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
        {COLOR_3DDKSHADOW, RGB(64, 64, 64)},      {COLOR_INFOBK, RGB(255, 255, 225)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},     {COLOR_MENUHILIGHT, RGB(49, 106, 197)},
    };
    for (auto t : table) EXPECT_EQ(GetSysColor(t.index), t.color) << t.index;
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_BTNFACE));

    // SetSysColors changes the colour, its brush, and tells the top-level windows.
    static int changes;
    // The counter is static because a lambda used as a window procedure cannot capture, and it is
    // set back to zero so that repeated runs in one process start alike.
    changes = 0;
    WNDCLASSW wc{};
    wc.lpszClassName = u"GdiColourWatcher";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_SYSCOLORCHANGE) changes++;
        return DefWindowProcW(h, m, w, l);
    };
    RegisterClassW(&wc);
    // Having no parent makes this a top-level window, the kind that is told about a colour change.
    HWND hwnd = CreateWindowW(u"GdiColourWatcher", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    INT which[] = {COLOR_BTNFACE};
    COLORREF to[] = {RGB(1, 2, 3)};
    EXPECT_TRUE(SetSysColors(1, which, to));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    LOGBRUSH lb;
    // The brush for the index must show the new colour as well, not the one it was created with.
    GetObjectW(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    // No message loop runs in this test, so the notification must have reached the window
    // procedure during SetSysColors itself, and exactly once.
    EXPECT_EQ(changes, 1);
    // Puts the standard colours back, so tests that run later find the expected button face.
    plat::ResetDisplaySettings();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    DestroyWindow(hwnd);
}

TEST(GdiMetrics, SystemMetricsAndParameters) {
    // Starts from the defaults, since the settings outlive the test that changed them.
    plat::ResetDisplaySettings();
    struct {
        int index, value;
    } metrics[] = {{SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXICON, 32},
                   {SM_CYICON, 32},     {SM_CXSMICON, 16},  {SM_CYSMICON, 16},
                   {SM_CXEDGE, 2},      {SM_CXBORDER, 1},   {SM_CYCAPTION, 19},
                   {SM_CYMENU, 19},     {SM_CXVSCROLL, 16}, {SM_CXMENUCHECK, 13},
                   {SM_CMONITORS, 1},   {12345, 0}};
    // The last row is an unknown index, which answers 0.
    for (auto m : metrics) EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;

    RECT work{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The bottom 30 rows of the 768 are kept out of the work area.
    EXPECT_TRUE(Same(work, R(0, 0, 1024, 738)));
    RECT smaller = R(0, 40, 1024, 768);
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETWORKAREA, 0, &smaller, 0));
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(EqualRect(&work, &smaller));
    // A null rectangle drops the work area set above and brings back the default, as the bottom of
    // 738 shows.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETWORKAREA, 0, nullptr, 0));
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 738);

    NONCLIENTMETRICSW ncm{};
    // The size must be filled in before the call, as it is what the structure is checked by; the
    // cases below are refused for a wrong one.
    ncm.cbSize = sizeof ncm;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    // One less than the 19 that SM_CYMENU reports above.
    EXPECT_EQ(ncm.iMenuHeight, 18);
    EXPECT_EQ(ncm.lfMessageFont.lfHeight, -11);
    EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
    NONCLIENTMETRICSA ncmA{};
    ncmA.cbSize = sizeof ncmA;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncmA, &ncmA, 0));
    EXPECT_STREQ(ncmA.lfMenuFont.lfFaceName, "Tahoma");
    ncmA.cbSize = sizeof ncmA - 1;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &ncmA, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ncm.cbSize = sizeof ncmA;  // the narrow size for the wide form
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0));

    // On/off settings persist in the machine root.
    struct {
        UINT get, set;
        bool fallback;
    } flags[] = {{SPI_GETFLATMENU, SPI_SETFLATMENU, true},
                 {SPI_GETKEYBOARDCUES, SPI_SETKEYBOARDCUES, false}};
    for (auto f : flags) {
        // Starting at -1 means that a call which leaves the variable alone fails the check for
        // either TRUE or FALSE.
        BOOL value = -1;
        EXPECT_TRUE(SystemParametersInfoW(f.get, 0, &value, 0));
        EXPECT_EQ(value, f.fallback ? TRUE : FALSE);
        // For these settings the value travels in the pointer argument itself: null is off and 1
        // is on. Each flag is set to the opposite of its default, so the second read proves a
        // change.
        EXPECT_TRUE(SystemParametersInfoW(f.set, 0, f.fallback ? nullptr : (PVOID)1, 0));
        EXPECT_TRUE(SystemParametersInfoW(f.get, 0, &value, 0));
        EXPECT_EQ(value, f.fallback ? FALSE : TRUE);
    }
    // Here the value goes in the second argument instead, and it is read back through
    // GetSystemMetrics.
    EXPECT_TRUE(SystemParametersInfoW(SPI_SETMENUDROPALIGNMENT, 1, nullptr, 0));
    EXPECT_EQ(GetSystemMetrics(SM_MENUDROPALIGNMENT), 1);
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
    EXPECT_EQ(hc.dwFlags & HCF_HIGHCONTRASTON, 0u);
    hc.dwFlags = HCF_HIGHCONTRASTON;
    EXPECT_TRUE(SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof hc, &hc, 0));
    // Cleared so that the flag found afterwards can only come from the stored setting.
    hc.dwFlags = 0;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
    EXPECT_NE(hc.dwFlags & HCF_HIGHCONTRASTON, 0u);
    EXPECT_FALSE(SystemParametersInfoW(0xFFFF, 0, &hc, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SPI_VALUE));
}

}  // namespace
