// CWnd's wrappers of the window functions, and the framework's message helpers
// (AfxGetMainWnd, AfxMessageBox, AfxPumpMessage).
#include <windows.h>
#include <shellapi.h>
#include <tchar.h>

#include <algorithm>
#include <vector>

#include "framework/App.h"
#include "framework/DataExchange.h"
#include "framework/Exceptions.h"
#include "framework/Gdi.h"
#include "framework/Menu.h"
#include "framework/Wnd.h"
#include "WndState.h"

// ---- texts and state --------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }

// nMaxCount includes the terminating zero, so a longer text is cut to nMaxCount - 1 characters.
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const {
    // Only an upper estimate: the system may report more than the text holds, and the text can
    // change before it is read.
    int length = ::GetWindowTextLength(m_hWnd);
    if (length <= 0) {
        rString.Empty();
        return;
    }
    LPTSTR buffer = rString.GetBufferSetLength(length);
    int got = ::GetWindowText(m_hWnd, buffer, length + 1);
    // The string is cut to what was really copied. With a reported length of 10 and 7 characters
    // received it ends up 7 long; 0 received makes it empty.
    rString.ReleaseBuffer(std::clamp(got, 0, length));
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
// Returns nonzero if the window was disabled before the call.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

// The rectangle is turned into position and size, and lpRect must not be null.
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, bRepaint);
}

// A null pWndInsertAfter is the same as HWND_TOP, so pass SWP_NOZORDER to keep the order. The
// constants such as wndTopMost work here because their m_hWnd holds the special value.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy,
                          nFlags);
}

// In screen coordinates and including the frame, whereas GetClientRect starts at (0, 0) and leaves
// the frame out.
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

namespace {

// Shared by the style and the extended style, which index selects. Returns TRUE only when the bits
// differ from before.
BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = static_cast<DWORD>(::GetWindowLong(hWnd, index));
    // Bits are removed first and added second, so a bit named in both ends up set. From 6,
    // removing 2 and adding 1 gives 5.
    DWORD changed = (style & ~dwRemove) | dwAdd;
    if (style == changed) return FALSE;
    ::SetWindowLong(hWnd, index, static_cast<LONG>(changed));
    // The system caches frame data, so a change to the border shows only after SetWindowPos with
    // SWP_FRAMECHANGED in nFlags. Position, size and order are held fixed by the other flags; 0
    // skips the call.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

}  // namespace

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

// Centres the window on pAlternateOwner if given, else on its parent (child windows) or its owner
// (others), and then keeps it within the allowed area. Child windows are placed in their parent's
// client coordinates, others in screen coordinates.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    DWORD style = GetStyle();
    HWND center = pAlternateOwner      ? pAlternateOwner->m_hWnd
                  : (style & WS_CHILD) ? ::GetParent(m_hWnd)
                                       : ::GetWindow(m_hWnd, GW_OWNER);
    CRect dialog;
    GetWindowRect(&dialog);
    CRect area, around;
    if (style & WS_CHILD) {
        // Within the parent's client area, in the parent's coordinates.
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        // The parent's client area is the default centre; another centre window is first converted
        // to coordinates relative to the parent.
        around = area;
        if (center && center != parent) {
            CRect centerRect, parentRect;
            ::GetWindowRect(center, &centerRect);
            ::GetWindowRect(parent, &parentRect);
            // Both rectangles are in screen coordinates, so subtracting the parent's corner leaves
            // the offset from the parent.
            around = centerRect - parentRect.TopLeft();
        }
    } else {
        ::GetWindowRect(::GetDesktopWindow(), &area);
        // A hidden or minimised centre window has no useful place on the screen, so the desktop is
        // used in its stead.
        if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
            ::GetWindowRect(center, &around);
        } else {
            around = area;
        }
    }
    // A centre area from 0 to 800 and a window 300 wide give 400 - 150 = 250.
    int left = (around.left + around.right) / 2 - dialog.Width() / 2;
    int top = (around.top + around.bottom) / 2 - dialog.Height() / 2;
    // Kept inside the area where it fits.
    if (left + dialog.Width() > area.right) left = area.right - dialog.Width();
    // Tested after the right edge so that the left one wins: a window 1200 wide in an area from 0
    // to 1000 moves to -200 and then back to 0, keeping its caption's start in view. The vertical
    // pair follows the same order.
    if (left < area.left) left = area.left;
    if (top + dialog.Height() > area.bottom) top = area.bottom - dialog.Height();
    if (top < area.top) top = area.top;
    ::SetWindowPos(m_hWnd, nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
// Like the other lookups that go through FromHandle, this may return a temporary object, so the
// pointer is for immediate use only. It is null when there is no such window.
CWnd* PASCAL CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
// Returns the window that had the focus before, or null if there was none.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

// Returns the former id.
int CWnd::SetDlgCtrlID(int nID) {
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID)));
}

// ---- coordinates, painting and icons ---------------------------------------------------

void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

// Relies on RECT's layout: left and top, then right and bottom, lie in memory like two consecutive
// POINTs.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    // The two corners, as the rectangle's points.
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

// Uses the same two-point view of the rectangle as ClientToScreen.
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

// The null rectangle marks the whole client area. Painting happens later, when WM_PAINT is
// delivered.
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }

void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
// Sends WM_PAINT straight to the window if part of it is invalid, without waiting for the message
// queue.
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
    return ::RedrawWindow(m_hWnd, lpRectUpdate,
                          static_cast<HRGN>(CGdiObject::SafeHandleOf(prgnUpdate)), flags);
}

// The device context is borrowed from the system and must be given back with ReleaseDC on the same
// window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

// Returns 0 for a null pDC, which is also the system's answer when nothing was released.
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

// The window uses the font without owning it, so the font must live as long as the window draws
// with it.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(CGdiObject::SafeHandleOf(pFont)),
                  bRedraw);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

// A null pMenu takes the menu off the window. The replaced menu is not destroyed, so its owner
// still has to do that.
BOOL CWnd::SetMenu(CMenu* pMenu) {
    return ::SetMenu(m_hWnd, pMenu ? pMenu->GetSafeHmenu() : nullptr);
}

// With bRevert set the system restores the standard menu and returns a null handle.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

namespace {
constexpr UINT kGetIcon = 0x007F;
constexpr UINT kSetIcon = 0x0080;
}  // namespace

// Returns the icon that was set before. The window does not take ownership of either icon, so the
// caller still has to free those it made.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        ::SendMessage(m_hWnd, kSetIcon, bBigIcon ? 1 : 0, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(::SendMessage(m_hWnd, kGetIcon, bBigIcon ? 1 : 0, 0));
}

// ---- relations -------------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// A null argument makes the desktop the parent. The result is the former parent, and the WS_CHILD
// and WS_POPUP styles are left unchanged.
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const {
    // A child window has no owner, so its parent stands in.
    if (GetStyle() & WS_CHILD) return GetParent();
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

// A null pOwnerWnd leaves the window without an owner.
void CWnd::SetOwner(CWnd* pOwnerWnd) {
    ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT,
                       reinterpret_cast<LONG_PTR>(pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr));
}

// For a button in a dialog owned by a frame the climb goes button, dialog, frame. The count bounds
// the climb, and a window with nothing above it returns itself.
CWnd* CWnd::GetTopLevelParent() const {
    if (!m_hWnd) return nullptr;
    HWND h = m_hWnd;
    // Up through parents, then owners.
    for (int guard = 0; guard < 10000; ++guard) {
        DWORD style = static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE));
        // The style decides the step because GetParent serves child windows, while a top-level
        // window is linked upwards by its owner.
        HWND next = (style & WS_CHILD) ? ::GetParent(h) : ::GetWindow(h, GW_OWNER);
        if (!next) break;
        h = next;
    }
    return FromHandle(h);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }

// True for descendants at any depth, not just direct children; a null pWnd gives FALSE.
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    return pWnd ? ::IsChild(m_hWnd, pWnd->m_hWnd) : FALSE;
}

CWnd* PASCAL CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

// A null argument matches any class or any title. Only top-level windows are searched.
CWnd* PASCAL CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName) {
    return FromHandle(::FindWindow(lpszClassName, lpszWindowName));
}

namespace {

void SendToChildren(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, bool deep, int depth) {
    // Children are collected first: a handler may create or destroy windows.
    std::vector<HWND> children;
    // The cap bounds the walk, because the list of siblings can change while it is being read.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child && children.size() < 100000;
         child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children) {
        // A handler called for an earlier child may have destroyed this one.
        if (!::IsWindow(child)) continue;
        ::SendMessage(child, message, wParam, lParam);
        // A child gets the message before its own children are collected, so windows it creates
        // while handling the message are reached as well. The depth limit bounds the recursion.
        if (deep && depth < 1000) SendToChildren(child, message, wParam, lParam, deep, depth + 1);
    }
}

}  // namespace

// The window itself does not get the message. With bDeep false only its direct children do.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    SendToChildren(m_hWnd, message, wParam, lParam, bDeep != FALSE, 0);
}

BOOL CWnd::IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }

// ---- timers ----------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// ---- dialog items ----------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

// Writes null if there is no such item, and phWnd itself must be valid. No object is made, unlike
// in the other overload.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }

// An id without a control is ignored.
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
    if (HWND item = ::GetDlgItem(m_hWnd, nID)) ::SetWindowText(item, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    HWND item = ::GetDlgItem(m_hWnd, nID);
    if (!item) {
        // With no control to copy from, the buffer still ends up as an empty string and not with
        // its old contents.
        if (lpStr && nMaxCount > 0) lpStr[0] = 0;
        return 0;
    }
    return ::GetWindowText(item, lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing control gives an empty string and the length 0.
    rString.Empty();
    if (HWND item = ::GetDlgItem(m_hWnd, nID)) {
        CWnd* wnd = FromHandle(item);
        wnd->GetWindowText(rString);
    }
    return rString.GetLength();
}

// The same bits read differently by bSigned: 0xFFFFFFFF is written as "-1" or as "4294967295".
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString text;
    if (bSigned) {
        text.Format(_T("%d"), static_cast<int>(nValue));
    } else {
        text.Format(_T("%u"), nValue);
    }
    SetDlgItemText(nID, text);
}

// Accepts the text only if, once trimmed, it is a whole number in range. Otherwise it returns 0,
// and only lpTrans can tell that from a real 0. "12a" and "+5" fail, as does "-5" when bSigned is
// false.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    CString text;
    GetDlgItemText(nID, text);
    text.Trim();
    BOOL ok = FALSE;
    UINT value = 0;
    if (!text.IsEmpty()) {
        LPCTSTR p = text;
        bool negative = false;
        if (*p == _T('-') && bSigned) {
            negative = true;
            ++p;
        }
        unsigned long long magnitude = 0;
        bool digits = false;
        // Stops once the value passes 32 bits, so the 64-bit sum cannot overflow: the largest
        // possible result is 4294967295 * 10 + 9.
        for (; *p >= _T('0') && *p <= _T('9') && magnitude <= 0xFFFFFFFFull; ++p) {
            magnitude = magnitude * 10 + static_cast<unsigned>(*p - _T('0'));
            digits = true;
        }
        // The negative range reaches one further, so "-2147483648" is accepted and "2147483648" is
        // not.
        unsigned long long limit =
            bSigned ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
        // Requires at least one digit and nothing after the number; a lone "-" or a number cut
        // short by the loop's limit fails here.
        if (digits && *p == 0 && magnitude <= limit) {
            ok = TRUE;
            // Negated in unsigned arithmetic, which is defined even for the lowest value: 5
            // becomes 0xFFFFFFFB, and 0x80000000 stays itself.
            value = negative ? static_cast<UINT>(0u - static_cast<UINT>(magnitude))
                             : static_cast<UINT>(magnitude);
        }
    }
    if (lpTrans) *lpTrans = ok;
    return value;
}

namespace {
constexpr UINT kBmGetCheck = 0x00F0;
constexpr UINT kBmSetCheck = 0x00F1;
}  // namespace

// nCheck is 0 for clear, 1 for checked and 2 for the indeterminate state of a three-state button.
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    SendDlgItemMessage(nIDButton, kBmSetCheck, nCheck, 0);
}

// Also 0 if there is no such control.
UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return static_cast<UINT>(SendDlgItemMessage(nIDButton, kBmGetCheck, 0, 0));
}

// Both ends of the range are included, and ids without a control have no effect. If nIDCheckButton
// lies outside the range, all its buttons are cleared.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? 1 : 0);
}

// Returns the first button in id order whose state is not 0, or 0 if there is none.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (IsDlgButtonChecked(id)) return id;
    }
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND item = ::GetDlgItem(m_hWnd, nID);
    // A missing control answers 0, which a caller cannot tell from a real result of 0.
    return item ? ::SendMessage(item, message, wParam, lParam) : 0;
}

// ---- data exchange ---------------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    // Carries the direction to DoDataExchange: TRUE moves data from the controls to the members,
    // FALSE fills the controls.
    CDataExchange dx(this, bSaveAndValidate);
    // The controls' notifications caused by filling them reach nobody.
    AfxThreadWndState* state = AfxWndState(true);
    // Saved because an exchange may run inside another one; the outer window is locked out again
    // afterwards.
    HWND outer = state ? state->lockout : nullptr;
    // OnCommand and OnNotify compare this handle with their own window and swallow the
    // notification on a match.
    if (state) state->lockout = m_hWnd;
    BOOL ok = FALSE;
    try {
        DoDataExchange(&dx);
        // Reached only if the whole exchange ran. A failed check leaves DoDataExchange by an
        // exception, and values moved before it stay moved.
        ok = TRUE;
    } catch (CUserException* e) {
        // The user was told already (Fail's message box).
        e->Delete();
    } catch (CException* e) {
        // The clauses are tried in order, so the user's own exception is caught above and gets no
        // second message. This report appears while the lockout still holds.
        e->ReportError(MB_ICONEXCLAMATION);
        e->Delete();
    }
    // Runs after success and after either handled exception, so the window's notifications flow
    // again.
    if (state) state->lockout = outer;
    return ok;
}

// ---- the framework's helpers -----------------------------------------------------------

CWnd* AFXAPI AfxGetMainWnd() {
    // The main window is that of the calling thread; a thread without a thread object has none.
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

// The help argument is not used. The box is owned by the main window only while that is visible;
// otherwise it has no owner and disables no window.
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    CWnd* mainWnd = AfxGetMainWnd();
    HWND owner = nullptr;
    if (mainWnd && mainWnd->m_hWnd && ::IsWindowVisible(mainWnd->m_hWnd)) owner = mainWnd->m_hWnd;
    // With a null caption the system puts its own default title on the box.
    LPCTSTR caption = AfxGetApp() ? AfxGetAppName() : nullptr;
    return ::MessageBox(owner, lpszText ? lpszText : _T(""), caption, nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString prompt;
    // A prompt missing from the string resources is looked up among the framework's built-in
    // texts.
    if (!prompt.LoadString(nIDPrompt)) prompt = AfxBuiltInPrompt(nIDPrompt);
    // A help id of -1 means that the prompt's own id serves as help id.
    return AfxMessageBox(prompt, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg) {
    if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(pMsg);
    // Without a thread object the walk has no stop window and goes up to the topmost parent.
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

// Handles one message and returns FALSE when the caller's loop should end. The code below the
// first line serves threads without a thread object.
BOOL AFXAPI AfxPumpMessage() {
    if (CWinThread* thread = AfxGetThread()) return thread->PumpMessage();
    MSG msg;
    BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT.
    if (got == 0) return FALSE;
    // On an error msg holds no message, so nothing is dispatched, yet the loop is told to go on.
    if (got == -1) return TRUE;
    // A message consumed during pre-translation must not be dispatched as well, or it would act
    // twice.
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }
