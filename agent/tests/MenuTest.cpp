// The owner-drawn menu: colour helpers, append rules, measures, text lookup, the
// theme test, and what an item's drawing leaves in each look.
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MenuColors.h"
#include "OSVersionInfo.h"
#include "VqMenu.h"
#include "VqTrayMenu.h"
#include "machine/Drawing.h"
#include "machine/Menus.h"
#include "machine/Root.h"

namespace {

// A lighter channel is c + (255 - c) * f and a darker one c * (1 - f), with the fraction dropped.
// For c = 10 and f = 0.3 that is 83.5, so 83, and 7. The last two rows show that a factor below 0
// or above 1 leaves the colour as it was.
TEST(MenuColors, LightenAndDarkenEachChannel) {
    struct {
        COLORREF in;
        double f;
        COLORREF lighter, darker;
    } cases[] = {
        {RGB(0, 0, 0), 0.5, RGB(127, 127, 127), RGB(0, 0, 0)},
        {RGB(255, 255, 255), 0.02, RGB(255, 255, 255), RGB(249, 249, 249)},
        {RGB(10, 100, 200), 0.3, RGB(83, 146, 216), RGB(7, 70, 140)},
        {RGB(10, 100, 200), 1.0, RGB(255, 255, 255), RGB(0, 0, 0)},
        {RGB(10, 100, 200), 0.0, RGB(10, 100, 200), RGB(10, 100, 200)},
        {RGB(10, 100, 200), -0.5, RGB(10, 100, 200), RGB(10, 100, 200)},
        {RGB(10, 100, 200), 1.5, RGB(10, 100, 200), RGB(10, 100, 200)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LightenColor(c.in, c.f), c.lighter) << c.f;
        EXPECT_EQ(DarkenColor(c.in, c.f), c.darker) << c.f;
    }
}

// A popup menu drawn on a memory DC: what DrawItem leaves for each item state.
class MenuDrawing : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(menu_.CreatePopupMenu());
        dc_ = ::CreateCompatibleDC(nullptr);
        bitmap_ = ::CreateCompatibleBitmap(dc_, 200, 60);
        // The DC's first bitmap is kept because TearDown must select it back: a bitmap cannot be
        // deleted while a DC holds it.
        old_ = ::SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
        // The look switches are static, so a value left by one test would change the look in the
        // next.
        CVqMenu::s_xpLookWhenThemed = TRUE;
        CVqMenu::s_xpLookWhenClassic = FALSE;
    }
    // Draws one item in a 120 by 22 box and returns the recorded calls as text. The records are
    // cleared first, so they hold this one drawing and can also be read through DcRecords
    // afterwards. The item's data travels as a pointer in itemData, as it does in the system's own
    // draw message.
    std::string Draw(CVqMenuItemData* data, UINT state, UINT id = 7) {
        plat::ClearAllRecords();
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = id;
        dis.itemState = state;
        dis.hDC = dc_;
        dis.rcItem = {0, 0, 120, 22};
        dis.itemData = reinterpret_cast<ULONG_PTR>(data);
        menu_.DrawItem(&dis);
        return plat::DumpRecords(plat::DcRecords(dc_));
    }
    CVqMenu menu_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The records of one DrawItem as lines, and the DrawText flags apart.
TEST_F(MenuDrawing, TextItemInEachLookAndState) {
    menu_.AppendItem("Open\tCtrl+O", 0, 7);
    // The menu owns the item, so this pointer is good only while the menu keeps its items.
    CVqMenuItemData* item = menu_.GetItems()[0].get();
    // The whole item is painted first and the image bar, 23 wide, over its left end, so the order
    // of the lines matters.
    const std::string xpBackground =
        "FillRect (0,0)-(120,22) brush #f9f9f9\n"
        "FrameRect (0,0)-(120,22) brush #f9f9f9\n"
        "FillRect (0,0)-(23,22) brush #d4d0c8\n"
        "FrameRect (0,0)-(23,22) brush #d4d0c8\n";
    // The tab splits the text into two parts drawn in the same box. It starts at 31, the 23 of the
    // bar and 8 more, and ends 16 short of the item's right edge at 120.
    const std::string xpText =
        "DrawText (31,-1)-(104,21) \"Open\" font \"Tahoma\" 13 text #000000 transparent\n"
        "DrawText (31,-1)-(104,21) \"Ctrl+O\" font \"Tahoma\" 13 text #000000 transparent\n";
    const std::string classicText =
        "DrawText (25,-1)-(104,21) \"Open\" font \"Tahoma\" 13 text #%s transparent\n"
        "DrawText (25,-1)-(104,21) \"Ctrl+O\" font \"Tahoma\" 13 text #%s transparent\n";
    // The pattern has one place for a colour in each of its two lines, so the colour is passed
    // twice.
    auto classic = [&](const char* colour) {
        CString text;
        text.Format(classicText.c_str(), colour, colour);
        return std::string(text);
    };
    // The lighter fills fit LightenColor's rule. The highlight #0a246a at 0.7 gives #b5bdd2 (red:
    // 10 + 245 * 0.7 = 181.5, so 181 or b5), and at 0.85 the tick box's #dadee8. The tick is seven
    // upright strokes from left to right whose tops go down twice and then up four times: 10, 11,
    // 12, 11, 10, 9, 8 in the XP look. LineTo leaves out its end point, so these strokes are two
    // pixels high and the classic ones three.
    struct {
        BOOL xp;
        UINT state;
        std::string drawn;
    } cases[] = {
        // XP: a lighter highlight framed in the highlight colour.
        {TRUE, ODS_SELECTED,
         "FillRect (0,0)-(120,22) brush #b5bdd2\nFrameRect (0,0)-(120,22) brush #0a246a\n" +
             xpText},
        // XP: a disabled item under the mouse is drawn as not selected, in grey.
        {TRUE, ODS_SELECTED | ODS_GRAYED,
         xpBackground +
             "DrawText (31,-1)-(104,21) \"Open\" font \"Tahoma\" 13 text #808080 transparent\n"
             "DrawText (31,-1)-(104,21) \"Ctrl+O\" font \"Tahoma\" 13 text #808080 "
             "transparent\n"},
        // XP: the narrow tick in a framed box at the box's middle less 3.
        {TRUE, ODS_CHECKED,
         xpBackground +
             "FillRect (1,1)-(21,21) brush #dadee8\nFrameRect (1,1)-(21,21) brush #0a246a\n"
             "LineTo (8,10) (8,12) pen #000000 1\nLineTo (9,11) (9,13) pen #000000 1\n"
             "LineTo (10,12) (10,14) pen #000000 1\nLineTo (11,11) (11,13) pen #000000 1\n"
             "LineTo (12,10) (12,12) pen #000000 1\nLineTo (13,9) (13,11) pen #000000 1\n"
             "LineTo (14,8) (14,10) pen #000000 1\n" +
             xpText},
        // Classic: the whole item in the highlight colour.
        {FALSE, ODS_SELECTED, "FillRect (0,0)-(120,22) brush #0a246a\n" + classic("ffffff")},
        // Classic: a disabled item keeps the highlight; its text in the background colour.
        {FALSE, ODS_SELECTED | ODS_GRAYED,
         "FillRect (0,0)-(120,22) brush #0a246a\n" + classic("d4d0c8")},
        // Classic: the full tick in a sunken, lightened box.
        {FALSE, ODS_CHECKED,
         "FillRect (0,0)-(120,22) brush #d4d0c8\nFrameRect (0,0)-(120,22) brush #d4d0c8\n"
         "FillRect (1,3)-(17,18) brush #edece9\nDrawEdge (1,3)-(17,18) sunken-thin rect\n"
         "LineTo (5,9) (5,12) pen #000000 1\nLineTo (6,10) (6,13) pen #000000 1\n"
         "LineTo (7,11) (7,14) pen #000000 1\nLineTo (8,10) (8,13) pen #000000 1\n"
         "LineTo (9,9) (9,12) pen #000000 1\nLineTo (10,8) (10,11) pen #000000 1\n"
         "LineTo (11,7) (11,10) pen #000000 1\n" +
             classic("000000")},
    };
    for (const auto& c : cases) {
        CVqMenu::s_xpLookWhenThemed = c.xp;
        EXPECT_EQ(Draw(item, c.state), c.drawn) << "xp " << c.xp << " state " << c.state;
        // The part after the tab is right-aligned, the first part left-aligned.
        auto records = plat::DcRecords(dc_);
        // Guards the two index calculations below, which would wrap with fewer than two records.
        // The text calls come last in the drawing, and their alignment flags do not show in the
        // dumped lines.
        ASSERT_GE(records.size(), 2u);
        EXPECT_TRUE(records[records.size() - 1].flags & DT_RIGHT);
        EXPECT_FALSE(records[records.size() - 2].flags & DT_RIGHT);
    }
}

TEST_F(MenuDrawing, CheckedItemWithItsOwnBitmapShowsTheDot) {
    menu_.AppendItem("Auto", 0, 9);
    CBitmap mark;
    ASSERT_TRUE(mark.CreateBitmap(8, 8, 1, 1, nullptr));
    // Only the checked bitmap is set, and the item is found by its command id, the same 9 that
    // Draw passes as itemID. Having such a bitmap is what turns the tick into a dot.
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    info.hbmpChecked = mark;
    ASSERT_TRUE(::SetMenuItemInfoA(menu_, 9, FALSE, &info));
    for (BOOL xp : {TRUE, FALSE}) {
        CVqMenu::s_xpLookWhenThemed = xp;
        std::string drawn = Draw(menu_.GetItems()[0].get(), ODS_CHECKED, 9);
        // Both dots are 6 across and centred in the box the tick would have. The XP box
        // (1,1)-(21,21) has its middle at 11, so the dot runs from 8 to 14. The classic box
        // (1,3)-(17,18) has its middle at 9 and, rounded down, 10, so the dot runs from 6 to 12
        // and from 7 to 13.
        EXPECT_NE(drawn.find(xp ? "Ellipse (8,8)-(14,14)" : "Ellipse (6,7)-(12,13)"),
                  std::string::npos)
            << drawn;
        EXPECT_EQ(drawn.find("LineTo"), std::string::npos) << drawn;
    }
}

TEST_F(MenuDrawing, ImageItemUsesItsVariantsInTheXPLook) {
    CImageList source;
    ASSERT_TRUE(source.Create(16, 15, ILC_COLOR32 | ILC_MASK, 1, 1));
    ASSERT_EQ(source.Add(::LoadIcon(nullptr, IDI_APPLICATION)), 0);
    menu_.AppendImageItem("Status", 0, 11, &source, 0);
    CVqMenuItemData* item = menu_.GetItems()[0].get();
    // The item has an image list of its own, filled with four variants made from the one source
    // image. An assertion that stops the test is needed here, as the next line goes through the
    // pointer.
    ASSERT_NE(item->m_pImages, nullptr);
    EXPECT_EQ(item->m_pImages->GetImageCount(), 4);  // normal, faded, shadow, disabled
    EXPECT_EQ(item->m_nImageIndex, 0);
    EXPECT_EQ(item->m_nOwnImage, 0);

    // Keeps just the image calls of one drawing, each with its top left corner. Either call is
    // accepted, so the test fixes where an image lands and not how a variant is painted.
    auto images = [&](UINT state) {
        std::vector<std::string> out;
        Draw(item, state, 11);
        for (const auto& r : plat::DcRecords(dc_))
            if (r.op == "DrawIconEx" || r.op == "BitBlt")
                out.push_back(r.op + " " + std::to_string(r.rect.left) + "," +
                              std::to_string(r.rect.top));
        return out;
    };
    // Bar 23 wide, item 22 high: the image at (4, 4).
    const auto normal = images(0), hover = images(ODS_SELECTED), grey = images(ODS_GRAYED);
    // The image is 16 by 15, which leaves 7 pixels over in the bar's width of 23 and in the height
    // of 22; the larger half, 4, goes before it. Under the mouse there are two images, the shadow
    // one pixel further right and down and the image one pixel left and up, drawn in that order so
    // that the image covers the shadow.
    ASSERT_EQ(normal.size(), 1u);
    ASSERT_EQ(hover.size(), 2u);
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_NE(normal[0].find(" 4,4"), std::string::npos) << normal[0];
    EXPECT_NE(hover[0].find(" 5,5"), std::string::npos) << hover[0];  // the shadow
    EXPECT_NE(hover[1].find(" 3,3"), std::string::npos) << hover[1];  // lifted image
    EXPECT_NE(grey[0].find(" 4,4"), std::string::npos) << grey[0];

    // The classic look: the image in a raised box when selected, embossed when disabled.
    CVqMenu::s_xpLookWhenThemed = FALSE;
    // The highlight starts at 21, so it leaves the box around the image free. The box is 20 by 19,
    // the image's 16 by 15 with two pixels on each side.
    std::string raised = Draw(item, ODS_SELECTED, 11);
    EXPECT_NE(raised.find("FillRect (21,0)-(120,22) brush #0a246a"), std::string::npos) << raised;
    EXPECT_NE(raised.find("DrawEdge (0,1)-(20,20) raised-thin rect"), std::string::npos) << raised;
    // The embossed image lies at (2,3), two pixels inside the place of the raised box at (0,1).
    std::string embossed = Draw(item, ODS_GRAYED, 11);
    EXPECT_NE(embossed.find("BitBlt (2,3)"), std::string::npos) << embossed;
}

TEST(Menu, AppendRulesAndTextLookup) {
    CVqMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    auto submenu = std::make_unique<CVqMenu>();
    ASSERT_TRUE(submenu->CreatePopupMenu());
    // Id 5 is used here and again for "Later", so that the lookup below has to choose between two
    // items.
    ASSERT_TRUE(submenu->AppendItem("Inside", MF_GRAYED, 5));
    ASSERT_TRUE(menu.AppendItem("First", MF_CHECKED, 4));
    // The id of 0 makes this a separator although a text is given. Its record below has lost
    // MF_GRAYED but kept 0x400.
    ASSERT_TRUE(menu.AppendItem("ignored", MF_GRAYED | 0x400, 0));
    // For a popup the id argument carries the submenu's handle. The unique_ptr lets go only after
    // the append has succeeded, so a failed assertion still frees the submenu.
    ASSERT_TRUE(menu.AppendItem("More", MF_POPUP, reinterpret_cast<UINT_PTR>(submenu->m_hMenu)));
    CVqMenu* sub = submenu.release();  // owned by menu from the append on
    ASSERT_TRUE(menu.AppendItem("Later", 0, 5));

    struct {
        size_t index;
        UINT flags;
    } records[] = {
        {0, MF_CHECKED | MF_OWNERDRAW},
        {1, 0x400 | MF_SEPARATOR | MF_OWNERDRAW},  // a separator whatever else was given
        {2, MF_POPUP | MF_OWNERDRAW},
        {3, MF_OWNERDRAW},
    };
    for (const auto& r : records) {
        const CVqMenuItemData* data = menu.GetItems()[r.index].get();
        EXPECT_EQ(data->m_nFlags, r.flags) << r.index;
        // An index of -1 and a null list stand for an item without an image.
        EXPECT_EQ(data->m_nImageIndex, -1);
        EXPECT_EQ(data->m_nSharedImageIndex, -1);
        EXPECT_EQ(data->m_nOwnImage, -1);
        EXPECT_EQ(data->m_pImages, nullptr);
    }
    // The system's menu must agree with the class's own record that this is a separator.
    EXPECT_EQ(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));

    CString text;
    EXPECT_TRUE(menu.GetMenuText(5, text));
    EXPECT_EQ(text, "Inside");  // the submenu comes before the parent's later item
    int position = 0;
    // The search goes into a submenu when it reaches it, and the result is the menu that holds the
    // item with the position inside that menu: 0 in the submenu, not 3 in the parent.
    EXPECT_EQ(menu.FindCommandMenu(5, &position), sub);
    EXPECT_EQ(position, 0);
    // By position only this menu's own items count, so 3 is "Later" and 4 is past the end.
    EXPECT_TRUE(menu.GetMenuText(3, text, MF_BYPOSITION));
    EXPECT_EQ(text, "Later");
    EXPECT_FALSE(menu.GetMenuText(4, text, MF_BYPOSITION));
    EXPECT_FALSE(menu.GetMenuText(99, text));
    EXPECT_EQ(menu.FindCommandMenu(99, &position), nullptr);
    // A failed search overwrites the position, which was 0 from the search before.
    EXPECT_EQ(position, -1);
    EXPECT_EQ(menu.GetSubMenuAt(2)->m_hMenu, sub->m_hMenu);
    EXPECT_EQ(menu.GetSubMenuAt(0), nullptr);

    // Destroying drops both the system handle and the item records. As the submenu belonged to
    // this menu, sub is not used from here on.
    menu.Destroy();
    EXPECT_EQ(menu.m_hMenu, nullptr);
    EXPECT_TRUE(menu.GetItems().empty());
}

TEST(MenuMeasure, WidthsAndHeightsInEachLook) {
    CVqMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem("Show all status windows", 0, 1);
    menu.AppendItem(nullptr, 0, 0);

    // The expected width is measured apart from the class, with the system's menu font on the
    // screen DC and the same 23 characters, so the test holds for whatever font is set.
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HDC screen = ::GetDC(nullptr);
    HFONT font = ::CreateFontIndirectA(&metrics.lfMenuFont);
    HGDIOBJ old = ::SelectObject(screen, font);
    SIZE extent{};
    ::GetTextExtentPoint32A(screen, "Show all status windows", 23, &extent);
    ::SelectObject(screen, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, screen);
    const int menuHeight = ::GetSystemMetrics(SM_CYMENU);

    // Calls MeasureItem as the system would, with the item's data in itemData, and returns width
    // and height as a pair.
    auto measure = [&](size_t index) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_MENU;
        mis.itemData = reinterpret_cast<ULONG_PTR>(menu.GetItems()[index].get());
        menu.MeasureItem(&mis);
        return std::make_pair(static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight));
    };
    // XP look: text, bar of 16 + 7 and 8 more; at least 22 high; separators 3.
    EXPECT_EQ(measure(0),
              std::make_pair(static_cast<int>(extent.cx) + 31, std::max(menuHeight, 22)));
    EXPECT_EQ(measure(1), std::make_pair(0, 3));
    // Classic look: text and two image widths and one; the smaller gap.
    CVqMenu::s_xpLookWhenThemed = FALSE;
    // The 33 is twice the image width of 16 and one more. The height is the system's menu height,
    // but at least 19 here against 22 in the XP look.
    EXPECT_EQ(measure(0),
              std::make_pair(static_cast<int>(extent.cx) + 33, std::max(menuHeight, 19)));
    // A classic separator takes half the menu height but at least 9, where the XP look has a fixed
    // 3.
    EXPECT_EQ(measure(1), std::make_pair(0, std::max(menuHeight / 2, 9)));
    // Set back by hand, as this test has no fixture. The checks above are EXPECTs, which do not
    // leave the function, so this line is reached even when one fails. The switch is on again for
    // the old system below, yet the classic widths still apply there.
    CVqMenu::s_xpLookWhenThemed = TRUE;

    // Before Windows 2000 the text's box is widened by three, then by three average
    // characters; such a system has no themes, so the classic look applies.
    plat::SetSetting("version", "98");
    // Follows the change of the setting so that the version is worked out anew.
    ResetOSVersionInfo();
    // DT_CALCRECT below only fills in this box and draws nothing.
    RECT box{0, 0, 0, 0};
    screen = ::GetDC(nullptr);
    font = ::CreateFontIndirectA(&metrics.lfMenuFont);
    old = ::SelectObject(screen, font);
    ::DrawTextA(screen, "Show all status windows", 23, &box, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(screen, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, screen);
    // The average character width is a whole number, taken after the first 3 are added. A box of
    // 135 gives 138, then 138 / 23 = 6, so 18 more make 156, and the item measures 156 + 33 = 189.
    int w = box.right - box.left + 3;
    w += 3 * (w / 23);
    EXPECT_EQ(measure(0), std::make_pair(w + 33, std::max(menuHeight, 19)));
    plat::SetSetting("version", "");
    ResetOSVersionInfo();
}

TEST(Menu, StateItemWithoutItsIconsIsStillAppended) {
    CVqTrayMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The icons are taken from a resource module that holds none of them.
    HINSTANCE program = AfxGetResourceHandle();
    HINSTANCE framework = ::GetModuleHandleA("framework.dll");
    ASSERT_NE(framework, nullptr);
    // The resource handle is shared by the whole program, so it is changed for this one call and
    // put back at once, with no assertion between that could leave early.
    AfxSetResourceHandle(framework);
    menu.LoadStateIcons();
    AfxSetResourceHandle(program);
    // An item whose icon could not be loaded is appended as plain text: no image list and an index
    // of -1, in the records as well as one entry in the system's menu.
    EXPECT_TRUE(menu.AppendStateItem("Ready", 0, 1106, 0));
    ASSERT_EQ(menu.GetItems().size(), 1u);
    EXPECT_EQ(menu.GetItems()[0]->m_pImages, nullptr);
    EXPECT_EQ(menu.GetItems()[0]->m_nImageIndex, -1);
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
}

// The theme counts as classic when the stored text ends in the classic theme's file name, in any
// letter case. A folder in front does no harm, but ".bak" behind the name does.
TEST(MenuTheme, ClassicThemeFromTheRegistry) {
    const char* key = "Software\\Microsoft\\Plus!\\Themes\\Current";
    struct {
        const char* value;  // null: no value at all
        BOOL classic;
    } cases[] = {
        {nullptr, FALSE},
        {"C:\\WINDOWS\\Resources\\Themes\\Luna.theme", FALSE},
        {"C:\\WINDOWS\\Resources\\Themes\\windows classic.THEME", TRUE},
        {"Windows Classic.theme.bak", FALSE},
    };
    for (const auto& c : cases) {
        ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
        if (c.value) {
            HKEY h = nullptr;
            // The text goes into the key's default value, the one without a name, and its stored
            // length includes the closing zero.
            ASSERT_EQ(::RegCreateKeyA(HKEY_CURRENT_USER, key, &h), ERROR_SUCCESS);
            ::RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.value),
                             static_cast<DWORD>(strlen(c.value) + 1));
            ::RegCloseKey(h);
        }
        // The answer is kept after the first look, so without this each case would see the one
        // before it.
        CVqMenu::ResetThemeTest();
        EXPECT_EQ(CVqMenu::IsClassicTheme(), c.classic) << (c.value ? c.value : "none");
        EXPECT_EQ(CVqMenu::IsThemedLook(), !c.classic);
        // The classic theme follows its own look switch.
        CVqMenu::s_xpLookWhenClassic = FALSE;
        // With the classic theme UseXPLook follows s_xpLookWhenClassic, otherwise
        // s_xpLookWhenThemed, which is on here. Turning the first one on therefore gives the XP
        // look in every case below.
        EXPECT_EQ(CVqMenu::UseXPLook(), !c.classic);
        CVqMenu::s_xpLookWhenClassic = TRUE;
        EXPECT_TRUE(CVqMenu::UseXPLook());
        CVqMenu::s_xpLookWhenClassic = FALSE;
    }
    // Read once: a later change is not seen until the test is reset.
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
    EXPECT_FALSE(CVqMenu::IsClassicTheme());
    CVqMenu::ResetThemeTest();
    EXPECT_FALSE(CVqMenu::IsClassicTheme());
}

}  // namespace

namespace {

TEST(Menu, TrackedPopupDrawsItsOwnerDrawnItems) {
    // The queued choices and the drawing records are shared by all tests, so both are emptied
    // before this one counts them.
    plat::ResetMenuScript();
    plat::ClearAllRecords();
    // A popup is tracked for a window, and the system sends the draw messages of owner-drawn items
    // to that window.
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Tray", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CVqTrayMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem("About...", 0, 103);
    menu.AppendItem(nullptr, 0, 0);
    menu.AppendItem("Exit", 0, 107);
    // Queued before the call, because TrackPopupMenu returns only when a choice is made.
    // TPM_RETURNCMD makes the chosen id the return value.
    plat::PushMenuChoice(107);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 107);
    auto tracks = plat::MenuRecords();
    ASSERT_EQ(tracks.size(), 1u);
    // The separator is drawn by the owner too, so it counts among the three, and index 2 is
    // "Exit", the chosen item.
    ASSERT_EQ(tracks[0].drawn.size(), 3u);
    EXPECT_EQ(tracks[0].drawn[2].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(tracks[0].items.size(), 3u);
    menu.Destroy();
    owner.DestroyWindow();
}

}  // namespace
