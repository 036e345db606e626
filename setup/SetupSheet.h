// The wizard's property sheet: its sixteen pages walk along the wizard control it
// holds, not in sheet order. On 2000 and later it closes at once for a user who is
// not an administrator.
#pragma once

#include <afxdlgs.h>

#include "WizardControl.h"

class CSetupSheet : public CPropertySheet {
public:
    // The wizard control works on the running application's printer model, set-up
    // parameters and install result: the application and its printer model must
    // exist first and outlive the sheet.
    CSetupSheet(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CSetupSheet() override;

    CWizardControl& GetWizardControl() { return m_WizardControl; }

    // The sheet font; then, on 2000 and later, a user who is not an administrator
    // is told so ("IsAdmin") and the sheet is asked to close; the title becomes the
    // application's "Caption".
    BOOL OnInitDialog() override;

protected:
    // Help is not offered: the request is answered FALSE.
    BOOL OnHelpInfo(tagHELPINFO* help);

    CFont m_Font;
    CWizardControl m_WizardControl;

    DECLARE_MESSAGE_MAP()
};

// The 11-point font of the sheet and its pages.
BOOL CreateWizardFont(CFont& font);
