/*
 * Fills and paints the about box from two sources: the identity, which supplies its texts and
 * colours, and the printer list, which supplies the tree. OnInitDialog does the loading once, and
 * the paint and colour handlers then use the brush, icon and text colour it left in the members.
 * OnButton1 works from the finished controls, so an export holds what the box shows.
 */
#include "AboutDlg.h"

#include <utility>

#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "InfoDialogs.h"
#include "InfoResourceIds.h"
#include "InformationExport.h"
#include "Printers.h"
#include "Trace.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_CTLCOLOR()
ON_WM_NCHITTEST()
ON_WM_HELPINFO()
ON_WM_PAINT()
ON_BN_CLICKED(IDC_INFO_BUTTON1, &CAboutDlg::OnButton1)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CAgentIdentity identity, CPrinters* printers, CWnd* parent)
    : CDialog(IDD_ABOUTBOX, parent),
      m_textColor(::GetSysColor(COLOR_BTNTEXT)),
      m_pPrinters(printers),
      m_identity(std::move(identity)) {}

CAboutDlg::~CAboutDlg() {
    // LoadImageA without LR_SHARED gives an icon that the caller owns, so it has to be destroyed
    // here.
    if (m_hIcon) ::DestroyIcon(m_hIcon);
}

BOOL CAboutDlg::DestroyWindow() {
    // From here on OnCtlColor returns the base brush and GetDialogBkColor falls back to the button
    // face colour.
    m_pBrush.reset();
    return CDialog::DestroyWindow();
}

COLORREF CAboutDlg::GetDialogBkColor() const {
    LOGBRUSH logBrush{};
    if (m_pBrush && m_pBrush->GetLogBrush(&logBrush)) return logBrush.lbColor;
    return ::GetSysColor(COLOR_BTNFACE);
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pBrush = info_dialogs::CreateBackgroundBrush(m_identity, "CAboutDlg::OnInitDialog()");
    m_textColor = info_dialogs::TextColorSetting(m_identity);
    // A control given a font uses the handle and makes no copy, which is why the font is a member
    // that lives as long as the box.
    if (info_dialogs::CreateDialogFont(m_font, "CAboutDlg::OnInitDialog()"))
        info_dialogs::ApplyFont(this, m_font,
                                {IDC_INFO_TEXT1, IDC_INFO_TEXT2, IDC_INFO_TREE, IDOK});

    const CString description = m_identity.GetVersionString("FileDescription");
    SetWindowText(FormatText(IDS_ABOUT_TITLE, static_cast<LPCSTR>(description)));
    WORD version[4];
    // The result can be ignored because a failed read leaves four zeros. Of a version 2, 5, 1, 0
    // only the 2 and the 5 are shown.
    m_identity.GetProductVersion(version);
    SetDlgItemText(IDC_INFO_TEXT1, FormatText(IDS_ABOUT_VERSION, static_cast<LPCSTR>(description),
                                              version[0], version[1]));
    SetDlgItemText(IDC_INFO_BUTTON1, LoadText(IDS_EXPORT));
    SetDlgItemText(IDOK, LoadText(IDS_CLOSE));
    CString legal;
    legal.Format("%s %s", static_cast<LPCSTR>(m_identity.GetVersionString("LegalCopyright")),
                 static_cast<LPCSTR>(m_identity.GetVersionString("CompanyName")));
    SetDlgItemText(IDC_INFO_TEXT2, legal);

    m_hIcon = static_cast<HICON>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_ABOUT), IMAGE_ICON, 0, 0, 0));
    if (m_hIcon == nullptr)
        Trace("CAboutDlg::OnInitDialog() : LoadImage(%d) failed. GetLastError() = %d\n", IDI_ABOUT,
              GetLastError());

    if (m_tree.SubclassDlgItem(IDC_INFO_TREE, this)) {
        CDeviceControl::LoadStateIcons(m_images);
        // The tree neither copies nor owns the image list, so m_images must outlive its use here.
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
        if (m_pPrinters != nullptr) {
            POSITION pos = m_pPrinters->m_map.GetStartPosition();
            while (pos != nullptr) {
                CString name;
                CDeviceControl* control = nullptr;
                m_pPrinters->m_map.GetNextAssoc(pos, name, control);
                if (control == nullptr) continue;
                // A new object for each printer keeps one printer's values out of the next one's
                // branch. The reads run one after another on this thread, before the box finishes
                // opening.
                CDeviceInformation information;
                control->ReadDeviceInformation(&information);
                control->FillInformationTree(&information, &m_tree, TVI_ROOT);
            }
        }
    }
    return TRUE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(m_textColor);
    if (m_pBrush == nullptr) return brush;
    if (pWnd != nullptr && pWnd->GetDlgCtrlID() == IDC_INFO_TREE) return brush;
    // Text is drawn on the background colour of the device context, so it must match the brush or
    // each label would show a differently coloured box.
    pDC->SetBkColor(GetDialogBkColor());
    return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
}

LRESULT CAboutDlg::OnNcHitTest(CPoint point) {
    return info_dialogs::DragAnywhere(CDialog::OnNcHitTest(point));
}

BOOL CAboutDlg::OnHelpInfo(tagHELPINFO*) { return FALSE; }

void CAboutDlg::OnPaint() {
    // Constructed even when there is no icon: it validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (m_hIcon) ::DrawIconEx(dc.GetSafeHdc(), 20, 20, m_hIcon, 75, 75, 0, nullptr, DI_NORMAL);
}

void CAboutDlg::OnButton1() {
    CString path = info_dialogs::AskExportPath(this, IDS_INFO_FILES, "Info");
    if (path.IsEmpty()) return;
    CString version, legal;
    GetDlgItemText(IDC_INFO_TEXT1, version);
    GetDlgItemText(IDC_INFO_TEXT2, legal);
    if (!ExportAboutInformation(path, version, legal, &m_tree, CTime::GetCurrentTime()))
        info_dialogs::ReportExportFailure(this, path, GetLastError());
}
