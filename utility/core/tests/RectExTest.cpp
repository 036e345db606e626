// Rectangles read from windows and device contexts, the window-style guard, and
// right-aligned text.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>

#include "PrinterUtility.h"
#include "RectEx.h"
#include "SuppressStyle.h"
#include "machine/Drawing.h"

namespace {

// Windows and memory device contexts are created with known positions and sizes, passed to the
// rectangle classes, the style guard or the text helper, and the results compared with values
// worked out from those arguments. Show turns a RECT into text, so a mismatch prints both
// rectangles in full. Window and MemoryDc release what they hold in their destructors, which also
// covers an ASSERT that leaves a test early.
std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// A plain window class of the test's own.
HWND MakeWindow(DWORD style, int x, int y, int width, int height, HWND parent = nullptr) {
    // The static is initialised on the first call and kept, because registering the same class
    // name a second time would fail.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = _T("BasewerkRectWindow");
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, _T("BasewerkRectWindow"), _T(""), style, x, y, width, height, parent,
                          nullptr, nullptr, nullptr);
}

// Destroys the window it holds.
struct Window {
    HWND hwnd;
    ~Window() {
        if (hwnd) DestroyWindow(hwnd);
    }
};

// A memory device context with a bitmap of the given size.
struct MemoryDc {
    CDC dc;
    CBitmap bitmap;
    MemoryDc(int width, int height) {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, nullptr));
        old = dc.SelectObject(&bitmap);
    }
    // Members are destroyed in reverse order, the bitmap before the context, so the old bitmap
    // must be selected back first: a bitmap still selected into a context cannot be deleted.
    ~MemoryDc() { dc.SelectObject(old); }
    CBitmap* old = nullptr;
};

}  // namespace

TEST(RectEx, FilledFromWindowsAndContexts) {
    Window top{MakeWindow(WS_POPUP, 30, 40, 200, 100)};
    ASSERT_NE(top.hwnd, nullptr);
    // Declared after its parent and so destroyed before it. The other way round, the parent would
    // take the child with it and leave a dead handle here.
    Window child{MakeWindow(WS_CHILD, 5, 6, 50, 20, top.hwnd)};
    ASSERT_NE(child.hwnd, nullptr);
    CWnd topWnd;
    topWnd.Attach(top.hwnd);
    MemoryDc memory(64, 32);
    MemoryDc clipped(64, 32);
    IntersectClipRect(clipped.dc.m_hDC, 10, 5, 20, 15);

    struct Row {
        const char* what;
        CRectEx rect;
        RECT expected;
    };
    // A borderless popup's client area starts at its window's corner, so the child's screen
    // position is 30 + 5 = 35 and 40 + 6 = 46, and its far corner 85, 66.
    const Row rows[] = {
        {"client of a window", CClientRect(top.hwnd), {0, 0, 200, 100}},
        {"client of a CWnd", CClientRect(&topWnd), {0, 0, 200, 100}},
        {"client of a child", CClientRect(child.hwnd), {0, 0, 50, 20}},
        {"window", CWindowRect(top.hwnd), {30, 40, 230, 140}},
        {"window of a CWnd", CWindowRect(&topWnd), {30, 40, 230, 140}},
        {"child on the screen", CWindowRect(child.hwnd), {35, 46, 85, 66}},
        {"clip box of a CDC", CClipRect(&memory.dc), {0, 0, 64, 32}},
        {"clip box of an HDC", CClipRect(clipped.dc.m_hDC), {10, 5, 20, 15}},
        // Failed calls leave an empty rectangle.
        {"null CWnd", CClientRect(static_cast<CWnd*>(nullptr)), {0, 0, 0, 0}},
        {"null window", CWindowRect(static_cast<HWND>(nullptr)), {0, 0, 0, 0}},
        {"null CDC", CClipRect(static_cast<CDC*>(nullptr)), {0, 0, 0, 0}},
    };
    for (const Row& row : rows) EXPECT_EQ(Show(row.rect), Show(row.expected)) << row.what;
    // Without this the CWnd would destroy the window in its destructor, although top owns it.
    topWnd.Detach();

    CWindowRect copy(top.hwnd);
    CWindowRect other(child.hwnd);
    other = copy;
    EXPECT_EQ(Show(other), Show(RECT{30, 40, 230, 140}));
    CClipRect clipCopy(CClipRect(clipped.dc.m_hDC));
    EXPECT_EQ(Show(clipCopy), Show(RECT{10, 5, 20, 15}));
}

TEST(SuppressStyle, BitsAwayForTheGuardsLifetime) {
    Window shown{MakeWindow(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10)};
    ASSERT_NE(shown.hwnd, nullptr);
    // Read back from the window, since the system can add bits of its own, such as
    // WS_CLIPSIBLINGS.
    const DWORD style = static_cast<DWORD>(GetWindowLong(shown.hwnd, GWL_STYLE));
    {
        CSuppressStyle guard(shown.hwnd, WS_VISIBLE | WS_BORDER);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(shown.hwnd, GWL_STYLE)),
                  style & ~(WS_VISIBLE | WS_BORDER));
        {
            CSuppressStyle copy(guard);  // restores when it goes, as the original will
        }
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(shown.hwnd, GWL_STYLE)), style);
        // The copy has already restored the style, so the border is removed by hand to give the
        // outer guard something to put back.
        SetWindowLong(shown.hwnd, GWL_STYLE, static_cast<LONG>(style & ~WS_BORDER));
    }
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(shown.hwnd, GWL_STYLE)), style);

    // A hidden window loses nothing and gets nothing back.
    Window hidden{MakeWindow(WS_POPUP, 0, 0, 10, 10)};
    const DWORD hiddenStyle = static_cast<DWORD>(GetWindowLong(hidden.hwnd, GWL_STYLE));
    {
        CSuppressStyle guard(hidden.hwnd, WS_VISIBLE);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLong(hidden.hwnd, GWL_STYLE)), hiddenStyle);
        // The border set here must outlive the guard; a guard that wrote back the whole earlier
        // style would lose it.
        SetWindowLong(hidden.hwnd, GWL_STYLE, static_cast<LONG>(hiddenStyle | WS_BORDER));
    }
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(hidden.hwnd, GWL_STYLE)), hiddenStyle | WS_BORDER);
}

TEST(PrinterUtility, TextEndsAtTheGivenPoint) {
    MemoryDc memory(600, 40);
    // Fifteen characters of the system font, 8 units each.
    const CString text(_T("right-aligned!!"));
    // 15 characters of 8 units are 120 wide, so the text starts at 500 - 120 = 380, which is also
    // the return value.
    EXPECT_EQ(CPrinterUtility::TextOutRightAlign(&memory.dc, 500, 10, text), 380);
    const auto records = plat::DcRecords(memory.dc.m_hDC);
    ASSERT_FALSE(records.empty());
    const plat::DrawRecord& drawn = records.back();
    EXPECT_EQ(drawn.op, "TextOut");
    ASSERT_FALSE(drawn.points.empty());
    EXPECT_EQ(drawn.points[0].x, 380);
    EXPECT_EQ(drawn.points[0].y, 10);
    EXPECT_EQ(drawn.text, u"right-aligned!!");

    // With no context or no text the given x comes back unchanged.
    EXPECT_EQ(CPrinterUtility::TextOutRightAlign(nullptr, 500, 10, text), 500);
    EXPECT_EQ(CPrinterUtility::TextOutRightAlign(&memory.dc, 500, 10, CString()), 500);
}
