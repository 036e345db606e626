/*
 * Shows one printer's information tree beside a column of buttons, and exports the tree or the
 * printer's logs. OnInitDialog sets the fonts and captions, sizes and places the controls, then
 * attaches and fills the tree, which OnButton1 later writes out as it stands. The control and the
 * information are borrowed pointers, so both must outlive the dialog; either may be null, which
 * leaves the tree empty.
 */
#include "InfoDlg.h"

#include <algorithm>

#include "Device.h"
#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "InfoDialogs.h"
#include "InfoResourceIds.h"
#include "InformationExport.h"

BEGIN_MESSAGE_MAP(CInfoDlg, CDialog)
ON_WM_NCHITTEST()
ON_WM_HELPINFO()
ON_BN_CLICKED(IDC_INFO_BUTTON1, &CInfoDlg::OnButton1)
ON_BN_CLICKED(IDC_INFO_BUTTON2, &CInfoDlg::OnButton2)
END_MESSAGE_MAP()

CInfoDlg::CInfoDlg(CDeviceControl* control, CDeviceInformation* information, CWnd* parent)
    : CDialog(IDD_INFO, parent), m_pControl(control), m_pInformation(information) {}

void CInfoDlg::GetLabelSize(SIZE* size, const CString& text, int controlId) {
    *size = SIZE{0, 0};
    CWnd* control = GetDlgItem(controlId);
    if (control == nullptr) return;
    CClientDC dc(control);
    *size = dc.GetTextExtent(text, text.GetLength());
}

BOOL CInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (info_dialogs::CreateDialogFont(m_font, "CInfoDlg::OnInitDialog()"))
        info_dialogs::ApplyFont(this, m_font,
                                {IDC_INFO_BUTTON1, IDC_INFO_BUTTON2, IDOK, IDC_INFO_TREE});
    const CString labels[3] = {LoadText(IDS_EXPORT), LoadText(IDS_LOGS), LoadText(IDS_CLOSE)};
    const int ids[3] = {IDC_INFO_BUTTON1, IDC_INFO_BUTTON2, IDOK};
    // The smallest button size in pixels. All three buttons share the largest width and height
    // found, so a longer translation widens the whole column.
    int bw = 70, bh = 23;
    for (int i = 0; i < 3; ++i) {
        SetDlgItemText(ids[i], labels[i]);
        SIZE size;
        GetLabelSize(&size, labels[i], ids[i]);
        bw = std::max<int>(bw, size.cx);
        bh = std::max<int>(bh, size.cy);
    }
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    // These pixel positions replace those of the template. With a 370 x 300 client area and 70 x
    // 23 buttons, the column starts at x = 290, with tops at 10, 43 and 267; the tree takes 270 x
    // 280 from (10, 10) and ends 10 pixels short of the buttons.
    if (CWnd* c = GetDlgItem(IDC_INFO_BUTTON1)) c->MoveWindow(w - bw - 10, 10, bw, bh, FALSE);
    if (CWnd* c = GetDlgItem(IDC_INFO_BUTTON2)) c->MoveWindow(w - bw - 10, bh + 20, bw, bh, FALSE);
    if (CWnd* c = GetDlgItem(IDOK)) c->MoveWindow(w - bw - 10, h - bh - 10, bw, bh, FALSE);
    if (CWnd* c = GetDlgItem(IDC_INFO_TREE)) c->MoveWindow(10, 10, w - bw - 30, h - 20, FALSE);

    // Logs are offered for USB printers only; the button is hidden without a control too.
    if (CWnd* logs = GetDlgItem(IDC_INFO_BUTTON2))
        logs->ShowWindow(m_pControl && m_pControl->GetPortType() == CDeviceControl::PORT_USB
                             ? SW_SHOW
                             : SW_HIDE);

    // The tree's methods need its window, so nothing is loaded or filled until the subclassing
    // works.
    if (m_tree.SubclassDlgItem(IDC_INFO_TREE, this)) {
        CDeviceControl::LoadStateIcons(m_images);
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
        if (m_pControl && m_pInformation)
            m_pControl->FillInformationTree(m_pInformation, &m_tree, TVI_ROOT);
        if (HTREEITEM root = m_tree.GetRootItem()) m_tree.Expand(root, TVE_EXPAND);
    }
    return TRUE;
}

LRESULT CInfoDlg::OnNcHitTest(CPoint point) {
    return info_dialogs::DragAnywhere(CDialog::OnNcHitTest(point));
}

BOOL CInfoDlg::OnHelpInfo(tagHELPINFO*) { return FALSE; }

void CInfoDlg::OnButton1() {
    CString path = info_dialogs::AskExportPath(this, IDS_INFO_FILES, "Info");
    if (path.IsEmpty()) return;
    // The export leaves its error code as the last error, so it is read here at once and passed
    // on.
    if (!ExportDeviceInformation(path, &m_tree, CTime::GetCurrentTime()))
        info_dialogs::ReportExportFailure(this, path, GetLastError());
}

void CInfoDlg::OnButton2() {
    // Checked at the click, since the printer can be unplugged while the dialog is open.
    if (m_pControl == nullptr || !m_pControl->IsConnected()) {
        AfxMessageBox(LoadText(IDS_DEVICE_NOT_CONNECTED), MB_ICONEXCLAMATION);
        return;
    }
    CString path = info_dialogs::AskExportPath(this, IDS_LOG_FILES, "Log");
    if (path.IsEmpty()) return;
    if (!ExportDeviceLogs(path, m_pControl->GetDevice(), CTime::GetCurrentTime()))
        info_dialogs::ReportExportFailure(this, path, GetLastError());
}
