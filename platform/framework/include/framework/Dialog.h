// CDialog: a dialog made from a template of the resource module (or one given in
// memory), modal (DoModal) or modeless (Create), whose controls exchange their
// values with the object's members (DoDataExchange, UpdateData).
//
// Where this differs from the framework on Windows:
// - DoModal runs the dialog manager's modal loop (DialogBoxIndirectParam), so the
//   thread's PreTranslateMessage chain and OnIdle are not called while a modal
//   dialog is up. Keyboard handling is the dialog manager's (IsDialogMessage).
//   Tests drive modal dialogs as any other: plat::OnDialogShown, posted
//   messages, timers or other threads.
// - The dialog's object is attached at the first message its dialog procedure
//   sees (before WM_INITDIALOG); messages the dialog gets before that (its
//   WM_NCCREATE and WM_CREATE) do not reach the object.
#pragma once

#include "framework/AfxDef.h"
#include "framework/DataExchange.h"
#include "framework/Wnd.h"

class AFX_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless, from the resource module's RT_DIALOG resource.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                                void* lpDialogInit = nullptr);
    // A template in memory for DoModal (kept by the caller until DoModal returns).
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                           void* lpDialogInit = nullptr);

    // Runs the dialog; EndDialog's result, -1 when it could not be made. Without a
    // parent the dialog is owned by the main window.
    virtual INT_PTR DoModal();
    // Ends a modal dialog with nResult (DoModal's result); hides a modeless one.
    void EndDialog(int nResult);

    // Focus moves between the controls in tab order.
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    // Called at WM_INITDIALOG: fills the controls (UpdateData(FALSE)). TRUE lets the
    // dialog manager put the focus on the first control.
    virtual BOOL OnInitDialog();
    // IDOK: reads the controls (UpdateData(TRUE)) and, when they are valid, ends
    // the dialog with IDOK. IDCANCEL (and closing): ends it with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Commands the dialog has no handler for go on to the thread's object (the
    // application).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    LPCTSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    LPCDLGTEMPLATE m_lpDialogTemplate;
    void* m_lpDialogInit;
    CWnd* m_pParentWnd;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // The template of m_lpszTemplateName or m_lpDialogTemplate; null (with the
    // error set) when it cannot be found.
    LPCDLGTEMPLATE FindTemplate(HINSTANCE* phInst) const;
    // The owner DoModal uses.
    HWND ModalOwner() const;

    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of the framework's dialogs and property pages: it attaches
// the object that is being created and hands WM_INITDIALOG to OnInitDialog.
AFX_API INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Arms the attachment of pDialog to the next dialog that AfxDlgProc sees on this
// thread (for dialogs created by other code, such as property pages); returns the
// object armed before.
AFX_API CWnd* AFXAPI AfxHookDialogCreate(CWnd* pDialog);
