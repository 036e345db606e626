// The printer list over a changing spooler and device tree: printers of the family
// come and go, USB links appear and vanish, a LAN address becomes known; the
// status windows cascade; the power-suspend query.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DefDevice.h"
#include "Device.h"
#include "Devices.h"
#include "PrinterListFixture.h"
#include "Printers.h"
#include "machine/Windows.h"

namespace agent_test {
namespace {

using Messages = std::vector<UINT>;

// The list keeps ownership: a pointer from here is stale once a synchronisation has dropped that
// printer, so look it up again afterwards.
CDeviceControl* Find(CPrinters& printers, const char* name) {
    CDeviceControl* control = nullptr;
    return printers.m_map.Lookup(name, control) ? control : nullptr;
}

std::vector<std::string> Names(const CStringList& list) {
    // GetNext returns the current element and moves pos on, which becomes null after the last one
    // and ends the loop. An empty list gives an empty vector.
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.emplace_back(list.GetNext(pos));
    return out;
}

std::string LanPortKey(const char* port) {
    return std::string(
               "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane TCP/IP "
               "Monitor\\Ports\\") +
           port;
}

// A missing key counts as done, since the port then has no address anyway.
void ClearLanAddress(const char* port) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, LanPortKey(port).c_str(), 0, KEY_ALL_ACCESS, &hKey) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueA(hKey, "IPAddress");
    RegCloseKey(hKey);
}

void SetLanAddress(const char* port, const char* address) {
    std::string key = LanPortKey(port);
    HKEY hKey = nullptr;
    // Opens the key if it exists and creates it otherwise, so the port need not have a key yet.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(hKey, "IPAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(address),
                   static_cast<DWORD>(strlen(address) + 1));
    RegCloseKey(hKey);
}

TEST_F(PrinterList, NamesAreTheFamilysDriversExactlyInSpoolerOrder) {
    AddPortOf(u"DOT4_001", plat::spool::kUsbMonitor);
    // Four of the seven should pass. B's driver is not one of the family's, C differs only in case
    // and F only by a trailing space, so the match has to be exact in both respects.
    struct {
        const char16_t* name;
        const char16_t* driver;
    } printers[] = {{u"A", u"Tessaro Alpha"}, {u"B", u"Tessaro Photo Driver"},
                    {u"C", u"tessaro beta"},  {u"D", u"Tessaro Gamma WiFi"},
                    {u"E", u"Tessaro Gamma"}, {u"F", u"Tessaro Gamma WiFi "},
                    {u"G", u"Tessaro Beta"}};
    for (const auto& p : printers) {
        AddDriver(p.driver);
        AddPrinter(p.name, u"DOT4_001", p.driver);
    }

    CStringList names;
    // Must be gone afterwards: GetPrinterNames replaces the list's content instead of adding to
    // it.
    names.AddTail("left over");
    ASSERT_EQ(CPrinters::GetPrinterNames(names), static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<std::string> got = Names(names);
    std::sort(got.begin(), got.end());  // the spooler's order is its own
    EXPECT_EQ(got, (std::vector<std::string>{"A", "D", "E", "G"}));
}

TEST_F(PrinterList, SynchroniseFollowsSpoolerAndLinks) {
    // Started but not plugged in, so Alpha has a USB port while the device tree offers no link for
    // it yet.
    emu::PhotoPrinter* usb = StartUsbPrinter("USB001");
    AddUsbPrinter(u"Alpha", u"USB001", u"Tessaro Alpha");
    AddPortOf(u"IP_10.0.0.7", kLanMonitor);
    // An address left in the registry would connect Gamma at the first synchronisation and spoil
    // the change tested further down.
    ClearLanAddress("IP_10.0.0.7");
    AddPrinter(u"Gamma", u"IP_10.0.0.7", u"Tessaro Gamma");
    AddPortOf(u"DOT4_001", plat::spool::kUsbMonitor);
    AddPrinter(u"Beta", u"DOT4_001", u"Tessaro Beta");
    // Installed at the spooler but with a driver outside the family, which is why four printers
    // make three controls.
    AddPrinter(u"Other", u"DOT4_001", u"Tessaro Photo Driver");

    CPrinters printers(RecordingParts());
    CDevices devices;
    // The devices are brought up to date first, because the printers take their USB links from
    // that list.
    devices.Synchronise();
    printers.Synchronise(devices);
    ASSERT_EQ(printers.m_map.GetCount(), 3);
    CDeviceControl* alpha = Find(printers, "Alpha");
    CDeviceControl* gamma = Find(printers, "Gamma");
    CDeviceControl* beta = Find(printers, "Beta");
    ASSERT_TRUE(alpha && gamma && beta);
    EXPECT_EQ(alpha->GetPortType(), static_cast<DWORD>(CDeviceControl::PORT_USB));
    EXPECT_EQ(gamma->GetPortType(), static_cast<DWORD>(CDeviceControl::PORT_LAN));
    EXPECT_EQ(beta->GetPortType(), static_cast<DWORD>(CDeviceControl::PORT_NONE));
    EXPECT_FALSE(alpha->IsConnected());
    EXPECT_FALSE(gamma->IsConnected());
    EXPECT_TRUE(gamma->GetDevice()->GetLink().IsEmpty());
    EXPECT_TRUE(beta->IsConnected());  // the default device's link is its port
    EXPECT_STREQ(beta->GetDevice()->GetLink(), "DOT4_001");
    EXPECT_STREQ(alpha->GetPortName(), "USB001");
    // Empties the three windows, so the next reads show only what the second synchronisation
    // causes.
    for (CDeviceControl* c : {alpha, gamma, beta}) TakeMessages(c);

    // The USB printer is plugged in and the LAN port learns its address.
    plat::PluggedUsbPrinter plugged;
    ASSERT_EQ(usb->PlugIntoDeviceTree(&plugged), static_cast<DWORD>(ERROR_SUCCESS));
    SetLanAddress("IP_10.0.0.7", "10.0.0.7");
    devices.Synchronise();
    printers.Synchronise(devices);
    EXPECT_TRUE(alpha->IsConnected());
    EXPECT_STREQ(alpha->GetDevice()->GetLink(), plugged.interfacePath.c_str());
    Messages alphaMessages = TakeMessages(alpha);
    // For Alpha only the last two messages are compared, whatever came before them. The size check
    // keeps end() - 2 inside the vector.
    ASSERT_GE(alphaMessages.size(), 2u);
    EXPECT_EQ(Messages(alphaMessages.end() - 2, alphaMessages.end()), (Messages{22, 28}));
    EXPECT_TRUE(gamma->IsConnected());
    // The registry holds only the address; the link adds port 9100 to it.
    EXPECT_STREQ(gamma->GetDevice()->GetLink(), "10.0.0.7:9100");
    EXPECT_EQ(TakeMessages(gamma), (Messages{22, 28}));
    // Beta's link did not change, so the other two connecting must not reach its window.
    EXPECT_EQ(TakeMessages(beta), Messages{});

    // Nothing changed: nothing is reported.
    devices.Synchronise();
    printers.Synchronise(devices);
    EXPECT_EQ(TakeMessages(gamma), Messages{});
    // The same pointer shows that the control was kept, not made anew under the same name.
    EXPECT_EQ(Find(printers, "Alpha"), alpha);

    // Unplugged: the control disconnects its device and keeps it.
    ASSERT_EQ(usb->UnplugFromDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
    devices.Synchronise();
    printers.Synchronise(devices);
    EXPECT_FALSE(alpha->IsConnected());
    // Leaving mirrors arriving: 29 comes before 22 here, where connecting gave 22 before 28.
    EXPECT_EQ(TakeMessages(alpha), (Messages{29, 22}));

    // Removed at the spooler: the control goes with its window.
    int windows = CRecordingWnd::s_living;
    RemovePrinter(u"Alpha");
    // The devices are not refreshed here: the spooler's list alone decides that a printer goes.
    printers.Synchronise(devices);
    EXPECT_EQ(Find(printers, "Alpha"), nullptr);
    EXPECT_EQ(printers.m_map.GetCount(), 2);
    EXPECT_EQ(CRecordingWnd::s_living, windows - 1);

    // Added again: a new control.
    AddUsbPrinter(u"Alpha", u"USB001", u"Tessaro Alpha");
    printers.Synchronise(devices);
    ASSERT_NE(Find(printers, "Alpha"), nullptr);
    // The printer is still unplugged, so the new control starts without a link. alpha is stale by
    // now, hence the lookups by name.
    EXPECT_FALSE(Find(printers, "Alpha")->IsConnected());
}

TEST_F(PrinterList, ShowStatusWindowsCascadesTowardsTheWorkAreasMiddle) {
    RECT work = {0, 0, 1000, 800};
    // Puts the middle at 500, 400, which the expected positions below rely on.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, 0));
    AddPortOf(u"DOT4_001", plat::spool::kUsbMonitor);
    for (const char16_t* name : {u"One", u"Two", u"Three"})
        AddPrinter(name, u"DOT4_001", u"Tessaro Alpha");

    // Each window is placed from the one before it, so a cascade that passes the
    // middle turns back.
    struct Case {
        POINT origin;
        // The step is 20 on each axis. From 100 it goes up to 120 and 140, from 900 down to 880
        // and 860. From exactly 500 it still goes up, to 520; that is past the middle, so the
        // third window comes back to 500.
        LONG x[3], y[3];
    } cases[] = {
        {{100, 100}, {100, 120, 140}, {100, 120, 140}},
        {{900, 700}, {900, 880, 860}, {700, 680, 660}},
        {{500, 400}, {500, 520, 500}, {400, 420, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin.x);
        // Has to precede the synchronisation below, which creates the windows at this origin.
        CRecordingWnd::s_origin = c.origin;
        CPrinters printers(RecordingParts());
        CDevices devices;
        // The device list stays empty: these printers sit on a DOT4 port, whose default device
        // takes the port itself as its link.
        printers.Synchronise(devices);
        ASSERT_EQ(printers.m_map.GetCount(), 3);

        // A null name shows every window and cascades them, unlike the calls by name further down.
        printers.ShowStatusWindows(nullptr);
        POSITION pos = printers.m_map.GetStartPosition();
        // i counts in the map's own order, which need not be One, Two, Three, so the expected
        // positions belong to places in the walk and not to names. The count checked above keeps i
        // within 0 to 2.
        for (int i = 0; pos; ++i) {
            CString name;
            CDeviceControl* control = nullptr;
            printers.m_map.GetNextAssoc(pos, name, control);
            POINT at{};
            control->GetWindowPosition(&at);
            EXPECT_EQ(at.x, c.x[i]) << name;
            EXPECT_EQ(at.y, c.y[i]) << name;
            HWND hwnd = control->GetStatusWindow()->GetSafeHwnd();
            EXPECT_TRUE(IsWindowVisible(hwnd));
            // The windows have to come up without being made topmost.
            EXPECT_FALSE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        }
    }

    // By name (case-sensitive): only that window, where it stands.
    CRecordingWnd::s_origin = {300, 300};
    CPrinters printers(RecordingParts());
    CDevices devices;
    printers.Synchronise(devices);
    printers.ShowStatusWindows("two");
    printers.ShowStatusWindows("Two");
    for (const char* name : {"One", "Two", "Three"}) {
        CDeviceControl* control = Find(printers, name);
        ASSERT_NE(control, nullptr);
        // IsWindowVisible promises only a nonzero value, so it is turned into a bool before the
        // comparison. One and Three have windows too, but these must stay hidden.
        EXPECT_EQ(IsWindowVisible(control->GetStatusWindow()->GetSafeHwnd()) != FALSE,
                  std::string(name) == "Two")
            << name;
        POINT at{};
        control->GetWindowPosition(&at);
        // Showing by name takes no cascade step: all three windows remain at the x they were
        // created with.
        EXPECT_EQ(at.x, 300);
    }
}

// A failed attempt must leave no entry in the map. A null or half-made one would make the name
// look known, and the next synchronisation would pass it over.
TEST_F(PrinterList, APrinterWhoseControlCannotBeMadeIsTriedAgain) {
    AddPortOf(u"IP_10.0.0.8", kLanMonitor);
    AddPrinter(u"Gamma", u"IP_10.0.0.8", u"Tessaro Gamma");
    // The LAN device cannot be made at the first synchronisation, and can at the next.
    bool failing = true;
    CDeviceControlParts parts = RecordingParts();
    // Captures failing by reference, so the change further down also reaches the copy of the parts
    // that the list uses. The flag is declared before the list and so outlives it.
    parts.makeLanDevice = [&failing](CDeviceControl* control, LPCSTR printer, LPCSTR port,
                                     LPCSTR link) -> std::unique_ptr<CDevice> {
        if (failing) return nullptr;
        // A default device is enough here, as the test asks only whether a control gets made.
        return std::make_unique<CDefDevice>(control, printer, port, link);
    };
    CPrinters printers(parts);
    CDevices devices;
    printers.Synchronise(devices);
    EXPECT_EQ(printers.m_map.GetCount(), 0);
    failing = false;
    printers.Synchronise(devices);
    EXPECT_NE(Find(printers, "Gamma"), nullptr);
}

// The monitor window's answer to the power query, as the agent's monitor window
// gives it.
class CPowerWnd : public CWnd {
public:
    // Keeps a reference, so the list must outlive the window; the test declares the list first for
    // that.
    explicit CPowerWnd(CPrinters& printers) : m_printers(printers) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // TRUE lets the suspend go on and BROADCAST_QUERY_DENY refuses it. Other power events take
        // the base class's path.
        if (message == WM_POWERBROADCAST && wParam == PBT_APMQUERYSUSPEND)
            return m_printers.OnQuerySuspend() ? TRUE : BROADCAST_QUERY_DENY;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CPrinters& m_printers;
};

TEST_F(PrinterList, SuspendIsRefusedWhilePrinting) {
    CPrinters printers(RecordingParts());
    EXPECT_TRUE(printers.OnQuerySuspend());  // no printers

    emu::PhotoPrinter* usb = StartUsbPrinter("USB002");
    // Set before the printer is plugged in and synchronised, so that the control finds it printing
    // as soon as it connects.
    usb->SetStateOverride(3);
    ASSERT_EQ(usb->PlugIntoDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
    AddUsbPrinter(u"Printing", u"USB002", u"Tessaro Alpha");
    AddPortOf(u"DOT4_001", plat::spool::kUsbMonitor);
    // A second printer that is not printing: one busy printer among several must be enough to
    // refuse.
    AddPrinter(u"Idle", u"DOT4_001", u"Tessaro Beta");
    CDevices devices;
    devices.Synchronise();
    printers.Synchronise(devices);
    CDeviceControl* printing = Find(printers, "Printing");
    ASSERT_NE(printing, nullptr);
    ASSERT_TRUE(printing->IsConnected());

    CPowerWnd monitor(printers);
    ASSERT_TRUE(monitor.CreateEx(0, nullptr, "Monitor", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    // Sends the query as a broadcast and returns true when it was refused, the opposite sense of
    // OnQuerySuspend.
    auto query = [] {
        return plat::BroadcastDenied(WM_POWERBROADCAST,
                                     plat::Broadcast(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0));
    };
    EXPECT_TRUE(printing->IsPrinting());
    EXPECT_TRUE(query());

    // The printer finishes; its status thread reports the end of printing.
    usb->SetStateOverride(std::nullopt);
    auto* window = dynamic_cast<CRecordingWnd*>(printing->GetStatusWindow());
    ASSERT_NE(window, nullptr);
    bool ended = false;
    // Waits at most 400 times 50 ms, about 20 seconds, and stops as soon as the end of printing is
    // seen.
    for (int i = 0; i < 400 && !ended; ++i) {
        // With no handles given, the wait ends on a message or after 50 ms. TakeMessages then
        // pumps the queue, without which the posted message would not reach the window.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Messages got = window->TakeMessages();
        // 27 is the end-of-printing message, as in the status poll's tests. Others that arrive
        // meanwhile are discarded.
        ended = std::find(got.begin(), got.end(), 27u) != got.end();
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(printers.OnQuerySuspend());
    // False means not refused, so this agrees with the TRUE from the direct call above.
    EXPECT_FALSE(query());
    // Destroyed explicitly while the window object and the list it refers to are both still whole.
    monitor.DestroyWindow();
}

}  // namespace
}  // namespace agent_test
