// What a user does to the common controls, for tests and the demo: each helper
// changes the control as the mouse or keyboard would and sends the
// notifications Windows sends for it, on the calling thread (call it on the
// control's thread). Also what an image list holds and what was drawn from it.
#pragma once

#include <string>
#include <vector>

#include "commctrl.h"

namespace plat {

// Trackbar: a scroll code (TB_LINEUP .. TB_BOTTOM) as the keys or a click on the
// channel give it; WM_HSCROLL (WM_VSCROLL with TBS_VERT) with that code, then
// TB_ENDTRACK. Returns the new position.
PLATFORM_API int TrackbarUserScroll(HWND trackbar, int code);
// Trackbar: the thumb dragged to a position: TB_THUMBTRACK for it, then
// TB_THUMBPOSITION and TB_ENDTRACK. Returns the new (clamped) position.
PLATFORM_API int TrackbarUserDrag(HWND trackbar, int position);

// Up-down: one click on the up (or right) arrow, or the down (or left) one:
// UDN_DELTAPOS, then (unless refused) the new position, the buddy's text,
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION and SB_ENDSCROLL.
// Returns the position after the click.
PLATFORM_API int UpDownUserClick(HWND updown, bool up);

// Tree view: a click on an item (NM_CLICK, then the selection by mouse), a
// double click (NM_DBLCLK, then the expansion toggled when the parent does not
// answer nonzero) or a right click (NM_RCLICK only).
enum class TreeClick { Left, Double, Right };
PLATFORM_API void TreeViewUserClick(HWND tree, HTREEITEM item, TreeClick click);
// Tree view: the button beside an item clicked: the expansion toggled by the user
// (the expanding notifications are sent every time).
PLATFORM_API void TreeViewUserToggle(HWND tree, HTREEITEM item);

// IP address: the user types a field (0..3); an empty text blanks it. The value
// is kept in the field's range and IPN_FIELDCHANGED and EN_CHANGE follow.
PLATFORM_API void IpAddressUserType(HWND ipaddress, int field, const std::u16string& text);

// Tab control: a click on a tab: TCN_SELCHANGING (nonzero refuses), the
// selection, TCN_SELCHANGE, then NM_CLICK.
PLATFORM_API void TabUserClick(HWND tab, int index);

// Tooltip: the mouse rests on a tool (the tool's window and id): the tip is shown
// when the tooltip is active (TTN_SHOW to the tool's window).
PLATFORM_API bool TooltipUserHover(HWND tooltip, HWND toolWindow, UINT_PTR toolId);
// The text the tooltip shows now (empty when hidden).
PLATFORM_API std::u16string TooltipShownText(HWND tooltip);

// One image of an image list, as it was added.
struct ImageListImage {
    enum class Kind { Blank, Bitmap, Icon } kind;
    HANDLE handle;          // the bitmap or icon given (null for blank and resource ones)
    int part;               // which image of a bitmap holding several
    std::u16string source;  // for a loaded list: the resource's name ("#130") or file
};
PLATFORM_API std::vector<ImageListImage> ImageListImages(HIMAGELIST list);

// ImageList_Draw(Ex) calls on a list, in order (the newest 10,000).
struct ImageListDrawing {
    HDC hdc;
    int index;
    int x;
    int y;
    UINT style;
};
PLATFORM_API std::vector<ImageListDrawing> ImageListDrawings(HIMAGELIST list);

// Image lists alive in this process (for leak checks).
PLATFORM_API size_t ImageListCount();

}  // namespace plat
