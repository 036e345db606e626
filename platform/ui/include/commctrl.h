// The common controls: progress bar, trackbar, up-down, tree view, image lists,
// IP address, animation, tooltip and tab control, with their notifications
// (WM_NOTIFY to the parent, NMHDR first). The classes are registered when the
// layer is loaded; InitCommonControls(Ex) only confirm it.
//
// Where this layer departs from Windows:
// - Nothing is painted and no mouse or keyboard input arrives. What a user
//   would do (drag a trackbar, click an up-down arrow or a tree item, type an
//   IP address field, hover a tool) is done by the helpers of
//   machine/CommonControls.h, which send the notifications Windows sends for it.
// - WM_PAINT only runs the NM_CUSTOMDRAW conversation (tree view, trackbar)
//   with a null HDC and empty rectangles.
// - A control chooses ANSI or UTF-16 notifications from the parent's answer to
//   WM_NOTIFYFORMAT; a parent that answers neither NFR_ANSI nor NFR_UNICODE
//   gets UTF-16 ones.
// - The tree view has no scrolling: TVGN_FIRSTVISIBLE is the first root item
//   and TVM_ENSUREVISIBLE only expands the item's ancestors (and answers 0).
//   Text and image callbacks (LPSTR_TEXTCALLBACK, I_IMAGECALLBACK) are kept as
//   such and TVN_GETDISPINFO is sent for callback texts only.
// - Deleting tree items tells TVN_DELETEITEM for each item, children before
//   their parent, while the item can still be read. When the selected item
//   goes, the selection first moves to its next sibling (else the previous
//   one, else its parent; none when everything goes), announced by
//   TVN_SELCHANGING (whose answer cannot refuse it) and TVN_SELCHANGED.
//   TVM_EXPAND answers FALSE when the item is already in the state asked for.
// - An up-down control's UDM_GETPOS reports an error (nonzero high word) only
//   when a UDS_SETBUDDYINT buddy's text is not a position in the range.
// - A tab control selects its first tab when the first one is inserted.
// - An image list keeps copies of the bitmaps and icons it was given (made by
//   the drawing layer), not pixels of its own; drawing an image draws its icon
//   or its part of the bitmap on the DC. ImageList_GetIcon gives a copy of the
//   icon an image was made from, and null for an image made from a bitmap.
// - An animation records what it opened and whether it plays; frames never
//   advance, so a finite repetition count does not end the playing.
// - A tooltip is shown by TTM_POPUP, TTM_TRACKACTIVATE or the hover helper,
//   and hidden by TTM_POP, TTM_TRACKACTIVATE(FALSE) or deactivation; delays
//   are kept but no time passes for them.
// - Up-down controls show hexadecimal positions as "0x" and four or more
//   upper-case digits, and decimal ones with ',' between thousands.
#pragma once

#include <stddef.h>

#include "windows.h"

// ---- shared by every control --------------------------------------------------


typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;
#ifndef RGB
// Red lands in the low byte, green in the second, blue in the third: RGB(0x12, 0x34, 0x56) is
// 0x00563412. The BYTE casts keep the low eight bits of each argument, so 256 counts as 0. The top
// byte stays zero, which keeps every result apart from CLR_INVALID, CLR_NONE and CLR_DEFAULT.
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#endif
#ifndef CLR_INVALID
#define CLR_INVALID 0xFFFFFFFF
#endif

#ifndef NFR_ANSI
#define NFR_ANSI 1
#endif
#ifndef NFR_UNICODE
#define NFR_UNICODE 2
#endif
#ifndef NF_QUERY
// NF_QUERY and NF_REQUERY travel with WM_NOTIFYFORMAT as the question, NFR_ANSI and NFR_UNICODE
// come back as the answer. NF_REQUERY goes from the parent to the control and makes it ask again.
#define NF_QUERY 3
#endif
#ifndef NF_REQUERY
#define NF_REQUERY 4
#endif
#ifndef SB_LINEUP
#define SB_LINEUP 0
#endif
#ifndef SB_LINELEFT
// The horizontal names repeat the vertical values, so the code alone does not tell the direction;
// the message, WM_HSCROLL or WM_VSCROLL, does.
#define SB_LINELEFT 0
#endif
#ifndef SB_LINEDOWN
#define SB_LINEDOWN 1
#endif
#ifndef SB_LINERIGHT
#define SB_LINERIGHT 1
#endif
#ifndef SB_PAGEUP
#define SB_PAGEUP 2
#endif
#ifndef SB_PAGELEFT
#define SB_PAGELEFT 2
#endif
#ifndef SB_PAGEDOWN
#define SB_PAGEDOWN 3
#endif
#ifndef SB_PAGERIGHT
#define SB_PAGERIGHT 3
#endif
#ifndef SB_THUMBPOSITION
#define SB_THUMBPOSITION 4
#endif
#ifndef SB_THUMBTRACK
#define SB_THUMBTRACK 5
#endif
#ifndef SB_TOP
#define SB_TOP 6
#endif
#ifndef SB_LEFT
#define SB_LEFT 6
#endif
#ifndef SB_BOTTOM
#define SB_BOTTOM 7
#endif
#ifndef SB_RIGHT
#define SB_RIGHT 7
#endif
#ifndef SB_ENDSCROLL
#define SB_ENDSCROLL 8
#endif
#ifndef EN_CHANGE
#define EN_CHANGE 0x0300
#endif

#ifndef SNDMSG
// The message macros below send through this name, so a definition made before this header is
// included redirects them together. SendMessage returns only when the control has answered, which
// is why the macros can pass pointers to a caller's local records.
#define SNDMSG SendMessage
#endif

// The macros' answers, typed without a cast that a statement would leave unused.
template <class T>
inline T CommonControlResult_(LRESULT result) {
    // T is an integer type in some macros (BOOL, int, COLORREF) and a pointer in others
    // (HTREEITEM, HIMAGELIST). Only the C-style cast covers both: static_cast makes no pointer
    // from an integer, and reinterpret_cast does not narrow an LRESULT to an int.
    return (T)result;
}

// Bytes from the start of the structure to the end of the member, without the padding or members
// behind it. For INITCOMMONCONTROLSEX and dwICC that is 4 + 4 = 8. The null pointer is never
// followed, because sizeof does not evaluate its operand.
#define CCSIZEOF_STRUCT(structname, member) \
    (offsetof(structname, member) + sizeof(((structname*)0)->member))

typedef struct tagINITCOMMONCONTROLSEX {
    // The caller sets this to the size of the record before the call.
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
// The union of the eight flags above it, 0x01 to 0x80; the later classes have to be asked for by
// their own bits.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_INTERNET_CLASSES 0x00000800
#define ICC_PAGESCROLLER_CLASS 0x00001000
#define ICC_NATIVEFNTCTL_CLASS 0x00002000
#define ICC_STANDARD_CLASSES 0x00004000
#define ICC_LINK_CLASS 0x00008000

WINBASEAPI void WINAPI InitCommonControls(void);
// FALSE (ERROR_INVALID_PARAMETER) for a null record or a wrong dwSize.
WINBASEAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// Notification codes.
#define NM_FIRST (0U - 0U)
// The codes count down from an unsigned zero and wrap: this one is 0xFFFFFFFF and NM_CLICK is
// 0xFFFFFFFE. They are unsigned like the code field of NMHDR, so comparing the two mixes no signs.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
// The parent's answer to this code is a set of CDRF_ bits, while the record it receives starts
// with NMCUSTOMDRAW.
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)
// A trackbar sends it when the user's drag ends (after TB_ENDTRACK).
#define NM_RELEASEDCAPTURE (NM_FIRST - 16)

// Each control has its own band of codes below zero, so a parent can switch on the code without
// two controls' own codes colliding. FIRST is the numerically larger end: a code belongs to the
// tree view when it is at most TVN_FIRST and at least TVN_LAST.
#define TVN_FIRST (0U - 400U)
#define TVN_LAST (0U - 499U)
#define TTN_FIRST (0U - 520U)
#define TTN_LAST (0U - 549U)
// This band starts right below TTN_LAST (-549 and -550), so the tooltip codes cannot grow
// downwards without running into the tab control's.
#define TCN_FIRST (0U - 550U)
#define TCN_LAST (0U - 580U)
#define UDN_FIRST (0U - 721U)
#define UDN_LAST (0U - 729U)
#define IPN_FIRST (0U - 860U)
#define IPN_LAST (0U - 879U)

// Numbers for messages shared between control classes, far above the WM_USER numbers that each
// class uses in its own way. PBM_SETBKCOLOR and TVM_SETUNICODEFORMAT are aliases into this range.
#define CCM_FIRST 0x2000
#define CCM_SETBKCOLOR (CCM_FIRST + 1)
#define CCM_SETUNICODEFORMAT (CCM_FIRST + 5)
#define CCM_GETUNICODEFORMAT (CCM_FIRST + 6)

// Custom draw.
typedef struct tagNMCUSTOMDRAWINFO {
    // Must stay first: WM_NOTIFY hands the parent a pointer to an NMHDR, and the parent casts it
    // to the larger record once it has looked at the code. The other notification records keep the
    // same rule.
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    // As wide as a pointer because Windows puts an item handle here for a tree view, but a small
    // part number for a trackbar.
    DWORD_PTR dwItemSpec;
    // Holds CDIS_ bits, which are not the tree view's TVIS_ bits: CDIS_SELECTED is 0x0001,
    // TVIS_SELECTED is 0x0002.
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

// The CDRF_ values are answers and, being bits, can be combined; this one is zero and so means
// that no other was chosen. In Windows the item stages follow only when the parent answers
// CDDS_PREPAINT with CDRF_NOTIFYITEMDRAW.
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// The same bit as CDRF_NOTIFYITEMDRAW; the stage being answered decides which of the two is meant.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
// The four basic stages are numbers, not bits: 3 is not CDDS_PREPAINT together with
// CDDS_POSTPAINT. Compare a stage as a whole, for example with CDDS_ITEMPREPAINT, which is
// 0x00010001.
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000
#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020
#define CDIS_HOT 0x0040

// ---- image lists -----------------------------------------------------------------

struct _IMAGELIST;
// A pointer to a structure that is only declared here. Callers cannot look inside, and the
// compiler refuses a handle of another kind, such as an HTREEITEM, in its place.
typedef struct _IMAGELIST* HIMAGELIST;

// Stands for "no background colour" where an image list takes a colour. It has the same bits as
// CLR_INVALID, so only the place of use tells them apart.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
#define CLR_HILIGHT CLR_DEFAULT

#define ILC_MASK 0x00000001
// The colour values state the depth in bits (0x18 is 24, 0x20 is 32) and are not independent
// flags: ILC_COLOR24 contains the bits of both ILC_COLOR16 and ILC_COLOR8. Mask the flags with
// 0xFE, the value of ILC_COLORDDB, and compare the result. ILC_MASK lies outside that field and
// can be added to each depth.
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILC_PALETTE 0x00000800
#define ILC_MIRROR 0x00002000
#define ILC_PERITEMMIRROR 0x00008000

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_ROP 0x00000040
#define ILD_OVERLAYMASK 0x00000F00
#define ILD_PRESERVEALPHA 0x00001000
#define ILD_SCALE 0x00002000
#define ILD_DPISCALE 0x00004000
// The three names here repeat the blend values, so a switch cannot have a case for both a name and
// its alias.
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND ILD_BLEND50
// Puts an overlay number into bits 8 to 11, the field ILD_OVERLAYMASK covers: 2 becomes 0x200.
// Zero means no overlay, so numbers start at 1. TVIS_OVERLAYMASK uses the same position, so the
// result also fits a tree item's state.
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#endif
#ifndef IMAGE_ICON
#define IMAGE_ICON 1
#endif
#ifndef IMAGE_CURSOR
#define IMAGE_CURSOR 2
#endif
#ifndef LR_DEFAULTCOLOR
#define LR_DEFAULTCOLOR 0x00000000
#endif
#ifndef LR_MONOCHROME
#define LR_MONOCHROME 0x00000001
#endif
#ifndef LR_LOADFROMFILE
#define LR_LOADFROMFILE 0x00000010
#endif
#ifndef LR_LOADTRANSPARENT
#define LR_LOADTRANSPARENT 0x00000020
#endif
#ifndef LR_DEFAULTSIZE
#define LR_DEFAULTSIZE 0x00000040
#endif
#ifndef LR_CREATEDIBSECTION
#define LR_CREATEDIBSECTION 0x00002000
#endif
#ifndef LR_SHARED
#define LR_SHARED 0x00008000
#endif

// NULL for a width or height not in 1..32767. cInitial and cGrow are hints.
WINBASEAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
// In Windows a tree view or tab control does not destroy the list it was given, so the creator
// does it, once no control uses the list any more.
WINBASEAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
// The bitmap holds as many images as its width has image widths; the index of
// the first added image, or -1.
WINBASEAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// Takes a colour in place of a mask bitmap: the pixels of that colour become the transparent ones.
WINBASEAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// Answers success or failure, unlike the adding functions, which answer an index.
WINBASEAPI BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// i -1 appends. The index of the image, or -1.
WINBASEAPI int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
// The -1 makes the call append, so the result is the new image's index. The first image gets 0;
// test for failure with -1, not with zero.
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
// i -1 removes every image.
WINBASEAPI BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i);
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)
WINBASEAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
// Grows with blank images or drops the last ones.
WINBASEAPI BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
WINBASEAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Removes every image.
WINBASEAPI BOOL WINAPI ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);
WINBASEAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
WINBASEAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl);
// Gives the image iImage the overlay number iOverlay. Drawing then names the number, not the
// image: after image 5 was set as overlay 1, the style needs INDEXTOOVERLAYMASK(1).
WINBASEAPI BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);
WINBASEAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y,
                                      UINT fStyle);
// In Windows dx and dy of zero together draw the whole image, and rgbBk and rgbFg also accept
// CLR_NONE and CLR_DEFAULT.
WINBASEAPI BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx,
                                        int dy, COLORREF rgbBk, COLORREF rgbFg, UINT fStyle);
// The icon belongs to the caller, who releases it with DestroyIcon.
WINBASEAPI HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
// A bitmap resource (or, with LR_LOADFROMFILE, a .bmp file) cut into images cx
// wide. Only IMAGE_BITMAP is supported (NULL otherwise).
WINBASEAPI HIMAGELIST WINAPI ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow,
                                                  COLORREF crMask, UINT uType, UINT uFlags);
WINBASEAPI HIMAGELIST WINAPI ImageList_LoadImageW(HINSTANCE hi, LPCWSTR lpbmp, int cx, int cGrow,
                                                  COLORREF crMask, UINT uType, UINT uFlags);
// Passes no load flags, so LR_LOADFROMFILE is never set and lpbmp names a resource, not a file.
// ImageList_LoadImage gets its width at the end of this header.
#define ImageList_LoadBitmap(hi, lpbmp, cx, cGrow, crMask) \
    ImageList_LoadImage(hi, lpbmp, cx, cGrow, crMask, IMAGE_BITMAP, 0)

// ---- progress bar ----------------------------------------------------------------

#define PROGRESS_CLASSA "msctls_progress32"
// Written with u because the wide functions take 16-bit characters; an L literal has 32-bit ones
// on platforms with a wider wchar_t.
#define PROGRESS_CLASSW u"msctls_progress32"

#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBS_MARQUEE 0x08
#define PBS_SMOOTHREVERSE 0x10

// Numbers from WM_USER on belong to the window class that receives them. WM_USER + 1 is this
// message for a progress bar, TBM_GETRANGEMIN for a trackbar and TTM_ACTIVATE for a tooltip, so a
// message sent to the wrong window is not refused but taken for another one.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
// Takes the two limits in wParam and lParam at full width, where PBM_SETRANGE packs both into
// lParam as 16-bit halves.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETMARQUEE (WM_USER + 10)
#define PBM_GETSTEP (WM_USER + 13)
#define PBM_GETBKCOLOR (WM_USER + 14)
#define PBM_GETBARCOLOR (WM_USER + 15)
#define PBM_SETSTATE (WM_USER + 16)
#define PBM_GETSTATE (WM_USER + 17)
// Comes from the shared range (0x2001), although its counterpart PBM_GETBKCOLOR has a number of
// the progress bar's own.
#define PBM_SETBKCOLOR CCM_SETBKCOLOR

#define PBST_NORMAL 0x0001
#define PBST_ERROR 0x0002
// The states are consecutive numbers, so 3 is a state of its own and not normal and error
// combined.
#define PBST_PAUSED 0x0003

// Receives both limits from PBM_GETRANGE in one call; the message's result has room for only one
// of them, chosen by wParam.
typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

// ---- trackbar --------------------------------------------------------------------

#define TRACKBAR_CLASSA "msctls_trackbar32"
#define TRACKBAR_CLASSW u"msctls_trackbar32"

#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
// Zero, like TBS_BOTTOM and TBS_RIGHT: these name the default and cannot be tested with &. A
// trackbar is horizontal when TBS_VERT is absent.
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// The same bit as TBS_TOP; TBS_VERT decides whether it means the left side or the top.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_TOOLTIPS 0x0100
#define TBS_REVERSED 0x0200
#define TBS_DOWNISLEFT 0x0400

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
// The position goes in lParam, and wParam says whether to redraw. PBM_SETPOS takes its position in
// wParam, so the two calls cannot be copied from each other.
#define TBM_SETPOS (WM_USER + 5)
// Both limits share one lParam, the minimum in the low word and the maximum in the high one. A
// limit of 70000 would arrive as 4464; limits beyond 16 bits need TBM_SETRANGEMIN and
// TBM_SETRANGEMAX.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_SETSEL (WM_USER + 10)
#define TBM_SETSELSTART (WM_USER + 11)
#define TBM_SETSELEND (WM_USER + 12)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_GETSELSTART (WM_USER + 17)
#define TBM_GETSELEND (WM_USER + 18)
#define TBM_CLEARSEL (WM_USER + 19)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
// The gaps in the numbering belong to the Windows interface, as the values do; closing them would
// change what a number means to the control.
#define TBM_SETBUDDY (WM_USER + 32)
#define TBM_GETBUDDY (WM_USER + 33)

// The scroll codes of WM_HSCROLL / WM_VSCROLL from a trackbar.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
// Only this code and TB_THUMBTRACK carry the position in the high word of wParam. For the others a
// handler asks with TBM_GETPOS. The codes equal the SB_ values, so one handler can serve trackbars
// and scroll bars.
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---- up-down ---------------------------------------------------------------------

#define UPDOWN_CLASSA "msctls_updown32"
#define UPDOWN_CLASSW u"msctls_updown32"

#define UD_MAXVAL 0x7fff
// The negative of UD_MAXVAL, which makes the range symmetrical: -32767 to 32767. The 16-bit value
// -32768 stays outside it.
#define UD_MINVAL (-UD_MAXVAL)

#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
// In Windows the buddy is the window just before the control in the z-order, so the order in which
// a dialog creates its windows matters.
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
// Turns off the separator in decimal text: 1234 is shown as "1234" instead of "1,234".
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100

// The upper limit goes in the low word of lParam and the lower one in the high word, the reverse
// of TBM_SETRANGE: 0 to 100 is MAKELONG(100, 0). UDM_SETRANGE32 has yet another order, the lower
// limit in wParam and the upper in lParam.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
// The position is the low word and has to be read as a signed short: -1 arrives as 0xFFFF. With
// the high word taken by the error, larger positions need UDM_GETPOS32.
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

// One step of an acceleration table: once an arrow has been held for nSec seconds, the position
// moves by nInc at a time. UDM_SETACCEL takes an array of these, in rising order of nSec.
typedef struct _UDACCEL {
    UINT nSec;
    UINT nInc;
} UDACCEL, *LPUDACCEL;

typedef struct _NM_UPDOWN {
    NMHDR hdr;
    // The position before the change, since UDN_DELTAPOS is sent ahead of it.
    int iPos;
    // The proposed change, with its sign. In Windows the parent can overwrite it to change the
    // step, or answer nonzero to refuse the step.
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN;

#define UDN_DELTAPOS (UDN_FIRST - 1)

// An up-down control with its buddy, range (16-bit) and position set.
WINBASEAPI HWND WINAPI CreateUpDownControl(DWORD dwStyle, int x, int y, int cx, int cy,
                                           HWND hParent, int nID, HINSTANCE hInst, HWND hBuddy,
                                           int nUpper, int nLower, int nPos);

// ---- tree view -------------------------------------------------------------------

#define WC_TREEVIEWA "SysTreeView32"
#define WC_TREEVIEWW u"SysTreeView32"

struct _TREEITEM;
// A handle to one item, good until that item is deleted. The TVI_ constants share the type but
// name places, not items.
typedef struct _TREEITEM* HTREEITEM;

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
// Concerns iIntegral, which only the TVITEMEX records have, so it must not be set in the mask of a
// plain TVITEM.
#define TVIF_INTEGRAL 0x0080

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
#define TVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a state image number, not four flags: number 2 is 0x2000. With
// TVS_CHECKBOXES, Windows uses 1 for an unchecked box and 2 for a checked one. Changing the number
// needs the whole field in stateMask, or bits of the old one remain.
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

#define I_CHILDRENCALLBACK (-1)
// The same number as I_CHILDRENCALLBACK; the field it is put in gives the meaning. An item that
// shall have no image takes I_IMAGENONE, since -1 asks for a callback.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)
// A mark and not an address of text: code that receives a pszText has to compare it with this
// value before reading through it.
#define LPSTR_TEXTCALLBACKW ((LPWSTR)-1L)
#define LPSTR_TEXTCALLBACKA ((LPSTR)-1L)

// These four lie at the top of the address range, ending in 0000, 0001, 0002 and 0003, where no
// item handle is expected. TVI_ROOT stands for a parent; the other three are meant for
// hInsertAfter.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
// The caret is the selected item. TVM_SELECTITEM takes this code, TVGN_DROPHILITE or
// TVGN_FIRSTVISIBLE; the remaining codes only serve TVM_GETNEXTITEM.
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equal to TVE_COLLAPSE and TVE_EXPAND together, so a test for the single bit TVE_EXPAND is also
// true for a toggle. Compare the low two bits as a number.
#define TVE_TOGGLE 0x0003
#define TVE_EXPANDPARTIAL 0x4000
// An addition to TVE_COLLAPSE, not an action by itself: in Windows it also removes the children of
// the collapsed item.
#define TVE_COLLAPSERESET 0x8000

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#define TVSIL_NORMAL 0
// State images are numbered from 1, because 0 in the item's state means none; the image at index 0
// of this list is therefore never shown.
#define TVSIL_STATE 2

// One record for both reading and writing an item. The mask names the fields that count: those to
// be stored on a set, those to be filled in on a get. Fields outside the mask are ignored, so they
// need no value.
typedef struct tagTVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    // The bits of state that are meant. With TVIS_BOLD here, a state of TVIS_BOLD makes the item
    // bold and a state of 0 makes it plain again, while the other state bits keep their values.
    UINT stateMask;
    LPSTR pszText;
    // The room in the caller's buffer on a get, in characters with the terminator; a set does not
    // use it.
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    // Tells whether the item has children, as zero or one, or as I_CHILDRENCALLBACK. It is not a
    // number of children.
    int cChildren;
    // The program's own value. The control does not know what it refers to, so memory behind it is
    // released by the program, usually on TVN_DELETEITEM, where it can still be read.
    LPARAM lParam;
} TVITEMA, *LPTVITEMA;

// Differs from TVITEMA only in the type of pszText, so both have the same size and layout. Nothing
// in the record tells its width; the message or notification code it comes with has to.
typedef struct tagTVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    // Counts WCHARs, not bytes: a buffer of 64 WCHARs is 64 here, while its sizeof is 128.
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEMW, *LPTVITEMW;

// Repeats the fields of TVITEMA in the same order and adds one at the end. That order lets both be
// reached through one pointer, so a new field may only go behind the others.
typedef struct tagTVITEMEXA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    // The item's height as a multiple of the normal item height; 2 makes it twice as high.
    int iIntegral;
} TVITEMEXA, *LPTVITEMEXA;

typedef struct tagTVITEMEXW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    int iIntegral;
} TVITEMEXW, *LPTVITEMEXW;

typedef struct tagTVINSERTSTRUCTA {
    HTREEITEM hParent;
    // The sibling to insert behind, or TVI_FIRST, TVI_LAST or TVI_SORT.
    HTREEITEM hInsertAfter;
    // Both members start with the same fields, so either can be filled. A caller who fills only
    // item leaves iIntegral without a value and must keep TVIF_INTEGRAL out of the mask.
    union {
        TVITEMEXA itemex;
        TVITEMA item;
    };
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA;

typedef struct tagTVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    union {
        TVITEMEXW itemex;
        TVITEMW item;
    };
} TVINSERTSTRUCTW, *LPTVINSERTSTRUCTW;

typedef struct tagNMTREEVIEWA {
    NMHDR hdr;
    // A TVC_ value (what caused the change) with the selection notifications, a TVE_ value with
    // the expanding ones. The numbers overlap, so the notification code must be looked at first.
    UINT action;
    // Which of the two items is filled depends on the code: a selection change uses both, a
    // deletion only this one, and expanding and dragging only itemNew.
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA;

typedef struct tagNMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
} NMTREEVIEWW, *LPNMTREEVIEWW;

// A request that the parent answers in place: item names the tree item and, in its mask, what is
// wanted, and the parent writes the answer into the same record.
typedef struct tagTVDISPINFOA {
    NMHDR hdr;
    TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA;

typedef struct tagTVDISPINFOW {
    NMHDR hdr;
    TVITEMW item;
} NMTVDISPINFOW, *LPNMTVDISPINFOW;

typedef struct tagNMTVCUSTOMDRAW {
    // First, so that its own first member, the NMHDR, is also at the start of this record.
    NMCUSTOMDRAW nmcd;
    // This colour and the next are set before the parent is asked, and the parent may overwrite
    // them to change how the item is drawn.
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
} NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

// Receives the lParam values of two items, not their handles, so a sort works only on items whose
// lParam leads to something comparable. Negative puts the first item ahead, positive the second.
// The third argument is the lParam of TVSORTCB, passed on unchanged.
typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
typedef struct tagTVSORTCB {
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;
    LPARAM lParam;
} TVSORTCB, *LPTVSORTCB;

#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
// The wide form is 50 above the narrow one (0x1132 and 0x1100). Being separate messages, both can
// be sent to the same control, whatever UNICODE says in the sending file.
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDRENCB (TV_FIRST + 21)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_SETUNICODEFORMAT CCM_SETUNICODEFORMAT
#define TVM_GETUNICODEFORMAT CCM_GETUNICODEFORMAT

// The narrow and wide codes are 49 apart, here -401 and -450. A handler using the unsuffixed name
// tests for one width, chosen when it is compiled, while the control chooses at run time from the
// WM_NOTIFYFORMAT answer. The two must agree, or the handler never sees its code.
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_SETDISPINFOW (TVN_FIRST - 53)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINDRAGW (TVN_FIRST - 56)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
// Has no A and W pair, as a key press carries no text.
#define TVN_KEYDOWN (TVN_FIRST - 12)

// TVM_INSERTITEM and LPTVINSERTSTRUCT are defined only at the end of this header. That works
// because a macro's body is expanded where it is used, not where it stands.
#define TreeView_InsertItem(hwnd, lpis) \
    CommonControlResult_<HTREEITEM>(    \
        SNDMSG((hwnd), TVM_INSERTITEM, 0, (LPARAM)(LPTVINSERTSTRUCT)(lpis)))
#define TreeView_DeleteItem(hwnd, hitem) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_DELETEITEM, 0, (LPARAM)(HTREEITEM)(hitem)))
// Naming the root as the item to delete removes every item.
#define TreeView_DeleteAllItems(hwnd) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT))
#define TreeView_Expand(hwnd, hitem, code) \
    CommonControlResult_<BOOL>(            \
        SNDMSG((hwnd), TVM_EXPAND, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_GetCount(hwnd) CommonControlResult_<UINT>(SNDMSG((hwnd), TVM_GETCOUNT, 0, 0))
#define TreeView_GetIndent(hwnd) CommonControlResult_<UINT>(SNDMSG((hwnd), TVM_GETINDENT, 0, 0))
#define TreeView_SetIndent(hwnd, indent) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_SETINDENT, (WPARAM)(indent), 0))
#define TreeView_GetImageList(hwnd, iImage) \
    CommonControlResult_<HIMAGELIST>(SNDMSG((hwnd), TVM_GETIMAGELIST, (WPARAM)(iImage), 0))
#define TreeView_SetImageList(hwnd, himl, iImage) \
    CommonControlResult_<HIMAGELIST>(             \
        SNDMSG((hwnd), TVM_SETIMAGELIST, (WPARAM)(iImage), (LPARAM)(HIMAGELIST)(himl)))
#define TreeView_GetNextItem(hwnd, hitem, code) \
    CommonControlResult_<HTREEITEM>(            \
        SNDMSG((hwnd), TVM_GETNEXTITEM, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_GetChild(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_CHILD)
#define TreeView_GetNextSibling(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_NEXT)
#define TreeView_GetPrevSibling(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_PREVIOUS)
#define TreeView_GetParent(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_PARENT)
// Passes no item, since this place belongs to the control as a whole, as do the last visible item,
// the selection, the drop target and the root.
#define TreeView_GetFirstVisible(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_FIRSTVISIBLE)
#define TreeView_GetNextVisible(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_NEXTVISIBLE)
#define TreeView_GetPrevVisible(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_PREVIOUSVISIBLE)
#define TreeView_GetLastVisible(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_LASTVISIBLE)
#define TreeView_GetSelection(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_CARET)
#define TreeView_GetDropHilight(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_DROPHILITE)
#define TreeView_GetRoot(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_ROOT)
#define TreeView_Select(hwnd, hitem, code) \
    CommonControlResult_<BOOL>(            \
        SNDMSG((hwnd), TVM_SELECTITEM, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_SelectItem(hwnd, hitem) TreeView_Select(hwnd, hitem, TVGN_CARET)
#define TreeView_SelectDropTarget(hwnd, hitem) TreeView_Select(hwnd, hitem, TVGN_DROPHILITE)
#define TreeView_SelectSetFirstVisible(hwnd, hitem) TreeView_Select(hwnd, hitem, TVGN_FIRSTVISIBLE)
#define TreeView_GetItem(hwnd, pitem) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_GETITEM, 0, (LPARAM)(pitem)))
#define TreeView_SetItem(hwnd, pitem) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_SETITEM, 0, (LPARAM)(pitem)))
#define TreeView_GetVisibleCount(hwnd) \
    CommonControlResult_<UINT>(SNDMSG((hwnd), TVM_GETVISIBLECOUNT, 0, 0))
#define TreeView_EnsureVisible(hwnd, hitem) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_ENSUREVISIBLE, 0, (LPARAM)(HTREEITEM)(hitem)))
// The item given is the parent; its children are what gets sorted.
#define TreeView_SortChildren(hwnd, hitem, recurse) \
    CommonControlResult_<BOOL>(                     \
        SNDMSG((hwnd), TVM_SORTCHILDREN, (WPARAM)(recurse), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_SortChildrenCB(hwnd, psort, recurse) \
    CommonControlResult_<BOOL>(                       \
        SNDMSG((hwnd), TVM_SORTCHILDRENCB, (WPARAM)(recurse), (LPARAM)(LPTVSORTCB)(psort)))
#define TreeView_GetItemHeight(hwnd) \
    CommonControlResult_<int>(SNDMSG((hwnd), TVM_GETITEMHEIGHT, 0, 0))
#define TreeView_SetItemHeight(hwnd, iHeight) \
    CommonControlResult_<int>(SNDMSG((hwnd), TVM_SETITEMHEIGHT, (WPARAM)(iHeight), 0))
#define TreeView_GetBkColor(hwnd) \
    CommonControlResult_<COLORREF>(SNDMSG((hwnd), TVM_GETBKCOLOR, 0, 0))
#define TreeView_SetBkColor(hwnd, clr) \
    CommonControlResult_<COLORREF>(SNDMSG((hwnd), TVM_SETBKCOLOR, 0, (LPARAM)(clr)))
#define TreeView_GetTextColor(hwnd) \
    CommonControlResult_<COLORREF>(SNDMSG((hwnd), TVM_GETTEXTCOLOR, 0, 0))
#define TreeView_SetTextColor(hwnd, clr) \
    CommonControlResult_<COLORREF>(SNDMSG((hwnd), TVM_SETTEXTCOLOR, 0, (LPARAM)(clr)))
// The item travels in wParam here and the mask in lParam, while TreeView_Expand and
// TreeView_Select pass the item in lParam.
#define TreeView_GetItemState(hwnd, hti, mask) \
    CommonControlResult_<UINT>(SNDMSG((hwnd), TVM_GETITEMSTATE, (WPARAM)(hti), (LPARAM)(mask)))
// Expands to a block with a local record, so it is a statement and has no result. Only four fields
// are set; the mask of TVIF_STATE keeps the others from being read. To make an item bold, pass
// TVIS_BOLD as both data and _mask; to undo it, pass 0 as data.
#define TreeView_SetItemState(hwnd, hti, data, _mask)     \
    {                                                     \
        TVITEM _ms_TVi;                                   \
        _ms_TVi.mask = TVIF_STATE;                        \
        _ms_TVi.hItem = (hti);                            \
        _ms_TVi.stateMask = (_mask);                      \
        _ms_TVi.state = (data);                           \
        SNDMSG((hwnd), TVM_SETITEM, 0, (LPARAM)&_ms_TVi); \
    }
#define TreeView_SetUnicodeFormat(hwnd, fUnicode) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_SETUNICODEFORMAT, (WPARAM)(fUnicode), 0))
#define TreeView_GetUnicodeFormat(hwnd) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TVM_GETUNICODEFORMAT, 0, 0))

// ---- IP address ------------------------------------------------------------------

#define WC_IPADDRESSA "SysIPAddress32"
#define WC_IPADDRESSW u"SysIPAddress32"

#define IPM_CLEARADDRESS (WM_USER + 100)
#define IPM_SETADDRESS (WM_USER + 101)
// The address is written through lParam as a DWORD; the result is the number of fields that are
// not blank.
#define IPM_GETADDRESS (WM_USER + 102)
#define IPM_SETRANGE (WM_USER + 103)
#define IPM_SETFOCUS (WM_USER + 104)
#define IPM_ISBLANK (WM_USER + 105)

#define IPN_FIELDCHANGED (IPN_FIRST - 0)

typedef struct tagNMIPADDRESS {
    NMHDR hdr;
    // Counted from 0, so the leftmost field is 0 and the last one is 3.
    int iField;
    int iValue;
} NMIPADDRESS, *LPNMIPADDRESS;

// The lower limit is in the low byte and the upper one in the second: MAKEIPRANGE(10, 200) is
// 0xC80A.
#define MAKEIPRANGE(low, high) ((LPARAM)(WORD)(((BYTE)(high) << 8) + (BYTE)(low)))
// The first number goes into the highest byte, so 1, 2, 3, 4 give 0x01020304, in the order of the
// number and not of bytes in memory. The parts are added, so each has to be in 0..255, or it
// carries into its neighbour.
#define MAKEIPADDRESS(b1, b2, b3, b4) \
    ((LPARAM)(((DWORD)(b1) << 24) + ((DWORD)(b2) << 16) + ((DWORD)(b3) << 8) + ((DWORD)(b4))))
// Takes apart what MAKEIPADDRESS put together: 0x01020304 gives 1. The mask comes after the shift
// and so also removes bits above the address in a wider or sign-extended value.
#define FIRST_IPADDRESS(x) ((x >> 24) & 0xff)
#define SECOND_IPADDRESS(x) ((x >> 16) & 0xff)
#define THIRD_IPADDRESS(x) ((x >> 8) & 0xff)
#define FOURTH_IPADDRESS(x) (x & 0xff)

// ---- animation -------------------------------------------------------------------

#define ANIMATE_CLASSA "SysAnimate32"
#define ANIMATE_CLASSW u"SysAnimate32"

#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004
#define ACS_TIMER 0x0008

#define ACM_OPENA (WM_USER + 100)
#define ACM_OPENW (WM_USER + 103)
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)

// WM_COMMAND codes to the parent.
#define ACN_START 1
#define ACN_STOP 2

// The identifier goes in the menu argument, which is where CreateWindow expects it for a child
// window, so dwStyle has to include WS_CHILD. The INT_PTR cast widens it to pointer size first.
// The window starts with no size.
#define Animate_Create(hwndP, id, dwStyle, hInstance)                                              \
    CreateWindow(ANIMATE_CLASS, NULL, dwStyle, 0, 0, 0, 0, hwndP, (HMENU)(INT_PTR)(id), hInstance, \
                 NULL)
#define Animate_Open(hwnd, szName) \
    CommonControlResult_<BOOL>(SNDMSG(hwnd, ACM_OPEN, 0, (LPARAM)(LPTSTR)(szName)))
#define Animate_OpenEx(hwnd, hInst, szName) \
    CommonControlResult_<BOOL>(SNDMSG(hwnd, ACM_OPEN, (WPARAM)(hInst), (LPARAM)(LPTSTR)(szName)))
// The repetition count is in wParam, -1 meaning without end. The frames share lParam as 16-bit
// halves, and -1 as the last frame plays to the end of the clip.
#define Animate_Play(hwnd, from, to, rep) \
    CommonControlResult_<BOOL>(SNDMSG(hwnd, ACM_PLAY, (WPARAM)(rep), (LPARAM)MAKELONG(from, to)))
#define Animate_Stop(hwnd) CommonControlResult_<BOOL>(SNDMSG(hwnd, ACM_STOP, 0, 0))
#define Animate_IsPlaying(hwnd) CommonControlResult_<BOOL>(SNDMSG(hwnd, ACM_ISPLAYING, 0, 0))
#define Animate_Close(hwnd) Animate_Open(hwnd, NULL)
// Plays a range of a single frame once, which leaves that frame on show in Windows.
#define Animate_Seek(hwnd, frame) Animate_Play(hwnd, frame, frame, 1)

// ---- tooltip ---------------------------------------------------------------------

#define TOOLTIPS_CLASSA "tooltips_class32"
#define TOOLTIPS_CLASSW u"tooltips_class32"

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40
#define TTS_CLOSE 0x80

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_PARSELINKS 0x1000
// Set by the parent in its answer to TTN_GETDISPINFO; Windows then keeps the text and does not ask
// for it again.
#define TTF_DI_SETITEM 0x8000

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTI_NONE 0
#define TTI_INFO 1
#define TTI_WARNING 2
#define TTI_ERROR 3

typedef struct tagTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    // With TTF_IDISHWND this is the handle of the tool's window, otherwise a number of the
    // program's own. Together with hwnd it identifies the tool, so later messages about the tool
    // have to repeat both, and the flag as well.
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    // Can be a text, a resource number to be loaded from hinst, or LPSTR_TEXTCALLBACK, which makes
    // the tooltip ask with TTN_GETDISPINFO when the text is needed.
    LPSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
} TTTOOLINFOA, *PTOOLINFOA, *LPTTTOOLINFOA;

typedef struct tagTOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
} TTTOOLINFOW, *PTOOLINFOW, *LPTTTOOLINFOW;

#define TOOLINFOA TTTOOLINFOA
#define TOOLINFOW TTTOOLINFOW
#define LPTOOLINFOA LPTTTOOLINFOA
#define LPTOOLINFOW LPTTTOOLINFOW

// Older callers give a shorter record: up to lpszText (V1), to lParam (V2).
#define TTTOOLINFOA_V1_SIZE CCSIZEOF_STRUCT(TTTOOLINFOA, lpszText)
// Stops at lpszText, so neither lParam nor lpReserved may be touched in a record of this size.
// With 8-byte pointers and a 16-byte RECT the three sizes are 56, 64 and 72.
#define TTTOOLINFOW_V1_SIZE CCSIZEOF_STRUCT(TTTOOLINFOW, lpszText)
#define TTTOOLINFOA_V2_SIZE CCSIZEOF_STRUCT(TTTOOLINFOA, lParam)
#define TTTOOLINFOW_V2_SIZE CCSIZEOF_STRUCT(TTTOOLINFOW, lParam)
#define TTTOOLINFOA_V3_SIZE CCSIZEOF_STRUCT(TTTOOLINFOA, lpReserved)
#define TTTOOLINFOW_V3_SIZE CCSIZEOF_STRUCT(TTTOOLINFOW, lpReserved)

typedef struct tagNMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText;
    // For short answers, copied here by the parent: at most 79 characters and the terminator. A
    // longer text is given through lpszText and must outlive the handler that returns it.
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOA, *LPNMTTDISPINFOA;

typedef struct tagNMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOW, *LPNMTTDISPINFOW;

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
// The distance to the narrow number is not constant in this group: 46 here, 45 for TTM_GETTOOLINFO
// and 1 for TTM_SETTITLE. One width cannot be computed from the other.
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOA (WM_USER + 9)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_ENUMTOOLSA (WM_USER + 14)
#define TTM_ENUMTOOLSW (WM_USER + 58)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_SETTITLEA (WM_USER + 32)
#define TTM_SETTITLEW (WM_USER + 33)
#define TTM_POPUP (WM_USER + 34)

#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
// Another name for the same code, so a switch can list only one of the two.
#define TTN_NEEDTEXTW TTN_GETDISPINFOW

// ---- tab control -----------------------------------------------------------------

#define WC_TABCONTROLA "SysTabControl32"
#define WC_TABCONTROLW u"SysTabControl32"

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
// The bits differ from the tree view's: 0x0008 means lParam here but state in a TVITEM. A TVIF_
// value in a tab's mask would pick the wrong field.
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

// Has no handle, unlike a tree item: a tab is addressed by the index in the message's wParam.
// Indexes behind an inserted or deleted tab shift, so they should not be kept across such a
// change.
typedef struct tagTCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMA, *LPTCITEMA;

typedef struct tagTCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMW, *LPTCITEMW;

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)

#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the selection moves; in Windows a parent that answers TRUE keeps the current tab.
// TCN_SELCHANGE follows once the move is made.
#define TCN_SELCHANGING (TCN_FIRST - 2)

#define TabCtrl_GetItemCount(hwnd) CommonControlResult_<int>(SNDMSG((hwnd), TCM_GETITEMCOUNT, 0, 0))
#define TabCtrl_GetItem(hwnd, iItem, pitem) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TCM_GETITEM, (WPARAM)(int)(iItem), (LPARAM)(pitem)))
#define TabCtrl_SetItem(hwnd, iItem, pitem) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TCM_SETITEM, (WPARAM)(int)(iItem), (LPARAM)(pitem)))
// Answers the new tab's index, where 0 is a valid one; failure is -1.
#define TabCtrl_InsertItem(hwnd, iItem, pitem) \
    CommonControlResult_<int>(SNDMSG((hwnd), TCM_INSERTITEM, (WPARAM)(int)(iItem), (LPARAM)(pitem)))
#define TabCtrl_DeleteItem(hwnd, i) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TCM_DELETEITEM, (WPARAM)(int)(i), 0))
#define TabCtrl_DeleteAllItems(hwnd) \
    CommonControlResult_<BOOL>(SNDMSG((hwnd), TCM_DELETEALLITEMS, 0, 0))
#define TabCtrl_GetCurSel(hwnd) CommonControlResult_<int>(SNDMSG((hwnd), TCM_GETCURSEL, 0, 0))
// Answers the index selected before. In Windows this sends neither TCN_SELCHANGING nor
// TCN_SELCHANGE, so the caller updates the page shown for the tab itself.
#define TabCtrl_SetCurSel(hwnd, i) \
    CommonControlResult_<int>(SNDMSG((hwnd), TCM_SETCURSEL, (WPARAM)(i), 0))
#define TabCtrl_GetImageList(hwnd) \
    CommonControlResult_<HIMAGELIST>(SNDMSG((hwnd), TCM_GETIMAGELIST, 0, 0))
#define TabCtrl_SetImageList(hwnd, himl) \
    CommonControlResult_<HIMAGELIST>(    \
        SNDMSG((hwnd), TCM_SETIMAGELIST, 0, (LPARAM)(HIMAGELIST)(himl)))

// ---- the widths ------------------------------------------------------------------

#ifdef UNICODE
#define PROGRESS_CLASS PROGRESS_CLASSW
// UNICODE, as it stands when a file includes this header, picks the width for that file; the
// suffixed names exist either way. Both branches list the same names, and a new pair has to go
// into both, or code using it compiles in one setting only.
#define TRACKBAR_CLASS TRACKBAR_CLASSW
#define UPDOWN_CLASS UPDOWN_CLASSW
#define WC_TREEVIEW WC_TREEVIEWW
#define WC_IPADDRESS WC_IPADDRESSW
#define ANIMATE_CLASS ANIMATE_CLASSW
#define TOOLTIPS_CLASS TOOLTIPS_CLASSW
#define WC_TABCONTROL WC_TABCONTROLW
#define ImageList_LoadImage ImageList_LoadImageW
#define TVITEM TVITEMW
#define LPTVITEM LPTVITEMW
#define TVITEMEX TVITEMEXW
#define LPTVITEMEX LPTVITEMEXW
#define TVINSERTSTRUCT TVINSERTSTRUCTW
#define LPTVINSERTSTRUCT LPTVINSERTSTRUCTW
#define NMTREEVIEW NMTREEVIEWW
#define LPNMTREEVIEW LPNMTREEVIEWW
#define NMTVDISPINFO NMTVDISPINFOW
#define LPNMTVDISPINFO LPNMTVDISPINFOW
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_GETDISPINFO TVN_GETDISPINFOW
#define TVN_SETDISPINFO TVN_SETDISPINFOW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW
#define TVN_BEGINDRAG TVN_BEGINDRAGW
#define TVN_DELETEITEM TVN_DELETEITEMW
#define ACM_OPEN ACM_OPENW
#define TTTOOLINFO TTTOOLINFOW
#define TOOLINFO TOOLINFOW
#define LPTOOLINFO LPTOOLINFOW
#define PTOOLINFO PTOOLINFOW
#define TTTOOLINFO_V1_SIZE TTTOOLINFOW_V1_SIZE
#define TTTOOLINFO_V2_SIZE TTTOOLINFOW_V2_SIZE
#define TTTOOLINFO_V3_SIZE TTTOOLINFOW_V3_SIZE
#define NMTTDISPINFO NMTTDISPINFOW
#define LPNMTTDISPINFO LPNMTTDISPINFOW
#define TTM_ADDTOOL TTM_ADDTOOLW
#define TTM_DELTOOL TTM_DELTOOLW
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTW
#define TTM_GETTOOLINFO TTM_GETTOOLINFOW
#define TTM_SETTOOLINFO TTM_SETTOOLINFOW
#define TTM_GETTEXT TTM_GETTEXTW
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTW
#define TTM_ENUMTOOLS TTM_ENUMTOOLSW
#define TTM_SETTITLE TTM_SETTITLEW
#define TTN_GETDISPINFO TTN_GETDISPINFOW
#define TTN_NEEDTEXT TTN_NEEDTEXTW
#define TCITEM TCITEMW
#define LPTCITEM LPTCITEMW
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW
#else
#define PROGRESS_CLASS PROGRESS_CLASSA
#define TRACKBAR_CLASS TRACKBAR_CLASSA
#define UPDOWN_CLASS UPDOWN_CLASSA
#define WC_TREEVIEW WC_TREEVIEWA
#define WC_IPADDRESS WC_IPADDRESSA
#define ANIMATE_CLASS ANIMATE_CLASSA
#define TOOLTIPS_CLASS TOOLTIPS_CLASSA
#define WC_TABCONTROL WC_TABCONTROLA
#define ImageList_LoadImage ImageList_LoadImageA
#define TVITEM TVITEMA
#define LPTVITEM LPTVITEMA
#define TVITEMEX TVITEMEXA
#define LPTVITEMEX LPTVITEMEXA
#define TVINSERTSTRUCT TVINSERTSTRUCTA
#define LPTVINSERTSTRUCT LPTVINSERTSTRUCTA
#define NMTREEVIEW NMTREEVIEWA
#define LPNMTREEVIEW LPNMTREEVIEWA
#define NMTVDISPINFO NMTVDISPINFOA
#define LPNMTVDISPINFO LPNMTVDISPINFOA
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEM TVM_SETITEMA
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_GETDISPINFO TVN_GETDISPINFOA
#define TVN_SETDISPINFO TVN_SETDISPINFOA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_BEGINDRAG TVN_BEGINDRAGA
#define TVN_DELETEITEM TVN_DELETEITEMA
#define ACM_OPEN ACM_OPENA
#define TTTOOLINFO TTTOOLINFOA
#define TOOLINFO TOOLINFOA
#define LPTOOLINFO LPTOOLINFOA
#define PTOOLINFO PTOOLINFOA
#define TTTOOLINFO_V1_SIZE TTTOOLINFOA_V1_SIZE
#define TTTOOLINFO_V2_SIZE TTTOOLINFOA_V2_SIZE
#define TTTOOLINFO_V3_SIZE TTTOOLINFOA_V3_SIZE
#define NMTTDISPINFO NMTTDISPINFOA
#define LPNMTTDISPINFO LPNMTTDISPINFOA
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_GETTOOLINFO TTM_GETTOOLINFOA
#define TTM_SETTOOLINFO TTM_SETTOOLINFOA
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA
#define TTM_ENUMTOOLS TTM_ENUMTOOLSA
#define TTM_SETTITLE TTM_SETTITLEA
#define TTN_GETDISPINFO TTN_GETDISPINFOA
#define TTN_NEEDTEXT TTN_NEEDTEXTA
#define TCITEM TCITEMA
#define LPTCITEM LPTCITEMA
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA
#endif
// Older spellings that serve both widths, since they expand in two steps: TV_ITEM to TVITEM, and
// that to TVITEMW or TVITEMA.
#define TV_ITEM TVITEM
#define TV_INSERTSTRUCT TVINSERTSTRUCT
#define LPTV_INSERTSTRUCT LPTVINSERTSTRUCT
#define NM_TREEVIEW NMTREEVIEW
#define TV_DISPINFO NMTVDISPINFO
#define TC_ITEM TCITEM
// A record type in spite of the NM_ prefix it shares with notification codes, as is NM_TREEVIEW.
// It carries no text, so there is only one width of it.
#define NM_UPDOWN NMUPDOWN
