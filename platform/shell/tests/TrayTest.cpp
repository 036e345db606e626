// The notification area: the forms of NOTIFYICONDATA, adding, changing and
// removing icons, what the machine root shows to other processes, and clicks
// delivered to the icon's window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include <shellapi.h>
#include <windows.h>

#include "ChildProcess.h"
#include "machine/Drawing.h"
#include "machine/Render.h"
#include "machine/Tray.h"

namespace {

// Drives Shell_NotifyIcon and checks what it leaves behind: this process's icons and its log of
// calls, the machine-wide icons, and the text rendered from them, which a child process also
// prints. Clicks are raised through plat functions and posted to the fixture's window; Pump
// dispatches them, and IconWindowProc stores those carrying kCallback in gSeen. The icons, the log
// and gSeen are shared by the whole process, so the fixture clears them before each test.
constexpr UINT kCallback = WM_APP + 7;

// The parameters are kept raw, because how they are packed depends on the version the icon has
// asked for.
struct Seen {
    WPARAM wParam;
    LPARAM lParam;
};
// The window procedure has no access to the fixture, so it stores here. Tests clear it before a
// click whose messages they count.
std::vector<Seen> gSeen;

LRESULT CALLBACK IconWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kCallback) gSeen.push_back({wp, lp});
    return DefWindowProcW(h, msg, wp, lp);
}

class TrayTest : public testing::Test {
protected:
    void SetUp() override {
        plat::ResetTray();
        gSeen.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = IconWindowProc;
        wc.lpszClassName = u"TrayTestWindow";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, u"TrayTestWindow", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    }
    // Destroying the window does not take its icons away, as the last test shows, so the tray is
    // reset as well.
    void TearDown() override {
        DestroyWindow(hwnd_);
        plat::ResetTray();
    }
    // Only the members named in uFlags count. The icon handle is made up and is shown as its
    // number, 0x1310. Since copy() writes no terminator, the limit of 127 leaves the last of the
    // 128 zeroed units to end the tip.
    NOTIFYICONDATAW Data(UINT id, const char16_t* tip) {
        NOTIFYICONDATAW d{};
        d.cbSize = sizeof d;
        d.hWnd = hwnd_;
        d.uID = id;
        d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        d.uCallbackMessage = kCallback;
        d.hIcon = reinterpret_cast<HICON>(0x1310);
        std::u16string(tip).copy(d.szTip, 127);
        return d;
    }
    // Empties the thread's queue and returns without waiting, so a message that was never posted
    // fails a check instead of hanging the test.
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    HWND hwnd_ = nullptr;
};

TEST_F(TrayTest, AddModifyDeleteInOrderWithFailures) {
    NOTIFYICONDATAW d = Data(1, u"Ready");
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));  // (window, id) is there already
    NOTIFYICONDATAW other = Data(2, u"Other");
    // Id 2 was never added, so there is nothing to change or to focus.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &other));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETFOCUS, &other));
    d.uFlags = NIF_TIP;
    std::u16string(u"Printing").copy(d.szTip, 127);
    // "Printing" fills units 0 to 7, and copy() adds no terminator, so it goes to unit 8.
    d.szTip[8] = 0;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_SETFOCUS, &d));

    auto icons = plat::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, u"Printing");
    EXPECT_EQ(icons[0].callbackMessage, kCallback);  // kept: not in this change's flags
    EXPECT_EQ(icons[0].iconText, "0x1310");

    // An icon of the GDI part is shown as it describes it.
    d.uFlags = NIF_ICON;
    d.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_EQ(plat::TrayIcons()[0].iconText, plat::DescribeGdiObject(d.hIcon));
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // "icon".
    EXPECT_NE(plat::TrayIcons()[0].iconText.rfind("icon", 0), std::string::npos);

    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_TRUE(plat::TrayIcons().empty());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));

    // Failed calls are logged too, in call order. The NIM_ADD with a null record leaves no entry,
    // which makes nine.
    std::vector<std::pair<DWORD, BOOL>> calls;
    for (const plat::TrayCall& c : plat::TrayCalls()) calls.emplace_back(c.message, c.result);
    EXPECT_EQ(calls, (std::vector<std::pair<DWORD, BOOL>>{{NIM_ADD, TRUE},
                                                          {NIM_ADD, FALSE},
                                                          {NIM_MODIFY, FALSE},
                                                          {NIM_SETFOCUS, FALSE},
                                                          {NIM_MODIFY, TRUE},
                                                          {NIM_SETFOCUS, TRUE},
                                                          {NIM_MODIFY, TRUE},
                                                          {NIM_DELETE, TRUE},
                                                          {NIM_DELETE, FALSE}}));
}

// Writes a record of `size` bytes as a caller of that form would: the first
// `size` bytes of the full record (or the 32-bit layout for 88 / 152).
template <class Data, class Char>
std::vector<BYTE> Record(DWORD size, HWND hwnd, const std::basic_string<Char>& tip,
                         bool terminated) {
    std::vector<BYTE> bytes(size);
    // The two oldest forms have room for 64 characters, the others for 128. The offsetof picks out
    // the first 64-bit form, which ends right after the 64th character: 40 + 64 = 104 bytes
    // narrow, 40 + 128 = 168 wide.
    size_t tipChars = size == 88 || size == 152 || size == offsetof(Data, szTip[64]) ? 64 : 128;
    std::vector<Char> tipBytes(tipChars, 0);
    tip.copy(tipBytes.data(), tipChars);
    // A tip without a terminator must fill the array exactly; any shorter one would be ended by
    // the zeros behind it.
    if (!terminated) {
        EXPECT_EQ(tip.size(), tipChars);
    }
    if (size == 88 || size == 152) {
        // In the 32-bit layout six 4-byte fields come before the tip, so it starts at 24: 24 + 64
        // = 88 bytes narrow, 24 + 128 = 152 wide. The window handle is cut to 32 bits, and the
        // test expects it to come back equal to hwnd_.
        uint32_t fields[6] = {size,      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)),
                              5,         NIF_TIP | NIF_MESSAGE,
                              kCallback, 0x77};
        std::memcpy(bytes.data(), fields, sizeof fields);
        std::memcpy(bytes.data() + 24, tipBytes.data(), tipChars * sizeof(Char));
        return bytes;
    }
    Data full{};
    full.cbSize = size;
    full.hWnd = hwnd;
    full.uID = 5;
    full.uFlags = NIF_TIP | NIF_MESSAGE;
    full.uCallbackMessage = kCallback;
    std::memcpy(full.szTip, tipBytes.data(), tipChars * sizeof(Char));
    // Cutting the full record to size gives the older form, whose members are the leading ones of
    // the newer. The size must not exceed sizeof(Data).
    std::memcpy(bytes.data(), &full, size);
    return bytes;
}

TEST_F(TrayTest, EveryFormOfTheRecordAndItsTipBound) {
    using Form = plat::NotifyIconForm;
    struct Case {
        bool wide;
        DWORD size;
        Form form;
        size_t tipMax;  // characters shown at most
    };
    const Case cases[] = {
        {false, 88, Form::kFirst32, 63},   {false, 104, Form::kFirst, 63},
        {false, 504, Form::kV2, 127},      {false, 520, Form::kV3, 127},
        {false, 528, Form::kCurrent, 127}, {true, 152, Form::kFirst32, 63},
        {true, 168, Form::kFirst, 63},     {true, 952, Form::kV2, 127},
        {true, 968, Form::kV3, 127},       {true, 976, Form::kCurrent, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A tip that fits with its terminator is shown whole; one that fills the
        // array without a terminator loses its last character.
        for (bool fits : {true, false}) {
            // For the wide form of 168 bytes the lengths are 63 and 64, and both must be shown as
            // 63 characters.
            size_t length = fits ? c.tipMax : c.tipMax + 1;
            std::vector<BYTE> bytes;
            if (c.wide) {
                bytes = Record<NOTIFYICONDATAW, WCHAR>(c.size, hwnd_, std::u16string(length, u'w'),
                                                       fits);
                ASSERT_TRUE(
                    Shell_NotifyIconW(NIM_ADD, reinterpret_cast<PNOTIFYICONDATAW>(bytes.data())));
            } else {
                bytes =
                    Record<NOTIFYICONDATAA, char>(c.size, hwnd_, std::string(length, 'a'), fits);
                ASSERT_TRUE(
                    Shell_NotifyIconA(NIM_ADD, reinterpret_cast<PNOTIFYICONDATAA>(bytes.data())));
            }
            plat::TrayCall call = plat::TrayCalls().back();
            EXPECT_EQ(call.form, c.form);
            EXPECT_EQ(call.wide, c.wide);
            EXPECT_EQ(call.tip.size(), c.tipMax);
            auto icons = plat::TrayIcons();
            ASSERT_EQ(icons.size(), 1u);
            EXPECT_EQ(icons[0].hwnd, hwnd_);
            EXPECT_EQ(icons[0].id, 5u);
            EXPECT_EQ(icons[0].callbackMessage, kCallback);
            // Each pass adds the same window with id 5, so the icon must go first or the next
            // NIM_ADD would fail as a duplicate.
            plat::ResetTray();
        }
    }
    NOTIFYICONDATAW odd = Data(1, u"x");
    // 100 is the size of none of the forms. The last error is cleared before the call so that an
    // older value cannot satisfy the check.
    odd.cbSize = 100;
    SetLastError(0);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &odd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(TrayTest, TheRootShowsTheIconsAndBalloons) {
    NOTIFYICONDATAW d = Data(7, u"Printer \"A\"\tready");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    // Only the balloon members are flagged, so the tip and icon from the first call stay. The
    // limits 255 and 63 leave room for the terminators in the zeroed arrays.
    d.uFlags = NIF_INFO;
    std::u16string(u"Paper out").copy(d.szInfo, 255);
    std::u16string(u"Printer").copy(d.szInfoTitle, 63);
    d.dwInfoFlags = NIIF_WARNING;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));

    auto machine = plat::MachineTrayIcons();
    ASSERT_EQ(machine.size(), 1u);
    EXPECT_EQ(machine[0].tip, u"Printer \"A\"\tready");
    EXPECT_EQ(machine[0].balloonText, u"Paper out");
    EXPECT_EQ(machine[0].pid, GetCurrentProcessId());
    // The quotes and the tab inside the tip are shown as they are, without escapes. The number in
    // brackets is the icon's id, and the balloon's title comes before its text.
    const std::string section =
        "Notification area:\n[7] \"Printer \"A\"\tready\" icon=0x1310\n"
        "  balloon warning \"Printer\": \"Paper out\"\n";
    EXPECT_NE(plat::RenderDesktop().find(section), std::string::npos) << plat::RenderDesktop();

    // Another process of the same root reads the same.
    setenv("PLATFORM_TEST_KEEP_ROOT", "1", 1);
    std::string output;
    // The child is this same test program, filtered down to one test. That test is disabled so
    // that normal runs pass it over, hence the extra flag. The environment variable is set only
    // around this run, since the child inherits it.
    int rc = plat::testing::RunProgram({plat::testing::BuiltProgram("shell_tray_tests"),
                                        "--gtest_filter=TrayChild.DISABLED_PrintsTheMachineTray",
                                        "--gtest_also_run_disabled_tests"},
                                       &output);
    unsetenv("PLATFORM_TEST_KEEP_ROOT");
    EXPECT_EQ(rc, 0) << output;
    EXPECT_NE(output.find("[7] \"Printer"), std::string::npos) << output;

    // Hiding it, taking the balloon down, then the icon, shows in the root.
    d.uFlags = NIF_INFO | NIF_STATE;
    // The mask tells which state bits the call changes, and dwState gives their new values, so
    // both need the bit.
    d.dwState = d.dwStateMask = NIS_HIDDEN;
    // NIF_INFO with an empty text removes the balloon instead of showing an empty one.
    d.szInfo[0] = 0;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_FALSE(plat::MachineTrayIcons()[0].balloon);
    EXPECT_EQ(plat::RenderTray(), "[7] \"Printer \"A\"\tready\" icon=0x1310 hidden\n");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_TRUE(plat::MachineTrayIcons().empty());
    EXPECT_EQ(plat::RenderTray(), "");
}

// The second process of TheRootShowsTheIconsAndBalloons.
TEST(TrayChild, DISABLED_PrintsTheMachineTray) { printf("%s", plat::RenderTray().c_str()); }

TEST_F(TrayTest, ClicksReachTheWindowThroughItsQueue) {
    NOTIFYICONDATAW d = Data(3, u"tip");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    ASSERT_TRUE(plat::RaiseTrayClick(hwnd_, 3, WM_RBUTTONUP));
    EXPECT_TRUE(gSeen.empty());  // posted, not sent
    Pump();
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].wParam, 3u);
    EXPECT_EQ(gSeen[0].lParam, WM_RBUTTONUP);

    // Version 3 adds the selection notifications; version 4 packs the mouse
    // message and the id into lParam and the cursor into wParam.
    d.uVersion = NOTIFYICON_VERSION;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    gSeen.clear();
    // This picks the icon by position instead of by window and id; 0 is the only icon there.
    ASSERT_TRUE(plat::RaiseTrayClickAt(0, WM_RBUTTONUP));
    Pump();
    // The mouse message comes first and the notification second. In version 3 wParam still holds
    // the plain id.
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[1].wParam, 3u);
    EXPECT_EQ(gSeen[1].lParam, WM_CONTEXTMENU);

    d.uVersion = NOTIFYICON_VERSION_4;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    // The cursor is placed before the click because version 4 reports its position: 640 in the low
    // word of wParam and 470 in the high word.
    SetCursorPos(640, 470);
    gSeen.clear();
    ASSERT_TRUE(plat::RaiseTrayClick(hwnd_, 3, WM_LBUTTONUP));
    Pump();
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(LOWORD(gSeen[0].lParam), WM_LBUTTONUP);
    EXPECT_EQ(HIWORD(gSeen[0].lParam), 3);
    EXPECT_EQ(LOWORD(gSeen[0].wParam), 640);
    EXPECT_EQ(HIWORD(gSeen[0].wParam), 470);
    EXPECT_EQ(LOWORD(gSeen[1].lParam), NIN_SELECT);

    // An id with no icon raises nothing, and a version above 4 is refused.
    EXPECT_FALSE(plat::RaiseTrayClick(hwnd_, 99, WM_LBUTTONUP));
    d.uVersion = 5;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &d));
}

TEST_F(TrayTest, AnIconOfAGoneWindowLeavesAtItsNextClick) {
    // The icon gets a window of its own, so that the fixture's window can stay alive until
    // TearDown.
    HWND gone = CreateWindowExW(0, u"TrayTestWindow", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr);
    NOTIFYICONDATAW d = Data(4, u"orphan");
    d.hWnd = gone;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    DestroyWindow(gone);
    EXPECT_EQ(plat::MachineTrayIcons().size(), 1u);
    // The click finds the window gone, so it returns false and drops the icon from both the
    // process's list and the machine's. Until then the icon was still listed.
    EXPECT_FALSE(plat::RaiseTrayClick(gone, 4, WM_LBUTTONDOWN));
    EXPECT_TRUE(plat::TrayIcons().empty());
    EXPECT_TRUE(plat::MachineTrayIcons().empty());
}

}  // namespace
