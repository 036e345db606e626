// CDialog over the layer's dialog manager.
#include <windows.h>
#include <tchar.h>

#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/Module.h"
#include "WndState.h"
#include "machine/Controls.h"

// Runs modal and modeless dialogs on the system's dialog manager and ties each window to its
// CDialog object. Before creation the object is left in the thread's state; the first message to
// reach AfxDlgProc picks it up there and subclasses the window. WM_INITDIALOG then leads to
// OnInitDialog, which loads the controls through UpdateData, and OnOK saves them the same way
// before it ends the dialog. Each creation must put back the previous waiting object afterwards,
// so that dialogs can nest.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

// ---- the dialog procedure --------------------------------------------------------------

CWnd* AFXAPI AfxHookDialogCreate(CWnd* pDialog) {
    AfxThreadWndState* state = AfxWndState(true);
    if (!state) return nullptr;
    // A swap: the caller keeps the returned object and hands it back in a second call once its own
    // window has been made or has failed.
    CWnd* outer = state->creatingDialog;
    state->creatingDialog = pDialog;
    return outer;
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) {
        // The first message of the dialog being made: its object takes over the
        // window's procedure, with the dialog manager's behind it.
        AfxThreadWndState* state = AfxWndState(true);
        // An object that already has a window is not waiting for one and must not be attached
        // again.
        if (state && state->creatingDialog && !state->creatingDialog->m_hWnd) {
            wnd = state->creatingDialog;
            // Cleared before subclassing, so that a dialog created from within the messages that
            // follow cannot claim the same object.
            state->creatingDialog = nullptr;
            if (!wnd->SubclassWindow(hWnd)) wnd = nullptr;
        }
    }
    if (nMsg == WM_INITDIALOG) {
        CDialog* dialog = dynamic_cast<CDialog*>(wnd);
        // TRUE lets the dialog manager set the first focus; an OnInitDialog that has set it itself
        // returns FALSE.
        return dialog ? dialog->OnInitDialog() : TRUE;
    }
    // FALSE leaves the message to the dialog manager's own handling.
    return FALSE;
}

// ---- CDialog ---------------------------------------------------------------------------

CDialog::CDialog()
    : m_lpszTemplateName(nullptr),
      m_nIDHelp(0),
      m_lpDialogTemplate(nullptr),
      m_lpDialogInit(nullptr),
      m_pParentWnd(nullptr) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
    // Only a numeric template name can double as the help id; a string name leaves it 0.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog() = default;

// A template in memory goes before a named resource. On null the last error tells why, and *phInst
// is set only on success.
LPCDLGTEMPLATE CDialog::FindTemplate(HINSTANCE* phInst) const {
    if (m_lpDialogTemplate) {
        *phInst = AfxGetResourceHandle();
        return m_lpDialogTemplate;
    }
    if (!m_lpszTemplateName) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC resource = ::FindResource(instance, m_lpszTemplateName, RT_DIALOG);
    if (!resource) return nullptr;
    HGLOBAL loaded = ::LoadResource(instance, resource);
    if (!loaded) return nullptr;
    *phInst = instance;
    return static_cast<LPCDLGTEMPLATE>(::LockResource(loaded));
}

HWND CDialog::ModalOwner() const {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        // Without a usable parent the main window owns the dialog, so that it is the one disabled
        // while the dialog runs.
        CWnd* mainWnd = AfxGetMainWnd();
        owner = mainWnd ? mainWnd->m_hWnd : nullptr;
    }
    // The owner of a popup is a top-level window.
    for (int guard = 0; owner && guard < 10000; ++guard) {
        // Climbs from a child control or view to the window that holds it. The count ends the
        // climb in any case.
        if (!(::GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) break;
        owner = ::GetParent(owner);
    }
    return owner;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    HINSTANCE instance = nullptr;
    LPCDLGTEMPLATE dialogTemplate = FindTemplate(&instance);
    if (!dialogTemplate) return FALSE;
    return CreateIndirect(dialogTemplate, pParentWnd, nullptr);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd,
                             void* lpDialogInit) {
    if (m_hWnd || !lpDialogTemplate) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    CWnd* outer = AfxHookDialogCreate(this);
    HWND h = ::CreateDialogIndirectParam(AfxGetResourceHandle(), lpDialogTemplate,
                                         pParentWnd ? pParentWnd->m_hWnd : nullptr, AfxDlgProc,
                                         reinterpret_cast<LPARAM>(this));
    // Saved at once, because restoring the hook may change the last error.
    DWORD error = ::GetLastError();
    AfxHookDialogCreate(outer);
    if (!h) {
        ::SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd,
                                void* lpDialogInit) {
    m_lpDialogTemplate = lpDialogTemplate;
    m_lpszTemplateName = nullptr;
    // A null parent keeps the one given to the constructor.
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_lpDialogInit = lpDialogInit;
    return lpDialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
    // One object serves one window at a time. The -1 also stands for a missing template.
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HINSTANCE instance = nullptr;
    LPCDLGTEMPLATE dialogTemplate = FindTemplate(&instance);
    if (!dialogTemplate) return -1;
    HWND owner = ModalOwner();
    CWnd* outer = AfxHookDialogCreate(this);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    // Returns only after EndDialog, with the value given there, so the hook and flags below are
    // restored once the dialog is gone.
    INT_PTR result = ::DialogBoxIndirectParam(instance, dialogTemplate, owner, AfxDlgProc,
                                              reinterpret_cast<LPARAM>(this));
    AfxHookDialogCreate(outer);
    m_nFlags &= ~static_cast<UINT>(WF_MODALLOOP | WF_CONTINUEMODAL);
    return result;
}

void CDialog::EndDialog(int nResult) {
    m_nFlags &= ~static_cast<UINT>(WF_CONTINUEMODAL);
    if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
// With a last argument of 0 the first one is a direction: 0 for next, 1 for previous. GotoDlgCtrl
// passes 1 last, which makes the first a window handle.
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}

void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }

DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    // The dialog manager hands WM_INITDIALOG to AfxDlgProc, which calls
    // OnInitDialog.
    return Default();
}

BOOL CDialog::OnInitDialog() {
    if (!UpdateData(FALSE)) {
        // A failed load closes the dialog before use, and DoModal returns -1.
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    // Input that fails validation keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
    // Keys for windows outside this dialog are not its concern and continue on their way.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The dialog's own handlers come first; the thread's object sees only what they leave.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    UINT code = static_cast<UINT>(nCode);
    if ((code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) || !IS_COMMAND_ID(nID) ||
        nID >= 0xF000)
        return FALSE;
    // Menu and accelerator commands the dialog leaves go to the thread's object.
    CWinThread* thread = AfxGetThread();
    return thread ? thread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
