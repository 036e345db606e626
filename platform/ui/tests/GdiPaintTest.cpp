// Painting: update regions, WM_PAINT from UpdateWindow and from the message loop,
// the background erased with the class brush, children, hidden windows, another
// thread's window, and the records of a window's last paint.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include <windows.h>

#include "machine/Drawing.h"

namespace {

// Shared by every window that uses PaintingProc, children included. gPaints adds up over all of
// them, while gErase and gPaintRect hold only the latest paint.
int gPaints = 0;
BOOL gErase = FALSE;
RECT gPaintRect{};

// Paints a text in WM_PAINT; counts the paints.
LRESULT CALLBACK PaintingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint has the background erased and validates the update region; without it
        // WM_PAINT would keep coming back.
        HDC dc = BeginPaint(h, &ps);
        gPaints++;
        // Nonzero when the background is still unerased, as happens when the class has no brush.
        gErase = ps.fErase;
        gPaintRect = ps.rcPaint;
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TextOutW(dc, 5, 5, u"Hello", 5);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class Paint : public ::testing::Test {
protected:
    // Runs before each test. The result of registering is ignored, so a class left from an earlier
    // test simply stays in use.
    void SetUp() override {
        gPaints = 0;
        // A class brush may be a system colour index plus one; the one is added so that index 0 is
        // not mistaken for no brush.
        Register(u"GdiPainted", PaintingProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
        Register(u"GdiBare", PaintingProc, nullptr);
        Register(u"GdiDefault", DefWindowProcW, GetSysColorBrush(COLOR_WINDOW));
    }
    static void Register(const char16_t* name, WNDPROC proc, HBRUSH brush) {
        WNDCLASSW wc{};
        wc.lpszClassName = name;
        wc.lpfnWndProc = proc;
        wc.hbrBackground = brush;
        RegisterClassW(&wc);
    }
    // The default size of 200 x 100 is what the expected rectangles in the tests rely on.
    static HWND Make(const char16_t* cls, DWORD style, HWND parent = nullptr, int x = 0, int y = 0,
                     int cx = 200, int cy = 100) {
        return CreateWindowExW(0, cls, u"", style, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
    }
    // Dispatches what the queue has now; the number of WM_PAINT among it.
    static int Pump() {
        int paints = 0;
        MSG msg;
        // WM_PAINT is produced as long as a visible window has an invalid area, so this ends only
        // if each window procedure validates its window.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            paints += msg.message == WM_PAINT;
            DispatchMessageW(&msg);
        }
        return paints;
    }
};

TEST_F(Paint, UpdateWindowPaintsAtOnceWithTheClassBackground) {
    HWND h = Make(u"GdiPainted", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT update;
    // A window created visible starts out wholly invalid. FALSE keeps the query itself from
    // erasing anything.
    EXPECT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_EQ(update.right, 200);
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_EQ(gPaints, 1);
    // The class brush has already done the erasing inside BeginPaint, so nothing is left for the
    // procedure.
    EXPECT_FALSE(gErase);
    EXPECT_EQ(plat::DumpRecords(plat::LastPaintRecords(h)),
              "FillRect (0,0)-(200,100) brush #d4d0c8\n"
              "TextOut (5,5) \"Hello\" font \"MS Shell Dlg\" 13 text #000000 transparent\n");
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    UpdateWindow(h);  // nothing left to paint
    EXPECT_EQ(gPaints, 1);

    // A part invalidated without erasing: only that part, no background.
    RECT part{10, 10, 30, 20};
    InvalidateRect(h, &part, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(gPaints, 2);
    EXPECT_TRUE(EqualRect(&gPaintRect, &part));
    EXPECT_EQ(plat::LastPaintRecords(h).size(), 1u);
    // WindowRecords keeps adding up, two records from the first paint and one from the second,
    // whereas LastPaintRecords starts afresh with each paint.
    EXPECT_EQ(plat::WindowRecords(h).size(), 3u);
    plat::ClearRecords(h);
    EXPECT_TRUE(plat::WindowRecords(h).empty());
    DestroyWindow(h);
}

TEST_F(Paint, MessageLoopDeliversPaintAfterPostedMessages) {
    HWND h = Make(u"GdiPainted", WS_POPUP | WS_VISIBLE);
    // The window is already invalid at this point, yet WM_USER comes out first, because WM_PAINT
    // is handed out only when no posted message waits.
    PostMessageW(h, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, h);
    // WM_PAINT stays until the window is validated.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    DispatchMessageW(&msg);
    EXPECT_EQ(gPaints, 1);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));

    // A window procedure that leaves WM_PAINT to DefWindowProc is validated by it.
    HWND plain = Make(u"GdiDefault", WS_POPUP | WS_VISIBLE);
    // The first window was validated by its own paint, so only the new one is counted.
    EXPECT_EQ(Pump(), 1);
    EXPECT_EQ(plat::DumpRecords(plat::LastPaintRecords(plain)),
              "FillRect (0,0)-(200,100) brush #ffffff\n");
    ValidateRect(h, nullptr);
    // Validating before the loop runs cancels the paint, since no WM_PAINT was queued, only an
    // area marked.
    InvalidateRect(plain, nullptr, TRUE);
    ValidateRect(plain, nullptr);
    EXPECT_EQ(Pump(), 0);
    DestroyWindow(h);
    DestroyWindow(plain);
}

TEST_F(Paint, WithoutABrushTheProcedureErases) {
    HWND h = Make(u"GdiBare", WS_POPUP | WS_VISIBLE);
    UpdateWindow(h);
    EXPECT_TRUE(gErase);
    // Only the text is recorded: no brush, no FillRect.
    EXPECT_EQ(plat::LastPaintRecords(h).size(), 1u);
    DestroyWindow(h);
}

TEST_F(Paint, HiddenWindowsWaitUntilShown) {
    HWND h = Make(u"GdiPainted", WS_POPUP);
    // The area may be marked while hidden, but no WM_PAINT comes before the window is shown.
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_EQ(Pump(), 0);
    ShowWindow(h, SW_SHOW);
    EXPECT_EQ(Pump(), 1);
    InvalidateRect(h, nullptr, TRUE);
    ShowWindow(h, SW_HIDE);
    EXPECT_EQ(Pump(), 0);
    // SWP_NOMOVE and SWP_NOSIZE make the zeros ignored, so this only shows the window and must
    // lead to a paint just as ShowWindow does.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_EQ(Pump(), 1);
    DestroyWindow(h);
    EXPECT_EQ(Pump(), 0);
}

TEST_F(Paint, ChildrenUnderTheInvalidArea) {
    // The children cover (10,10)-(60,30) and (100,50)-(150,70). The full area reaches both, 1 + 2
    // = 3 paints; the 30 x 30 corner meets only the first, 2 paints; WS_CLIPCHILDREN keeps the
    // parent's invalid area off the children, 1 paint.
    struct Case {
        DWORD parentStyle;
        RECT area;
        int paints;  // parent and children together
    } cases[] = {
        {WS_POPUP, {0, 0, 200, 100}, 3},
        {WS_POPUP, {0, 0, 30, 30}, 2},  // only the first child is under it
        {WS_POPUP | WS_CLIPCHILDREN, {0, 0, 200, 100}, 1},
    };
    for (const Case& c : cases) {
        HWND parent = Make(u"GdiPainted", c.parentStyle);
        HWND first = Make(u"GdiPainted", WS_CHILD | WS_VISIBLE, parent, 10, 10, 50, 20);
        Make(u"GdiPainted", WS_CHILD | WS_VISIBLE, parent, 100, 50, 50, 20);
        ShowWindow(parent, SW_SHOW);
        // Uses up the paints caused by showing the windows, so the count below covers only the
        // InvalidateRect.
        Pump();
        gPaints = 0;
        InvalidateRect(parent, &c.area, TRUE);
        UpdateWindow(parent);
        EXPECT_EQ(gPaints, c.paints) << c.area.right;
        if (c.paints == 2) {
            // The area ends at 30 and the child begins at 10, which leaves 0 to 20 in the child.
            // The child paints after its parent, so gPaintRect is the child's.
            RECT expect{0, 0, 20, 20};  // the area in the child's own coordinates
            EXPECT_TRUE(EqualRect(&gPaintRect, &expect));
            EXPECT_EQ(plat::LastPaintRecords(first).size(), 2u);
        }
        // Takes the children with it, so they need no calls of their own.
        DestroyWindow(parent);
    }
}

TEST_F(Paint, AnotherThreadsWindowIsPaintedByItsLoop) {
    std::promise<HWND> created;
    std::promise<int> painted;
    std::thread owner([&] {
        // Created on this thread because a window's messages go to the queue of the thread that
        // made it.
        HWND h = Make(u"GdiDefault", WS_POPUP | WS_VISIBLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // Handed over only after the first paint is done, so the paint counted below comes from
        // the other thread's InvalidateRect.
        created.set_value(h);
        int paints = 0;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // A promise can be set only once, so a second WM_PAINT must not reach set_value.
            if (msg.message == WM_PAINT && ++paints == 1) painted.set_value(paints);
            DispatchMessageW(&msg);
        }
        // Has to happen here, as only the creating thread can destroy a window.
        DestroyWindow(h);
    });
    HWND h = created.get_future().get();
    auto done = painted.get_future();
    EXPECT_TRUE(InvalidateRect(h, nullptr, TRUE));  // wakes the owner in GetMessage
    EXPECT_EQ(done.get(), 1);
    // Posting through the window puts WM_QUIT in the owner's queue, where GetMessageW returns 0
    // and ends the loop; PostQuitMessage would reach only the calling thread.
    PostMessageW(h, WM_QUIT, 0, 0);
    owner.join();
}

TEST_F(Paint, DefaultControlColours) {
    HWND h = Make(u"GdiDefault", WS_POPUP);
    HDC dc = GetDC(h);
    struct {
        UINT msg;
        int back;
    } cases[] = {{WM_CTLCOLOREDIT, COLOR_WINDOW},
                 {WM_CTLCOLORLISTBOX, COLOR_WINDOW},
                 {WM_CTLCOLORSTATIC, COLOR_3DFACE},
                 {WM_CTLCOLORBTN, COLOR_3DFACE},
                 {WM_CTLCOLORDLG, COLOR_3DFACE}};
    for (auto c : cases) {
        // DefWindowProcW returns the background brush and also sets the text and background
        // colours in the DC it is given.
        LRESULT brush = SendMessageW(h, c.msg, reinterpret_cast<WPARAM>(dc), 0);
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(c.back)) << c.msg;
        EXPECT_EQ(GetBkColor(dc), GetSysColor(c.back));
        EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    }
    ReleaseDC(h, dc);
    // Every window of the process is invalidated at once through a null window.
    ShowWindow(h, SW_SHOW);
    Pump();
    EXPECT_TRUE(InvalidateRect(nullptr, nullptr, TRUE));
    EXPECT_EQ(Pump(), 1);
    DestroyWindow(h);
}

TEST_F(Paint, WindowDcsAndRegions) {
    HWND h = Make(u"GdiPainted", WS_POPUP | WS_VISIBLE);
    UpdateWindow(h);
    size_t dcs = plat::GdiObjectCount();
    HDC dc = GetDC(h);
    EXPECT_EQ(WindowFromDC(dc), h);
    RECT clip;
    GetClipBox(dc, &clip);
    EXPECT_EQ(clip.right, 200);
    // Drawn outside WM_PAINT, so it joins the window's records while the last paint still ends
    // with TextOut.
    Ellipse(dc, 0, 0, 10, 10);
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_EQ(plat::GdiObjectCount(), dcs);
    EXPECT_EQ(plat::WindowRecords(h).back().op, "Ellipse");
    EXPECT_EQ(plat::LastPaintRecords(h).back().op, "TextOut");

    HRGN round = CreateRoundRectRgn(0, 0, 200, 100, 20, 20);
    size_t before = plat::GdiObjectCount();
    // On success the system takes over the region, so round must not be used or deleted
    // afterwards.
    EXPECT_TRUE(SetWindowRgn(h, round, TRUE));
    EXPECT_EQ(plat::GdiObjectCount(), before - 1);  // the window owns it now
    EXPECT_FALSE(plat::WindowRegion(h).empty());
    // GetWindowRgn fills an existing region, so an empty one is created first. The rounded corners
    // make the result complex and leave (0,0) outside.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(h, copy), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(copy, 0, 0));
    DeleteObject(copy);
    EXPECT_EQ(Pump(), 1);  // SetWindowRgn's redraw
    DestroyWindow(h);
    EXPECT_TRUE(plat::WindowRegion(h).empty());
    EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
