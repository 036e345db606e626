// Files dropped on windows: who takes the drop, what DragQueryFile reads in either
// width and how it cuts to the buffer, and that DragFinish frees the drop.
#include <gtest/gtest.h>

#include <shellapi.h>
#include <windows.h>

#include <string>
#include <vector>

#include "machine/Drop.h"

namespace {

std::vector<HDROP>& Received() {
    static std::vector<HDROP> received;
    return received;
}

LRESULT CALLBACK DropProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DROPFILES) {
        Received().push_back(reinterpret_cast<HDROP>(wp));
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

class DropFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DropProc;
        wc.lpszClassName = u"DropTarget";
        RegisterClassW(&wc);
        top_ = CreateWindowExW(0, u"DropTarget", u"Top", WS_OVERLAPPED, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
        child_ = CreateWindowExW(0, u"DropTarget", u"Child", WS_CHILD, 0, 0, 100, 20, top_, nullptr,
                                 nullptr, nullptr);
        ASSERT_TRUE(top_ && child_);
        Received().clear();
    }
    void TearDown() override {
        DestroyWindow(top_);
        // The messages of a destroyed window are gone; their drops were freed below.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        for (HDROP h : Received()) DragFinish(h);
    }
    // The drops posted to this thread, as its message loop would deliver them.
    static std::vector<HDROP> Deliver() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return std::exchange(Received(), {});
    }
    HWND top_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(DropFilesTest, OnlyAWindowThatAcceptsFilesTakesTheDrop) {
    const std::vector<std::u16string> one{u"C:\\fw\\a.fwf"};
    EXPECT_EQ(plat::DropFiles(child_, one), nullptr);
    DragAcceptFiles(top_, TRUE);
    EXPECT_NE(GetWindowLongW(top_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    // A child that does not accept hands the drop to its parent that does.
    EXPECT_EQ(plat::DropFiles(child_, one), top_);
    EXPECT_EQ(plat::DropFiles(top_, {}), nullptr);
    auto drops = Deliver();
    ASSERT_EQ(drops.size(), 1u);
    DragFinish(drops[0]);
    DragAcceptFiles(top_, FALSE);
    EXPECT_EQ(GetWindowLongW(top_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    EXPECT_EQ(plat::DropFiles(top_, one), nullptr);
    EXPECT_TRUE(Deliver().empty());
}

TEST_F(DropFilesTest, QueryReadsCountsLengthsAndCutsToTheBuffer) {
    DragAcceptFiles(top_, TRUE);
    size_t before = plat::LivingDropCount();
    ASSERT_EQ(plat::DropFiles(top_, {u"C:\\fw\\first.fwf", u"C:\\caf\u00e9.fwf"}), top_);
    auto drops = Deliver();
    ASSERT_EQ(drops.size(), 1u);
    HDROP drop = drops[0];
    EXPECT_EQ(plat::LivingDropCount(), before + 1);

    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    struct Case {
        UINT index;
        UINT cch;
        UINT answer;
        std::u16string wide;
        std::string narrow;  // Windows-1252
    };
    const Case cases[] = {
        {0, 260, 15, u"C:\\fw\\first.fwf", "C:\\fw\\first.fwf"},
        {1, 260, 11, u"C:\\caf\u00e9.fwf", "C:\\caf\xe9.fwf"},
        {0, 6, 5, u"C:\\fw", "C:\\fw"},  // cut, still terminated
        {0, 1, 0, u"", ""},
        {2, 260, 0, u"", ""},  // past the last file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index * 1000 + c.cch);
        std::vector<WCHAR> wide(c.cch, u'#');
        EXPECT_EQ(DragQueryFileW(drop, c.index, wide.data(), c.cch), c.answer);
        if (c.index < 2) {
            EXPECT_EQ(std::u16string(wide.data()), c.wide);
        }
        std::vector<char> narrow(c.cch, '#');
        EXPECT_EQ(DragQueryFileA(drop, c.index, narrow.data(), c.cch), c.answer);
        if (c.index < 2) {
            EXPECT_EQ(std::string(narrow.data()), c.narrow);
        }
    }
    // A null buffer asks for the length.
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 11u);
    EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), 15u);

    DragFinish(drop);
    EXPECT_EQ(plat::LivingDropCount(), before);
    // A freed or made-up handle reads as empty.
    WCHAR buffer[16] = {};
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFileW(reinterpret_cast<HDROP>(buffer), 0, buffer, 16), 0u);
}

}  // namespace
