// The user controls as framework objects: CStatic, CButton, CEdit, CComboBox,
// CListBox and CScrollBar over the layer's controls (win32/controls.h). Each is
// made with Create (style, rectangle, parent, id) or joins a dialog's control with
// SubclassDlgItem.
//
// Owner-drawn controls: the parent's WM_DRAWITEM and WM_MEASUREITEM go to
// AfxDrawControlItem and AfxMeasureControlItem (CWnd's default handlers call them),
// which hand them to the control's object (DrawItem, MeasureItem).
//
// Where this differs from the framework on Windows:
// - In the narrow build a control made by Create speaks ANSI with its object (its
//   class's ANSI procedure sits behind the object), as controls made by the ANSI
//   functions do on Windows.
#pragma once

#include "framework/AfxDef.h"
#include "framework/String.h"
#include "framework/Types.h"
#include "framework/Wnd.h"

// Wraps the standard window controls as objects whose inline methods mainly send a control message
// to m_hWnd and cast the answer back. The classes declare no data of their own: text, selection
// and check state live in the control, so the object needs a live window, from Create or by
// joining an existing control, before its methods mean anything. Owner drawing runs the other way,
// from the parent's message through AfxDrawControlItem or AfxMeasureControlItem to the virtual
// DrawItem or MeasureItem. AfxNewControlObjectFor picks the class for a window that has no object
// yet.
class AFX_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // Labels that share the default id 0xffff cannot be told apart by GetDlgItem; give a static
    // its own id when code must find it later.
    virtual BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID = 0xffff);
    // STM_SETICON carries the icon itself in wParam, unlike the image messages, which carry a type
    // there. The answer is the icon shown before, null when there was none.
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(
            ::SendMessage(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
    }
    HICON GetIcon() const {
        return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0));
    }
    // The answer is the bitmap that was replaced; keep it if the program still has to delete it.
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    // SS_OWNERDRAW: the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
};

class AFX_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    // The id has no default here because the parent learns which button was clicked from the id in
    // WM_COMMAND.
    virtual BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID);
    // 0 is unchecked, 1 checked and 2 indeterminate (three-state buttons), so the answer is not a
    // plain yes or no.
    int GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
    // BM_SETCHECK acts on this button alone: checking a radio button from code does not clear the
    // others of its group.
    void SetCheck(int nCheck) {
        ::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
    }
    // A mix of bits, to be tested with a mask: a checked button that is pressed and has the focus
    // answers 1 + 4 + 8 = 13, which is not equal to BST_CHECKED.
    UINT GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
    // Changes the pressed look only; the check state is SetCheck's.
    void SetState(BOOL bHighlight) {
        ::SendMessage(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(bHighlight), 0);
    }
    UINT GetButtonStyle() const {
        // The low word holds the BS_ styles and the high word the WS_ ones: 0x50000003 (WS_CHILD,
        // WS_VISIBLE, BS_AUTOCHECKBOX) gives 3. Flags such as BS_LEFTTEXT remain in the answer
        // beside the button's type.
        return static_cast<UINT>(::GetWindowLong(m_hWnd, GWL_STYLE)) & 0xFFFF;
    }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) {
        ::SendMessage(m_hWnd, BM_SETSTYLE, nStyle, static_cast<LPARAM>(bRedraw));
    }
    // A button has no counterpart of STM_SETICON: the image type goes in wParam and the handle in
    // lParam, as for bitmaps.
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(
            ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
    }
    HICON GetIcon() const {
        return reinterpret_cast<HICON>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0));
    }
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    // BS_OWNERDRAW: the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
};

class AFX_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // 0 asks for the control's largest limit, not for an empty field. The limit holds back typing;
    // text already there or set by the program is not cut.
    void LimitText(int nChars = 0) {
        ::SendMessage(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
    void SetLimitText(UINT nMax) { ::SendMessage(m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
    UINT GetLimitText() const {
        return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0));
    }
    // The start in the low word, the end in the high word.
    DWORD GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
    // Gives the positions in full, where the packed form has only 16 bits for each and cannot
    // express one above 65535.
    void GetSel(int& nStartChar, int& nEndChar) const {
        // Zeroed first so that both results are defined even if the window does not fill them in.
        DWORD start = 0, end = 0;
        ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                      reinterpret_cast<LPARAM>(&end));
        nStartChar = static_cast<int>(start);
        nEndChar = static_cast<int>(end);
    }
    // The first argument's type picks the overload: a DWORD followed by a BOOL comes here, but an
    // int followed by a BOOL is taken as a start and an end.
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
        // The casts to short keep the sign: 0xFFFF0000 becomes start 0 and end -1, which selects
        // everything, where a plain HIWORD would give 65535. Positions above 32767 turn negative,
        // so pass those as two ints.
        SetSel(static_cast<int>(static_cast<short>(LOWORD(dwSelection))),
               static_cast<int>(static_cast<short>(HIWORD(dwSelection))), bNoScroll);
    }
    // An end of -1 means the end of the text, so 0 and -1 select all; a start of -1 removes the
    // selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE) {
        ::SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar),
                      static_cast<LPARAM>(nEndChar));
        // EM_SETSEL does not scroll, so the caret is brought into view by a second message, sent
        // once the selection is in place.
        if (!bNoScroll) ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
    }
    // With nothing selected the text goes in at the caret. Undo cannot take the change back unless
    // bCanUndo is TRUE.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
        ::SendMessage(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo),
                      reinterpret_cast<LPARAM>(lpszNewText));
    }
    // At least 1, even when the control is empty.
    int GetLineCount() const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0));
    }
    // The position of the line's first character; -1 as the line means the one with the caret, and
    // -1 as the answer means there is no such line.
    int LineIndex(int nLine = -1) const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(nLine), 0));
    }
    int LineLength(int nLine = -1) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, EM_LINELENGTH, static_cast<WPARAM>(nLine), 0));
    }
    int LineFromChar(int nIndex = -1) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex), 0));
    }
    // The message wants characters in wParam and lines in lParam, the reverse of this method's
    // arguments.
    void LineScroll(int nLines, int nChars = 0) {
        ::SendMessage(m_hWnd, EM_LINESCROLL, static_cast<WPARAM>(nChars),
                      static_cast<LPARAM>(nLines));
    }
    // For a single-line control the answer is the first visible character instead of a line.
    int GetFirstVisibleLine() const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly), 0));
    }
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)); }
    // Typing sets the flag; a program clears it with FALSE, for instance after saving, to detect
    // later edits.
    void SetModify(BOOL bModified = TRUE) {
        ::SendMessage(m_hWnd, EM_SETMODIFY, static_cast<WPARAM>(bModified), 0);
    }
    // 0 takes the mask away and shows the text itself.
    void SetPasswordChar(TCHAR ch) {
        ::SendMessage(m_hWnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch), 0);
    }
    BOOL CanUndo() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0)); }
    // The line's characters (no terminator is added); lpszBuffer's first word holds
    // its size on the way in. The number of characters copied.
    int GetLine(int nIndex, LPTSTR lpszBuffer) const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINE, static_cast<WPARAM>(nIndex),
                                              reinterpret_cast<LPARAM>(lpszBuffer)));
    }
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
};

// A list of items addressed by zero-based index. Failures come back as LB_ERR (-1), so check for a
// negative answer before using one as an index; indexes shift as items are inserted or deleted.
class AFX_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const { return Send(LB_GETCOUNT); }
    int GetCurSel() const { return Send(LB_GETCURSEL); }
    // -1 clears the selection, and the answer is then LB_ERR although nothing failed.
    int SetCurSel(int nSelect) { return Send(LB_SETCURSEL, static_cast<WPARAM>(nSelect)); }
    int GetSel(int nIndex) const { return Send(LB_GETSEL, static_cast<WPARAM>(nIndex)); }
    // For multiple-selection lists. Here the flag is in wParam and the index in lParam, the
    // reverse of the neighbouring messages; an index of -1 changes all items.
    int SetSel(int nIndex, BOOL bSelect = TRUE) {
        return Send(LB_SETSEL, static_cast<WPARAM>(bSelect), nIndex);
    }
    int GetSelCount() const { return Send(LB_GETSELCOUNT); }
    // rgIndex must have room for nMaxItems ints; the answer is how many were written, or LB_ERR
    // for a single-selection list.
    int GetSelItems(int nMaxItems, LPINT rgIndex) const {
        return Send(LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems),
                    reinterpret_cast<LPARAM>(rgIndex));
    }
    // In an LBS_SORT list the item lands in sorted place, so use the returned index for
    // SetItemData rather than GetCount() - 1.
    int AddString(LPCTSTR lpszItem) {
        return Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem));
    }
    // Does not sort, even with LBS_SORT; an index of -1 appends.
    int InsertString(int nIndex, LPCTSTR lpszItem) {
        return Send(LB_INSERTSTRING, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(lpszItem));
    }
    // Later items move down by one, so a loop that deletes several should run from the highest
    // index to the lowest.
    int DeleteString(UINT nIndex) { return Send(LB_DELETESTRING, nIndex); }
    void ResetContent() { Send(LB_RESETCONTENT); }
    // The buffer needs GetTextLen(nIndex) + 1 characters, as the length leaves out the terminator.
    int GetText(int nIndex, LPTSTR lpszBuffer) const {
        return Send(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer));
    }
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const { return Send(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)); }
    // Matches a prefix without regard to case, starting after nStartAfter and wrapping round; -1
    // searches from the top. With "Red", "Green", "Grey", searching "gr" after 1 gives 2, and
    // after 2 gives 1.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const {
        return Send(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter),
                    reinterpret_cast<LPARAM>(lpszItem));
    }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
        return Send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                    reinterpret_cast<LPARAM>(lpszFind));
    }
    int SelectString(int nStartAfter, LPCTSTR lpszItem) {
        return Send(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                    reinterpret_cast<LPARAM>(lpszItem));
    }
    // Does not use Send, whose cast to int would cut a 64-bit value such as a pointer. Stored data
    // of -1 looks the same as LB_ERR.
    DWORD_PTR GetItemData(int nIndex) const {
        return static_cast<DWORD_PTR>(
            ::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return Send(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
    }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    // The list stores the pointer value only; the object behind it stays the program's to free
    // when the item goes.
    int SetItemDataPtr(int nIndex, void* pData) {
        return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
    }
    int GetTopIndex() const { return Send(LB_GETTOPINDEX); }
    int SetTopIndex(int nIndex) { return Send(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex)); }
    int GetItemHeight(int nIndex) const {
        return Send(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex));
    }
    // The index counts only for LBS_OWNERDRAWVARIABLE lists; others have one height for all items
    // and take 0.
    int SetItemHeight(int nIndex, UINT cyItemHeight) {
        return Send(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex),
                    static_cast<LPARAM>(cyItemHeight));
    }
    int GetItemRect(int nIndex, LPRECT lpRect) const {
        return Send(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
    }
    // LBS_OWNERDRAW*: the defaults do nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // MEASUREITEMSTRUCT has no window handle, so the control is looked up by id: siblings that
    // share an id could be confused.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

private:
    // For answers that fit an int: counts, indexes and status codes.
    int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return static_cast<int>(::SendMessage(m_hWnd, message, wParam, lParam));
    }
};

// The list half follows CListBox with CB_ messages and CB_ERR (-1) for failure; LimitText,
// GetEditSel and SetEditSel act on the edit field.
class AFX_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const { return Send(CB_GETCOUNT); }
    int GetCurSel() const { return Send(CB_GETCURSEL); }
    // -1 clears both the list's selection and the edit field. The parent gets no CBN_SELCHANGE for
    // a change made this way.
    int SetCurSel(int nSelect) { return Send(CB_SETCURSEL, static_cast<WPARAM>(nSelect)); }
    int AddString(LPCTSTR lpszString) {
        return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString));
    }
    int InsertString(int nIndex, LPCTSTR lpszString) {
        return Send(CB_INSERTSTRING, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(lpszString));
    }
    int DeleteString(UINT nIndex) { return Send(CB_DELETESTRING, nIndex); }
    void ResetContent() { Send(CB_RESETCONTENT); }
    // The buffer needs GetLBTextLen(nIndex) + 1 characters.
    int GetLBText(int nIndex, LPTSTR lpszText) const {
        return Send(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText));
    }
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const {
        return Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex));
    }
    int FindString(int nStartAfter, LPCTSTR lpszString) const {
        return Send(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter),
                    reinterpret_cast<LPARAM>(lpszString));
    }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
        return Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                    reinterpret_cast<LPARAM>(lpszFind));
    }
    int SelectString(int nStartAfter, LPCTSTR lpszString) {
        return Send(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                    reinterpret_cast<LPARAM>(lpszString));
    }
    // Sent directly for the same reason as in CListBox: Send would narrow a pointer to int.
    DWORD_PTR GetItemData(int nIndex) const {
        return static_cast<DWORD_PTR>(
            ::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return Send(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
    }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) {
        return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
    }
    BOOL LimitText(int nMaxChars) { return Send(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars)); }
    void ShowDropDown(BOOL bShowIt = TRUE) { Send(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt)); }
    BOOL GetDroppedState() const { return Send(CB_GETDROPPEDSTATE); }
    DWORD GetEditSel() const {
        return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0));
    }
    // Both positions are packed into lParam as 16-bit halves: 0 and -1 make 0xFFFF0000, which
    // selects all the text. A combo box without an edit field answers CB_ERR, which is nonzero, so
    // compare with it instead of testing for true.
    BOOL SetEditSel(int nStartChar, int nEndChar) {
        return Send(CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar));
    }
    int GetTopIndex() const { return Send(CB_GETTOPINDEX); }
    int SetTopIndex(int nIndex) { return Send(CB_SETTOPINDEX, static_cast<WPARAM>(nIndex)); }
    // CBS_OWNERDRAW*: the defaults do nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // An itemID of -1 asks for the height of the selection field, not of a list item.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

private:
    int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return static_cast<int>(::SendMessage(m_hWnd, message, wParam, lParam));
    }
};

// A scroll bar that is a window of its own. It reports the user's actions to its parent as
// WM_HSCROLL or WM_VSCROLL and leaves the thumb where it was until the program calls SetScrollPos.
class AFX_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetScrollPos() const { return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS, 0, 0)); }
    // Answers the position before the change.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) {
        return static_cast<int>(::SendMessage(m_hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos),
                                              static_cast<LPARAM>(bRedraw)));
    }
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
        ::SendMessage(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos),
                      reinterpret_cast<LPARAM>(lpMaxPos));
    }
    // The two limits fill wParam and lParam, leaving no room for a redraw flag, so bRedraw chooses
    // between two messages.
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
        ::SendMessage(m_hWnd, bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE,
                      static_cast<WPARAM>(nMinPos), static_cast<LPARAM>(nMaxPos));
    }
};

// The parent's WM_DRAWITEM for an owner-drawn button, static, list box or combo box
// to the control's object; FALSE when the item is a menu's or the control has no
// object of these classes.
AFX_API BOOL AFXAPI AfxDrawControlItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
// The parent's WM_MEASUREITEM for an owner-drawn list box or combo box (its
// control found by CtlID among hWndParent's children).
AFX_API BOOL AFXAPI AfxMeasureControlItem(HWND hWndParent, LPMEASUREITEMSTRUCT lpMeasureItemStruct);

// A new object of the control class that matches the window's class ("Button":
// CButton, "Edit": CEdit, "SysTreeView32": CTreeCtrl, ...; any other: CWnd), with
// no handle yet. For the temporary objects of CWnd::FromHandle, so that code that
// casts GetDlgItem's answer to its control's class holds an object of that class.
AFX_API CWnd* AFXAPI AfxNewControlObjectFor(HWND hWnd);
