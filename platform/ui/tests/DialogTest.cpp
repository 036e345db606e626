// The dialog manager: template bytes, dialog units, modal dialogs driven once
// shown, modeless dialogs in a message loop, keyboard navigation, the helpers by
// control id, both character widths, and failures.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "DialogTestSupport.h"
#include "plat/DialogTemplates.h"
#include "machine/Render.h"
#include "win32/resource_script.h"
#include "machine/Windows.h"

namespace {

using plat::DialogControl;
using plat::DialogTemplate;

constexpr int kEditName = 101;
constexpr int kEditCity = 102;
constexpr int kCheck = 103;
// The three radio ids must stay consecutive and in this order, because `CheckRadioButton` clears a
// whole range of ids.
constexpr int kRadioA = 104;
constexpr int kRadioB = 105;
constexpr int kRadioC = 106;
constexpr int kHidden = 107;
constexpr int kPush = 108;

// A form with two edits, a check box, a radio group, a hidden edit, and buttons.
DialogTemplate Form() {
    // The order of the controls is the tab order, and tests also index into it (0, 1 and 9).
    // `WS_GROUP` on A opens the radio group and the same style on the hidden edit closes it. The
    // dialog has no `WS_VISIBLE`, so a modeless one stays hidden until it is shown.
    return DialogTemplate{
        u"Form",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        10,
        20,
        200,
        120,
        {8, u"MS Shell Dlg"},
        {{plat::kDlgEdit, u"", kEditName, 10, 10, 100, 12, WS_TABSTOP | WS_GROUP},
         {plat::kDlgEdit, u"", kEditCity, 10, 26, 100, 12, WS_TABSTOP},
         {plat::kDlgButton, u"Check", kCheck, 10, 42, 100, 10, WS_TABSTOP | BS_AUTOCHECKBOX},
         {plat::kDlgButton, u"A", kRadioA, 10, 54, 40, 10,
          WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
         {plat::kDlgButton, u"B", kRadioB, 10, 64, 40, 10, BS_AUTORADIOBUTTON},
         {plat::kDlgButton, u"C", kRadioC, 10, 74, 40, 10, WS_DISABLED | BS_AUTORADIOBUTTON},
         {plat::kDlgEdit, u"", kHidden, 60, 54, 40, 12, WS_TABSTOP | WS_GROUP},
         {plat::kDlgButton, u"Push", kPush, 60, 70, 40, 14, WS_TABSTOP | WS_GROUP},
         {plat::kDlgButton, u"OK", IDOK, 90, 100, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
         {plat::kDlgButton, u"Cancel", IDCANCEL, 145, 100, 50, 14, WS_TABSTOP}}};
}

// Filled by `FormProc` and shared by all tests here, so `SetUp` empties it first.
dialogtest::Log gLog;

// Fills the form in WM_INITDIALOG and ends the dialog with any button's id.
INT_PTR CALLBACK FormProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG:
            // The creation parameter must point to a wide string. Tests that pass 0 expect
            // creation to fail before this message is sent.
            SetDlgItemTextW(h, kEditName, reinterpret_cast<LPCWSTR>(lp));
            // Hidden at run time rather than in the template, so navigation has to look at the
            // window's current state.
            ShowWindow(GetDlgItem(h, kHidden), SW_HIDE);
            // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop.
            return TRUE;
        case WM_COMMAND:
            // Buttons only: edits tell of their changes too.
            if (HIWORD(wp) != BN_CLICKED) return FALSE;
            gLog.Add("command " + std::to_string(LOWORD(wp)));
            // The check box is the one button that leaves the dialog open. For the others the id
            // becomes the result of a modal call.
            if (LOWORD(wp) != kCheck) EndDialog(h, LOWORD(wp));
            return TRUE;
        default:
            return FALSE;
    }
}

// Compares the number of windows before and after each test, so a test must destroy all it
// creates, owners and plain windows included.
class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        dialogtest::EnsureControls();
        gLog.Take();
        windowsBefore_ = plat::WindowCount();
    }
    void TearDown() override {
        // Hooks capture locals of the test by reference, so none may stay installed once the test
        // has returned.
        plat::OnDialogShown({});
        EXPECT_EQ(plat::WindowCount(), windowsBefore_) << "a dialog outlived its test";
    }
    size_t windowsBefore_ = 0;
};

TEST_F(DialogTest, TemplateBytesFollowTheDocumentedLayout) {
    std::vector<BYTE> bytes =
        DialogTemplate{
            u"Hi",
            WS_POPUP | WS_CAPTION,
            1,
            2,
            100,
            50,
            {8, u"F"},
            {{plat::kDlgButton, u"OK", IDOK, 10, 20, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}}
            .Bytes();
    // The header takes 18 bytes, menu and class 2 each, the title 6 and the font 6, which makes
    // 34. Two bytes of padding put the control at 36, since each one must start on a multiple of
    // four. The dialog's style gains 0x40 for its font, and the control's gains `WS_CHILD` and
    // `WS_VISIBLE`.
    const std::vector<BYTE> expected = {
        0x40, 0x00, 0xC0, 0x80,                          // style, DS_SETFONT added
        0x00, 0x00, 0x00, 0x00,                          // extended style
        0x01, 0x00,                                      // one control
        0x01, 0x00, 0x02, 0x00, 0x64, 0x00, 0x32, 0x00,  // x, y, cx, cy
        0x00, 0x00,                                      // no menu
        0x00, 0x00,                                      // the dialog class
        0x48, 0x00, 0x69, 0x00, 0x00, 0x00,              // "Hi"
        0x08, 0x00, 0x46, 0x00, 0x00, 0x00,              // 8 points, "F"
        0x00, 0x00,                                      // to a DWORD boundary
        0x01, 0x00, 0x01, 0x50,  // WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
        0x00, 0x00, 0x00, 0x00,  // extended style
        0x0A, 0x00, 0x14, 0x00, 0x32, 0x00, 0x0E, 0x00,  // x, y, cx, cy
        0x01, 0x00,                                      // IDOK
        0xFF, 0xFF, 0x80, 0x00,                          // class: button by ordinal
        0x4F, 0x00, 0x4B, 0x00, 0x00, 0x00,              // "OK"
        0x00, 0x00};                                     // no creation data
    EXPECT_EQ(bytes, expected);
    // Holds only if the structures are packed to two bytes; with natural alignment both would grow
    // to 20 and the casts would read wrong offsets.
    static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);
    const auto* head = reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
    EXPECT_EQ(head->cdit, 1);
    EXPECT_EQ(head->cy, 50);
}

TEST_F(DialogTest, TemplatesReadBackInBothFormsAndTruncationsFail) {
    // Runs the same round trip through the classic and the extended layout, which differ in their
    // header, field order and id width.
    for (bool extended : {false, true}) {
        DialogTemplate t = Form();
        t.extended = extended;
        t.className = u"MyDialog";
        t.menu = 7;
        // An odd number of bytes, so the control that follows is found only if the padding after
        // the data is right.
        t.controls[0].creationData = {1, 2, 3};
        // Extended templates have 32-bit ids. 70000 does not fit in the 16 bits of the classic
        // form, so that round keeps 102.
        t.controls[1].id = extended ? 70000 : 102;
        std::vector<BYTE> bytes = t.Bytes();
        DialogTemplate back;
        ASSERT_TRUE(plat::ParseDialogTemplate(bytes.data(), bytes.size(), &back)) << extended;
        EXPECT_EQ(back.extended, extended);
        EXPECT_EQ(back.title.name, u"Form");
        // `Bytes` adds the font flag by itself, so the style read back differs from the one given.
        EXPECT_EQ(back.style, t.style | DS_SETFONT);
        EXPECT_EQ(back.className.name, u"MyDialog");
        EXPECT_EQ(back.menu.ordinal, 7);
        EXPECT_EQ(back.font.face, u"MS Shell Dlg");
        ASSERT_EQ(back.controls.size(), t.controls.size());
        EXPECT_EQ(back.controls[0].creationData, (std::vector<BYTE>{1, 2, 3}));
        EXPECT_EQ(back.controls[1].id, t.controls[1].id);
        // The last control is checked because an error in the size of any earlier one would shift
        // it.
        EXPECT_EQ(back.controls[9].text.name, u"Cancel");
        EXPECT_EQ(back.controls[9].className.ordinal, plat::kDlgButton);
        // Tries each proper prefix, from no bytes at all to one byte short, so every read in the
        // parser has to check its bounds.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(plat::ParseDialogTemplate(bytes.data(), cut, &back)) << cut;
    }
    EXPECT_EQ(plat::DialogClassName(plat::kDlgComboBox), u"ComboBox");
    // An unknown ordinal gives an empty name rather than an error.
    EXPECT_EQ(plat::DialogClassName(0x0099), u"");
}

TEST_F(DialogTest, DialogUnitsComeFromTheFont) {
    // Width in the low word, height in the high word.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
    struct Case {
        WORD points;
        int unitX, unitY;
    };
    // Each row is a point size with the average width and the height of its font. Size 0 sets no
    // font, and the base units of 6 by 13 apply.
    for (Case c : {Case{8, 6, 13}, Case{9, 6, 14}, Case{10, 7, 16}, Case{0, 6, 13}}) {
        DialogTemplate t = Form();
        t.font.pointSize = c.points;
        std::vector<BYTE> bytes = t.Bytes();
        HWND dlg =
            CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                       nullptr, FormProc, reinterpret_cast<LPARAM>(u""));
        ASSERT_NE(dlg, nullptr);
        // The template's font, with the drawing layer's metrics.
        auto font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
        if (c.points) {
            TEXTMETRICW tm{};
            HDC dc = GetDC(dlg);
            HGDIOBJ old = SelectObject(dc, font);
            GetTextMetricsW(dc, &tm);
            // The old font goes back before the device context is released, so the dialog's font
            // is not left selected in it.
            SelectObject(dc, old);
            ReleaseDC(dlg, dc);
            EXPECT_EQ(tm.tmAveCharWidth, c.unitX);
            EXPECT_EQ(tm.tmHeight, c.unitY);
        } else {
            // With no font of its own the dialog answers `WM_GETFONT` with null.
            EXPECT_EQ(font, nullptr);
        }
        // A horizontal unit is a quarter of the average width and a vertical one an eighth of the
        // height. So 4 and 8 map to one character cell, and 200 and 120 to 50 widths and 15
        // heights: 300 by 210 at 9 points.
        RECT rc{4, 8, 200, 120};
        ASSERT_TRUE(MapDialogRect(dlg, &rc));
        EXPECT_EQ(rc.left, c.unitX);
        EXPECT_EQ(rc.top, c.unitY);
        EXPECT_EQ(rc.right, 50 * c.unitX);
        EXPECT_EQ(rc.bottom, 15 * c.unitY);
        // The OK button at (90, 100) 50 x 14 in dialog units.
        RECT ok{}, dlgRect{};
        GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
        GetWindowRect(dlg, &dlgRect);
        // Adding half the divisor rounds to the nearest pixel. At 8 points the left edge is 542 /
        // 4 = 135, and the height is 186 / 8 = 23, where cutting off 22.75 would give 22.
        EXPECT_EQ(ok.left - dlgRect.left, (90 * c.unitX + 2) / 4);
        EXPECT_EQ(ok.bottom - ok.top, (14 * c.unitY + 4) / 8);
        DestroyWindow(dlg);
    }
    RECT rc{};
    // A window that is not a dialog has no units to convert with, so the call must fail.
    HWND plain = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
    EXPECT_FALSE(MapDialogRect(plain, &rc));
    DestroyWindow(plain);
}

TEST_F(DialogTest, ModalDialogRunsUntilEndDialogWithTheOwnerDisabled) {
    HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50,
                                 400, 300, nullptr, nullptr, nullptr, nullptr);
    std::vector<BYTE> bytes = Form().Bytes();
    struct Case {
        const char* name;
        // Runs while the dialog is up and must lead to its end, because the modal call returns
        // only then.
        std::function<void(HWND)> act;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter gives the default button", [](HWND d) { plat::PressDialogKey(d, VK_RETURN); },
         IDOK},
        {"Escape gives IDCANCEL", [](HWND d) { plat::PressDialogKey(d, VK_ESCAPE); }, IDCANCEL},
        {"a pressed button", [](HWND d) { plat::PressDialogButton(d, kPush); }, kPush},
        {"WM_CLOSE posts IDCANCEL", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, IDCANCEL},
        {"a new default id",
         [](HWND d) {
             // The focus is still in the first edit, so Enter falls through to the default button,
             // which is now Push.
             SendMessageW(d, DM_SETDEFID, kPush, 0);
             plat::PressDialogKey(d, VK_RETURN);
         },
         kPush},
        {"Enter on a focused push button",
         [](HWND d) {
             // A focused push button takes Enter for itself, ahead of the default OK.
             SetFocus(GetDlgItem(d, IDCANCEL));
             plat::PressDialogKey(d, VK_RETURN);
         },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks inside the hook would pass unnoticed if it never ran; this flag proves that
        // it did.
        bool shown = false;
        plat::OnDialogShown([&](HWND dlg) {
            shown = true;
            // Read from inside the modal call, the only time the owner is disabled; it is enabled
            // again after the call.
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_TRUE(IsWindowVisible(dlg));
            WCHAR text[32] = {};
            EXPECT_EQ(GetDlgItemTextW(dlg, kEditName, text, 32), 5u);
            EXPECT_EQ(std::u16string(text), u"Alice");
            // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEditName));
            // The low word is the default id and the high word says that there is one.
            EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
            // Dialog-relative placement: the owner's corner plus the template's.
            RECT rc{};
            GetWindowRect(dlg, &rc);
            // The offsets are 10 * 6 / 4 = 15 and 20 * 13 / 8 = 32.5, rounded to 33, added to the
            // owner's corner at (100, 50).
            EXPECT_EQ(rc.left, 100 + 15);
            EXPECT_EQ(rc.top, 50 + 33);
            c.act(dlg);
        });
        INT_PTR r =
            DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                    FormProc, reinterpret_cast<LPARAM>(u"Alice"));
        EXPECT_TRUE(shown);
        EXPECT_EQ(r, c.result);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    // Must go before `TearDown` counts the windows.
    DestroyWindow(owner);
}

TEST_F(DialogTest, ModalDialogWithAnOwnerOfAnotherThread) {
    // Atomic, because the owner's thread writes these while the test's thread reads them.
    std::atomic<HWND> owner{nullptr};
    std::atomic<DWORD> ownerThread{0};
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread t([&] {
        owner = CreateWindowExW(0, u"Static", u"Owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        // Makes the system create this thread's message queue, so that the WM_QUIT posted later
        // has somewhere to go.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ownerThread = GetCurrentThreadId();
        // Signalled only after both values are stored. The loop below then keeps answering
        // messages, which the owner needs when another thread disables and enables it.
        SetEvent(ready);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        // A window can be destroyed only by the thread that created it, so this is done here once
        // WM_QUIT has ended the loop.
        DestroyWindow(owner);
    });
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    std::vector<BYTE> bytes = Form().Bytes();
    DWORD dialogThread = 0;
    plat::OnDialogShown([&](HWND dlg) {
        // The dialog belongs to the thread that asked for it, not to its owner's thread.
        dialogThread = GetWindowThreadProcessId(dlg, nullptr);
        EXPECT_FALSE(IsWindowEnabled(owner));
        plat::PressDialogKey(dlg, VK_ESCAPE);
    });
    INT_PTR r = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                        owner, FormProc, reinterpret_cast<LPARAM>(u""));
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(dialogThread, GetCurrentThreadId());
    EXPECT_TRUE(IsWindowEnabled(owner));
    PostThreadMessageW(ownerThread, WM_QUIT, 0, 0);
    // Waits until the owner is destroyed; otherwise the window count in `TearDown` could still
    // include it.
    t.join();
    CloseHandle(ready);
}

TEST_F(DialogTest, ModelessDialogInAMessageLoopWithKeyboardNavigation) {
    std::vector<BYTE> bytes = Form().Bytes();
    HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                          nullptr, FormProc, reinterpret_cast<LPARAM>(u"Bob"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(IsWindowVisible(dlg));  // no WS_VISIBLE in its template
    auto item = [&](int id) { return GetDlgItem(dlg, id); };

    // Tab stops in order: the hidden edit, the disabled radio and the radio
    // without WS_TABSTOP are passed over; the order wraps both ways.
    std::vector<int> order;
    // The limit of ten stops the walk if a faulty order never comes back to the first control. The
    // right one has seven stops.
    for (HWND c = item(kEditName), first = c; order.size() < 10;) {
        order.push_back(GetDlgCtrlID(c));
        c = GetNextDlgTabItem(dlg, c, FALSE);
        if (c == first) break;
    }
    EXPECT_EQ(order,
              (std::vector<int>{kEditName, kEditCity, kCheck, kRadioA, kPush, IDOK, IDCANCEL}));
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(kEditName), TRUE), item(IDCANCEL));
    // A null start means the first tab stop.
    EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, FALSE), item(kEditName));
    // Arrows move within a group (A, B; C is disabled), wrapping.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kRadioA), FALSE), item(kRadioB));
    // B is followed by A: the disabled C is skipped and the group ends before the hidden edit.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kRadioB), FALSE), item(kRadioA));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kRadioA), TRUE), item(kRadioB));

    // Keys posted as a keyboard would, read by a loop that hands them to
    // IsDialogMessage; Enter ends the dialog (its procedure calls EndDialog, which
    // hides it).
    ShowWindow(dlg, SW_SHOW);
    SetFocus(item(kEditName));
    PostMessageW(item(kEditName), WM_KEYDOWN, VK_TAB, 0);
    // A marker between the two keys. When the loop reads it, the Tab has been handled and the
    // Enter has not, so the focus can be sampled at that point.
    PostMessageW(dlg, WM_USER + 7, 0, 0);
    // Addressed to the second edit, where the Tab will have put the focus by the time this is
    // read.
    PostMessageW(item(kEditCity), WM_KEYDOWN, VK_RETURN, 0);
    std::vector<HWND> focus;
    MSG msg;
    // Visibility is tested first, because `GetMessageW` would wait forever on an empty queue once
    // Enter has hidden the dialog.
    while (IsWindowVisible(dlg) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_USER + 7) focus.push_back(GetFocus());
        if (!IsDialogMessageW(dlg, &msg)) DispatchMessageW(&msg);
    }
    EXPECT_EQ(focus, (std::vector<HWND>{item(kEditCity)}));
    // `EndDialog` only hides a modeless dialog, so it still has to be destroyed here.
    DestroyWindow(dlg);
    // IDOK is 1: Enter in an edit pressed the default button, and Tab pressed nothing.
    EXPECT_EQ(gLog.Take(), (std::vector<std::string>{"command 1"}));
}

// Chooses its own focus and answers FALSE, so the dialog manager leaves it.
INT_PTR CALLBACK OwnFocusProc(HWND h, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    SetFocus(GetDlgItem(h, kEditCity));
    return FALSE;
}

TEST_F(DialogTest, TabAndShiftTabMoveTheFocus) {
    std::vector<BYTE> form = Form().Bytes();
    HWND own = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(form.data()),
                                          nullptr, OwnFocusProc, 0);
    ASSERT_NE(own, nullptr);
    // The second edit is not where the dialog manager would put the focus, so this shows that the
    // procedure's choice was kept.
    EXPECT_EQ(GetFocus(), GetDlgItem(own, kEditCity));
    DestroyWindow(own);

    std::vector<BYTE> bytes = Form().Bytes();
    HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                          nullptr, FormProc, reinterpret_cast<LPARAM>(u""));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEditName));
    EXPECT_TRUE(plat::PressDialogKey(dlg, VK_TAB));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEditCity));
    // The last argument stands for Shift. The first press goes back to the name edit, the second
    // wraps round to Cancel.
    plat::PressDialogKey(dlg, VK_TAB, true);
    plat::PressDialogKey(dlg, VK_TAB, true);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
    SetFocus(GetDlgItem(dlg, kRadioA));
    // An arrow moves within the radio group, and so reaches B although it is not a tab stop.
    plat::PressDialogKey(dlg, VK_DOWN);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kRadioB));
    // A disabled default button ignores Enter.
    EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
    SetFocus(GetDlgItem(dlg, kEditName));
    plat::PressDialogKey(dlg, VK_RETURN);
    // Nothing has been taken since `SetUp`, so this also shows that the Tab and arrow keys above
    // sent no click.
    EXPECT_TRUE(gLog.Take().empty());
    EXPECT_FALSE(plat::PressDialogButton(dlg, IDOK));
    // Messages of other windows are not the dialog's.
    MSG other{};
    other.hwnd = nullptr;
    other.message = WM_KEYDOWN;
    EXPECT_FALSE(IsDialogMessageW(dlg, &other));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ControlsById) {
    std::vector<BYTE> bytes = Form().Bytes();
    HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                          nullptr, FormProc, reinterpret_cast<LPARAM>(u""));
    ASSERT_NE(dlg, nullptr);
    // The dialog's window bytes.
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(FormProc));
    // `DWLP_USER` is free for the program's own value and must come back unchanged.
    SetWindowLongPtrW(dlg, DWLP_USER, 1234);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 1234);
    struct IntCase {
        const char16_t* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    // The rows sit on the limits: 4294967295 is the last unsigned value and -2147483648 the first
    // signed one, and one step past the top of either range fails. Spaces around the number are
    // accepted, but a trailing letter is not.
    const IntCase ints[] = {
        {u"42", FALSE, TRUE, 42},
        {u"  -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
        {u"-7", FALSE, FALSE, 0},
        {u"12a", FALSE, FALSE, 0},
        {u"", FALSE, FALSE, 0},
        {u"4294967295", FALSE, TRUE, 4294967295u},
        {u"4294967296", FALSE, FALSE, 0},
        {u"2147483648", TRUE, FALSE, 0},
        {u"-2147483648", TRUE, TRUE, 0x80000000u},
    };
    for (const IntCase& c : ints) {
        SetDlgItemTextW(dlg, kEditCity, c.text);
        // Starts as neither TRUE nor FALSE, so the check fails if the call leaves it alone. It is
        // also what tells a real zero from a failure, since both return 0.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, kEditCity, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    EXPECT_TRUE(SetDlgItemInt(dlg, kEditCity, static_cast<UINT>(-15), TRUE));
    WCHAR text[8] = {};
    EXPECT_EQ(GetDlgItemTextW(dlg, kEditCity, text, 8), 3u);
    EXPECT_EQ(std::u16string(text), u"-15");
    SetDlgItemTextW(dlg, kEditCity, u"Rotterdam");
    // The size of 4 includes the terminator, which leaves three characters.
    EXPECT_EQ(GetDlgItemTextW(dlg, kEditCity, text, 4), 3u);  // truncated, terminated
    EXPECT_EQ(std::u16string(text), u"Rot");
    EXPECT_EQ(GetDlgItemTextW(dlg, 999, text, 8), 0u);
    // A missing control also clears the buffer, which still held "Rot".
    EXPECT_EQ(text[0], u'\0');
    EXPECT_EQ(SendDlgItemMessageW(dlg, 999, WM_GETTEXTLENGTH, 0, 0), 0);
    // The full nine characters: only the copy above was shortened.
    EXPECT_EQ(SendDlgItemMessageW(dlg, kEditCity, WM_GETTEXTLENGTH, 0, 0), 9);

    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(CheckDlgButton(dlg, kCheck, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(CheckRadioButton(dlg, kRadioA, kRadioC, kRadioB));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), static_cast<UINT>(BST_CHECKED));
    // C is disabled, which stops the user but not the program from checking it.
    CheckRadioButton(dlg, kRadioA, kRadioC, kRadioC);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioC), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(CheckDlgButton(dlg, 999, BST_CHECKED));
    DestroyWindow(dlg);
}

// Records what an ANSI dialog procedure receives as text.
std::string gAnsiText;
INT_PTR CALLBACK AnsiProc(HWND h, UINT msg, WPARAM, LPARAM lp) {
    // Copied, because the pointer is valid only while the message is being handled.
    if (msg == WM_SETTEXT && lp) gAnsiText = reinterpret_cast<LPCSTR>(lp);
    // Any command will do, notifications of edits included. For a modeless dialog this only hides
    // it, so its controls can still be used by id.
    if (msg == WM_COMMAND) EndDialog(h, 77);
    // FALSE for everything but WM_INITDIALOG lets default handling go on, so WM_SETTEXT still sets
    // the title.
    return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, ResourcesAndBothWidths) {
    std::vector<BYTE> bytes = Form().Bytes();
    // An invented handle that serves only as the key under which the resources are registered and
    // looked up.
    HMODULE module = reinterpret_cast<HMODULE>(0x646C6773);
    // The same bytes are listed twice, once by number and once by name, so that both ways of
    // lookup are covered.
    const plat::ResourceData data[] = {
        {plat::RT_DIALOG_ID, 300, 0, bytes.data(), static_cast<DWORD>(bytes.size())},
        {plat::RT_DIALOG_ID, u"FORM", 0, bytes.data(), static_cast<DWORD>(bytes.size())}};
    uint64_t token = plat::RegisterModuleResources(module, {data, {}, nullptr});

    // The lower-case name must find "FORM", since resource names are matched without regard to
    // case.
    HWND a = CreateDialogParamA(module, "form", nullptr, AnsiProc, 0);
    HWND w = CreateDialogParamW(module, MAKEINTRESOURCEW(300), nullptr, FormProc,
                                reinterpret_cast<LPARAM>(u"W"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(w, nullptr);
    // A wide text reaches the ANSI dialog's procedure in the ANSI code page.
    SetWindowTextW(a, u"Gr\u00f6\u00dfe");
    // The literal is split because a hex escape takes every hex digit that follows: "\xdfe" would
    // be read as one character.
    EXPECT_EQ(gAnsiText,
              "Gr\xf6\xdf"
              "e");
    char narrow[16] = {};
    EXPECT_TRUE(SetDlgItemTextA(a, kEditName, "caf\xe9"));
    WCHAR wide[16] = {};
    GetDlgItemTextW(a, kEditName, wide, 16);
    // The reverse path: a narrow text set through the ANSI call is held as wide text.
    EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
    EXPECT_EQ(GetDlgItemTextA(a, kEditName, narrow, 16), 4u);
    EXPECT_STREQ(narrow, "caf\xe9");
    DestroyWindow(a);
    DestroyWindow(w);

    // The check box would not end `FormProc`, but `AnsiProc` ends on any command. The 77 therefore
    // shows whose procedure ran.
    plat::OnDialogShown([](HWND dlg) { plat::PressDialogButton(dlg, kCheck); });
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(300), nullptr, AnsiProc, 0), 77);
    plat::OnDialogShown({});

    // Cleared so that the code checked below must come from this call.
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(301), nullptr, FormProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // A modal call reports failure as -1, where the modeless one returns null.
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(301), nullptr, FormProc, 0), -1);
    plat::UnregisterModuleResources(token);
}

TEST_F(DialogTest, FailuresAndTheDialogLine) {
    // Bytes that end inside the control list.
    std::vector<BYTE> bytes = Form().Bytes();
    // The fixed header, menu, class, title and font take 18 + 2 + 2 + 10 + 28 = 60 bytes, so the
    // cut falls just before the first control while the count still announces ten.
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + 60);
    HMODULE module = reinterpret_cast<HMODULE>(0x646C6774);
    const plat::ResourceData data[] = {
        {plat::RT_DIALOG_ID, 1, 0, cut.data(), static_cast<DWORD>(cut.size())}};
    uint64_t token = plat::RegisterModuleResources(module, {data, {}, nullptr});
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(1), nullptr, FormProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    plat::UnregisterModuleResources(token);

    // A control of an unknown class fails the dialog, unless DS_NOFAILCREATE.
    DialogTemplate t = Form();
    // Added last, so ten good controls have been read before the failing one is reached.
    t.controls.push_back(DialogControl{u"NoSuchClass", u"", 500, 0, 0, 10, 10});
    std::vector<BYTE> unknown = t.Bytes();
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(unknown.data()),
                                         nullptr, FormProc, reinterpret_cast<LPARAM>(u"")),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    t.style |= DS_NOFAILCREATE | WS_VISIBLE;
    std::vector<BYTE> tolerant = t.Bytes();
    HWND dlg =
        CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tolerant.data()),
                                   nullptr, FormProc, reinterpret_cast<LPARAM>(u""));
    ASSERT_NE(dlg, nullptr);
    // The unknown control is left out, and the rest of the dialog is created without it.
    EXPECT_EQ(GetDlgItem(dlg, 500), nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    std::string line = plat::RenderWindow(dlg);
    // Only the first line is compared, as the controls follow on lines of their own. The size is
    // 200 * 6 / 4 = 300 by 120 * 13 / 8 = 195, and the default 1 is IDOK.
    EXPECT_EQ(line.substr(0, line.find('\n')), "#32770 \"Form\" at (15,33) 300x195 default=1");
    DestroyWindow(dlg);

    HWND plain = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
    SetLastError(0);
    // `EndDialog` has to tell a dialog from any other window, even when the handle itself is
    // valid.
    EXPECT_FALSE(EndDialog(plain, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(plain);
}

}  // namespace
