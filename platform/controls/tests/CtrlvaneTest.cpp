// Ctrlvane's controls joined by their framework objects: the labels' texts from
// the program's strings, the progress bar's gradient, band and style bits, and what
// the window rendering shows of each. Built narrow and wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctrlvane/Label.h"
#include "ctrlvane/ProgressCtrlX.h"
#include "machine/Render.h"

#ifdef UNICODE
#define CV_SUITE(name) name##Wide
#else
#define CV_SUITE(name) name##Narrow
#endif

namespace {

class CV_SUITE(CtrlvaneTest) : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, _T("Parent"), WS_OVERLAPPED, 0, 0, 400, 300,
                                    nullptr, nullptr));
    }
    void TearDown() override {
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    // Made in the program's width, as its dialogs make them.
    HWND Make(LPCTSTR cls, DWORD style, int id) {
        HWND h = CreateWindowEx(0, cls, _T(""), WS_CHILD | WS_VISIBLE | style, 10, 20, 200, 16,
                                parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                nullptr, nullptr);
        EXPECT_NE(h, nullptr) << GetLastError();
        return h;
    }
    // What the rendering adds after the window's position and size.
    static std::string Tail(HWND h) {
        std::string line = plat::RenderWindow(h);
        line = line.substr(0, line.find('\n'));
        size_t at = line.find(" at (");
        at = line.find(' ', line.find(')', at) + 2);
        return at == std::string::npos ? "" : line.substr(at + 1);
    }
    CWnd parent;
};

TEST_F(CV_SUITE(CtrlvaneTest), LabelsTakeTheirTextsAndRenderAsLabels) {
    struct Case {
        LPCTSTR cls;
        int id;
        const char* shown;
    };
    const Case cases[] = {{CTRLVANE_LABEL_CLASS, 1021, "label"},
                          {CTRLVANE_TOVALABEL_CLASS, 1051, "tova label"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        HWND h = Make(c.cls, SS_LEFT, c.id);
        CTovaLabel tova;
        CLabel plain;
        CLabel& label = c.id == 1051 ? tova : plain;
        ASSERT_TRUE(label.SubclassDlgItem(c.id, &parent));
        label.SetWindowTextW(CString(_T("File: \"a.fwf\"")));
        CString back;
        label.GetWindowText(back);
        EXPECT_EQ(back, CString(_T("File: \"a.fwf\"")));
        // The framework's own call still reaches the window.
        label.SetWindowText(_T("Other"));
        std::string line = plat::RenderWindow(h);
        EXPECT_NE(line.find("#" + std::to_string(c.id) + " \"Other\""), std::string::npos) << line;
        EXPECT_EQ(Tail(h), c.shown);
    }
}

TEST_F(CV_SUITE(CtrlvaneTest), ProgressKeepsGradientBandAndStyleBits) {
    HWND h = Make(CTRLVANE_PROGRESSX_CLASS, 0, 1059);
    CProgressCtrlX bar;
    ASSERT_TRUE(bar.SubclassDlgItem(1059, &parent));
    // A plain bar until it is told otherwise: the common bar's calls and rendering.
    bar.SetRange(0, 100);
    bar.SetPos(50);
    EXPECT_EQ(bar.GetPos(), 50);
    EXPECT_EQ(Tail(h), "50% (50 of 0..100)");

    bar.ModifyStyle(0, PBSX_BAND | PBSX_GRADIENT, SWP_FRAMECHANGED);
    EXPECT_EQ(bar.GetStyle() & 0xA000u, 0xA000u);
    bar.SetGradientColors(0xC8D0D4, 0xFF0000);
    EXPECT_EQ(bar.SetBandWidth(30), 0);
    EXPECT_EQ(bar.GetBandWidth(), 30);
    COLORREF colors[4] = {};
    ASSERT_EQ(bar.GetGradientColors(colors, 4), 2);
    EXPECT_EQ(colors[0], 0xC8D0D4u);
    EXPECT_EQ(colors[1], 0xFF0000u);
    // A short buffer gets what fits, the answer still counts them all.
    COLORREF one[1] = {};
    EXPECT_EQ(bar.GetGradientColors(one, 1), 2);
    EXPECT_EQ(one[0], 0xC8D0D4u);

    // The band runs past the upper limit by its width and no further.
    struct Step {
        int set;
        int pos;
        const char* shown;
    };
    const Step steps[] = {
        {0, 0, "band empty of 0..100 (at 0, width 30)"},
        {20, 20, "band 0..20 of 0..100 (at 20, width 30)"},
        {50, 50, "band 20..50 of 0..100 (at 50, width 30)"},
        {115, 115, "band 85..100 of 0..100 (at 115, width 30)"},
        {130, 130, "band empty of 0..100 (at 130, width 30)"},
        {400, 130, "band empty of 0..100 (at 130, width 30)"},
        {-5, 0, "band empty of 0..100 (at 0, width 30)"},
    };
    for (const Step& s : steps) {
        bar.SetPos(s.set);
        EXPECT_EQ(bar.GetPos(), s.pos) << s.set;
        EXPECT_EQ(Tail(h), std::string(s.shown) + " colours 0xC8D0D4 0xFF0000") << s.set;
    }

    // Colours swap as a list; more than the bar keeps are cut.
    std::vector<COLORREF> many(PBMX_MAX_COLORS + 4, 0x123456);
    bar.SetGradientColorsX(static_cast<int>(many.size()), many.data());
    EXPECT_EQ(bar.GetGradientColors(nullptr, 0), PBMX_MAX_COLORS);
    bar.SetGradientColors(0xFF0000, 0xC8D0D4);
    bar.SetPos(40);
    EXPECT_EQ(Tail(h), "band 10..40 of 0..100 (at 40, width 30) colours 0xFF0000 0xC8D0D4");
}

}  // namespace
