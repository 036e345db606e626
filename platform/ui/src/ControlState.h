// What the user controls keep between messages, shared by the control classes'
// sources: one record per control window, found by its handle. Procedures change
// it on the window's thread; describers may read it from the rendering thread, so
// each record has its own lock, never held while a message is sent.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/controls.h"
#include "win32/types.h"
#include "win32/windows_ui.h"

namespace plat::ctl {

enum class Kind { Static, Button, Edit, ComboBox, ListBox, RichEdit, ScrollBar };

struct Item {
    std::u16string text;
    LPARAM data = 0;
    bool selected = false;
};

struct Control {
    std::mutex m;
    Kind kind = Kind::Static;
    HWND hwnd = nullptr;
    HBRUSH brush = nullptr;  // the parent's answer to WM_CTLCOLOR*
    bool focused = false;

    // Buttons and statics.
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;  // the left button went down on it
    HANDLE bitmap = nullptr;
    HANDLE icon = nullptr;
    HANDLE loadedBitmap = nullptr;  // loaded by the control itself, deleted with it

    // Edits (and the edit part of a combo box).
    std::u16string text;
    size_t selStart = 0;
    size_t selEnd = 0;
    size_t limit = 0;
    bool modified = false;
    size_t firstLine = 0;
    WCHAR passwordChar = u'*';

    // Rich edits.
    DWORD eventMask = 0;
    DWORD background = 0;
    bool systemBackground = true;

    // Lists.
    std::vector<Item> items;
    int current = -1;
    int top = 0;
    int caret = 0;
    bool dropped = false;

    // Scroll bars.
    int pos = 0;
    int minPos = 0;
    int maxPos = 100;
};

using ControlPtr = std::shared_ptr<Control>;

// Makes the record of a new control window (at WM_NCCREATE) and drops it (at
// WM_NCDESTROY).
ControlPtr Attach(HWND h, Kind kind);
void Detach(HWND h);
ControlPtr Find(HWND h);

DWORD StyleOf(HWND h);
// WM_COMMAND with the control's id and the code, to its parent.
void NotifyParent(HWND h, int code);
// The default procedure in the width of the message.
LRESULT Default(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
// Stores the control's text as its window text, for GetWindowText and rendering.
void StoreWindowText(HWND h, const std::u16string& text);

// Strings of control messages in the width of the procedure that received them.
std::u16string ReadString(LPARAM lp, bool wide);
// Copies the text and a terminator; returns the length in the message's width.
LRESULT WriteString(std::u16string_view text, LPARAM buffer, bool wide);
LRESULT LengthIn(std::u16string_view text, bool wide);

// Sends WM_CTLCOLOR* to the parent and records the brush; runs at painting.
void AskBrush(HWND h, UINT ctlColorMsg, HDC dc);
// Paints the control (the WM_PAINT handling of every class): the brush, and the
// parent's drawing of an owner-drawn control.
void Paint(HWND h);

// Each class's handling, in the width of the procedure that was called.
LRESULT StaticMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
LRESULT ButtonMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
LRESULT EditMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
LRESULT RichEditMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
LRESULT ComboBoxMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
LRESULT ListBoxMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
LRESULT ScrollBarMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide);
// What edits and rich edits share.
LRESULT EditLike(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide, Kind kind);

// What each class adds to its line of the text rendering.
std::string DescribeStatic(HWND h);
std::string DescribeButton(HWND h);
std::string DescribeEdit(HWND h);
std::string DescribeList(HWND h);
std::string DescribeScrollBar(HWND h);

// The edit logic, shared with the combo box's edit part.
struct EditChange {
    bool changed = false;
    bool refused = false;
    bool hitLimit = false;
};
// Replaces the selection with the text, cut to fit the limit.
EditChange ReplaceSelection(Control& c, std::u16string_view in);
// A typed character, as the edit's style filters it.
EditChange TypeChar(Control& c, WCHAR ch, DWORD style, bool multiline);

// The list logic, shared by list boxes and combo boxes.
int AddItem(Control& c, Item item, bool sorted);
int FindItem(const Control& c, int start, std::u16string_view text, bool exact);
bool FoldEqualPrefix(std::u16string_view text, std::u16string_view prefix);

// User actions for the helpers of machine/Controls.h.
bool ChooseListBoxItem(HWND h, int index, bool doubleClick);
bool ChooseComboItem(HWND h, int index, bool doubleClick);

// Rich edit streaming.
std::u16string RtfText(std::string_view rtf);

}  // namespace plat::ctl
