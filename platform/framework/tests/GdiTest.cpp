// The drawing classes: what a CDC draws is recorded with the objects selected,
// SelectObject hands back the object that was selected before, the handle maps'
// temporary objects, point fonts, regions, bitmaps, image lists, and a CPaintDC in
// a window's OnPaint.
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Width.h"
#include "machine/CommonControls.h"
#include "machine/Drawing.h"
#include "win32/resource_script.h"

namespace {

// Empties the temporary handle maps after each test, so wrappers made by FromHandle or returned by
// SelectObject do not pile up or reach the next test. Only the C++ wrappers go, not the GDI
// handles and windows behind them. Pointers to such wrappers must not be kept beyond the test.
class WIDTH_SUITE(GdiTest) : public ::testing::Test {
protected:
    void TearDown() override {
        CGdiObject::DeleteTempMap();
        CDC::DeleteTempMap();
        CWnd::DeleteTempMap();
    }
};

TEST_F(WIDTH_SUITE(GdiTest), DrawingIsRecordedWithTheSelectedObjects) {
    // Compared again after the inner block has destroyed the DC, pen, brush and font, so a leaked
    // GDI object shows as a higher count.
    size_t objectsBefore = plat::GdiObjectCount();
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CPen pen(PS_DASH, 2, RGB(255, 0, 0));
        CBrush brush(RGB(0, 0, 255));
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(90, _T("Tahoma")));
        CPen* oldPen = dc.SelectObject(&pen);
        CBrush* oldBrush = dc.SelectObject(&brush);
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetTextColor(RGB(1, 2, 3));
        dc.SetBkMode(TRANSPARENT);

        dc.TextOut(5, 6, CString(_T("Hello")));
        CRect box(0, 0, 100, 20);
        // The recorded text is "Print": the ampersand marks the underlined letter and is not part
        // of what is drawn.
        dc.DrawText(CString(_T("&Print")), &box, DT_SINGLELINE);
        dc.Rectangle(CRect(1, 1, 9, 9));
        dc.MoveTo(0, 0);
        dc.LineTo(10, 10);
        dc.FillSolidRect(2, 3, 4, 5, RGB(9, 8, 7));
        // 9 points: 12 pixels of character height, a cell of 14 and characters 6 wide.
        EXPECT_EQ(dc.GetTextExtent(CString(_T("abc"))), CSize(3 * 6, 14));

        auto records = plat::DcRecords(dc.m_hDC);
        // TextOut, DrawText, Rectangle, LineTo and ExtTextOut, in the order drawn.
        ASSERT_EQ(records.size(), 5u);  // MoveTo draws nothing
        EXPECT_EQ(records[0].op, "TextOut");
        EXPECT_EQ(records[0].text, u"Hello");
        EXPECT_EQ(records[0].fontName, u"Tahoma");
        EXPECT_EQ(records[0].textColor, RGB(1, 2, 3));
        EXPECT_EQ(records[0].bkMode, TRANSPARENT);
        EXPECT_EQ(records[1].op, "DrawText");
        EXPECT_EQ(records[1].text, u"Print");
        EXPECT_EQ(records[2].op, "Rectangle");
        EXPECT_EQ(records[2].penColor, RGB(255, 0, 0));
        EXPECT_EQ(records[2].penStyle, static_cast<UINT>(PS_DASH));
        EXPECT_EQ(records[2].brushColor, RGB(0, 0, 255));
        EXPECT_EQ(records[3].op, "LineTo");
        // A solid fill is an opaque ExtTextOut in the background colour.
        EXPECT_EQ(records[4].op, "ExtTextOut");
        EXPECT_EQ(records[4].flags & ETO_OPAQUE, static_cast<UINT>(ETO_OPAQUE));
        EXPECT_EQ(records[4].bkColor, RGB(9, 8, 7));
        // FillSolidRect takes a width and height, the record holds edges: 2 + 4 is 6 and 3 + 5 is
        // 8.
        EXPECT_EQ(CRect(records[4].rect), CRect(2, 3, 6, 8));

        // The old objects go back in before the block ends. Locals are destroyed in reverse order,
        // so font, brush and pen go while the DC still exists, and an object still selected into a
        // DC cannot be deleted properly.
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldFont);
    }
    // The objects and the DC went with their C++ objects.
    EXPECT_EQ(plat::GdiObjectCount(), objectsBefore);
}

TEST_F(WIDTH_SUITE(GdiTest), EachDrawingMemberLeavesItsRecord) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CDC source;
    ASSERT_TRUE(source.CreateCompatibleDC(&dc));
    CBrush brush(RGB(0, 255, 0));
    CRgn region;
    region.CreateRectRgn(0, 0, 5, 5);
    HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
    const POINT points[] = {{0, 0}, {10, 0}, {5, 8}};
    // One drawing call and the operation name it should record. draw is a plain function pointer,
    // so its lambdas cannot capture; whatever they might need comes in as arguments and most
    // ignore some of it.
    struct Case {
        const char* op;
        void (*draw)(CDC&, CDC&, CBrush&, CRgn&, HICON, const POINT*);
    };
    const Case cases[] = {
        {"FillRect", [](CDC& d, CDC&, CBrush& b, CRgn&, HICON,
                        const POINT*) { d.FillRect(CRect(0, 0, 4, 4), &b); }},
        {"FrameRect", [](CDC& d, CDC&, CBrush& b, CRgn&, HICON,
                         const POINT*) { d.FrameRect(CRect(0, 0, 4, 4), &b); }},
        {"RoundRect", [](CDC& d, CDC&, CBrush&, CRgn&, HICON,
                         const POINT*) { d.RoundRect(CRect(0, 0, 9, 9), CPoint(3, 3)); }},
        {"Ellipse",
         [](CDC& d, CDC&, CBrush&, CRgn&, HICON, const POINT*) { d.Ellipse(CRect(0, 0, 9, 9)); }},
        {"Polygon", [](CDC& d, CDC&, CBrush&, CRgn&, HICON, const POINT* p) { d.Polygon(p, 3); }},
        {"Polyline", [](CDC& d, CDC&, CBrush&, CRgn&, HICON, const POINT* p) { d.Polyline(p, 3); }},
        {"DrawEdge",
         [](CDC& d, CDC&, CBrush&, CRgn&, HICON, const POINT*) {
             // DrawEdge takes a pointer to a RECT it may change, so it gets a named local.
             CRect r(0, 0, 20, 20);
             d.DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
         }},
        {"DrawFocusRect", [](CDC& d, CDC&, CBrush&, CRgn&, HICON,
                             const POINT*) { d.DrawFocusRect(CRect(0, 0, 4, 4)); }},
        {"DrawIcon",
         [](CDC& d, CDC&, CBrush&, CRgn&, HICON i, const POINT*) { d.DrawIcon(2, 3, i); }},
        {"BitBlt", [](CDC& d, CDC& s, CBrush&, CRgn&, HICON,
                      const POINT*) { d.BitBlt(0, 0, 8, 8, &s, 0, 0, SRCCOPY); }},
        {"StretchBlt", [](CDC& d, CDC& s, CBrush&, CRgn&, HICON,
                          const POINT*) { d.StretchBlt(0, 0, 16, 16, &s, 0, 0, 8, 8, SRCCOPY); }},
        {"PatBlt",
         [](CDC& d, CDC&, CBrush&, CRgn&, HICON, const POINT*) { d.PatBlt(0, 0, 8, 8, PATCOPY); }},
        {"FrameRgn",
         [](CDC& d, CDC&, CBrush& b, CRgn& r, HICON, const POINT*) { d.FrameRgn(&r, &b, 1, 1); }},
        {"ExtTextOut",
         [](CDC& d, CDC&, CBrush&, CRgn&, HICON, const POINT*) {
             d.ExtTextOut(1, 1, ETO_CLIPPED, CRect(0, 0, 50, 20), CString(_T("Tip")), nullptr);
         }},
    };
    for (const Case& c : cases) {
        size_t before = plat::DcRecords(dc.m_hDC).size();
        c.draw(dc, source, brush, region, icon, points);
        auto records = plat::DcRecords(dc.m_hDC);
        // Keeps the index below in range. The comparison looks at the first record the call added;
        // further records from the same call are not looked at.
        ASSERT_GT(records.size(), before) << c.op;
        EXPECT_EQ(records[before].op, c.op);
    }
    // A 3D rectangle is four solid fills.
    size_t before = plat::DcRecords(dc.m_hDC).size();
    // The first colour is for the top and left edges, the second for the bottom and right. The
    // last record has the second colour, so those edges are drawn last.
    dc.Draw3dRect(CRect(0, 0, 10, 10), RGB(255, 255, 255), RGB(128, 128, 128));
    EXPECT_EQ(plat::DcRecords(dc.m_hDC).size(), before + 4);
    EXPECT_EQ(plat::DcRecords(dc.m_hDC).back().bkColor, RGB(128, 128, 128));
}

TEST_F(WIDTH_SUITE(GdiTest), SelectObjectGivesThePreviousObject) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));

    // The DC's own pen has no object: a temporary one of the class asked for.
    CPen* stock = dc.SelectObject(&red);
    ASSERT_NE(stock, nullptr);
    // A new DC starts with the stock black pen selected.
    EXPECT_EQ(stock->m_hObject, GetStockObject(BLACK_PEN));
    // While the temporary map is not emptied, the same handle gives the same wrapper, so the
    // pointers can be compared.
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(GetStockObject(BLACK_PEN))), stock);
    EXPECT_EQ(CGdiObject::FromHandle(red.m_hObject), &red);  // the permanent object

    // red is attached to its handle, so the object itself comes back and not a temporary wrapper.
    EXPECT_EQ(dc.SelectObject(&blue), &red);
    EXPECT_EQ(dc.GetCurrentPen(), &blue);
    CGdiObject* previous = dc.SelectStockObject(NULL_PEN);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_hObject, blue.m_hObject);
    // Puts the original pen back, so neither red nor blue is still selected when their destructors
    // delete them. It has to come before DeleteTempMap, which destroys the wrapper stock points
    // to.
    EXPECT_EQ(dc.SelectObject(stock)->m_hObject, GetStockObject(NULL_PEN));

    // Temporary objects go at DeleteTempMap without their handles.
    CGdiObject::DeleteTempMap();
    // stock is dangling from here on, so the pen is checked through its handle.
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(GetObjectType(red.m_hObject), static_cast<DWORD>(OBJ_PEN));

    // A handle belongs to one object; an object holds one handle.
    CPen other;
    // The first Attach fails because the handle is already mapped to red, the second because red
    // already has a handle. Detach removes both obstacles, and other then owns the pen and deletes
    // it.
    EXPECT_FALSE(other.Attach(red.m_hObject));
    EXPECT_FALSE(red.Attach(blue.m_hObject));
    HGDIOBJ handle = red.Detach();
    EXPECT_TRUE(other.Attach(handle));
    EXPECT_EQ(CGdiObject::FromHandle(handle), &other);
}

TEST_F(WIDTH_SUITE(GdiTest), DcHandleMapAndSavedStates) {
    HDC raw = CreateCompatibleDC(nullptr);
    CDC* temporary = CDC::FromHandle(raw);
    ASSERT_NE(temporary, nullptr);
    // Asking twice gives one wrapper, as the map is searched before a new one is made.
    EXPECT_EQ(CDC::FromHandle(raw), temporary);
    EXPECT_EQ(temporary->GetDeviceCaps(LOGPIXELSY), 96);
    int level = temporary->SaveDC();
    temporary->SetTextColor(RGB(1, 1, 1));
    // Restoring to the level SaveDC returned undoes the colour set in between and brings back the
    // default black.
    EXPECT_TRUE(temporary->RestoreDC(level));
    EXPECT_EQ(temporary->GetTextColor(), RGB(0, 0, 0));
    CDC::DeleteTempMap();  // the handle stays the caller's
    EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_MEMDC));

    CDC owned;
    ASSERT_TRUE(owned.Attach(raw));
    EXPECT_EQ(CDC::FromHandle(raw), &owned);
    // The refusal leaves the held DC alone, which the Detach below confirms by returning raw.
    EXPECT_FALSE(owned.CreateCompatibleDC(nullptr));  // it holds one already
    // Gives the handle back to the test, which deletes it itself; otherwise owned's destructor
    // would delete it as well.
    EXPECT_EQ(owned.Detach(), raw);
    EXPECT_EQ(owned.m_hDC, nullptr);
    EXPECT_TRUE(DeleteDC(raw));
    CDC none;
    // With no handle to delete, the call reports FALSE.
    EXPECT_FALSE(none.DeleteDC());
    EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
}

TEST_F(WIDTH_SUITE(GdiTest), HandleMapsArePerThread) {
    CBrush brush(RGB(1, 2, 3));
    HGDIOBJ handle = brush.m_hObject;
    CGdiObject* seenThere = nullptr;
    // Another thread sees a temporary object; those left at its end go with it
    // (the leak checker would tell otherwise) and leave the handle alone.
    std::thread other([&] {
        // This thread's map does not know brush, so a different wrapper is made for the same
        // handle.
        seenThere = CBrush::FromHandle(static_cast<HBRUSH>(handle));
        HDC screen = GetDC(nullptr);
        // Leaves a wrapper in this thread's map on purpose, for the cleanup at the thread's end.
        CDC::FromHandle(screen);
        ReleaseDC(nullptr, screen);
    });
    // seenThere may be read only after the join. Its object is gone by then, so the pointer is
    // compared but never followed.
    other.join();
    EXPECT_NE(seenThere, &brush);
    EXPECT_EQ(CBrush::FromHandle(static_cast<HBRUSH>(handle)), &brush);
    EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(WIDTH_SUITE(GdiTest), PointFontsUseTheScreensResolution) {
    struct Case {
        // A size in tenths of a point becomes pixels as tenths * 96 / 720, rounded: 80 gives 10.67
        // and so 11, 100 gives 13.33 and so 13.
        int tenths;
        // Negative because LOGFONT uses the sign to mean character height instead of cell height.
        // The sign of the input does not matter: 90 and -90 both give -12.
        LONG height;
    };
    const Case cases[] = {{80, -11}, {90, -12}, {100, -13}, {120, -16}, {240, -32}, {-90, -12}};
    for (const Case& c : cases) {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, _T("Arial")));
        LOGFONT lf{};
        // On success the return value is the number of bytes copied.
        ASSERT_EQ(font.GetLogFont(&lf), static_cast<int>(sizeof lf));
        EXPECT_EQ(lf.lfHeight, c.height) << c.tenths;
        EXPECT_EQ(CString(lf.lfFaceName), CString(_T("Arial")));
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    }
    // With a DC, its resolution; and the indirect form keeps the other fields.
    CClientDC screen(nullptr);
    LOGFONT bold{};
    // Here the height is in tenths of a point, so 100 comes back as -13 pixels while the weight is
    // unchanged.
    bold.lfHeight = 100;
    bold.lfWeight = FW_BOLD;
    CFont font;
    ASSERT_TRUE(font.CreatePointFontIndirect(&bold, &screen));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

TEST_F(WIDTH_SUITE(GdiTest), RegionsBitmapsAndPatternBrushes) {
    CRgn a, b, both;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgnIndirect(CRect(20, 0, 30, 10)));
    // CombineRgn writes into an existing region, so the target is created first, as an empty one.
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    // The two squares do not touch, so the union cannot be a simple rectangle. x = 15 lies in the
    // gap and is outside the region, though the bounding box below spans it.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(25, 5));
    EXPECT_FALSE(both.PtInRegion(CPoint(15, 5)));
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 30, 10));
    CRgn ellipse;
    ASSERT_TRUE(ellipse.CreateEllipticRgn(0, 0, 20, 20));
    EXPECT_TRUE(ellipse.PtInRegion(10, 10));
    // The corner of the bounding square lies outside the ellipse drawn in it.
    EXPECT_FALSE(ellipse.PtInRegion(0, 0));

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 1, nullptr));
    BITMAP bm{};
    ASSERT_GT(bitmap.GetBitmap(&bm), 0);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    CBrush pattern;
    ASSERT_TRUE(pattern.CreatePatternBrush(&bitmap));
    LOGBRUSH lb{};
    pattern.GetLogBrush(&lb);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_PATTERN));

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap compatible;
    ASSERT_TRUE(compatible.CreateCompatibleBitmap(&dc, 16, 12));
    CBitmap* old = dc.SelectObject(&compatible);
    dc.FillRgn(&a, &pattern);
    EXPECT_EQ(plat::DcRecords(dc.m_hDC).back().op, "FillRgn");
    EXPECT_NE(plat::DcRecords(dc.m_hDC).back().brushImage, "");
    // compatible is destroyed before dc, so it must be out of the DC by then.
    dc.SelectObject(old);

    // A system colour's brush is held, never deleted.
    {
        // The inner block makes the destructor run before the check that the system's brush is
        // still alive.
        CBrush face;
        ASSERT_TRUE(face.CreateSysColorBrush(COLOR_BTNFACE));
    }
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_BTNFACE)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(WIDTH_SUITE(GdiTest), ImageListsHoldAndDrawImages) {
    size_t listsBefore = plat::ImageListCount();
    {
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2));
        CBitmap strip;
        ASSERT_TRUE(strip.CreateBitmap(32, 16, 1, 32, nullptr));
        // The strip is 32 wide and each image 16, which makes two; the return value is the index
        // of the first one added.
        EXPECT_EQ(list.Add(&strip, RGB(255, 0, 255)), 0);  // two images from one strip
        EXPECT_EQ(list.GetImageCount(), 2);
        HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
        EXPECT_EQ(list.Add(icon), 2);
        // Replaces in place and returns the same index, so the count stays at 3.
        EXPECT_EQ(list.Replace(0, icon), 0);
        HICON extracted = list.ExtractIcon(2);
        EXPECT_NE(extracted, nullptr);
        // ExtractIcon makes a new icon that belongs to the caller.
        DestroyIcon(extracted);
        // Later images move down by one, so the icon added at index 2 is now at 1, the index drawn
        // below.
        EXPECT_TRUE(list.Remove(1));
        EXPECT_EQ(list.GetImageCount(), 2);
        // Returns the previous colour; a new list has none.
        EXPECT_EQ(list.SetBkColor(RGB(1, 1, 1)), CLR_NONE);

        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        EXPECT_TRUE(list.Draw(&dc, 1, CPoint(3, 4), ILD_NORMAL));
        EXPECT_FALSE(plat::DcRecords(dc.m_hDC).empty());

        EXPECT_EQ(CImageList::FromHandle(list.m_hImageList), &list);
        HIMAGELIST handle = list.Detach();
        CImageList* temporary = CImageList::FromHandle(handle);
        EXPECT_NE(temporary, &list);
        CImageList::DeleteTempMap();
        EXPECT_EQ(ImageList_GetImageCount(handle), 2);  // the temporary left it alive
        // Gives ownership back, so the list is destroyed with the C++ object and the count after
        // the block matches.
        EXPECT_TRUE(list.Attach(handle));
    }
    EXPECT_EQ(plat::ImageListCount(), listsBefore);
}

// A 2 x 2 bitmap of 32 bits as the resource compiler stores it (no file header).
std::vector<BYTE> BitmapResource() {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // Two rows of two pixels at 4 bytes each take the 16 bytes after the header. The fill covers
    // everything, then the header is copied over the front.
    std::vector<BYTE> bytes(sizeof header + 16, 0x7F);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

TEST_F(WIDTH_SUITE(GdiTest), BitmapsAndImageListsFromTheResourceModule) {
    constexpr UINT kPicture = 310;
    std::vector<BYTE> bytes = BitmapResource();
    // The entry points into bytes without copying it, so bytes has to live until the resources are
    // unregistered.
    const plat::ResourceData data[] = {{plat::RT_BITMAP_ID, static_cast<WORD>(kPicture),
                                        LANG_NEUTRAL, bytes.data(),
                                        static_cast<DWORD>(bytes.size())}};
    uint64_t token = plat::RegisterModuleResources(AfxGetResourceHandle(), {data, {}, nullptr});

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(kPicture));
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 2);
    CBitmap missing;
    // Nothing is registered under 311, so the load fails.
    EXPECT_FALSE(missing.LoadBitmap(kPicture + 1));

    // One image per column of the bitmap.
    CImageList list;
    // With images 1 pixel wide, the bitmap of width 2 gives two.
    ASSERT_TRUE(list.Create(kPicture, 1, 0, RGB(255, 0, 255)));
    EXPECT_EQ(list.GetImageCount(), 2);
    plat::UnregisterModuleResources(token);
}

// A window that paints through CPaintDC in its OnPaint.
class CPaintedWnd : public CWnd {
public:
    // Counts the OnPaint calls, so the test can tell a repaint from an UpdateWindow that had
    // nothing to do.
    int m_paints = 0;

protected:
    void OnPaint() {
        // Its constructor calls BeginPaint and its destructor EndPaint, which marks the window as
        // painted. Without that the area would stay invalid and the second UpdateWindow in the
        // test would paint again.
        CPaintDC dc(this);
        ++m_paints;
        dc.SetTextColor(RGB(0, 128, 0));
        CRect client;
        GetClientRect(&client);
        dc.DrawText(_T("Ready"), -1, &client, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    DECLARE_MESSAGE_MAP()
};

// Routes WM_PAINT to OnPaint; without the entry the base class would handle the message and
// m_paints would stay 0.
BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(WIDTH_SUITE(GdiTest), PaintDcInOnPaintAndClientDc) {
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, _T("Painted"), WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr));
    ::UpdateWindow(wnd.m_hWnd);
    // UpdateWindow sends WM_PAINT directly and returns after it is handled, so no message loop is
    // needed.
    EXPECT_EQ(wnd.m_paints, 1);
    auto painted = plat::LastPaintRecords(wnd.m_hWnd);
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back().op, "DrawText");
    EXPECT_EQ(painted.back().text, u"Ready");
    EXPECT_EQ(painted.back().textColor, RGB(0, 128, 0));
    ::UpdateWindow(wnd.m_hWnd);  // nothing left to paint
    EXPECT_EQ(wnd.m_paints, 1);

    {
        // The inner block releases the client DC before the window's records are read.
        CClientDC dc(&wnd);
        ASSERT_NE(dc.m_hDC, nullptr);
        EXPECT_EQ(dc.GetWindow(), &wnd);
        dc.Ellipse(0, 0, 10, 10);
    }
    EXPECT_EQ(plat::WindowRecords(wnd.m_hWnd).back().op, "Ellipse");
    // Destroys the window while its C++ object still exists to receive the last messages.
    wnd.DestroyWindow();
}

}  // namespace
