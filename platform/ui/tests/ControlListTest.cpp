// List boxes and combo boxes: sorted and unsorted items, finding, selecting by the
// program and by the user (only the user's notifies), item values, errors, multiple
// selection, and strings in both widths.
#include <gtest/gtest.h>

#include "ControlTestParent.h"
#include "machine/Controls.h"
#include "machine/Render.h"

namespace {

using namespace controls_test;

using ListTest = ControlTest;

// Also used to pass buffers that a message writes to; the cast drops const, so what is passed then
// must be writable storage.
LPARAM S(const char16_t* s) { return reinterpret_cast<LPARAM>(s); }

// The same messages mean the same for both classes.
struct Messages {
    const char16_t* cls;
    // Not just the sort bit: the combo box's value also carries CBS_DROPDOWNLIST, the kind of
    // combo box the sorting test makes.
    DWORD sortStyle;
    // kBoth fills these by position and they share one type, so a swapped pair would compile and
    // send the wrong message. A new field needs a value at the same place in both rows.
    UINT add, insert, remove, reset, count, getSel, setSel, getText, getTextLen, find, findExact,
        select, setData, getData;
};
const Messages kBoth[] = {
    {u"ListBox", LBS_SORT, LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
     LB_GETCOUNT, LB_GETCURSEL, LB_SETCURSEL, LB_GETTEXT, LB_GETTEXTLEN, LB_FINDSTRING,
     LB_FINDSTRINGEXACT, LB_SELECTSTRING, LB_SETITEMDATA, LB_GETITEMDATA},
    {u"ComboBox", CBS_SORT | CBS_DROPDOWNLIST, CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING,
     CB_RESETCONTENT, CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN,
     CB_FINDSTRING, CB_FINDSTRINGEXACT, CB_SELECTSTRING, CB_SETITEMDATA, CB_GETITEMDATA},
};

// Reads a list back through its own messages, which lets a test compare the content and the order
// in one step. An empty list gives an empty vector.
std::vector<std::u16string> Items(HWND h, const Messages& m) {
    std::vector<std::u16string> out;
    LRESULT n = SendMessageW(h, m.count, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // One character more than the length makes room for the terminator that the text message
        // writes; resizing to the returned count then takes it off again.
        std::u16string t(static_cast<size_t>(SendMessageW(h, m.getTextLen, i, 0)) + 1, u'\0');
        t.resize(static_cast<size_t>(SendMessageW(h, m.getText, i, S(t.data()))));
        out.push_back(t);
    }
    return out;
}

TEST_F(ListTest, SortedListsPlaceItemsWithoutRegardToCaseAndInsertWhereTold) {
    for (const Messages& m : kBoth) {
        SCOPED_TRACE(plat::Utf16ToUtf8(m.cls));
        // Adding returns the place found: "Apple" goes before "pear" at 0, "apple" after its equal
        // at 1, and "fig" between them and "pear" at 2.
        HWND h = Make(m.cls, m.sortStyle, 40);
        EXPECT_EQ(SendMessageW(h, m.add, 0, S(u"pear")), 0);
        EXPECT_EQ(SendMessageW(h, m.add, 0, S(u"Apple")), 0);
        EXPECT_EQ(SendMessageW(h, m.add, 0, S(u"apple")), 1);  // after its equal
        EXPECT_EQ(SendMessageW(h, m.add, 0, S(u"fig")), 2);
        EXPECT_EQ(SendMessageW(h, m.insert, 0, S(u"zz first")), 0);  // inserting never sorts
        // Index -1 appends, here at 5 behind the five items present. Index 9 lies past the end and
        // is refused, so "beyond" is missing from the list read back below.
        EXPECT_EQ(SendMessageW(h, m.insert, static_cast<WPARAM>(-1), S(u"end")), 5);
        EXPECT_EQ(SendMessageW(h, m.insert, 9, S(u"beyond")), -1);
        EXPECT_EQ(Items(h, m), (std::vector<std::u16string>{u"zz first", u"Apple", u"apple", u"fig",
                                                            u"pear", u"end"}));

        // Without sorting, items stay in the order they were added, "b" before "a".
        HWND plain = Make(m.cls, m.sortStyle & ~(LBS_SORT | CBS_SORT), 41);
        for (const char16_t* s : {u"b", u"a"}) SendMessageW(plain, m.add, 0, S(s));
        EXPECT_EQ(Items(plain, m), (std::vector<std::u16string>{u"b", u"a"}));
        DestroyWindow(h);
        DestroyWindow(plain);
    }
}

TEST_F(ListTest, FindingSelectingAndValues) {
    for (const Messages& m : kBoth) {
        SCOPED_TRACE(plat::Utf16ToUtf8(m.cls));
        HWND h = Make(m.cls, 0, 42);
        for (const char16_t* s : {u"Printer A", u"Printer B", u"printer", u"Scanner"})
            SendMessageW(h, m.add, 0, S(s));
        struct Find {
            UINT msg;
            // The search begins with the item after this one, wraps round at the end and tries
            // this one last; -1 searches from the top.
            int start;
            const char16_t* text;
            LRESULT found;
        } finds[] = {
            {m.find, -1, u"PRINTER", 0},      {m.find, 0, u"printer", 1},
            {m.find, 2, u"printer", 0},       {m.find, -1, u"Plotter", -1},
            {m.findExact, -1, u"PRINTER", 2}, {m.findExact, 2, u"printer", 2},
            {m.findExact, -1, u"Printer", 2}, {m.findExact, -1, u"Print", -1},
        };
        for (const Find& f : finds) {
            SCOPED_TRACE(plat::Utf16ToUtf8(f.text) + " from " + std::to_string(f.start));
            EXPECT_EQ(SendMessageW(h, f.msg, static_cast<WPARAM>(f.start), S(f.text)), f.found);
        }

        EXPECT_EQ(SendMessageW(h, m.getSel, 0, 0), -1);
        EXPECT_EQ(SendMessageW(h, m.select, static_cast<WPARAM>(-1), S(u"sc")), 3);
        EXPECT_EQ(SendMessageW(h, m.getSel, 0, 0), 3);
        // A search that finds nothing leaves the selection alone, whereas an index out of range,
        // as in the setSel of 7 below, clears it.
        EXPECT_EQ(SendMessageW(h, m.select, static_cast<WPARAM>(-1), S(u"x")), -1);
        EXPECT_EQ(SendMessageW(h, m.getSel, 0, 0), 3);
        EXPECT_EQ(SendMessageW(h, m.setSel, 1, 0), 1);
        EXPECT_EQ(SendMessageW(h, m.setSel, 7, 0), -1);
        EXPECT_EQ(SendMessageW(h, m.getSel, 0, 0), -1);
        // Item 2 is selected and item 1 gets a value, so that the deletions below can show how
        // both move.
        SendMessageW(h, m.setSel, 2, 0);

        EXPECT_EQ(SendMessageW(h, m.setData, 1, 0xBEEF), TRUE);
        EXPECT_EQ(SendMessageW(h, m.getData, 1, 0), 0xBEEF);
        EXPECT_EQ(SendMessageW(h, m.getData, 0, 0), 0);
        // Index 4 is one past the last of the four items, the nearest one that has to fail.
        EXPECT_EQ(SendMessageW(h, m.setData, 4, 1), -1);
        EXPECT_EQ(SendMessageW(h, m.getData, 4, 0), -1);
        WCHAR buf[8];
        EXPECT_EQ(SendMessageW(h, m.getText, 4, S(buf)), -1);
        EXPECT_EQ(SendMessageW(h, m.getTextLen, 4, 0), -1);

        // Deleting before the selection moves it; deleting it clears it.
        EXPECT_EQ(SendMessageW(h, m.remove, 0, 0), 3);
        EXPECT_EQ(SendMessageW(h, m.getSel, 0, 0), 1);
        EXPECT_EQ(SendMessageW(h, m.getData, 0, 0), 0xBEEF);
        EXPECT_EQ(SendMessageW(h, m.remove, 1, 0), 2);
        EXPECT_EQ(SendMessageW(h, m.getSel, 0, 0), -1);
        EXPECT_EQ(SendMessageW(h, m.remove, 2, 0), -1);
        SendMessageW(h, m.reset, 0, 0);
        EXPECT_EQ(SendMessageW(h, m.count, 0, 0), 0);
        // An empty text would match the start of an item, but there is none left to match.
        EXPECT_EQ(SendMessageW(h, m.find, static_cast<WPARAM>(-1), S(u"")), -1);
        EXPECT_TRUE(TakeCommands().empty());  // the program's selecting notifies nothing
        DestroyWindow(h);
    }
}

TEST_F(ListTest, UserChoosingNotifiesTheParent) {
    struct Case {
        const char16_t* cls;
        DWORD style;
        bool doubleClick;
        // The notifications in the order the parent must get them. A list box without LBS_NOTIFY
        // sends none, and a CBS_SIMPLE combo box, whose list is open all the time, sends neither
        // CBN_DROPDOWN nor CBN_CLOSEUP.
        std::vector<int> codes;
    } cases[] = {
        {u"ListBox", LBS_NOTIFY, false, {LBN_SELCHANGE}},
        {u"ListBox", LBS_NOTIFY, true, {LBN_SELCHANGE, LBN_DBLCLK}},
        {u"ListBox", 0, true, {}},
        {u"ComboBox",
         CBS_DROPDOWNLIST,
         false,
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELENDOK}},
        {u"ComboBox",
         CBS_DROPDOWN,
         false,
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELENDOK}},
        {u"ComboBox", CBS_SIMPLE, true, {CBN_SELCHANGE, CBN_SELENDOK, CBN_DBLCLK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.cls) + " " + std::to_string(c.style));
        // "typed" stands in the edit part beforehand, so the check during CBN_SELCHANGE can tell
        // the old text from the chosen item.
        HWND h = Make(c.cls, c.style, 43, u"typed");
        bool list = std::u16string_view(c.cls) == u"ListBox";
        for (const char16_t* s : {u"USB", u"Network"})
            SendMessageW(h, list ? LB_ADDSTRING : CB_ADDSTRING, 0, S(s));
        EXPECT_TRUE(plat::ChooseListItem(h, 1, c.doubleClick));
        EXPECT_EQ(SendMessageW(h, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0), 1);
        std::vector<std::string> want;
        for (int code : c.codes) want.push_back(Cmd(43, code));
        EXPECT_EQ(TakeCommands(), want);
        if (!list) {
            // During CBN_SELCHANGE a drop-down list already shows the item; an edit
            // part takes it only afterwards.
            bool dropList = c.style == CBS_DROPDOWNLIST;
            // The place of CBN_SELCHANGE in codes: first for CBS_SIMPLE, second where CBN_DROPDOWN
            // comes before it.
            size_t selChange = c.style == CBS_SIMPLE ? 0 : 1;
            EXPECT_EQ(Log().textsAtCommand[selChange], dropList ? u"Network" : u"typed");
            EXPECT_EQ(Text(h), u"Network");
            EXPECT_EQ(SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        }
        // TakeCommands doesn't empty this list, and the next case counts its entries from 0.
        Log().textsAtCommand.clear();
        // With two items, index 2 is out of range. Choosing also fails on a disabled list, as a
        // user couldn't reach it, and on a button, which has no list at all.
        EXPECT_FALSE(plat::ChooseListItem(h, 2));
        EnableWindow(h, FALSE);
        EXPECT_FALSE(plat::ChooseListItem(h, 0));
        DestroyWindow(h);
    }
    HWND button = Make(u"Button", BS_PUSHBUTTON, 44);
    EXPECT_FALSE(plat::ChooseListItem(button, 0));
}

TEST_F(ListTest, ComboBoxEditPartDropDownAndLimit) {
    HWND c = Make(u"ComboBox", CBS_DROPDOWN, 45);
    for (const char16_t* s : {u"COM1", u"COM2"}) SendMessageW(c, CB_ADDSTRING, 0, S(s));
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(c), u"COM2");
    EXPECT_EQ(SendMessageW(c, CB_LIMITTEXT, 6, 0), TRUE);
    // Both ends of the selection travel in LPARAM; 4 and 4 put the caret behind "COM2". With a
    // limit of 6, "x" and "y" still fit and "z" is refused.
    SendMessageW(c, CB_SETEDITSEL, 0, MAKELPARAM(4, 4));
    plat::TypeText(c, u"xyz");
    EXPECT_EQ(Text(c), u"COM2xy");
    // Two pairs, for "x" and "y". Neither the program's selecting nor the refused "z" appears
    // here.
    EXPECT_EQ(TakeCommands(),
              (std::vector<std::string>{Cmd(45, CBN_EDITUPDATE), Cmd(45, CBN_EDITCHANGE),
                                        Cmd(45, CBN_EDITUPDATE), Cmd(45, CBN_EDITCHANGE)}));

    EXPECT_EQ(SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    // Opening a list that is already open succeeds but changes nothing, so the log below has a
    // single CBN_DROPDOWN.
    EXPECT_EQ(SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The star stays on COM2 although the text was edited: typing in the edit part doesn't move
    // the list's selection.
    EXPECT_EQ(plat::RenderWindow(c),
              "ComboBox #45 \"COM2xy\" at (0,0) 100x20 2 items: COM1 | COM2* dropped\n");
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(TakeCommands(),
              (std::vector<std::string>{Cmd(45, CBN_DROPDOWN), Cmd(45, CBN_CLOSEUP)}));
    // Emptying the list clears the edit part too, even the part of its text that was typed.
    SendMessageW(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(Text(c), u"");

    // A drop-down list has no edit part: a letter moves the selection, the user's way.
    HWND list = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 46);
    for (const char16_t* s : {u"beta", u"alpha", u"bravo"})
        SendMessageW(list, CB_ADDSTRING, 0, S(s));
    EXPECT_EQ(SendMessageW(list, CB_LIMITTEXT, 5, 0), CB_ERR);
    // Sorted, the items are alpha, beta, bravo. The first "b" selects beta and the second goes on
    // from there to bravo, with a CBN_SELCHANGE for each.
    SendMessageW(list, WM_CHAR, u'b', 1);
    SendMessageW(list, WM_CHAR, u'b', 1);
    EXPECT_EQ(Text(list), u"bravo");
    EXPECT_EQ(TakeCommands(),
              (std::vector<std::string>{Cmd(46, CBN_SELCHANGE), Cmd(46, CBN_SELCHANGE)}));
    // Its window text chooses an item of the list, or fails.
    EXPECT_EQ(SendMessageW(list, WM_SETTEXT, 0, S(u"ALPHA")), TRUE);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    // With no item "gamma" the call fails and the earlier choice, alpha, stays.
    EXPECT_EQ(SendMessageW(list, WM_SETTEXT, 0, S(u"gamma")), CB_ERR);
    EXPECT_EQ(Text(list), u"alpha");
}

TEST_F(ListTest, MultipleSelection) {
    for (DWORD style : {DWORD(LBS_MULTIPLESEL), DWORD(LBS_EXTENDEDSEL)}) {
        SCOPED_TRACE(style);
        HWND h = Make(u"ListBox", style | LBS_NOTIFY, 47);
        for (const char16_t* s : {u"a", u"b", u"c", u"d"}) SendMessageW(h, LB_ADDSTRING, 0, S(s));
        // Messages that select a single item are refused by both kinds of multiple selection;
        // LB_SETSEL takes their place.
        EXPECT_EQ(SendMessageW(h, LB_SETCURSEL, 1, 0), LB_ERR);
        EXPECT_EQ(SendMessageW(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), S(u"a")), LB_ERR);
        EXPECT_EQ(SendMessageW(h, LB_SETSEL, TRUE, 1), 0);
        EXPECT_EQ(SendMessageW(h, LB_SETSEL, TRUE, 3), 0);
        EXPECT_EQ(SendMessageW(h, LB_SETSEL, TRUE, 9), LB_ERR);
        EXPECT_EQ(SendMessageW(h, LB_GETSELCOUNT, 0, 0), 2);
        int sel[4] = {};
        // The WPARAM is the room in the buffer: with space for 1 the message copies 1 of the 2
        // selected items, and with space for 4 it copies both, in ascending order.
        EXPECT_EQ(SendMessageW(h, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(sel)), 1);
        EXPECT_EQ(SendMessageW(h, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
        EXPECT_EQ(sel[0], 1);
        EXPECT_EQ(sel[1], 3);
        EXPECT_EQ(SendMessageW(h, LB_GETSEL, 3, 0), TRUE);
        EXPECT_EQ(SendMessageW(h, LB_GETSEL, 9, 0), LB_ERR);
        // The last LB_SETSEL that succeeded was for item 3 and put the caret there; the refused
        // one for item 9 didn't move it.
        EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 3);  // the caret's item

        // A click toggles one item, or (extended) selects it alone.
        plat::ChooseListItem(h, 1);
        bool extended = style == LBS_EXTENDEDSEL;
        EXPECT_EQ(SendMessageW(h, LB_GETSELCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageW(h, LB_GETSEL, 1, 0), extended ? TRUE : FALSE);
        EXPECT_EQ(plat::RenderWindow(h),
                  extended ? "ListBox #47 \"\" at (0,0) 100x20 4 items: a | b* | c | d\n"
                           : "ListBox #47 \"\" at (0,0) 100x20 4 items: a | b | c | d*\n");
        // An item of -1 means the whole list, so this clears the selection.
        SendMessageW(h, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
        EXPECT_EQ(SendMessageW(h, LB_GETSELCOUNT, 0, 0), 0);
        // One notification for the click; the program's own LB_SETSEL calls before and after it
        // sent none.
        EXPECT_EQ(TakeCommands(), std::vector<std::string>{Cmd(47, LBN_SELCHANGE)});
        DestroyWindow(h);
    }
    // A single-selection list refuses the messages for several items, but LB_GETSEL still answers
    // for one item.
    HWND single = Make(u"ListBox", 0, 48);
    SendMessageW(single, LB_ADDSTRING, 0, S(u"x"));
    EXPECT_EQ(SendMessageW(single, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(single, LB_SETSEL, TRUE, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(single, LB_GETSEL, 0, 0), FALSE);
}

TEST_F(ListTest, TopIndexAndClicksByPosition) {
    HWND h = Make(u"ListBox", LBS_NOTIFY, 49, u"", 0, 0, 100, 32);
    for (const char16_t* s : {u"a", u"b", u"c", u"d"}) SendMessageW(h, LB_ADDSTRING, 0, S(s));
    // The return value 0 means success here, not an index; index 4 is past the last item and gives
    // LB_ERR.
    EXPECT_EQ(SendMessageW(h, LB_SETTOPINDEX, 2, 0), 0);
    EXPECT_EQ(SendMessageW(h, LB_GETTOPINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessageW(h, LB_SETTOPINDEX, 4, 0), LB_ERR);
    // The second row shows the item after the top one.
    SendMessageW(h, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 20));
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(TakeCommands(),
              (std::vector<std::string>{Cmd(49, LBN_SELCHANGE), Cmd(49, LBN_DBLCLK)}));
}

TEST_F(ListTest, OwnerDrawnListsWithoutStringsKeepValues) {
    // Owner drawing without LBS_HASSTRINGS makes the list keep the LPARAM itself instead of a
    // text, so the numbers passed below are never read as pointers.
    HWND h = Make(u"ListBox", LBS_OWNERDRAWFIXED | LBS_SORT, 50);
    EXPECT_EQ(SendMessageW(h, LB_ADDSTRING, 0, 0x30), 0);
    EXPECT_EQ(SendMessageW(h, LB_ADDSTRING, 0, 0x10), 1);  // no text to sort by
    EXPECT_EQ(SendMessageW(h, LB_GETITEMDATA, 1, 0), 0x10);
    // Finding compares the stored value, and 0x10 is at index 1.
    EXPECT_EQ(SendMessageW(h, LB_FINDSTRING, static_cast<WPARAM>(-1), 0x10), 1);
    LPARAM value = 0;
    // LB_GETTEXT copies the value into the buffer and returns its size in bytes, so the buffer
    // must have room for an LPARAM.
    EXPECT_EQ(SendMessageW(h, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&value)),
              static_cast<LRESULT>(sizeof value));
    EXPECT_EQ(value, 0x30);
    // Values without text are shown as decimal numbers: 0x30 is 48 and 0x10 is 16.
    EXPECT_EQ(plat::RenderWindow(h), "ListBox #50 \"\" at (0,0) 100x20 2 items: #48 | #16\n");
}

TEST_F(ListTest, StringsTravelInTheWidthOfTheProcedure) {
    HWND c = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 20, parent_,
                             reinterpret_cast<HMENU>(51), nullptr, nullptr);
    ASSERT_TRUE(c);
    // The second argument false asks for the narrow procedure, so the strings in the SendMessageA
    // calls below are read and written as narrow text.
    SetWindowLongPtrA(c, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(plat::ControlProcedure(u"ComboBox", false)));
    EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("na\xefve")), 0);
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 0, 0), 5);
    char a[8] = {};
    // The five characters and their terminator fit in the 8 of the buffer; the terminator isn't
    // counted in the result.
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(a)), 5);
    EXPECT_STREQ(a, "na\xefve");
    // Case is ignored for accented letters as well: 0xCF is the capital of 0xEF.
    EXPECT_EQ(SendMessageA(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("NA\xcfVE")),
              0);
    SendMessageA(c, CB_SETCURSEL, 0, 0);
    // Read back as wide text, the item shows that the narrow string was converted when it was
    // added and not kept as bytes.
    EXPECT_EQ(Text(c), u"naïve");
}

}  // namespace
