// The updater's main dialog: choose a firmware file (typed, browsed or dropped),
// check it against the device, start the update, quit.
#pragma once

#include <afxwin.h>

class CFirmwareUpdateDlg : public CDialog {
public:
    CFirmwareUpdateDlg(CWnd* pParent, LPCTSTR initialFile);

protected:
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnBrowse();
    afx_msg void OnStartUpload();
    afx_msg void OnCheck();
    afx_msg void OnQuit();
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

private:
    CString FilePath() const;

    HICON m_hIcon;
    CString m_initialFile;
};
