// The check dialog: the connected device's type and firmware beside the chosen
// file's version and the devices it serves. Fills in the device's side again when a
// device arrives while it is open.
#pragma once

#include <afxwin.h>

#include "ctrlvane/Label.h"

class CCheckMatchDlg : public CDialog {
public:
    explicit CCheckMatchDlg(CWnd* pParent = nullptr);

protected:
    BOOL OnInitDialog() override;

    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

private:
    // The proxy's last identification into the device's fields.
    void ShowDevice();

    CLabel m_fileLine;
    CLabel m_deviceFwCaption;
    CLabel m_fileFwCaption;
    CLabel m_deviceTypeCaption;
    CLabel m_compDeviceCaption;
    CLabel m_bootloaderCaption;
    CLabel m_fileVersion;
    CLabel m_deviceType;
    CLabel m_bootloader;
    CListBox m_fileDevices;
    CFont m_groupFont;
};
