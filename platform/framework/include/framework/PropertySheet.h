// CPropertySheet and CPropertyPage over the layer's property sheets (prsht.h): a
// sheet of pages, or a wizard, whose notifications (PSN_*) reach the pages'
// virtual functions; their answers go back as WM_NOTIFY's result and through
// DWLP_MSGRESULT.
//
// Where this differs from the framework on Windows:
// - DoModal runs the layer's PropertySheet loop, so the thread's
//   PreTranslateMessage chain is not called while the sheet is up.
// - The sheet's object joins its window at PSCB_INITIALIZED, before the first
//   page is made; the sheet's OnInitDialog is called then.
// - DoModal gives IDOK after OK (or after Apply followed by Cancel), ID_WIZFINISH
//   after a wizard's Finish, IDCANCEL after Cancel, -1 when the sheet could not be
//   made.
#pragma once

#include <prsht.h>

#include <vector>

#include "framework/AfxDef.h"
#include "framework/Dialog.h"

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CPropertySheet;

class AFX_API CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    ~CPropertyPage() override;
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
    void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

    // The page's record; m_psp.dwFlags may be changed before the page is added
    // (PSP_HASHELP, PSP_USETITLE, ...).
    PROPSHEETPAGE m_psp;

    // Enables the sheet's Apply button (PSM_CHANGED), or withdraws this page's
    // change (PSM_UNCHANGED).
    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
    // The sheet the page is shown in (null before).
    CPropertySheet* GetParentSheet();

    // PSN_SETACTIVE: FALSE skips the page. The default fills the controls again
    // (but the first time, OnInitDialog did).
    virtual BOOL OnSetActive();
    // PSN_KILLACTIVE: FALSE keeps the page. The default reads and validates the
    // controls (UpdateData).
    virtual BOOL OnKillActive();
    // PSN_APPLY: FALSE keeps the sheet open on this page. The default calls OnOK.
    virtual BOOL OnApply();
    // PSN_RESET (Cancel): the default calls OnCancel.
    virtual void OnReset();
    // Neither ends anything: the sheet does.
    void OnOK() override;
    void OnCancel() override;
    // PSN_WIZBACK / PSN_WIZNEXT: 0 moves to the page before / after, -1 stays,
    // a page's dialog id moves there.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // PSN_WIZFINISH: FALSE keeps the wizard open.
    virtual BOOL OnWizardFinish();
    // PSN_QUERYCANCEL: FALSE refuses Cancel.
    virtual BOOL OnQueryCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CString m_strCaption;
    BOOL m_bFirstSetActive;

private:
    void CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption);
};

class AFX_API CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    // The sheet's header; dwFlags may be changed before DoModal or Create.
    PROPSHEETHEADER m_psh;

    // Runs the sheet modally (see above for the result). Without a parent the
    // sheet is owned by the main window.
    virtual INT_PTR DoModal();
    // A modeless sheet (its keyboard input goes through PreTranslateMessage).
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1),
                        DWORD dwExStyle = 0);

    // Pages are the caller's objects; they must live as long as the sheet.
    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);

    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    void SetWizardMode();
    // Posted to the sheet, as PropSheet_SetWizButtons does.
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCTSTR lpszText);
    // Presses one of the sheet's buttons (PSBTN_*), posted.
    BOOL PressButton(int nButton);
    // Ends the sheet as Cancel would.
    void EndDialog(int nEndID);

    // Called once the sheet's window exists, before its first page is made.
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // Sets up m_psh for the pages before PropertySheet runs.
    void BuildHeader(HWND hWndParent);

    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGE> m_records;  // the pages' records as PropertySheet takes them
    CString m_strCaption;
    CWnd* m_pParentWnd;
    BOOL m_bModeless;

    friend int CALLBACK AfxPropSheetCallback(HWND, UINT, LPARAM);
};

// The sheet callback of the framework's sheets (joins the object to the window).
AFX_API int CALLBACK AfxPropSheetCallback(HWND hWnd, UINT message, LPARAM lParam);
