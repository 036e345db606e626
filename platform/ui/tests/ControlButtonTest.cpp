// Buttons and statics: what a click does for each style, radio groups, pushing with
// the mouse, owner drawing and the parent's brushes, pictures, and how the text
// rendering shows a small dialog's controls.
#include <gtest/gtest.h>

#include "ControlTestParent.h"
#include "machine/Controls.h"
#include "machine/Render.h"
#include "win32/resource_script.h"
#include "richedit.h"

namespace {

using namespace controls_test;

using ButtonTest = ControlTest;
using StaticTest = ControlTest;
using ControlRenderTest = ControlTest;

// The length of checksAfterClicks sets how often a button is clicked, and entry i is the check
// expected after click i + 1. BS_AUTO3STATE runs 0, 1, 2, 0, 1, so its four entries show the cycle
// closing. The styles without AUTO keep their check at 0, since changing it is left to the parent
// that receives BN_CLICKED.
TEST_F(ButtonTest, EachStyleReactsToClicksItsOwnWay) {
    struct Case {
        DWORD style;
        std::vector<LRESULT> checksAfterClicks;
    } cases[] = {
        {BS_PUSHBUTTON, {0, 0}},      {BS_DEFPUSHBUTTON, {0, 0}},   {BS_CHECKBOX, {0, 0}},
        {BS_AUTOCHECKBOX, {1, 0, 1}}, {BS_3STATE, {0, 0}},          {BS_AUTO3STATE, {1, 2, 0, 1}},
        {BS_RADIOBUTTON, {0}},        {BS_AUTORADIOBUTTON, {1, 1}}, {BS_OWNERDRAW, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND b = Make(u"Button", c.style, 7);
        std::vector<LRESULT> seen;
        for (size_t i = 0; i < c.checksAfterClicks.size(); ++i) {
            SendMessageW(b, BM_CLICK, 0, 0);
            seen.push_back(SendMessageW(b, BM_GETCHECK, 0, 0));
        }
        EXPECT_EQ(seen, c.checksAfterClicks);
        // One BN_CLICKED is due per click, whether or not the check changed. TakeCommands has to
        // empty the log, or the next style would also find the commands of this one.
        EXPECT_EQ(TakeCommands(), std::vector<std::string>(seen.size(), Cmd(7, BN_CLICKED)));
        DestroyWindow(b);
    }
}

// A state that a style can't show is brought down to one it can: BST_INDETERMINATE (2) on a
// two-state check box reads back as BST_CHECKED (1), and push buttons and group boxes stay at 0.
TEST_F(ButtonTest, SetCheckKeepsWhatTheStyleCanShowAndNotifiesNothing) {
    struct Case {
        DWORD style;
        WPARAM set;
        LRESULT got;
    } cases[] = {
        {BS_AUTO3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_3STATE, BST_CHECKED, BST_CHECKED},
        {BS_AUTOCHECKBOX, BST_INDETERMINATE, BST_CHECKED},
        {BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED},
        {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},
        {BS_GROUPBOX, BST_CHECKED, BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND b = Make(u"Button", c.style, 3);
        SendMessageW(b, BM_SETCHECK, c.set, 0);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.got);
        // The two lowest bits of BM_GETSTATE hold the check; the mask drops the pushed and focus
        // bits above them.
        EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & 3, c.got);
        DestroyWindow(b);
    }
    // Asked once after the loop, so a single command from one of the six cases would fail it.
    EXPECT_TRUE(TakeCommands().empty());
}

// WS_GROUP opens a group that runs up to the next window with WS_GROUP, so a, b, box and c form
// one group and other starts the next. The order in which the buttons are made is therefore part
// of the test.
TEST_F(ButtonTest, AutoRadioButtonUnchecksTheOthersOfItsGroupOnly) {
    HWND a = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND b = Make(u"Button", BS_AUTORADIOBUTTON, 2);
    HWND box = Make(u"Button", BS_AUTOCHECKBOX, 3);
    HWND c = Make(u"Button", BS_RADIOBUTTON, 4);
    HWND other = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 5);
    // b is the one left out, so that its click below has to move the check within the group.
    for (HWND h : {a, box, c, other}) SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);

    SendMessageW(b, BM_CLICK, 0, 0);
    auto checked = [](HWND h) { return SendMessageW(h, BM_GETCHECK, 0, 0); };
    EXPECT_EQ(checked(a), BST_UNCHECKED);
    EXPECT_EQ(checked(b), BST_CHECKED);
    EXPECT_EQ(checked(box), BST_CHECKED);    // not a radio button
    EXPECT_EQ(checked(c), BST_UNCHECKED);    // a plain radio button of the group
    EXPECT_EQ(checked(other), BST_CHECKED);  // the next group
    // Unchecking a and c tells the parent nothing, and neither did the BM_SETCHECK messages above;
    // the one command is that of the clicked button.
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{Cmd(2, BN_CLICKED)});
}

TEST_F(ButtonTest, MouseClicksWhereTheButtonIsReleasedAndNotWhenDisabled) {
    HWND b = Make(u"Button", BS_AUTOCHECKBOX | BS_NOTIFY, 9);
    SendMessageW(b, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_PUSHED);
    // The rendering names the pushed state while the mouse button is held down. The button is 100
    // wide, so x = 5 lies inside it and the 150 used below lies outside.
    EXPECT_EQ(plat::RenderWindow(b), "Button #9 \"\" at (0,0) 100x20 pushed\n");
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(150, 5));  // released outside
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_UNCHECKED);
    SendMessageW(b, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The first press ends outside: BN_HILITE and BN_UNHILITE without a click. The second ends
    // inside and adds BN_CLICKED, which comes after BN_UNHILITE, so the button is already up when
    // the parent handles the click.
    EXPECT_EQ(TakeCommands(),
              (std::vector<std::string>{Cmd(9, BN_HILITE), Cmd(9, BN_UNHILITE), Cmd(9, BN_HILITE),
                                        Cmd(9, BN_UNHILITE), Cmd(9, BN_CLICKED)}));

    // The check stays at the BST_CHECKED that the second press left, because a disabled button
    // ignores even BM_CLICK. The group box below is enabled, yet it has no click to report.
    EnableWindow(b, FALSE);
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    HWND group = Make(u"Button", BS_GROUPBOX, 10);
    SendMessageW(group, BM_CLICK, 0, 0);
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ButtonTest, StyleAndImagesCanChange) {
    HWND b = Make(u"Button", BS_PUSHBUTTON | BS_BITMAP, 4);
    // BM_SETSTYLE replaces the button's own style bits, so BS_BITMAP must be given again to
    // survive. Window styles such as WS_CHILD are outside its reach, as the check below shows.
    SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_BITMAP, TRUE);
    EXPECT_EQ(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // The image handles are mere numbers compared by value, with no bitmap behind them, so nothing
    // here may try to read their pixels.
    auto bitmap = reinterpret_cast<LPARAM>(reinterpret_cast<HBITMAP>(0x77));
    // BM_SETIMAGE returns the image it replaces: 0 at first, then the first handle. Asking for an
    // icon gives 0, as the button holds a bitmap.
    EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, bitmap), 0);
    EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, 0x78), bitmap);
    EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_BITMAP, 0), 0x78);
    EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    EXPECT_EQ(plat::RenderWindow(b), "Button #4 \"\" at (0,0) 100x20 default bitmap\n");
}

TEST_F(ButtonTest, OwnerDrawnButtonIsDrawnByItsParentWithItsState) {
    HWND b = Make(u"Button", BS_OWNERDRAW, 101, u"", 5, 5, 16, 16);
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    plat::PaintControl(b);
    ASSERT_EQ(Log().drawn.size(), 1u);
    const DRAWITEMSTRUCT& d = Log().drawn[0];
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(d.CtlID, 101u);
    EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    // BM_SETSTATE pushed the button, which the parent sees as ODS_SELECTED. The comparison is
    // exact, so no other state bit, such as focus, may be set.
    EXPECT_EQ(d.itemState, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(d.hwndItem, b);
    // The rectangle is relative to the button itself: it ends at 16, its size, and not at 21, its
    // right edge within the parent.
    EXPECT_EQ(d.rcItem.right, 16);
    EXPECT_EQ(d.rcItem.bottom, 16);

    // The push is taken back before disabling, so that ODS_DISABLED is expected alone. This time
    // WM_PAINT starts the drawing, and it has to reach the parent just as PaintControl did.
    SendMessageW(b, BM_SETSTATE, FALSE, 0);
    EnableWindow(b, FALSE);
    SendMessageW(b, WM_PAINT, 0, 0);
    ASSERT_EQ(Log().drawn.size(), 2u);
    EXPECT_EQ(Log().drawn[1].itemState, static_cast<UINT>(ODS_DISABLED));
}

// The message depends on the style as well as the class: a read-only edit asks as a static does, a
// check box or group box does too, and a combo box asks as an edit or as a list depending on
// whether it has an edit part.
TEST_F(ControlRenderTest, EachControlAsksItsParentForTheBrushOfItsKind) {
    struct Case {
        const char16_t* cls;
        DWORD style;
        UINT asked;  // 0: none
    } cases[] = {
        {u"Static", SS_LEFT, WM_CTLCOLORSTATIC},
        {u"Button", BS_PUSHBUTTON, WM_CTLCOLORBTN},
        {u"Button", BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC},
        {u"Button", BS_GROUPBOX, WM_CTLCOLORSTATIC},
        {u"Edit", ES_LEFT, WM_CTLCOLOREDIT},
        {u"Edit", ES_READONLY, WM_CTLCOLORSTATIC},
        {u"ListBox", LBS_NOTIFY, WM_CTLCOLORLISTBOX},
        {u"ComboBox", CBS_DROPDOWNLIST, WM_CTLCOLORLISTBOX},
        {u"ComboBox", CBS_DROPDOWN, WM_CTLCOLOREDIT},
        {u"ScrollBar", SBS_HORZ, WM_CTLCOLORSCROLLBAR},
        {RICHEDIT_CLASSW, ES_MULTILINE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.cls) + " " + std::to_string(c.style));
        // The log is emptied for each case because the comparison below expects exactly the one
        // message of this control, or none.
        Log().ctlColors.clear();
        HWND h = Make(c.cls, c.style, 1);
        // A control has no brush until it is painted; painting asks the parent and keeps the
        // answer, kParentBrush, for ControlBrush to return.
        EXPECT_EQ(plat::ControlBrush(h), nullptr);
        plat::PaintControl(h);
        EXPECT_EQ(Log().ctlColors, c.asked ? std::vector<UINT>{c.asked} : std::vector<UINT>{});
        EXPECT_EQ(plat::ControlBrush(h), c.asked ? kParentBrush : nullptr);
        DestroyWindow(h);
    }
}

TEST_F(StaticTest, StaticsShowTheirPictureAndTellOfClicksWhenAsked) {
    HWND picture = Make(u"Static", SS_BITMAP | SS_NOTIFY, 20);
    auto bitmap = reinterpret_cast<LPARAM>(reinterpret_cast<HBITMAP>(0x44));
    // An SS_BITMAP static refuses an icon and stores nothing, which is why the first accepted
    // STM_SETIMAGE below still returns 0 as the picture before it.
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_ICON, bitmap), 0);  // not its kind
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, bitmap), 0);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), bitmap);
    EXPECT_EQ(plat::RenderWindow(picture), "Static #20 \"\" at (0,0) 100x20 bitmap\n");

    HWND icon = Make(u"Static", SS_ICON, 21);
    // STM_SETICON takes the handle in WPARAM and returns the one it replaces. STM_GETIMAGE with
    // IMAGE_ICON reads the same slot.
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, 0x55, 0), 0);
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, 0x56, 0), 0x55);
    EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), 0x56);
    EXPECT_EQ(plat::RenderWindow(icon), "Static #21 \"\" at (0,0) 100x20 icon\n");

    HWND text = Make(u"Static", SS_CENTER, 22, u"Ready");
    for (HWND h : {picture, text}) {
        SendMessageW(h, WM_LBUTTONDOWN, 0, 0);
        SendMessageW(h, WM_LBUTTONUP, 0, 0);
    }
    // Both statics got a press and a release, but 22 lacks SS_NOTIFY, so just the picture's click
    // reaches the parent.
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{Cmd(20, STN_CLICKED)});
    EXPECT_EQ(Text(text), u"Ready");
}

// A 1 x 1 bitmap of 24 bits, as a resource holds it.
const BYTE kDot[] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,    0, 4, 0,
                     0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0xFF, 0, 0, 0};
// The entry points at kDot and gives its size, so both arrays need static storage to last as long
// as the registrar that refers to them.
const plat::ResourceData kPictures[] = {{plat::RT_BITMAP_ID, 200, LANG_NEUTRAL, kDot, sizeof kDot}};
// Built before main runs, at namespace scope, so the picture is registered by the time a test
// passes Module() to CreateWindowExW.
plat::ResourceRegistrar gPictures({kPictures, {}, nullptr});

TEST_F(StaticTest, PictureStaticsShowThePictureTheirTemplateNames) {
    // A title that starts with 0xFFFF is followed by a resource number instead of text. Here that
    // is 200, the number under which kPictures lists the bitmap.
    const WCHAR bitmapName[] = {0xFFFF, 200, 0};
    HWND bitmap =
        CreateWindowExW(0, u"Static", bitmapName, WS_CHILD | SS_BITMAP, 0, 0, 10, 10, parent_,
                        reinterpret_cast<HMENU>(23), gPictures.Module(), nullptr);
    ASSERT_TRUE(bitmap);
    EXPECT_NE(SendMessageW(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // The system's own icons come without a module.
    const WCHAR iconName[] = {0xFFFF, 32512, 0};
    HWND icon = CreateWindowExW(0, u"Static", iconName, WS_CHILD | SS_ICON, 0, 0, 10, 10, parent_,
                                reinterpret_cast<HMENU>(24), nullptr, nullptr);
    ASSERT_TRUE(icon);
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
    // A name that matches no picture doesn't stop the window from being made; it just has no
    // image, so STM_GETIMAGE gives 0.
    HWND missing = CreateWindowExW(0, u"Static", u"NoSuchPicture", WS_CHILD | SS_BITMAP, 0, 0, 10,
                                   10, parent_, reinterpret_cast<HMENU>(25), nullptr, nullptr);
    ASSERT_TRUE(missing);
    EXPECT_EQ(SendMessageW(missing, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

TEST_F(StaticTest, ScrollBarKeepsItsPositionWithinItsRange) {
    HWND s = Make(u"ScrollBar", SBS_HORZ, 30);
    // Both setters return the position before the call. The new range 10 to 20 pulls the position
    // from 0 up to 10, and setting 25 stops at the upper end, 20.
    EXPECT_EQ(SendMessageW(s, SBM_SETRANGE, 10, 20), 0);
    EXPECT_EQ(SendMessageW(s, SBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(SendMessageW(s, SBM_SETPOS, 25, TRUE), 10);
    EXPECT_EQ(SendMessageW(s, SBM_GETPOS, 0, 0), 20);
    int lo = 0, hi = 0;
    SendMessageW(s, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
}

// A small dialog as the text rendering shows it.
TEST_F(ControlRenderTest, RenderingShowsWhatEachControlShows) {
    Make(u"Static", SS_LEFT, 1002, u"Printer", 5, 5, 100, 10);
    HWND box = Make(u"Button", BS_AUTOCHECKBOX, 104, u"Open on error", 5, 20, 100, 12);
    HWND three = Make(u"Button", BS_AUTO3STATE, 105, u"Mixed", 5, 35, 100, 12);
    Make(u"Button", BS_DEFPUSHBUTTON, 1, u"OK", 200, 5, 50, 14);
    Make(u"Edit", ES_READONLY | ES_MULTILINE, 1003, u"Out of paper", 5, 50, 100, 40);
    HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST, 1004, u"", 5, 95, 100, 80);
    HWND list = Make(u"ListBox", LBS_MULTIPLESEL, 1005, u"", 5, 180, 100, 60);
    // The two checks are reached in different ways, one by the user's click and one by the
    // program, and both must show in the rendering.
    SendMessageW(box, BM_CLICK, 0, 0);
    SendMessageW(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    for (const char16_t* s : {u"USB", u"Network"}) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    // LB_SETSEL takes the new state in WPARAM and the item in LPARAM, the reverse of what one
    // might expect from the calls above.
    SendMessageW(list, LB_SETSEL, TRUE, 0);
    SendMessageW(list, LB_SETSEL, TRUE, 1);

    // The children are listed in the order they were made, indented under the parent. A star marks
    // a selected item: one in the combo box, whose text follows it, and both in the list box,
    // which has no text of its own.
    EXPECT_EQ(plat::RenderWindow(parent_),
              "ControlTestParent \"Parent\" at (0,0) 400x300\n"
              "  Static #1002 \"Printer\" at (5,5) 100x10\n"
              "  Button #104 \"Open on error\" at (5,20) 100x12 checked\n"
              "  Button #105 \"Mixed\" at (5,35) 100x12 indeterminate\n"
              "  Button #1 \"OK\" at (200,5) 50x14 default\n"
              "  Edit #1003 \"Out of paper\" at (5,50) 100x40 read-only multiline\n"
              "  ComboBox #1004 \"Network\" at (5,95) 100x80 2 items: USB | Network*\n"
              "  ListBox #1005 \"\" at (5,180) 100x60 2 items: USB* | Network*\n");
}

}  // namespace
