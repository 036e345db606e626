// The common controls as framework objects (afxcmn.h): image lists, progress
// bars, sliders, spin buttons, tree views, IP addresses, animations, tooltips,
// rich edits and tabs, over the layer's controls (commctrl.h, richedit.h). Each
// control is made with Create (style, rectangle, parent, id) or joins a dialog's
// control with SubclassDlgItem.
#pragma once

#include "commctrl.h"
#include "richedit.h"
#include "framework/AfxDef.h"
#include "framework/Gdi.h"
#include "framework/String.h"
#include "framework/Types.h"
#include "framework/Wnd.h"

// ---- image lists ---------------------------------------------------------------------

// An image list; handle maps work as those of the drawing classes (per thread,
// temporary objects until DeleteTempMap).
class AFX_API CImageList : public CObject {
    // Run-time creation through the class information makes the object with no arguments, so the
    // default constructor has to stay; a list is given afterwards with Create or Attach.
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    // Destroys the list it holds.
    ~CImageList() override;

    // Null while the object holds no list. The object owns what is stored here, so a list that
    // must outlive it has to be taken out with Detach first.
    HIMAGELIST m_hImageList = nullptr;
    // This and GetSafeHandle both read the member directly, so a caller whose CImageList pointer
    // may be null tests the pointer before using either.
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
    static CImageList* PASCAL FromHandlePermanent(HIMAGELIST hImageList);
    static void PASCAL DeleteTempMap();
    // The first Create passes on the result of ImageList_Create without looking at it, so a null
    // handle can arrive here, and what Attach answers is what that Create reports.
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();

    // Refuses with FALSE when a list is already held, leaving that list as it is; otherwise its
    // handle would be overwritten and lost. Use DeleteImageList or Detach first to reuse the
    // object.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
        return m_hImageList ? FALSE : Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
    }
    // From a bitmap of the resource module, cut into images cx wide.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL DeleteImageList();

    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    // Index -1 tells ImageList_ReplaceIcon to append instead of replace. The answer is the new
    // image's index, or -1 on failure.
    int Add(HICON hIcon) { return ::ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
    // The images after nImage move down by one, so indexes kept elsewhere (in tree items, for
    // example) go stale. An index of -1 removes all images.
    BOOL Remove(int nImage) { return ::ImageList_Remove(m_hImageList, nImage); }
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    int Replace(int nImage, HICON hIcon) {
        return ::ImageList_ReplaceIcon(m_hImageList, nImage, hIcon);
    }
    // Makes a new icon from the image; it belongs to the caller, who frees it with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ::ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
        return ::ImageList_Draw(m_hImageList, nImage, CDC::SafeHdcOf(pDC), pt.x, pt.y, nStyle);
    }
    COLORREF SetBkColor(COLORREF cr) { return ::ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
    // nOverlay is a one-based slot, not an image index. To show image 5 as an overlay, give it
    // slot 1 here, then draw with INDEXTOOVERLAYMASK(1) added to nStyle.
    BOOL SetOverlayImage(int nImage, int nOverlay) {
        return ::ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay);
    }
};

// ---- bars and buttons ---------------------------------------------------------------

class AFX_API CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    // The inline methods below only send messages to m_hWnd, so the object needs its window, from
    // here or from SubclassDlgItem, before they have any effect.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Both limits travel in one LPARAM, lower in the low word and upper in the high word: 0 to 100
    // becomes 0x00640000. Limits that do not fit 16 bits need SetRange32, which gives each its own
    // parameter.
    void SetRange(short nLower, short nUpper) {
        ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
    }
    void SetRange32(int nLower, int nUpper) {
        ::SendMessage(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
    }
    void GetRange(int& nLower, int& nUpper) const {
        // Zeroed so that the caller gets 0 and 0 if the control does not fill the structure. The
        // FALSE in the message only picks which limit is returned as the result; that result is
        // not used, since the structure carries both.
        PBRANGE range{0, 0};
        ::SendMessage(m_hWnd, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        nLower = range.iLow;
        nUpper = range.iHigh;
    }
    int GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0)); }
    // Each answers the position before.
    int SetPos(int nPos) {
        return static_cast<int>(::SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nPos), 0));
    }
    int OffsetPos(int nPos) {
        return static_cast<int>(::SendMessage(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(nPos), 0));
    }
    // Sets the increment that StepIt uses and answers the one before; a control that was never
    // told uses 10.
    int SetStep(int nStep) {
        return static_cast<int>(::SendMessage(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(nStep), 0));
    }
    int GetStep() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETSTEP, 0, 0)); }
    // Moves by the step set with SetStep and answers the position before. Unlike a position set
    // past the end, a step past the upper limit starts the bar again from the beginning.
    int StepIt() { return static_cast<int>(::SendMessage(m_hWnd, PBM_STEPIT, 0, 0)); }
    COLORREF SetBarColor(COLORREF clrBar) {
        return static_cast<COLORREF>(
            ::SendMessage(m_hWnd, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(clrBar)));
    }
    COLORREF GetBarColor() const {
        return static_cast<COLORREF>(::SendMessage(m_hWnd, PBM_GETBARCOLOR, 0, 0));
    }
    COLORREF SetBkColor(COLORREF clrNew) {
        return static_cast<COLORREF>(
            ::SendMessage(m_hWnd, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(clrNew)));
    }
    // Works only on a bar with the PBS_MARQUEE style. nInterval is the time in milliseconds
    // between animation updates; 0 leaves the choice to the control.
    BOOL SetMarquee(BOOL fMarqueeMode, int nInterval) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, PBM_SETMARQUEE, static_cast<WPARAM>(fMarqueeMode), nInterval));
    }
    // Takes one of the PBST_ values (normal, error, paused) and answers the state before.
    int SetState(int iState) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, PBM_SETSTATE, static_cast<WPARAM>(iState), 0));
    }
    int GetState() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETSTATE, 0, 0)); }
};

// A slider whose methods all go through the private Send, which narrows the answer to int.
// Positions, limits and sizes are plain numbers, so nothing is lost by that.
class AFX_API CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetPos() const { return Send(TBM_GETPOS); }
    // TRUE makes the control redraw the thumb at the new position; without it the value would
    // change but the picture would not.
    void SetPos(int nPos) { Send(TBM_SETPOS, TRUE, nPos); }
    // Packs both limits into 16-bit words, so it suits small ranges only. For larger limits call
    // SetRangeMin and SetRangeMax, which pass a whole int each.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) {
        Send(TBM_SETRANGE, static_cast<WPARAM>(bRedraw), MAKELPARAM(nMin, nMax));
    }
    void GetRange(int& nMin, int& nMax) const {
        nMin = GetRangeMin();
        nMax = GetRangeMax();
    }
    // With bRedraw left FALSE the control is not repainted, so both limits can be changed and only
    // the last call asked to redraw.
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE) {
        Send(TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
    }
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE) {
        Send(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
    }
    int GetRangeMin() const { return Send(TBM_GETRANGEMIN); }
    int GetRangeMax() const { return Send(TBM_GETRANGEMAX); }
    // Has an effect only with the TBS_AUTOTICKS style. With a range of 0 to 100, a frequency of 10
    // puts a tick at every tenth position.
    void SetTicFreq(int nFreq) { Send(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
    BOOL SetTic(int nTic) { return Send(TBM_SETTIC, 0, nTic); }
    void ClearTics(BOOL bRedraw = FALSE) { Send(TBM_CLEARTICS, static_cast<WPARAM>(bRedraw)); }
    // The distance moved by Page Up, Page Down or a click in the channel; the line size below is
    // that of the arrow keys. Both setters answer the size before.
    int SetPageSize(int nSize) { return Send(TBM_SETPAGESIZE, 0, nSize); }
    int GetPageSize() const { return Send(TBM_GETPAGESIZE); }
    int SetLineSize(int nSize) { return Send(TBM_SETLINESIZE, 0, nSize); }
    int GetLineSize() const { return Send(TBM_GETLINESIZE); }

private:
    // Const because only the window handle is read, so getters and setters can share it. Do not
    // use it for a message that answers a handle or pointer: the cast to int would cut it on a
    // 64-bit build.
    int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return static_cast<int>(::SendMessage(m_hWnd, message, wParam, lParam));
    }
};

// A spin button with two families of calls: the plain ones carry 16-bit values packed into words,
// those ending in 32 carry whole ints. Use the 32 family throughout when the range does not fit a
// short.
class AFX_API CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The order is the reverse of the progress bar's: the upper limit goes in the low word. 0 to
    // 100 is sent as 0x00000064. An upper limit below the lower one is allowed and turns the
    // direction of the arrows round.
    void SetRange(short nLower, short nUpper) {
        ::SendMessage(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
    }
    void SetRange32(int nLower, int nUpper) {
        ::SendMessage(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
    }
    // The packed form, with the upper limit in the low word and the lower in the high word; the
    // overload below takes it apart.
    DWORD GetRange() const { return static_cast<DWORD>(::SendMessage(m_hWnd, UDM_GETRANGE, 0, 0)); }
    void GetRange(int& lower, int& upper) const {
        DWORD range = GetRange();
        // The cast to short restores the sign. A lower limit of -5 comes back as the word 0xFFFB,
        // which would read as 65531 without it.
        lower = static_cast<short>(HIWORD(range));
        upper = static_cast<short>(LOWORD(range));
    }
    // The control writes straight through the two addresses, so the results need no unpacking.
    void GetRange32(int& lower, int& upper) const {
        ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                      reinterpret_cast<LPARAM>(&upper));
    }
    // The position before.
    int SetPos(int nPos) {
        // Only the low word holds the old position, and the cast to short keeps negative ones:
        // 0xFFFF becomes -1. nPos is cut to 16 bits on the way in as well.
        return static_cast<short>(
            LOWORD(::SendMessage(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(nPos, 0))));
    }
    // The position in the low word; a non-zero high word tells an error.
    int GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, UDM_GETPOS, 0, 0)); }
    int SetPos32(int nPos) {
        return static_cast<int>(::SendMessage(m_hWnd, UDM_SETPOS32, 0, nPos));
    }
    // Pass lpbError to tell a real 0 from a failed read, such as buddy text that is not a number;
    // it is set non-zero on error. With null, errors go unreported.
    int GetPos32(LPBOOL lpbError = nullptr) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError)));
    }
    // Answers the buddy before. It comes from FromHandle and so may be a temporary object: use it
    // at once and do not keep the pointer.
    CWnd* SetBuddy(CWnd* pWndBuddy) {
        return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(
            m_hWnd, UDM_SETBUDDY,
            reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->GetSafeHwnd() : nullptr), 0)));
    }
    CWnd* GetBuddy() const {
        return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0)));
    }
    // The base is 10 or 16; the answer is the base before, or 0 if nBase was not accepted.
    int SetBase(int nBase) {
        return static_cast<int>(::SendMessage(m_hWnd, UDM_SETBASE, static_cast<WPARAM>(nBase), 0));
    }
    UINT GetBase() const { return static_cast<UINT>(::SendMessage(m_hWnd, UDM_GETBASE, 0, 0)); }
    // nAccel is the number of entries in pAccel, which are to be in ascending order of their nSec
    // times.
    BOOL SetAccel(int nAccel, UDACCEL* pAccel) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, UDM_SETACCEL, static_cast<WPARAM>(nAccel),
                                               reinterpret_cast<LPARAM>(pAccel)));
    }
};

// ---- tree view --------------------------------------------------------------------------

class AFX_API CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The caller fills in the parent, the position and the item with its mask. Null means nothing
    // was inserted.
    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
        return reinterpret_cast<HTREEITEM>(
            ::SendMessage(m_hWnd, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
    }
    // nMask says which of the other arguments count; one whose TVIF_ flag is absent is ignored,
    // whatever its value. The two shorter overloads below rest on this.
    HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                         UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST) {
        // With TVIF_TEXT alone the zeros are placeholders that the control does not read, so no
        // image or state is set.
        return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
    }
    // Argument types choose between this and the overload above: two ints after the text are
    // images, an HTREEITEM is the parent.
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage,
                         HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST) {
        // The image flags are needed here, because without them the two indexes would be ignored.
        return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage,
                          nSelectedImage, 0, 0, 0, hParent, hInsertAfter);
    }
    // Takes the item's whole subtree with it, so handles to the item and its descendants must not
    // be used afterwards.
    BOOL DeleteItem(HTREEITEM hItem) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem)));
    }
    // TVI_ROOT stands for the invisible parent of the top items, so deleting it empties the tree.
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }

    // The navigation methods below are this one message with different TVGN_ codes, and null means
    // there is no such item. To visit children, start with GetChildItem and follow
    // GetNextSiblingItem until null; when deleting on the way, fetch the next sibling first.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
        return reinterpret_cast<HTREEITEM>(
            ::SendMessage(m_hWnd, TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    // The root, the selection and the first visible item belong to the control rather than to a
    // given item, so those calls pass null.
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const {
        return GetNextItem(hItem, TVGN_PREVIOUS);
    }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // nCode decides what selecting means: TVGN_CARET moves the selection, TVGN_DROPHILITE marks a
    // drop target, TVGN_FIRSTVISIBLE scrolls the item to the top.
    BOOL Select(HTREEITEM hItem, UINT nCode) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_SELECTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    // Can answer FALSE for a valid item, since the parent may refuse the change when it gets
    // TVN_SELCHANGING.
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    BOOL ItemHasChildren(HTREEITEM hItem) const;

    // Set hItem and mask before the call. For TVIF_TEXT, pszText and cchTextMax must also describe
    // a buffer the control can write to.
    BOOL GetItem(TVITEM* pItem) const {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    // Changes only the fields named in the structure's mask; the others keep their values in the
    // tree.
    BOOL SetItem(TVITEM* pItem) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    // The control stores the value without interpreting it. If it is a pointer, the program frees
    // the object, for instance when told of TVN_DELETEITEM.
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    // The state image sits in bits 12 to 15: with TVIS_STATEIMAGEMASK an answer of 0x2000 means
    // state image 2.
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const {
        return static_cast<UINT>(
            ::SendMessage(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
    }
    // Only bits set in nStateMask change. State TVIS_BOLD with mask TVIS_BOLD turns bold on; state
    // 0 with the same mask turns it off.
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);

    // The list used before (a temporary object unless attached), or null.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    // The tree only refers to its image list and does not destroy it, so a CImageList given to
    // SetImageList has to live as long as the tree uses it. The type is TVSIL_NORMAL or
    // TVSIL_STATE.
    CImageList* GetImageList(int nImageListType) const;
    BOOL Expand(HTREEITEM hItem, UINT nCode) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    UINT GetCount() const { return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETCOUNT, 0, 0)); }
    // The number of items that fit wholly in the window, which may exceed GetCount in a short
    // tree.
    UINT GetVisibleCount() const {
        return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETVISIBLECOUNT, 0, 0));
    }
    // Expands parents and scrolls as needed. FALSE is not a failure: the control answers non-zero
    // only if it scrolled without expanding anything.
    BOOL EnsureVisible(HTREEITEM hItem) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem)));
    }
    // Sorts the direct children by text; deeper levels keep their order and need a call each.
    BOOL SortChildren(HTREEITEM hItem) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(hItem)));
    }
    // The structure gives the parent, the compare function and a value handed on to it. That
    // function receives the two items' data values, not their handles, so SetItemData must have
    // stored enough to compare by.
    BOOL SortChildrenCB(LPTVSORTCB pSort) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(pSort)));
    }
    COLORREF SetBkColor(COLORREF clr) {
        return static_cast<COLORREF>(
            ::SendMessage(m_hWnd, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(clr)));
    }
    COLORREF SetTextColor(COLORREF clr) {
        return static_cast<COLORREF>(
            ::SendMessage(m_hWnd, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(clr)));
    }
};

// ---- IP address -------------------------------------------------------------------------

class AFX_API CIPAddressCtrl : public CWnd {
    DECLARE_DYNAMIC(CIPAddressCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL IsBlank() const { return static_cast<BOOL>(::SendMessage(m_hWnd, IPM_ISBLANK, 0, 0)); }
    void ClearAddress() { ::SendMessage(m_hWnd, IPM_CLEARADDRESS, 0, 0); }
    // The number of fields that are not blank.
    int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const;
    // Field 0 ends up in the highest byte: fields 1, 2, 3, 4 give 0x01020304. A blank field counts
    // as 0 in the value, so only the returned count tells blank from zero.
    int GetAddress(DWORD& dwAddress) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&dwAddress)));
    }
    void SetAddress(DWORD dwAddress) {
        ::SendMessage(m_hWnd, IPM_SETADDRESS, 0, static_cast<LPARAM>(dwAddress));
    }
    void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3) {
        SetAddress(static_cast<DWORD>(MAKEIPADDRESS(nField0, nField1, nField2, nField3)));
    }
    // Fields are numbered 0 to 3 from the left; a larger number moves to the first blank field, or
    // to the first field if none is blank.
    void SetFieldFocus(WORD nField) { ::SendMessage(m_hWnd, IPM_SETFOCUS, nField, 0); }
    // The limits share one word, upper in the high byte: 10 to 20 is sent as 0x140A.
    void SetFieldRange(int nField, BYTE nLower, BYTE nUpper) {
        ::SendMessage(m_hWnd, IPM_SETRANGE, static_cast<WPARAM>(nField),
                      MAKEIPRANGE(nLower, nUpper));
    }
};

// ---- animation --------------------------------------------------------------------------

class AFX_API CAnimateCtrl : public CWnd {
    DECLARE_DYNAMIC(CAnimateCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL Open(LPCTSTR lpszFileName) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, ACM_OPEN, 0, reinterpret_cast<LPARAM>(lpszFileName)));
    }
    // A clip of the resource module.
    BOOL Open(UINT nID);
    // The frames are packed as 16-bit words. An nTo of -1 becomes 0xFFFF, which stands for the
    // last frame, and an nRep of -1 repeats until Stop.
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, ACM_PLAY, nRep, MAKELONG(nFrom, nTo)));
    }
    BOOL Stop() { return static_cast<BOOL>(::SendMessage(m_hWnd, ACM_STOP, 0, 0)); }
    // ACM_OPEN with a null name unloads the clip. The cast names the string overload, not the one
    // taking a resource id.
    BOOL Close() { return Open(static_cast<LPCTSTR>(nullptr)); }
    BOOL IsPlaying() const { return static_cast<BOOL>(::SendMessage(m_hWnd, ACM_ISPLAYING, 0, 0)); }
};

// ---- tooltip ----------------------------------------------------------------------------

class AFX_API CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    // A popup owned by pParentWnd.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // nIDTool 0: the tool is the window pWnd itself (TTF_IDISHWND, its parent is
    // told); otherwise an area lpRectTool (default: pWnd's client area) of pWnd.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    // A tool is known by its window and id together, so pass the same pair that was given to
    // AddTool; the same holds for both UpdateTipText overloads.
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void Activate(BOOL bActivate) {
        ::SendMessage(m_hWnd, TTM_ACTIVATE, static_cast<WPARAM>(bActivate), 0);
    }
    // Setting a width also lets the tip break into several lines; -1 removes the limit. Answers
    // the width before.
    int SetMaxTipWidth(int iWidth) {
        return static_cast<int>(::SendMessage(m_hWnd, TTM_SETMAXTIPWIDTH, 0, iWidth));
    }
    int GetMaxTipWidth() const {
        return static_cast<int>(::SendMessage(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0));
    }
    // Tools without TTF_SUBCLASS do not see the mouse by themselves, so their window's mouse
    // messages have to be passed on here, usually before they are dispatched.
    void RelayEvent(LPMSG lpMsg) {
        ::SendMessage(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
    }
    int GetToolCount() const {
        return static_cast<int>(::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
    }
    void Pop() { ::SendMessage(m_hWnd, TTM_POP, 0, 0); }

private:
    // The window and id here are the pair that identifies a tool in the public methods, so the
    // reading of nIDTool 0 has to stay the same for adding, updating and deleting.
    void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// ---- rich edit ---------------------------------------------------------------------------

class AFX_API CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The control calls the callback in es again and again until it supplies no more bytes. es is
    // not const because the control leaves an error code in dwError; check it, as the answer is
    // only the number of characters read.
    long StreamIn(int nFormat, EDITSTREAM& es) {
        return static_cast<long>(::SendMessage(m_hWnd, EM_STREAMIN, static_cast<WPARAM>(nFormat),
                                               reinterpret_cast<LPARAM>(&es)));
    }
    // The reverse of StreamIn: the callback receives the text in pieces. SFF_SELECTION added to
    // nFormat writes the selection only.
    long StreamOut(int nFormat, EDITSTREAM& es) {
        return static_cast<long>(::SendMessage(m_hWnd, EM_STREAMOUT, static_cast<WPARAM>(nFormat),
                                               reinterpret_cast<LPARAM>(&es)));
    }
    // The colour before.
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
        // With bSysColor non-zero the system's window colour is used and cr is ignored.
        return static_cast<COLORREF>(::SendMessage(
            m_hWnd, EM_SETBKGNDCOLOR, static_cast<WPARAM>(bSysColor), static_cast<LPARAM>(cr)));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly), 0));
    }
    // 0 restores the control's default limit; it does not mean unlimited.
    void LimitText(long nChars = 0) { ::SendMessage(m_hWnd, EM_EXLIMITTEXT, 0, nChars); }
    // The mask before.
    DWORD SetEventMask(DWORD dwEventMask) {
        return static_cast<DWORD>(
            ::SendMessage(m_hWnd, EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask)));
    }
    // Read this first when adding a notification, as SetEventMask replaces the whole mask:
    // SetEventMask(GetEventMask() | ENM_CHANGE) keeps the others.
    DWORD GetEventMask() const {
        return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETEVENTMASK, 0, 0));
    }
    void SetSel(long nStartChar, long nEndChar) {
        // The casts are needed because long can be wider than LONG on some platforms, and braces
        // do not allow a narrowing conversion. 0 and -1 select everything.
        CHARRANGE range{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
        ::SendMessage(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    }
    void GetSel(long& nStartChar, long& nEndChar) const {
        CHARRANGE range{0, 0};
        ::SendMessage(m_hWnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        nStartChar = range.cpMin;
        nEndChar = range.cpMax;
    }
    // With nothing selected the text is inserted at the caret. The default FALSE means the change
    // cannot be undone.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
        ::SendMessage(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo),
                      reinterpret_cast<LPARAM>(lpszNewText));
    }
    int GetLineCount() const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0));
    }
    long GetTextLength() const {
        return static_cast<long>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
    }
};

// ---- tabs --------------------------------------------------------------------------------

class AFX_API CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // pTabCtrlItem's mask says which fields count. Answers the new tab's index, or -1 on failure.
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem) {
        return static_cast<LONG>(::SendMessage(m_hWnd, TCM_INSERTITEM, static_cast<WPARAM>(nItem),
                                               reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    LONG InsertItem(int nItem, LPCTSTR lpszItem);
    // Set the mask first, and for TCIF_TEXT also a buffer and its size in pszText and cchTextMax.
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const {
        return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_GETITEM, static_cast<WPARAM>(nItem),
                                               reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_SETITEM, static_cast<WPARAM>(nItem),
                                               reinterpret_cast<LPARAM>(pTabCtrlItem)));
    }
    int GetItemCount() const {
        return static_cast<int>(::SendMessage(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
    }
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, TCM_GETCURSEL, 0, 0)); }
    // Answers the tab selected before, or -1. The control sends no TCN_SELCHANGING or
    // TCN_SELCHANGE for this call, so the caller has to switch the displayed page itself.
    int SetCurSel(int nItem) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(nItem), 0));
    }
    // Later tabs move down by one, so delete several from the highest index to the lowest.
    BOOL DeleteItem(int nItem) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TCM_DELETEITEM, static_cast<WPARAM>(nItem), 0));
    }
    BOOL DeleteAllItems() {
        return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_DELETEALLITEMS, 0, 0));
    }
};
