// The on-screen debug outputs: the list box that keeps its last lines and the
// modeless "Debug" dialog made from the library's own template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugDlg.h"

namespace {

// Converts each line to narrow text, so that the expected lines can be plain literals in either
// text width.
std::vector<std::string> Lines(CListBox& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        lines.emplace_back(CStringA(text).GetString());
    }
    return lines;
}

std::string Title(CWnd& window) {
    CString text;
    window.GetWindowText(text);
    return std::string(CStringA(text).GetString());
}

}  // namespace

TEST(DebugDialog, NumbersTagsAndShowsMessages) {
    // The number in the title comes from a count shared by all dialogs. Without this reset the
    // titles would depend on which tests ran before.
    CDebugDlg::ResetUnnamedCount();
    CDebugDlg first;
    ASSERT_NE(first.GetSafeHwnd(), nullptr) << "made from the library's template";
    EXPECT_FALSE(first.IsWindowVisible()) << "hidden until the first message";
    EXPECT_EQ(Title(first), "Debug 1");
    CDebugDlg second;
    EXPECT_EQ(Title(second), "Debug 2");
    CDebugDlg named(nullptr, "Mine");
    EXPECT_EQ(Title(named), "Mine");
    EXPECT_EQ(named.SetWindowTitle(_T("Later")), 1);
    EXPECT_EQ(Title(named), "Mine") << "the title is shown only at the start";

    EXPECT_TRUE(first.Print(CDebug::DEBUG_ERROR, _T("disk %s"), _T("full")));
    EXPECT_TRUE(first.IsWindowVisible());
    // The formatted text must not be used as a format again: "100%s" with "%" becomes "100%",
    // whose last character would start a new conversion.
    first.Print(CDebug::DEBUG_WARNING, _T("100%s"), _T("%"));
    first.Print(CDebug::DEBUG_IMPORTANT, _T("step\r\ntwo"));
    first.Print(_T("info"));
    // The level picks the marks around the number, and the number runs on across levels from 0. A
    // list line can't hold a line break, so CR and LF each become a space.
    const std::vector<std::string> expected = {">> ERROR << 0 > disk full", "> WARNING < 1 > 100%",
                                               "==> 2 > step  two", " 3 > info"};
    EXPECT_EQ(Lines(first.GetDebugCtrl()), expected);
    EXPECT_EQ(first.GetDebugCtrl().GetCurSel(), 3);

    // The "Clear" button empties the list.
    HWND clear = ::GetDlgItem(first.GetSafeHwnd(), IDC_DEBUG_CLEAR);
    ASSERT_NE(clear, nullptr);
    // Sends what a real click makes the button send to its parent. SendMessage returns only after
    // the handler has run, so the count can be read at once.
    first.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEBUG_CLEAR, BN_CLICKED),
                      reinterpret_cast<LPARAM>(clear));
    EXPECT_EQ(first.GetDebugCtrl().GetCount(), 0);
    EXPECT_NE(::GetDlgItem(first.GetSafeHwnd(), IDC_DEBUG_FREEZE), nullptr);
    EXPECT_NE(::GetDlgItem(first.GetSafeHwnd(), IDOK), nullptr);
}

TEST(DebugDialog, ListKeepsItsDepth) {
    CDebugDlg dialog;
    CDebugCtrl& list = dialog.GetDebugCtrl();
    EXPECT_EQ(list.GetDepth(), 200);
    EXPECT_FALSE(list.SetDepth(0));
    EXPECT_TRUE(list.SetDepth(3));
    // Five lines into a depth of 3 push out m1 and m2. Lines printed straight to the list carry no
    // number.
    for (int i = 1; i <= 5; ++i) list.Print(_T("m%d"), i);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{" m3", " m4", " m5"}));
    EXPECT_EQ(list.GetCurSel(), 2) << "the last line is selected";
    EXPECT_TRUE(list.Clear());
    EXPECT_EQ(list.GetCount(), 0);
}
