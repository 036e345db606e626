// The pages that steer the set-up: the welcome page (standard or expert), the
// installation type (ad hoc or infrastructure), the installation mode (USB cable
// or printed parameter sheet), the cable page, the printed-sheet page, the
// interface choice, the report of the printer's settings for the PC's own Wi-Fi
// tool and the result page. Each takes its texts from its own string table (named
// after its class) and leaves the path to the wizard control.
#pragma once

#include <afxwin.h>

#include "SetupPropPage.h"

// Identifiers of the pages' dialogs and of their controls.
enum : UINT {
    IDD_WELCOME = 129,
    IDD_INSTALL_TYPE = 142,
    IDD_INSTALL_MODE_AH = 143,
    IDD_PLUG_USB_LINE = 144,
    IDD_PRINT_PARAMETER = 147,
    IDD_REPORT_PARAMETER = 149,
    IDD_INSTALL_RESULT = 151,
    IDD_SELECT_INTERFACE = 169,
};
enum : int {
    IDC_SIDE_PICTURE = 1003,
    IDC_STATIC_TITLE = 1004,
    IDC_RADIO_USB = 1068,
    IDC_RADIO_INFRA = 1069,
    IDC_RADIO_PAPER = 1070,
    IDC_EDIT_KEY = 1071,
    IDC_COMBO_INTERFACE = 1079,
    IDC_STATIC_TEXT = 1087,
    IDC_RADIO_ADHOC = 1088,
    IDC_RADIO_EXPERT = 1091,
    IDC_RADIO_SIMPLE = 1095,
    IDC_STATIC_PRESENTATION = 1096,
    IDC_STATIC_INTERFACE = 1121,
};

// Registers the dialogs of these pages with the program (once); each page's
// constructor calls it.
void RegisterFlowPageDialogs();

// Standard or expert installation; shown standard each time.
class CWelcomeDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CWelcomeDlg)
public:
    CWelcomeDlg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CButton m_SimpleRadio;
    CButton m_ExpertRadio;
};

// Infrastructure or ad hoc; shown infrastructure each time.
class CInstallTypeDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CInstallTypeDlg)
public:
    enum : int { kAdhoc = 1, kInfrastructure = 2 };

    CInstallTypeDlg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    // The last choice (0 before the first Next).
    int GetInstallType() const { return m_nInstallType; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CButton m_InfraRadio;
    CButton m_AdhocRadio;
    int m_nInstallType = 0;
};

// With the USB cable or with the printed parameter sheet; shown USB each time.
class CInstallModeAhDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CInstallModeAhDlg)
public:
    CInstallModeAhDlg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CButton m_UsbRadio;
    CButton m_PaperRadio;
};

// Plug the printer in: Next goes on only with exactly one USB printer connected.
class CPlugUsbLineDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CPlugUsbLineDlg)
public:
    CPlugUsbLineDlg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
};

// Have the printer print its parameter sheet (its button).
class CPrintParameterDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CPrintParameterDlg)
public:
    CPrintParameterDlg();
    BOOL OnInitDialog() override;
};

// The PC's interface for the set-up, Wi-Fi preferred; listed again each time.
class CSelectInterface : public CSetupPropPage {
    DECLARE_DYNAMIC(CSelectInterface)
public:
    CSelectInterface();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CComboBox m_InterfaceCombo;
};

// The printer's settings for the user to copy into the PC's own Wi-Fi tool.
class CReportParameterDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CReportParameterDlg)
public:
    CReportParameterDlg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CEdit m_KeyEdit;
};

// Success, or the failure with the system's text for its code.
class CInstallResultDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CInstallResultDlg)
public:
    CInstallResultDlg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
};
