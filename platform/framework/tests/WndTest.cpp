// CWnd and message maps: dispatch through chained maps (ranges, registered
// messages, notifications), creation through CreateEx, the handle maps with their
// temporary objects, subclassing and the end of a window, and a user-interface
// thread's loop (thread messages, the main window's end).
#include <afxwin.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <string>
#include <vector>

namespace {

// WM_APP and above is the range Windows leaves to applications, so these numbers do not collide
// with system messages.
constexpr UINT WM_TEST_BASE = WM_APP + 1;     // handled by the base class only
constexpr UINT WM_TEST_BOTH = WM_APP + 2;     // handled by both: the derived wins
constexpr UINT WM_TEST_UNKNOWN = WM_APP + 3;  // handled by nobody
// Both ends belong to the range: 100 and 109 are handled, 110 is not. The derived class claims 105
// from its middle for itself.
constexpr UINT kFirstRange = 100;
constexpr UINT kLastRange = 109;
// Notification codes are negative numbers kept in an unsigned field, hence the cast.
constexpr UINT kNotifyCode = static_cast<UINT>(-2);  // NM_CLICK

// The system hands out this number at run time, so it cannot be a constant like the messages
// above; it has to be set before the first message is looked up.
UINT g_registered = RegisterWindowMessage(_T("fwwnd-test-registered"));

// Handlers append here in the order they run. Parent and child share the one log, which makes
// their relative order visible.
std::vector<std::string> g_log;

// Returns what was logged and leaves the log empty. Tests also call it just to discard the lines
// of creation before the step they examine.
std::vector<std::string> TakeLog() { return std::exchange(g_log, {}); }

// Its handlers write down what reached them and, where a message has a result, return values such
// as 11, 5 and 77 that the default procedure would not give. A test can thus tell from log and
// result together which handler ran.
class CBaseWnd : public CWnd {
public:
    // The answer of OnCreate once the base class has agreed. It must be set before CreateEx, since
    // WM_CREATE arrives during that call; -1 refuses the window.
    int m_createResult = 0;

protected:
    // Logs before anything can fail, so a refused creation leaves its line as well.
    int OnCreate(LPCREATESTRUCT cs) {
        g_log.push_back("create " + std::string(cs->style & WS_CHILD ? "child" : "top"));
        if (CWnd::OnCreate(cs) == -1) return -1;
        return m_createResult;
    }
    void OnDestroy() {
        g_log.push_back("destroy");
        CWnd::OnDestroy();
    }
    LRESULT OnBase(WPARAM wParam, LPARAM) {
        g_log.push_back("base " + std::to_string(wParam));
        return 11;
    }
    // Seen in the log only if the derived class's entry for the same message was not found first.
    LRESULT OnBoth(WPARAM, LPARAM) {
        g_log.push_back("both in base");
        return 0;
    }
    // One handler serves all ids of the range, so the id is passed in to tell them apart.
    void OnRange(UINT nID) { g_log.push_back("range " + std::to_string(nID)); }
    // A notification handler returns void; its answer travels through pResult and becomes the
    // result of WM_NOTIFY.
    void OnClickNotify(NMHDR* header, LRESULT* pResult) {
        g_log.push_back("notify from " + std::to_string(header->idFrom));
        *pResult = 77;
    }
    LRESULT OnRegistered(WPARAM wParam, LPARAM) {
        g_log.push_back("registered " + std::to_string(wParam));
        return 5;
    }
    void OnTimer(UINT_PTR nIDEvent) { g_log.push_back("timer " + std::to_string(nIDEvent)); }
    void OnSize(UINT, int cx, int cy) {
        g_log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    DECLARE_MESSAGE_MAP()
};

// A message is looked for here after the derived class's map and before CWnd's; the second macro
// argument names the map that comes next.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_SIZE()
ON_MESSAGE(WM_TEST_BASE, &CBaseWnd::OnBase)
ON_MESSAGE(WM_TEST_BOTH, &CBaseWnd::OnBoth)
ON_COMMAND_RANGE(kFirstRange, kLastRange, &CBaseWnd::OnRange)
ON_NOTIFY(kNotifyCode, 200, &CBaseWnd::OnClickNotify)
ON_REGISTERED_MESSAGE(g_registered, &CBaseWnd::OnRegistered)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    // Set this only on objects made with new, because it leads to delete this.
    BOOL m_deleteAtEnd = FALSE;
    // Lets a test learn of the object's death without touching the object; the bool pointed to
    // must outlive it.
    bool* m_deleted = nullptr;
    ~CDerivedWnd() override {
        if (m_deleted) *m_deleted = true;
    }

protected:
    LRESULT OnBothDerived(WPARAM, LPARAM) {
        g_log.push_back("both in derived");
        return 22;
    }
    void OnFive() { g_log.push_back("command 105"); }
    // The framework's last call to the object for a window. The log line comes first because no
    // member may be used after delete this.
    void PostNcDestroy() override {
        g_log.push_back("post nc destroy");
        if (m_deleteAtEnd) delete this;
    }
    DECLARE_MESSAGE_MAP()
};

// The two entries hide the base class's handlers for WM_TEST_BOTH and for command 105 of its
// range. Everything else falls through to the base map.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(WM_TEST_BOTH, &CDerivedWnd::OnBothDerived)
ON_COMMAND(105, &CDerivedWnd::OnFive)
END_MESSAGE_MAP()

class WIDTH_SUITE(WndTest) : public ::testing::Test {
protected:
    // Many tests end with DestroyWindow, whose log lines would otherwise open the next test's log.
    void SetUp() override { TakeLog(); }
    // Frees the wrappers that FromHandle made during the test, so pointers from it must not be
    // kept beyond one test.
    void TearDown() override { CWnd::DeleteTempMap(); }
};

TEST_F(WIDTH_SUITE(WndTest), CreateExHandsCreationToTheObject) {
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, _T("Top"), WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr,
                             nullptr));
    ASSERT_NE(wnd.m_hWnd, nullptr);
    // Both messages arrive before CreateEx returns, so the object is already attached to its
    // window while creation is still going on.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"create top", "size 300x200"}));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    TCHAR className[32] = {};
    // With a null class name the framework supplies its own class, named differently in the wide
    // build.
    GetClassName(wnd.m_hWnd, className, 32);
#ifdef UNICODE
    EXPECT_EQ(CString(className), CString(_T("AfxWndU")));
#else
    EXPECT_EQ(CString(className), CString(_T("AfxWnd")));
#endif
    CString title;
    wnd.GetWindowText(title);
    EXPECT_EQ(title, CString(_T("Top")));

    // A child created through Create, with its id.
    CBaseWnd child;
    // WS_CHILD is not passed: Create makes a child window in any case. The rectangle runs from
    // (1,2) to (51,22), which gives the 50 by 20 client area checked below.
    ASSERT_TRUE(child.Create(nullptr, _T("Child"), WS_VISIBLE, CRect(1, 2, 51, 22), &wnd, 42));
    EXPECT_EQ(child.GetDlgCtrlID(), 42);
    EXPECT_EQ(wnd.GetDlgItem(42), &child);
    EXPECT_EQ(child.GetParent(), &wnd);
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);  // its parent is hidden
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 50, 20));
    TakeLog();
    // Goes to the windows below wnd and not to wnd itself. CDerivedWnd would log the message too,
    // through its base map, so a single line proves the point.
    wnd.SendMessageToDescendants(WM_TEST_BASE, 8);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"base 8"}));

    // The window goes with the object's DestroyWindow; the object stays, detached.
    HWND h = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    // The parent hears WM_DESTROY before its child, but its final message comes after the child is
    // gone. The child adds no last line because CBaseWnd does not override PostNcDestroy.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"destroy", "destroy", "post nc destroy"}));
}

TEST_F(WIDTH_SUITE(WndTest), CreationRefusedByOnCreate) {
    CBaseWnd wnd;
    wnd.m_createResult = -1;
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, _T("No"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    // The object was attached when WM_CREATE came, so it hears the end of the refused window too.
    // No size line appears, as creation stops before that.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"create top", "destroy"}));
}

TEST_F(WIDTH_SUITE(WndTest), MessageMapsChainToTheBase) {
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, _T("Maps"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    TakeLog();

    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT result;
        const char* logged;  // null: nothing handled it
    };
    // WM_TEST_BASE has no entry in the derived map and is found one level up, with result 11.
    // WM_TEST_UNKNOWN is in neither map and ends in default processing with 0.
    const Case cases[] = {
        {WM_TEST_BASE, 3, 11, "base 3"},  {WM_TEST_BOTH, 0, 22, "both in derived"},
        {WM_TEST_UNKNOWN, 0, 0, nullptr}, {g_registered, 9, 5, "registered 9"},
        {WM_TIMER, 4, 0, "timer 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(wnd.SendMessage(c.message, c.wParam, 0), c.result);
        std::vector<std::string> expected;
        if (c.logged) expected.push_back(c.logged);
        EXPECT_EQ(TakeLog(), expected);
    }

    // Commands: the derived class's single id beats the base's range; ids outside
    // the range are not handled.
    const struct {
        UINT id;
        const char* logged;
    } commands[] = {{100, "range 100"}, {105, "command 105"}, {109, "range 109"}, {110, nullptr}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.id);
        // A zero high word and a zero lParam make this a command as a menu sends it, not a
        // control's notification.
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        std::vector<std::string> expected;
        if (c.logged) expected.push_back(c.logged);
        EXPECT_EQ(TakeLog(), expected);
    }
    AFX_CMDHANDLERINFO info{};
    // With a handler-info structure the call reports who would handle the command instead of
    // running the handler. 103 lies in the base class's range, and the target is still the window
    // object itself.
    EXPECT_TRUE(wnd.OnCmdMsg(103, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &wnd);
    EXPECT_TRUE(TakeLog().empty());  // only looked up

    // WM_NOTIFY: the code and the sender's id pick the entry; the handler's result
    // is the message's.
    NMHDR header{nullptr, 200, kNotifyCode};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 200, reinterpret_cast<LPARAM>(&header)), 77);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"notify from 200"}));
    NMHDR other{nullptr, 201, kNotifyCode};
    // The code matches but the sender's id does not, so no entry applies and the result stays 0.
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 201, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_TRUE(TakeLog().empty());
    wnd.DestroyWindow();
}

// A window class of "somebody else", whose procedure logs what reaches it.
LRESULT CALLBACK ForeignProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logs just the messages that the tests look for; other traffic would make the expected logs
    // depend on the system.
    if (msg == WM_TEST_BASE || msg == WM_TEST_UNKNOWN) g_log.push_back("foreign");
    if (msg == WM_NCDESTROY) g_log.push_back("foreign nc destroy");
    return DefWindowProc(h, msg, wParam, lParam);
}

LPCTSTR ForeignClass() {
    // A class name can be registered once per process, so the static runs the registration on the
    // first call and keeps its outcome for later ones.
    static bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ForeignProc;
        wc.lpszClassName = _T("FwwndForeign");
        return RegisterClass(&wc) != 0;
    }();
    return registered ? _T("FwwndForeign") : nullptr;
}

TEST_F(WIDTH_SUITE(WndTest), TemporaryAndPermanentObjects) {
    HWND h = CreateWindowEx(0, ForeignClass(), _T("Plain"), WS_POPUP, 0, 0, 10, 10, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // A null handle gives a null pointer, not a wrapper around nothing.
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    // A second lookup returns the same wrapper, so pointers may be compared while the temporary
    // map lives.
    EXPECT_EQ(CWnd::FromHandle(h), temp);  // one temporary object per window
    CString text;
    temp->GetWindowText(text);
    EXPECT_EQ(text, CString(_T("Plain")));
    // The temporary wrapper does not count as the window's own object.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);

    // Attaching makes a permanent object, which FromHandle then gives.
    CWnd attached;
    ASSERT_TRUE(attached.Attach(h));
    // The permanent object now takes precedence over the temporary wrapper made above.
    EXPECT_EQ(CWnd::FromHandle(h), &attached);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &attached);
    CWnd second;
    EXPECT_FALSE(second.Attach(h));  // one object per window
    // Detach hands the handle back and leaves the window alive, so it can be wrapped again below.
    EXPECT_EQ(attached.Detach(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);

    CWnd* again = CWnd::FromHandle(h);
    EXPECT_EQ(again->m_hWnd, h);
    // Deletes the wrappers but not their windows: temp and again must not be used from here on,
    // while h is still there for DestroyWindow to end.
    CWnd::DeleteTempMap();
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(WIDTH_SUITE(WndTest), SubclassingAndTheEndOfTheObject) {
    HWND h = CreateWindowEx(0, ForeignClass(), _T("Sub"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    bool deleted = false;
    // Has to come from new, since m_deleteAtEnd makes the object delete itself with its window.
    auto* wnd = new CDerivedWnd();
    wnd->m_deleteAtEnd = TRUE;
    wnd->m_deleted = &deleted;
    ASSERT_TRUE(wnd->SubclassWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), wnd);
    // Subclassing swaps the window's procedure for the framework's and remembers the old one for
    // messages the object does not handle.
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&AfxWndProc));

    // Handled messages stop at the object; the rest reach the class's procedure.
    EXPECT_EQ(SendMessage(h, WM_TEST_BASE, 1, 0), 11);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"base 1"}));
    SendMessage(h, WM_TEST_UNKNOWN, 0, 0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"foreign"}));

    // Unsubclassing gives the window its procedure back.
    EXPECT_EQ(wnd->UnsubclassWindow(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    SendMessage(h, WM_TEST_BASE, 1, 0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"foreign"}));

    // Subclassed again, the window's end ends the object that deletes itself; the
    // class's procedure still sees WM_NCDESTROY.
    ASSERT_TRUE(wnd->SubclassWindow(h));
    EXPECT_TRUE(DestroyWindow(h));
    // From here wnd points to a deleted object; what is checked is the local flag that its
    // destructor set.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    // WM_NCDESTROY passes through the old procedure before PostNcDestroy runs, so the object is
    // deleted only after everyone has seen the message.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"destroy", "foreign nc destroy", "post nc destroy"}));

    CWnd none;
    EXPECT_FALSE(none.SubclassWindow(h));  // no longer a window
}

TEST_F(WIDTH_SUITE(WndTest), ForeignClassThroughCreateEx) {
    // Created on another class: subclassed once made, so later messages reach the
    // object and the rest the class's procedure.
    CDerivedWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, ForeignClass(), _T("Foreign"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_TRUE(TakeLog().empty());  // WM_CREATE went by before the object joined
    // Handled by the object although another class's procedure made the window; the 11 comes from
    // CBaseWnd through the chained map.
    EXPECT_EQ(wnd.SendMessage(WM_TEST_BASE, 2), 11);
    wnd.SendMessage(WM_TEST_UNKNOWN);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"base 2", "foreign"}));
    // An object holds one window at a time, so a second creation fails while the first window
    // exists.
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, _T("Twice"), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    wnd.DestroyWindow();
}

TEST_F(WIDTH_SUITE(WndTest), WrappersOfTheWindowFunctions) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, _T("P"), WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, _T("C"), 0, CRect(0, 0, 100, 50), &parent, 7));

    // Styles change only when they differ.
    EXPECT_TRUE(child.ModifyStyle(0, WS_DISABLED));
    // The bit is already set, so nothing changes, and FALSE reports that rather than an error.
    EXPECT_FALSE(child.ModifyStyle(0, WS_DISABLED));
    EXPECT_TRUE(child.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(child.ModifyStyleEx(0, WS_EX_CLIENTEDGE));
    EXPECT_TRUE(child.GetExStyle() & WS_EX_CLIENTEDGE);

    // A child centres in its parent's client area, a top-level window on the screen.
    child.CenterWindow();
    CRect rect;
    child.GetWindowRect(&rect);
    // The parent's area starts at (100,100) and measures 400 by 300, the child 100 by 50: left is
    // 100 + (400 - 100) / 2 = 250 and top is 100 + (300 - 50) / 2 = 225.
    EXPECT_EQ(rect, CRect(250, 225, 350, 275));  // screen coordinates
    parent.CenterWindow();
    CRect screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    parent.GetWindowRect(&rect);
    EXPECT_EQ(rect.CenterPoint(), screen.CenterPoint());

    // Dialog items by id.
    parent.SetDlgItemText(7, _T("text"));
    CString text;
    EXPECT_EQ(parent.GetDlgItemText(7, text), 4);
    EXPECT_EQ(text, CString(_T("text")));
    // The number is passed as unsigned but written as signed by default, so the item's text
    // becomes "-12".
    parent.SetDlgItemInt(7, static_cast<UINT>(-12));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(parent.GetDlgItemInt(7, &ok)), -12);
    EXPECT_TRUE(ok);
    // Read as unsigned, a text with a minus sign is no number. The ok flag is what tells this
    // failure from a genuine 0.
    parent.GetDlgItemInt(7, &ok, FALSE);
    EXPECT_FALSE(ok);
    // No child has the id 99. The string still held "text", so the call must also empty it.
    EXPECT_EQ(parent.GetDlgItemText(99, text), 0);
    EXPECT_TRUE(text.IsEmpty());

    // Relations and state.
    EXPECT_EQ(child.GetTopLevelParent(), &parent);
    EXPECT_TRUE(parent.IsChild(&child));
    child.MoveWindow(CRect(5, 6, 25, 16));
    child.GetClientRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(20, 10));
    CRect parentRect;
    parent.GetWindowRect(&parentRect);
    CPoint point(1, 2);
    child.ClientToScreen(&point);
    // The child now sits at (5,6) in its parent, so its point (1,2) lies 6 right of and 8 below
    // the parent's corner.
    EXPECT_EQ(point, CPoint(parentRect.left + 6, parentRect.top + 8));
    child.ScreenToClient(&point);
    EXPECT_EQ(point, CPoint(1, 2));
    EXPECT_TRUE(parent.SetTimer(3, 10) != 0);
    EXPECT_TRUE(parent.KillTimer(3));
    parent.DestroyWindow();
}

// A window that keeps the font it is given, as controls do.
class CFontKeeper : public CWnd {
public:
    // The handle is only remembered; whoever passed it in keeps ownership and must keep the font
    // alive.
    HFONT m_font = nullptr;

protected:
    // Catches the two font messages before any message map is searched and passes the others on,
    // so the window otherwise behaves like a plain CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETFONT) {
            m_font = reinterpret_cast<HFONT>(wParam);
            return 0;
        }
        if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(m_font);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(WIDTH_SUITE(WndTest), DrawingObjectsMenusAndFontsThroughTheWindow) {
    CWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, _T("W"), WS_OVERLAPPEDWINDOW, 30, 40, 200, 100, nullptr, nullptr));
    CDC* dc = wnd.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(dc->GetSafeHdc(), nullptr);
    // Each GetDC needs its ReleaseDC. The result is 1 when a context was released and 0 for a null
    // pointer.
    EXPECT_EQ(wnd.ReleaseDC(dc), 1);
    EXPECT_EQ(wnd.ReleaseDC(nullptr), 0);
    EXPECT_TRUE(wnd.RedrawWindow());

    // The menu bar: the attached object comes back, a foreign menu as a temporary one.
    EXPECT_EQ(wnd.GetMenu(), nullptr);
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(bar.AppendMenu(MF_STRING, 5, _T("&File")));
    EXPECT_TRUE(wnd.SetMenu(&bar));
    // The window knows only the menu's handle; the same object comes back because bar is still
    // attached to that handle.
    EXPECT_EQ(wnd.GetMenu(), &bar);
    CMenu* system = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(system, nullptr);
    EXPECT_GT(system->GetMenuItemCount(), 0u);
    // Taken off before the window ends: destroying a window destroys its menu as well, and bar
    // still holds this one.
    EXPECT_TRUE(wnd.SetMenu(nullptr));
    EXPECT_EQ(wnd.GetMenu(), nullptr);

    // A rectangle maps corner by corner.
    CRect rect(1, 2, 11, 12);
    wnd.ClientToScreen(&rect);
    // The window's client area starts at (30,40), so both corners move by that amount and the size
    // stays 10 by 10.
    EXPECT_EQ(rect, CRect(31, 42, 41, 52));
    wnd.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(1, 2, 11, 12));

    // Fonts go by WM_SETFONT and come back by WM_GETFONT.
    CFontKeeper keeper;
    ASSERT_TRUE(keeper.Create(nullptr, _T("K"), 0, CRect(0, 0, 50, 20), &wnd, 9));
    // The keeper answers WM_GETFONT with null until it is given a font, and a null handle yields
    // no CFont.
    EXPECT_EQ(keeper.GetFont(), nullptr);
    CFont font;
    // The size is in tenths of a point, so 90 means 9 points.
    ASSERT_TRUE(font.CreatePointFont(90, _T("Arial")));
    keeper.SetFont(&font, FALSE);
    EXPECT_EQ(keeper.m_font, static_cast<HFONT>(font.GetSafeHandle()));
    EXPECT_EQ(keeper.GetFont(), &font);
    // A stock font that no CFont object is attached to, so GetFont has to wrap the bare handle in
    // a temporary object.
    keeper.m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    CFont* temporary = keeper.GetFont();
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->GetSafeHandle(), keeper.m_font);
    wnd.DestroyWindow();
}

// A user-interface thread: a registered and a plain thread message, and a main
// window whose end ends the thread's loop.
UINT g_threadRegistered = RegisterWindowMessage(_T("fwwnd-test-thread"));
// Created by the test before the thread starts and set by the thread once its second message has
// been handled.
HANDLE g_threadSaw = nullptr;
// Needs no lock: the test clears it before the thread runs and reads it only after the thread's
// handle is signalled, while the thread alone writes in between.
std::vector<std::string> g_threadLog;

// Must be made with new and never deleted by its creator; it goes when its window goes.
class CSelfDeletingWnd : public CWnd {
protected:
    void PostNcDestroy() override { delete this; }
};

// AfxBeginThread makes the object from its runtime class, and InitInstance then runs on the new
// thread, so the window belongs to that thread and its loop. When the window is destroyed the loop
// ends, and what ExitInstance returns becomes the thread's exit code.
class CWindowThread : public CWinThread {
    DECLARE_DYNCREATE(CWindowThread)
public:
    BOOL InitInstance() override {
        auto* wnd = new CSelfDeletingWnd();
        // FALSE ends the thread without entering its message loop.
        if (!wnd->CreateEx(0, nullptr, _T("Main"), WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr))
            return FALSE;
        // Ties the loop to the window: the end of the window stored here ends the loop.
        m_pMainWnd = wnd;
        return TRUE;
    }
    int ExitInstance() override {
        // By now the window object has deleted itself, so the pointer must have been cleared. It
        // is tested for null and not followed.
        g_threadLog.push_back(m_pMainWnd ? "main window left" : "main window gone");
        return 7;
    }

protected:
    void OnPlain(WPARAM wParam, LPARAM) {
        g_threadLog.push_back("plain " + std::to_string(wParam));
    }
    void OnRegisteredNote(WPARAM wParam, LPARAM) {
        g_threadLog.push_back("registered " + std::to_string(wParam));
        // Called on this thread, AfxGetMainWnd finds the thread's own window, not one of the
        // test's thread.
        g_threadLog.push_back(AfxGetMainWnd() && AfxGetMainWnd()->m_hWnd ? "has main" : "none");
        // Signalled last, so both log lines are in place when the test wakes up.
        SetEvent(g_threadSaw);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CWindowThread, CWinThread)

BEGIN_MESSAGE_MAP(CWindowThread, CWinThread)
ON_THREAD_MESSAGE(WM_APP + 7, &CWindowThread::OnPlain)
ON_REGISTERED_THREAD_MESSAGE(g_threadRegistered, &CWindowThread::OnRegisteredNote)
END_MESSAGE_MAP()

TEST_F(WIDTH_SUITE(WndTest), ThreadMessagesAndTheMainWindowsEnd) {
    g_threadSaw = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    g_threadLog.clear();
    // Started suspended so that m_bAutoDelete can be changed before the thread runs. Left at its
    // default, the object would delete itself at the thread's end, and the handle and the delete
    // below would use freed memory.
    CWinThread* thread =
        AfxBeginThread(RUNTIME_CLASS(CWindowThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_TRUE(thread->PostThreadMessage(WM_APP + 7, 1, 0));
    ASSERT_TRUE(thread->PostThreadMessage(g_threadRegistered, 2, 0));
    // Messages posted to a thread are taken in order, so once the second is handled the first is
    // too. The ten-second limit turns a hang into a failure.
    ASSERT_EQ(WaitForSingleObject(g_threadSaw, 10000), WAIT_OBJECT_0);

    // The main window is the thread's; closing it ends the loop.
    HWND main = FindWindow(nullptr, _T("Main"));
    ASSERT_NE(main, nullptr);
    // Posted rather than sent: the window belongs to the other thread, and its end is observed
    // through the thread handle instead.
    PostMessage(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(g_threadLog, (std::vector<std::string>{"plain 1", "registered 2", "has main",
                                                     "main window gone"}));
    // The thread has ended and does not delete its object, so this is the one place that does.
    delete thread;
    CloseHandle(g_threadSaw);
}

// Update handlers and the command's user interface.
class CUpdatingWnd : public CWnd {
protected:
    void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // Empty on purpose of the check: that a command handler exists is enough to keep item 301
    // enabled.
    void OnOpen() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdatingWnd, CWnd)
ON_UPDATE_COMMAND_UI(300, &CUpdatingWnd::OnUpdateSave)
ON_COMMAND(301, &CUpdatingWnd::OnOpen)
END_MESSAGE_MAP()

TEST_F(WIDTH_SUITE(WndTest), CommandUserInterfaceUpdates) {
    CUpdatingWnd target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, _T("T"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CWnd controls[3];
    // The controls get the ids 300 to 302, so id - 300 is the index used below.
    for (UINT i = 0; i < 3; ++i)
        ASSERT_TRUE(controls[i].Create(nullptr, _T(""), 0, CRect(0, 0, 1, 1), &target, 300 + i));
    // 300 has an update handler, which disables it. 301 has only a command handler: no update is
    // handled, but the control stays enabled. 302 has neither and is disabled.
    const struct {
        UINT id;
        BOOL handled;
        BOOL enabled;  // after the update, disabling where no handler exists
    } cases[] = {{300, TRUE, FALSE}, {301, FALSE, TRUE}, {302, FALSE, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CCmdUI ui;
        ui.m_nID = c.id;
        // The control that Enable acts on; a menu item would be given through other members.
        ui.m_pOther = &controls[c.id - 300];
        // TRUE asks for the control to be disabled when no handler for its command is found; the
        // return value tells only whether an update handler ran.
        EXPECT_EQ(ui.DoUpdate(&target, TRUE), c.handled);
        EXPECT_EQ(controls[c.id - 300].IsWindowEnabled(), c.enabled);
    }
    target.DestroyWindow();
}

// Every window message entry hands its handler the message's parameters in the
// handler's own types, and the handler's answer back as the message's result.
std::string Pt(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The handlers log their parameters and do not call the base class, so default actions stay out:
// WM_CLOSE, for one, leaves the window standing. Those with a result return a value that can be
// recognised in the table of cases.
class CCrackWnd : public CWnd {
protected:
    void Log(const std::string& line) { g_log.push_back(line); }
    void OnShowWindow(BOOL bShow, UINT nStatus) {
        Log("show " + std::to_string(bShow) + " " + std::to_string(nStatus));
    }
    void OnClose() { Log("close"); }
    void OnPaint() { Log("paint"); }
    void OnSysCommand(UINT nID, LPARAM) { Log("syscommand " + std::to_string(nID)); }
    LRESULT OnNcHitTest(CPoint point) {
        Log("hittest " + Pt(point));
        return 5;
    }
    void OnLButtonDown(UINT nFlags, CPoint point) {
        Log("ldown " + std::to_string(nFlags) + " " + Pt(point));
    }
    void OnLButtonUp(UINT, CPoint point) { Log("lup " + Pt(point)); }
    void OnRButtonDown(UINT, CPoint point) { Log("rdown " + Pt(point)); }
    void OnRButtonUp(UINT, CPoint point) { Log("rup " + Pt(point)); }
    void OnMouseMove(UINT, CPoint point) { Log("move " + Pt(point)); }
    // The code comes from the low word of wParam and the position from the high word. A window's
    // own scroll bar sends no control handle, so the pointer is then null.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
        Log("hscroll " + std::to_string(nSBCode) + " " + std::to_string(nPos) +
            (pScrollBar ? " bar" : " window"));
    }
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
        Log("vscroll " + std::to_string(nSBCode) + " " + std::to_string(nPos));
    }
    void OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
        Log("setting " + std::to_string(uFlags) + " " + std::string(CStringA(lpszSection)));
    }
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData) {
        Log("device " + std::to_string(nEventType) + " " + std::to_string(dwData));
        return TRUE;
    }
    UINT OnPowerBroadcast(UINT nPowerEvent, LPARAM) {
        Log("power " + std::to_string(nPowerEvent));
        // A refusal differs from the default answer, which shows that the handler's value got
        // through.
        return BROADCAST_QUERY_DENY;
    }
    BOOL OnQueryEndSession() {
        Log("query end");
        // Default processing would answer TRUE here, so FALSE can only come from this handler.
        return FALSE;
    }
    void OnEndSession(BOOL bEnding) { Log("end " + std::to_string(bEnding)); }
    // The colour depth is wParam itself, while width and height are the two words of lParam.
    void OnDisplayChange(UINT nImageDepth, int cxScreen, int cyScreen) {
        Log("display " + std::to_string(nImageDepth) + " " + std::to_string(cxScreen) + "x" +
            std::to_string(cyScreen));
    }
    // Repeat count and flags are the low and high words of lParam.
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
        Log("char " + std::to_string(nChar) + " " + std::to_string(nRepCnt) + " " +
            std::to_string(nFlags));
    }
    // Has no return value of its own; the map entry answers TRUE for it, as the case table
    // expects.
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT) { Log("draw " + std::to_string(nIDCtl)); }
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT) {
        Log("measure " + std::to_string(nIDCtl));
    }
    // An invented handle, compared as a number and never used as a cursor.
    HCURSOR OnQueryDragIcon() {
        Log("drag icon");
        return reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x1234));
    }
    // One handler serves the whole family of colour messages; nCtlColor is the message's distance
    // from WM_CTLCOLORMSGBOX, 3 for a button and 6 for a static. The log shows that both the
    // context and the control arrived as objects, the control by its id.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        Log("ctlcolor " + std::to_string(nCtlColor) + (pDC && pDC->m_hDC ? " dc " : " no dc ") +
            std::to_string(pWnd ? pWnd->GetDlgCtrlID() : -1));
        return reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(0x77));
    }
    BOOL OnHelpInfo(tagHELPINFO*) {
        Log("help");
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCrackWnd, CWnd)
ON_WM_SHOWWINDOW()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_SYSCOMMAND()
ON_WM_NCHITTEST()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SETTINGCHANGE()
ON_WM_DEVICECHANGE()
ON_WM_POWERBROADCAST()
ON_WM_QUERYENDSESSION()
ON_WM_ENDSESSION()
ON_WM_DISPLAYCHANGE()
ON_WM_CHAR()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_QUERYDRAGICON()
ON_WM_HELPINFO()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(WIDTH_SUITE(WndTest), WindowMessageEntriesCrackTheirParameters) {
    CCrackWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, _T("Crack"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // Stands in for a control: its handle serves as the scroll bar in WM_HSCROLL and as the sender
    // of the colour messages, where its id 9 appears in the log.
    CWnd bar;
    ASSERT_TRUE(bar.Create(nullptr, _T(""), 0, CRect(0, 0, 5, 5), &wnd, 9));
    TakeLog();
    // A negative coordinate checks the sign: the low word holds 0xFFFD, which has to be read as -3
    // and not as 65533.
    const LPARAM point = MAKELPARAM(-3, 4);
    const LPARAM barHandle = reinterpret_cast<LPARAM>(bar.m_hWnd);
    const LPARAM section = reinterpret_cast<LPARAM>(_T("intl"));
    DRAWITEMSTRUCT draw{};
    MEASUREITEMSTRUCT measure{};
    HDC dc = GetDC(bar.m_hWnd);
    // Each row gives the raw parameters, the result expected from SendMessage and the line the
    // handler should log. Where the handler returns void, the result is 0, or TRUE for the two
    // owner-draw messages.
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        const char* logged;
    } cases[] = {
        {WM_SHOWWINDOW, TRUE, 0, 0, "show 1 0"},
        {WM_CLOSE, 0, 0, 0, "close"},
        {WM_PAINT, 0, 0, 0, "paint"},
        {WM_SYSCOMMAND, 0xF060, 0, 0, "syscommand 61536"},
        {WM_NCHITTEST, 0, point, 5, "hittest -3,4"},
        {WM_LBUTTONDOWN, 1, point, 0, "ldown 1 -3,4"},
        {WM_LBUTTONUP, 0, point, 0, "lup -3,4"},
        {WM_RBUTTONDOWN, 0, point, 0, "rdown -3,4"},
        {WM_RBUTTONUP, 0, point, 0, "rup -3,4"},
        {WM_MOUSEMOVE, 0, point, 0, "move -3,4"},
        {WM_HSCROLL, MAKEWPARAM(2, 30), barHandle, 0, "hscroll 2 30 bar"},
        {WM_HSCROLL, MAKEWPARAM(1, 0), 0, 0, "hscroll 1 0 window"},
        {WM_VSCROLL, MAKEWPARAM(5, 7), 0, 0, "vscroll 5 7"},
        {WM_SETTINGCHANGE, 0, section, 0, "setting 0 intl"},
        {WM_DEVICECHANGE, 0x8000, 0, TRUE, "device 32768 0"},
        {WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, BROADCAST_QUERY_DENY, "power 0"},
        {WM_QUERYENDSESSION, 0, 0, FALSE, "query end"},
        {WM_ENDSESSION, TRUE, 0, 0, "end 1"},
        {WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768), 0, "display 32 1024x768"},
        {WM_CHAR, 'A', MAKELPARAM(1, 0), 0, "char 65 1 0"},
        {WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&draw), TRUE, "draw 7"},
        {WM_MEASUREITEM, 7, reinterpret_cast<LPARAM>(&measure), TRUE, "measure 7"},
        {WM_QUERYDRAGICON, 0, 0, 0x1234, "drag icon"},
        {WM_HELP, 0, 0, TRUE, "help"},
        {WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), barHandle, 0x77, "ctlcolor 3 dc 9"},
        {WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), barHandle, 0x77, "ctlcolor 6 dc 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_EQ(wnd.SendMessage(c.message, c.wParam, c.lParam), c.result);
        // Exactly one line per message: neither a second handler nor a follow-up message may add
        // to the log.
        EXPECT_EQ(TakeLog(), std::vector<std::string>{c.logged});
    }
    ReleaseDC(bar.m_hWnd, dc);
    EXPECT_TRUE(IsWindow(wnd.m_hWnd));  // its OnClose did not close it
    wnd.DestroyWindow();
}

TEST(WIDTH_SUITE(WndTypes), RectangleArithmetic) {
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    // The left and top edges belong to a rectangle, the right and bottom ones do not, so x = 110
    // is already outside.
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));
    CRect moved = r + CPoint(5, -5);
    EXPECT_EQ(moved, CRect(15, 15, 115, 65));
    EXPECT_EQ(r & CRect(100, 60, 200, 200), CRect(100, 60, 110, 70));
    // Rectangles that do not overlap intersect in an empty one.
    EXPECT_TRUE((r & CRect(200, 200, 300, 300)).IsRectEmpty());
    EXPECT_EQ(r | CRect(0, 0, 5, 5), CRect(0, 0, 110, 70));
    // Every side moves outward, so the width grows by 2 and the height by 4.
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(9, 18, 111, 72));
    // The packed words are read as signed, which keeps -3 negative.
    EXPECT_EQ(CPoint(MAKELPARAM(-3, 4)), CPoint(-3, 4));
}

}  // namespace
