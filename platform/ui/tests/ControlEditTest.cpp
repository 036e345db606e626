// Edits: typing as the style allows, the limit, the selection, multi-line text as
// lines, scrolling, the modified flag, the notifications and their order, and
// strings in both widths.
#include <gtest/gtest.h>

#include "ControlTestParent.h"
#include "machine/Controls.h"

namespace {

using namespace controls_test;

using EditTest = ControlTest;

// A typed "\n" is stored as "\r\n" in a multi-line edit, and one "\b" takes both characters away
// again. ES_NUMBER drops the characters that aren't digits, so "1a2-3" leaves "123". ES_PASSWORD
// affects what is shown, while the text read back stays as typed.
TEST_F(EditTest, TypingFollowsTheStyle) {
    struct Case {
        DWORD style;
        std::u16string typed;
        std::u16string text;
    } cases[] = {
        {ES_LEFT, u"ab\bc", u"ac"},
        {ES_LEFT, u"one\ntwo\t", u"onetwo"},  // a single line takes no breaks or tabs
        {ES_MULTILINE, u"one\ntwo\tx", u"one\r\ntwo\tx"},
        {ES_MULTILINE, u"a\n\b", u"a"},  // a line break is erased as one
        {ES_NUMBER, u"1a2-3", u"123"},
        {ES_UPPERCASE, u"Mixed", u"MIXED"},
        {ES_LOWERCASE, u"Mixed", u"mixed"},
        {ES_READONLY, u"abc", u""},
        {ES_PASSWORD, u"secret", u"secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND e = Make(u"Edit", c.style, 5);
        plat::TypeText(e, c.typed);
        EXPECT_EQ(Text(e), c.text);
        // An edit counts as modified once typing has changed its text. The read-only case took
        // nothing in, so its flag stays FALSE.
        EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), c.text.empty() ? FALSE : TRUE);
        DestroyWindow(e);
    }
}

TEST_F(EditTest, ChangesNotifyUpdateThenChangeAndTheParentSeesTheNewText) {
    HWND e = Make(u"Edit", ES_LEFT, 6);
    SendMessageW(e, WM_CHAR, u'x', 1);
    SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"set"));
    // Position 3 is the end of "set", so the replacement is appended and gives "set!".
    SendMessageW(e, EM_SETSEL, 3, 3);
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
    SendMessageW(e, WM_CHAR, u'\r', 1);  // refused: nothing changes
    SetFocus(e);
    SetFocus(parent_);
    // Three changes, by key, by WM_SETTEXT and by EM_REPLACESEL, give three pairs of EN_UPDATE and
    // EN_CHANGE. The refused return key adds none, and the two focus changes close the list.
    EXPECT_EQ(TakeCommands(),
              (std::vector<std::string>{Cmd(6, EN_UPDATE), Cmd(6, EN_CHANGE), Cmd(6, EN_UPDATE),
                                        Cmd(6, EN_CHANGE), Cmd(6, EN_UPDATE), Cmd(6, EN_CHANGE),
                                        Cmd(6, EN_SETFOCUS), Cmd(6, EN_KILLFOCUS)}));
    // textsAtCommand runs parallel to the commands and holds the edit's text as each arrived;
    // taking the commands leaves it in place. Entry 1 is the first EN_CHANGE and entry 5 the
    // third.
    EXPECT_EQ(Log().textsAtCommand[1], u"x");
    EXPECT_EQ(Log().textsAtCommand[5], u"set!");
}

TEST_F(EditTest, LimitRefusesTypingButNotTheProgramsText) {
    HWND e = Make(u"Edit", ES_LEFT, 8);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 32767);
    SendMessageW(e, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);
    // The fourth character finds three in place, so it is refused and EN_MAXTEXT is the last
    // command sent.
    plat::TypeText(e, u"abcd");
    EXPECT_EQ(Text(e), u"abc");
    EXPECT_EQ(TakeCommands().back(), Cmd(8, EN_MAXTEXT));

    // A selection typed over makes room.
    SendMessageW(e, EM_SETSEL, 0, 1);
    plat::TypeText(e, u"Z");
    EXPECT_EQ(Text(e), u"Zbc");

    // WM_SETTEXT isn't held to the limit of 3, and text set by the program clears the modified
    // flag that typing had set.
    SetWindowTextW(e, u"longer than the limit");
    EXPECT_EQ(Text(e), u"longer than the limit");
    EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);

    // Replacing is cut to what fits.
    SendMessageW(e, EM_LIMITTEXT, 5, 0);
    SetWindowTextW(e, u"ab");
    SendMessageW(e, EM_SETSEL, 2, 2);
    // The edit holds 2 of 5 characters, so 3 of the 5 in "cdefg" fit.
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"cdefg"));
    EXPECT_EQ(Text(e), u"abcde");

    // A limit of 0 asks for the greatest one, which differs between single-line and multi-line
    // edits. The cast to DWORD below compares 32 bits, so the sign of the LRESULT doesn't matter.
    SendMessageW(e, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    HWND multi = Make(u"Edit", ES_MULTILINE, 9);
    SendMessageW(multi, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(multi, EM_GETLIMITTEXT, 0, 0)), 0xFFFFFFFFu);
}

// Reversed ends are swapped, an end of -1 or past the text becomes 5, the length of "Hello", and a
// start of -1 drops the selection. The cases share one edit, so each begins with the selection the
// case before it left.
TEST_F(EditTest, SelectionIsKeptInOrderAndWithinTheText) {
    HWND e = Make(u"Edit", ES_LEFT, 10, u"Hello");
    struct Case {
        int start, end;
        DWORD wantStart, wantEnd;
    } cases[] = {
        {1, 3, 1, 3}, {4, 2, 2, 4}, {0, -1, 0, 5}, {2, 99, 2, 5}, {-1, 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        DWORD s = 0, t = 0;
        LRESULT r =
            SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
        EXPECT_EQ(s, c.wantStart);
        EXPECT_EQ(t, c.wantEnd);
        // The return value packs both ends into 16 bits each; the two pointers carry them in full.
        EXPECT_EQ(r, MAKELRESULT(c.wantStart, c.wantEnd));
    }
}

TEST_F(EditTest, MultiLineTextIsSeenAsLines) {
    HWND e = Make(u"Edit", ES_MULTILINE, 11, u"first\r\n\r\nthird line", 0, 0, 100, 32);
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 3);
    struct Line {
        int line;
        LRESULT index;
        LRESULT length;  // EM_LINELENGTH of the line's first character
        std::u16string text;
    } lines[] = {{0, 0, 5, u"first"}, {1, 7, 0, u""}, {2, 9, 10, u"third line"}, {3, -1, 0, u""}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.line);
        EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, l.line, 0), l.index);
        // The index -1 is skipped because these two messages read it as the caret or the
        // selection, not as a missing line.
        if (l.index >= 0) {
            EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, l.index, 0), l.length);
            EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, l.index, 0), l.line);
        }
        WCHAR buf[32] = {};
        // EM_GETLINE reads the buffer's capacity from its first element and then overwrites it. It
        // adds no terminator, so the text is cut by the returned count.
        buf[0] = 31;
        LRESULT n = SendMessageW(e, EM_GETLINE, l.line, reinterpret_cast<LPARAM>(buf));
        EXPECT_EQ(std::u16string(buf, static_cast<size_t>(n)), l.text);
    }
    // A buffer shorter than the line takes what fits, without a terminator.
    WCHAR small[8] = {3, u'#', u'#', u'#', u'#'};
    EXPECT_EQ(SendMessageW(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::u16string(small, 5), u"thi##");

    // The caret's line and the unselected rest of the selected lines.
    SendMessageW(e, EM_SETSEL, 11, 13);
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 9);
    EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);
    // The selection 11 to 13 lies in the line from 9 to 19, leaving 2 characters before it and 6
    // after it.
    EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 8);

    // Two lines show at once (32 pixels); scrolling stays within the text.
    EXPECT_EQ(SendMessageW(e, EM_LINESCROLL, 0, 5), TRUE);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    EXPECT_EQ(SendMessageW(e, EM_LINESCROLL, 0, -9), TRUE);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessageW(e, EM_SETSEL, 0, 0);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, SingleLineEditIsOneLine) {
    HWND e = Make(u"Edit", ES_LEFT, 12, u"a\r\nb");
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, 0, 0), 4);
    EXPECT_EQ(SendMessageW(e, EM_LINESCROLL, 0, 1), FALSE);
    WCHAR buf[16] = {15};
    EXPECT_EQ(SendMessageW(e, EM_GETLINE, 7, reinterpret_cast<LPARAM>(buf)), 4);
}

TEST_F(EditTest, ReadOnlyModifyAndPasswordCanBeSet) {
    HWND e = Make(u"Edit", ES_LEFT, 13);
    EXPECT_EQ(SendMessageW(e, EM_SETREADONLY, TRUE, 0), TRUE);
    EXPECT_TRUE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
    plat::TypeText(e, u"x");
    EXPECT_EQ(Text(e), u"");
    // The program may still change a read-only edit.
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"by program"));
    EXPECT_EQ(Text(e), u"by program");
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    // Typing works again at once, and the caret stands behind the text the program put in, so "!"
    // lands at the end.
    plat::TypeText(e, u"!");
    EXPECT_EQ(Text(e), u"by program!");

    SendMessageW(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);

    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), 0);
    // Setting a password character also turns on ES_PASSWORD in the window's style, which had not
    // been given at creation.
    SendMessageW(e, EM_SETPASSWORDCHAR, u'#', 0);
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'#');
    EXPECT_TRUE(GetWindowLongW(e, GWL_STYLE) & ES_PASSWORD);

    EnableWindow(e, FALSE);
    EXPECT_FALSE(plat::TypeText(e, u"z"));
}

TEST_F(EditTest, MultiLineEditLeavesTheDialogKeysToTheDialog) {
    struct Case {
        DWORD style;
        WPARAM key;
        bool wantsAll;
    } cases[] = {
        {ES_LEFT, 'A', false},       {ES_MULTILINE, 'A', true},
        {ES_MULTILINE, 0x0D, false}, {ES_MULTILINE | ES_WANTRETURN, 0x0D, true},
        {ES_MULTILINE, 0x1B, false}, {ES_MULTILINE, 0x09, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " key " + std::to_string(c.key));
        HWND e = Make(u"Edit", c.style, 15);
        // The key travels in a MSG as a dialog would send it, so the answer can differ from key to
        // key. A multi-line edit claims 'A' but leaves 0x0D to the dialog unless it has
        // ES_WANTRETURN.
        MSG key{e, WM_KEYDOWN, c.key, 0, 0, {}};
        LRESULT code = SendMessageW(e, WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&key));
        EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, c.wantsAll);
        EXPECT_EQ(code & (DLGC_WANTCHARS | DLGC_HASSETSEL), DLGC_WANTCHARS | DLGC_HASSETSEL);
        DestroyWindow(e);
    }
}

TEST_F(EditTest, StringsTravelInTheWidthOfTheProcedure) {
    HWND e = CreateWindowExA(0, "Edit", "caf\xe9", WS_CHILD | ES_MULTILINE, 0, 0, 100, 20, parent_,
                             reinterpret_cast<HMENU>(14), nullptr, nullptr);
    ASSERT_TRUE(e);
    // The layer converts window texts for either width.
    char a[16] = {};
    GetWindowTextA(e, a, 16);
    EXPECT_STREQ(a, "caf\xe9");
    EXPECT_EQ(Text(e), u"café");

    // Control messages take the width of the procedure they reach.
    SetWindowLongPtrA(e, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(plat::ControlProcedure(u"edit", false)));
    // Position 4 is the end of "café". It counts characters, and é is one in either width.
    SendMessageA(e, EM_SETSEL, 4, 4);
    SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n\xe0 la"));
    EXPECT_EQ(Text(e), u"café\r\nà la");
    char line[16] = {};
    // The capacity is a 16-bit word even in a narrow buffer, so line[1] must be 0 for the two
    // bytes to read as 15.
    line[0] = 15;
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 4);
    EXPECT_EQ(std::string(line, 4), "\xe0 la");
    EXPECT_EQ(plat::ControlProcedure(u"NoSuchControl", true), nullptr);
}

}  // namespace
