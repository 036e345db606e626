// The controls' macros and generic names as a wide (UNICODE) build uses them.
#include <gtest/gtest.h>

#include <string>

#include "CommonTestParent.h"

#ifndef UNICODE
#error "this file is built with UNICODE"
#endif

namespace {

// With UNICODE defined, TEXT gives wide literals and names such as TVINSERTSTRUCT and SendMessage
// stand for their W forms, so the macros here must accept wide structures and hand back wide text.
TEST(CommonWideMacrosTest, TreeTabAnimationAndTooltipMacros) {
    cctest::Parent parent;
    HWND tree = parent.Child(WC_TREEVIEW, TVS_HASBUTTONS, 1);
    TVINSERTSTRUCT is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    is.item.pszText = const_cast<LPTSTR>(TEXT("Printer"));
    is.item.cChildren = 1;
    HTREEITEM printer = TreeView_InsertItem(tree, &is);
    // The structure is reused: just the parent and the text change, so "Port" also keeps TVI_LAST
    // and cChildren 1.
    is.hParent = printer;
    is.item.pszText = const_cast<LPTSTR>(TEXT("Port"));
    HTREEITEM port = TreeView_InsertItem(tree, &is);
    ASSERT_TRUE(printer && port);
    EXPECT_EQ(TreeView_GetChild(tree, printer), port);
    EXPECT_EQ(TreeView_GetParent(tree, port), printer);
    EXPECT_EQ(TreeView_GetNextSibling(tree, printer), nullptr);
    TreeView_SetItemState(tree, port, TVIS_BOLD, TVIS_BOLD);
    EXPECT_EQ(TreeView_GetItemState(tree, port, TVIS_BOLD), static_cast<UINT>(TVIS_BOLD));
    TreeView_Expand(tree, printer, TVE_EXPAND);
    TreeView_SelectItem(tree, port);
    EXPECT_EQ(TreeView_GetSelection(tree), port);
    // The 2 is TVE_EXPAND, and the W ending shows that the notification went out in its wide form.
    // As it is the first entry, the inserting and the bold state before it logged nothing.
    EXPECT_EQ(parent.Take().front(), "TVN_ITEMEXPANDINGW Printer action 2");
    EXPECT_TRUE(TreeView_GetUnicodeFormat(tree));
    TreeView_DeleteAllItems(tree);
    EXPECT_EQ(TreeView_GetCount(tree), 0u);

    HWND tabs = parent.Child(WC_TABCONTROL, 0, 2);
    TCITEM tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<LPTSTR>(TEXT("General"));
    EXPECT_EQ(TabCtrl_InsertItem(tabs, 0, &tab), 0);
    EXPECT_EQ(TabCtrl_GetItemCount(tabs), 1);
    EXPECT_EQ(TabCtrl_SetCurSel(tabs, 0), 0);

    HWND clip = Animate_Create(parent.hwnd, 3, WS_CHILD, nullptr);
    ASSERT_TRUE(clip);
    // No clip 999 is found, so opening fails. With nothing open, playing fails too, while closing
    // still succeeds.
    EXPECT_FALSE(Animate_Open(clip, MAKEINTRESOURCE(999)));
    EXPECT_FALSE(Animate_Play(clip, 0, -1, -1));
    EXPECT_TRUE(Animate_Close(clip));

    HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 10, 10, parent.hwnd,
                              nullptr, nullptr, nullptr);
    TOOLINFO ti{};
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = parent.hwnd;
    ti.uId = 1;
    ti.lpszText = const_cast<LPTSTR>(TEXT("Wide"));
    EXPECT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    // The same ti finds the tool again by hwnd and uId; its text pointer now leads to this buffer,
    // whose 80 characters the WPARAM of TTM_GETTEXT states.
    TCHAR text[80] = {};
    ti.lpszText = text;
    SendMessage(tip, TTM_GETTEXT, 80, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(std::u16string(text), u"Wide");
    DestroyWindow(tip);
}

}  // namespace
