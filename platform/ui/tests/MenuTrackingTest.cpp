// Popup menus answered from a script: what the owner window is sent, what is
// chosen, and what is recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "machine/DebugSink.h"
#include "machine/Drawing.h"
#include "machine/Menus.h"

namespace {

// Messages OwnerProc has handled, one string each, in arrival order. Tests compare the whole
// vector, so an extra, missing or reordered message fails them. OwnerProc adds to it; SetUp
// empties it before each test.
std::vector<std::string> gSeen;
// A command the owner grays while the popup opens.
UINT gGrayOnOpen = 0;

// Logs the menu messages and answers them itself; everything else, window creation included, goes
// to DefWindowProcW unlogged and so cannot disturb the exact comparisons.
LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ENTERMENULOOP:
            gSeen.push_back("ENTERMENULOOP");
            return 0;
        case WM_EXITMENULOOP:
            gSeen.push_back("EXITMENULOOP");
            return 0;
        case WM_INITMENU:
            gSeen.push_back("INITMENU");
            return 0;
        case WM_INITMENUPOPUP:
            // The low word is the popup's position in its parent: 0 for the tracked menu itself, 4
            // for "More", since the separator counts as a position too.
            gSeen.push_back("INITMENUPOPUP " + std::to_string(LOWORD(lp)));
            // MF_GRAYED without MF_BYPOSITION means the value is a command id. This runs for each
            // popup that opens, before the choice is settled.
            if (gGrayOnOpen) EnableMenuItem(reinterpret_cast<HMENU>(wp), gGrayOnOpen, MF_GRAYED);
            return 0;
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            gSeen.push_back("MEASUREITEM " + std::to_string(mis->itemID));
            EXPECT_EQ(mis->CtlType, static_cast<UINT>(ODT_MENU));
            // The width depends on the id so that the widest item can be told apart: ids 1, 2 and
            // 3 ask for 101, 102 and 103.
            mis->itemWidth = 100 + mis->itemID;
            mis->itemHeight = 22;
            return TRUE;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            // The data is printed in decimal, so 0xA1 shows up as 161 in the expected log.
            gSeen.push_back("DRAWITEM " + std::to_string(dis->itemID) + " data=" +
                            std::to_string(dis->itemData) + (dis->hDC ? " dc" : " no dc"));
            // What the owner draws lands on the DC it was given.
            if (dis->hDC) TextOutW(dis->hDC, dis->rcItem.left, dis->rcItem.top, u"x", 1);
            return TRUE;
        }
        case WM_COMMAND:
            gSeen.push_back("COMMAND " + std::to_string(LOWORD(wp)));
            return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

class MenuTrackingTest : public testing::Test {
protected:
    // Builds a fresh owner and menu for each test, so graying done by one test cannot reach the
    // next. Nothing unregisters the class, so later tests in the same process register the same
    // name again and the result is not checked.
    void SetUp() override {
        plat::ResetMenuScript();
        gSeen.clear();
        gGrayOnOpen = 0;
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"MenuOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, u"MenuOwner", u"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
        // Positions matter below: About 0, separator 1, Open on error 2, Open when printing 3,
        // More 4. In the flattened records the submenu's item follows its parent, which puts Deep
        // at 5 and Exit at 6.
        menu_ = CreatePopupMenu();
        AppendMenuW(menu_, MF_STRING, 103, u"About...");
        AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu_, MF_STRING | MF_CHECKED, 104, u"Open on error");
        AppendMenuW(menu_, MF_STRING | MF_GRAYED, 105, u"Open when printing");
        HMENU sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, 201, u"&Deep\tCtrl+D");
        // With MF_POPUP the id argument carries the submenu's handle. The submenu then belongs to
        // menu_ and is destroyed with it, so TearDown has no handle of its own for it.
        AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
        AppendMenuW(menu_, MF_STRING, 107, u"E&xit");
        // FALSE makes 107 a command id, not a position.
        SetMenuDefaultItem(menu_, 107, FALSE);
    }
    void TearDown() override {
        DestroyMenu(menu_);
        DestroyWindow(owner_);
        plat::ResetMenuScript();
    }
    // Runs the owner's posted messages.
    void Pump() {
        // A posted WM_COMMAND reaches OwnerProc only through this loop, so tests call it before
        // checking that a command did or did not arrive.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    HWND owner_ = nullptr;
    HMENU menu_ = nullptr;
};

// With TPM_RETURNCMD the return value is the chosen id itself. Pumping before the log is compared
// gives a wrongly posted command the chance to show up.
TEST_F(MenuTrackingTest, ReturnCmdAnswersTheChoiceWithoutCommand) {
    plat::PushMenuChoice(104);
    EXPECT_EQ(TrackPopupMenu(menu_, TPM_RIGHTBUTTON | TPM_RETURNCMD, 30, 40, 0, owner_, nullptr),
              104);
    Pump();
    // Item 104 sits in the top menu, so "More" is never opened and there is no "INITMENUPOPUP 4".
    EXPECT_EQ(gSeen, (std::vector<std::string>{"ENTERMENULOOP", "INITMENU", "INITMENUPOPUP 0",
                                               "EXITMENULOOP"}));

    auto records = plat::MenuRecords();
    ASSERT_EQ(records.size(), 1u);
    const plat::MenuTrackRecord& r = records[0];
    EXPECT_EQ(r.menu, menu_);
    EXPECT_EQ(r.owner, owner_);
    EXPECT_EQ(r.flags, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_RETURNCMD));
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(r.chosen, 104u);
    EXPECT_TRUE(r.scripted);
    // Five top-level items, the separator and the one submenu item, flattened into a single list.
    ASSERT_EQ(r.items.size(), 7u);
    EXPECT_EQ(r.items[2].text, u"Open on error");
    EXPECT_EQ(r.items[2].state, static_cast<UINT>(MFS_CHECKED));
    EXPECT_TRUE(r.items[4].popup);
    EXPECT_EQ(r.items[5].level, 1);
    EXPECT_TRUE(r.items[6].isDefault);
    // The rendering keeps the raw text, ampersand and tab included, and indents the submenu item
    // by two spaces.
    EXPECT_EQ(r.rendering,
              "[ ] About...\n----\n[x] Open on error\n[ ] Open when printing (grayed)\n"
              "[ ] More\n  [ ] &Deep\tCtrl+D\n[ ] E&xit (default)\n");
}

TEST_F(MenuTrackingTest, WithoutReturnCmdTheCommandIsPostedToTheOwner) {
    // "Exit" finds "E&xit": the text is matched without the mnemonic's ampersand.
    plat::PushMenuChoiceText(u"Exit");
    // Without TPM_RETURNCMD the result only says that tracking succeeded, hence TRUE and not 107.
    EXPECT_EQ(TrackPopupMenuEx(menu_, TPM_LEFTALIGN, 0, 0, owner_, nullptr), TRUE);
    EXPECT_EQ(gSeen.back(), "EXITMENULOOP");  // the command comes through the queue
    Pump();
    EXPECT_EQ(gSeen.back(), "COMMAND 107");
}

TEST_F(MenuTrackingTest, ChoicesThatChooseNothing) {
    struct Case {
        const char* name;
        void (*script)();
        UINT expected;
    };
    // The first case is the exception that does choose: "Deep" matches "&Deep\tCtrl+D", so both
    // ampersand and shortcut are left out of the comparison. For the others TPM_RETURNCMD gives 0,
    // whatever the reason.
    const Case cases[] = {
        {"by text in a submenu", [] { plat::PushMenuChoiceText(u"Deep"); }, 201},
        {"grayed item", [] { plat::PushMenuChoice(105); }, 0},
        {"missing id", [] { plat::PushMenuChoice(999); }, 0},
        {"popup item", [] { plat::PushMenuChoiceText(u"More"); }, 0},
        {"dismissed", [] { plat::PushMenuDismiss(); }, 0},
        {"nothing scripted", [] {}, 0},
    };
    for (const Case& c : cases) {
        c.script();
        EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr),
                  static_cast<BOOL>(c.expected))
            << c.name;
        // A choice is used up even when it chooses nothing; a leftover would answer the next
        // case's call.
        EXPECT_EQ(plat::PendingMenuChoices(), 0u) << c.name;
    }
    // No command is posted for nothing chosen.
    gSeen.clear();
    plat::PushMenuChoice(105);
    // TPM_NONOTIFY silences even the menu loop messages, so the log stays empty. The result is
    // still nonzero, because without TPM_RETURNCMD it reports success and not a choice.
    EXPECT_TRUE(TrackPopupMenu(menu_, TPM_NONOTIFY, 0, 0, 0, owner_, nullptr));
    Pump();
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(MenuTrackingTest, UnscriptedTrackingIsLoggedAndRecorded) {
    // Has to exist before the call whose output it is to catch.
    plat::DebugCapture capture;
    EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 5, 6, 0, owner_, nullptr), 0);
    EXPECT_NE(capture.Text().find("TrackPopupMenu at (5,6): nothing chosen (no script)"),
              std::string::npos);
    auto records = plat::MenuRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].scripted);
}

TEST_F(MenuTrackingTest, OwnerChangesWhileOpeningCount) {
    // The owner grays the choice as the submenu opens: nothing is chosen.
    gGrayOnOpen = 201;
    plat::PushMenuChoice(201);
    EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0);
    // "INITMENUPOPUP 4" shows that the submenu was opened on the way to 201, and that the item's
    // state counted after the owner had its say.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"ENTERMENULOOP", "INITMENU", "INITMENUPOPUP 0",
                                               "INITMENUPOPUP 4", "EXITMENULOOP"}));
}

TEST_F(MenuTrackingTest, OwnerDrawnItemsAreMeasuredThenDrawn) {
    HMENU od = CreatePopupMenu();
    // For an owner-drawn item the last argument is the application's own value, not text; it comes
    // back as itemData.
    AppendMenuW(od, MF_OWNERDRAW, 1, reinterpret_cast<LPCWSTR>(0xA1));
    AppendMenuW(od, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(od, MF_OWNERDRAW | MF_CHECKED, 2, reinterpret_cast<LPCWSTR>(0xA2));
    AppendMenuW(od, MF_OWNERDRAW | MF_GRAYED, 3, reinterpret_cast<LPCWSTR>(0xA3));
    size_t gdiBefore = plat::GdiObjectCount();
    plat::PushMenuChoice(3);  // drawn selected, but grayed: nothing chosen
    EXPECT_EQ(TrackPopupMenu(od, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0);
    // All items are measured before the first is drawn, as each rectangle needs the common width.
    // The separator is neither measured nor drawn by the owner.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"ENTERMENULOOP", "INITMENU", "INITMENUPOPUP 0",
                                               "MEASUREITEM 1", "MEASUREITEM 2", "MEASUREITEM 3",
                                               "DRAWITEM 1 data=161 dc", "DRAWITEM 2 data=162 dc",
                                               "DRAWITEM 3 data=163 dc", "EXITMENULOOP"}));
    EXPECT_EQ(plat::GdiObjectCount(), gdiBefore);  // the DC went with the tracking
    auto drawn = plat::MenuRecords().back().drawn;
    ASSERT_EQ(drawn.size(), 3u);
    struct Expect {
        UINT id;
        UINT state;
        RECT rc;
    };
    // Stacked from the top, as wide as the widest; the separator takes 9 pixels.
    const Expect expect[] = {{1, 0, {0, 0, 103, 22}},
                             {2, ODS_CHECKED, {0, 31, 103, 53}},
                             {3, ODS_SELECTED | ODS_GRAYED, {0, 53, 103, 75}}};
    // The tops follow from the heights: item 1 covers 0 to 22, the separator 22 to 31, item 2 31
    // to 53 and item 3 53 to 75. The right edge is 103, item 3's width, for each of them.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].itemID, expect[i].id);
        EXPECT_EQ(drawn[i].itemState, expect[i].state) << i;
        EXPECT_EQ(drawn[i].rcItem.top, expect[i].rc.top) << i;
        EXPECT_EQ(drawn[i].rcItem.bottom, expect[i].rc.bottom) << i;
        EXPECT_EQ(drawn[i].rcItem.right, expect[i].rc.right) << i;
    }
    EXPECT_EQ(plat::RenderMenu(od),
              "[ ] <owner-drawn>\n----\n[x] <owner-drawn>\n[ ] <owner-drawn> (grayed)\n");
    // This menu was never attached to menu_, so TearDown would not destroy it.
    DestroyMenu(od);
}

TEST_F(MenuTrackingTest, Refusals) {
    // Cleared so that the first error check cannot pass on an old value. The later checks each
    // expect a different code from the one before.
    SetLastError(0);
    EXPECT_EQ(
        TrackPopupMenu(reinterpret_cast<HMENU>(0x99), TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, reinterpret_cast<HWND>(0x99), nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // Zeroed, so cbSize is 0 and not the structure's size, which is what gets it refused.
    TPMPARAMS bad{};
    EXPECT_EQ(TrackPopupMenuEx(menu_, TPM_RETURNCMD, 0, 0, owner_, &bad), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A refused call leaves no record, unlike a call in which nothing was chosen.
    EXPECT_TRUE(plat::MenuRecords().empty());
}

}  // namespace
