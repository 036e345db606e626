// The upload's progress dialog.
#include "LoadingFirmwareDlg.h"

#include <commctrl.h>

#include "AppStringTable.h"
#include "DeviceProxy.h"
#include "FlashwickHost.h"
#include "FlashwickResourceIds.h"

namespace {

CString Text(LPCTSTR key) { return CAppStringTable::Instance()->GetString(key); }

// How long the full bar stays before the dialog closes.
constexpr DWORD kLingerMs = 1000;

}  // namespace

BEGIN_MESSAGE_MAP(CLoadingFirmwareDlg, CDialog)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CLoadingFirmwareDlg::CLoadingFirmwareDlg(CWnd* pParent, const BYTE* image, long length)
    : CDialog(IDD_LOADINGFIRMWARE_DIALOG, pParent), m_pImage(image), m_length(length) {}

BOOL CLoadingFirmwareDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_STATIC_LOADING, Text(_T("LoadingFirmware")));
    SetWindowText(Text(_T("AppTitle")));
    // Plain handles are kept for the upload thread, which must not go through this thread's MFC
    // window objects.
    m_hDialog = m_hWnd;
    m_hBar = ::GetDlgItem(m_hWnd, IDC_PROGRESS_UPLOAD);
    // Set before the start, since the upload thread may finish and clear it before StartFWUpload
    // returns. Set afterwards, it would stay true and the dialog could not be closed.
    m_bBusy = true;
    m_bStarted = FlashwickHost()->GetDeviceProxy()->StartFWUpload(m_pImage, m_length, this);
    // No upload runs, so this code clears the flag itself and ends the dialog from within its
    // initialisation; DoModal then returns IDCANCEL.
    if (!m_bStarted) {
        m_bBusy = false;
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

// SendMessage holds the upload thread until the dialog's thread has updated the bar. Phase 3 of 12
// fills a quarter of it.
void CLoadingFirmwareDlg::Notify_UploadProgress(WORD phaseId, WORD phaseCount) {
    ::SendMessage(m_hBar, PBM_SETRANGE32, 0, phaseCount);
    ::SendMessage(m_hBar, PBM_SETPOS, phaseId, 0);
}

void CLoadingFirmwareDlg::Notify_UploadFinished() {
    const HWND bar = m_hBar;
    const HWND dialog = m_hDialog;
    // From here on the user may close the dialog, and its object may be gone: only
    // the windows' handles are used.
    m_bBusy = false;
    // PBM_GETRANGE with FALSE returns the upper limit, so the bar is filled whichever phase was
    // reported last.
    const auto upper = static_cast<int>(::SendMessage(bar, PBM_GETRANGE, FALSE, 0));
    ::SendMessage(bar, PBM_SETPOS, static_cast<WPARAM>(upper), 0);
    ::Sleep(kLingerMs);
    ::PostMessage(dialog, WM_CLOSE, 0, 0);
}

void CLoadingFirmwareDlg::OnOK() {
    if (!m_bBusy) EndDialog(m_bStarted ? IDOK : IDCANCEL);
}

// The WM_CLOSE posted at the end of an upload arrives here as Cancel, so a started upload still
// gives IDOK.
void CLoadingFirmwareDlg::OnCancel() {
    if (!m_bBusy) EndDialog(m_bStarted ? IDOK : IDCANCEL);
}

BOOL CLoadingFirmwareDlg::OnHelpInfo(tagHELPINFO*) { return TRUE; }
