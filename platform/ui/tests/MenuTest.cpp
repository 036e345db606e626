// Menu objects: building and changing items by flags and by MENUITEMINFO in both
// widths, states, default items, windows' menus and RT_MENU templates.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/Menus.h"
#include "win32/resource_script.h"

namespace {

// The menu as text, for comparing whole menus at once.
std::string Shown(HMENU menu) { return plat::RenderMenu(menu); }

// Each test must leave as many menus as it found, so a menu that is not destroyed fails the test
// that made it. The count includes menus owned by windows and submenus, and it is compared with a
// baseline because other code may hold menus of its own.
class MenuTest : public testing::Test {
protected:
    void SetUp() override { before_ = plat::MenuCount(); }
    void TearDown() override { EXPECT_EQ(plat::MenuCount(), before_) << "menus leaked"; }
    size_t before_ = 0;
};

TEST_F(MenuTest, AppendInsertModifyRemoveByCommandAndPosition) {
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(IsMenu(menu));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"&Open"));
    ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING | MF_CHECKED, 30, "E&xit\tAlt+F4"));
    // By command, the number 30 names the item to insert before, so "Print" lands above "E&xit";
    // by position, as in the next line, 0 means the front.
    ASSERT_TRUE(InsertMenuW(menu, 30, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 20, u"Print"));
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION, 5, u"About"));
    ASSERT_TRUE(InsertMenuW(menu, 99, MF_BYPOSITION, 40, u"Last"));  // beyond: appended
    EXPECT_EQ(Shown(menu),
              "[ ] About\n[ ] &Open\n----\n[ ] Print (grayed)\n[x] E&xit\tAlt+F4\n[ ] Last\n");

    // Modifying replaces the state along with the text and the id: "Print" was grayed, and as the
    // new flags do not say so, "Print..." is enabled.
    ASSERT_TRUE(ModifyMenuW(menu, 20, MF_BYCOMMAND | MF_STRING, 21, u"Print..."));
    ASSERT_TRUE(ModifyMenuA(menu, 0, MF_BYPOSITION | MF_STRING | MF_DISABLED, 6, "About..."));
    ASSERT_TRUE(RemoveMenu(menu, 40, MF_BYCOMMAND));
    // Position 1 is "&Open" at this point, because "About" was inserted before it.
    ASSERT_TRUE(DeleteMenu(menu, 1, MF_BYPOSITION));
    EXPECT_EQ(Shown(menu), "[ ] About... (disabled)\n----\n[ ] Print...\n[x] E&xit\tAlt+F4\n");
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 2), 21u);
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u);  // a separator's id
    // A position past the end gives -1, unlike the 0 of a separator.
    EXPECT_EQ(GetMenuItemID(menu, 9), static_cast<UINT>(-1));

    // The calls are stored as functions so that the loop can clear the last error before each one
    // runs.
    struct Failure {
        std::function<BOOL()> call;
        DWORD error;
    };
    const Failure failures[] = {
        {[&] { return ModifyMenuW(menu, 77, MF_BYCOMMAND, 1, u"x"); }, ERROR_MENU_ITEM_NOT_FOUND},
        {[&] { return RemoveMenu(menu, 4, MF_BYPOSITION); }, ERROR_MENU_ITEM_NOT_FOUND},
        {[&] { return DeleteMenu(menu, 77, MF_BYCOMMAND); }, ERROR_MENU_ITEM_NOT_FOUND},
        {[&] { return InsertMenuW(menu, 77, MF_BYCOMMAND, 1, u"x"); }, ERROR_MENU_ITEM_NOT_FOUND},
        {[&] { return AppendMenuW(nullptr, MF_STRING, 1, u"x"); }, ERROR_INVALID_MENU_HANDLE},
        {[&] { return AppendMenuW(menu, MF_POPUP, 0x1234, u"x"); }, ERROR_INVALID_MENU_HANDLE},
    };
    // Position 4 is one past the last of four items, and the popup row passes a number that is no
    // menu, which must be noticed before anything is added. The count after the loop confirms that
    // no failed call changed the menu.
    for (size_t i = 0; i < std::size(failures); ++i) {
        SetLastError(0);
        EXPECT_FALSE(failures[i].call()) << i;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(failures[i].error)) << i;
    }
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    SetLastError(0);
    EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(0x1234)));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    // Destroying the same handle twice fails with an error and does not release anything again.
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(MenuTest, SubmenusAreFoundByCommandAndGoWithTheirMenu) {
    // Builds three levels: bar holds file, and file holds recent. From the moment a popup is
    // appended, its parent is responsible for destroying it.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    AppendMenuW(recent, MF_STRING, 200, u"one.txt");
    AppendMenuW(file, MF_STRING, 100, u"New");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"Recent");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(bar, MF_STRING, 300, u"&Help");

    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(bar, 1), nullptr);
    // An item that opens a submenu has no command id to give, so the answer is -1.
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));
    // By command, the search goes into submenus.
    EXPECT_EQ(CheckMenuItem(bar, 200, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    // Read from the submenu directly, which shows that the check mark set through the bar landed
    // on the item in recent.
    EXPECT_EQ(GetMenuState(recent, 0, MF_BYPOSITION), static_cast<UINT>(MF_CHECKED));
    // A popup item: the submenu's item count in the high byte.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (2 << 8)));
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(Shown(bar), "[ ] &File\n  [ ] New\n  [ ] Recent\n    [x] one.txt\n[ ] &Help\n");

    // RemoveMenu leaves the submenu alive; DeleteMenu and DestroyMenu take it along.
    ASSERT_TRUE(RemoveMenu(file, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(recent));
    // After RemoveMenu the submenu belongs to no menu, so it is attached again to let DeleteMenu
    // take it away; otherwise it would be left over at the end of the test.
    ASSERT_TRUE(InsertMenuW(file, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(recent),
                            u"Recent"));
    ASSERT_TRUE(DeleteMenu(file, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(recent));
    // Takes file along, as it is still attached to the bar.
    DestroyMenu(bar);
    EXPECT_FALSE(IsMenu(file));
}

TEST_F(MenuTest, ItemInfoRoundTripsInBothWidths) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    auto bmp = reinterpret_cast<HBITMAP>(0x5150);

    MENUITEMINFOW in{};
    in.cbSize = sizeof in;
    // The mask decides which fields are read. Text and type have separate bits here; the older
    // MIIM_TYPE used further down covers both at once.
    in.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_FTYPE | MIIM_SUBMENU |
               MIIM_CHECKMARKS | MIIM_BITMAP;
    in.fType = MFT_STRING | MFT_RADIOCHECK;
    in.fState = MFS_CHECKED | MFS_DEFAULT;
    in.wID = 42;
    in.hSubMenu = sub;
    in.hbmpChecked = bmp;
    in.dwItemData = 0xDA7A;
    in.dwTypeData = const_cast<LPWSTR>(u"W\u00e9de");
    in.hbmpItem = bmp;
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &in));

    MENUITEMINFOA a{};
    a.cbSize = sizeof a;
    // Reads everything that was set above, but through the narrow structure.
    a.fMask = in.fMask;
    ASSERT_TRUE(GetMenuItemInfoA(menu, 0, TRUE, &a));  // null text: cch is the length
    EXPECT_EQ(a.cch, 4u);
    // MFT_STRING is zero, so the radio flag is all that is left to see.
    EXPECT_EQ(a.fType, static_cast<UINT>(MFT_RADIOCHECK));
    EXPECT_EQ(a.fState, static_cast<UINT>(MFS_CHECKED | MFS_DEFAULT));
    EXPECT_EQ(a.wID, 42u);
    EXPECT_EQ(a.hSubMenu, sub);
    EXPECT_EQ(a.hbmpChecked, bmp);
    // Never set on insertion, so it reads as null although MIIM_CHECKMARKS covers both bitmaps.
    EXPECT_EQ(a.hbmpUnchecked, nullptr);
    EXPECT_EQ(a.dwItemData, 0xDA7Au);
    EXPECT_EQ(a.hbmpItem, bmp);

    // cch rules: at most cch - 1 characters, cch the number copied.
    struct CchCase {
        UINT cch;
        const char* text;
        UINT after;
    };
    // The text has four characters, so a cch of 5 copies them all, 3 leaves room for two and the
    // terminator, and 1 for the terminator alone. The first literal is written in two parts
    // because "d" and "e" are hex digits and would otherwise be read as part of the \xe9 escape.
    for (const CchCase& c : {CchCase{5,
                                     "W\xe9"
                                     "de",
                                     4},
                             CchCase{3, "W\xe9", 2}, CchCase{1, "", 0}}) {
        // Refilled each time, so the terminator found by the comparison must have been written by
        // this call.
        char buf[8] = "#######";
        a.fMask = MIIM_STRING;
        a.dwTypeData = buf;
        // cch is both input and output, so it has to be set again before each call.
        a.cch = c.cch;
        ASSERT_TRUE(GetMenuItemInfoA(menu, 42, FALSE, &a));
        EXPECT_STREQ(buf, c.text) << c.cch;
        EXPECT_EQ(a.cch, c.after) << c.cch;
    }

    // Changing through the narrow form, reading through the wide one.
    MENUITEMINFOA set{};
    set.cbSize = sizeof set;
    // MIIM_TYPE sets type and text together, and the state is replaced as a whole: the checked and
    // default bits from the insertion are gone when it is read back as just MFS_GRAYED.
    set.fMask = MIIM_TYPE | MIIM_STATE;
    set.fType = MFT_STRING;
    set.fState = MFS_GRAYED;
    set.dwTypeData = const_cast<LPSTR>("Caf\xe9");
    ASSERT_TRUE(SetMenuItemInfoA(menu, 42, FALSE, &set));
    WCHAR wbuf[16];
    MENUITEMINFOW w{};
    w.cbSize = sizeof w;
    w.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID;
    w.dwTypeData = wbuf;
    w.cch = 16;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &w));
    EXPECT_EQ(std::u16string(wbuf), u"Caf\u00e9");
    EXPECT_EQ(w.cch, 4u);
    EXPECT_EQ(w.fState, static_cast<UINT>(MFS_GRAYED));
    WCHAR text[8];
    EXPECT_EQ(GetMenuStringW(menu, 42, text, 8, MF_BYCOMMAND), 4);
    // Without a buffer the length of the text is returned.
    EXPECT_EQ(GetMenuStringA(menu, 0, nullptr, 0, MF_BYPOSITION), 4);
    char small[3];
    // Room for three characters holds two and the terminator, and the result is the two copied.
    EXPECT_EQ(GetMenuStringA(menu, 0, small, 3, MF_BYPOSITION), 2);
    EXPECT_STREQ(small, "Ca");

    // Sizes: the current one, or the one before hbmpItem without the newer masks.
    struct SizeCase {
        UINT cbSize;
        UINT mask;
        BOOL ok;
    };
    // hbmpItem is the last field, so its offset is the size of the structure as it was without it.
    const UINT old = offsetof(MENUITEMINFOW, hbmpItem);
    // The shorter size accepts MIIM_TYPE but not MIIM_STRING, one of the newer masks. Size 0, a
    // size 8 too large, and MIIM_TYPE mixed with MIIM_FTYPE are also refused.
    for (const SizeCase& c :
         {SizeCase{sizeof(MENUITEMINFOW), MIIM_ID, TRUE}, SizeCase{old, MIIM_ID | MIIM_TYPE, TRUE},
          SizeCase{old, MIIM_STRING, FALSE}, SizeCase{0, MIIM_ID, FALSE},
          SizeCase{sizeof(MENUITEMINFOW) + 8, MIIM_ID, FALSE},
          SizeCase{sizeof(MENUITEMINFOW), MIIM_TYPE | MIIM_FTYPE, FALSE}}) {
        MENUITEMINFOW q{};
        q.cbSize = c.cbSize;
        q.fMask = c.mask;
        SetLastError(0);
        EXPECT_EQ(GetMenuItemInfoW(menu, 0, TRUE, &q), c.ok) << c.cbSize << " " << c.mask;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
    }
    MENUITEMINFOW q{};
    q.cbSize = sizeof q;
    q.fMask = MIIM_ID;
    // The menu has one item, so position 7 does not exist; the error differs from the one for a
    // bad structure.
    EXPECT_FALSE(GetMenuItemInfoW(menu, 7, TRUE, &q));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
    DestroyMenu(menu);
}

TEST_F(MenuTest, StatesDefaultAndRadioChecks) {
    HMENU menu = CreatePopupMenu();
    for (UINT id = 1; id <= 4; ++id)
        AppendMenuW(menu, MF_STRING, id, (u"Item " + std::u16string(1, u'0' + id)).c_str());

    // Each call answers the state before it, -1 for a missing item.
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    // These calls read as a chain, where each expected result is the state set by the call before.
    // The next one uses position 0, which is the same item as id 1.
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYCOMMAND | MF_DISABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_ENABLED), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(menu, 9, MF_BYCOMMAND), -1);
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 9, MF_CHECKED), static_cast<DWORD>(-1));

    // Within the range 1 to 3 the mark goes to item 2; the next call moves it to position 2, so
    // item 2 must lose it. The failing call after that must leave the mark where it is.
    ASSERT_TRUE(CheckMenuRadioItem(menu, 1, 3, 2, MF_BYCOMMAND));
    ASSERT_TRUE(CheckMenuRadioItem(menu, 0, 2, 2, MF_BYPOSITION));   // item 3 now
    EXPECT_FALSE(CheckMenuRadioItem(menu, 0, 1, 3, MF_BYPOSITION));  // outside the range
    EXPECT_EQ(Shown(menu), "[ ] Item 1\n[ ] Item 2\n(o) Item 3\n[ ] Item 4\n");

    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));
    // By id this picks item 4; the next line picks position 1, which is item 2, and has to take
    // the default away from item 4.
    ASSERT_TRUE(SetMenuDefaultItem(menu, 4, FALSE));
    ASSERT_TRUE(SetMenuDefaultItem(menu, 1, TRUE));  // only one default at a time
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 2u);
    // TRUE asks for the position, so the same item is reported as 1 here and by its id, 2, above.
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 1u);
    EXPECT_FALSE(SetMenuDefaultItem(menu, 99, FALSE));
    // A disabled default counts only with GMDI_USEDISABLED.
    EnableMenuItem(menu, 2, MF_GRAYED);
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, GMDI_USEDISABLED), 2u);
    // An id of -1 clears the default. The check after it includes disabled items, because item 2
    // is still grayed and a default left on it would otherwise go unnoticed.
    ASSERT_TRUE(SetMenuDefaultItem(menu, static_cast<UINT>(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, GMDI_USEDISABLED), static_cast<UINT>(-1));
    DestroyMenu(menu);
}

LRESULT CALLBACK PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(h, msg, wp, lp);
}

// The class is registered on the first call and kept for the process, since registering the same
// name a second time would fail.
HWND MakeWindow(DWORD style, HWND parent = nullptr) {
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = u"MenuTestWindow";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, u"MenuTestWindow", u"w", style, 0, 0, 100, 100, parent, nullptr,
                           nullptr, nullptr);
}

TEST_F(MenuTest, WindowsMenuBarAndSystemMenu) {
    HWND top = MakeWindow(WS_OVERLAPPEDWINDOW);
    HWND child = MakeWindow(WS_CHILD, top);
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, u"&File");

    // A window starts without a menu, because the class names none and creation passes null.
    EXPECT_EQ(GetMenu(top), nullptr);
    ASSERT_TRUE(SetMenu(top, bar));
    EXPECT_EQ(GetMenu(top), bar);
    EXPECT_TRUE(DrawMenuBar(top));
    SetLastError(0);
    // A child window cannot have a menu bar, so this fails with its own error code and bar remains
    // attached to the top window.
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CHILD_WINDOW_MENU));
    EXPECT_FALSE(SetMenu(top, reinterpret_cast<HMENU>(0x77)));
    ASSERT_TRUE(SetMenu(top, nullptr));
    EXPECT_EQ(GetMenu(top), nullptr);
    EXPECT_TRUE(IsMenu(bar));  // SetMenu leaves the old menu to its owner
    // Attached again so that destroying the window also destroys the bar, as the end of the test
    // expects.
    ASSERT_TRUE(SetMenu(top, bar));

    HMENU sys = GetSystemMenu(top, FALSE);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(GetSystemMenu(top, FALSE), sys);  // the window's own copy
    EXPECT_EQ(Shown(sys),
              "[ ] &Restore (grayed)\n[ ] &Move\n[ ] &Size\n[ ] Mi&nimize\n[ ] Ma&ximize\n"
              "----\n[ ] &Close\tAlt+F4 (default)\n");
    // Changes this window's copy alone; after the revert the item is back in the menu fetched
    // next, which shows that the original was not touched.
    DeleteMenu(sys, SC_MAXIMIZE, MF_BYCOMMAND);
    EXPECT_EQ(GetSystemMenu(top, TRUE), nullptr);  // reverted: a fresh copy next time
    HMENU again = GetSystemMenu(top, FALSE);
    EXPECT_EQ(GetMenuState(again, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED));

    // The window's menus go with it, at once when the window code says so.
    HWND other = MakeWindow(WS_OVERLAPPED);
    HMENU otherSystem = GetSystemMenu(other, FALSE);
    // Drops the system menu while the window still exists; the window is destroyed normally
    // afterwards, with its menus already gone.
    plat::ForgetWindowMenus(other);
    EXPECT_FALSE(IsMenu(otherSystem));
    DestroyWindow(other);
    // Takes the bar, the system menu and the child window with it, so the test needs no
    // DestroyMenu call to bring the count back.
    DestroyWindow(top);
    EXPECT_EQ(GetMenu(top), nullptr);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(again));
}

// The fields are text, id, flags and children, and an item with children becomes a popup. Shared
// by the expected bytes and the loading checks below, so a change here means changing both.
std::vector<plat::MenuTemplateItem> SmallMenu() {
    using Item = plat::MenuTemplateItem;
    return {Item{u"&File",
                 0,
                 0,
                 {Item{u"&Open", 10, 0, {}}, plat::MenuTemplateSeparator(),
                  Item{u"E&xit", 11, MF_GRAYED, {}}}},
            Item{u"&Help", 20, MF_CHECKED, {}}};
}

TEST_F(MenuTest, ExtendedTemplateLoads) {
    std::vector<BYTE> bytes;
    // Writes the low byte first, the order in which templates are stored.
    auto word = [&](WORD w) {
        bytes.push_back(static_cast<BYTE>(w));
        bytes.push_back(static_cast<BYTE>(w >> 8));
    };
    auto dword = [&](DWORD d) {
        word(static_cast<WORD>(d));
        word(static_cast<WORD>(d >> 16));
    };
    // Adds the terminator and pads to a multiple of four, where the next item has to start. After
    // "A" the template is 50 bytes long, so two zeros bring it to 52.
    auto text = [&](const std::u16string& t) {
        for (char16_t c : t) word(c);
        word(0);
        while (bytes.size() % 4) bytes.push_back(0);
    };
    word(1), word(4), dword(0);                                      // version 1, help id
    dword(MFT_STRING), dword(0), dword(0), word(0x01), text(u"&F");  // popup
    dword(7);                                                        // its help id
    // The 0x80 marks the last item of its level. This one ends the popup's list, so the separator
    // after it belongs to the top level again.
    dword(MFT_RADIOCHECK), dword(MFS_CHECKED), dword(16), word(0x80), text(u"A");
    dword(MFT_SEPARATOR), dword(0), dword(0), word(0x80), text(u"");  // last
    // This form takes no length, so the shortened templates below go through a resource, which
    // carries its size.
    HMENU menu = LoadMenuIndirectW(bytes.data());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Shown(menu), "[ ] &F\n  (o) A\n----\n");
    DestroyMenu(menu);
    // Cut short anywhere, it loads nothing.
    HMODULE module = reinterpret_cast<HMODULE>(0x6D656E76);
    // Tries each length from zero up to one byte short. A failed load must also free what it had
    // built so far, or the count in TearDown would be off.
    for (DWORD size = 0; size < bytes.size(); ++size) {
        const plat::ResourceData cut[] = {{plat::RT_MENU_ID, 1, 0, bytes.data(), size}};
        uint64_t token = plat::RegisterModuleResources(module, {cut, {}, nullptr});
        EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(1)), nullptr) << size;
        // Removed on each pass, so the next, longer piece can be registered under the same module
        // and number.
        plat::UnregisterModuleResources(token);
    }
}

TEST_F(MenuTest, TemplateBytesAndLoading) {
    // Fixes the exact bytes, not just that the builder and the loader agree. In the flags word
    // 0x10 is a popup, which has no id after it, and 0x80 ends a level: 0x81 is a last item that
    // is grayed, 0x88 a last item that is checked.
    std::vector<BYTE> bytes = plat::BuildMenuTemplate(SmallMenu());
    // clang-format off
    const std::vector<BYTE> golden = {
        0x00, 0x00, 0x00, 0x00,                                   // version 0, offset 0
        0x10, 0x00, '&', 0, 'F', 0, 'i', 0, 'l', 0, 'e', 0, 0, 0,  // POPUP "&File"
        0x00, 0x00, 0x0A, 0x00, '&', 0, 'O', 0, 'p', 0, 'e', 0, 'n', 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0, 0,                             // SEPARATOR
        0x81, 0x00, 0x0B, 0x00, 'E', 0, '&', 0, 'x', 0, 'i', 0, 't', 0, 0, 0,  // GRAYED, END
        0x88, 0x00, 0x14, 0x00, '&', 0, 'H', 0, 'e', 0, 'l', 0, 'p', 0, 0, 0,  // CHECKED, END
    };
    // clang-format on
    EXPECT_EQ(bytes, golden);

    const std::string expected =
        "[ ] &File\n  [ ] &Open\n  ----\n  [ ] E&xit (grayed)\n[x] &Help\n";
    HMENU direct = LoadMenuIndirectW(bytes.data());
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(Shown(direct), expected);
    // Item 1 is the plain command "&Help", so the popup flag of "&File" before it must not carry
    // over.
    EXPECT_FALSE(GetMenuState(direct, 1, MF_BYPOSITION) & MF_POPUP);
    DestroyMenu(direct);

    // From a module's RT_MENU resource, by number in both widths.
    HMODULE module = reinterpret_cast<HMODULE>(0x6D656E75);
    const plat::ResourceData data[] = {
        {plat::RT_MENU_ID, 101, 0, bytes.data(), static_cast<DWORD>(bytes.size())}};
    uint64_t token = plat::RegisterModuleResources(module, {data, {}, nullptr});
    HMENU a = LoadMenuA(module, MAKEINTRESOURCEA(101));
    HMENU w = LoadMenuW(module, MAKEINTRESOURCEW(101));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(a), expected);
    EXPECT_EQ(Shown(w), expected);
    // A number that the module does not hold loads nothing.
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(102)), nullptr);
    DestroyMenu(a);
    DestroyMenu(w);

    // Damaged templates load nothing: cut short anywhere, nested too deep, or of
    // another version.
    for (DWORD size = 0; size < bytes.size(); ++size) {
        // Uses number 103 because the complete template is still registered as 101 for the same
        // module and must not be the one that answers.
        const plat::ResourceData cut[] = {{plat::RT_MENU_ID, 103, 0, bytes.data(), size}};
        uint64_t cutToken = plat::RegisterModuleResources(module, {cut, {}, nullptr});
        EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(103)), nullptr) << size;
        plat::UnregisterModuleResources(cutToken);
    }
    std::vector<plat::MenuTemplateItem> deep{{u"leaf", 1, 0, {}}};
    // Each pass wraps the list so far in a new popup "p", so the leaf ends up under 40 of them,
    // deeper than the loader accepts.
    for (int level = 0; level < 40; ++level) deep = {{u"p", 0, 0, std::move(deep)}};
    std::vector<BYTE> tooDeep = plat::BuildMenuTemplate(deep);
    // Cleared first, so the code read below comes from the call under test.
    SetLastError(0);
    EXPECT_EQ(LoadMenuIndirectW(tooDeep.data()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The first word is the version, and 2 is neither the plain 0 nor the extended 1 of the
    // templates above.
    const BYTE unknown[] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LoadMenuIndirectW(unknown), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Removes the complete template registered as 101, which was kept during the checks of damaged
    // ones.
    plat::UnregisterModuleResources(token);
}

}  // namespace
