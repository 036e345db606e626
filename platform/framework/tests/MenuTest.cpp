// CMenu: building and reading menus, the handle map, templates, popup tracking
// answered from the script, and owner-drawn items reaching a derived menu's
// MeasureItem and DrawItem.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Width.h"
#include "machine/Menus.h"
#include "win32/resource_script.h"

namespace {

// The sizes have consecutive ids because CheckMenuRadioItem takes its group as a first-to-last
// range. The owner-drawn test spells 101 and 103 out in its expected log.
enum : UINT { ID_OPEN = 101, ID_SAVE = 102, ID_EXIT = 103, ID_SMALL = 201, ID_LARGE = 202 };

class WIDTH_SUITE(MenuTest) : public ::testing::Test {
protected:
    // Queued choices and tracking records are shared between tests, and the tests compare exact
    // record counts, so each one starts from a reset script.
    void SetUp() override { plat::ResetMenuScript(); }
    void TearDown() override {
        plat::ResetMenuScript();
        // GetSubMenu leaves temporary wrapper objects in the handle map. They are dropped here so
        // that no test meets a wrapper left by an earlier one.
        CMenu::DeleteTempMap();
        CWnd::DeleteTempMap();
    }
};

// The flags decide how id is read: a command id by default, or a zero-based position with
// MF_BYPOSITION.
CString ItemText(CMenu& menu, UINT id, UINT flags = MF_BYCOMMAND) {
    CString text;
    menu.GetMenuString(id, text, flags);
    return text;
}

TEST_F(WIDTH_SUITE(MenuTest), BuildingAndReadingItems) {
    // Taken before the inner block opens, so that the comparison after it closes covers whatever
    // the destructors there should have released.
    size_t menusBefore = plat::MenuCount();
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_FALSE(menu.CreatePopupMenu());  // it holds one already
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, ID_OPEN, _T("&Open")));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING | MF_CHECKED, ID_SAVE, _T("&Save")));
        ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
        // Detach below leaves this object without a handle. Otherwise its destructor and the
        // parent menu would both destroy the same submenu.
        CMenu sizes;
        ASSERT_TRUE(sizes.CreatePopupMenu());
        sizes.AppendMenu(MF_STRING, ID_SMALL, _T("Small"));
        sizes.AppendMenu(MF_STRING, ID_LARGE, _T("Large"));
        // The parent menu owns the submenu from now on.
        ASSERT_TRUE(
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sizes.Detach()), _T("Si&ze")));
        // Inserting by command places the new item in front of the one named, so the order becomes
        // Exit, Open, Save, separator, Size, with the popup at position 4.
        ASSERT_TRUE(menu.InsertMenu(ID_OPEN, MF_BYCOMMAND | MF_STRING, ID_EXIT, _T("E&xit")));

        EXPECT_EQ(menu.GetMenuItemCount(), 5u);
        EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(ID_EXIT));
        EXPECT_EQ(menu.GetMenuItemID(4), static_cast<UINT>(-1));  // a popup
        EXPECT_EQ(ItemText(menu, ID_OPEN), CString(_T("&Open")));
        EXPECT_EQ(ItemText(menu, 4, MF_BYPOSITION), CString(_T("Si&ze")));
        // The size passed includes the terminator: of "&Save" only three characters fit, and the
        // call returns 3.
        TCHAR buffer[4] = {};
        EXPECT_EQ(menu.GetMenuString(ID_SAVE, buffer, 4, MF_BYCOMMAND), 3);
        EXPECT_EQ(CString(buffer), CString(_T("&Sa")));

        // States: each call answers the state before.
        EXPECT_EQ(menu.CheckMenuItem(ID_SAVE, MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
        // MF_ENABLED is zero, which differs from the -1 that an unknown item would give.
        EXPECT_EQ(menu.EnableMenuItem(ID_OPEN, MF_GRAYED), static_cast<UINT>(MF_ENABLED));
        EXPECT_TRUE(menu.GetMenuState(ID_OPEN, MF_BYCOMMAND) & MF_GRAYED);
        // Both ids are in the submenu, yet the call is made on the parent: a search by command
        // also goes down into popups. Large gets the mark and the rest of the range loses it.
        EXPECT_TRUE(menu.CheckMenuRadioItem(ID_SMALL, ID_LARGE, ID_LARGE, MF_BYCOMMAND));
        EXPECT_TRUE(menu.GetMenuState(ID_LARGE, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_TRUE(menu.SetDefaultItem(ID_EXIT));
        EXPECT_EQ(menu.GetDefaultItem(GMDI_USEDISABLED), static_cast<UINT>(ID_EXIT));

        // The submenu's object is a temporary one; the menu's own is permanent.
        CMenu* sub = menu.GetSubMenu(4);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetMenuItemCount(), 2u);
        // The permanent map holds only handles attached to a lasting CMenu object, so null here
        // shows that sub is a temporary wrapper. It is valid only until DeleteTempMap.
        EXPECT_EQ(CMenu::FromHandlePermanent(sub->m_hMenu), nullptr);
        EXPECT_EQ(menu.GetSubMenu(4), sub);
        EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);

        // Items by MENUITEMINFO.
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        // The mask says which members count; the others are ignored.
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA;
        info.wID = 110;
        info.dwTypeData = const_cast<LPTSTR>(_T("About"));
        info.dwItemData = 77;
        // TRUE makes the first argument a position, so About goes to the front and every other
        // item moves down by one.
        ASSERT_TRUE(menu.InsertMenuItem(0, &info, TRUE));
        MENUITEMINFO read{};
        read.cbSize = sizeof read;
        read.fMask = MIIM_DATA | MIIM_ID;
        ASSERT_TRUE(menu.GetMenuItemInfo(0, &read, TRUE));
        EXPECT_EQ(read.wID, 110u);
        EXPECT_EQ(read.dwItemData, 77u);
        // The structure is reused with a narrower mask, so only the state is written and the item
        // keeps its id and data. This call finds the item by id, as no position flag is passed.
        read.fMask = MIIM_STATE;
        read.fState = MFS_CHECKED;
        ASSERT_TRUE(menu.SetMenuItemInfo(110, &read));
        EXPECT_TRUE(menu.GetMenuState(110, MF_BYCOMMAND) & MF_CHECKED);

        // The id appears twice: the first finds the item, the second is the id it has afterwards.
        ASSERT_TRUE(menu.ModifyMenu(ID_OPEN, MF_BYCOMMAND | MF_STRING, ID_OPEN, _T("Open...")));
        EXPECT_EQ(ItemText(menu, ID_OPEN), CString(_T("Open...")));
        // Bitmap items: the bitmap stands for the text.
        CBitmap picture;
        ASSERT_TRUE(picture.CreateBitmap(16, 16, 1, 32, nullptr));
        // The CBitmap overload adds MF_BITMAP itself, which the state check on the next line
        // relies on.
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 120, &picture));
        EXPECT_TRUE(menu.GetMenuState(120, MF_BYCOMMAND) & MF_BITMAP);
        ASSERT_TRUE(menu.ModifyMenu(ID_EXIT, MF_BYCOMMAND, ID_EXIT, &picture));
        EXPECT_NE(plat::RenderMenu(menu.m_hMenu).find("<bitmap>"), std::string::npos);
        ASSERT_TRUE(menu.DeleteMenu(120, MF_BYCOMMAND));
        ASSERT_TRUE(menu.DeleteMenu(ID_SAVE, MF_BYCOMMAND));
        ASSERT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
        // Five items plus About and the bitmap item make seven. Removing 120, Save and About
        // (position 0) leaves Exit, Open, the separator and the popup.
        EXPECT_EQ(menu.GetMenuItemCount(), 4u);
        EXPECT_FALSE(menu.DeleteMenu(999, MF_BYCOMMAND));
    }
    // The menu and its submenu went with the object.
    CMenu::DeleteTempMap();
    EXPECT_EQ(plat::MenuCount(), menusBefore);
}

TEST_F(WIDTH_SUITE(MenuTest), LoadedFromATemplate) {
    // An entry with children becomes a popup, which has no command id of its own, hence the 0.
    plat::MenuTemplateItem file{u"&File", 0, 0, {}};
    file.children.push_back({u"&Open", ID_OPEN, 0, {}});
    file.children.push_back(plat::MenuTemplateSeparator());
    file.children.push_back({u"E&xit", ID_EXIT, MF_GRAYED, {}});
    std::vector<BYTE> bytes = plat::BuildMenuTemplate({file});

    CMenu bar;
    ASSERT_TRUE(bar.LoadMenuIndirect(bytes.data()));
    ASSERT_EQ(bar.GetMenuItemCount(), 1u);
    CMenu* popup = bar.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3u);
    EXPECT_EQ(ItemText(*popup, ID_EXIT), CString(_T("E&xit")));
    EXPECT_TRUE(popup->GetMenuState(ID_EXIT, MF_BYCOMMAND) & MF_GRAYED);
    // Read by position, since a separator has no useful id to search for.
    EXPECT_TRUE(popup->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);

    // The same template from the resource module, by number.
    constexpr UINT kMenu = 320;
    // The entry refers to the template by pointer and size, so bytes has to stay alive and
    // unchanged while the entry is in use.
    const plat::ResourceData data[] = {{plat::RT_MENU_ID, static_cast<WORD>(kMenu), LANG_NEUTRAL,
                                        bytes.data(), static_cast<DWORD>(bytes.size())}};
    // Registered under the handle that LoadMenu searches by default; the token is needed to take
    // the entry out again at the end.
    uint64_t token = plat::RegisterModuleResources(AfxGetResourceHandle(), {data, {}, nullptr});
    CMenu loaded;
    ASSERT_TRUE(loaded.LoadMenu(kMenu));
    EXPECT_EQ(loaded.GetSubMenu(0)->GetMenuItemCount(), 3u);
    EXPECT_FALSE(loaded.LoadMenu(kMenu));  // it holds one already
    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(kMenu + 1));
    EXPECT_EQ(missing.m_hMenu, nullptr);
    plat::UnregisterModuleResources(token);
}

// A menu whose items draw themselves, as the suite's tray menu does.
class COwnerDrawnMenu : public CMenu {
public:
    std::vector<std::string> m_log;

    // itemData is the number given to AppendMenu in place of a text. The two heights differ so
    // that a mix-up of the items would show in the drawn positions.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        m_log.push_back("measure " + std::to_string(mis->itemID) + " data " +
                        std::to_string(mis->itemData));
        mis->itemWidth = 120;
        mis->itemHeight = mis->itemID == ID_OPEN ? 30 : 24;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        // FromHandle wraps the given device context without owning it, so nothing is released
        // here.
        CDC* dc = CDC::FromHandle(dis->hDC);
        m_log.push_back("draw " + std::to_string(dis->itemID) + " at " +
                        std::to_string(dis->rcItem.top) +
                        ((dis->itemState & ODS_SELECTED) ? " selected" : ""));
        if (dc) dc->FillSolidRect(&dis->rcItem, RGB(255, 255, 255));
    }
};

// The owner of popup menus. It does nothing for owner-drawn items: CWnd's own
// handlers take them on to the menus' objects.
class COwnerWnd : public CWnd {
public:
    std::vector<UINT> m_commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The low word of wParam carries the command id. It is noted before the base class routes
        // the command, whatever the result of that.
        m_commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST_F(WIDTH_SUITE(MenuTest), TrackingAnswersFromTheScript) {
    COwnerWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, _T("Owner"), WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_OPEN, _T("&Open"));
    menu.AppendMenu(MF_STRING, ID_EXIT, _T("E&xit"));

    struct Case {
        const char* name;
        void (*script)();
        UINT flags;
        UINT expected;
    };
    // Each script queues at most one answer for the tracking that follows. "Open" matches "&Open",
    // so the mnemonic mark does not count, and both a dismissal and an empty script give 0.
    const Case cases[] = {
        {"by id", [] { plat::PushMenuChoice(ID_EXIT); }, TPM_RETURNCMD, ID_EXIT},
        {"by text", [] { plat::PushMenuChoiceText(u"Open"); }, TPM_RETURNCMD, ID_OPEN},
        {"dismissed", [] { plat::PushMenuDismiss(); }, TPM_RETURNCMD, 0},
        {"no script", [] {}, TPM_RETURNCMD, 0},
    };
    for (const Case& c : cases) {
        c.script();
        // With TPM_RETURNCMD the BOOL result is really the chosen id, hence the cast.
        EXPECT_EQ(static_cast<UINT>(menu.TrackPopupMenu(c.flags, 10, 20, &owner)), c.expected)
            << c.name;
    }
    EXPECT_EQ(AfxGetTrackingMenu(), nullptr);  // only while tracking

    // Without TPM_RETURNCMD the choice comes to the owner as a command.
    plat::PushMenuChoice(ID_OPEN);
    EXPECT_TRUE(menu.TrackPopupMenuEx(TPM_LEFTALIGN, 1, 2, &owner, nullptr));
    // The command waits in the owner's message queue, so it must be dispatched before m_commands
    // is compared.
    MSG msg;
    while (PeekMessage(&msg, owner.m_hWnd, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(owner.m_commands, std::vector<UINT>{ID_OPEN});

    auto records = plat::MenuRecords();
    // Four table cases and the TrackPopupMenuEx call make five records, in call order; index 3 is
    // the case with no script.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].owner, owner.m_hWnd);
    EXPECT_EQ(records[0].x, 10);
    EXPECT_FALSE(records[3].scripted);
    owner.DestroyWindow();
}

TEST_F(WIDTH_SUITE(MenuTest), OwnerDrawnItemsReachTheDerivedMenu) {
    COwnerWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, _T("Owner"), WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    COwnerDrawnMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // For an owner-drawn item the text argument is an opaque value, here 7, and is never read as a
    // string.
    menu.AppendMenu(MF_OWNERDRAW, ID_OPEN, reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(7)));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_OWNERDRAW, ID_EXIT, reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(8)));

    plat::PushMenuChoice(ID_EXIT);
    // Both items are measured before either is drawn, because an item's position depends on the
    // heights above it.
    EXPECT_EQ(static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner)),
              static_cast<UINT>(ID_EXIT));
    // Separators are 9 high; the measured items stack from the top.
    EXPECT_EQ(menu.m_log, (std::vector<std::string>{"measure 101 data 7", "measure 103 data 8",
                                                    "draw 101 at 0", "draw 103 at 39 selected"}));
    auto records = plat::MenuRecords();
    ASSERT_EQ(records.size(), 1u);
    // The separator takes up height but is not passed to DrawItem, so only two drawings are
    // recorded.
    ASSERT_EQ(records[0].drawn.size(), 2u);
    // Exit starts at 30 for Open plus 9 for the separator, and its own 24 puts the bottom at 63.
    EXPECT_EQ(records[0].drawn[1].rcItem.bottom, 39 + 24);

    // Outside a tracking nothing reaches the menu.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, ID_OPEN, 0, 0, 0};
    EXPECT_FALSE(AfxMeasureMenuItem(&mis));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    EXPECT_FALSE(AfxDrawMenuItem(&dis));
    owner.DestroyWindow();
}

}  // namespace
