// The progress dialog of an upload: starts the upload once its window exists, shows
// the phases the device acknowledges, and closes itself when the upload finished.
// The user cannot close it while the upload runs.
#pragma once

#include <afxwin.h>

#include <atomic>

#include "FWUploalObserver.h"

class CLoadingFirmwareDlg : public CDialog, public FWUploalObserver {
public:
    // The image stays the caller's and must outlive the dialog's run.
    CLoadingFirmwareDlg(CWnd* pParent, const BYTE* image, long length);

    // DoModal gives IDOK after an upload that started (whatever its outcome) and
    // IDCANCEL when it could not start.
    bool HasUploadStarted() const { return m_bStarted; }

    // On the upload thread: they reach the dialog by messages only.
    void Notify_UploadProgress(WORD phaseId, WORD phaseCount) override;
    void Notify_UploadFinished() override;

protected:
    BOOL OnInitDialog() override;
    // Both ignored while the upload runs.
    void OnOK() override;
    void OnCancel() override;

    afx_msg BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

private:
    const BYTE* m_pImage;
    long m_length;
    // Cleared on the upload thread.
    std::atomic<bool> m_bBusy{false};
    bool m_bStarted = false;
    // Both set before the upload starts.
    HWND m_hDialog = nullptr;
    HWND m_hBar = nullptr;
};
