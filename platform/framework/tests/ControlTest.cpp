// The control classes over real controls of the layer: user controls made by
// Create (strings in the program's width), an owner-drawn button reaching its
// object, and the common controls (progress, tree walk, IP address, slider, spin,
// animation, tooltip, rich edit, tabs), one joined by SubclassDlgItem.
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Width.h"
#include "machine/CommonControls.h"
#include "machine/Controls.h"

#ifdef UNICODE
// Joined by literal concatenation to "AfxWnd" in the last test's table, so a UNICODE build asks
// for the window class "AfxWndU" and any other build for "AfxWnd".
#define FWTEST_WND_SUFFIX _T("U")
#else
#define FWTEST_WND_SUFFIX _T("")
#endif

namespace {

class WIDTH_SUITE(ControlTest) : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps googletest from running the test body, so the tests use
    // parent without checking it again. Each test gets its own fixture and parent, so control ids
    // need to be unique only within one test.
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, _T("Parent"), WS_OVERLAPPED, 0, 0, 400, 300,
                                    nullptr, nullptr));
    }
    // Runs after the test body has returned, so the control objects, which are its locals, are
    // destroyed before their parent window. Emptying the temporary maps keeps a wrapper made by
    // FromHandle in one test from being found for a handle in the next.
    void TearDown() override {
        parent.DestroyWindow();
        CWnd::DeleteTempMap();
        CImageList::DeleteTempMap();
    }
    // One rectangle, 190 by 50, serves nearly all controls. They overlap, which is harmless
    // because no test depends on the layout.
    CRect Box() const { return CRect(10, 10, 200, 60); }

    // A plain window: CWnd's own handlers take owner-drawn items on to the
    // controls' objects.
    CWnd parent;
};

// Records the control id of each draw request, so that a test can tell that WM_DRAWITEM, which
// Windows sends to the parent, came back to this object, and how many times.
class CColorButton : public CButton {
public:
    std::vector<UINT> m_drawn;
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        m_drawn.push_back(dis->CtlID);
        // FromHandle only wraps the device context lent for this draw. The wrapper belongs to the
        // temporary map, so it must be neither kept nor deleted here.
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 200, 0));
    }
};

TEST_F(WIDTH_SUITE(ControlTest), ButtonsAndStatics) {
    CButton check;
    ASSERT_TRUE(check.Create(_T("&Open on error"), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, Box(),
                             &parent, 10));
    // An exact comparison: WS_CHILD and WS_VISIBLE, which were also passed to Create, must not
    // appear in the button style.
    EXPECT_EQ(check.GetButtonStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // An automatic check box flips its own state on a click, with no handler in the parent: from
    // the checked state set above, one BM_CLICK leads back to unchecked.
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetState(TRUE);
    // GetState combines several flags in one value, so the pushed bit is masked out instead of
    // comparing the whole.
    EXPECT_TRUE(check.GetState() & BST_PUSHED);
    CString text;
    check.GetWindowText(text);
    EXPECT_EQ(text, CString(_T("&Open on error")));
    // Comparing addresses shows that GetDlgItem returns the very object that created the control
    // and not a temporary wrapper.
    EXPECT_EQ(parent.GetDlgItem(10), &check);

    CColorButton owner;
    ASSERT_TRUE(
        owner.Create(_T("Color"), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, Box(), &parent, 11));
    // Painting an owner-drawn button makes its parent receive WM_DRAWITEM. CWnd's handler in the
    // parent hands that on to owner.DrawItem, which notes id 11.
    plat::PaintControl(owner.m_hWnd);
    // The braces make a vector with the single element 11, not one of eleven zeros, so exactly one
    // draw is expected.
    EXPECT_EQ(owner.m_drawn, std::vector<UINT>{11});

    CStatic label;
    ASSERT_TRUE(label.Create(_T("Status:"), WS_CHILD | WS_VISIBLE | SS_LEFT, Box(), &parent));
    // No id was passed to Create, so the default for statics applies. Labels that are never looked
    // up can share it.
    EXPECT_EQ(label.GetDlgCtrlID(), 0xffff);
    HICON icon = LoadIcon(nullptr, IDI_INFORMATION);
    CStatic picture;
    // SS_ICON is what lets the static hold an icon; the caption may then be null.
    ASSERT_TRUE(picture.Create(nullptr, WS_CHILD | SS_ICON, Box(), &parent, 12));
    picture.SetIcon(icon);
    EXPECT_EQ(picture.GetIcon(), icon);

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | SBS_HORZ, Box(), &parent, 13));
    bar.SetScrollRange(0, 50);
    // The setter returns the position before the call, hence 0 here and 20 only from the getter.
    EXPECT_EQ(bar.SetScrollPos(20), 0);
    EXPECT_EQ(bar.GetScrollPos(), 20);
    int low = -1, high = -1;
    bar.GetScrollRange(&low, &high);
    EXPECT_EQ(high, 50);
}

TEST_F(WIDTH_SUITE(ControlTest), EditsSpeakTheProgramsWidth) {
    CEdit edit;
    // Without ES_MULTILINE the control would hold a single line, and the line count and line index
    // below would have nothing to work on.
    ASSERT_TRUE(edit.Create(WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL, Box(), &parent, 20));
    edit.SetWindowText(_T("first\r\nsecond"));
    EXPECT_EQ(edit.GetLineCount(), 2);
    TCHAR line[16] = {};
    // The argument 1 is the zero-based line, and the result is the number of characters copied. An
    // edit control does not terminate the copied line itself, so the next check passes the length
    // 6 explicitly.
    EXPECT_EQ(edit.GetLine(1, line, 16), 6);
    EXPECT_EQ(CString(line, 6), CString(_T("second")));
    EXPECT_EQ(edit.LineIndex(1), 7);

    // The end of a selection is exclusive, so 0 to 5 covers just the word "first", and ReplaceSel
    // below swaps that word only.
    edit.SetSel(0, 5);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    edit.ReplaceSel(_T("1st"));
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(_T("1st\r\nsecond")));
    // After the replacement the selection is empty and sits behind "1st", so both ends are 3. This
    // overload packs the start into the low word and the end into the high word.
    EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(3, 3)));

    // The limit applies to later typing. The 11 characters already in the control stay although
    // they exceed it.
    edit.LimitText(4);
    EXPECT_EQ(edit.GetLimitText(), 4u);
    EXPECT_TRUE(edit.SetReadOnly());
    // The read-only state is a bit of the window style, so it can be read back from there.
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
}

TEST_F(WIDTH_SUITE(ControlTest), ListAndComboBoxes) {
    CListBox list;
    // Neither this list nor the combo box below has a sort style, so an item's index is its order
    // of insertion. The index checks that follow rely on this.
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_NOTIFY, Box(), &parent, 30));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, Box(), &parent, 31));
    // The last name has a character outside ASCII on purpose: it must come back unchanged
    // whichever width the program's strings have, so a lossy conversion on the way in or out would
    // show.
    const TCHAR* names[] = {_T("6 x 4 in"), _T("6 x 8 in"), _T("\xE9t\xE9")};
    for (const TCHAR* name : names) {
        EXPECT_GE(list.AddString(name), 0);
        EXPECT_GE(combo.AddString(name), 0);
    }
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(combo.GetCount(), 3);
    // A start of -1 searches from the first item. The exact search needs the whole text, so "6 x 4
    // in" at index 0 is passed over and the result is 1.
    EXPECT_EQ(list.FindStringExact(-1, _T("6 x 8 in")), 1);
    EXPECT_EQ(combo.FindStringExact(-1, _T("6 x 8 in")), 1);
    CString text;
    list.GetText(2, text);
    EXPECT_EQ(text, CString(names[2]));
    combo.GetLBText(2, text);
    EXPECT_EQ(text, CString(names[2]));
    // There is no item 7. The string still holds the third name at this point, so the check shows
    // that a failed read empties it instead of leaving the old text.
    combo.GetLBText(7, text);
    EXPECT_TRUE(text.IsEmpty());

    EXPECT_NE(list.SetItemData(1, 260), LB_ERR);
    EXPECT_EQ(list.GetItemData(1), 260u);
    // The control stores the pointer value alone and takes no ownership; here it points to a local
    // that outlives the use.
    combo.SetItemDataPtr(0, &text);
    EXPECT_EQ(combo.GetItemDataPtr(0), &text);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    ASSERT_TRUE(plat::ChooseListItem(list.m_hWnd, 2));
    EXPECT_EQ(list.GetCurSel(), 2);
    // DeleteString returns the number of items left, 3 - 1 = 2, not the index removed.
    EXPECT_EQ(list.DeleteString(0), 2);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

// Overrides both owner-draw hooks of a list box: the height is forced to 40 and each drawn item's
// index is recorded, so a test can see that each message reached the object.
class CTallList : public CListBox {
public:
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 40; }
    void DrawItem(LPDRAWITEMSTRUCT dis) override { m_drawn.push_back(dis->itemID); }
    std::vector<UINT> m_drawn;
};

TEST_F(WIDTH_SUITE(ControlTest), OwnerDrawnListItemsReachTheirObject) {
    CTallList list;
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, Box(), &parent, 35));
    // The last two values are the item height, 16, and the item data. The structure carries no
    // window handle, so the parent has to find the list by its id, 35, and the list's MeasureItem
    // then turns 16 into 40.
    MEASUREITEMSTRUCT mis{ODT_LISTBOX, 35, 0, 0, 16, 0};
    EXPECT_TRUE(parent.SendMessage(WM_MEASUREITEM, 35, reinterpret_cast<LPARAM>(&mis)));
    EXPECT_EQ(mis.itemHeight, 40u);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = 35;
    dis.itemID = 2;
    // Drawing differs from measuring in that the structure names the control's window, and the
    // object is found through that handle.
    dis.hwndItem = list.m_hWnd;
    EXPECT_TRUE(parent.SendMessage(WM_DRAWITEM, 35, reinterpret_cast<LPARAM>(&dis)));
    EXPECT_EQ(list.m_drawn, std::vector<UINT>{2});

    // Items of menus, of unknown controls and of plain windows are left alone.
    mis.CtlType = ODT_MENU;
    // Called directly instead of through the parent, so that the result tells whether a control
    // object took the item.
    EXPECT_FALSE(AfxMeasureControlItem(parent.m_hWnd, &mis));
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = 36;
    EXPECT_FALSE(AfxMeasureControlItem(parent.m_hWnd, &mis));
    // The parent has an object too, but it is a plain CWnd and no control class, so there is
    // nobody to draw the item.
    dis.hwndItem = parent.m_hWnd;
    EXPECT_FALSE(AfxDrawControlItem(&dis));
}

TEST_F(WIDTH_SUITE(ControlTest), ProgressSliderAndSpin) {
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | PBS_SMOOTH, Box(), &parent, 40));
    progress.SetRange(0, 200);
    int low = -1, high = -1;
    progress.GetRange(low, high);
    EXPECT_EQ(high, 200);
    // The 32-bit form is needed here: 100000 does not fit into the 16 bits per limit of the older
    // range message.
    progress.SetRange32(-10, 100000);
    progress.GetRange(low, high);
    EXPECT_EQ(low, -10);
    EXPECT_EQ(high, 100000);
    // SetPos, OffsetPos and StepIt each return the position before the change. Traced: 0 becomes
    // 40, plus 5 is 45, plus the step of 15 is 60, so StepIt answers 45 and GetPos 60.
    EXPECT_EQ(progress.SetPos(40), 0);
    EXPECT_EQ(progress.OffsetPos(5), 40);
    progress.SetStep(15);
    EXPECT_EQ(progress.StepIt(), 45);
    EXPECT_EQ(progress.GetPos(), 60);
    progress.SetBarColor(RGB(0, 0, 255));
    EXPECT_EQ(progress.GetBarColor(), RGB(0, 0, 255));

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | TBS_AUTOTICKS, Box(), &parent, 41));
    slider.SetRange(12, 96);
    slider.SetTicFreq(12);
    // A position outside the range is moved to the nearest limit, so 200 becomes 96.
    slider.SetPos(200);
    EXPECT_EQ(slider.GetPos(), 96);
    int minimum = 0, maximum = 0;
    slider.GetRange(minimum, maximum);
    EXPECT_EQ(minimum, 12);
    int dragged = plat::TrackbarUserDrag(slider.m_hWnd, 24);
    EXPECT_EQ(dragged, 24);
    EXPECT_EQ(slider.GetPos(), 24);

    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD, Box(), &parent, 42));
    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT makes the spin control write its position as text into the buddy edit, and
    // UDS_WRAP lets it run on from one limit to the other.
    ASSERT_TRUE(spin.Create(WS_CHILD | UDS_SETBUDDYINT | UDS_WRAP, Box(), &parent, 43));
    spin.SetBuddy(&buddy);
    EXPECT_EQ(spin.GetBuddy(), &buddy);
    spin.SetRange(1, 20);
    int lower = 0, upper = 0;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 20);
    // One step up from the upper limit 20 gives the lower limit 1 instead of stopping. The buddy
    // must show the same value, because the spin control writes the text itself.
    spin.SetPos(20);
    EXPECT_EQ(plat::UpDownUserClick(spin.m_hWnd, true), 1);  // wraps
    CString copies;
    buddy.GetWindowText(copies);
    EXPECT_EQ(copies, CString(_T("1")));
}

TEST_F(WIDTH_SUITE(ControlTest), TreeWalkWithImages) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS | TVS_LINESATROOT, Box(), &parent, 50));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 2));
    // The result is the list set before, null the first time. The tree does not take over the
    // image list, which stays with the local object.
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);

    HTREEITEM printers = tree.InsertItem(_T("Printers"), 0, 1);
    HTREEITEM second = tree.InsertItem(_T("Photo B"), printers);
    // TVI_FIRST puts this item in front of "Photo B", although it is inserted later. The walk
    // below depends on that order.
    HTREEITEM first = tree.InsertItem(_T("Photo A"), printers, TVI_FIRST);
    // The mask names only text and parameter, so the zeros for images and state are ignored, and
    // 99 becomes the item's data.
    HTREEITEM other =
        tree.InsertItem(TVIF_TEXT | TVIF_PARAM, _T("Other"), 0, 0, 0, 0, 99, TVI_ROOT, TVI_LAST);
    ASSERT_TRUE(printers && second && first && other);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetItemData(other), 99u);
    EXPECT_TRUE(tree.SetItemData(first, 7));
    EXPECT_EQ(tree.GetItemData(first), 7u);
    int image = -1, selected = -1;
    EXPECT_TRUE(tree.GetItemImage(printers, image, selected));
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(tree.ItemHasChildren(printers));
    EXPECT_FALSE(tree.ItemHasChildren(other));

    // Depth-first walk by the sibling and child links.
    std::vector<CString> walk;
    // The outer loop follows the root items and the inner one the children of each, marked by two
    // leading spaces. It covers two levels, as deep as this tree goes; grandchildren would need a
    // further loop.
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
        walk.push_back(tree.GetItemText(root));
        for (HTREEITEM child = tree.GetChildItem(root); child;
             child = tree.GetNextSiblingItem(child)) {
            EXPECT_EQ(tree.GetParentItem(child), root);
            walk.push_back(_T("  ") + tree.GetItemText(child));
        }
    }
    // The extra parentheses keep the preprocessor from taking the commas within the braces as
    // separators of macro arguments.
    EXPECT_EQ(walk, (std::vector<CString>{_T("Printers"), _T("  Photo A"), _T("  Photo B"),
                                          _T("Other")}));

    // The new name makes the sort visible: "Photo A" stood first, but as "Photo Z" it has to go
    // behind "Photo B".
    EXPECT_TRUE(tree.SetItemText(first, _T("Photo Z")));
    EXPECT_TRUE(tree.SortChildren(printers));
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(printers)), CString(_T("Photo B")));
    EXPECT_TRUE(tree.Expand(printers, TVE_EXPAND));
    EXPECT_TRUE(tree.GetItemState(printers, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(tree.SelectItem(second));
    EXPECT_EQ(tree.GetSelectedItem(), second);
    // Deleting an item removes its children as well, so of four items only "Other" is left. The
    // handles first and second are invalid from here on.
    EXPECT_TRUE(tree.DeleteItem(printers));
    EXPECT_EQ(tree.GetCount(), 1u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    EXPECT_TRUE(tree.GetItemText(other).IsEmpty());  // gone
}

TEST_F(WIDTH_SUITE(ControlTest), IpAddressFields) {
    CIPAddressCtrl address;
    ASSERT_TRUE(address.Create(WS_CHILD, Box(), &parent, 60));
    EXPECT_TRUE(address.IsBlank());
    address.SetAddress(192, 168, 0, 12);
    BYTE a = 0, b = 0, c = 0, d = 0;
    // The result counts the fields that are filled in, 4 here and 0 once the address has been
    // cleared.
    EXPECT_EQ(address.GetAddress(a, b, c, d), 4);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({192, 168, 0, 12}));
    DWORD value = 0;
    address.GetAddress(value);
    EXPECT_EQ(value, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 0, 12)));

    // Fields count from 0, so 3 is the last one. It may hold 1 to 254, and the typed 255 is
    // therefore brought down to 254.
    address.SetFieldRange(3, 1, 254);
    plat::IpAddressUserType(address.m_hWnd, 3, u"255");
    address.GetAddress(a, b, c, d);
    EXPECT_EQ(d, 254);
    address.ClearAddress();
    EXPECT_TRUE(address.IsBlank());
    EXPECT_EQ(address.GetAddress(value), 0);
}

TEST_F(WIDTH_SUITE(ControlTest), AnimationTooltipRichEditAndTabs) {
    CAnimateCtrl animation;
    ASSERT_TRUE(animation.Create(WS_CHILD | ACS_CENTER, Box(), &parent, 70));
    EXPECT_FALSE(animation.Open(_T("C:\\search.avi")));  // no such clip yet
    // The new file stays empty, as Open is expected to succeed once the file exists. The share
    // mode 0 shuts out other opens while this handle lives, so it has to be closed before Open is
    // tried again.
    HANDLE clip = CreateFile(_T("C:\\search.avi"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(clip, INVALID_HANDLE_VALUE);
    CloseHandle(clip);
    EXPECT_TRUE(animation.Open(_T("C:\\search.avi")));
    // From frame 0 to the last one, with -1 as the repeat count for endless play. The clip
    // therefore cannot end by itself before IsPlaying is asked.
    EXPECT_TRUE(animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1)));
    EXPECT_TRUE(animation.IsPlaying());
    EXPECT_TRUE(animation.Stop());
    EXPECT_FALSE(animation.IsPlaying());
    animation.Close();

    CButton button;
    ASSERT_TRUE(button.Create(_T("Help"), WS_CHILD | WS_VISIBLE, Box(), &parent, 71));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&parent));
    ASSERT_TRUE(tips.AddTool(&button, _T("Opens the help")));
    EXPECT_EQ(tips.GetToolCount(), 1);
    tips.SetMaxTipWidth(300);
    EXPECT_EQ(tips.GetMaxTipWidth(), 300);
    tips.Activate(TRUE);
    // A tool added for a whole window is identified by that window's handle, with the parent as
    // its owner. The hover has to name the same pair to find the tool.
    UINT_PTR toolId = reinterpret_cast<UINT_PTR>(button.m_hWnd);
    ASSERT_TRUE(plat::TooltipUserHover(tips.m_hWnd, parent.m_hWnd, toolId));
    EXPECT_EQ(plat::TooltipShownText(tips.m_hWnd), u"Opens the help");
    // The tip is taken down before its text changes, so the second hover has to show it afresh
    // with the new text.
    tips.Pop();
    tips.UpdateTipText(_T("Help topics"), &button);
    plat::TooltipUserHover(tips.m_hWnd, parent.m_hWnd, toolId);
    EXPECT_EQ(plat::TooltipShownText(tips.m_hWnd), u"Help topics");
    tips.DelTool(&button);
    EXPECT_EQ(tips.GetToolCount(), 0);

    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(WS_CHILD | ES_MULTILINE | ES_READONLY, Box(), &parent, 72));
    // The setter returns the mask it replaces, which is empty for a new control.
    EXPECT_EQ(rich.SetEventMask(ENM_CHANGE), static_cast<DWORD>(ENM_NONE));
    EXPECT_EQ(rich.GetEventMask(), static_cast<DWORD>(ENM_CHANGE));
    rich.SetBackgroundColor(FALSE, RGB(255, 255, 224));
    // The reading state for StreamIn: the bytes and how many have been handed over. EDITSTREAM
    // takes a plain function pointer, so the lambda can capture nothing and receives this struct
    // through the cookie.
    struct Source {
        std::string bytes;
        size_t at;
    } source{"{\\rtf1 Printer {\\b ready}\\par}", 0};
    EDITSTREAM in{reinterpret_cast<DWORD_PTR>(&source), 0,
                  [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD {
                      auto* s = reinterpret_cast<Source*>(cookie);
                      // Hands over what is left, up to the cb bytes asked for. The text has 30
                      // bytes, so a first call with room for at least that many takes it all, and
                      // the next one gets n = 0, which tells the control that the stream has
                      // ended.
                      LONG n = static_cast<LONG>(std::min<size_t>(cb, s->bytes.size() - s->at));
                      std::copy_n(s->bytes.data() + s->at, n, buffer);
                      s->at += static_cast<size_t>(n);
                      *pcb = n;
                      // Zero means no error; any other value would abort the stream.
                      return 0;
                  }};
    EXPECT_GT(rich.StreamIn(SF_RTF, in), 0);
    std::string out;
    EDITSTREAM back{reinterpret_cast<DWORD_PTR>(&out), 0,
                    [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD {
                        reinterpret_cast<std::string*>(cookie)->append(
                            reinterpret_cast<const char*>(buffer), static_cast<size_t>(cb));
                        *pcb = cb;
                        return 0;
                    }};
    rich.StreamOut(SF_TEXT, back);
    // Searching instead of comparing allows for a line end after the text. The two words must be
    // adjacent although only the second was bold, as SF_TEXT drops the formatting.
    EXPECT_NE(out.find("Printer ready"), std::string::npos) << out;

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD, Box(), &parent, 73));
    EXPECT_EQ(tabs.InsertItem(0, _T("General")), 0);
    EXPECT_EQ(tabs.InsertItem(1, _T("Network")), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // SetCurSel returns the tab selected before, which is the first one: it was selected without a
    // call when it was inserted.
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    TCHAR name[16] = {};
    TCITEM item{};
    // The caller says what it wants in the mask and supplies the buffer with its size in
    // characters, not bytes, so that the same code fits both widths.
    item.mask = TCIF_TEXT;
    item.pszText = name;
    item.cchTextMax = 16;
    ASSERT_TRUE(tabs.GetItem(1, &item));
    EXPECT_EQ(CString(name), CString(_T("Network")));
}

TEST_F(WIDTH_SUITE(ControlTest), SubclassDlgItemJoinsAnExistingControl) {
    // Made by the plain API call, so no object belongs to it yet. For a child window the menu
    // argument carries the control id, 80, widened to pointer size before the cast.
    HWND raw = CreateWindowEx(0, PROGRESS_CLASS, nullptr, WS_CHILD, 0, 0, 100, 10, parent.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(80)), nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    CProgressCtrl progress;
    ASSERT_TRUE(progress.SubclassDlgItem(80, &parent));
    EXPECT_EQ(progress.m_hWnd, raw);
    progress.SetPos(30);
    // Asking the raw window for the position set through the object shows that both are the same
    // control.
    EXPECT_EQ(SendMessage(raw, PBM_GETPOS, 0, 0), 30);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), &progress);
    // A temporary object is of the control's class for the window.
    struct Case {
        const TCHAR* className;
        // Tests the dynamic type of the wrapper. The control classes use dynamic_cast, but a plain
        // window needs an exact typeid comparison, since each control object is a CWnd too.
        bool (*isExpected)(CWnd*);
    };
    const Case cases[] = {
        {_T("BUTTON"), [](CWnd* w) { return dynamic_cast<CButton*>(w) != nullptr; }},
        {_T("msctls_progress32"),
         [](CWnd* w) { return dynamic_cast<CProgressCtrl*>(w) != nullptr; }},
        {_T("SysTreeView32"), [](CWnd* w) { return dynamic_cast<CTreeCtrl*>(w) != nullptr; }},
        {_T("AfxWnd") FWTEST_WND_SUFFIX, [](CWnd* w) { return typeid(*w) == typeid(CWnd); }},
    };
    for (const Case& c : cases) {
        HWND window = CreateWindowEx(0, c.className, nullptr, WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << CStringA(c.className).GetString();
        // No object was attached to this window, so FromHandle makes a temporary one. It belongs
        // to the map that TearDown empties and is not used after the window is destroyed.
        CWnd* object = CWnd::FromHandle(window);
        EXPECT_TRUE(c.isExpected(object)) << CStringA(c.className).GetString();
        EXPECT_EQ(object->m_hWnd, window);
        DestroyWindow(window);
    }

    // The usual cast of a dialog item to its control's class holds a real object.
    HWND check = CreateWindowEx(
        0, _T("Button"), _T("Check"), WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 10, 10, parent.m_hWnd,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(82)), nullptr, nullptr);
    ASSERT_NE(check, nullptr);
    SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    auto* button = static_cast<CButton*>(parent.GetDlgItem(82));
    EXPECT_EQ(button->GetCheck(), BST_CHECKED);
    button->SetCheck(BST_UNCHECKED);
    EXPECT_EQ(parent.IsDlgButtonChecked(82), static_cast<UINT>(BST_UNCHECKED));

    CProgressCtrl again;
    EXPECT_FALSE(again.SubclassDlgItem(80, &parent));  // it has its object
    EXPECT_FALSE(again.SubclassDlgItem(81, &parent));  // no such control
}

}  // namespace
