// Progress bar, trackbar and up-down: ranges and clamping, steps, what a user's
// moves tell the parent, the buddy window and the rendering.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CommonTestParent.h"
#include "machine/CommonControls.h"
#include "machine/Render.h"

namespace {

using cctest::Parent;
using Lines = std::vector<std::string>;

// One message with its two parameters and the answer it must give. Many of these messages answer
// the old value, so a row often checks what an earlier row has set.
struct Step {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT expected;
};

// The rows act on one control in turn, so a row depends on those before it. A mismatch is reported
// with its index, since the rows have no names, and the run goes on.
void RunSteps(HWND control, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(SendMessageW(control, s.msg, s.wp, s.lp), s.expected) << "step " << i;
    }
}

// Takes what follows the position and size, less the last character, which is the line break that
// ends the rendering.
std::string Tail(HWND control) {
    std::string line = plat::RenderWindow(control);
    size_t at = line.find(" at (");
    at = line.find(' ', line.find(')', at) + 2);
    return at == std::string::npos ? "" : line.substr(at + 1, line.size() - at - 2);
}

TEST(CommonProgressTest, RangesPositionsStepsAndColours) {
    Parent parent;
    HWND bar = parent.Child(PROGRESS_CLASSW, PBS_SMOOTH, 1044);
    ASSERT_TRUE(bar);
    // The position is kept in the range at each change: 50 - 45 = 5 becomes 10. With a step of 15
    // it goes 10, 25, 40, and then 55, which is 5 past the upper end and so starts again at 10 + 5
    // = 15. A range or colour message answers what was set before, the 16-bit range form with the
    // lower end in the low word.
    RunSteps(bar, {
                      {PBM_GETPOS, 0, 0, 0},
                      {PBM_GETRANGE, TRUE, 0, 0},
                      {PBM_GETRANGE, FALSE, 0, 100},
                      {PBM_SETPOS, 150, 0, 0},  // answers the old position
                      {PBM_GETPOS, 0, 0, 100},  // kept in the range
                      {PBM_SETRANGE, 0, MAKELPARAM(10, 50), MAKELONG(0, 100)},
                      {PBM_GETPOS, 0, 0, 50},
                      {PBM_DELTAPOS, static_cast<WPARAM>(-45), 0, 50},
                      {PBM_GETPOS, 0, 0, 10},
                      {PBM_SETSTEP, 15, 0, 10},
                      {PBM_STEPIT, 0, 0, 10},
                      {PBM_STEPIT, 0, 0, 25},
                      {PBM_STEPIT, 0, 0, 40},
                      {PBM_GETPOS, 0, 0, 15},  // 55 went past 50 and started over
                      {PBM_SETRANGE32, static_cast<WPARAM>(-100), 100, MAKELONG(10, 50)},
                      {PBM_GETRANGE, TRUE, 0, -100},
                      {PBM_SETBARCOLOR, 0, RGB(0, 128, 0), static_cast<LRESULT>(CLR_DEFAULT)},
                      {PBM_SETBARCOLOR, 0, RGB(255, 255, 0), RGB(0, 128, 0)},
                      {PBM_SETBKCOLOR, 0, RGB(255, 255, 255), static_cast<LRESULT>(CLR_DEFAULT)},
                      {PBM_SETRANGE32, 0, 200, MAKELONG(-100, 100)},
                      {PBM_SETPOS, 90, 0, 15},
                  });
    PBRANGE range{};
    // With a record to fill, the message gives both ends at once, whereas the rows above got one
    // end as the answer.
    SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 200);
    // 90 of 200 is 45 percent.
    EXPECT_EQ(Tail(bar), "45% (90 of 0..200)");

    HWND marquee = parent.Child(PROGRESS_CLASSW, PBS_MARQUEE, 1059);
    SendMessageW(marquee, PBM_SETMARQUEE, TRUE, 0);
    EXPECT_EQ(Tail(marquee), "marquee");
    EXPECT_TRUE(parent.Take().empty());  // a progress bar tells its parent nothing
}

// A worker drives the bar while its own thread waits in its message loop, as an
// upload thread reports its progress.
TEST(CommonProgressTest, AnotherThreadSetsTheBar) {
    Parent parent;
    HWND bar = parent.Child(PROGRESS_CLASSW, 0, 1044);
    DWORD uiThread = GetCurrentThreadId();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the worker posts
    std::string seen;
    // SendMessageW from another thread waits until the window's own thread takes the message,
    // which happens inside GetMessageW below. Joining the worker before that loop would leave each
    // waiting for the other.
    std::thread worker([&] {
        SendMessageW(bar, PBM_SETRANGE32, 0, 40);
        SendMessageW(bar, PBM_SETPOS, 30, 0);
        seen = Tail(bar);  // rendered from the worker's side
        // Ends the loop below, since GetMessageW returns 0 for WM_QUIT. Posted last, after the
        // worker's calls have been answered.
        PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    });
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    // After the join the worker is done with seen, so it can be read here without a lock.
    worker.join();
    EXPECT_EQ(seen, "75% (30 of 0..40)");
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 30);
}

TEST(CommonTrackbarTest, SettingsAndTheUsersMoves) {
    Parent parent;
    HWND bar = parent.Child(TRACKBAR_CLASSW, TBS_AUTOTICKS, 7);
    ASSERT_TRUE(bar);
    // Positions are kept in the range: 15 becomes 10, -9 becomes -5, and going back to 0..10 moves
    // -5 up to 0. The page size remains 20 while the range shrinks and is replaced by 3. A tick at
    // every 5 from 0 to 10 makes three.
    RunSteps(bar, {
                      {TBM_GETRANGEMIN, 0, 0, 0},
                      {TBM_GETRANGEMAX, 0, 0, 100},
                      {TBM_GETPAGESIZE, 0, 0, 20},
                      {TBM_GETLINESIZE, 0, 0, 1},
                      {TBM_SETRANGE, TRUE, MAKELONG(0, 10), 0},
                      {TBM_SETPOS, TRUE, 15, 0},
                      {TBM_GETPOS, 0, 0, 10},
                      {TBM_SETRANGEMIN, TRUE, -5, 0},
                      {TBM_SETRANGEMAX, TRUE, 12, 0},
                      {TBM_SETPOS, TRUE, -9, 0},
                      {TBM_GETPOS, 0, 0, -5},
                      {TBM_SETRANGE, TRUE, MAKELONG(0, 10), 0},
                      {TBM_GETPOS, 0, 0, 0},
                      {TBM_SETPAGESIZE, 0, 3, 20},
                      {TBM_SETLINESIZE, 0, 2, 1},
                      {TBM_SETTICFREQ, 5, 0, 0},
                      {TBM_GETNUMTICS, 0, 0, 3},
                  });
    // Drops what the setup may have logged, so that the moves below are compared on their own.
    parent.Take();

    struct Move {
        int code;
        int position;
        Lines log;
    };
    // Each move starts where the last one ended, with a line of 2 and a page of 3: 10, 8, 5, 2,
    // then -1 held at 0, 2, and 0. The parent gets the code of the move and then 8, the end of
    // tracking. Neither carries the position, so a parent has to ask with TBM_GETPOS.
    const Move moves[] = {
        {TB_BOTTOM, 10, {"HSCROLL 7 0", "HSCROLL 8 0"}},
        {TB_LINEUP, 8, {"HSCROLL 0 0", "HSCROLL 8 0"}},
        {TB_PAGEUP, 5, {"HSCROLL 2 0", "HSCROLL 8 0"}},
        {TB_PAGEUP, 2, {"HSCROLL 2 0", "HSCROLL 8 0"}},
        {TB_PAGEUP, 0, {"HSCROLL 2 0", "HSCROLL 8 0"}},  // stops at the end
        {TB_LINEDOWN, 2, {"HSCROLL 1 0", "HSCROLL 8 0"}},
        {TB_TOP, 0, {"HSCROLL 6 0", "HSCROLL 8 0"}},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(plat::TrackbarUserScroll(bar, m.code), m.position) << m.code;
        EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), m.position);
        EXPECT_EQ(parent.Take(), m.log) << m.code;
    }
    // Dragging to 42 stops at the upper end, 10. Unlike the moves above, the two thumb codes, 5
    // and 4, do carry the position.
    EXPECT_EQ(plat::TrackbarUserDrag(bar, 42), 10);
    // The drag's end releases the mouse: NM_RELEASEDCAPTURE after the scrolling.
    EXPECT_EQ(parent.Take(), (Lines{"HSCROLL 5 10", "HSCROLL 4 10", "HSCROLL 8 0", "code -16"}));
    EXPECT_EQ(Tail(bar), "at 10 of 0..10");

    HWND vertical = parent.Child(TRACKBAR_CLASSW, TBS_VERT, 8);
    // This bar still has its first range of 0 to 100, so 30 is kept as it is. TBS_VERT turns the
    // messages into VSCROLL.
    plat::TrackbarUserDrag(vertical, 30);
    EXPECT_EQ(parent.Take(), (Lines{"VSCROLL 5 30", "VSCROLL 4 30", "VSCROLL 8 0", "code -16"}));

    // The answer to the first stage asks to be told after painting as well; that is what brings
    // stage 2.
    parent.onNotify = [](NMHDR*) -> LRESULT { return CDRF_NOTIFYPOSTPAINT; };
    SendMessageW(vertical, WM_PAINT, 0, 0);
    EXPECT_EQ(parent.Take(), (Lines{"NM_CUSTOMDRAW stage 1", "NM_CUSTOMDRAW stage 2"}));
}

// Leaves everything to the default procedure, which also stores the window text that an up-down
// control writes and reads.
LRESULT CALLBACK BuddyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

class CommonUpDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = BuddyProc;
        wc.lpszClassName = u"CommonTestBuddy";
        // The result is not checked: the class may still be registered from an earlier test, in
        // which case this call fails and the existing class is used.
        RegisterClassW(&wc);
    }
    std::string BuddyText(HWND buddy) {
        WCHAR text[64] = {};
        GetWindowTextW(buddy, text, 64);
        return plat::Utf16ToUtf8(text);
    }
    Parent parent;
};

TEST_F(CommonUpDownTest, RangesPositionsAndTheBuddysText) {
    HWND buddy = parent.Child(u"CommonTestBuddy", 0, 1, u"", 10, 10, 100, 20);
    HWND spin = parent.Child(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 2, u"", 0, 0, 16, 20);
    ASSERT_TRUE(buddy && spin);
    // The default range runs from 100 down to 0.
    EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0), 0);
    EXPECT_EQ(SendMessageW(spin, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy));
    RECT b{}, s{};
    GetWindowRect(buddy, &b);
    GetWindowRect(spin, &s);
    // The buddy was 100 wide and the control is 16, so 84 remain, with the control placed right
    // behind them.
    EXPECT_EQ(b.right - b.left, 84);  // the arrows take the buddy's right edge
    EXPECT_EQ(s.left, b.right);
    EXPECT_EQ(s.top, b.top);

    // The 32-bit form takes the lower end first, in wParam, and the upper end in lParam.
    SendMessageW(spin, UDM_SETRANGE32, 0, 5000);
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        const char* text;
    };
    // Each row may leave the buddy's text for the next. 1234 is 0x04D2 in hexadecimal; the change
    // of base alone leaves "12" standing until a position is set.
    const Case cases[] = {
        {UDM_SETPOS32, 0, 1234, "1,234"},
        {UDM_SETPOS32, 0, 9999, "5,000"},  // clamped
        {UDM_SETPOS, 0, MAKELONG(12, 0), "12"},
        {UDM_SETBASE, 16, 0, "12"},  // shown again at the next change
        {UDM_SETPOS32, 0, 1234, "0x04D2"},
    };
    for (const Case& c : cases) {
        SendMessageW(spin, c.msg, c.wp, c.lp);
        EXPECT_EQ(BuddyText(buddy), c.text) << c.text;
    }
    // The answer is otherwise the old base, so 0 means refused, and the base stays 16.
    EXPECT_EQ(SendMessageW(spin, UDM_SETBASE, 7, 0), 0);  // neither 10 nor 16
    EXPECT_EQ(SendMessageW(spin, UDM_GETBASE, 0, 0), 16);
    // Back to decimal, because the texts below are read as decimal numbers.
    SendMessageW(spin, UDM_SETBASE, 10, 0);

    // Reading the position reads the buddy's text first.
    struct Read {
        const char16_t* text;
        int position;
        bool error;
    };
    // The order matters: a text that cannot be used leaves the last good position, 2500. "6000" is
    // a number but lies above 5000, so it counts as an error and is not clamped as a set position
    // would be.
    const Read reads[] = {{u"77", 77, false},
                          {u"2,500", 2500, false},
                          {u"abc", 2500, true},
                          {u"6000", 2500, true},
                          {u"", 2500, true}};
    for (const Read& r : reads) {
        SetWindowTextW(buddy, r.text);
        LRESULT got = SendMessageW(spin, UDM_GETPOS, 0, 0);
        // The low word carries the position and the high word says whether reading failed. The
        // 32-bit form has no room for that in its answer and uses the BOOL behind lParam.
        EXPECT_EQ(static_cast<SHORT>(LOWORD(got)), r.position) << plat::Utf16ToUtf8(r.text);
        EXPECT_EQ(HIWORD(got) != 0, r.error) << plat::Utf16ToUtf8(r.text);
        BOOL failed = FALSE;
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)),
                  r.position);
        EXPECT_EQ(failed != FALSE, r.error);
    }

    // A second control on the same buddy. UDS_NOTHOUSANDS leaves out the separator, and the range
    // is widened so that a negative position is allowed.
    HWND plain = parent.Child(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 3);
    SendMessageW(plain, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageW(plain, UDM_SETRANGE32, static_cast<WPARAM>(-5000), 5000);
    SendMessageW(plain, UDM_SETPOS32, 0, -1234);
    EXPECT_EQ(BuddyText(buddy), "-1234");
    EXPECT_TRUE(parent.Take().empty());  // nothing is told for programmatic changes
}

TEST_F(CommonUpDownTest, CreateUpDownControlSetsBuddyRangeAndPosition) {
    HWND buddy = parent.Child(u"CommonTestBuddy", 0, 1, u"", 10, 10, 100, 20);
    // The last three arguments are the upper end, the lower end and the position, in that order.
    HWND spin = CreateUpDownControl(WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 20,
                                    parent.hwnd, 7, nullptr, buddy, 50, -50, 12);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(GetDlgCtrlID(spin), 7);
    EXPECT_EQ(SendMessageW(spin, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy));
    // The upper end is in the low word and the lower end in the high word, each cut to 16 bits so
    // that the sign of -50 does not spill over.
    EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0),
              MAKELONG(static_cast<WORD>(50), static_cast<WORD>(-50)));
    EXPECT_EQ(BuddyText(buddy), "12");
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 12);
    DestroyWindow(spin);

    // Without a buddy; a position outside the range is clamped.
    HWND alone =
        CreateUpDownControl(WS_CHILD, 0, 0, 16, 20, parent.hwnd, 8, nullptr, nullptr, 10, 0, 99);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(SendMessageW(alone, UDM_GETBUDDY, 0, 0), 0);
    // The range is 0 to 10, so the requested 99 becomes 10.
    EXPECT_EQ(SendMessageW(alone, UDM_GETPOS32, 0, 0), 10);
    DestroyWindow(alone);
}

TEST_F(CommonUpDownTest, ClicksNotifyAndMoveWithinTheRange) {
    // Has to be created before the up-down control: UDS_AUTOBUDDY picks the window that comes just
    // before it.
    HWND buddy = parent.Child(u"CommonTestBuddy", 0, 1);
    HWND spin = parent.Child(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_AUTOBUDDY, 2);
    HWND wrap = parent.Child(UPDOWN_CLASSW, UDS_WRAP | UDS_HORZ, 3);
    ASSERT_EQ(SendMessageW(spin, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy));
    // The 16-bit form packs the upper end into the low word, so this is 0 to 3.
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELONG(3, 0));
    SendMessageW(spin, UDM_SETPOS, 0, 2);
    SendMessageW(wrap, UDM_SETRANGE32, 0, 3);
    SendMessageW(wrap, UDM_SETPOS32, 0, 3);
    parent.Take();

    // One click on an arrow: how the parent answers, where the position ends up, and what is
    // logged. An answer other than 0 refuses the move.
    struct Click {
        HWND control;
        bool up;
        LRESULT answer;  // to UDN_DELTAPOS
        int iDelta;      // the parent's change of the step, 0 for none
        int position;
        Lines log;
    };
    // UDN_DELTAPOS comes first and carries the position before the move with the planned step. At
    // 3 a further step up is still announced, but the position stays. The refused click sends no
    // scrolling at all. When the parent turns -1 into -2, 3 becomes 1. With UDS_WRAP, going past 3
    // leads to 0 and going below 0 leads to 3.
    const Click clicks[] = {
        {spin, true, 0, 0, 3, {"UDN_DELTAPOS 2 1", "VSCROLL 4 3", "VSCROLL 8 3"}},
        {spin, true, 0, 0, 3, {"UDN_DELTAPOS 3 1", "VSCROLL 4 3", "VSCROLL 8 3"}},
        {spin, false, 1, 0, 3, {"UDN_DELTAPOS 3 -1"}},  // refused
        {spin, false, 0, -2, 1, {"UDN_DELTAPOS 3 -1", "VSCROLL 4 1", "VSCROLL 8 1"}},
        {wrap, true, 0, 0, 0, {"UDN_DELTAPOS 3 1", "HSCROLL 4 0", "HSCROLL 8 0"}},
        {wrap, false, 0, 0, 3, {"UDN_DELTAPOS 0 -1", "HSCROLL 4 3", "HSCROLL 8 3"}},
    };
    for (size_t i = 0; i < std::size(clicks); ++i) {
        const Click& c = clicks[i];
        parent.onNotify = [&](NMHDR* nm) -> LRESULT {
            // The control takes the step back from the record, so a value written here replaces
            // its own.
            if (c.iDelta) reinterpret_cast<NMUPDOWN*>(nm)->iDelta = c.iDelta;
            return c.answer;
        };
        EXPECT_EQ(plat::UpDownUserClick(c.control, c.up), c.position) << "click " << i;
        EXPECT_EQ(parent.Take(), c.log) << "click " << i;
    }
    // The buddy's text has followed the clicks on spin, the last of which ended at 1.
    EXPECT_EQ(BuddyText(buddy), "1");

    // With the default range the up arrow counts down.
    HWND inverted = parent.Child(UPDOWN_CLASSW, 0, 4);
    SendMessageW(inverted, UDM_SETPOS, 0, 50);
    // Removes the handler of the loop, so the next click runs without an answer from the parent.
    parent.onNotify = nullptr;
    EXPECT_EQ(plat::UpDownUserClick(inverted, true), 49);
    EXPECT_EQ(Tail(inverted), "at 49 of 100..0");
}

}  // namespace
