// The pages that give the printer its Wi-Fi settings: the expert Wi-Fi and WEP
// pages, the standard WEP page, the standard SSID page of the path without the
// cable and the page of the existing network's SSID. Each shows the record when
// it is shown and puts back what the user accepted before the wizard moves on;
// what the record cannot hold is refused with a message, and the page stays.
#pragma once

#include "LocalizedComboBox.h"
#include "PageToolTip.h"
#include "SetupPropPage.h"

class CPrinterParameter;

// The expert path's SSID, network type and channel.
class CWifiParameter : public CSetupPropPage {
    DECLARE_DYNAMIC(CWifiParameter)
public:
    CWifiParameter();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

private:
    CNetworkTypeComboBox m_NetworkType;
    CChannelComboBox m_Channel;
};

// What both WEP pages share: the key field's format hint, which also decides
// whether Next is offered, and the refusal of a key the printer cannot take.
class CWepPageBase : public CSetupPropPage {
    DECLARE_DYNAMIC(CWepPageBase)
public:
    explicit CWepPageBase(UINT dialogId);
    // The title, the encryption and key labels, the key's limit and the
    // encryption list.
    BOOL OnInitDialog() override;

protected:
    // Shows the key's format in the hint; Back and Next for a valid key, Back
    // alone for any other.
    void ShowKeyFormat();
    CString GetKeyText() const;
    // With WEP chosen, a key the printer cannot take is refused with a message;
    // TRUE when the key may be stored.
    BOOL AcceptKey(const CString& key, bool blankRefused);
    CPrinterParameter& Printer() const;

    CEncryptionComboBox m_Encryption;
};

// The expert path's encryption, authentication, active key and key value.
class CWepParameter : public CWepPageBase {
    DECLARE_DYNAMIC(CWepParameter)
public:
    CWepParameter();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    afx_msg void OnEncryptionChange();
    afx_msg void OnKeyChange();
    DECLARE_MESSAGE_MAP()

private:
    CAuthenticationComboBox m_Authentication;
    CActiveKeyComboBox m_ActiveKey;
};

// The standard paths' encryption and one key.
class CSimpleWepParameter : public CWepPageBase {
    DECLARE_DYNAMIC(CSimpleWepParameter)
public:
    CSimpleWepParameter();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    afx_msg void OnEncryptionChange();
    afx_msg void OnKeyChange();
    DECLARE_MESSAGE_MAP()

private:
    CPageToolTip m_ToolTip;
};

// An SSID page of a standard path: the field starts empty, a tip explains it, and
// Next stores the SSID with the network type of its path.
class CSsidPageBase : public CSetupPropPage {
    DECLARE_DYNAMIC(CSsidPageBase)
public:
    CSsidPageBase(UINT dialogId, LPCSTR banner, BYTE networkType);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    // Called with the SSID stored, before the base Next.
    virtual void LogSsid(const CString& ssid);

private:
    LPCSTR m_pBanner;
    BYTE m_nNetworkType;
    CPageToolTip m_ToolTip;
};

// The standard ad hoc path without the cable: the SSID printed on the parameter
// sheet.
class CSimpleWiFiParameter : public CSsidPageBase {
    DECLARE_DYNAMIC(CSimpleWiFiParameter)
public:
    CSimpleWiFiParameter();

protected:
    void LogSsid(const CString& ssid) override;
};

// The standard infrastructure path when the PC cannot be read: the SSID of the
// existing network.
class CRetrieveParameterDlg : public CSsidPageBase {
    DECLARE_DYNAMIC(CRetrieveParameterDlg)
public:
    CRetrieveParameterDlg();
};
