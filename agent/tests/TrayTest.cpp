// The agent's tray icon and monitor window in one process: the icon and tip as the
// printer list changes, the scripted tray menu and its commands, and the answers
// to a suspend query per system.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Device.h"
#include "DialogMonitor.h"
#include "OSVersionInfo.h"
#include "PrinterListFixture.h"
#include "Registry.h"
#include "VqAgentApp.h"
#include "VqAgentDlg.h"
#include "VqTaskBarApplet.h"
#include "machine/Menus.h"
#include "machine/Prompts.h"
#include "machine/Root.h"
#include "machine/Tray.h"

// Puts a monitor window and its tray applet against a scripted tray, menu and prompt layer. The
// fixture gives the state the tests share (applet count, tray, menu script, the two open options,
// status period) known values before a test, and clears up after it. The menu test runs inside the
// applet's own message loop: a step scripts a menu choice and clicks, and the step after it checks
// the result. The other tests call the monitor or applet directly, with no loop running.
extern CVqAgentApp theApp;

namespace {

// Runs one step each time its message arrives, then posts the message again, so
// that each step follows whatever the previous one posted (tray clicks, updates).
class CStepWnd : public CWnd {
public:
    std::vector<std::function<void()>> m_steps;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The timer is armed after the last step. Quit code 2 differs from the 0 the test expects
        // from Run, so a hang becomes a failure.
        if (message == WM_TIMER) {
            ::PostQuitMessage(2);  // a guard: the agent did not end after the last step
            return 0;
        }
        if (message != WM_APP) return CWnd::WindowProc(message, wParam, lParam);
        if (m_next < m_steps.size()) {
            // The index moves on before the call. A failed ASSERT leaves just its own lambda, so
            // the steps after it still run.
            m_steps[m_next++]();
            if (m_next < m_steps.size())
                PostMessage(WM_APP);
            else
                SetTimer(1, 30000, nullptr);
        }
        return 0;
    }

private:
    size_t m_next = 0;
};

class AgentTray : public agent_test::PrinterList {
protected:
    void SetUp() override {
        PrinterList::SetUp();
        // No periodic status reads: a test that needs a fresh state calls PollStatus itself.
        CDevice::s_dwStatusPeriod = INFINITE;
        // The applets of the tests before are gone, closed or not: none is counted.
        CTaskBarApplet::s_nActiveApps = 0;
        plat::ResetTray();
        plat::ResetMenuScript();
        // Both options start on, so the first choice of 104 or 105 must switch its option off.
        theApp.SetOpenOnError(TRUE);
        theApp.SetOpenWhenPrinting(TRUE);
    }
    void TearDown() override {
        CDevice::s_dwStatusPeriod = 250;
        PrinterList::TearDown();
        // Settings written under the agent's key must not reach the next test.
        RegDeleteKeyA(HKEY_CURRENT_USER, CRegistry::s_szAgentKey);
    }

    // The agent's printer list: its status windows, nothing of the LAN.
    static CDeviceControlParts AgentParts() {
        CDeviceControlParts parts;
        parts.makeStatusWindow = &CVqAgentDlg::Make;
        return parts;
    }

    // Finds the one icon expected. With none the text is "icons: 0", which fails the search for an
    // icon number and shows the count in the failure output.
    static std::string Icon() {
        auto icons = plat::TrayIcons();
        return icons.size() == 1 ? icons[0].iconText : "icons: " + std::to_string(icons.size());
    }
    static std::u16string Tip() {
        auto icons = plat::TrayIcons();
        return icons.size() == 1 ? icons[0].tip : u"?";
    }
    // The menu choice has to be pushed before the click. What the click did is checked in the next
    // step, once its message has been handled.
    static void RightClick() { plat::RaiseTrayClickAt(0, WM_RBUTTONUP); }
    // Without any menu shown this is an empty list, so a comparison fails instead of reading past
    // the records.
    static std::vector<plat::MenuItemSeen> LastMenuItems() {
        auto records = plat::MenuRecords();
        return records.empty() ? std::vector<plat::MenuItemSeen>{} : records.back().items;
    }
    static std::vector<UINT> Commands(const std::vector<plat::MenuItemSeen>& items) {
        std::vector<UINT> out;
        for (const auto& item : items) out.push_back(item.id);
        return out;
    }
    // An id that is not in the menu gives a value-initialised item, not an error.
    static plat::MenuItemSeen Item(const std::vector<plat::MenuItemSeen>& items, UINT id) {
        for (const auto& item : items)
            if (item.id == id) return item;
        return {};
    }
};

TEST_F(AgentTray, IconTipAndMenuFollowThePrinters) {
    AddUsbPrinter(u"Alpha", u"USB001", u"Tessaro Alpha");
    emu::PhotoPrinter* printer = StartUsbPrinter("USB001");

    CDialogMonitor monitor(AgentParts());
    ASSERT_TRUE(monitor.Create(141, nullptr));
    CVqTaskBarApplet applet(&monitor, CAgentIdentity());
    CStepWnd steps;
    ASSERT_TRUE(steps.CreateEx(0, nullptr, "Steps", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Posted, not sent, so it waits until Run pumps messages. It is queued ahead of the first
    // WM_APP, so the monitor knows the applet before the first step looks at the icon.
    monitor.PostMessage(WM_USER + 1, reinterpret_cast<WPARAM>(&applet), 0);

    steps.m_steps = {
        [&] {
            // A printer, none connected.
            EXPECT_NE(Icon().find("134"), std::string::npos) << Icon();
            EXPECT_EQ(Tip(), u"Tessaro Status Monitor");
            ASSERT_EQ(printer->PlugIntoDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
            // 0x0007 is DBT_DEVNODES_CHANGED. SendMessage returns after the window has handled it,
            // so the icon can be checked at once: 134 with no printer connected, 131 now.
            monitor.SendMessage(WM_DEVICECHANGE, 0x0007, 0);
            EXPECT_NE(Icon().find("131"), std::string::npos) << Icon();
            plat::PushMenuChoice(104);
            RightClick();
        },
        [&] {
            EXPECT_FALSE(theApp.GetOpenOnError());
            // The owner-drawn items, as the popup showed them.
            const auto items = LastMenuItems();
            EXPECT_EQ(Commands(items), (std::vector<UINT>{103, 0, 1106, 0, 104, 105, 0, 106, 107}));
            // The record shows the menu as it opened, before the choice took effect: 104 is still
            // checked here although the option is already off. The next menu opens with the option
            // off and shows 104 unchecked, while its choice turns the option on again.
            EXPECT_TRUE(Item(items, 104).state & MFS_CHECKED);
            EXPECT_TRUE(Item(items, 106).isDefault);
            plat::PushMenuChoice(104);
            RightClick();
        },
        [&] {
            // Toggled twice: as it was, and nothing written yet.
            EXPECT_TRUE(theApp.GetOpenOnError());
            EXPECT_FALSE(Item(LastMenuItems(), 104).state & MFS_CHECKED);
            DWORD value = 0;
            EXPECT_NE(CRegistry::GetDWORDKey(HKEY_CURRENT_USER, CRegistry::s_szAgentKey,
                                             "OpenOnError", &value),
                      0u);
            plat::PushMenuChoice(105);
            RightClick();
        },
        [&] {
            EXPECT_FALSE(theApp.GetOpenWhenPrinting());
            // Undoes the toggle that 105 has just made, so the later steps run with the option on.
            theApp.SetOpenWhenPrinting(TRUE);
            plat::PushMenuChoice(1106);  // the first printer
            RightClick();
        },
        [&] {
            CDeviceControl* control = nullptr;
            ASSERT_TRUE(monitor.m_printers.m_map.Lookup("Alpha", control));
            EXPECT_TRUE(control->GetStatusWindow()->IsWindowVisible());
            // Hidden again so that the visible window in the next step can come only from the
            // double click.
            control->GetStatusWindow()->ShowWindow(SW_HIDE);
            plat::RaiseTrayClickAt(0, WM_LBUTTONDBLCLK);  // every status window
        },
        [&] {
            CDeviceControl* control = nullptr;
            ASSERT_TRUE(monitor.m_printers.m_map.Lookup("Alpha", control));
            EXPECT_TRUE(control->GetStatusWindow()->IsWindowVisible());
            // Ends the agent: Run must return 0 before the 30-second guard fires.
            plat::PushMenuChoice(107);
            RightClick();
        },
    };
    steps.PostMessage(WM_APP);
    char empty[] = "";
    EXPECT_EQ(CTaskBarApplet::Run(AfxGetInstanceHandle(), empty), 0);
    // The exit command itself has to empty the printer map and remove the icon; CloseMonitor comes
    // after these checks.
    EXPECT_TRUE(monitor.m_printers.m_map.IsEmpty());
    EXPECT_TRUE(plat::TrayIcons().empty());
    monitor.CloseMonitor();
    steps.DestroyWindow();
}

TEST_F(AgentTray, UnknownStateChangesNothing) {
    CDialogMonitor monitor(AgentParts());
    ASSERT_TRUE(monitor.Create(141, nullptr));
    CVqTaskBarApplet applet(&monitor, CAgentIdentity());
    // Before any SetState the applet has icon 131 and an empty tip.
    EXPECT_EQ(applet.GetIconID(), 131u);
    EXPECT_EQ(applet.GetTrayTip(), "");
    applet.SetState(3);
    EXPECT_EQ(applet.GetIconID(), 132u);
    // State 9 has no icon of its own, so 132 from state 3 stays. State 2 afterwards still takes
    // effect.
    applet.SetState(9);
    EXPECT_EQ(applet.GetIconID(), 132u);
    applet.SetState(2);
    EXPECT_EQ(applet.GetIconID(), 134u);
    EXPECT_EQ(applet.GetTrayTip(), "Tessaro Status Monitor");
    monitor.CloseMonitor();
}

TEST_F(AgentTray, RestartIsOfferedAtMostThreeTimes) {
    CDialogMonitor monitor(AgentParts());
    // Five requests go past the limit of three: the last two show no prompt and leave the stored
    // count at 3.
    for (int i = 0; i < 5; ++i) {
        plat::PushPromptAnswer(IDNO);
        monitor.OnRebootRequired();
    }
    auto prompts = plat::PromptRecords();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_NE(prompts[0].text.find(u"We need to restart the system."), std::u16string::npos);
    EXPECT_EQ(prompts[0].style & MB_YESNO, static_cast<UINT>(MB_YESNO));
    DWORD count = 0;
    CRegistry::GetHowManyReboots(&count);
    EXPECT_EQ(count, 3u);
    plat::ResetPrompts();
}

TEST_F(AgentTray, SuspendIsRefusedWhilePrintingOnlyBeforeXP) {
    AddUsbPrinter(u"Alpha", u"USB001", u"Tessaro Alpha");
    emu::PhotoPrinter* printer = StartUsbPrinter("USB001");
    ASSERT_EQ(printer->PlugIntoDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
    CDialogMonitor monitor(AgentParts());
    ASSERT_TRUE(monitor.Create(141, nullptr));
    // Sent without an applet, this still fills the printer list, which the lookup below relies on.
    monitor.SendMessage(WM_USER + 1, 0, 0);
    CDeviceControl* control = nullptr;
    ASSERT_TRUE(monitor.m_printers.m_map.Lookup("Alpha", control));
    printer->SetStateOverride(3);
    // The periodic reads are off, so the override reaches the control through this poll.
    control->GetDevice()->PollStatus();
    ASSERT_TRUE(control->IsPrinting());

    struct {
        const char* version;
        LRESULT answer;
    } cases[] = {{"xpsp2", TRUE}, {"2000", BROADCAST_QUERY_DENY}, {"98", BROADCAST_QUERY_DENY}};
    for (const auto& c : cases) {
        plat::SetSetting("version", c.version);
        // The version information must be reset after the setting changes, or the monitor could
        // answer for the previous system.
        ResetOSVersionInfo();
        EXPECT_EQ(monitor.SendMessage(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), c.answer)
            << c.version;
        // The suspend notice itself is answered TRUE on every system in the table, even where the
        // query was denied.
        EXPECT_EQ(monitor.SendMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0), TRUE);
    }
    printer->SetStateOverride(std::nullopt);
    control->GetDevice()->PollStatus();
    // The version is still "98", which denied the query above, so TRUE here comes from the printer
    // no longer printing.
    EXPECT_EQ(monitor.SendMessage(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
    plat::SetSetting("version", "xpsp2");
    ResetOSVersionInfo();
    monitor.RemoveAllPrinters();
    monitor.CloseMonitor();
}

}  // namespace
