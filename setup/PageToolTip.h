// The balloon tips of a parameter page: always shown, at most 200 pixels wide,
// shown at once and hidden after 30 s; switched on while their page is shown. The
// page passes its messages to them before handling them itself.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class CPageToolTip {
public:
    // Makes the tip window for the page; FALSE when it cannot be made (the page
    // then goes without tips).
    BOOL Create(CWnd* page);
    // A tip on the page's control.
    void AddTool(CWnd* control, LPCSTR text);
    void Activate(BOOL active);
    void Relay(MSG* message);
    HWND GetSafeHwnd() const { return m_Tip.GetSafeHwnd(); }

private:
    CToolTipCtrl m_Tip;
};
