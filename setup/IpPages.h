// The pages that give the printer its network identity: the expert IP page
// (automatic or fixed address, mask, gateway and both NetBIOS names) and the
// NetBIOS page of the standard path without the cable, whose name later names the
// printer's port. Names the record cannot hold are refused with a message, and
// the page stays.
#pragma once

#include "PageToolTip.h"
#include "SetupPropPage.h"

class CIpParameter : public CSetupPropPage {
    DECLARE_DYNAMIC(CIpParameter)
public:
    CIpParameter();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    afx_msg void OnAutoIpClicked();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    DECLARE_MESSAGE_MAP()
};

class CNetbiosNameDlg : public CSetupPropPage {
    DECLARE_DYNAMIC(CNetbiosNameDlg)
public:
    CNetbiosNameDlg();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    BOOL PreTranslateMessage(MSG* message) override;

private:
    CPageToolTip m_ToolTip;
};
