// The get-ready wait dialog and its sweeping bar.
#include "GetReadyForUpdateDlg.h"

#include <Tracelor.h>

#include "AppStringTable.h"
#include "DeviceProxy.h"
#include "FlashwickHost.h"
#include "FlashwickResourceIds.h"
#include "FlashwickTrace.h"

namespace {

CString Text(LPCTSTR key) { return CAppStringTable::Instance()->GetString(key); }

// A COLORREF holds blue in its high byte and red in its low one, so this is pure blue.
constexpr COLORREF kBlue = 0xFF0000;
// The bar's range of 100 plus the band's width of 30. At one step each 10 ms, a sweep in one
// direction takes at least 1.3 seconds.
constexpr int kSweepEnd = 130;
constexpr UINT kSweepMs = 10;
// The band that runs along the bar (the library's band width).
constexpr int kBandWidth = 30;

// The sweep goes on from where the last wait dialog of the program left it.
int g_position = 0;
int g_step = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CGetReadyForUpdateDlg, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CGetReadyForUpdateDlg::CGetReadyForUpdateDlg(CWnd* pParent)
    : CDialog(IDD_GETREADYFORUPDATE_DIALOG, pParent) {}

void CGetReadyForUpdateDlg::ResetSweep() {
    g_position = 0;
    g_step = 1;
}

BOOL CGetReadyForUpdateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The controls must be attached to their windows before the calls below can reach them.
    m_label.SubclassDlgItem(IDC_LABEL_GETREADY, this);
    m_progress.SubclassDlgItem(IDC_PROGRESS_GETREADY, this);
    m_label.SetWindowTextW(Text(_T("GetingReadyForUpdate")));
    SetWindowText(Text(_T("AppTitle")));
    m_progress.ModifyStyle(0, PBSX_GRADIENT | PBSX_BAND, SWP_FRAMECHANGED);
    m_progress.SetGradientColors(::GetSysColor(COLOR_SCROLLBAR), kBlue);
    m_progress.SetBandWidth(kBandWidth);
    m_progress.SetRange32(0, 100);
    m_progress.SetPos(50);
    SetTimer(kSweepTimer, kSweepMs, nullptr);
    SetDlgItemText(IDOK, Text(_T("IDOK")));
    SetDlgItemText(IDCANCEL, Text(_T("IDCANCEL")));
    // The device may answer as soon as the next call is made; with no target set, Post would drop
    // the answer and the dialog would go on waiting.
    m_hPostTarget = m_hWnd;
    FlashwickHost()->GetDeviceProxy()->CallGetReadyForUpdate(this);
    return TRUE;
}

// Shows the position, then moves it and turns at the ends. From 129 the step gives 130, so the
// gradient is swapped and the step becomes -1; the next tick shows 130 and goes on to 129. At 0
// the same happens the other way round.
void CGetReadyForUpdateDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kSweepTimer) return;
    m_progress.SetPos(g_position);
    g_position += g_step;
    if (g_position >= kSweepEnd) {
        m_progress.SetGradientColors(kBlue, ::GetSysColor(COLOR_SCROLLBAR));
        g_step = -1;
    } else if (g_position <= 0) {
        m_progress.SetGradientColors(::GetSysColor(COLOR_SCROLLBAR), kBlue);
        g_step = 1;
    }
}

void CGetReadyForUpdateDlg::OnDestroy() {
    KillTimer(kSweepTimer);
    // From here on an answer from the proxy's thread finds no target and is dropped.
    m_hPostTarget = nullptr;
    // Ended before the device answered (the user's OK): the get-ready thread must
    // not call a dialog that is gone.
    if (!m_bAnswered) FlashwickHost()->GetDeviceProxy()->CancelGetReadyForUpdate();
    CDialog::OnDestroy();
}

BOOL CGetReadyForUpdateDlg::OnHelpInfo(tagHELPINFO*) { return TRUE; }

// Imitates a click on the button, so OnOK or OnCancel runs on the dialog's own thread. The handle
// is loaded once, so the window tested is the window posted to.
void CGetReadyForUpdateDlg::Post(int command) {
    if (HWND target = m_hPostTarget.load()) ::PostMessage(target, WM_COMMAND, command, 0);
}

void CGetReadyForUpdateDlg::Notify_GetReadyForUpdate_OK() {
    TracePrintfW(kFlashwickModule, _T("CGetReadyForUpdateDlg::Notify_GetReadyForUpdate_OK"));
    // Set before the post, because the dialog may handle the message and reach OnDestroy at once,
    // where an unset flag would cancel a request that is already answered.
    m_bAnswered = true;
    Post(IDOK);
}

void CGetReadyForUpdateDlg::Notify_GetReadyForUpdate_NOK() {
    TracePrintfW(kFlashwickModule, _T("CGetReadyForUpdateDlg::Notify_GetReadyForUpdate_NOK"));
    m_bAnswered = true;
    Post(IDCANCEL);
}

void CGetReadyForUpdateDlg::OnOK() { EndDialog(IDOK); }

void CGetReadyForUpdateDlg::OnCancel() {
    FlashwickHost()->GetDeviceProxy()->CancelGetReadyForUpdate();
    EndDialog(IDCANCEL);
}
