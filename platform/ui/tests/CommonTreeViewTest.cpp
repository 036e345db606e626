// The tree view: inserting, walking, sorting, items' fields in both widths,
// selection and expansion with their notifications in order, deletion telling
// of every item, the user's clicks and the rendering.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CommonTestParent.h"
#include "machine/CommonControls.h"
#include "machine/Render.h"

namespace {

using cctest::Parent;
using Lines = std::vector<std::string>;

// Gives each test its own parent window with an empty tree in it. The helpers insert items and
// read them back, while parent logs what the tree tells.
class CommonTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree is a child of the parent's window and is destroyed with it unless a test does
        // so earlier.
        tree = parent.Child(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 1027,
                            u"", 10, 10, 200, 160);
        ASSERT_TRUE(tree);
    }
    // The lParam defaults to 0, which is why deletions are logged as "#0". The two image numbers
    // differ so that a test can tell the fields apart.
    HTREEITEM Add(const char16_t* text, HTREEITEM under = TVI_ROOT, HTREEITEM after = TVI_LAST,
                  LPARAM param = 0) {
        TVINSERTSTRUCTW is{};
        is.hParent = under;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        is.item.pszText = const_cast<LPWSTR>(text);
        is.item.lParam = param;
        is.item.iImage = 4;
        is.item.iSelectedImage = 5;
        auto item = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
        // A refused insertion files its text under the null handle, which does no harm because
        // Name answers "-" for null before it looks here.
        names[item] = plat::Utf16ToUtf8(text);
        return item;
    }
    // Answers from the map without asking the tree, so it causes no notifications and still works
    // for deleted items. A handle that Add didn't return gives an empty string.
    std::string Name(HTREEITEM item) { return item ? names[item] : "-"; }
    // Asks the tree itself, unlike Name. An item with a callback text therefore makes the tree
    // notify the parent, and a handle the tree refuses gives "(none)".
    std::string Text(HTREEITEM item) {
        WCHAR text[64] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = 64;
        return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))
                   ? plat::Utf16ToUtf8(text)
                   : "(none)";
    }
    // Lists direct children only, in the tree's order and separated by spaces.
    std::string Children(HTREEITEM under) {
        std::string out;
        for (HTREEITEM i = TreeView_GetChild(tree, under); i; i = TreeView_GetNextSibling(tree, i))
            out += cctest::Concat(out.empty() ? "" : " ", Text(i));
        return out;
    }
    // Drops whatever the rendering puts before "tree:". If that word were missing, substr would
    // throw and the test would fail.
    std::string Rendered() {
        std::string all = plat::RenderWindow(tree);
        return all.substr(all.find("tree:"));
    }

    // Declared first and so destroyed last: names is already gone when the tree is torn down,
    // which is one more reason for ~Parent to drop the handler first.
    Parent parent;
    HWND tree = nullptr;
    std::map<HTREEITEM, std::string> names;
};

// Sends the wide message whatever the build's default width is, and the cast lets it take a
// TVITEMEXW as well.
#define TreeView_GetItem_W(hwnd, p) SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(p))

TEST_F(CommonTreeViewTest, InsertWalkSortAndRender) {
    HTREEITEM printer = Add(u"Printer");
    HTREEITEM device = Add(u"Device");
    // Inserted third but placed first, so the roots read driver, Printer, Device.
    HTREEITEM driver = Add(u"driver", TVI_ROOT, TVI_FIRST);
    HTREEITEM port = Add(u"Port", printer);
    HTREEITEM shared = Add(u"Shared", printer, port);
    // Each TVI_SORT insertion finds its place among the existing siblings without regard to case:
    // bar goes before Port, Zed to the end, and Wi-Fi between Shared and Zed.
    HTREEITEM bar = Add(u"bar", printer, TVI_SORT);
    HTREEITEM zed = Add(u"Zed", printer, TVI_SORT);
    HTREEITEM wifi = Add(u"Wi-Fi", printer, TVI_SORT);
    ASSERT_TRUE(printer && device && driver && port && shared && bar && zed && wifi);
    // A null structure and an unknown parent are both refused, and the count below shows that
    // neither left an item behind.
    EXPECT_EQ(SendMessageW(tree, TVM_INSERTITEMW, 0, 0), 0);
    EXPECT_EQ(Add(u"Orphan", reinterpret_cast<HTREEITEM>(999)), nullptr);

    // Three roots and five children of Printer.
    EXPECT_EQ(TreeView_GetCount(tree), 8u);
    EXPECT_EQ(Children(TVI_ROOT), "driver Printer Device");
    EXPECT_EQ(Children(printer), "bar Port Shared Wi-Fi Zed");

    struct Walk {
        UINT code;
        HTREEITEM from;
        HTREEITEM expected;
    };
    // Nothing is expanded yet, so the visible item after Printer is Device, and Device is also the
    // last visible one. A null start for TVGN_CHILD means the root level, and an unknown handle
    // leads nowhere.
    const Walk walks[] = {
        {TVGN_ROOT, nullptr, driver},
        {TVGN_NEXT, driver, printer},
        {TVGN_NEXT, device, nullptr},
        {TVGN_PREVIOUS, printer, driver},
        {TVGN_PREVIOUS, driver, nullptr},
        {TVGN_PARENT, port, printer},
        {TVGN_PARENT, printer, nullptr},
        {TVGN_CHILD, printer, bar},
        {TVGN_CHILD, port, nullptr},
        {TVGN_CHILD, nullptr, driver},
        {TVGN_FIRSTVISIBLE, nullptr, driver},
        {TVGN_NEXTVISIBLE, printer, device},
        {TVGN_LASTVISIBLE, nullptr, device},
        {TVGN_CARET, nullptr, nullptr},
        {TVGN_NEXT, reinterpret_cast<HTREEITEM>(12345), nullptr},
    };
    // Comparing names instead of handles makes a failure readable.
    for (const Walk& w : walks)
        EXPECT_EQ(Name(TreeView_GetNextItem(tree, w.from, w.code)), Name(w.expected))
            << "code " << w.code << " from " << Name(w.from);

    // FALSE sorts the roots alone. Lower-case driver lands between Device and Printer, which shows
    // that case is ignored.
    SendMessageW(tree, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(Children(TVI_ROOT), "Device driver Printer");
    // These two go in out of order, two levels below the root, so that only a sort that descends
    // (TRUE) can put Able before alpha.
    Add(u"alpha", port);
    Add(u"Able", port);
    SendMessageW(tree, TVM_SORTCHILDREN, TRUE, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(Children(port), "Able alpha");

    // The caller's order: by lParam, descending.
    TVSORTCB sort{printer,
                  [](LPARAM a, LPARAM b, LPARAM) -> int { return a > b   ? -1
                                                                 : a < b ? 1
                                                                         : 0; }, 0};
    // Numbers the children in their present order, bar 1, Port 2, Shared 3, Wi-Fi 4 and Zed 5, so
    // the descending callback must reverse them exactly.
    int order = 0;
    for (HTREEITEM i = TreeView_GetChild(tree, printer); i; i = TreeView_GetNextSibling(tree, i)) {
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = i;
        tv.lParam = ++order;
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    }
    EXPECT_TRUE(SendMessageW(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(Children(printer), "Zed Wi-Fi Shared Port bar");

    TreeView_Expand(tree, printer, TVE_EXPAND);
    TreeView_SelectItem(tree, shared);
    // The star marks the selection, [-] an expanded item and [+] a collapsed one with children.
    // Port is collapsed, so Able and alpha don't appear.
    EXPECT_EQ(Rendered(),
              "tree:\n"
              "    Device\n"
              "    driver\n"
              "    [-] Printer\n"
              "      Zed\n"
              "      Wi-Fi\n"
              "      Shared*\n"
              "      [+] Port\n"
              "      bar\n");
}

TEST_F(CommonTreeViewTest, ItemFieldsAndWidths) {
    HTREEITEM item = Add(u"Firmware 1.02", TVI_ROOT, TVI_LAST, 77);
    // Room for seven characters and the terminator, so "Firmware 1.02" comes back as "Firmwar".
    WCHAR text[8] = {};
    TVITEMEXW tv{};
    tv.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 8;
    // Asks for all the low state bits, so the zero expected below means that none of them is set
    // on a new item.
    tv.stateMask = 0xFFFF;
    ASSERT_TRUE(TreeView_GetItem_W(tree, &tv));
    EXPECT_EQ(plat::Utf16ToUtf8(text), "Firmwar");  // cut to the buffer
    EXPECT_EQ(tv.iImage, 4);
    EXPECT_EQ(tv.iSelectedImage, 5);
    EXPECT_EQ(tv.lParam, 77);
    EXPECT_EQ(tv.state, 0u);
    EXPECT_EQ(tv.cChildren, 0);

    TVITEMA set{};
    set.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
    set.hItem = item;
    set.pszText = const_cast<LPSTR>("Caf\xe9");  // the ANSI code page
    set.state = TVIS_BOLD;
    // The mask limits the change to the bold bit. The check with 0xFFFF then shows that bold is
    // the only bit set.
    set.stateMask = TVIS_BOLD;
    set.cChildren = 1;
    ASSERT_TRUE(SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
    // The single byte E9 went in through the ANSI message and is stored as U+00E9, which is the
    // two bytes C3 A9 in UTF-8. Reading through the ANSI message below gives the single byte back.
    EXPECT_EQ(Text(item), "Caf\xc3\xa9");
    EXPECT_EQ(TreeView_GetItemState(tree, item, 0xFFFF), static_cast<UINT>(TVIS_BOLD));
    char narrow[16] = {};
    TVITEMA get{};
    get.mask = TVIF_TEXT | TVIF_CHILDREN;
    get.hItem = item;
    get.pszText = narrow;
    get.cchTextMax = 16;
    ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_STREQ(narrow, "Caf\xe9");
    EXPECT_EQ(get.cChildren, 1);  // told, though it has none yet
    // Unknown items.
    get.hItem = reinterpret_cast<HTREEITEM>(4242);
    // The rest of the structure is unchanged from the successful call, so the handle alone causes
    // the refusal. The next call passes no structure at all.
    EXPECT_FALSE(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_FALSE(SendMessageA(tree, TVM_GETITEMA, 0, 0));

    // A callback text is asked of the parent each time.
    TVINSERTSTRUCTW is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    // Stands in place of a string and tells the tree to ask its parent with TVN_GETDISPINFO when
    // the text is needed.
    is.item.pszText = LPSTR_TEXTCALLBACKW;
    auto asked = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
    parent.onNotify = [](NMHDR* nm) -> LRESULT {
        if (nm->code == TVN_GETDISPINFOW) {
            auto* di = reinterpret_cast<NMTVDISPINFOW*>(nm);
            static const char16_t answer[] = u"Asked";
            // Six units are the five letters and the terminator, written into the buffer that the
            // tree supplies.
            std::copy(answer, answer + 6, di->item.pszText);
        }
        return 0;
    };
    // Clears earlier lines, so the check after the read sees exactly one request.
    parent.Take();
    EXPECT_EQ(Text(asked), "Asked");
    EXPECT_EQ(parent.Take(), Lines{"TVN_GETDISPINFOW"});

    // Image lists are kept, not owned.
    auto list = reinterpret_cast<HIMAGELIST>(0x1234);
    EXPECT_EQ(TreeView_SetImageList(tree, list, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(TreeView_GetImageList(tree, TVSIL_NORMAL), list);
    EXPECT_EQ(TreeView_GetImageList(tree, TVSIL_STATE), nullptr);
    EXPECT_EQ(TreeView_SetImageList(tree, nullptr, TVSIL_NORMAL), list);
}

TEST_F(CommonTreeViewTest, SelectionAndExpansionNotifyInOrder) {
    HTREEITEM printer = Add(u"Printer");
    HTREEITEM port = Add(u"Port", printer);
    HTREEITEM usb = Add(u"USB", port);
    HTREEITEM other = Add(u"Other");
    parent.Take();

    // One step of the scenario: what to do, what it must return and the exact lines it must cause.
    struct Action {
        const char* what;
        std::function<BOOL()> run;
        BOOL result;
        Lines log;
    };
    // The answer to the two "changing" notifications, where nonzero forbids the change. The
    // handler reads it by reference, so a step can switch it while the table runs.
    LRESULT refuse = 0;
    parent.onNotify = [&](NMHDR* nm) -> LRESULT {
        return nm->code == TVN_SELCHANGINGW || nm->code == TVN_ITEMEXPANDINGW ? refuse : 0;
    };
    // The steps depend on each other, because each starts from the state the previous one left. In
    // selection lines, action 0 means an unknown cause. In expansion lines, 1 is collapse and 2 is
    // expand. Selecting the hidden USB first moves the selection and then expands its ancestors
    // from the outside in. Collapsing Printer later moves the selection up to it, but sends no
    // expansion lines because Printer has already been expanded once.
    const Action actions[] = {
        {"select hidden item",
         [&] { return TreeView_SelectItem(tree, usb); },
         TRUE,
         {"TVN_SELCHANGINGW - > USB action 0", "TVN_SELCHANGEDW - > USB action 0",
          "TVN_ITEMEXPANDINGW Printer action 2", "TVN_ITEMEXPANDEDW Printer action 2",
          "TVN_ITEMEXPANDINGW Port action 2", "TVN_ITEMEXPANDEDW Port action 2"}},
        {"select it again", [&] { return TreeView_SelectItem(tree, usb); }, TRUE, {}},
        {"collapse the caret's ancestor",
         [&] { return TreeView_Expand(tree, printer, TVE_COLLAPSE); },
         TRUE,
         {"TVN_SELCHANGINGW USB > Printer action 0", "TVN_SELCHANGEDW USB > Printer action 0"}},
        {"expand again: once is enough to be told",
         [&] { return TreeView_Expand(tree, printer, TVE_EXPAND); },
         TRUE,
         {}},
        {"expand an expanded item",
         [&] { return TreeView_Expand(tree, printer, TVE_EXPAND); },
         FALSE,
         {}},
        {"expand a leaf", [&] { return TreeView_Expand(tree, other, TVE_EXPAND); }, FALSE, {}},
        {"the user's toggle is always told",
         [&] {
             // Printer is expanded at this point, so the toggle collapses it. Unlike
             // TreeView_Expand, it notifies although Printer has been expanded before.
             plat::TreeViewUserToggle(tree, printer);
             return TRUE;
         },
         TRUE,
         {"TVN_ITEMEXPANDINGW Printer action 1", "TVN_ITEMEXPANDEDW Printer action 1"}},
        {"refused selection",
         [&] {
             // Stays set for the next step too. A refused change ends after the "changing" line,
             // so no "changed" line follows it.
             refuse = 1;
             return TreeView_SelectItem(tree, other);
         },
         FALSE,
         {"TVN_SELCHANGINGW Printer > Other action 0"}},
        {"refused expansion",
         [&] {
             // Printer was collapsed two steps earlier, so this toggle asks to expand. The
             // toggle's own result isn't used, so the step checks the state bit to show that
             // Printer stayed closed.
             plat::TreeViewUserToggle(tree, printer);
             return TreeView_GetItemState(tree, printer, TVIS_EXPANDED) == 0;
         },
         TRUE,
         {"TVN_ITEMEXPANDINGW Printer action 2"}},
    };
    // The action must run before Take, which then collects just that step's lines.
    for (const Action& a : actions) {
        EXPECT_EQ(a.run(), a.result) << a.what;
        EXPECT_EQ(parent.Take(), a.log) << a.what;
    }
    EXPECT_EQ(Name(TreeView_GetSelection(tree)), "Printer");
    EXPECT_EQ(TreeView_GetItemState(tree, printer, TVIS_SELECTED),
              static_cast<UINT>(TVIS_SELECTED));
    EXPECT_FALSE(TreeView_SelectItem(tree, reinterpret_cast<HTREEITEM>(999)));
    refuse = 0;
    // Printer is still collapsed, so showing USB means expanding it, and in that case the message
    // answers 0.
    EXPECT_TRUE(TreeView_EnsureVisible(tree, usb) == 0);
    EXPECT_NE(TreeView_GetItemState(tree, port, TVIS_EXPANDED), 0u);
}

// The logged lines carry just the lParam, which is 0 for each item here, so the first half checks
// how many deletions are told and when. The second half reads the texts to check their order.
TEST_F(CommonTreeViewTest, DeletingTellsOfEveryItemChildrenFirst) {
    HTREEITEM printer = Add(u"Printer");
    HTREEITEM port = Add(u"Port", printer);
    Add(u"USB", port);
    HTREEITEM shared = Add(u"Shared", printer);
    Add(u"Other");
    TreeView_SelectItem(tree, port);
    // Selecting Port has notified the parent, and those lines aren't part of this check.
    parent.Take();

    EXPECT_TRUE(TreeView_DeleteItem(tree, port));
    // The selection moves to the next sibling before anything is deleted. Then come two deletions,
    // for USB and for Port.
    EXPECT_EQ(parent.Take(), (Lines{"TVN_SELCHANGINGW Port > Shared action 0",
                                    "TVN_SELCHANGEDW Port > Shared action 0", "TVN_DELETEITEMW #0",
                                    "TVN_DELETEITEMW #0"}));
    EXPECT_EQ(Name(TreeView_GetSelection(tree)), "Shared");
    // Five items less Port and its child USB. The old handle is now unknown, so deleting it again
    // fails.
    EXPECT_EQ(TreeView_GetCount(tree), 3u);
    EXPECT_FALSE(TreeView_DeleteItem(tree, port));

    // Each deleted item still answers while the parent hears of it.
    Lines seen;
    // Text sends a message back to the tree from inside its own notification, so the tree must
    // keep the item readable until the parent has answered.
    parent.onNotify = [&](NMHDR* nm) -> LRESULT {
        if (nm->code == TVN_DELETEITEMW)
            seen.push_back(Text(reinterpret_cast<NMTREEVIEWW*>(nm)->itemOld.hItem));
        return 0;
    };
    EXPECT_TRUE(TreeView_DeleteAllItems(tree));
    // A child comes before its parent, and the roots go in their order.
    EXPECT_EQ(seen, (Lines{"Shared", "Printer", "Other"}));
    // With everything going, the selection changes to nothing, again ahead of the deletions. The
    // handler's reads add no lines because these items hold their own text.
    EXPECT_EQ(parent.Take(),
              (Lines{"TVN_SELCHANGINGW Shared > - action 0", "TVN_SELCHANGEDW Shared > - action 0",
                     "TVN_DELETEITEMW #0", "TVN_DELETEITEMW #0", "TVN_DELETEITEMW #0"}));
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
    EXPECT_EQ(Text(shared), "(none)");

    Add(u"Last");
    parent.onNotify = nullptr;
    // Destroying the window must report the remaining item just as an explicit deletion does.
    DestroyWindow(tree);
    tree = nullptr;
    EXPECT_EQ(parent.Take(), Lines{"TVN_DELETEITEMW #0"});
}

// However deep a tree grows, walking, rendering, sorting and deleting it stay
// within bounds.
TEST_F(CommonTreeViewTest, DeepTreesAreWalkedWithoutRecursion) {
    // Builds one chain in which each item is the only child of the one before. Code that called
    // itself once per level would use stack in proportion to this depth.
    constexpr int kDepth = 30000;
    HTREEITEM under = TVI_ROOT;
    HTREEITEM first = nullptr;
    for (int i = 0; i < kDepth; ++i) {
        TVINSERTSTRUCTW is{};
        is.hParent = under;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT | TVIF_STATE;
        is.item.pszText = const_cast<LPWSTR>(u"x");
        // Each item is inserted already expanded, so the whole chain is visible and the deepest
        // item is the last visible one.
        is.item.state = is.item.stateMask = TVIS_EXPANDED;
        under = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
        ASSERT_TRUE(under);
        // Keeps the top of the chain, whose deletion takes all the others with it.
        if (!first) first = under;
    }
    EXPECT_EQ(TreeView_GetLastVisible(tree), under);
    // With one child per level the order can't change; what counts here is the descent through all
    // the levels.
    EXPECT_TRUE(TreeView_SortChildren(tree, TVI_ROOT, TRUE));
    std::string rendered = Rendered();
    // Of 30000 items the rendering shows 10000 and sums up the rest in one line.
    EXPECT_NE(rendered.find("    ... 20000 more"), std::string::npos);
    int deleted = 0;
    parent.onNotify = [&](NMHDR* nm) -> LRESULT {
        // The comparison adds 1 for each deletion told, so the total must equal the depth.
        deleted += nm->code == TVN_DELETEITEMW;
        return 0;
    };
    EXPECT_TRUE(TreeView_DeleteItem(tree, first));
    EXPECT_EQ(deleted, kDepth);
    parent.log.clear();
}

TEST_F(CommonTreeViewTest, AnsiParentGetsAnsiNotifications) {
    // Must be set before the child is created, since the new tree asks for it then. The fixture's
    // own tree was created while the answer was still Unicode, hence a second one.
    parent.notifyFormat = NFR_ANSI;
    HWND narrow = parent.Child(WC_TREEVIEWW, 0, 5);
    TVINSERTSTRUCTA is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<LPSTR>("Imprimante");
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(narrow, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
    ASSERT_TRUE(item);
    // The window class is the wide one, yet the parent's answer has switched the tree to ANSI.
    EXPECT_FALSE(SendMessageW(narrow, TVM_GETUNICODEFORMAT, 0, 0));
    TreeView_SelectItem(narrow, item);
    EXPECT_EQ(parent.Take(), (Lines{"TVN_SELCHANGINGA - > Imprimante action 0",
                                    "TVN_SELCHANGEDA - > Imprimante action 0"}));
    // The parent may change its mind.
    parent.notifyFormat = NFR_UNICODE;
    // NF_REQUERY makes the tree ask its parent again, and the result is the format it now uses.
    EXPECT_EQ(
        SendMessageW(narrow, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(parent.hwnd), NF_REQUERY),
        NFR_UNICODE);
    TreeView_DeleteItem(narrow, item);
    // The same item is now reported with wide codes. It was the only one, so the selection goes to
    // nothing before the deletion.
    EXPECT_EQ(parent.Take(),
              (Lines{"TVN_SELCHANGINGW Imprimante > - action 0",
                     "TVN_SELCHANGEDW Imprimante > - action 0", "TVN_DELETEITEMW #0"}));
}

TEST_F(CommonTreeViewTest, UsersClicksAndCustomDraw) {
    HTREEITEM printer = Add(u"Printer");
    HTREEITEM port = Add(u"Port", printer);
    parent.Take();
    // Used for custom drawing only; the handler answers other notifications with 0, so clicks and
    // changes go ahead.
    LRESULT answer = 0;
    parent.onNotify = [&](NMHDR* nm) -> LRESULT { return nm->code == NM_CUSTOMDRAW ? answer : 0; };

    // The click is told before the selection it causes. Action 1 means by mouse, where a selection
    // made by the program gives 0.
    plat::TreeViewUserClick(tree, printer, plat::TreeClick::Left);
    EXPECT_EQ(parent.Take(), (Lines{"NM_CLICK", "TVN_SELCHANGINGW - > Printer action 1",
                                    "TVN_SELCHANGEDW - > Printer action 1"}));
    // Printer is already selected, so the double click only expands it.
    plat::TreeViewUserClick(tree, printer, plat::TreeClick::Double);
    EXPECT_EQ(parent.Take(), (Lines{"NM_DBLCLK", "TVN_ITEMEXPANDINGW Printer action 2",
                                    "TVN_ITEMEXPANDEDW Printer action 2"}));
    // A right click is told but leaves the selection where it was.
    plat::TreeViewUserClick(tree, port, plat::TreeClick::Right);
    EXPECT_EQ(parent.Take(), Lines{"NM_RCLICK"});
    EXPECT_EQ(Name(TreeView_GetSelection(tree)), "Printer");

    // Asks for the stages of each item and for those after painting. Stage 1 is before and 2 after
    // the whole tree, and an item's stages add 65536 to these. Printer and Port are both visible,
    // so the pair 65537, 65538 comes twice.
    answer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    SendMessageW(tree, WM_PAINT, 0, 0);
    EXPECT_EQ(parent.Take(), (Lines{"NM_CUSTOMDRAW stage 1", "NM_CUSTOMDRAW stage 65537",
                                    "NM_CUSTOMDRAW stage 65538", "NM_CUSTOMDRAW stage 65537",
                                    "NM_CUSTOMDRAW stage 65538", "NM_CUSTOMDRAW stage 2"}));
    // With the default answer the tree tells of the first stage and asks nothing more during that
    // paint.
    answer = CDRF_DODEFAULT;
    SendMessageW(tree, WM_PAINT, 0, 0);
    EXPECT_EQ(parent.Take(), Lines{"NM_CUSTOMDRAW stage 1"});
}

}  // namespace
