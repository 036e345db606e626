// The agent's notification-area icon: its state icon and tip, and its menu of
// printers and settings.
#pragma once

#include <afxwin.h>

#include "AgentIdentity.h"
#include "TaskBarApplet.h"
#include "VqTrayMenu.h"

class CDialogMonitor;

class CVqTaskBarApplet : public CTaskBarApplet {
public:
    // The about box says of the agent what identity answers.
    CVqTaskBarApplet(CDialogMonitor* monitor, CAgentIdentity identity);
    ~CVqTaskBarApplet() override;
    CVqTaskBarApplet(const CVqTaskBarApplet&) = delete;
    CVqTaskBarApplet& operator=(const CVqTaskBarApplet&) = delete;

    CString GetTrayTip() override;
    HICON GetTrayIcon() override;
    CMenu* GetMenu() override;
    void ReleaseMenu(CMenu* pMenu) override;
    void HandleMenuCommand(int command) override;
    void OnLeftDoubleClick() override;

    // 1 normal (icon 131), 2 no printer connected (134), 3 error (132).
    void SetState(int state);
    UINT GetIconID() const { return m_nIconID; }

    // Posts to the applets' hidden window (WM_DESTROY there ends the agent).
    static BOOL PostAppletMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

private:
    // Not owned: the monitor window outlives its applet.
    CDialogMonitor* m_pMonitor;
    CAgentIdentity m_identity;
    CVqTrayMenu m_menu;
    CString m_strTip;
    UINT m_nIconID = 131;
};
