// The text rendering of a window tree: lines, indentation, states and what a
// class's describer adds.
#include <gtest/gtest.h>

#include "machine/Render.h"
#include "windows.h"

namespace {

// Checks the text rendering of a small window tree against exact strings. The windows use two bare
// classes with this procedure, so what they show comes from their creation values, their states
// and a registered describer. The test builds a frame with two children, changes their state, and
// renders the frame and then the desktop.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char16_t* name : {u"RenderFrame", u"RenderBox"}) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = PlainProc;
            wc.lpszClassName = name;
            RegisterClassW(&wc);
        }
    }
};

TEST_F(RenderTest, WindowTreeWithStatesAndDescribedControls) {
    // Registered in lower case while the class is "RenderBox", so the lookup must ignore case. An
    // empty result adds nothing to the line.
    plat::RegisterWindowDescriber(u"renderbox", [](HWND h) {
        return GetWindowLongPtrW(h, GWLP_USERDATA) ? std::string("checked") : std::string();
    });
    HWND frame = CreateWindowExW(0, u"RenderFrame", u"Printer \"A\"", WS_OVERLAPPED | WS_VISIBLE,
                                 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    // For a child window the menu argument is its control id, rendered as #1001. The CR LF pair in
    // the text must come out as a single escaped \n, keeping one line per window.
    HWND first = CreateWindowExW(0, u"RenderBox", u"Line one\r\nline two", WS_CHILD | WS_VISIBLE,
                                 5, 6, 100, 20, frame, reinterpret_cast<HMENU>(1001), nullptr,
                                 nullptr);
    // Created without WS_VISIBLE, so it renders as hidden.
    HWND second = CreateWindowExW(0, u"RenderBox", u"", WS_CHILD, 5, 30, 100, 20, frame,
                                  reinterpret_cast<HMENU>(1002), nullptr, nullptr);
    ASSERT_TRUE(first && second);
    // The describer reads this value when rendering, so only the first box shows "checked".
    SetWindowLongPtrW(first, GWLP_USERDATA, 1);
    EnableWindow(second, FALSE);

    EXPECT_EQ(plat::RenderWindow(frame),
              "RenderFrame \"Printer \\\"A\\\"\" at (10,20) 300x200\n"
              "  RenderBox #1001 \"Line one\\nline two\" at (5,6) 100x20 checked\n"
              "  RenderBox #1002 \"\" at (5,30) 100x20 hidden disabled\n");
    EXPECT_EQ(plat::RenderWindow(nullptr), "");

    // The section's text appears under its name and a colon in the desktop rendering.
    plat::RegisterRenderSection("Extra", [] { return std::string("  something\n"); });
    std::string desktop = plat::RenderDesktop();
    EXPECT_NE(desktop.find("RenderFrame \"Printer"), std::string::npos);
    EXPECT_NE(desktop.find("Extra:\n  something\n"), std::string::npos);
    DestroyWindow(frame);
}

}  // namespace
