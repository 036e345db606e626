/*
 * Puts message hooks on a real MFC window and checks the order in which they run, what they return
 * and how they come off again. A probe message sent to the window passes the newest hook first,
 * then the older ones, and ends in the window's own procedure. Hooks and window write to one
 * shared log, which the fixture clears before each test, so the log shows the path and the result
 * shows how many hooks were passed. Hooks leave the chain by HookWindow(nullptr), by their
 * destructor or with the window's destruction.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SubclassWnd.h"

namespace {

constexpr UINT kProbe = WM_USER + 7;

std::vector<std::string> g_calls;

// A framework window whose own procedure notes what reaches it.
class ProbeWnd : public CWnd {
public:
    ProbeWnd() {
        CreateEx(0, AfxRegisterWndClass(0), _T("Probe"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                 nullptr);
    }

protected:
    // The probe ends here with 100, and each NamedHook on the way back adds 1, so 102 means that
    // two hooks were passed. The destruction is noted before CWnd handles it, and both kinds of
    // entry go to the same log.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kProbe) {
            g_calls.push_back("window");
            return 100;
        }
        if (msg == WM_NCDESTROY) g_calls.push_back("window destroyed");
        return CWnd::WindowProc(msg, wp, lp);
    }
};

// A hook that notes its name and passes the message on, adding one to the result.
class NamedHook : public CSubclassWnd {
public:
    explicit NamedHook(std::string name) : m_name(std::move(name)) {}
    // The name is noted before Default() hands the message to the next in the chain, which makes
    // the log run from the newest hook inwards. Other messages go through without an entry or a
    // changed result.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg != kProbe) return CSubclassWnd::WindowProc(msg, wp, lp);
        g_calls.push_back(m_name);
        return Default() + 1;
    }

private:
    std::string m_name;
};

// A hook that notes the thread's record of the message being handled.
class RecordingHook : public CSubclassWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kProbe) {
            const MSG* current = AfxGetCurrentMessage();
            // The record is copied while the message is being handled, because the same storage
            // holds the thread's earlier message again afterwards.
            seen = current ? *current : MSG{};
            known = current != nullptr;
        }
        return CSubclassWnd::WindowProc(msg, wp, lp);
    }
    MSG seen{};
    bool known = false;
};

class SubclassWndTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Reading the window procedure from the system shows whether the window is still subclassed,
    // independently of what the hooks report.
    LONG_PTR Procedure() { return ::GetWindowLongPtr(m_wnd.GetSafeHwnd(), GWLP_WNDPROC); }
    LRESULT Probe() { return m_wnd.SendMessage(kProbe, 0, 0); }
    ProbeWnd m_wnd;
};

TEST_F(SubclassWndTest, NewestHookRunsFirstAndUnhookingRestoresTheFirstProcedure) {
    ASSERT_NE(m_wnd.GetSafeHwnd(), nullptr);
    const LONG_PTR original = Procedure();
    NamedHook older("older"), newer("newer");
    EXPECT_TRUE(older.HookWindow(&m_wnd));
    EXPECT_TRUE(newer.HookWindow(&m_wnd));
    EXPECT_TRUE(older.IsHooked());
    EXPECT_NE(Procedure(), original);

    // 100 from the window, plus 1 from older and 1 from newer.
    EXPECT_EQ(Probe(), 102);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"newer", "older", "window"}));

    // The older one leaves from the middle of the chain: the newer keeps working.
    g_calls.clear();
    EXPECT_TRUE(older.HookWindow(nullptr));
    EXPECT_FALSE(older.IsHooked());
    EXPECT_EQ(Probe(), 101);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"newer", "window"}));

    EXPECT_TRUE(newer.HookWindow(nullptr));
    EXPECT_EQ(Procedure(), original);
    g_calls.clear();
    EXPECT_EQ(Probe(), 100);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"window"}));
    m_wnd.DestroyWindow();
}

TEST_F(SubclassWndTest, AHookSeesItsMessageAsTheThreadsCurrentOne) {
    RecordingHook hook;
    hook.HookWindow(&m_wnd);
    MSG* current = AfxGetCurrentMessage();
    ASSERT_NE(current, nullptr);
    // Both the address and a copy of the contents are kept, since the record could be the same one
    // and still hold changed values after the probe.
    const MSG before = *current;
    EXPECT_EQ(m_wnd.SendMessage(kProbe, 12, 34), 100);
    ASSERT_TRUE(hook.known);
    EXPECT_EQ(hook.seen.hwnd, m_wnd.GetSafeHwnd());
    EXPECT_EQ(hook.seen.message, kProbe);
    EXPECT_EQ(hook.seen.wParam, 12u);
    EXPECT_EQ(hook.seen.lParam, 34);
    // The record is the thread's again once the message is handled.
    EXPECT_EQ(AfxGetCurrentMessage(), current);
    EXPECT_EQ(current->hwnd, before.hwnd);
    EXPECT_EQ(current->message, before.message);
    EXPECT_EQ(current->wParam, before.wParam);
    EXPECT_EQ(current->lParam, before.lParam);
    hook.HookWindow(nullptr);
    m_wnd.DestroyWindow();
}

TEST_F(SubclassWndTest, DestroyingTheWindowUnhooksTheWholeChain) {
    NamedHook first("first"), second("second");
    first.HookWindow(&m_wnd);
    second.HookWindow(&m_wnd);
    m_wnd.DestroyWindow();
    EXPECT_FALSE(first.IsHooked());
    EXPECT_FALSE(second.IsHooked());
    // NamedHook notes nothing but the probe, so the single entry proves that WM_NCDESTROY still
    // got through both hooks to the window.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"window destroyed"}));
}

TEST_F(SubclassWndTest, AHookThatGoesLeavesTheChain) {
    const LONG_PTR original = Procedure();
    NamedHook kept("kept");
    kept.HookWindow(&m_wnd);
    {
        NamedHook gone("gone");
        gone.HookWindow(&m_wnd);
    }
    EXPECT_EQ(Probe(), 101);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"kept", "window"}));
    {
        NamedHook last("last");
        last.HookWindow(&m_wnd);
        // Here the older hook goes first and the newer one follows by its destructor at the end of
        // the block. The first procedure must be back after this order as well.
        kept.HookWindow(nullptr);
    }
    EXPECT_EQ(Procedure(), original);
    m_wnd.DestroyWindow();
}

}  // namespace
