// Windows without a screen: classes, the order of creation and destruction,
// relations and z-order, texts and rectangles, window longs, finding, sending
// across threads, posting, timers and broadcasts.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "machine/Clock.h"
#include "machine/Windows.h"

namespace {

// What the logging windows saw, as "name:MESSAGE".
struct Log {
    // Guards `lines`, because windows owned by worker threads log through the same procedure as
    // those of the test's thread.
    std::mutex m;
    std::vector<std::string> lines;
    void Add(std::string line) {
        std::lock_guard<std::mutex> guard(m);
        lines.push_back(std::move(line));
    }
    // Empties the log as it returns it, so each check sees only what happened since the last one.
    // A test also calls it just to drop the lines of its own setup.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> guard(m);
        return std::exchange(lines, {});
    }
};
Log gLog;

// Null means the message is not logged. The tests compare whole logs, so adding a name here puts
// new lines into those expected lists.
const char* MessageName(UINT msg) {
    switch (msg) {
        case WM_NCCREATE:
            return "NCCREATE";
        case WM_CREATE:
            return "CREATE";
        case WM_SIZE:
            return "SIZE";
        case WM_MOVE:
            return "MOVE";
        case WM_PARENTNOTIFY:
            return "PARENTNOTIFY";
        case WM_SHOWWINDOW:
            return "SHOWWINDOW";
        case WM_DESTROY:
            return "DESTROY";
        case WM_NCDESTROY:
            return "NCDESTROY";
        case WM_ENABLE:
            return "ENABLE";
        case WM_SETFOCUS:
            return "SETFOCUS";
        case WM_KILLFOCUS:
            return "KILLFOCUS";
        default:
            return nullptr;
    }
}

// The window's name is the creation parameter, kept in its user data.
LRESULT CALLBACK LogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The name has to be stored before it is read below, or the first message of a window,
    // NCCREATE, would be missing from the log.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    // Only the pointer is kept, so the name must outlive the window; the tests pass string
    // literals. A window created without a name has null here and logs nothing.
    auto* name = reinterpret_cast<const char*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (const char* m = MessageName(msg); m && name) gLog.Add(std::string(name) + ":" + m);
    // This comes after the logging, so a refused creation still shows its CREATE line.
    if (msg == WM_CREATE && name && std::string(name) == "refuse") return -1;
    // Answers with the thread the procedure runs on, which lets a sender check that a message ran
    // on the window's own thread.
    if (msg == WM_USER) return static_cast<LRESULT>(GetCurrentThreadId());
    if (msg == WM_POWERBROADCAST && name && std::string(name) == "denier")
        return BROADCAST_QUERY_DENY;
    return DefWindowProcA(h, msg, wp, lp);
}

constexpr char kClass[] = "LogWindow";
constexpr WCHAR kWideClass[] = u"WideWindow";

LRESULT CALLBACK WideProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(h, msg, wp, lp);
}

class Windows : public ::testing::Test {
protected:
    // Each test gets freshly registered classes and an empty log. `kClass` has an 8-bit procedure
    // and `kWideClass` a 16-bit one, so text passing between them has to be converted.
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = LogProc;
        // Room for two 64-bit values, at offsets 0 to 15. The test of bad indexes counts on
        // exactly this size.
        wc.cbWndExtra = 16;
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClassA(&wc), 0);
        WNDCLASSEXW wx{};
        wx.cbSize = sizeof wx;
        wx.lpfnWndProc = WideProc;
        wx.lpszClassName = kWideClass;
        ASSERT_NE(RegisterClassExW(&wx), 0);
        speed_ = plat::ClockSpeed();
        gLog.Take();
    }
    // Windows go before their classes, since a class that still has windows cannot be
    // unregistered. The clock speed is put back here, so a test may change it and return early.
    void TearDown() override {
        // Some of these are already gone, destroyed by the test or along with a parent, hence the
        // check. Windows made on other threads are not put in this list: only their own thread may
        // destroy them.
        for (HWND h : made_)
            if (IsWindow(h)) DestroyWindow(h);
        EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
        EXPECT_TRUE(UnregisterClassW(kWideClass, nullptr));
        plat::SetClockSpeed(speed_);
        MSG msg;
        // The tests share one thread and so one queue; a message left here would turn up in the
        // next test's loop.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // `name` serves both as title and as the log name given to `LogProc`. In `r`, right and bottom
    // are width and height, not edges: {10, 20, 30, 40} is a window 30 wide and 40 high at (10,
    // 20). `id` is the control id of a child; for a top-level window that argument is a menu, so
    // it stays 0.
    HWND Make(const char* name, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr,
              int id = 0, DWORD exStyle = 0, RECT r = {0, 0, 100, 50}) {
        HWND h = CreateWindowExA(exStyle, kClass, name, style, r.left, r.top, r.right, r.bottom,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                 const_cast<char*>(name));
        // A failed creation is not recorded, so tests can call this to provoke one.
        if (h) made_.push_back(h);
        return h;
    }
    std::vector<HWND> made_;
    double speed_ = 1;
};

// A thread with windows that pumps its queue until asked to quit.
class UiThread {
public:
    // Returns only once `setup` has run on the new thread, so windows it creates can be used at
    // once, and locals it captures by reference are set.
    explicit UiThread(std::function<void()> setup) {
        auto started = ready_.get_future();
        thread_ = std::thread([this, setup = std::move(setup)] {
            // Written before the promise is fulfilled and read by other threads only after the
            // wait, so it needs no lock.
            tid_ = GetCurrentThreadId();
            MSG msg;
            // Looking at the queue makes sure it exists; a message posted to a thread without one,
            // such as the WM_QUIT from `Stop`, would be lost.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            // Windows belong to the thread that creates them, so running `setup` here makes this
            // loop the one that serves them.
            setup();
            ready_.set_value();
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        });
        started.wait();
    }
    ~UiThread() { Stop(); }
    // WM_QUIT makes GetMessage return 0, which ends the loop and the thread. A second call does
    // nothing, so a test may stop the thread early and leave the destructor to find it already
    // joined.
    void Stop() {
        if (!thread_.joinable()) return;
        PostThreadMessageA(tid_, WM_QUIT, 0, 0);
        thread_.join();
    }
    DWORD Id() const { return tid_; }

private:
    std::promise<void> ready_;
    std::thread thread_;
    DWORD tid_ = 0;
};

TEST_F(Windows, ClassesAreRegisteredOnceAndFoundByNameOrAtom) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = "LOGWINDOW";  // names match without regard to case
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    // Without a procedure the class is refused, even though the name "Other" is free.
    wc.lpfnWndProc = nullptr;
    wc.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    // Pins the number behind the constant, for callers that compare against the bare value.
    EXPECT_EQ(GetLastError(), 1407u);

    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = "Atomic";
    ATOM atom = RegisterClassA(&wc);
    // Atoms for names lie from 0xC000 up, which keeps them apart from small integers passed in
    // place of a name.
    ASSERT_GE(atom, 0xC000);
    HWND h = CreateWindowExA(0, MAKEINTATOM(atom), "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             const_cast<char*>("atomic"));
    ASSERT_NE(h, nullptr);
    char name[16];
    // The count leaves out the terminator: six characters for "Atomic".
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 6);
    EXPECT_STREQ(name, "Atomic");
    WNDCLASSA info{};
    EXPECT_TRUE(GetClassInfoA(nullptr, "atomic", &info));
    EXPECT_EQ(info.lpfnWndProc, LogProc);
    // The window made from the class still exists, so the class has to stay; after DestroyWindow
    // the same request succeeds.
    EXPECT_FALSE(UnregisterClassA("Atomic", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    EXPECT_TRUE(DestroyWindow(h));
    // Removing the class by its atom removes the name with it, so the lookups by name that follow
    // fail.
    EXPECT_TRUE(UnregisterClassA(MAKEINTATOM(atom), nullptr));
    EXPECT_FALSE(UnregisterClassA("Atomic", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
    EXPECT_FALSE(GetClassInfoA(nullptr, "Atomic", &info));
}

TEST_F(Windows, CreationAndDestructionSendTheirMessagesInOrder) {
    HWND parent = Make("p", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(parent, nullptr);
    HWND child = Make("c", WS_CHILD | WS_VISIBLE, parent, 7);
    HWND grandchild = Make("g", WS_CHILD, child, 1);
    HWND owned = Make("o", WS_POPUP, parent);
    ASSERT_TRUE(child && grandchild && owned);
    // A child's parent hears PARENTNOTIFY once the child has its size and position, and before the
    // child is shown. The popup "o" is owned rather than a child, so "p" hears nothing of it. "g"
    // and "o" lack WS_VISIBLE and get no SHOWWINDOW.
    EXPECT_EQ(gLog.Take(),
              (std::vector<std::string>{
                  "p:NCCREATE",     "p:CREATE",   "p:SIZE",   "p:MOVE", "p:SHOWWINDOW",
                  "c:NCCREATE",     "c:CREATE",   "c:SIZE",   "c:MOVE", "p:PARENTNOTIFY",
                  "c:SHOWWINDOW",   "g:NCCREATE", "g:CREATE", "g:SIZE", "g:MOVE",
                  "c:PARENTNOTIFY", "o:NCCREATE", "o:CREATE", "o:SIZE", "o:MOVE"}));

    // Owned windows go first; WM_DESTROY goes down the tree, WM_NCDESTROY comes up.
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_EQ(gLog.Take(),
              (std::vector<std::string>{"o:DESTROY", "o:NCDESTROY", "p:DESTROY", "c:DESTROY",
                                        "g:DESTROY", "g:NCDESTROY", "c:NCDESTROY", "p:NCDESTROY"}));
    // Destroying the one parent has ended all four handles, the owned popup's included.
    for (HWND h : {parent, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));

    // WM_CREATE answering -1 fails the creation; the window is gone again.
    EXPECT_EQ(Make("refuse"), nullptr);
    // The window existed when it refused, so it still gets DESTROY and NCDESTROY and can release
    // what it set up in NCCREATE.
    EXPECT_EQ(gLog.Take(), (std::vector<std::string>{"refuse:NCCREATE", "refuse:CREATE",
                                                     "refuse:DESTROY", "refuse:NCDESTROY"}));
    // A child style without a parent is an error of its own, not a window that quietly becomes
    // top-level.
    EXPECT_EQ(Make("orphan", WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
    // Neither failed creation may leave a window behind. The count of zero also relies on earlier
    // tests having cleaned up.
    EXPECT_EQ(plat::WindowCount(), 0u);
}

TEST_F(Windows, RelationsAndZOrder) {
    HWND p = Make("p");
    HWND c1 = Make("c1", WS_CHILD, p, 1);
    HWND c2 = Make("c2", WS_CHILD, p, 2);
    HWND c3 = Make("c3", WS_CHILD, p, 3);
    HWND g = Make("g", WS_CHILD, c2, 9);
    HWND popup = Make("popup", WS_POPUP, c1);  // owned by c1's top-level window
    HWND overlapped = Make("overlapped", WS_OVERLAPPED, p);

    // Children keep creation order, the first on top.
    EXPECT_EQ(GetWindow(p, GW_CHILD), c1);
    EXPECT_EQ(GetTopWindow(p), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c3, GW_HWNDPREV), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDFIRST), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDLAST), c3);
    EXPECT_EQ(GetWindow(c3, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c1, GW_CHILD), nullptr);
    EXPECT_EQ(GetDlgItem(p, 2), c2);
    EXPECT_EQ(GetDlgItem(p, 9), nullptr);  // only direct children
    EXPECT_EQ(GetDlgCtrlID(c3), 3);
    // IsChild looks through all levels, so "g" counts as a child of "p" by way of "c2". Ownership
    // does not count, which leaves the popup out.
    EXPECT_TRUE(IsChild(p, g));
    EXPECT_FALSE(IsChild(c1, g));
    EXPECT_FALSE(IsChild(p, popup));
    EXPECT_EQ(GetParent(g), c2);
    EXPECT_EQ(GetParent(popup), p);  // a popup's parent is its owner
    // An owned window without WS_POPUP has no parent to report; its owner is reached only through
    // GW_OWNER, as the next check shows.
    EXPECT_EQ(GetParent(overlapped), nullptr);
    EXPECT_EQ(GetWindow(overlapped, GW_OWNER), p);
    EXPECT_EQ(GetParent(p), nullptr);

    // The order goes from c1, c2, c3 to c2, c3, c1; raising c3 below then gives c3, c2, c1.
    EXPECT_TRUE(SetWindowPos(c1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindow(p, GW_CHILD), c2);
    EXPECT_EQ(GetWindow(c3, GW_HWNDNEXT), c1);
    EXPECT_TRUE(SetWindowPos(c3, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindow(p, GW_CHILD), c3);

    // SetParent answers with the old parent and puts the window on top of its new siblings, ahead
    // of c3.
    EXPECT_EQ(SetParent(g, p), c2);
    EXPECT_EQ(GetParent(g), p);
    EXPECT_EQ(GetWindow(p, GW_CHILD), g);
    EXPECT_EQ(SetParent(p, g), nullptr);  // no loops
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Top-level windows: the topmost band comes first and keeps new windows below it.
    HWND a = Make("a");
    HWND t = Make("t", WS_POPUP, nullptr, 0, WS_EX_TOPMOST);
    HWND b = Make("b");
    // Lists only the three windows of interest, top first, since "p", "popup" and "overlapped" are
    // top-level too.
    auto order = [&] {
        std::vector<HWND> mine;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            if (h == a || h == b || h == t) mine.push_back(h);
        return mine;
    };
    // "b" was created last, yet it goes below "t": a new ordinary window is placed on top of the
    // ordinary ones only.
    EXPECT_EQ(order(), (std::vector<HWND>{t, b, a}));
    EXPECT_TRUE(SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(order(), (std::vector<HWND>{a, t, b}));
    EXPECT_TRUE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Leaving the topmost band puts "t" at the head of the ordinary windows, above "b". The order
    // looks unchanged, so the cleared style bit is what shows the move.
    EXPECT_TRUE(SetWindowPos(t, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(order(), (std::vector<HWND>{a, t, b}));
    EXPECT_FALSE(GetWindowLongA(t, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, t}));  // below the topmost band
    // Sending a topmost window to the bottom also takes it out of the band, so its style bit is
    // cleared.
    EXPECT_TRUE(SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(order(), (std::vector<HWND>{b, t, a}));
    EXPECT_FALSE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // "g" is a child, and only top-level windows can be in front, so its top-level ancestor "p"
    // comes forward.
    EXPECT_TRUE(SetForegroundWindow(g));
    EXPECT_EQ(GetForegroundWindow(), p);
}

TEST_F(Windows, TextsConvertBetweenWidthsAndRectanglesFollowParents) {
    HWND a = Make("a");
    HWND w = CreateWindowExW(0, kWideClass, u"Caf\u00e9", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    made_.push_back(w);
    char narrow[16];
    // In Windows-1252 each of these characters is a single byte, so the count is 4 here as in the
    // 16-bit call.
    EXPECT_EQ(GetWindowTextA(w, narrow, sizeof narrow), 4);
    EXPECT_STREQ(narrow, "Caf\xe9");  // Windows-1252
    EXPECT_EQ(GetWindowTextLengthW(w), 4);
    EXPECT_TRUE(SetWindowTextA(a, "Gr\xfc\xdf Gott"));
    WCHAR wide[16];
    EXPECT_EQ(GetWindowTextW(a, wide, 16), 9);
    EXPECT_EQ(std::u16string(wide), u"Gr\u00fc\u00df Gott");
    // A buffer of four holds three characters and the terminator, and the count returned is that
    // of the characters copied.
    EXPECT_EQ(GetWindowTextW(a, wide, 4), 3);  // cut to the buffer
    EXPECT_EQ(std::u16string(wide), u"Gr\u00fc");
    EXPECT_EQ(GetWindowTextA(nullptr, narrow, 16), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));

    HWND p = Make("p", WS_OVERLAPPED, nullptr, 0, 0, {100, 50, 300, 200});
    HWND c = Make("c", WS_CHILD, p, 1, 0, {10, 20, 30, 40});
    RECT r;
    // The parent's position is added to the child's: 100 + 10 = 110 and 50 + 20 = 70, then 30 and
    // 40 for the size give 140 and 110. Nothing is added for a caption or border.
    EXPECT_TRUE(GetWindowRect(c, &r));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{110, 70, 140, 110}));
    EXPECT_TRUE(GetClientRect(c, &r));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 0, 30, 40}));
    gLog.Take();
    // "p" keeps its size, so it gets MOVE alone, and the child gets nothing, as its position
    // within the parent is the same. The second call ignores 99, 99 because of SWP_NOMOVE and
    // sends SIZE alone.
    EXPECT_TRUE(MoveWindow(p, 0, 0, 300, 200, TRUE));  // moved, same size
    EXPECT_TRUE(SetWindowPos(c, nullptr, 99, 99, 5, 6, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(gLog.Take(), (std::vector<std::string>{"p:MOVE", "c:SIZE"}));
    EXPECT_TRUE(GetWindowRect(c, &r));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{10, 20, 15, 26}));

    // A child is visible only while its parents are.
    EXPECT_FALSE(ShowWindow(c, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_FALSE(ShowWindow(p, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(ShowWindow(p, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_TRUE(SetWindowPos(p, nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_TRUE(IsWindowVisible(c));
    // Four changes but three lines: showing "p" through SWP_SHOWWINDOW sends no WM_SHOWWINDOW. The
    // child gets none either when its parent is hidden or shown.
    EXPECT_EQ(gLog.Take(),
              (std::vector<std::string>{"c:SHOWWINDOW", "p:SHOWWINDOW", "p:SHOWWINDOW"}));
    // The answer is whether the window was disabled before the call, so the first call gives FALSE
    // and the two after it TRUE.
    EXPECT_FALSE(EnableWindow(c, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_TRUE(EnableWindow(c, FALSE));  // no change, no message
    EXPECT_TRUE(EnableWindow(c, TRUE));
    EXPECT_EQ(gLog.Take(), (std::vector<std::string>{"c:ENABLE", "c:ENABLE"}));
}

TEST_F(Windows, ClientAndScreenCoordinatesAddTheAncestorsPositions) {
    HWND p = Make("p", WS_OVERLAPPED, nullptr, 0, 0, {100, 50, 300, 200});
    HWND c = Make("c", WS_CHILD, p, 1, 0, {10, 20, 100, 100});
    HWND g = Make("g", WS_CHILD, c, 2, 0, {3, 4, 10, 10});
    POINT pt{1, 2};
    // The client area of "g" starts at 100 + 10 + 3 = 113 and 50 + 20 + 4 = 74, so (1, 2) becomes
    // (114, 76). Taking off the (110, 70) of "c" below gives (4, 6).
    EXPECT_TRUE(ClientToScreen(g, &pt));
    EXPECT_EQ((std::vector<LONG>{pt.x, pt.y}), (std::vector<LONG>{114, 76}));
    EXPECT_TRUE(ScreenToClient(c, &pt));
    EXPECT_EQ((std::vector<LONG>{pt.x, pt.y}), (std::vector<LONG>{4, 6}));
    pt = POINT{5, 5};
    EXPECT_TRUE(ClientToScreen(GetDesktopWindow(), &pt));
    EXPECT_EQ((std::vector<LONG>{pt.x, pt.y}), (std::vector<LONG>{5, 5}));

    // Between two windows, and to and from the screen (null), the answer being
    // the offset added (x low, y high).
    POINT corners[2] = {{0, 0}, {7, 8}};
    // From "g" to "p" the offset is 10 + 3 = 13 and 20 + 4 = 24. Both points move by it, (7, 8)
    // becoming (20, 32).
    int offset = MapWindowPoints(g, p, corners, 2);
    EXPECT_EQ(offset, static_cast<int>(MAKELONG(13, 24)));
    EXPECT_EQ((std::vector<LONG>{corners[0].x, corners[0].y, corners[1].x, corners[1].y}),
              (std::vector<LONG>{13, 24, 20, 32}));
    // From the screen into "c" the offset is negative: (13, 24) less (110, 70) is (-97, -46). The
    // casts to WORD keep the sign of the low half from spilling into the high half.
    EXPECT_EQ(MapWindowPoints(nullptr, c, corners, 1),
              static_cast<int>(MAKELONG(static_cast<WORD>(-110), static_cast<WORD>(-70))));
    EXPECT_EQ((std::vector<LONG>{corners[0].x, corners[0].y}), (std::vector<LONG>{-97, -46}));

    // A window that does not exist.
    HWND gone = Make("gone", WS_CHILD, p, 3);
    ASSERT_TRUE(DestroyWindow(gone));
    pt = POINT{1, 1};
    EXPECT_FALSE(ClientToScreen(gone, &pt));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(ScreenToClient(nullptr, &pt));
    // Checks both failed calls at once: the point is left as it was.
    EXPECT_EQ((std::vector<LONG>{pt.x, pt.y}), (std::vector<LONG>{1, 1}));
    // An offset of 0 is also a proper answer, so only the last error tells failure apart, and it
    // has to be cleared first.
    SetLastError(0);
    EXPECT_EQ(MapWindowPoints(gone, nullptr, &pt, 1), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, PropertiesByNameOrAtomGoWithTheWindow) {
    HWND a = Make("a");
    // Marker values only; a property keeps the handle it is given, and nothing here opens or
    // follows it.
    HANDLE one = reinterpret_cast<HANDLE>(1), two = reinterpret_cast<HANDLE>(2);
    const auto atomA = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(0xC123));
    const auto atomW = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0xC123));
    EXPECT_TRUE(SetPropA(a, "Owner", one));
    EXPECT_EQ(GetPropW(a, u"OWNER"), one);    // names match without regard to case
    EXPECT_TRUE(SetPropW(a, u"owner", two));  // replaces
    EXPECT_EQ(GetPropA(a, "Owner"), two);
    EXPECT_TRUE(SetPropA(a, atomA, one));
    EXPECT_EQ(GetPropW(a, atomW), one);
    // 49443 is 0xC123 in decimal, so this finds the value stored under the atom just above.
    EXPECT_EQ(GetPropA(a, "#49443"), one);  // an atom's "#n" name is the atom
    EXPECT_EQ(GetPropA(a, "Missing"), nullptr);

    // Removal hands back the stored value, so a second removal finds nothing and answers null.
    EXPECT_EQ(RemovePropA(a, "owner"), two);
    EXPECT_EQ(RemovePropA(a, "owner"), nullptr);
    EXPECT_EQ(GetPropA(a, "Owner"), nullptr);
    EXPECT_EQ(RemovePropW(a, atomW), one);

    EXPECT_FALSE(SetPropA(a, nullptr, one));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SetPropA(a, "Kept", one));
    ASSERT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(SetPropA(a, "Kept", one));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetPropA(a, "Kept"), nullptr);
}

// The procedure that `Subclass` passes messages on to: that of whichever window was subclassed
// last.
WNDPROC gOriginal = nullptr;
LRESULT CALLBACK Subclass(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 1) return 42;
    // Goes through CallWindowProcA rather than a direct call, so that text is converted when the
    // saved procedure is a wide one.
    return CallWindowProcA(gOriginal, h, msg, wp, lp);
}

TEST_F(Windows, WindowLongsExtraBytesAndSubclassing) {
    HWND h = Make("h");
    SetLastError(0);
    // The answer is the previous value, and extra bytes start out as zero. This one fills bytes 0
    // to 7, and the 32-bit value below takes 8 to 11, so reading both back shows they do not
    // overlap.
    EXPECT_EQ(SetWindowLongPtrA(h, 0, LONG_PTR(0x1122334455667788)), 0);
    EXPECT_EQ(SetWindowLongA(h, 8, 7), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, 0), LONG_PTR(0x1122334455667788));
    EXPECT_EQ(GetWindowLongA(h, 8), 7);
    // Zero can be a value as well as a failure, so the untouched last error is what proves that
    // the calls above worked.
    EXPECT_EQ(GetLastError(), 0u);
    struct Bad {
        // With 16 extra bytes, index 16 is the first one outside, and a pointer at 12 would need
        // bytes up to 19. -100 names nothing, and the procedure's address does not fit the 32-bit
        // call.
        int index;
        bool ptr;
    } bad[] = {{16, false}, {12, true}, {-100, false}, {GWL_WNDPROC, false}};
    for (const Bad& b : bad) {
        SetLastError(0);
        EXPECT_EQ(b.ptr ? GetWindowLongPtrA(h, b.index) : GetWindowLongA(h, b.index), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX)) << b.index;
    }
    HWND c = Make("c", WS_CHILD, h, 5);
    EXPECT_EQ(GetWindowLongA(c, GWL_ID), 5);
    // The id is live data: after the change, GetDlgItem finds the child under 6.
    EXPECT_EQ(SetWindowLongA(c, GWL_ID, 6), 5);
    EXPECT_EQ(GetDlgItem(h, 6), c);
    EXPECT_TRUE(GetWindowLongA(c, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetWindowLongPtrA(c, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(h));

    // Subclassing: the new procedure answers its own message and passes the rest on.
    gOriginal = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(gOriginal, LogProc);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 42);
    EXPECT_TRUE(SetWindowTextA(h, "through"));
    char text[16];
    EXPECT_EQ(GetWindowTextA(h, text, 16), 7);
    EXPECT_STREQ(text, "through");
    // `Subclass` does not answer WM_USER itself, so this answer shows the message got through to
    // `LogProc`.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), LRESULT(GetCurrentThreadId()));

    // An ANSI subclass of a window whose procedure is wide: the texts it passes on
    // reach that procedure converted, as they would from SendMessageA.
    HWND w = CreateWindowExW(0, kWideClass, u"wide", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    made_.push_back(w);
    gOriginal = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(gOriginal, WideProc);
    // The 8-bit text passes `Subclass` first and then has to reach `WideProc` as 16-bit text.
    // Without the conversion on the way, the wide read below would not give the same 12
    // characters.
    EXPECT_TRUE(SetWindowTextA(w, "192.168.1.20"));
    EXPECT_EQ(GetWindowTextA(w, text, 16), 12);
    EXPECT_STREQ(text, "192.168.1.20");
    WCHAR wide[16];
    EXPECT_EQ(GetWindowTextW(w, wide, 16), 12);
    EXPECT_EQ(std::u16string(wide), u"192.168.1.20");
}

TEST_F(Windows, FindAndEnumerate) {
    HWND a = Make("a");
    HWND b = Make("b");
    SetWindowTextA(a, "Alpha");
    SetWindowTextA(b, "Beta");
    HWND c1 = Make("c1", WS_CHILD, a, 1);
    HWND c2 = Make("c2", WS_CHILD, a, 2);
    HWND g = Make("g", WS_CHILD, c1, 3);
    // Has the same class and title as "a", so the searches below also show that a message-only
    // window is found only when HWND_MESSAGE is named as the parent.
    HWND hidden =
        CreateWindowExA(0, kClass, "Alpha", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    made_.push_back(hidden);
    SetWindowTextA(c2, "Second");

    EXPECT_EQ(FindWindowA(kClass, "alpha"), a);
    EXPECT_EQ(FindWindowA("LOGWINDOW", "Beta"), b);
    EXPECT_EQ(FindWindowW(nullptr, u"Beta"), b);
    EXPECT_EQ(FindWindowA(kClass, "Gamma"), nullptr);
    EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), nullptr);
    EXPECT_EQ(FindWindowExA(a, nullptr, kClass, nullptr), c1);
    // The search starts after the window given, so passing the last hit gives the next match.
    EXPECT_EQ(FindWindowExA(a, c1, kClass, nullptr), c2);
    EXPECT_EQ(FindWindowExA(a, nullptr, nullptr, "second"), c2);
    EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, kClass, "Alpha"), hidden);

    std::vector<HWND> seen;
    auto collect = [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
    };
    EXPECT_TRUE(EnumChildWindows(a, collect, reinterpret_cast<LPARAM>(&seen)));
    // Depth first: "g" comes right after its parent "c1" and before the sibling "c2".
    EXPECT_EQ(seen, (std::vector<HWND>{c1, g, c2}));
    seen.clear();
    EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&seen)));
    // The newest window is on top and so comes first. The exact match also needs earlier tests to
    // have left no top-level window.
    EXPECT_EQ(seen, (std::vector<HWND>{b, a}));  // no message-only windows
    seen.clear();
    auto first = [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return FALSE;
    };
    // A callback that answers FALSE stops the walk after the first window, and the enumeration
    // itself then answers FALSE.
    EXPECT_FALSE(EnumChildWindows(a, first, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen, (std::vector<HWND>{c1}));
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(g, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());

    UINT m1 = RegisterWindowMessageA("Suite.Message");
    EXPECT_GE(m1, 0xC000u);
    // The same name gives the same number in either width and any case, which is how separate
    // callers agree on a message. An empty name gets 0.
    EXPECT_EQ(RegisterWindowMessageW(u"suite.message"), m1);
    EXPECT_NE(RegisterWindowMessageA("Suite.Other"), m1);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(Windows, FocusMovesWithMessagesAndLeavesDisabledWindows) {
    HWND p = Make("p");
    HWND c = Make("c", WS_CHILD, p, 1);
    gLog.Take();
    // SetFocus answers with the window that had the focus before, hence null at first and "p"
    // next.
    EXPECT_EQ(SetFocus(p), nullptr);
    EXPECT_EQ(SetFocus(c), p);
    EXPECT_EQ(GetFocus(), c);
    // Disabling "p" takes the focus from its child too. The log shows "c" losing it before "p"
    // hears ENABLE.
    EXPECT_FALSE(EnableWindow(p, FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(gLog.Take(), (std::vector<std::string>{"p:SETFOCUS", "p:KILLFOCUS", "c:SETFOCUS",
                                                     "c:KILLFOCUS", "p:ENABLE"}));
}

// Set on the worker thread and read on the test's thread, hence atomic.
std::atomic<DWORD> gNotifiedOn{0};
std::atomic<DWORD> gPostedOn{0};
HANDLE gPostedEvent = nullptr;

TEST_F(Windows, SendingToAnotherThreadRunsThereAndCanBeAnsweredBack) {
    HWND remote = nullptr;
    HWND local = Make("local");
    // The remote window, when asked, first asks the local one (whose thread is waiting).
    static HWND sLocal;
    sLocal = local;
    struct Proc {
        static LRESULT CALLBACK Back(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
            // A send within a send: the test's thread is waiting for this answer and must still
            // run the message sent back to it, or both would wait forever. `LogProc` answers with
            // the test thread's id, and the added 1 shows the reply came by way of this window.
            if (msg == WM_USER + 2) return SendMessageA(sLocal, WM_USER, 0, 0) + 1;
            if (msg == WM_USER + 3) return InSendMessage();
            if (msg == WM_USER + 4) gNotifiedOn = GetCurrentThreadId();
            if (msg == WM_USER + 5) {
                // Stored before the event is signalled, so the waiting test reads the final value.
                gPostedOn = GetCurrentThreadId();
                SetEvent(gPostedEvent);
            }
            return LogProc(h, msg, wp, lp);
        }
    };
    UiThread worker([&] {
        remote = CreateWindowExA(0, kClass, "remote", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, const_cast<char*>("remote"));
        // Swapped in after creation, so the class keeps `LogProc` and only this window gets the
        // extra messages.
        SetWindowLongPtrA(remote, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc::Back));
    });
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(remote, nullptr), worker.Id());
    EXPECT_EQ(SendMessageA(remote, WM_USER, 0, 0), LRESULT(worker.Id()));
    EXPECT_EQ(SendMessageA(remote, WM_USER + 2, 0, 0), LRESULT(GetCurrentThreadId()) + 1);
    EXPECT_EQ(SendMessageA(remote, WM_USER + 3, 0, 0), TRUE);
    EXPECT_FALSE(InSendMessage());
    EXPECT_FALSE(DestroyWindow(remote));  // only its thread may
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // Text of another thread's window, and its messages posted from here.
    EXPECT_TRUE(SetWindowTextA(remote, "far"));
    char text[8];
    EXPECT_EQ(GetWindowTextA(remote, text, 8), 3);
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutA(remote, WM_USER, 0, 0, SMTO_NORMAL, 60000, &answer));
    EXPECT_EQ(answer, DWORD_PTR(worker.Id()));

    // A notification does not wait, but comes before what is sent after it.
    EXPECT_TRUE(SendNotifyMessageA(remote, WM_USER + 4, 0, 0));
    // This send returns only after the earlier notification has run, so `gNotifiedOn` can be read
    // without a wait of its own.
    EXPECT_EQ(SendMessageA(remote, WM_USER, 0, 0), LRESULT(worker.Id()));
    EXPECT_EQ(gNotifiedOn.load(), worker.Id());
    // A posted message is dispatched by the owner's loop.
    gPostedEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(PostMessageA(remote, WM_USER + 5, 0, 0));
    // Posting gives no sign of when the message is handled, so the procedure's event is what the
    // test waits for.
    EXPECT_EQ(WaitForSingleObject(gPostedEvent, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gPostedOn.load(), worker.Id());
    CloseHandle(gPostedEvent);

    // Its windows go with the thread.
    worker.Stop();
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_EQ(SendMessageA(remote, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, SendMessageTimeoutGivesUpOnAThreadThatNeverPumps) {
    // Lets the wait of 6000 ms below pass in a few real milliseconds; the fixture restores the
    // speed.
    plat::SetClockSpeed(1000);
    HWND stuck = nullptr;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::promise<void> ready;
    std::thread t([&] {
        stuck = CreateWindowExA(0, kClass, "stuck", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr);
        ready.set_value();
        // Waits on the event alone and never looks at its queue, so messages sent to "stuck" are
        // not run.
        WaitForSingleObject(release, INFINITE);
    });
    ready.get_future().wait();
    ASSERT_NE(stuck, nullptr);
    DWORD_PTR answer = 1;
    // The 6000 ms do two jobs: they run out here, and they take the thread past the five seconds
    // after which the next call counts it as hung. `answer` starts at 1 so that the 0 shows it was
    // cleared.
    EXPECT_EQ(SendMessageTimeoutA(stuck, WM_USER, 0, 0, SMTO_NORMAL, 6000, &answer), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_EQ(answer, 0u);
    // More than five seconds without a look at its queue: hung, not even asked.
    EXPECT_EQ(SendMessageTimeoutA(stuck, WM_USER, 0, 0, SMTO_ABORTIFHUNG, INFINITE, &answer), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    // The thread ends only on this event, so it has to be signalled before the join.
    SetEvent(release);
    t.join();
    CloseHandle(release);
    EXPECT_FALSE(IsWindow(stuck));
}

TEST_F(Windows, ASenderIsReleasedWhenTheOwnerThreadEnds) {
    HWND doomed = nullptr;
    std::promise<void> ready;
    std::thread owner([&] {
        doomed = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        ready.set_value();
        // Hears of the sent message without running it, then ends.
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE),
                  WAIT_OBJECT_0);
    });
    ready.get_future().wait();
    ASSERT_NE(doomed, nullptr);
    SetLastError(0);
    // The owner is woken by this message but ends without running it. The sender must then get 0
    // and an error instead of waiting for an answer that cannot come.
    EXPECT_EQ(SendMessageA(doomed, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    owner.join();
    EXPECT_FALSE(IsWindow(doomed));
}

TEST_F(Windows, PostedMessagesComeBeforeTimersAndDestroyedWindowsLoseTheirs) {
    plat::SetClockSpeed(10);
    HWND h = Make("h");
    HWND gone = Make("gone");
    // Posted before the window goes, so it has to be dropped with it; the loop below would
    // otherwise receive a message that is not for "h".
    ASSERT_TRUE(PostMessageA(gone, WM_USER + 9, 0, 0));
    ASSERT_TRUE(DestroyWindow(gone));
    EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));

    // Timer 2 is set first but is due at 300 ms and timer 1 at 100 ms, so the expected order shows
    // that timers come by due time and not by setting.
    EXPECT_EQ(SetTimer(h, 2, 300, nullptr), 2u);
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 1u);
    ASSERT_TRUE(PostMessageA(h, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(h, WM_USER + 2, 0, 0));
    std::vector<std::pair<UINT, WPARAM>> got;
    MSG msg;
    while (got.size() < 4 && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        EXPECT_EQ(msg.hwnd, h);
        got.emplace_back(msg.message, msg.message == WM_TIMER ? msg.wParam : 0);
        // Ends each timer after its first message; otherwise timer 1 would come due again before
        // timer 2 and fill the fourth place.
        if (msg.message == WM_TIMER) KillTimer(h, msg.wParam);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                       {WM_USER + 1, 0}, {WM_USER + 2, 0}, {WM_TIMER, 1}, {WM_TIMER, 2}}));
    EXPECT_FALSE(KillTimer(h, 1));  // already gone
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    // A timer that fell behind has one WM_TIMER waiting, not one per interval.
    EXPECT_EQ(SetTimer(h, 3, 1000, nullptr), 3u);
    // The timer is due at 1000, 2000 and 3000 ms within this sleep, yet one message is expected.
    Sleep(3500);
    int timers = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) timers += msg.message == WM_TIMER;
    EXPECT_EQ(timers, 1);
    EXPECT_TRUE(KillTimer(h, 3));
}

std::vector<UINT_PTR> gTimerCalls;
// Called by DispatchMessage on the test's thread, so `gTimerCalls` needs no lock. The window is
// null because these timers belong to the thread.
void CALLBACK OnTimer(HWND h, UINT msg, UINT_PTR id, DWORD) {
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(msg, UINT(WM_TIMER));
    gTimerCalls.push_back(id);
}

TEST_F(Windows, ThreadTimersCallTheirProcedures) {
    plat::SetClockSpeed(10);
    gTimerCalls.clear();
    // Without a window the id passed in is not used; the system picks one and returns it.
    UINT_PTR withProc = SetTimer(nullptr, 0, 50, OnTimer);
    ASSERT_NE(withProc, 0u);
    UINT_PTR plain = SetTimer(nullptr, 0, 200, nullptr);
    ASSERT_NE(plain, 0u);
    EXPECT_NE(plain, withProc);
    // Naming a thread timer that exists resets it and keeps its id, so there is no third timer to
    // kill at the end.
    EXPECT_EQ(SetTimer(nullptr, plain, 200, nullptr), plain);  // the same timer, reset
    MSG msg;
    bool sawPlain = false;
    // The 50 ms timer comes due before the 200 ms one, so its messages pass through here and reach
    // `OnTimer` by way of the dispatch.
    while (!sawPlain && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ASSERT_EQ(msg.message, UINT(WM_TIMER));
        EXPECT_EQ(msg.hwnd, nullptr);
        if (msg.wParam == plain) {
            sawPlain = true;
            // lParam carries the timer's procedure, so it is 0 for a timer without one.
            EXPECT_EQ(msg.lParam, 0);
        }
        DispatchMessageA(&msg);
    }
    ASSERT_FALSE(gTimerCalls.empty());
    for (UINT_PTR id : gTimerCalls) EXPECT_EQ(id, withProc);
    EXPECT_TRUE(KillTimer(nullptr, withProc));
    EXPECT_TRUE(KillTimer(nullptr, plain));
    // Longer than either interval, so an empty queue afterwards shows that both timers have really
    // stopped.
    Sleep(500);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, BroadcastsReachTopLevelWindowsOfEveryThread) {
    HWND here = Make("here");
    HWND child = Make("child", WS_CHILD, here, 1);
    HWND hidden = CreateWindowExA(0, kClass, "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr,
                                  const_cast<char*>("hidden"));
    made_.push_back(hidden);
    HWND there = nullptr;
    // Created after "here" and therefore above it, which fixes the order of the answers. Its name
    // makes `LogProc` refuse the suspend query.
    UiThread worker([&] {
        there = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                const_cast<char*>("denier"));
    });
    ASSERT_TRUE(here && child && there);

    auto answers = plat::Broadcast(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
    // Four windows exist, but the child and the message-only window are not asked, which leaves
    // "there" and "here".
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].hwnd, there);  // the newest on top
    EXPECT_EQ(answers[0].result, BROADCAST_QUERY_DENY);
    EXPECT_EQ(answers[1].hwnd, here);
    EXPECT_TRUE(answers[1].answered);
    EXPECT_TRUE(plat::BroadcastDenied(WM_POWERBROADCAST, answers));

    answers = plat::Broadcast(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    // What counts as a refusal depends on the message. "denier" refuses only the power query and
    // leaves this one to DefWindowProc, which agrees to the session's end.
    EXPECT_FALSE(plat::BroadcastDenied(WM_QUERYENDSESSION, answers));
    answers = plat::Broadcast(WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_EQ(answers.size(), 2u);
    // A display change is news and not a question, so no answer to it counts as a refusal.
    EXPECT_FALSE(plat::BroadcastDenied(WM_DISPLAYCHANGE, answers));
    worker.Stop();
    // The worker's window went with its thread, so only "here" is left to answer.
    EXPECT_EQ(plat::Broadcast(WM_SETTINGCHANGE, 0, 0).size(), 1u);
}

}  // namespace
