// Edits: a text with a selection, typed into by WM_CHAR as the style allows
// (read-only, digits only, case, a limit), changed by the program with WM_SETTEXT
// and EM_REPLACESEL, and seen as lines when multi-line. The parent hears of changes
// (EN_UPDATE, then EN_CHANGE), of the limit (EN_MAXTEXT) and of the focus.
#include <algorithm>
#include <cstring>

#include "ControlState.h"
#include "plat/Ansi.h"
#include "richedit.h"

namespace plat::ctl {

// A program's or a user's text may be as long as this before the edit refuses
// more, until the program sets a limit of its own.
constexpr size_t kDefaultLimit = 32767;
// Pixels per line, for what a multi-line edit shows at once.
constexpr LONG kLineHeight = 16;
constexpr WPARAM kVkTab = 0x09;
constexpr WPARAM kVkReturn = 0x0D;
constexpr WPARAM kVkEscape = 0x1B;

// Swaps the selected text for as much of the input as fits and leaves the caret after it. The
// selection is clamped to the text first, so offsets left over from a longer text do no harm. With
// limit 10, 8 characters and selection 3 to 5, kept is 6 and room is 4: an input of 6 characters
// goes in as its first 4, with both changed and hitLimit set. It takes no lock; the message
// handlers call it with c.m held.
EditChange ReplaceSelection(Control& c, std::u16string_view in) {
    size_t start = std::min(c.selStart, c.text.size());
    size_t end = std::clamp(c.selEnd, start, c.text.size());
    size_t kept = c.text.size() - (end - start);
    // The limit can be lower than the text, since SetLimit cuts nothing. Without this test the
    // unsigned difference would wrap to a huge room.
    size_t room = c.limit > kept ? c.limit - kept : 0;
    EditChange result;
    result.hitLimit = in.size() > room;
    std::u16string_view put = in.substr(0, std::min(in.size(), room));
    // An empty input over a selection is still a deletion. With neither a selection nor anything
    // to put, nothing changed, yet hitLimit may be set and is returned for EN_MAXTEXT.
    if (put.empty() && start == end) return result;
    c.text.replace(start, end - start, put);
    c.selStart = c.selEnd = start + put.size();
    result.changed = true;
    return result;
}

namespace {

// Only the 26 ASCII letters change case; any other character passes through as it came.
WCHAR CaseOf(WCHAR ch, DWORD style) {
    if ((style & ES_UPPERCASE) && ch >= u'a' && ch <= u'z') return ch - u'a' + u'A';
    if ((style & ES_LOWERCASE) && ch >= u'A' && ch <= u'Z') return ch - u'A' + u'a';
    return ch;
}

}  // namespace

// Applies one typed character under the rules for typing, which the program's own EM_REPLACESEL
// and WM_SETTEXT do not go through. The order of tests matters: backspace, return and tab are
// control characters too and must be handled before the test that refuses those. The caller holds
// c.m.
EditChange TypeChar(Control& c, WCHAR ch, DWORD style, bool multiline) {
    EditChange refused;
    refused.refused = true;
    if (style & ES_READONLY) return refused;
    if (ch == u'\b') {
        size_t start = std::min(c.selStart, c.text.size());
        size_t end = std::clamp(c.selEnd, start, c.text.size());
        // With a selection, backspace removes just that. With a bare caret it removes what stands
        // before it: in "ab\r\n" with the caret at 4, start drops to 2 and both halves of the
        // break go, so no lone '\r' is left that LineStarts would not count.
        if (start == end) {
            if (start == 0) return refused;
            // A line break goes as one.
            bool pair = start >= 2 && c.text.compare(start - 2, 2, u"\r\n") == 0;
            start -= pair ? 2 : 1;
        }
        c.text.erase(start, end - start);
        c.selStart = c.selEnd = start;
        EditChange done;
        done.changed = true;
        return done;
    }
    // Either character becomes the full "\r\n" pair, the only form that LineStarts takes as a line
    // break.
    if (ch == u'\r' || ch == u'\n') return multiline ? ReplaceSelection(c, u"\r\n") : refused;
    if (ch == u'\t') return multiline ? ReplaceSelection(c, u"\t") : refused;
    if (ch < 0x20 || ch == 0x7F) return refused;
    // Digits are checked for typed characters only, so text set by the program may hold anything.
    if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return refused;
    WCHAR put = CaseOf(ch, style);
    EditChange r = ReplaceSelection(c, std::u16string_view(&put, 1));
    // The edit is full and had no selection to give way. hitLimit stays set beside refused, so the
    // parent still gets EN_MAXTEXT.
    if (!r.changed) r.refused = true;
    return r;
}

namespace {

bool IsMultiline(HWND h) { return (StyleOf(h) & ES_MULTILINE) != 0; }

// Where each line starts; lines end at "\r\n" (single-line: one line).
std::vector<size_t> LineStarts(const std::u16string& text, bool multiline) {
    // The first line starts at 0 even in an empty text, so the result is never empty, which LineOf
    // and the scroll clamp rely on. "ab\r\ncd" gives {0, 4}; "ab\r\n" gives {0, 4} too, its second
    // line being empty.
    std::vector<size_t> starts{0};
    if (!multiline) return starts;
    // Written as i + 1 < size because size - 1 would wrap around for an empty text.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            starts.push_back(i + 2);
            ++i;
        }
    }
    return starts;
}

size_t LineOf(const std::vector<size_t>& starts, size_t index) {
    auto it = std::upper_bound(starts.begin(), starts.end(), index);
    return static_cast<size_t>(it - starts.begin()) - 1;
}

// The end of a line, before its break.
size_t LineEnd(const std::u16string& text, const std::vector<size_t>& starts, size_t line) {
    // The next line's start less the two characters of "\r\n". Only the last line runs to the end
    // of the text.
    if (line + 1 < starts.size()) return starts[line + 1] - 2;
    return text.size();
}

bool IsRich(const Control& c) { return c.kind == Kind::RichEdit; }

// The parent hears of a change: rich edits only of the events in their mask.
void AfterChange(HWND h, const ControlPtr& c, const EditChange& change) {
    // What is needed is copied under the lock, which is released before the parent is told: its
    // handler may send this edit a message that takes the same mutex, and std::mutex cannot be
    // locked twice by one thread. Callers must likewise have dropped their own guard.
    std::u16string text;
    DWORD mask;
    bool rich;
    {
        std::lock_guard<std::mutex> guard(c->m);
        text = c->text;
        mask = c->eventMask;
        rich = IsRich(*c);
    }
    if (change.changed) {
        // The window text is stored before the notifications, so a parent that reads it in its
        // handler finds the new text.
        StoreWindowText(h, text);
        if (!rich || (mask & ENM_UPDATE)) NotifyParent(h, EN_UPDATE);
        if (!rich || (mask & ENM_CHANGE)) NotifyParent(h, EN_CHANGE);
    }
    // Can follow a change, when only part of the input fitted. The event mask is not consulted for
    // this one.
    if (change.hitLimit) NotifyParent(h, EN_MAXTEXT);
}

// Only later input is held to the new limit; a text that is already longer stays whole.
LRESULT SetLimit(const ControlPtr& c, size_t limit) {
    std::lock_guard<std::mutex> guard(c->m);
    c->limit = limit;
    return 0;
}

}  // namespace

// The handling that edits and rich edits share.
LRESULT EditLike(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide, Kind kind) {
    if (msg == WM_NCCREATE) {
        // The state is attached before the default handling runs. The title is then read back from
        // the window in wide form, so it does not matter whether the window was created with an
        // ANSI or a wide one.
        ControlPtr c = Attach(h, kind);
        c->limit = kDefaultLimit;
        LRESULT r = Default(h, msg, wp, lp, wide);
        int n = GetWindowTextLengthW(h);
        // One more than the length, for the terminator that GetWindowTextW writes. The length may
        // be an overestimate, so the string is then cut to the count really copied.
        std::u16string text(static_cast<size_t>(std::max(n, 0)) + 1, u'\0');
        int got = GetWindowTextW(h, text.data(), n + 1);
        text.resize(static_cast<size_t>(std::max(got, 0)));
        std::lock_guard<std::mutex> guard(c->m);
        c->text = std::move(text);
        return r;
    }
    ControlPtr c = Find(h);
    // Windows sends some messages before WM_NCCREATE, when there is no state yet; those get the
    // default handling.
    if (!c) return Default(h, msg, wp, lp, wide);
    bool multiline = IsMultiline(h);
    switch (msg) {
        case WM_NCDESTROY:
            // Breaks rather than returns, so that Default still sees the message.
            Detach(h);
            break;
        case WM_PAINT:
            Paint(h);
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (!multiline) return code;
            // A multi-line edit takes every key except those that work the dialog:
            // Escape, Tab, and Enter unless it wants returns.
            const auto* m = reinterpret_cast<const MSG*>(lp);
            // lp points to the key message being asked about, or is null when the question is a
            // general one.
            if (m && m->message == WM_KEYDOWN) {
                bool enterForDialog = m->wParam == kVkReturn && !(StyleOf(h) & ES_WANTRETURN);
                if (enterForDialog || m->wParam == kVkEscape || m->wParam == kVkTab) return code;
            }
            return code | DLGC_WANTALLKEYS;
        }
        case WM_SETTEXT: {
            LRESULT r = Default(h, msg, wp, lp, wide);
            // The text is taken whole, with no check of the limit or of the typing styles. It
            // starts unmodified, with the caret and the view at the top.
            std::u16string text = ReadString(lp, wide);
            {
                std::lock_guard<std::mutex> guard(c->m);
                c->text = std::move(text);
                c->selStart = c->selEnd = 0;
                c->firstLine = 0;
                c->modified = false;
            }
            // No ReplaceSelection ran, so the result is made by hand to get the same
            // notifications. They are sent even if the new text equals the old.
            EditChange change;
            change.changed = true;
            AfterChange(h, c, change);
            return r;
        }
        case WM_CHAR: {
            EditChange change;
            {
                std::lock_guard<std::mutex> guard(c->m);
                change = TypeChar(*c, static_cast<WCHAR>(wp), StyleOf(h), multiline);
                if (change.changed) c->modified = true;
            }
            AfterChange(h, c, change);
            return 0;
        }
        case WM_CLEAR:
        case EM_REPLACESEL: {
            std::u16string in = msg == EM_REPLACESEL ? ReadString(lp, wide) : std::u16string();
            // Read-only stops WM_CLEAR but not EM_REPLACESEL, which is the program's own change.
            if (msg == WM_CLEAR && (StyleOf(h) & ES_READONLY)) return 0;
            EditChange change;
            {
                std::lock_guard<std::mutex> guard(c->m);
                change = ReplaceSelection(*c, in);
                if (change.changed) c->modified = true;
            }
            AfterChange(h, c, change);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            {
                std::lock_guard<std::mutex> guard(c->m);
                c->focused = msg == WM_SETFOCUS;
            }
            NotifyParent(h, msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
            return 0;
        }
        case EM_GETSEL: {
            std::lock_guard<std::mutex> guard(c->m);
            auto start = static_cast<DWORD>(c->selStart), end = static_cast<DWORD>(c->selEnd);
            if (wp) *reinterpret_cast<DWORD*>(wp) = start;
            if (lp) *reinterpret_cast<DWORD*>(lp) = end;
            // Two 16-bit halves cannot carry larger offsets: a selection that ends at 70000
            // returns -1, while the pointers still receive the full values.
            return start > 0xFFFF || end > 0xFFFF ? -1 : MAKELRESULT(start, end);
        }
        case EM_SETSEL: {
            auto start = static_cast<int>(wp), end = static_cast<int>(lp);
            std::lock_guard<std::mutex> guard(c->m);
            size_t size = c->text.size();
            // A start of -1 drops the selection and leaves the caret at its end.
            if (start == -1) {
                c->selStart = c->selEnd;
                return 0;
            }
            // Other negative values mean the end of the text, so 0 and -1 select everything. Ends
            // given in reverse are swapped, 5 and 2 becoming 2 to 5, because EM_LINELENGTH and
            // other readers subtract on the basis that selStart is not above selEnd.
            size_t s = start < 0 ? size : std::min(static_cast<size_t>(start), size);
            size_t e = end < 0 ? size : std::min(static_cast<size_t>(end), size);
            c->selStart = std::min(s, e);
            c->selEnd = std::max(s, e);
            return 0;
        }
        case EM_GETLINECOUNT: {
            std::lock_guard<std::mutex> guard(c->m);
            return static_cast<LRESULT>(LineStarts(c->text, multiline).size());
        }
        case EM_LINEINDEX: {
            std::lock_guard<std::mutex> guard(c->m);
            auto starts = LineStarts(c->text, multiline);
            auto line = static_cast<int>(wp);
            // A negative number asks for the line of the caret, taken as the end of the selection.
            // A line past the last gives -1.
            size_t l = line < 0 ? LineOf(starts, c->selEnd) : static_cast<size_t>(line);
            return l < starts.size() ? static_cast<LRESULT>(starts[l]) : -1;
        }
        case EM_LINEFROMCHAR: {
            std::lock_guard<std::mutex> guard(c->m);
            auto starts = LineStarts(c->text, multiline);
            auto index = static_cast<int>(wp);
            // An index past the end counts as the end, and so gives the last line.
            size_t at = index < 0 ? c->selStart : std::min<size_t>(index, c->text.size());
            return static_cast<LRESULT>(LineOf(starts, at));
        }
        case EM_LINELENGTH: {
            std::lock_guard<std::mutex> guard(c->m);
            auto starts = LineStarts(c->text, multiline);
            auto index = static_cast<int>(wp);
            if (index < 0) {
                // The characters left unselected on the lines the selection touches.
                size_t first = LineOf(starts, c->selStart), last = LineOf(starts, c->selEnd);
                // For "hello\r\nworld" with 2 to 9 selected, 2 characters stand before the
                // selection and 12 - 9 = 3 after it, giving 5.
                return static_cast<LRESULT>((c->selStart - starts[first]) +
                                            (LineEnd(c->text, starts, last) - c->selEnd));
            }
            if (static_cast<size_t>(index) > c->text.size()) return 0;
            size_t line = LineOf(starts, static_cast<size_t>(index));
            return static_cast<LRESULT>(LineEnd(c->text, starts, line) - starts[line]);
        }
        case EM_GETLINE: {
            if (!lp) return 0;
            std::u16string line;
            {
                std::lock_guard<std::mutex> guard(c->m);
                auto starts = LineStarts(c->text, multiline);
                size_t l = multiline ? wp : 0;
                if (l >= starts.size()) return 0;
                line = c->text.substr(starts[l], LineEnd(c->text, starts, l) - starts[l]);
            }
            // The buffer's first word gives its size; the line is copied without a
            // terminator.
            WORD size;
            // Must be read before the copy, which overwrites it. memcpy is used because the
            // caller's buffer need not be aligned for a WORD.
            std::memcpy(&size, reinterpret_cast<void*>(lp), sizeof size);
            if (wide) {
                size_t n = std::min<size_t>(line.size(), size);
                std::copy_n(line.data(), n, reinterpret_cast<WCHAR*>(lp));
                return static_cast<LRESULT>(n);
            }
            std::string a = WideToAnsi(line);
            // Here the size counts bytes, so it is compared with the converted string and not with
            // the wide line.
            size_t n = std::min<size_t>(a.size(), size);
            std::copy_n(a.data(), n, reinterpret_cast<char*>(lp));
            return static_cast<LRESULT>(n);
        }
        case EM_LINESCROLL: {
            if (!multiline) return FALSE;
            std::lock_guard<std::mutex> guard(c->m);
            auto count = static_cast<long long>(LineStarts(c->text, true).size());
            long long first = static_cast<long long>(c->firstLine) + static_cast<int>(lp);
            c->firstLine = static_cast<size_t>(std::clamp(first, 0LL, count - 1));
            return TRUE;
        }
        case EM_GETFIRSTVISIBLELINE: {
            std::lock_guard<std::mutex> guard(c->m);
            return multiline ? static_cast<LRESULT>(c->firstLine) : 0;
        }
        case EM_SCROLLCARET: {
            RECT r{};
            GetClientRect(h, &r);
            // At least one line counts as visible, even in a window with no height; otherwise the
            // second test below would scroll past the caret's line.
            size_t visible =
                static_cast<size_t>(std::max<LONG>(1, (r.bottom - r.top) / kLineHeight));
            std::lock_guard<std::mutex> guard(c->m);
            size_t line = LineOf(LineStarts(c->text, multiline), c->selEnd);
            if (line < c->firstLine) c->firstLine = line;
            if (line >= c->firstLine + visible) c->firstLine = line - visible + 1;
            return TRUE;
        }
        case EM_LIMITTEXT:
            // Zero asks for the largest limit of the kind, not for a limit of nothing and not for
            // kDefaultLimit.
            if (kind == Kind::RichEdit) return SetLimit(c, wp ? wp : 0x10000);
            return SetLimit(c, wp ? wp : multiline ? 0xFFFFFFFFu : 0x7FFFFFFEu);
        case EM_GETLIMITTEXT: {
            std::lock_guard<std::mutex> guard(c->m);
            return static_cast<LRESULT>(c->limit);
        }
        case EM_SETREADONLY: {
            // Read-only lives in the window style alone. WM_CHAR and WM_CLEAR read the style
            // afresh, so the change holds from the next message on.
            DWORD style = StyleOf(h);
            style = wp ? style | ES_READONLY : style & ~static_cast<DWORD>(ES_READONLY);
            SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(style));
            return TRUE;
        }
        case EM_GETMODIFY: {
            std::lock_guard<std::mutex> guard(c->m);
            return c->modified ? TRUE : FALSE;
        }
        case EM_SETMODIFY: {
            std::lock_guard<std::mutex> guard(c->m);
            c->modified = wp != 0;
            return 0;
        }
        case EM_SETPASSWORDCHAR: {
            {
                std::lock_guard<std::mutex> guard(c->m);
                // Zero leaves the old character in place and just clears ES_PASSWORD below.
                // EM_GETPASSWORDCHAR tests the style first, so it then answers 0.
                if (wp) c->passwordChar = static_cast<WCHAR>(wp);
            }
            DWORD style = StyleOf(h);
            style = wp ? style | ES_PASSWORD : style & ~static_cast<DWORD>(ES_PASSWORD);
            SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(style));
            return 0;
        }
        case EM_GETPASSWORDCHAR: {
            if (!(StyleOf(h) & ES_PASSWORD)) return 0;
            std::lock_guard<std::mutex> guard(c->m);
            return c->passwordChar;
        }
        case EM_CANUNDO:
        case EM_UNDO:
        case EM_EMPTYUNDOBUFFER:
        case EM_SETMARGINS:
        case WM_CUT:
        case WM_COPY:
        case WM_PASTE:
            return 0;
        case EM_SETTABSTOPS:
            return TRUE;
        case EM_FMTLINES:
            return static_cast<LRESULT>(wp);
        default:
            break;
    }
    return Default(h, msg, wp, lp, wide);
}

LRESULT EditMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    return EditLike(h, msg, wp, lp, wide, Kind::Edit);
}

// Works from the window style alone and so needs no attached state. A read-only multi-line edit
// gives "read-only multiline"; one with none of the three styles gives an empty string.
std::string DescribeEdit(HWND h) {
    DWORD style = StyleOf(h);
    std::string out;
    auto add = [&out](const char* part) {
        if (!out.empty()) out += ' ';
        out += part;
    };
    if (style & ES_READONLY) add("read-only");
    if (style & ES_MULTILINE) add("multiline");
    if (style & ES_PASSWORD) add("password");
    return out;
}

}  // namespace plat::ctl
