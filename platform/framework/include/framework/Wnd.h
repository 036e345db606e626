// CWnd: a C++ object attached to a window of the windowing layer. The framework's
// window procedure finds the object of a window through the calling thread's map
// of handles and hands each message to WindowProc, which looks it up in the
// object's message maps (OnWndMsg) and otherwise calls the window's previous
// procedure (DefWindowProc).
//
// Where this differs from the framework on Windows:
// - There is no creation hook for windows of other classes: a CWnd created with
//   CreateEx on a class the framework did not register (e.g. "Button") is
//   subclassed once CreateWindowEx returns, so it misses WM_NCCREATE and
//   WM_CREATE. Windows of the framework's classes ("AfxWnd", or classes from
//   AfxRegisterWndClass) and dialogs get every message.
// - The framework's class is "AfxWnd" in the narrow build and "AfxWndU" in the
//   wide one, so that both builds can live in one process.
// - Handle maps are per thread, as on Windows; temporary objects from FromHandle
//   live until the thread's idle time (CWinThread::OnIdle) or DeleteTempMap, and
//   those left at the thread's end are deleted with it.
// - The temporary object FromHandle makes for a window of one of the layer's
//   control classes is of the matching control class (CButton for "Button", ...),
//   so that casting GetDlgItem's answer to the control's class is sound.
// - CWnd's own message map takes WM_DRAWITEM and WM_MEASUREITEM: owner-drawn menu
//   items and controls reach their CMenu or control objects without the owner
//   forwarding them.
// - Control notifications are not reflected to the controls (no ON_*_REFLECT).
// - ON_WM_HSCROLL/ON_WM_VSCROLL hand the control as the CScrollBar* the handler
//   takes, whatever class the control's object has (as the framework does).
#pragma once

#include "framework/AfxDef.h"
#include "framework/CmdTarget.h"
#include "framework/String.h"
#include "framework/Types.h"

// The files dropped with WM_DROPFILES, read with the shell's DragQueryFile
// (shellapi.h declares the same handle type).
struct HDROP__;
typedef HDROP__* HDROP;

class CDataExchange;
class CCreateContext;
class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
struct tagDRAWITEMSTRUCT;
struct tagMEASUREITEMSTRUCT;
struct tagHELPINFO;

// Messages the handlers below take that the windowing headers may not have yet.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif
#ifndef WM_DRAWITEM
#define WM_DRAWITEM 0x002B
#endif
#ifndef WM_MEASUREITEM
#define WM_MEASUREITEM 0x002C
#endif
#ifndef WM_QUERYDRAGICON
#define WM_QUERYDRAGICON 0x0037
#endif
#ifndef WM_HELP
#define WM_HELP 0x0053
#endif
#ifndef WM_NCHITTEST
#define WM_NCHITTEST 0x0084
#endif
#ifndef WM_CHAR
#define WM_CHAR 0x0102
#endif
#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif
#ifndef WM_HSCROLL
#define WM_HSCROLL 0x0114
#endif
#ifndef WM_VSCROLL
#define WM_VSCROLL 0x0115
#endif
#ifndef WM_CTLCOLORMSGBOX
#define WM_CTLCOLORMSGBOX 0x0132
#endif
#ifndef WM_CTLCOLORSTATIC
#define WM_CTLCOLORSTATIC 0x0138
#endif
#ifndef WM_MOUSEMOVE
#define WM_MOUSEMOVE 0x0200
#endif
#ifndef WM_LBUTTONDOWN
#define WM_LBUTTONDOWN 0x0201
#endif
#ifndef WM_LBUTTONUP
#define WM_LBUTTONUP 0x0202
#endif
#ifndef WM_LBUTTONDBLCLK
#define WM_LBUTTONDBLCLK 0x0203
#endif
#ifndef WM_RBUTTONDOWN
#define WM_RBUTTONDOWN 0x0204
#endif
#ifndef WM_RBUTTONUP
#define WM_RBUTTONUP 0x0205
#endif
#ifndef WM_KEYFIRST
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#endif
// OnCtlColor's nCtlColor (the message minus WM_CTLCOLORMSGBOX).
#ifndef CTLCOLOR_MSGBOX
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#endif
#ifndef GET_X_LPARAM
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif
// The header of WM_NOTIFY (also in the dialog manager's header).

// m_nFlags.
#define WF_CONTINUEMODAL 0x0001  // the modal loop goes on
#define WF_MODALLOOP 0x0002      // inside a modal loop

// The framework's window procedure: the class procedure of the framework's
// classes and the procedure of subclassed windows.
AFX_API LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Runs one message through pWnd's WindowProc as the window procedure would.
AFX_API LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam,
                                      LPARAM lParam);
// Registers a class with the framework's procedure and returns its name
// ("Afx:..."), the same name for the same arguments. The text stays valid.
AFX_API LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                           HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
// Registers lpWndClass unless a class of its name exists.
AFX_API BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass);
// The calling thread's main window (its CWinThread's or the application's).
AFX_API CWnd* AFXAPI AfxGetMainWnd();
// A message box owned by the main window, with the application's name as its
// caption; nIDPrompt loads the prompt from the string resources (the framework's
// own AFX_IDP_* prompts are built in).
AFX_API int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
AFX_API int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// Takes one message and hands it on as the thread's loop would; FALSE on WM_QUIT.
AFX_API BOOL AFXAPI AfxPumpMessage();
// What the thread's loop does before dispatching: thread messages to the thread's
// map, then PreTranslateMessage of the window and its parents.
AFX_API BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg);

class AFX_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
    BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

    // For SetWindowPos's pWndInsertAfter.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // ---- the handle map --------------------------------------------------------
    // The window's permanent object on this thread, else a temporary one (null for
    // a null handle).
    static CWnd* PASCAL FromHandle(HWND hWnd);
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    // Deletes the calling thread's temporary objects.
    static void PASCAL DeleteTempMap();
    // Makes this the window's permanent object; FALSE when either is taken.
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // ---- creating and destroying ------------------------------------------------
    // A child window (WS_CHILD is added); lpszClassName null: "AfxWnd".
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                          DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                          HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                          DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                          LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    // Routes the window's messages through this object; FALSE when the window
    // already has an object or the handle is not a window.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // ---- messages ---------------------------------------------------------------
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers pMsg to PreTranslateMessage of its window's objects, from the window
    // up its parents to hWndStop.
    static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Sends to every child (and, with bDeep, their children), in z-order.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL bDeep = TRUE);
    BOOL IsDialogMessage(LPMSG lpMsg);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- the window's state ----------------------------------------------------
    void SetWindowText(LPCTSTR lpszString);
    // Whether files dropped on the window reach it (WM_DROPFILES).
    void DragAcceptFiles(BOOL bAccept = TRUE);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Style changes; nFlags non-zero also calls SetWindowPos with them (and
    // SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE). FALSE when nothing
    // changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    // Centres on pAlternateOwner, else the owner (a child: its parent's client
    // area), else the screen.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL SetForegroundWindow();
    static CWnd* PASCAL GetForegroundWindow();
    CWnd* SetFocus();
    static CWnd* PASCAL GetFocus();
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);

    // Client and screen coordinates (the client area is the whole window here).
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;

    // ---- painting and icons -----------------------------------------------------
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // The window's drawing object (a temporary CDC), to be given back with ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    // WM_GETFONT's font as a temporary CFont (null when the window has none) and
    // WM_SETFONT.
    CFont* GetFont() const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);

    // ---- menus ------------------------------------------------------------------
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    CMenu* GetSystemMenu(BOOL bRevert) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // ---- relations --------------------------------------------------------------
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    CWnd* GetTopWindow() const;
    BOOL IsChild(const CWnd* pWnd) const;
    static CWnd* PASCAL GetDesktopWindow();
    static CWnd* PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);

    // ---- timers -----------------------------------------------------------------
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // ---- dialog items -----------------------------------------------------------
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The checked one of the buttons nIDFirstButton..nIDLastButton, 0 for none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // ---- data exchange ---------------------------------------------------------
    // Runs DoDataExchange: FALSE (controls to variables) fills the controls,
    // TRUE reads and validates them. FALSE when a validation failed (its message
    // was shown and the control has the focus).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // ---- the message machinery -------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled.
    LRESULT Default();

    WNDPROC m_pfnSuper;  // the window's procedure before the framework's
    UINT m_nFlags;       // WF_*

protected:
    virtual void PostNcDestroy();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void DoDataExchange(CDataExchange* pDX);

    // The default handlers: the window's default processing, to be called by a
    // derived class's handler of the same name.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDrawItem(int nIDCtl, tagDRAWITEMSTRUCT* lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, tagMEASUREITEMSTRUCT* lpMeasureItemStruct);
    HCURSOR OnQueryDragIcon();
    // The handler frees the drop with DragFinish when it is done with it.
    void OnDropFiles(HDROP hDropInfo);
    void OnSysCommand(UINT nID, LPARAM lParam);
    BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    LRESULT OnNcHitTest(CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    void OnWinIniChange(LPCTSTR lpszSection);
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    UINT OnPowerBroadcast(UINT nPowerEvent, LPARAM nEventData);
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL bEnding);
    void OnDisplayChange(UINT nImageDepth, int cxScreen, int cyScreen);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()

private:
    explicit CWnd(HWND hWnd);
    // What OnNcDestroy does after the default processing: the main window's end,
    // detaching, PostNcDestroy.
    void EndOfWindow();
    friend LRESULT AFXAPI AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
};

// ---- helpers of the entry macros ---------------------------------------------------

// The drawing object of a WM_CTLCOLOR* message; needs the drawing classes where an
// ON_WM_CTLCOLOR entry is used.
template <class DC>
DC* AfxDCFromHandleT(HDC hDC) {
    return DC::FromHandle(hDC);
}
template <class Bar>
Bar* AfxScrollBarFromHandleT(HWND hWnd) {
    return reinterpret_cast<Bar*>(CWnd::FromHandle(hWnd));
}

// ---- entries for window messages ---------------------------------------------------

#define ON_WM_CREATE()                                                                      \
    {                                                                                       \
        WM_CREATE, 0, 0, 0, AfxSig_msg,                                                     \
            AFX_THUNK(call_.lResult = static_cast<LRESULT>(                                 \
                          self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call_.lParam))); \
                      return TRUE;)                                                         \
    }                                                                                       \
    ,
#define ON_WM_DESTROY()                                                              \
    { WM_DESTROY, 0, 0, 0, AfxSig_msg, AFX_THUNK(self_->OnDestroy(); return TRUE;) } \
    ,
#define ON_WM_NCDESTROY()                                                                \
    { WM_NCDESTROY, 0, 0, 0, AfxSig_msg, AFX_THUNK(self_->OnNcDestroy(); return TRUE;) } \
    ,
#define ON_WM_CLOSE()                                                            \
    { WM_CLOSE, 0, 0, 0, AfxSig_msg, AFX_THUNK(self_->OnClose(); return TRUE;) } \
    ,
#define ON_WM_TIMER()                                                                    \
    {                                                                                    \
        WM_TIMER, 0, 0, 0, AfxSig_msg,                                                   \
            AFX_THUNK(self_->OnTimer(static_cast<UINT_PTR>(call_.wParam)); return TRUE;) \
    }                                                                                    \
    ,
#define ON_WM_PAINT()                                                            \
    { WM_PAINT, 0, 0, 0, AfxSig_msg, AFX_THUNK(self_->OnPaint(); return TRUE;) } \
    ,
#define ON_WM_SIZE()                                                                             \
    {                                                                                            \
        WM_SIZE, 0, 0, 0, AfxSig_msg,                                                            \
            AFX_THUNK(self_->OnSize(static_cast<UINT>(call_.wParam), GET_X_LPARAM(call_.lParam), \
                                    GET_Y_LPARAM(call_.lParam));                                 \
                      return TRUE;)                                                              \
    }                                                                                            \
    ,
#define ON_WM_SHOWWINDOW()                                                  \
    {                                                                       \
        WM_SHOWWINDOW, 0, 0, 0, AfxSig_msg,                                 \
            AFX_THUNK(self_->OnShowWindow(static_cast<BOOL>(call_.wParam),  \
                                          static_cast<UINT>(call_.lParam)); \
                      return TRUE;)                                         \
    }                                                                       \
    ,
// WM_CTLCOLORMSGBOX..WM_CTLCOLORSTATIC: HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor)
#define ON_WM_CTLCOLOR()                                                                         \
    {                                                                                            \
        WM_CTLCOLOR, 0, 0, 0, AfxSig_msg,                                                        \
            AFX_THUNK(call_.lResult = reinterpret_cast<LRESULT>(self_->OnCtlColor(               \
                          AfxDCFromHandleT<CDC>(reinterpret_cast<HDC>(call_.wParam)),            \
                          CWnd::FromHandle(reinterpret_cast<HWND>(call_.lParam)), call_.nCode)); \
                      return TRUE;)                                                              \
    }                                                                                            \
    ,
#define ON_WM_DRAWITEM()                                                                     \
    {                                                                                        \
        WM_DRAWITEM, 0, 0, 0, AfxSig_msg,                                                    \
            AFX_THUNK(self_->OnDrawItem(static_cast<int>(call_.wParam),                      \
                                        reinterpret_cast<tagDRAWITEMSTRUCT*>(call_.lParam)); \
                      call_.lResult = TRUE; return TRUE;)                                    \
    }                                                                                        \
    ,
#define ON_WM_MEASUREITEM()                                                                        \
    {                                                                                              \
        WM_MEASUREITEM, 0, 0, 0, AfxSig_msg,                                                       \
            AFX_THUNK(self_->OnMeasureItem(static_cast<int>(call_.wParam),                         \
                                           reinterpret_cast<tagMEASUREITEMSTRUCT*>(call_.lParam)); \
                      call_.lResult = TRUE; return TRUE;)                                          \
    }                                                                                              \
    ,
#define ON_WM_DROPFILES()                                                                      \
    {                                                                                          \
        WM_DROPFILES, 0, 0, 0, AfxSig_msg,                                                     \
            AFX_THUNK(self_->OnDropFiles(reinterpret_cast<HDROP>(call_.wParam)); return TRUE;) \
    }                                                                                          \
    ,
#define ON_WM_QUERYDRAGICON()                                                              \
    {                                                                                      \
        WM_QUERYDRAGICON, 0, 0, 0, AfxSig_msg,                                             \
            AFX_THUNK(call_.lResult = reinterpret_cast<LRESULT>(self_->OnQueryDragIcon()); \
                      return TRUE;)                                                        \
    }                                                                                      \
    ,
#define ON_WM_SYSCOMMAND()                                                                \
    {                                                                                     \
        WM_SYSCOMMAND, 0, 0, 0, AfxSig_msg,                                               \
            AFX_THUNK(self_->OnSysCommand(static_cast<UINT>(call_.wParam), call_.lParam); \
                      return TRUE;)                                                       \
    }                                                                                     \
    ,
#define ON_WM_HELPINFO()                                                                    \
    {                                                                                       \
        WM_HELP, 0, 0, 0, AfxSig_msg,                                                       \
            AFX_THUNK(call_.lResult = static_cast<LRESULT>(                                 \
                          self_->OnHelpInfo(reinterpret_cast<tagHELPINFO*>(call_.lParam))); \
                      return TRUE;)                                                         \
    }                                                                                       \
    ,
#define ON_WM_NCHITTEST()                                                                   \
    {                                                                                       \
        WM_NCHITTEST, 0, 0, 0, AfxSig_msg,                                                  \
            AFX_THUNK(call_.lResult = static_cast<LRESULT>(self_->OnNcHitTest(              \
                          CPoint(GET_X_LPARAM(call_.lParam), GET_Y_LPARAM(call_.lParam)))); \
                      return TRUE;)                                                         \
    }                                                                                       \
    ,
#define AFX_MOUSE_ENTRY(message, handler)                                                       \
    {                                                                                           \
        message, 0, 0, 0, AfxSig_msg,                                                           \
            AFX_THUNK(                                                                          \
                self_->handler(static_cast<UINT>(call_.wParam),                                 \
                               CPoint(GET_X_LPARAM(call_.lParam), GET_Y_LPARAM(call_.lParam))); \
                return TRUE;)                                                                   \
    }                                                                                           \
    ,
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define AFX_SCROLL_ENTRY(message, handler)                                                  \
    {                                                                                       \
        message, 0, 0, 0, AfxSig_msg,                                                       \
            AFX_THUNK(self_->handler(                                                       \
                LOWORD(call_.wParam), HIWORD(call_.wParam),                                 \
                AfxScrollBarFromHandleT<CScrollBar>(reinterpret_cast<HWND>(call_.lParam))); \
                      return TRUE;)                                                         \
    }                                                                                       \
    ,
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
#define ON_WM_SETTINGCHANGE()                                                          \
    {                                                                                  \
        WM_SETTINGCHANGE, 0, 0, 0, AfxSig_msg,                                         \
            AFX_THUNK(self_->OnSettingChange(static_cast<UINT>(call_.wParam),          \
                                             reinterpret_cast<LPCTSTR>(call_.lParam)); \
                      return TRUE;)                                                    \
    }                                                                                  \
    ,
#define ON_WM_WININICHANGE()                                                          \
    {                                                                                 \
        WM_WININICHANGE, 0, 0, 0, AfxSig_msg,                                         \
            AFX_THUNK(self_->OnWinIniChange(reinterpret_cast<LPCTSTR>(call_.lParam)); \
                      return TRUE;)                                                   \
    }                                                                                 \
    ,
#define ON_WM_DEVICECHANGE()                                                                       \
    {                                                                                              \
        WM_DEVICECHANGE, 0, 0, 0, AfxSig_msg,                                                      \
            AFX_THUNK(call_.lResult = static_cast<LRESULT>(self_->OnDeviceChange(                  \
                          static_cast<UINT>(call_.wParam), static_cast<DWORD_PTR>(call_.lParam))); \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,
#define ON_WM_POWERBROADCAST()                                                                     \
    {                                                                                              \
        WM_POWERBROADCAST, 0, 0, 0, AfxSig_msg,                                                    \
            AFX_THUNK(call_.lResult = static_cast<LRESULT>(                                        \
                          self_->OnPowerBroadcast(static_cast<UINT>(call_.wParam), call_.lParam)); \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,
#define ON_WM_QUERYENDSESSION()                                                         \
    {                                                                                   \
        WM_QUERYENDSESSION, 0, 0, 0, AfxSig_msg,                                        \
            AFX_THUNK(call_.lResult = static_cast<LRESULT>(self_->OnQueryEndSession()); \
                      return TRUE;)                                                     \
    }                                                                                   \
    ,
#define ON_WM_ENDSESSION()                                                                \
    {                                                                                     \
        WM_ENDSESSION, 0, 0, 0, AfxSig_msg,                                               \
            AFX_THUNK(self_->OnEndSession(static_cast<BOOL>(call_.wParam)); return TRUE;) \
    }                                                                                     \
    ,
#define ON_WM_DISPLAYCHANGE()                                                 \
    {                                                                         \
        WM_DISPLAYCHANGE, 0, 0, 0, AfxSig_msg,                                \
            AFX_THUNK(self_->OnDisplayChange(static_cast<UINT>(call_.wParam), \
                                             GET_X_LPARAM(call_.lParam),      \
                                             GET_Y_LPARAM(call_.lParam));     \
                      return TRUE;)                                           \
    }                                                                         \
    ,
#define ON_WM_CHAR()                                                                       \
    {                                                                                      \
        WM_CHAR, 0, 0, 0, AfxSig_msg,                                                      \
            AFX_THUNK(self_->OnChar(static_cast<UINT>(call_.wParam), LOWORD(call_.lParam), \
                                    HIWORD(call_.lParam));                                 \
                      return TRUE;)                                                        \
    }                                                                                      \
    ,

// Control notifications by WM_COMMAND; the handler is void().
#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#ifndef BN_DOUBLECLICKED
#define BN_DOUBLECLICKED 5
#endif
#ifndef EN_CHANGE
#define EN_CHANGE 0x0300
#endif
#ifndef EN_KILLFOCUS
#define EN_KILLFOCUS 0x0200
#endif
#ifndef EN_SETFOCUS
#define EN_SETFOCUS 0x0100
#endif
#ifndef CBN_SELCHANGE
#define CBN_SELCHANGE 1
#endif
#ifndef CBN_EDITCHANGE
#define CBN_EDITCHANGE 5
#endif
#ifndef LBN_SELCHANGE
#define LBN_SELCHANGE 1
#endif
#ifndef LBN_DBLCLK
#define LBN_DBLCLK 2
#endif
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
