// The main dialog.
#include "FirmwareUpdateDlg.h"

#include <afxdlgs.h>
#include <shellapi.h>

#include "AppStringTable.h"
#include "CheckMatchDlg.h"
#include "DeviceProxy.h"
#include "FWFileLoader.h"
#include "FlashwickHost.h"
#include "FlashwickResourceIds.h"

namespace {

// Runs the main window around one piece of state, the path in the edit box. The initial file, the
// browse dialog and a dropped file all just write that box, and Start and Check read it when
// pressed. Start hands the path to the host for the upload. Check identifies the device, passes
// its numbers to the file loader, has the file evaluated and opens the check dialog.
CString Text(LPCTSTR key) { return CAppStringTable::Instance()->GetString(key); }

// A dropped path is taken up to this many characters.
constexpr UINT kMaxDroppedPath = 1024;

// The title's font, made once from the title static's own (a control without one
// draws with its dialog's) and kept while the program runs.
CFont& TitleFont(CWnd* title) {
    // Static because the title control only borrows the font, which must outlive each dialog using
    // it. Later dialogs get the same font, whatever their own title static uses.
    static CFont font;
    if (!font.GetSafeHandle()) {
        LOGFONT logFont = {};
        CFont* own = title->GetFont();
        if (!own) own = title->GetParent()->GetFont();
        if (own) own->GetLogFont(&logFont);
        logFont.lfWeight = FW_BOLD;
        // Doubling keeps the sign, which tells Windows how to measure the height: -11 becomes -22.
        logFont.lfHeight *= 2;
        logFont.lfQuality = PROOF_QUALITY;
        logFont.lfPitchAndFamily = FF_ROMAN;
        font.CreateFontIndirect(&logFont);
    }
    return font;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFirmwareUpdateDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_DROPFILES()
ON_WM_DEVICECHANGE()
ON_WM_HELPINFO()
ON_BN_CLICKED(IDC_BTN_BROWSE, &CFirmwareUpdateDlg::OnBrowse)
ON_BN_CLICKED(IDC_BTN_STARTUPLOAD, &CFirmwareUpdateDlg::OnStartUpload)
ON_BN_CLICKED(IDC_BTN_CHECK, &CFirmwareUpdateDlg::OnCheck)
ON_BN_CLICKED(IDC_BTN_QUIT, &CFirmwareUpdateDlg::OnQuit)
END_MESSAGE_MAP()

CFirmwareUpdateDlg::CFirmwareUpdateDlg(CWnd* pParent, LPCTSTR initialFile)
    : CDialog(IDD_FIRMWAREUPDATE_DIALOG, pParent),
      m_hIcon(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME))),
      m_initialFile(initialFile ? initialFile : _T("")) {}

BOOL CFirmwareUpdateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetWindowText(Text(_T("UpdateWindowTitle")));
    CWnd* title = GetDlgItem(IDC_STATIC_TITLE);
    title->SetWindowText(Text(_T("AppTitle")));
    title->SetFont(&TitleFont(title));
    SetDlgItemText(IDC_STATIC_FILE, Text(_T("StaticFileToUpload")));
    SendDlgItemMessage(
        IDC_BTN_BROWSE, BM_SETIMAGE, IMAGE_ICON,
        reinterpret_cast<LPARAM>(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_BROWSE))));
    SetDlgItemText(IDC_BTN_STARTUPLOAD, Text(_T("BtnStartUpload")));
    SetDlgItemText(IDC_BTN_CHECK, Text(_T("BtnCheckFW")));
    SetDlgItemText(IDC_BTN_QUIT, Text(_T("BtnQuit")));
    // Only fills the box; the file is not read until Start or Check is pressed.
    if (!m_initialFile.IsEmpty()) SetDlgItemText(IDC_EDIT_FILE, m_initialFile);
    // Without this the window gets no drop messages and OnDropFiles would not run.
    DragAcceptFiles(TRUE);
    return TRUE;
}

void CFirmwareUpdateDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    // Made only for the minimised window, because the base class does its own painting above and a
    // paint cycle can be begun just once per message.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Centres the icon, rounding an odd remainder up: a width of 37 with a 32-pixel icon gives (37
    // - 32 + 1) / 2 = 3.
    const int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CFirmwareUpdateDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

CString CFirmwareUpdateDlg::FilePath() const {
    CString path;
    GetDlgItemText(IDC_EDIT_FILE, path);
    return path;
}

void CFirmwareUpdateDlg::OnBrowse() {
    CString filter;
    // The filter is a name and a pattern separated by '|' and closed by "||", so the translated
    // name must not contain a '|'.
    filter.Format(_T("%s (*.%s)|*.%s||"), Text(_T("FileFilterName")).GetString(), _T("fwf"),
                  _T("fwf"));
    CFileDialog dialog(TRUE, _T("fwf"), nullptr, OFN_EXPLORER | OFN_LONGNAMES | OFN_HIDEREADONLY,
                       filter, this);
    if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_EDIT_FILE, dialog.GetPathName());
}

void CFirmwareUpdateDlg::OnStartUpload() {
    CWaitCursor wait;
    const CString path = FilePath();
    if (!path.IsEmpty()) {
        FlashwickHost()->UploadFirmware(path);
        return;
    }
    ::MessageBox(m_hWnd, Text(_T("NOFWFileSpecified")), Text(_T("TitleError")),
                 MB_OK | MB_ICONERROR);
}

void CFirmwareUpdateDlg::OnCheck() {
    CWaitCursor wait;
    CFlashwickHost* host = FlashwickHost();
    CDeviceProxy* proxy = host->GetDeviceProxy();
    const DeviceError error = proxy->CallWhoAreYou();
    // An error is shown but does not end the check: the file is still evaluated and shown, with
    // whatever the proxy then holds about the device.
    if (error != DE_OK) host->ShowConnectError(error);
    CFWFileLoader* loader = host->GetFWFileLoader();
    // Has to come before the load, which evaluates the file against these numbers.
    loader->SetDeviceInfo(proxy->GetULDeviceType(), proxy->GetULBootloaderVersion(),
                          proxy->GetULMainFWVersion());
    // True also for a refused file or an empty box, so the check dialog opens then too. False
    // means the loader has already told the user why.
    if (loader->loadAndEvalFWFile(FilePath())) {
        CCheckMatchDlg check(this);
        check.DoModal();
    }
}

void CFirmwareUpdateDlg::OnQuit() { EndDialog(IDCANCEL); }

void CFirmwareUpdateDlg::OnDropFiles(HDROP hDropInfo) {
    TCHAR path[kMaxDroppedPath + 1] = {};
    // Index 0 takes the first file when several are dropped. The size passed includes the
    // terminating null.
    if (::DragQueryFile(hDropInfo, 0, path, kMaxDroppedPath + 1) > 0)
        SetDlgItemText(IDC_EDIT_FILE, path);
    ::DragFinish(hDropInfo);
}

BOOL CFirmwareUpdateDlg::OnDeviceChange(UINT, DWORD_PTR) {
    // The proxy is told of the change, but its answer is not used: this window shows no device
    // data, and Check asks the device anew.
    FlashwickHost()->GetDeviceProxy()->OnDeviceChange();
    return TRUE;
}

BOOL CFirmwareUpdateDlg::OnHelpInfo(tagHELPINFO*) { return TRUE; }
