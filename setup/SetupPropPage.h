// The base of every page of the wizard: its fonts and white background, its own
// string table ("Wizmora\Wizmora.<class name>.StringTable", the class name that
// DECLARE_DYNAMIC gives), and the Next, Back and Cancel buttons handed to the
// wizard control of the sheet.
#pragma once

#include <afxdlgs.h>

#include <memory>

#include "WizardControl.h"

class CStringTable;

class CSetupPropPage : public CPropertyPage {
    DECLARE_DYNAMIC(CSetupPropPage)
public:
    // The title field every page has.
    static constexpr int kTitleId = 1004;

    explicit CSetupPropPage(UINT dialogId);
    ~CSetupPropPage() override;

    // The page and title fonts, the brush and the page's string table: failures are
    // logged, and a page without its table shows its keys between percent signs.
    BOOL OnInitDialog() override;
    // Runs the wizard control's Next. When an action fails the sheet stays on the
    // page: an unreadable printer is told to the user, another failure logged.
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    // Cancel: the wireless configuration service is started again if it ran.
    void OnReset() override;

    // The text of the key in the page's own table, "\n" and "\t" pairs made line
    // breaks and tabs; without a table the key between percent signs.
    CString GetText(LPCTSTR key) const;
    // The wizard control of the sheet; null outside a wizard sheet.
    CWizardControl* GetWizardControl();
    UINT GetDialogId() const { return m_nDialogId; }

protected:
    // Posted to the sheet (PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH, combined).
    void SetWizardButtons(DWORD buttons);
    // A dashes line, the banner, a dashes line.
    void LogBanner(LPCTSTR banner);
    void SetItemTextFromKey(int id, LPCTSTR key);
    // The page's text of the key in a message box titled with the application's
    // "Caption", with the exclamation icon.
    void ShowMessage(LPCTSTR key);

    // What Next does when an action failed: the sheet stays on the page (its
    // dialog identifier is answered).
    LRESULT OnNextFailed(const CWizardControl::CExcept& failure);

    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    CFont m_Font;
    CFont m_TitleFont;
    CBrush m_WhiteBrush;
    std::unique_ptr<CStringTable> m_pStringTable;
    UINT m_nDialogId;

    DECLARE_MESSAGE_MAP()

private:
    void LoadPageStringTable();
};
