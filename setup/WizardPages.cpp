/*
 * Keeps one table of the wizard's pages, from which single pages are looked up and the sheet is
 * filled.
 */
#include "WizardPages.h"

CSetupPropPage* CWizardPages::Page(int index) {
    // A position here is the page's index in the sheet, so reordering renumbers pages.
    CSetupPropPage* const pages[kCount] = {
        &m_Welcome,           &m_InstallType,    &m_InstallMode,     &m_PlugUsbLine,
        &m_WifiParameter,     &m_WepParameter,   &m_IpParameter,     &m_PrintParameter,
        &m_RetrieveParameter, &m_ConnectionTest, &m_InstallResult,   &m_ReportParameter,
        &m_NetbiosName,       &m_SimpleWep,      &m_SelectInterface, &m_SimpleWifi};
    return index >= 0 && index < kCount ? pages[index] : nullptr;
}

void CWizardPages::AddTo(CPropertySheet& sheet) {
    for (int index = 0; index < kCount; ++index) sheet.AddPage(Page(index));
}
