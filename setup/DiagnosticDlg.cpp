/*
 * Registers the diagnosis dialog's template during static initialisation, then fills the dialog
 * from the strings its caller has set and lets the "?" button show and hide the explanation in
 * turn. The setters must run before the dialog opens, since the strings are read only in
 * OnInitDialog.
 */
#include "DiagnosticDlg.h"

#include "ConnectionTestDialogs.h"
#include "win32/resource_script.h"

using namespace connection_test;

namespace {

const std::vector<BYTE>& Template() {
    // The local static is complete before kResources takes its address, and it outlives
    // gRegistrar, whose entry points into it.
    static const std::vector<BYTE> kTemplate = DiagnosticTemplate();
    return kTemplate;
}

const plat::ResourceData kResources[] = {{plat::RT_DIALOG_ID, static_cast<WORD>(IDD_DIAGNOSTIC),
                                          LANG_NEUTRAL, Template().data(),
                                          static_cast<DWORD>(Template().size())}};
const plat::ResourceRegistrar gRegistrar({kResources, {}, nullptr});

}  // namespace

BOOL CDiagnosticDlg::s_bShowToolTip = TRUE;

BEGIN_MESSAGE_MAP(CDiagnosticDlg, CDialog)
ON_BN_CLICKED(IDC_DIAGNOSIS, &CDiagnosticDlg::OnHelpButton)
END_MESSAGE_MAP()

CDiagnosticDlg::CDiagnosticDlg(CWnd* parent) : CDialog(kDialogId, parent) {}

BOOL CDiagnosticDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    if (CWnd* text = GetDlgItem(IDC_TEXT)) text->SetWindowText(m_strText);
    m_ToolTip.Create(this);
    CString explanation = m_strExplanation;
    explanation.TrimRight();
    m_ToolTip.SetText(explanation);
    return TRUE;
}

void CDiagnosticDlg::OnHelpButton() {
    if (s_bShowToolTip) {
        CRect rect;
        GetWindowRect(&rect);
        // Afterwards rect.bottom is the window's lower edge seen from the client area.
        ScreenToClient(&rect);
        m_ToolTip.SetWidth(rect.Width());
        m_ToolTip.Show(CPoint(rect.left, rect.bottom));
    } else {
        m_ToolTip.Hide();
    }
    s_bShowToolTip = !s_bShowToolTip;
}
