/*
 * Keeps the tray icon and tip in step with a state number, builds a fresh popup menu for each
 * request and carries out the command picked from it. GetMenu() gives each printer an item whose
 * text is its name, and HandleMenuCommand() reads that text, or an item's check mark, back from
 * the same menu. The menu must therefore stay attached until the command is handled, and only then
 * go to ReleaseMenu(). Both the monitor and the application object may be null.
 */
#include "VqTaskBarApplet.h"

#include <utility>

#include "AboutDlg.h"
#include "DeviceControl.h"
#include "DialogMonitor.h"
#include "LoadString.h"
#include "Resources.h"
#include "Trace.h"
#include "VqAgentApp.h"

CVqTaskBarApplet::CVqTaskBarApplet(CDialogMonitor* monitor, CAgentIdentity identity)
    : CTaskBarApplet(monitor, Form::Agent), m_pMonitor(monitor), m_identity(std::move(identity)) {}

CVqTaskBarApplet::~CVqTaskBarApplet() { m_menu.Destroy(); }

CString CVqTaskBarApplet::GetTrayTip() { return m_strTip; }

HICON CVqTaskBarApplet::GetTrayIcon() {
    // LoadIconA() hands out a shared icon, so whoever receives it must not destroy it.
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIconID));
}

// Stores the tip and icon before UpdateShellInfo() is called; an unknown state keeps the last icon
// and skips that call.
void CVqTaskBarApplet::SetState(int state) {
    CVqAgentApp* app = CVqAgentApp::GetAgent();
    m_strTip = app ? app->GetProductName() : CString();
    switch (state) {
        case 1:
            m_nIconID = IDI_TRAY_NORMAL;
            break;
        case 2:
            m_nIconID = IDI_TRAY_NOT_CONNECTED;
            break;
        case 3:
            m_nIconID = IDI_TRAY_ERROR;
            break;
        default:
            Trace("CVqTaskBarApplet::SetState() : Unknown state %d\n", state);
            return;
    }
    UpdateShellInfo();
}

CMenu* CVqTaskBarApplet::GetMenu() {
    // The tray menu has the XP look whatever the theme.
    CVqMenu::s_xpLookWhenThemed = TRUE;
    // Both switches are static in CVqMenu, so they change the look of every such menu in the
    // process.
    CVqMenu::s_xpLookWhenClassic = TRUE;
    m_menu.LoadStateIcons();
    // A menu left from an earlier request has to go before Attach() takes the new handle.
    m_menu.Destroy();
    HMENU popup = ::CreatePopupMenu();
    if (popup == nullptr || !m_menu.Attach(popup)) return nullptr;
    const CString about = LoadString(IDS_M_ABOUT), onError = LoadString(IDS_M_ERR_OPEN),
                  whenPrinting = LoadString(IDS_M_PRINT_OPEN), open = LoadString(IDS_M_OPEN),
                  exit = LoadString(IDS_M_EXIT);
    CVqAgentApp* app = CVqAgentApp::GetAgent();
    if (!about.IsEmpty()) m_menu.AppendItem(about, MF_STRING, IDS_M_ABOUT);
    m_menu.AppendItem(nullptr, MF_SEPARATOR, 0);
    BOOL anyPrinting = FALSE;
    if (m_pMonitor && !m_pMonitor->m_printers.m_map.IsEmpty()) {
        // Commands are numbered in the map's own order: three printers get ID_FIRST_PRINTER to
        // ID_FIRST_PRINTER + 2.
        UINT command = ID_FIRST_PRINTER;
        POSITION pos = m_pMonitor->m_printers.m_map.GetStartPosition();
        while (pos) {
            CString name;
            CDeviceControl* control = nullptr;
            m_pMonitor->m_printers.m_map.GetNextAssoc(pos, name, control);
            // The first match wins: no connection, then error, then printing. The numbers index
            // the list that LoadStateIcons() fills.
            int image = 0;
            if (control == nullptr || !control->IsConnected())
                image = 2;
            else if (control->IsInError())
                image = 1;
            else if (control->IsPrinting())
                image = 4;
            // Tested apart from the image, because a printer that is in error while printing shows
            // image 1 but still counts here.
            if (control && control->IsPrinting()) anyPrinting = TRUE;
            m_menu.AppendStateItem(name, MF_STRING, command++, image);
        }
        m_menu.AppendItem(nullptr, MF_SEPARATOR, 0);
    }
    if (!onError.IsEmpty())
        m_menu.AppendItem(onError,
                          MF_STRING | (app && app->GetOpenOnError() ? MF_CHECKED : MF_UNCHECKED),
                          IDS_M_ERR_OPEN);
    if (!whenPrinting.IsEmpty())
        m_menu.AppendItem(
            whenPrinting,
            MF_STRING | (app && app->GetOpenWhenPrinting() ? MF_CHECKED : MF_UNCHECKED),
            IDS_M_PRINT_OPEN);
    m_menu.AppendItem(nullptr, MF_SEPARATOR, 0);
    if (!open.IsEmpty()) m_menu.AppendItem(open, MF_STRING, IDS_M_OPEN);
    if (!exit.IsEmpty()) m_menu.AppendItem(exit, MF_STRING, IDS_M_EXIT);
    // The default item does the same as a double click on the icon.
    m_menu.SetDefaultItem(IDS_M_OPEN);
    // Position 0 is the about item, provided its text was found above.
    if (anyPrinting) m_menu.EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
    return &m_menu;
}

void CVqTaskBarApplet::ReleaseMenu(CMenu*) {
    // The menu is the applet's own and is built again at the next click.
    m_menu.Destroy();
}

void CVqTaskBarApplet::HandleMenuCommand(int command) {
    CVqAgentApp* app = CVqAgentApp::GetAgent();
    switch (command) {
        case IDS_M_ABOUT: {
            CAboutDlg about(m_identity, m_pMonitor ? &m_pMonitor->m_printers : nullptr, m_pMonitor);
            about.DoModal();
            return;
        }
        case IDS_M_ERR_OPEN:
        case IDS_M_PRINT_OPEN: {
            MENUITEMINFO info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STATE;
            if (!m_menu.GetMenuItemInfo(static_cast<UINT>(command), &info)) {
                Trace(command == IDS_M_ERR_OPEN
                          ? "CVqTaskBarApplet::HandleMenuCommand(IDS_M_ERR_OPEN) : "
                            "GetMenuItemInfo() failed. GetLastError() = %d\n"
                          : "CVqTaskBarApplet::HandleMenuCommand(IDS_M_PRINT_OPEN) : "
                            "GetMenuItemInfo() failed. GetLastError() = %d\n",
                      GetLastError());
                return;
            }
            // The new setting is the opposite of the mark the user saw: a checked item passes
            // FALSE to the setter.
            const BOOL checked = (info.fState & MFS_CHECKED) != 0;
            if (app == nullptr) return;
            if (command == IDS_M_ERR_OPEN)
                app->SetOpenOnError(!checked);
            else
                app->SetOpenWhenPrinting(!checked);
            return;
        }
        case IDS_M_OPEN:
            if (m_pMonitor) m_pMonitor->ShowStatusWindows(nullptr);
            return;
        case IDS_M_EXIT:
            if (m_pMonitor) m_pMonitor->RemoveAllPrinters();
            CloseApplet();
            return;
        default:
            break;
    }
    if (command >= ID_FIRST_PRINTER) {
        CString name;
        // The number alone does not identify a printer, as the map may have changed since; the
        // item's text gives the name that was clicked.
        if (!m_menu.GetSafeHmenu() || !m_menu.GetMenuText(static_cast<UINT>(command), name)) {
            Trace("CVqTaskBarApplet::HandleMenuCommand() : GetMenuText() returns FALSE\n");
            return;
        }
        if (m_pMonitor) m_pMonitor->ShowStatusWindows(name);
    }
}

void CVqTaskBarApplet::OnLeftDoubleClick() {
    if (m_pMonitor) m_pMonitor->ShowStatusWindows(nullptr);
}

BOOL CVqTaskBarApplet::PostAppletMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Posting returns without waiting for the message to be handled; without a window the result
    // is FALSE.
    return s_hWnd ? ::PostMessageA(s_hWnd, message, wParam, lParam) : FALSE;
}
