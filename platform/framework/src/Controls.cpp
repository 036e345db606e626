// The user controls' classes: creation, the members that need more than one
// message, and the routing of owner-drawn items to their objects.
#include <cstring>
#include <vector>

#include "afxcmn.h"
#include "machine/Controls.h"

// Creates the standard user controls, reads their text into strings and passes owner-draw requests
// to the C++ object of the control concerned. The Create members share CreateControl, which makes
// the window and then fits the procedure behind it to the program's character width.
// AfxDrawControlItem and AfxMeasureControlItem find the object of an existing window, while
// AfxNewControlObjectFor picks a new object by window class name.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// The layer's controls read the strings of their messages in the width of the
// procedure called. A narrow program's object calls the window's procedure in
// ANSI, so the class's ANSI procedure goes behind it.
void UseProgramWidth(CWnd* control, const char16_t* className) {
#ifdef UNICODE
    (void)control;
    (void)className;
#else
    WNDPROC wide = plat::ControlProcedure(className, true);
    // Swaps only if the control's own wide procedure is in place; a window that has some other
    // procedure behind it keeps that one.
    if (wide && control->m_pfnSuper == wide)
        control->m_pfnSuper = plat::ControlProcedure(className, false);
#endif
}

BOOL CreateControl(CWnd* control, LPCTSTR className, const char16_t* wideName, LPCTSTR text,
                   DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The qualified name calls CWnd's version directly, so the call cannot lead back into the
    // control's own Create, which brought us here. The width is adjusted only after success, once
    // there is a window.
    if (!control->CWnd::Create(className, text, dwStyle, rect, pParentWnd, nID)) return FALSE;
    UseProgramWidth(control, wideName);
    return TRUE;
}

}  // namespace

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CreateControl(this, _T("STATIC"), u"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CreateControl(this, _T("BUTTON"), u"Button", lpszCaption, dwStyle, rect, pParentWnd,
                         nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, _T("EDIT"), u"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, _T("LISTBOX"), u"ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, _T("COMBOBOX"), u"ComboBox", nullptr, dwStyle, rect, pParentWnd,
                         nID);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, _T("SCROLLBAR"), u"ScrollBar", nullptr, dwStyle, rect, pParentWnd,
                         nID);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
    if (!lpszBuffer || nMaxLength < 1) return 0;
    // The size goes into the buffer's first word, whatever the width of its
    // characters; a one-character narrow buffer cannot hold it.
    WORD size = static_cast<WORD>(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
    // With narrow characters and nMaxLength 1 the buffer has one byte but the size takes two, so
    // writing it would run past the end. A wide buffer of one character is just large enough.
    if (nMaxLength * static_cast<int>(sizeof(TCHAR)) < static_cast<int>(sizeof(WORD))) return 0;
    // The memcpy avoids writing a WORD through a TCHAR pointer, whatever the buffer's alignment.
    std::memcpy(lpszBuffer, &size, sizeof size);
    return GetLine(nIndex, lpszBuffer);
}

void CListBox::GetText(int nIndex, CString& rString) const {
    int length = GetTextLen(nIndex);
    // A negative length reports an error, such as an index out of range; the caller's string is
    // then emptied, not left as it was.
    if (length < 0) {
        rString.Empty();
        return;
    }
    // One extra element leaves room for the terminator, so even an empty item has a valid buffer.
    std::vector<TCHAR> buffer(static_cast<size_t>(length) + 1);
    int n = GetText(nIndex, buffer.data());
    // The count from the second call is used only if it lies within the length measured before; a
    // negative or larger one gives an empty string.
    rString = CString(buffer.data(), n > 0 && n <= length ? n : 0);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    int length = GetLBTextLen(nIndex);
    // Works like CListBox::GetText: an error empties the result, and the count copied is checked
    // against the measured length.
    if (length < 0) {
        rString.Empty();
        return;
    }
    std::vector<TCHAR> buffer(static_cast<size_t>(length) + 1);
    int n = GetLBText(nIndex, buffer.data());
    rString = CString(buffer.data(), n > 0 && n <= length ? n : 0);
}

// The empty defaults draw nothing, yet AfxDrawControlItem still reports such an item as handled.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
// Leaves the sizes in the structure as the caller set them.
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL AFXAPI AfxDrawControlItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // For a menu, hwndItem holds a menu handle and not a window, so it must not go into the window
    // lookup.
    if (!lpDrawItemStruct || lpDrawItemStruct->CtlType == ODT_MENU) return FALSE;
    // Only permanent objects count. A window without one gives null, each dynamic_cast then yields
    // null, and the result is FALSE.
    CWnd* control = CWnd::FromHandlePermanent(lpDrawItemStruct->hwndItem);
    if (auto* button = dynamic_cast<CButton*>(control)) {
        button->DrawItem(lpDrawItemStruct);
    } else if (auto* list = dynamic_cast<CListBox*>(control)) {
        list->DrawItem(lpDrawItemStruct);
    } else if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        combo->DrawItem(lpDrawItemStruct);
    } else if (auto* text = dynamic_cast<CStatic*>(control)) {
        text->DrawItem(lpDrawItemStruct);
    } else {
        return FALSE;
    }
    return TRUE;
}

BOOL AFXAPI AfxMeasureControlItem(HWND hWndParent, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (!lpMeasureItemStruct || lpMeasureItemStruct->CtlType == ODT_MENU) return FALSE;
    // This structure carries only the control's ID, so the window has to be looked up among the
    // parent's children.
    HWND item = ::GetDlgItem(hWndParent, static_cast<int>(lpMeasureItemStruct->CtlID));
    CWnd* control = item ? CWnd::FromHandlePermanent(item) : nullptr;
    if (auto* list = dynamic_cast<CListBox*>(control)) {
        list->MeasureItem(lpMeasureItemStruct);
    } else if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        combo->MeasureItem(lpMeasureItemStruct);
    } else {
        // Buttons and static controls end up here as well, since only list and combo boxes have a
        // MeasureItem to call.
        return FALSE;
    }
    return TRUE;
}

// Returns a new object that is not attached to hWnd here; the caller takes it over. An unknown
// class, a null window or a failed name query gives a plain CWnd.
CWnd* AFXAPI AfxNewControlObjectFor(HWND hWnd) {
    struct Entry {
        const char16_t* className;
        CWnd* (*make)();
    };
    // Both rich edit names, narrow and wide, lead to the same class.
    static const Entry kEntries[] = {
        {u"Button", []() -> CWnd* { return new CButton; }},
        {u"Static", []() -> CWnd* { return new CStatic; }},
        {u"Edit", []() -> CWnd* { return new CEdit; }},
        {u"ListBox", []() -> CWnd* { return new CListBox; }},
        {u"ComboBox", []() -> CWnd* { return new CComboBox; }},
        {u"ScrollBar", []() -> CWnd* { return new CScrollBar; }},
        {u"msctls_progress32", []() -> CWnd* { return new CProgressCtrl; }},
        {u"msctls_trackbar32", []() -> CWnd* { return new CSliderCtrl; }},
        {u"msctls_updown32", []() -> CWnd* { return new CSpinButtonCtrl; }},
        {u"SysTreeView32", []() -> CWnd* { return new CTreeCtrl; }},
        {u"SysIPAddress32", []() -> CWnd* { return new CIPAddressCtrl; }},
        {u"SysAnimate32", []() -> CWnd* { return new CAnimateCtrl; }},
        {u"tooltips_class32", []() -> CWnd* { return new CToolTipCtrl; }},
        {u"RichEdit20A", []() -> CWnd* { return new CRichEditCtrl; }},
        {u"RichEdit20W", []() -> CWnd* { return new CRichEditCtrl; }},
        {u"SysTabControl32", []() -> CWnd* { return new CTabCtrl; }},
    };
    // Holds 63 characters and a terminator, more than the longest name in the table needs.
    WCHAR name[64] = {};
    if (hWnd && ::GetClassNameW(hWnd, name, 64) > 0) {
        for (const Entry& e : kEntries) {
            size_t i = 0;
            // Class names match without regard to case, as on Windows (ASCII names).
            auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
            while (e.className[i] && lower(e.className[i]) == lower(name[i])) ++i;
            // Both names must end together. "Edit" against "EditBox" stops at i = 4 with 'B' left
            // over, so a mere prefix does not match.
            if (!e.className[i] && !name[i]) return e.make();
        }
    }
    return new CWnd;
}
