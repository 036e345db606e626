// List boxes and combo boxes: a list of items (sorted or in the program's order,
// each with a text and a value), single or multiple selection, and for a combo box
// an edit part and a drop-down state. Only what a user does notifies the parent
// (LBN_SELCHANGE, CBN_SELCHANGE); the program's own selecting does not.
#include <algorithm>
#include <cstring>

#include "ControlState.h"
#include "machine/Unicode.h"

namespace plat::ctl {
namespace {

constexpr size_t kComboDefaultLimit = 32767;
constexpr int kItemHeight = 16;
// Items shown by the text rendering before it says "...".
constexpr size_t kDescribedItems = 50;

// Folds to upper case the ASCII letters and the Latin-1 letters 0xE0 to 0xFE, for example 0xE9 to
// 0xC9. 0xF7 is left out because it is the division sign, and 0x20 below it stands the
// multiplication sign. Other characters compare as they are.
char16_t Fold(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    return c;
}

// Orders by the folded code units, not by the rules of a language. If one string begins the other,
// the shorter comes first: "ab" before "ABC".
int CompareFolded(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// An owner-drawn list without the HASSTRINGS style keeps just a value for each item. Adding,
// finding and reading items all turn on this answer, and the style bits differ between the two
// kinds.
bool HasStrings(HWND h, Kind kind) {
    DWORD style = StyleOf(h);
    if (kind == Kind::ListBox)
        return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
    return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
}

bool Sorted(HWND h, Kind kind) {
    return (StyleOf(h) & (kind == Kind::ListBox ? LBS_SORT : CBS_SORT)) != 0;
}

// Decides where the selection is kept: in each item's selected flag for these styles, in
// Control::current otherwise.
bool MultiSelect(HWND h) { return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// The type sits in the two lowest style bits. A window created with none of them set is treated as
// CBS_SIMPLE.
DWORD ComboType(HWND h) {
    DWORD type = StyleOf(h) & 3;
    return type == 0 ? CBS_SIMPLE : type;
}

// One comparison covers both ends: a negative index turns into a huge unsigned number and fails as
// well.
bool Valid(const Control& c, WPARAM index) { return static_cast<size_t>(index) < c.items.size(); }

// The item a message adds: its text, or for a list without strings its value.
Item ItemFrom(HWND h, Kind kind, LPARAM lp, bool wide) {
    Item item;
    if (HasStrings(h, kind)) {
        item.text = ReadString(lp, wide);
    } else {
        item.data = lp;
    }
    return item;
}

// Puts the item just where the program asks, whatever the sort style says. A negative index
// appends, and an index equal to the count is allowed and appends too; anything beyond returns -1,
// the value of LB_ERR and CB_ERR.
int Insert(Control& c, WPARAM wp, Item item) {
    auto index = static_cast<int>(wp);
    if (index < 0) index = static_cast<int>(c.items.size());
    if (static_cast<size_t>(index) > c.items.size()) return -1;
    c.items.insert(c.items.begin() + index, std::move(item));
    // Keeps the selection on the same item: with item 2 selected, an insertion at 1 makes it 3. No
    // selection, -1, is below every index and stays.
    if (c.current >= index) ++c.current;
    return index;
}

// Returns the number of items left. Deleting the selected item clears the selection; deleting one
// before it moves the index down, so that it still names the same item.
int Delete(Control& c, WPARAM wp) {
    if (!Valid(c, wp)) return -1;
    auto index = static_cast<int>(wp);
    c.items.erase(c.items.begin() + index);
    if (c.current == index) {
        c.current = -1;
    } else if (c.current > index) {
        --c.current;
    }
    int count = static_cast<int>(c.items.size());
    // The inner max matters when the last item goes: std::clamp needs an upper bound that is not
    // below the lower one, and count - 1 would be -1.
    c.top = std::clamp(c.top, 0, std::max(count - 1, 0));
    c.caret = std::clamp(c.caret, 0, std::max(count - 1, 0));
    return count;
}

LRESULT GetText(const Control& c, WPARAM wp, LPARAM lp, bool hasStrings, bool wide) {
    if (!Valid(c, wp) || !lp) return -1;
    const Item& item = c.items[wp];
    if (hasStrings) return WriteString(item.text, lp, wide);
    // Without strings the buffer receives the item's value instead of a text, and the result is
    // its size in bytes. memcpy copes with a buffer that is not aligned for it.
    std::memcpy(reinterpret_cast<void*>(lp), &item.data, sizeof item.data);
    return sizeof item.data;
}

LRESULT GetTextLength(const Control& c, WPARAM wp, bool hasStrings, bool wide) {
    if (!Valid(c, wp)) return -1;
    // For a list without strings this is the size that GetText writes, so a caller can size its
    // buffer the same way in both cases.
    return hasStrings ? LengthIn(c.items[wp].text, wide) : sizeof(LPARAM);
}

// With strings this is a text search by FindItem. Without them lp is itself the value looked for,
// and exact makes no difference.
int Find(const Control& c, WPARAM wp, LPARAM lp, bool exact, bool hasStrings, bool wide) {
    if (hasStrings) return FindItem(c, static_cast<int>(wp), ReadString(lp, wide), exact);
    int n = static_cast<int>(c.items.size());
    auto start = static_cast<int>(wp);
    // The search begins after start and wraps round, so start itself is tried last: with 5 items
    // and start 3 the order is 4, 0, 1, 2, 3. A start of -1 or out of range begins at item 0. An
    // empty list never enters the loop, so there is no division by zero.
    int begin = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (begin + k) % n;
        if (c.items[i].data == lp) return i;
    }
    return -1;
}

// Gives an empty string when nothing is selected, which is how SyncListText clears the text.
std::u16string CurrentText(const Control& c) {
    return c.current >= 0 && Valid(c, c.current) ? c.items[c.current].text : std::u16string();
}

// A drop-down list's window text is its selection's; an edit part keeps its own.
void SyncListText(HWND h, const ControlPtr& c) {
    std::u16string text;
    {
        std::lock_guard<std::mutex> guard(c->m);
        // Both copies are made under one lock, and the whole text becomes selected. The window
        // text is stored only after the lock is released.
        text = c->text = CurrentText(*c);
        c->selStart = 0;
        c->selEnd = text.size();
    }
    StoreWindowText(h, text);
}

}  // namespace

// A text shorter than the prefix cannot match. Otherwise both sides are cut to equal length, so
// CompareFolded returns 0 just when the letters agree apart from case. An empty prefix matches
// every text.
bool FoldEqualPrefix(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) return false;
    return CompareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

// Appends, or for a sorted list finds the place by binary search, and returns the index. The
// search relies on the items already being in folded order. "bear" added to "apple" and "Cat" goes
// to index 1.
int AddItem(Control& c, Item item, bool sorted) {
    size_t at = c.items.size();
    if (sorted) {
        // upper_bound lands after equal texts, so items that differ only in case stay in the order
        // they were added.
        auto it = std::upper_bound(
            c.items.begin(), c.items.end(), item.text,
            [](const std::u16string& t, const Item& i) { return CompareFolded(t, i.text) < 0; });
        at = static_cast<size_t>(it - c.items.begin());
    }
    c.items.insert(c.items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
    // The item now at this index and those after it moved up by one, and the selection moves with
    // them.
    if (c.current >= static_cast<int>(at)) ++c.current;
    return static_cast<int>(at);
}

// Searches in the same circular order as Find above, ignoring case. Exact asks for the whole text,
// otherwise a matching beginning is enough. Like the helpers before it, it takes no lock and
// leaves that to the caller.
int FindItem(const Control& c, int start, std::u16string_view text, bool exact) {
    int n = static_cast<int>(c.items.size());
    int begin = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (begin + k) % n;
        const std::u16string& t = c.items[i].text;
        if (exact ? CompareFolded(t, text) == 0 : FoldEqualPrefix(t, text)) return i;
    }
    return -1;
}

// ---- List box -------------------------------------------------------------------

bool ChooseListBoxItem(HWND h, int index, bool doubleClick) {
    ControlPtr c = Find(h);
    DWORD style = StyleOf(h);
    if (!c || (style & LBS_NOSEL)) return false;
    {
        std::lock_guard<std::mutex> guard(c->m);
        if (index < 0 || !Valid(*c, index)) return false;
        // The three kinds of list differ here: multiple selection toggles the chosen item and
        // leaves the rest alone, extended selection makes it the sole selected one, and a
        // single-selection list only records its index.
        if (style & LBS_MULTIPLESEL) {
            c->items[index].selected = !c->items[index].selected;
        } else if (style & LBS_EXTENDEDSEL) {
            for (Item& item : c->items) item.selected = false;
            c->items[index].selected = true;
        } else {
            c->current = index;
        }
        // The caret moves in every mode. In a list with multiple selection it is also what
        // LB_GETCURSEL reports.
        c->caret = index;
    }
    // Sent after the lock is released, as the parent usually asks for the new selection from its
    // handler. Without LBS_NOTIFY the choice is made silently and still counts as a success.
    if (style & LBS_NOTIFY) {
        NotifyParent(h, LBN_SELCHANGE);
        if (doubleClick) NotifyParent(h, LBN_DBLCLK);
    }
    return true;
}

// Works in two stages. The first switch takes the window messages, which notify the parent or call
// functions that lock for themselves, and so hold the mutex only briefly. The second takes the LB_
// messages, all under a single guard. What neither answers goes to Default.
LRESULT ListBoxMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    if (msg == WM_NCCREATE) Attach(h, Kind::ListBox);
    // At creation c is left null on purpose, so that the message goes on to Default once the state
    // is attached.
    ControlPtr c = msg == WM_NCCREATE ? nullptr : Find(h);
    if (!c) return Default(h, msg, wp, lp, wide);
    const bool multi = MultiSelect(h);
    switch (msg) {
        case WM_NCDESTROY:
            Detach(h);
            break;
        case WM_PAINT:
            Paint(h);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            {
                std::lock_guard<std::mutex> guard(c->m);
                c->focused = msg == WM_SETFOCUS;
            }
            NotifyParent(h, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int index;
            {
                std::lock_guard<std::mutex> guard(c->m);
                // The high word is a signed y position. With top 3 and y 40, 40 / 16 = 2 gives
                // item 5. Below the last item the index is out of range, and ChooseListBoxItem
                // turns it down.
                index = c->top + static_cast<short>(HIWORD(lp)) / kItemHeight;
            }
            // Called after the guard's block has ended, because it locks the same mutex.
            ChooseListBoxItem(h, index, msg == WM_LBUTTONDBLCLK);
            return 0;
        }
        default:
            break;
    }
    const bool strings = HasStrings(h, Kind::ListBox);
    // Adding an item may run out of memory. The guard lives inside the try block, so it is already
    // released when the handler below notifies the parent.
    try {
        std::lock_guard<std::mutex> guard(c->m);
        Control& s = *c;
        switch (msg) {
            case LB_ADDSTRING:
                // Items without strings all have an empty text, so there is nothing to sort by and
                // they are appended.
                return AddItem(s, ItemFrom(h, Kind::ListBox, lp, wide),
                               strings && Sorted(h, Kind::ListBox));
            case LB_INSERTSTRING:
                return Insert(s, wp, ItemFrom(h, Kind::ListBox, lp, wide));
            case LB_DELETESTRING:
                return Delete(s, wp);
            case LB_RESETCONTENT:
                s.items.clear();
                s.current = -1;
                s.top = s.caret = 0;
                return 0;
            case LB_GETCOUNT:
                return static_cast<LRESULT>(s.items.size());
            case LB_GETCURSEL:
                // A list with multiple selection has no single current item, so the caret stands
                // in for it.
                if (multi) return Valid(s, s.caret) ? s.caret : LB_ERR;
                return s.current;
            case LB_SETCURSEL:
                if (multi) return LB_ERR;
                // An index out of range, -1 included, clears the selection. The answer is then
                // LB_ERR even if clearing was the intention, and the caret stays where it was.
                s.current = Valid(s, wp) ? static_cast<int>(wp) : -1;
                if (s.current >= 0) s.caret = s.current;
                return s.current >= 0 ? s.current : LB_ERR;
            case LB_GETTEXT:
                return GetText(s, wp, lp, strings, wide);
            case LB_GETTEXTLEN:
                return GetTextLength(s, wp, strings, wide);
            case LB_FINDSTRING:
            case LB_FINDSTRINGEXACT:
                return Find(s, wp, lp, msg == LB_FINDSTRINGEXACT, strings, wide);
            case LB_SELECTSTRING: {
                if (multi) return LB_ERR;
                // Looks for a matching beginning after item wp, wrapping round. If nothing
                // matches, the selection is left as it was.
                int found = Find(s, wp, lp, false, strings, wide);
                if (found >= 0) s.current = s.caret = found;
                return found;
            }
            case LB_GETITEMDATA:
                // A stored value of -1 looks the same as LB_ERR to the caller.
                return Valid(s, wp) ? s.items[wp].data : LB_ERR;
            case LB_SETITEMDATA:
                if (!Valid(s, wp)) return LB_ERR;
                s.items[wp].data = lp;
                return TRUE;
            case LB_GETSEL:
                if (!Valid(s, wp)) return LB_ERR;
                return multi ? s.items[wp].selected : s.current == static_cast<int>(wp);
            case LB_SETSEL: {
                // The index comes in lp here and the new state in wp, the reverse of what the
                // neighbouring messages do with wp. A negative index sets or clears every item and
                // leaves the caret alone.
                auto index = static_cast<int>(lp);
                if (!multi || (index >= 0 && !Valid(s, index))) return LB_ERR;
                if (index < 0) {
                    for (Item& item : s.items) item.selected = wp != 0;
                } else {
                    s.items[index].selected = wp != 0;
                    s.caret = index;
                }
                return 0;
            }
            case LB_GETSELCOUNT:
                if (!multi) return LB_ERR;
                return std::count_if(s.items.begin(), s.items.end(),
                                     [](const Item& i) { return i.selected; });
            case LB_GETSELITEMS: {
                if (!multi) return LB_ERR;
                auto* out = reinterpret_cast<int*>(lp);
                size_t n = 0;
                // Writes indexes in rising order until the buffer's wp entries are full or the
                // items run out. A null buffer gives 0.
                for (size_t i = 0; i < s.items.size() && n < wp && out; ++i)
                    if (s.items[i].selected) out[n++] = static_cast<int>(i);
                return static_cast<LRESULT>(n);
            }
            case LB_SETTOPINDEX:
                if (!Valid(s, wp)) return LB_ERR;
                // Besides being reported back, the top index is the base from which a click's item
                // is worked out.
                s.top = static_cast<int>(wp);
                return 0;
            case LB_GETTOPINDEX:
                return s.top;
            case LB_SETCARETINDEX:
                if (!Valid(s, wp)) return LB_ERR;
                // Selects nothing by itself, though in a list with multiple selection LB_GETCURSEL
                // answers with this index afterwards.
                s.caret = static_cast<int>(wp);
                return 0;
            case LB_GETCARETINDEX:
                return s.caret;
            case LB_GETITEMHEIGHT:
                return kItemHeight;
            case LB_SETITEMHEIGHT:
                return 0;
            default:
                break;
        }
    } catch (const std::bad_alloc&) {
        NotifyParent(h, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    return Default(h, msg, wp, lp, wide);
}

// ---- Combo box ------------------------------------------------------------------

bool ChooseComboItem(HWND h, int index, bool doubleClick) {
    // Plays a user's whole choice: the list opens if it was closed, the selection changes, the
    // list closes, and the parent hears of each step in order. The lock is taken in short pieces,
    // so none is held during a notification.
    ControlPtr c = Find(h);
    if (!c) return false;
    DWORD type = ComboType(h);
    bool dropsDown = type != CBS_SIMPLE;
    bool openNow;
    {
        std::lock_guard<std::mutex> guard(c->m);
        if (index < 0 || !Valid(*c, index)) return false;
        // Worked out before dropped is set, so CBN_DROPDOWN is sent only if the list was not
        // already open.
        openNow = dropsDown && !c->dropped;
        if (dropsDown) c->dropped = true;
    }
    if (openNow) NotifyParent(h, CBN_DROPDOWN);
    {
        std::lock_guard<std::mutex> guard(c->m);
        // Checked again because the parent may have refilled or emptied the list while handling
        // CBN_DROPDOWN, as programs often do.
        if (!Valid(*c, index)) return false;
        c->current = index;
    }
    // A drop-down list shows the new selection at once; an edit part gets the
    // item's text only after CBN_SELCHANGE, as on Windows.
    if (type == CBS_DROPDOWNLIST) SyncListText(h, c);
    NotifyParent(h, CBN_SELCHANGE);
    if (type != CBS_DROPDOWNLIST) SyncListText(h, c);
    if (dropsDown) {
        {
            std::lock_guard<std::mutex> guard(c->m);
            c->dropped = false;
        }
        NotifyParent(h, CBN_CLOSEUP);
    }
    NotifyParent(h, CBN_SELENDOK);
    // Only a simple combo box reports double clicks; its list is always in view and does not close
    // on the first click.
    if (doubleClick && type == CBS_SIMPLE) NotifyParent(h, CBN_DBLCLK);
    return true;
}

namespace {

// Notifies only when the state really flips, so asking twice for the same state is silent. A
// simple combo box has nothing to open or close.
void ShowDropDown(HWND h, const ControlPtr& c, bool show) {
    if (ComboType(h) == CBS_SIMPLE) return;
    {
        std::lock_guard<std::mutex> guard(c->m);
        if (c->dropped == show) return;
        c->dropped = show;
    }
    NotifyParent(h, show ? CBN_DROPDOWN : CBN_CLOSEUP);
}

// Translates the case styles into those TypeChar knows. The combo box's own style must not be
// passed on, because the same bits mean other things: CBS_UPPERCASE has the value of ES_NUMBER and
// would restrict typing to digits.
DWORD EditStyleOf(HWND h) {
    DWORD style = StyleOf(h);
    return (style & CBS_UPPERCASE ? ES_UPPERCASE : 0) | (style & CBS_LOWERCASE ? ES_LOWERCASE : 0);
}

}  // namespace

LRESULT ComboBoxMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    if (msg == WM_NCCREATE) {
        ControlPtr c = Attach(h, Kind::ComboBox);
        c->limit = kComboDefaultLimit;
        LRESULT r = Default(h, msg, wp, lp, wide);
        // This type shows the text of its selection, and nothing is selected yet, so a title given
        // at creation is dropped. The other types take it as the first text of their edit part.
        if (ComboType(h) == CBS_DROPDOWNLIST) {
            StoreWindowText(h, u"");
        } else {
            int n = GetWindowTextLengthW(h);
            std::u16string text(static_cast<size_t>(std::max(n, 0)) + 1, u'\0');
            int got = GetWindowTextW(h, text.data(), n + 1);
            text.resize(static_cast<size_t>(std::max(got, 0)));
            std::lock_guard<std::mutex> guard(c->m);
            c->text = std::move(text);
        }
        return r;
    }
    ControlPtr c = Find(h);
    if (!c) return Default(h, msg, wp, lp, wide);
    const DWORD type = ComboType(h);
    const bool strings = HasStrings(h, Kind::ComboBox);
    switch (msg) {
        case WM_NCDESTROY:
            Detach(h);
            break;
        case WM_PAINT:
            Paint(h);
            return 0;
        case WM_GETDLGCODE:
            // A drop-down list has no edit part, hence no text selection for a dialog to set.
            return DLGC_WANTARROWS | DLGC_WANTCHARS |
                   (type == CBS_DROPDOWNLIST ? 0 : DLGC_HASSETSEL);
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            {
                std::lock_guard<std::mutex> guard(c->m);
                c->focused = msg == WM_SETFOCUS;
            }
            // The list closes first, so the parent gets CBN_CLOSEUP before CBN_KILLFOCUS.
            if (msg == WM_KILLFOCUS) ShowDropDown(h, c, false);
            NotifyParent(h, msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
            return 0;
        }
        case WM_SETTEXT: {
            if (type == CBS_DROPDOWNLIST) {
                int found;
                {
                    std::lock_guard<std::mutex> guard(c->m);
                    // For this type, setting the text means selecting the item with that text,
                    // ignoring case and searching from the first. Without a match neither the
                    // selection nor the text changes.
                    found = FindItem(*c, -1, ReadString(lp, wide), true);
                    if (found >= 0) c->current = found;
                }
                if (found < 0) return CB_ERR;
                SyncListText(h, c);
                return TRUE;
            }
            LRESULT r = Default(h, msg, wp, lp, wide);
            // The edit part's text is set with the caret at the start. The selected item stays as
            // it is, even if its text is different.
            std::lock_guard<std::mutex> guard(c->m);
            c->text = ReadString(lp, wide);
            c->selStart = c->selEnd = 0;
            return r;
        }
        case WM_CHAR: {
            if (type == CBS_DROPDOWNLIST) {
                // A letter moves the selection to the next item that starts with it.
                WCHAR ch = static_cast<WCHAR>(wp);
                int found;
                {
                    std::lock_guard<std::mutex> guard(c->m);
                    // Starting from the current item makes repeated presses step through the
                    // matches: with "Bear", "Boat" and "Cat", the letter b moves from 0 to 1 and
                    // then back to 0. If the current item is the sole match, the search comes
                    // round to it and nothing is sent.
                    found = FindItem(*c, c->current, std::u16string_view(&ch, 1), false);
                    if (found < 0 || found == c->current) return 0;
                    c->current = found;
                }
                SyncListText(h, c);
                NotifyParent(h, CBN_SELCHANGE);
                return 0;
            }
            EditChange change;
            std::u16string text;
            {
                std::lock_guard<std::mutex> guard(c->m);
                // The edit part is typed into by the same rules as a single-line edit, so return
                // and tab are refused. The text is copied out for use once the lock is gone.
                change = TypeChar(*c, static_cast<WCHAR>(wp), EditStyleOf(h), false);
                text = c->text;
            }
            if (change.changed) {
                StoreWindowText(h, text);
                NotifyParent(h, CBN_EDITUPDATE);
                NotifyParent(h, CBN_EDITCHANGE);
            }
            return 0;
        }
        case CB_SHOWDROPDOWN:
            ShowDropDown(h, c, wp != 0);
            return TRUE;
        // These may change the selection and with it the window text. They are handled apart from
        // the other CB_ messages because SyncListText takes the lock itself and so must run after
        // the guard's block.
        case CB_SETCURSEL:
        case CB_SELECTSTRING:
        case CB_DELETESTRING:
        case CB_RESETCONTENT: {
            LRESULT r;
            bool sync = true;
            {
                std::lock_guard<std::mutex> guard(c->m);
                if (msg == CB_SETCURSEL) {
                    // An invalid index clears the selection, and the sync below then empties the
                    // text as well.
                    c->current = Valid(*c, wp) ? static_cast<int>(wp) : -1;
                    r = c->current >= 0 ? c->current : CB_ERR;
                } else if (msg == CB_SELECTSTRING) {
                    r = Find(*c, wp, lp, false, strings, wide);
                    if (r >= 0) c->current = static_cast<int>(r);
                    // A failed search leaves both the selection and the text alone.
                    sync = r >= 0;
                } else if (msg == CB_DELETESTRING) {
                    int before = c->current;
                    r = Delete(*c, wp);
                    // Only a drop-down list's text depends on its selection; an edit part keeps
                    // what was typed. If item 1 goes while 3 is selected, the index becomes 2 and
                    // the same text is stored again; if the selected item goes, the text becomes
                    // empty.
                    sync = type == CBS_DROPDOWNLIST && c->current != before;
                } else {
                    // sync stays true here, so the text of an edit part is emptied along with the
                    // list.
                    c->items.clear();
                    c->current = -1;
                    c->top = 0;
                    r = CB_OKAY;
                }
            }
            if (sync) SyncListText(h, c);
            return r;
        }
        default:
            break;
    }
    // The remaining CB_ messages share one guard, which is released before the handler below
    // notifies the parent of lack of memory.
    try {
        std::lock_guard<std::mutex> guard(c->m);
        Control& s = *c;
        switch (msg) {
            case CB_ADDSTRING:
                return AddItem(s, ItemFrom(h, Kind::ComboBox, lp, wide),
                               strings && Sorted(h, Kind::ComboBox));
            case CB_INSERTSTRING:
                // Goes in at the given place even when the style is CBS_SORT, unlike CB_ADDSTRING.
                return Insert(s, wp, ItemFrom(h, Kind::ComboBox, lp, wide));
            case CB_GETCOUNT:
                return static_cast<LRESULT>(s.items.size());
            case CB_GETCURSEL:
                return s.current;
            case CB_GETLBTEXT:
                return GetText(s, wp, lp, strings, wide);
            case CB_GETLBTEXTLEN:
                return GetTextLength(s, wp, strings, wide);
            case CB_FINDSTRING:
            case CB_FINDSTRINGEXACT:
                return Find(s, wp, lp, msg == CB_FINDSTRINGEXACT, strings, wide);
            case CB_GETITEMDATA:
                return Valid(s, wp) ? s.items[wp].data : CB_ERR;
            case CB_SETITEMDATA:
                if (!Valid(s, wp)) return CB_ERR;
                s.items[wp].data = lp;
                return TRUE;
            case CB_GETDROPPEDSTATE:
                return s.dropped;
            case CB_LIMITTEXT:
                if (type == CBS_DROPDOWNLIST) return CB_ERR;
                // Zero asks for the largest limit, not for the one set at creation. A text that is
                // already longer is not cut.
                s.limit = wp ? wp : 0x7FFFFFFE;
                return TRUE;
            case CB_GETEDITSEL: {
                if (type == CBS_DROPDOWNLIST) return CB_ERR;
                auto start = static_cast<DWORD>(s.selStart), end = static_cast<DWORD>(s.selEnd);
                if (wp) *reinterpret_cast<DWORD*>(wp) = start;
                if (lp) *reinterpret_cast<DWORD*>(lp) = end;
                // Offsets above 0xFFFF are capped in the packed result; the pointers, where given,
                // receive them in full.
                return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
            }
            case CB_SETEDITSEL: {
                if (type == CBS_DROPDOWNLIST) return CB_ERR;
                // Both ends are packed in lp as signed 16-bit numbers. A negative start drops the
                // selection and leaves the caret at its end; a negative end means the end of the
                // text, so 0 and -1 select everything. Ends in reverse order are swapped.
                auto start = static_cast<short>(LOWORD(lp)), end = static_cast<short>(HIWORD(lp));
                size_t size = s.text.size();
                if (start < 0) {
                    s.selStart = s.selEnd;
                    return TRUE;
                }
                size_t a = std::min<size_t>(start, size);
                size_t b = end < 0 ? size : std::min<size_t>(end, size);
                s.selStart = std::min(a, b);
                s.selEnd = std::max(a, b);
                return TRUE;
            }
            case CB_SETTOPINDEX:
                if (!Valid(s, wp)) return CB_ERR;
                s.top = static_cast<int>(wp);
                return CB_OKAY;
            case CB_GETTOPINDEX:
                return s.top;
            case CB_GETITEMHEIGHT:
                return kItemHeight;
            case CB_SETITEMHEIGHT:
            case CB_SETEXTENDEDUI:
                return CB_OKAY;
            case CB_GETEXTENDEDUI:
                return FALSE;
            default:
                break;
        }
    } catch (const std::bad_alloc&) {
        NotifyParent(h, CBN_ERRSPACE);
        return CB_ERRSPACE;
    }
    return Default(h, msg, wp, lp, wide);
}

// "3 items: A | B* | C", * marking the selection; "dropped" while a combo box's
// list is down.
std::string DescribeList(HWND h) {
    ControlPtr c = Find(h);
    if (!c) return {};
    // The kind is tested first because list box style bits mean other things on a combo box:
    // LBS_EXTENDEDSEL has the value of CBS_DISABLENOSCROLL.
    bool multi = c->kind == Kind::ListBox && MultiSelect(h);
    bool strings = HasStrings(h, c->kind);
    std::lock_guard<std::mutex> guard(c->m);
    size_t n = c->items.size();
    std::string out = std::to_string(n) + (n == 1 ? " item" : " items");
    // The count in front is the full number, but only the first 50 items are written out; with 51
    // items the list ends in " | ...".
    for (size_t i = 0; i < n && i < kDescribedItems; ++i) {
        const Item& item = c->items[i];
        out += i == 0 ? ": " : " | ";
        if (strings) {
            out += Utf16ToUtf8(item.text);
        } else {
            // An item without a string is shown by its value, for example "#42".
            out += '#';
            out += std::to_string(item.data);
        }
        bool selected = multi ? item.selected : c->current == static_cast<int>(i);
        if (selected) out += "*";
    }
    if (n > kDescribedItems) out += " | ...";
    if (c->dropped) out += " dropped";
    return out;
}

}  // namespace plat::ctl
