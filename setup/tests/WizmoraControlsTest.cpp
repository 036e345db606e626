// What the pages draw with: the lists of record codes filled from the printer
// model's texts, the tooltip window and its box, and the background brush.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BackgroundBrush.h"
#include "LocalizedComboBox.h"
#include "ToolTip2.h"
#include "WizardPageFixture.h"

namespace {

std::vector<std::string> Items(CComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetLBText(i, text);
        items.emplace_back(static_cast<LPCSTR>(text));
    }
    return items;
}

class ControlsTest : public wizmora_test::WizardPageFixture {
protected:
    void SetUp() override {
        WizardPageFixture::SetUp();
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "Page", WS_OVERLAPPED | WS_VISIBLE,
                                     100, 50, 500, 400, nullptr, nullptr));
    }
    void TearDown() override {
        parent_.DestroyWindow();
        WizardPageFixture::TearDown();
    }
    // A sorted drop-down list on the page, as a dialog template would make it.
    HWND MakeList(UINT id) {
        return ::CreateWindowExA(
            0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 10, 10, 150,
            200, parent_.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
            nullptr);
    }
    CWnd parent_;
};

// Each list holds its codes in code order (the sort style is taken off), starts on
// its first entry, and answers the selected position + 1.
TEST_F(ControlsTest, ListsHoldTheCodesInOrder) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CLocalizedComboBox>()> make;
        std::vector<std::string> items;
        int set;
        int value;  // after SetValue(set)
    } cases[] = {
        {"active key",
         [] { return std::make_unique<CActiveKeyComboBox>(); },
         {"1", "2", "3", "4"},
         3,
         3},
        {"authentication",
         [] { return std::make_unique<CAuthenticationComboBox>(); },
         {"None", "Open system", "Shared key", "Open system or shared key"},
         4,
         4},
        {"channel",
         [] { return std::make_unique<CChannelComboBox>(); },
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"},
         11,
         11},
        {"network type",
         [] { return std::make_unique<CNetworkTypeComboBox>(); },
         {"Infrastructure", "Ad hoc (computer to printer)"},
         2,
         2},
    };
    UINT id = 1100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CLocalizedComboBox> list = c.make();
        MakeList(id);
        ASSERT_TRUE(list->SubclassDlgItem(id++, &parent_));
        EXPECT_EQ(list->GetStyle() & CBS_SORT, 0u);
        EXPECT_EQ(Items(*list), c.items);
        EXPECT_EQ(list->GetValue(), 1);
        list->SetValue(c.set);
        EXPECT_EQ(list->GetValue(), c.value);
        EXPECT_EQ(list->GetCurSel(), c.value - 1);
        list->UnsubclassWindow();
    }
}

// The encryption list follows the record's WEP key size, when filled and when set.
TEST_F(ControlsTest, EncryptionListFollowsTheKeySize) {
    struct Case {
        BYTE keySize;
        int value;
    } cases[] = {{0, 1}, {GLX_WEP_NONE, 1}, {GLX_WEP_64, 2}, {GLX_WEP_128, 2}, {4, 1}};
    UINT id = 1200;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.keySize));
        Printer().GetRecord().wepKeySize = c.keySize;
        CEncryptionComboBox list;
        ASSERT_TRUE(list.SubclassWindow(MakeList(id++)));
        EXPECT_EQ(Items(list), (std::vector<std::string>{"None", "WEP"}));
        EXPECT_EQ(list.GetValue(), c.value);
        list.SetValue(GLX_WEP_128);
        EXPECT_EQ(list.GetValue(), 2);
        list.SetValue(c.keySize);
        EXPECT_EQ(list.GetValue(), c.value);
        list.UnsubclassWindow();
    }
}

// One line more than the width holds of the text, and one more: a text of 450
// pixels at width 200 takes four lines and 2 pixels, 207 wide.
TEST(ToolTip2Box, LinesOfTheWidthPlusTwo) {
    struct Case {
        int textWidth, textHeight, width;
        int cx, cy;
    } cases[] = {
        {450, 13, 200, 207, 4 * 13 + 2}, {450, 16, 200, 207, 4 * 16 + 2},
        {199, 13, 200, 207, 2 * 13 + 2}, {200, 13, 200, 207, 3 * 13 + 2},
        {0, 13, 200, 207, 2 * 13 + 2},   {450, 15, 100, 107, 6 * 15 + 2},
        {10, 13, 0, 8, 12 * 13 + 2},  // no width: one pixel
    };
    for (const Case& c : cases) {
        CSize box = CToolTip2::BoxSize(CSize(c.textWidth, c.textHeight), c.width);
        EXPECT_EQ(box.cx, c.cx) << c.textWidth << "/" << c.width;
        EXPECT_EQ(box.cy, c.cy) << c.textWidth << "/" << c.width;
    }
}

// Shown beside the point of the parent's client area, on top, in the box its text
// needs; once at a time, and never without a text.
TEST_F(ControlsTest, ToolTipShowsItsBoxAtThePoint) {
    CToolTip2 tip;
    ASSERT_TRUE(tip.Create(&parent_));
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_FALSE(tip.Show(CPoint(10, 20)));  // no text yet
    tip.SetText("The keys of the printer and of the PC differ: enter the same key.   ");
    EXPECT_EQ(std::string(static_cast<LPCSTR>(tip.GetText())),
              "The keys of the printer and of the PC differ: enter the same key.");
    EXPECT_EQ(tip.GetWidth(), CToolTip2::kDefaultWidth);

    ASSERT_TRUE(tip.Show(CPoint(10, 20)));
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_TRUE(tip.IsShown());
    EXPECT_FALSE(tip.Show(CPoint(30, 40)));  // shown already

    CFont font;
    ASSERT_TRUE(CToolTip2::CreateTipFont(font));
    CClientDC dc(&tip);
    CFont* old = dc.SelectObject(&font);
    CSize extent = dc.GetTextExtent(tip.GetText());
    dc.SelectObject(old);
    ASSERT_GT(extent.cx, CToolTip2::kDefaultWidth);  // more than one line
    CSize box = CToolTip2::BoxSize(extent, CToolTip2::kDefaultWidth);
    CPoint origin(0, 0);
    parent_.ClientToScreen(&origin);
    CRect at;
    tip.GetWindowRect(&at);
    EXPECT_EQ(at.left, origin.x + 11);
    EXPECT_EQ(at.top, origin.y + 21);
    EXPECT_EQ(at.Width(), box.cx);
    EXPECT_EQ(at.Height(), box.cy);

    tip.Hide();
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.SetWidth(300);
    ASSERT_TRUE(tip.Show(CPoint(0, 0)));
    tip.GetWindowRect(&at);
    EXPECT_EQ(at.Width(), 307);
    EXPECT_EQ(at.left, origin.x + 1);
}

// One brush for the process: grey until a page sets another colour, which replaces
// (and frees) the former one.
TEST(BackgroundBrush, GreyUntilSetAndReplacedWhenSet) {
    struct Case {
        BYTE red, green, blue;
    } cases[] = {{255, 255, 255}, {10, 20, 30}, {192, 192, 192}};
    LOGBRUSH brush{};
    HBRUSH current = GetBackgroundBrush();
    ASSERT_EQ(::GetObject(current, sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbColor, RGB(192, 192, 192));
    EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_SOLID));
    for (const Case& c : cases) {
        SetBackgroundBrushColor(c.red, c.green, c.blue);
        HBRUSH now = GetBackgroundBrush();
        EXPECT_EQ(::GetObject(current, sizeof brush, &brush), 0);  // freed
        ASSERT_EQ(::GetObject(now, sizeof brush, &brush), static_cast<int>(sizeof brush));
        EXPECT_EQ(brush.lbColor, RGB(c.red, c.green, c.blue));
        current = now;
    }
}

}  // namespace
