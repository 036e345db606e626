/*
 * Builds the wizard's sheet around a wizard control wired to the application's printer model, then
 * sets its font and title and turns away users without administrator rights.
 */
#include "SetupSheet.h"

#include "OSVersionInfo.h"
#include "PrinterParameter.h"
#include "WizmoraApp.h"
#include "WizmoraLog.h"
#include "WizmoraSystem.h"

namespace {

CWizmoraApp& App() { return *GetWizmoraApp(); }

}  // namespace

BOOL CreateWizardFont(CFont& font) {
    font.DeleteObject();
    // The size is in tenths of a point: 110 is 11 points.
    return font.CreatePointFont(110, "Arial Unicode MS");
}

BEGIN_MESSAGE_MAP(CSetupSheet, CPropertySheet)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSetupSheet::CSetupSheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage),
      m_WizardControl(*App().GetPrinterParameter(), &App().GetSetupParams(),
                      &App().GetInstallResult()) {
    m_psh.dwFlags &= ~PSH_HASHELP;
}

CSetupSheet::~CSetupSheet() = default;

BOOL CSetupSheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    if (CreateWizardFont(m_Font)) SetFont(&m_Font);
    if (IsWin2000OrLater() && !IsAdmin()) {
        Log("CSetupSheet::OnInitDialog() : IsAdmin() returns FALSE\n");
        AfxMessageBox(App().GetText("IsAdmin"), MB_OK | MB_ICONSTOP);
        // Posted, not sent: the rest of this handler still runs, and the sheet closes once its
        // messages are processed.
        PostMessage(WM_CLOSE);
    }
    SetTitle(App().GetText("Caption"));
    return result;
}

BOOL CSetupSheet::OnHelpInfo(tagHELPINFO*) { return FALSE; }
