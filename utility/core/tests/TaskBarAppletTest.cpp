// Tray-icon applets on the emulated notification area: icons added and removed
// in order, clicks reaching their applet, the menu's commands, the tip bound and
// the loop's result. Built three times: narrow, wide and in the agent's form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskBarApplet.h"
#include "machine/Menus.h"
#include "machine/Prompts.h"
#include "machine/Tray.h"

namespace {

#if defined(APPLET_TEST_AGENT_FORM)
#define APPLET_SUITE(name) name##Agent
constexpr CTaskBarApplet::Form kForm = CTaskBarApplet::Form::Agent;
#elif defined(UNICODE)
#define APPLET_SUITE(name) name##Wide
#else
#define APPLET_SUITE(name) name##Narrow
#endif
#if !defined(APPLET_TEST_AGENT_FORM)
constexpr CTaskBarApplet::Form kForm = CTaskBarApplet::Form::Standard;
#endif

std::vector<std::string> g_events;

// The window that owns the applets' menus.
class MenuOwner {
public:
    MenuOwner() {
        m_wnd.CreateEx(0, AfxRegisterWndClass(0), _T("Menu owner"), WS_OVERLAPPED, 0, 0, 10, 10,
                       nullptr, nullptr);
    }
    ~MenuOwner() { m_wnd.DestroyWindow(); }
    CWnd* Get() { return &m_wnd; }

private:
    CWnd m_wnd;
};

// An applet that records what reaches it; InitInstance runs a test's script,
// posted to the hidden window before the loop starts.
class TestApplet : public CTaskBarApplet {
public:
    TestApplet(CString tip, CWnd* pWnd) : CTaskBarApplet(pWnd, kForm), m_tip(tip) {}

    CString GetTrayTip() override { return m_tip; }
    HICON GetTrayIcon() override { return ::LoadIcon(nullptr, IDI_APPLICATION); }
    CMenu* GetMenu() override {
        CMenu* pMenu = CTaskBarApplet::GetMenu();
        if (m_withHideAll) pMenu->AppendMenu(MF_STRING, 30000, _T("Hide all"));
        return pMenu;
    }
    bool InitInstance(char* cmdLine) override {
        g_events.push_back("init " + std::to_string(GetID()) + " " + (cmdLine ? cmdLine : ""));
        if (m_onInit) m_onInit();
        return m_initResult;
    }
    void HandleMenuCommand(int command) override {
        g_events.push_back("command " + std::to_string(GetID()) + " " + std::to_string(command));
        CTaskBarApplet::HandleMenuCommand(command);
    }
    void OnLeftButtonDown() override {
        Event("left down");
        if (m_onLeftDown) m_onLeftDown();
    }
    void OnLeftDoubleClick() override { Event("left double"); }
    void OnMouseMove() override { Event("move"); }

    void Notify(UINT mouseMessage) {
        ::PostMessage(s_hWnd, s_uNotificationMessageID, GetID(), mouseMessage);
    }
    using CTaskBarApplet::UpdateShellInfo;

    CString m_tip;
    bool m_initResult = true;
    bool m_withHideAll = false;
    std::function<void()> m_onInit;
    std::function<void()> m_onLeftDown;

private:
    void Event(const char* what) {
        g_events.push_back(std::string(what) + " " + std::to_string(GetID()));
    }
};

struct Call {
    DWORD message;
    UINT id;
    bool operator==(const Call&) const = default;
};

std::vector<Call> TrayCallsSoFar() {
    std::vector<Call> calls;
    for (const auto& c : plat::TrayCalls()) calls.push_back({c.message, c.id});
    return calls;
}

// The applets' process-wide state as a program starts with it: no hidden window
// and no class of it registered, no applet counted, identifiers from 0, and an
// empty notification area.
void FreshApplets() {
    if (::IsWindow(CTaskBarApplet::s_hWnd)) {
        ::DestroyWindow(CTaskBarApplet::s_hWnd);
        MSG msg;  // the quit message that the window's end posts
        while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    CTaskBarApplet::s_hWnd = nullptr;
    ::UnregisterClass(
        kForm == CTaskBarApplet::Form::Agent ? _T("CVqTaskBarApplet") : _T("CTaskBarApplet"),
        CTaskBarApplet::s_hInstance);
    CTaskBarApplet::s_nActiveApps = 0;
    TLinkedClass<CTaskBarApplet>::ResetIdentifiers();
    plat::ResetTray();
}

class APPLET_SUITE(TaskBarApplet) : public testing::Test {
protected:
    void SetUp() override {
        FreshApplets();
        g_events.clear();
        plat::ResetMenuScript();
        plat::ResetPrompts();
    }
    void TearDown() override { FreshApplets(); }
    MenuOwner m_owner;
};

class APPLET_SUITE(TaskBarAppletList) : public testing::Test {
protected:
    void SetUp() override { FreshApplets(); }
    void TearDown() override { FreshApplets(); }
};

char g_cmdLine[] = "-x";

TEST_F(APPLET_SUITE(TaskBarApplet), TwoAppletsShowIconsNewestFirstAndCloseOneByOne) {
    TestApplet older(_T("Older"), m_owner.Get()), newer(_T("Newer"), m_owner.Get());
    ASSERT_EQ(older.GetID(), 0u);
    ASSERT_EQ(newer.GetID(), 1u);
    EXPECT_EQ(CTaskBarApplet::s_nActiveApps, 2);
    EXPECT_EQ(older.GetWnd(), m_owner.Get());
    newer.m_onInit = [&] {
        older.Notify(WM_LBUTTONDOWN);
        newer.Notify(WM_LBUTTONDBLCLK);
        older.Notify(WM_MOUSEMOVE);
        // Right clicks show the menu; the script chooses "&Close" each time.
        plat::PushMenuChoice(1);
        plat::PushMenuChoice(1);
        older.Notify(WM_RBUTTONUP);
        newer.Notify(WM_RBUTTONUP);
    };

    EXPECT_EQ(CTaskBarApplet::Run(nullptr, g_cmdLine), 0);

    EXPECT_EQ(g_events,
              (std::vector<std::string>{"init 1 -x", "init 0 -x", "left down 0", "left double 1",
                                        "move 0", "command 0 1", "command 1 1"}));
    // Added newest first; closed by the menu; the loop's end removes the listed
    // icons again (the shell's refusal is ignored).
    EXPECT_EQ(TrayCallsSoFar(), (std::vector<Call>{{NIM_ADD, 1},
                                                   {NIM_ADD, 0},
                                                   {NIM_DELETE, 0},
                                                   {NIM_DELETE, 1},
                                                   {NIM_DELETE, 1},
                                                   {NIM_DELETE, 0}}));
    EXPECT_TRUE(plat::TrayIcons().empty());
    EXPECT_EQ(CTaskBarApplet::s_nActiveApps, 0);

    // The record: the hidden window, the callback message, message/icon/tip.
    auto calls = plat::TrayCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].hwnd, CTaskBarApplet::s_hWnd);
    EXPECT_EQ(calls[0].callbackMessage, CTaskBarApplet::s_uNotificationMessageID);
    EXPECT_EQ(calls[0].flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(calls[0].form, plat::NotifyIconForm::kFirst);
    EXPECT_EQ(calls[0].tip, u"Newer");
    TCHAR className[64] = {};
    ::GetClassName(CTaskBarApplet::s_hWnd, className, 64);
#ifdef APPLET_TEST_AGENT_FORM
    EXPECT_EQ(CString(className), CString(_T("CVqTaskBarApplet")));
#else
    EXPECT_EQ(CString(className), CString(_T("CTaskBarApplet")));
#endif

    // Each menu shown held the default item, owned by the applet's window.
    auto menus = plat::MenuRecords();
    ASSERT_EQ(menus.size(), 2u);
    ASSERT_EQ(menus[0].items.size(), 1u);
    EXPECT_EQ(menus[0].items[0].text, u"&Close");
    EXPECT_EQ(menus[0].items[0].id, 1u);
    EXPECT_EQ(menus[0].owner, m_owner.Get()->m_hWnd);
    EXPECT_TRUE(menus[0].flags & TPM_RETURNCMD);
    EXPECT_EQ(plat::MenuCount(), 0u);
}

TEST_F(APPLET_SUITE(TaskBarApplet), MenuCommand30000) {
    TestApplet first(_T("One"), m_owner.Get()), second(_T("Two"), m_owner.Get());
    first.m_withHideAll = true;
    second.m_onInit = [&] {
        plat::PushMenuChoice(30000);
        first.Notify(WM_RBUTTONUP);
        // Ends the loop from outside: the hidden window's destruction quits.
        ::PostMessage(CTaskBarApplet::s_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(CTaskBarApplet::Run(nullptr, g_cmdLine), 0);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back(), "command 0 30000");
    // Nothing was closed.
    EXPECT_EQ(CTaskBarApplet::s_nActiveApps, 2);
    auto calls = TrayCallsSoFar();
#ifdef APPLET_TEST_AGENT_FORM
    // The agent's form knows no 30000: the icons stay until the loop ends.
    EXPECT_EQ(calls,
              (std::vector<Call>{{NIM_ADD, 1}, {NIM_ADD, 0}, {NIM_DELETE, 1}, {NIM_DELETE, 0}}));
#else
    // Every icon goes at once; the loop ends later and removes them again.
    EXPECT_EQ(calls, (std::vector<Call>{{NIM_ADD, 1},
                                        {NIM_ADD, 0},
                                        {NIM_DELETE, 1},
                                        {NIM_DELETE, 0},
                                        {NIM_DELETE, 1},
                                        {NIM_DELETE, 0}}));
#endif
    EXPECT_EQ(plat::MenuCount(), 0u);
}

TEST_F(APPLET_SUITE(TaskBarApplet), TipsAndUpdatesWhileTheIconIsShown) {
    TestApplet applet(_T("First"), m_owner.Get());
    // Not shown yet: the shell refuses the change.
    EXPECT_FALSE(applet.UpdateShellInfo());
    applet.m_onLeftDown = [&] {
        struct Case {
            int length;
            bool shown;
        };
        for (Case c :
             {Case{0, true}, Case{1, true}, Case{63, true}, Case{64, false}, Case{200, false}}) {
            applet.m_tip = CString(_T('t'), c.length);
            EXPECT_TRUE(applet.UpdateShellInfo()) << c.length;
            std::u16string expected = c.shown ? std::u16string(static_cast<size_t>(c.length), u't')
                                              : std::u16string(u"Error: Tip too long!");
            EXPECT_EQ(plat::TrayCalls().back().message, static_cast<DWORD>(NIM_MODIFY));
            EXPECT_EQ(plat::TrayCalls().back().tip, expected) << c.length;
            ASSERT_EQ(plat::TrayIcons().size(), 1u);
            EXPECT_EQ(plat::TrayIcons()[0].tip, expected) << c.length;
        }
        ::PostQuitMessage(0);
    };
    applet.m_onInit = [&] { applet.Notify(WM_LBUTTONDOWN); };
    EXPECT_EQ(CTaskBarApplet::Run(nullptr, g_cmdLine), 0);
    EXPECT_EQ(plat::TrayCalls().front().tip, u"First");
    EXPECT_FALSE(applet.UpdateShellInfo());
}

TEST_F(APPLET_SUITE(TaskBarApplet), UnknownNotificationsAndStaleIds) {
    TestApplet applet(_T("Tip"), m_owner.Get());
    applet.m_onInit = [&] {
        applet.Notify(WM_MBUTTONDOWN);
        // An icon id no applet bears is ignored.
        ::PostMessage(CTaskBarApplet::s_hWnd, CTaskBarApplet::s_uNotificationMessageID, 99,
                      WM_LBUTTONDOWN);
        applet.Notify(WM_LBUTTONDOWN);
        ::PostQuitMessage(3);
    };
    EXPECT_EQ(CTaskBarApplet::Run(nullptr, g_cmdLine), 3);
    auto prompts = plat::PromptRecords();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, u"Unknown Message");
    EXPECT_EQ(prompts[0].caption, u"Odd");
    EXPECT_EQ(prompts[0].owner, CTaskBarApplet::s_hWnd);
    EXPECT_TRUE(prompts[0].style & MB_ICONINFORMATION);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init 0 -x", "left down 0"}));
}

TEST_F(APPLET_SUITE(TaskBarApplet), MessagesBehindTheQuitMessage) {
    TestApplet applet(_T("Tip"), m_owner.Get());
    applet.m_onInit = [&] {
        // A quit message in the queue itself, ahead of a notification.
        ::PostThreadMessage(::GetCurrentThreadId(), WM_QUIT, 4, 0);
        applet.Notify(WM_LBUTTONDOWN);
    };
    EXPECT_EQ(CTaskBarApplet::Run(nullptr, g_cmdLine), 4);
#ifdef APPLET_TEST_AGENT_FORM
    EXPECT_EQ(g_events, (std::vector<std::string>{"init 0 -x"}));
#else
    EXPECT_EQ(g_events, (std::vector<std::string>{"init 0 -x", "left down 0"}));
#endif
}

TEST_F(APPLET_SUITE(TaskBarApplet), FailedInitialisationShowsNoIcon) {
    TestApplet first(_T("One"), m_owner.Get()), second(_T("Two"), m_owner.Get());
    second.m_initResult = false;
    EXPECT_EQ(CTaskBarApplet::Run(nullptr, g_cmdLine), 1);
    // The walk stopped at the newer applet's refusal.
    EXPECT_EQ(g_events, (std::vector<std::string>{"init 1 -x"}));
    EXPECT_TRUE(plat::TrayCalls().empty());
    // The class stays registered: a second Run in the process fails at once.
    second.m_initResult = true;
    EXPECT_EQ(CTaskBarApplet::Run(nullptr, g_cmdLine), 1);
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(APPLET_SUITE(TaskBarAppletList), AppletsLeaveTheListInAnyOrder) {
    using List = TLinkedClass<CTaskBarApplet>;
    struct Plain : CTaskBarApplet {
        Plain() : CTaskBarApplet(nullptr, kForm) {}
        CString GetTrayTip() override { return CString(); }
        HICON GetTrayIcon() override { return nullptr; }
    };
    EXPECT_THROW(CTaskBarApplet::Run(nullptr, g_cmdLine),
                 TLinkedClassIterator<CTaskBarApplet>::NullIterator);
    auto* a = new Plain;
    auto* b = new Plain;
    auto* c = new Plain;
    DWORD ids[] = {a->GetID(), b->GetID(), c->GetID()};
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(List::FindByID(ids[1]), b);
    delete b;  // from the middle
    EXPECT_THROW(List::FindByID(ids[1]), List::BadIndex);
    EXPECT_EQ(List::FindByID(ids[0]), a);
    EXPECT_EQ(List::FindByID(ids[2]), c);
    delete c;  // the head
    delete a;  // the last
    EXPECT_TRUE(TLinkedClassIterator<CTaskBarApplet>().AtEnd());
    auto* d = new Plain;  // identifiers are never reused
    EXPECT_EQ(d->GetID(), ids[2] + 1);
    // The tests' reset starts them from 0 again, only once no applet is left.
    List::ResetIdentifiers();
    auto* e = new Plain;
    EXPECT_EQ(e->GetID(), ids[2] + 2);
    delete d;
    delete e;
    List::ResetIdentifiers();
    Plain first;
    EXPECT_EQ(first.GetID(), 0u);
}

}  // namespace
