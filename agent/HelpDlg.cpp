/*
 * Shows a fixed text in the colours of the agent's settings. SetText must come before the dialog
 * opens, because OnInitDialog copies the text into the control once. OnInitDialog also makes the
 * brush and the text colour that OnCtlColor hands out at each repaint.
 */
#include "HelpDlg.h"

#include <utility>

#include "InfoDialogs.h"
#include "InfoResourceIds.h"

BEGIN_MESSAGE_MAP(CHelpDlg, CDialog)
ON_WM_CTLCOLOR()
ON_WM_NCHITTEST()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CHelpDlg::CHelpDlg(CAgentIdentity identity, CWnd* parent)
    : CDialog(IDD_HELP, parent),
      m_textColor(::GetSysColor(COLOR_BTNTEXT)),
      m_identity(std::move(identity)) {}

CHelpDlg::~CHelpDlg() = default;

COLORREF CHelpDlg::GetDialogBkColor() const {
    LOGBRUSH logBrush{};
    if (m_pBrush && m_pBrush->GetLogBrush(&logBrush)) return logBrush.lbColor;
    return ::GetSysColor(COLOR_BTNFACE);
}

BOOL CHelpDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pBrush = info_dialogs::CreateBackgroundBrush(m_identity, "CHelpDlg::OnInitDialog()");
    m_textColor = info_dialogs::TextColorSetting(m_identity);
    if (info_dialogs::CreateDialogFont(m_font, "CHelpDlg::OnInitDialog()"))
        info_dialogs::ApplyFont(this, m_font, {IDC_INFO_TEXT1});
    SetDlgItemText(IDC_INFO_TEXT1, m_strText);
    return TRUE;
}

HBRUSH CHelpDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(m_textColor);
    // Without a brush the default background stays, but the text colour set above still applies.
    if (m_pBrush == nullptr) return brush;
    // Text paints its own background, so it needs the brush's colour to avoid boxes around the
    // letters. The returned brush remains owned by m_pBrush.
    pDC->SetBkColor(GetDialogBkColor());
    return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
}

LRESULT CHelpDlg::OnNcHitTest(CPoint point) {
    return info_dialogs::DragAnywhere(CDialog::OnNcHitTest(point));
}

BOOL CHelpDlg::OnHelpInfo(tagHELPINFO*) { return FALSE; }
