// A parent window for the controls' tests: it records what its controls tell it
// (WM_COMMAND as "id:code", the WM_CTLCOLOR* asked, the items it is asked to draw)
// and answers WM_CTLCOLOR* with a brush of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "machine/Unicode.h"
#include "win32/controls.h"

namespace controls_test {

inline const HBRUSH kParentBrush = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(0x5151));

struct ParentLog {
    std::vector<std::string> commands;  // "id:code"
    std::vector<UINT> ctlColors;
    std::vector<DRAWITEMSTRUCT> drawn;
    // What the parent saw of the control's text while told of a change.
    std::vector<std::u16string> textsAtCommand;
};

inline ParentLog& Log() {
    static ParentLog log;
    return log;
}

inline LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND: {
            Log().commands.push_back(std::to_string(LOWORD(wp)) + ":" +
                                     std::to_string(static_cast<short>(HIWORD(wp))));
            WCHAR text[64] = {};
            GetWindowTextW(reinterpret_cast<HWND>(lp), text, 64);
            Log().textsAtCommand.push_back(text);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
            Log().ctlColors.push_back(msg);
            return reinterpret_cast<LRESULT>(kParentBrush);
        case WM_DRAWITEM:
            Log().drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

// A fresh parent per test, destroyed with its controls at the end.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"ControlTestParent";
        RegisterClassW(&wc);
        parent_ = CreateWindowExW(0, u"ControlTestParent", u"Parent", WS_OVERLAPPED | WS_VISIBLE, 0,
                                  0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent_);
        Log() = {};
    }
    void TearDown() override { DestroyWindow(parent_); }

    HWND Make(const char16_t* cls, DWORD style, int id, const char16_t* text = u"", int x = 0,
              int y = 0, int cx = 100, int cy = 20) {
        HWND h =
            CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_TRUE(h) << GetLastError();
        return h;
    }

    static std::vector<std::string> TakeCommands() { return std::exchange(Log().commands, {}); }

    static std::u16string Text(HWND h) {
        WCHAR buf[256] = {};
        GetWindowTextW(h, buf, 256);
        return buf;
    }

    HWND parent_ = nullptr;
};

// "id:code" as the log writes it.
inline std::string Cmd(int id, int code) { return std::to_string(id) + ":" + std::to_string(code); }

}  // namespace controls_test
