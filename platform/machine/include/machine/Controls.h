// The user controls as tests and the demo drive them from outside: what a user
// does (picking a list item, typing, painting on demand) and what the controls
// recorded (the brush their parent chose). Each helper sends the messages and
// notifications that the user's action would cause on Windows.
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"
#include "win32/windows_ui.h"

namespace plat {

// The procedure of a control class in one width ("Button", "Edit", "ComboBox",
// "ListBox", "Static", "ScrollBar", "RichEdit20A"/"RichEdit20W", any case), or
// null. A window whose procedure is replaced by the ANSI one (SetWindowLongPtrA,
// GWLP_WNDPROC) reads and writes the strings of control messages as ANSI.
PLATFORM_API WNDPROC ControlProcedure(std::u16string_view className, bool wide);

// Picks item `index` of a list box or combo box as a click would: a single
// selection moves, LBS_MULTIPLESEL toggles the item, LBS_EXTENDEDSEL selects it
// alone; then the notifications (LBN_SELCHANGE with LBS_NOTIFY; for a combo box
// CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELENDOK, the drop-down ones only
// when it has a list to drop). doubleClick adds LBN_DBLCLK (CBN_DBLCLK for a
// CBS_SIMPLE combo). False for a disabled window, a bad index or another class.
PLATFORM_API bool ChooseListItem(HWND control, int index, bool doubleClick = false);

// Types the text into an edit, rich edit or combo box's edit, one WM_CHAR per
// character ('\n' is sent as '\r', Enter). False for a disabled window.
PLATFORM_API bool TypeText(HWND control, std::u16string_view text);

// Paints the control as WM_PAINT would: WM_CTLCOLOR* to the parent (whose answer is
// recorded) and WM_DRAWITEM for an owner-drawn button.
PLATFORM_API void PaintControl(HWND control);
// The brush the parent gave at the control's last painting (null before).
PLATFORM_API HBRUSH ControlBrush(HWND control);

// The plain text of an RTF document (as EM_STREAMIN with SF_RTF reads it).
PLATFORM_API std::u16string RtfToText(std::string_view rtf);

}  // namespace plat
