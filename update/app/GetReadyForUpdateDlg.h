// The wait dialog shown while the device gets ready for an update: a bar sweeps to
// and fro until the device answers. Ends with OK when the device is ready, with
// Cancel when it refused or the user gave up.
#pragma once

#include <afxwin.h>

#include <atomic>

#include "FWGRFUObserver.h"
#include "ctrlvane/Label.h"
#include "ctrlvane/ProgressCtrlX.h"

class CGetReadyForUpdateDlg : public CDialog, public FWGRFUObserver {
public:
    // The sweep's timer.
    static constexpr UINT_PTR kSweepTimer = 1;

    explicit CGetReadyForUpdateDlg(CWnd* pParent = nullptr);

    // The sweep goes on from where the program's last wait dialog left it; this
    // puts it back where the program starts it (for tests that share a process).
    static void ResetSweep();

    // On the proxy's get-ready thread: they only post to the dialog.
    void Notify_GetReadyForUpdate_OK() override;
    void Notify_GetReadyForUpdate_NOK() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

private:
    void Post(int command);

    CTovaLabel m_label;
    CProgressCtrlX m_progress;
    // The window the proxy's thread posts to, set before the thread starts.
    std::atomic<HWND> m_hPostTarget{nullptr};
    // The proxy's thread has told its answer: it will not call this dialog again.
    std::atomic<bool> m_bAnswered{false};
};
