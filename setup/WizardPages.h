// The wizard's sixteen pages, made together for one sheet and added to it in the
// order the sheet numbers them (the wizard control walks them by dialog, not by
// that order).
#pragma once

#include <afxdlgs.h>

#include "ConnectionTest.h"
#include "FlowPages.h"
#include "IpPages.h"
#include "WifiPages.h"

struct CWizardPages {
    CWelcomeDlg m_Welcome;                      // 0: 129
    CInstallTypeDlg m_InstallType;              // 1: 142
    CInstallModeAhDlg m_InstallMode;            // 2: 143
    CPlugUsbLineDlg m_PlugUsbLine;              // 3: 144
    CWifiParameter m_WifiParameter;             // 4: 161
    CWepParameter m_WepParameter;               // 5: 160
    CIpParameter m_IpParameter;                 // 6: 159
    CPrintParameterDlg m_PrintParameter;        // 7: 147
    CRetrieveParameterDlg m_RetrieveParameter;  // 8: 157
    CConnectionTestDlg m_ConnectionTest;        // 9: 150
    CInstallResultDlg m_InstallResult;          // 10: 151
    CReportParameterDlg m_ReportParameter;      // 11: 149
    CNetbiosNameDlg m_NetbiosName;              // 12: 162
    CSimpleWepParameter m_SimpleWep;            // 13: 168
    CSelectInterface m_SelectInterface;         // 14: 169
    CSimpleWiFiParameter m_SimpleWifi;          // 15: 170

    static constexpr int kCount = 16;

    // Adds the pages to the sheet, index 0 first.
    void AddTo(CPropertySheet& sheet);
    // The page at a sheet index (0 to 15); null outside.
    CSetupPropPage* Page(int index);
};
