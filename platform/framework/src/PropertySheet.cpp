// CPropertySheet and CPropertyPage over the layer's property sheets.
#include <windows.h>
#include <tchar.h>

#include <algorithm>
#include <cstring>

#include "framework/App.h"
#include "framework/Module.h"
#include "framework/PropertySheet.h"
#include "WndState.h"

// Drives the system's property sheet from CPropertySheet and CPropertyPage objects. Pages fill in
// their sheet records at construction; DoModal and Create copy those records into a header and
// call PropertySheet. As the system makes the windows itself, callbacks join them to the objects:
// the sheet is found through the thread's creatingSheet, a page through the lParam of its record.
// After that, notifications reach CPropertyPage::OnNotify, which turns them into virtual calls,
// and most sheet methods send messages to the live window or, before it exists, change the stored
// header.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// PSPCB_CREATE: the page's window is about to be made; its object joins it at the
// first message of the dialog procedure.
UINT CALLBACK AfxPropPageCallback(HWND, UINT message, LPPROPSHEETPAGE ppsp) {
    if (message == PSPCB_CREATE && ppsp) {
        auto* page = reinterpret_cast<CPropertyPage*>(ppsp->lParam);
        // A page that already has a window is not hooked again. The lParam was set to the page
        // object in CommonConstruct.
        if (page && !page->m_hWnd) AfxHookDialogCreate(page);
    }
    return TRUE;
}

bool IsWizard(DWORD flags) { return (flags & (PSH_WIZARD | PSH_WIZARD97 | PSH_AEROWIZARD)) != 0; }

// A sheet's owner is a top-level window: the parent's, or the main window.
HWND SheetOwner(CWnd* pParentWnd) {
    HWND owner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        CWnd* mainWnd = AfxGetMainWnd();
        owner = mainWnd ? mainWnd->m_hWnd : nullptr;
    }
    // Climbs from a child window to the first window without WS_CHILD; the count keeps an odd
    // parent chain from looping for ever. A null result leaves the sheet without an owner.
    for (int guard = 0; owner && guard < 10000; ++guard) {
        if (!(::GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) break;
        owner = ::GetParent(owner);
    }
    return owner;
}

}  // namespace

// ---- CPropertyPage ---------------------------------------------------------------------

CPropertyPage::CPropertyPage() : m_bFirstSetActive(TRUE) { CommonConstruct(nullptr, 0); }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : m_bFirstSetActive(TRUE) {
    CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : m_bFirstSetActive(TRUE) {
    CommonConstruct(lpszTemplateName, nIDCaption);
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
    CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
    CommonConstruct(lpszTemplateName, nIDCaption);
}

// All constructors and both Construct forms end here. The record is rebuilt from zero, so changes
// made to m_psp earlier are lost.
void CPropertyPage::CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
    m_lpszTemplateName = lpszTemplateName;
    // A numeric template ID doubles as the help ID; a template given by name has none, so 0.
    m_nIDHelp = IS_INTRESOURCE(lpszTemplateName)
                    ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName))
                    : 0;
    std::memset(&m_psp, 0, sizeof m_psp);
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_USECALLBACK;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = lpszTemplateName;
    m_psp.pfnDlgProc = AfxDlgProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_psp.pfnCallback = AfxPropPageCallback;
    if (nIDCaption != 0 && m_strCaption.LoadString(nIDCaption)) {
        // The record points into m_strCaption, so that string must stay unchanged as long as the
        // record is used. Without a loaded caption the flag stays off and the title comes from the
        // dialog template.
        m_psp.pszTitle = m_strCaption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CPropertySheet* CPropertyPage::GetParentSheet() {
    // Null when the parent window has no CPropertySheet object joined to it.
    return dynamic_cast<CPropertySheet*>(GetParent());
}

void CPropertyPage::SetModified(BOOL bChanged) {
    // Before the page has a window there is no parent either, and the call does nothing.
    HWND sheet = ::GetParent(m_hWnd);
    if (!sheet) return;
    ::SendMessage(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd),
                  0);
}

void CPropertyPage::CancelToClose() {
    if (HWND sheet = ::GetParent(m_hWnd)) ::PostMessage(sheet, PSM_CANCELTOCLOSE, 0, 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
    HWND sheet = ::GetParent(m_hWnd);
    return sheet ? ::SendMessage(sheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::OnSetActive() {
    // The first activation only clears the flag. Later ones copy the members to the controls
    // again, so a change another page made to them shows up.
    if (m_bFirstSetActive) {
        m_bFirstSetActive = FALSE;
    } else {
        UpdateData(FALSE);
    }
    return TRUE;
}

// Copies the controls to the members; when validation fails, FALSE keeps the user on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
    // Applying and OK share this path, so an override of OnOK also runs for Apply.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

// The sheet handles the keyboard of its pages.
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    UINT code = header->code;
    // The codes are negative numbers held unsigned, so PSN_LAST is the lower bound: -299 to -200
    // pass, and other codes go to the dialog.
    if (code < PSN_LAST || code > PSN_FIRST) return CDialog::OnNotify(wParam, lParam, pResult);
    LRESULT result = 0;
    switch (code) {
        case PSN_SETACTIVE:
            result = OnSetActive() ? 0 : -1;
            break;
        case PSN_KILLACTIVE:
            // The sense is reversed: the sheet reads TRUE as a refusal to leave the page. The
            // query-cancel and finish cases below work the same way.
            result = OnKillActive() ? FALSE : TRUE;
            break;
        case PSN_APPLY:
            result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
            break;
        case PSN_RESET:
            OnReset();
            break;
        case PSN_QUERYCANCEL:
            result = OnQueryCancel() ? FALSE : TRUE;
            break;
        case PSN_WIZNEXT:
            // Passed on as it is: 0 moves on, -1 stays, and a page's template ID jumps to that
            // page.
            result = OnWizardNext();
            break;
        case PSN_WIZBACK:
            result = OnWizardBack();
            break;
        case PSN_WIZFINISH:
            result = OnWizardFinish() ? FALSE : TRUE;
            break;
        case PSN_HELP:
            SendMessage(WM_COMMAND, ID_HELP);
            break;
        default:
            return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // The page may have ended with the notification (a sheet closing).
    if (m_hWnd) ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, result);
    // The sheet reads its answer from the window's DWLP_MSGRESULT slot; pResult gives the same
    // value to the caller in the framework.
    if (pResult) *pResult = result;
    return TRUE;
}

// ---- CPropertySheet --------------------------------------------------------------------

int CALLBACK AfxPropSheetCallback(HWND hWnd, UINT message, LPARAM) {
    if (message != PSCB_INITIALIZED) return 0;
    AfxThreadWndState* state = AfxWndState(true);
    if (!state || !state->creatingSheet) return 0;
    auto* sheet = static_cast<CPropertySheet*>(state->creatingSheet);
    // Cleared before the window is joined, so that a sheet opened from OnInitDialog does not take
    // this one for its own.
    state->creatingSheet = nullptr;
    if (sheet->m_hWnd || !sheet->SubclassWindow(hWnd)) return 0;
    // Called here because the system, not the framework's dialog code, creates the sheet; pages
    // can already be reached through messages to m_hWnd.
    sheet->OnInitDialog();
    return 0;
}

CPropertySheet::CPropertySheet() : m_pParentWnd(nullptr), m_bModeless(FALSE) {
    Construct(static_cast<LPCTSTR>(nullptr), nullptr, 0);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(nullptr), m_bModeless(FALSE) {
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(nullptr), m_bModeless(FALSE) {
    Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
    CString caption;
    caption.LoadString(nIDCaption);
    Construct(static_cast<LPCTSTR>(caption), pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
    // Clears flags as well, so SetWizardMode and SetTitle styles must come after Construct.
    std::memset(&m_psh, 0, sizeof m_psh);
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_strCaption = pszCaption ? pszCaption : _T("");
    m_psh.pszCaption = m_strCaption;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

// Run at each opening, so pages added or removed since the last one are taken into account.
void CPropertySheet::BuildHeader(HWND hWndParent) {
    m_records.clear();
    // These are copies: later changes to a page's m_psp do not reach the sheet being opened. They
    // live in a member, so the array stays valid while the header points to it.
    for (CPropertyPage* page : m_pages) m_records.push_back(page->m_psp);
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    m_psh.pfnCallback = AfxPropSheetCallback;
    m_psh.hwndParent = hWndParent;
    m_psh.hInstance = AfxGetResourceHandle();
    // Set again because the string's buffer may have moved since Construct.
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = static_cast<UINT>(m_records.size());
    m_psh.ppsp = m_records.empty() ? nullptr : m_records.data();
    // A start page beyond the end falls back to the first: with 3 pages, 3 becomes 0.
    if (m_psh.nStartPage >= m_psh.nPages) m_psh.nStartPage = 0;
}

INT_PTR CPropertySheet::DoModal() {
    if (m_hWnd) return -1;
    BuildHeader(SheetOwner(m_pParentWnd));
    // The header is reused, so a flag left by an earlier Create must go.
    m_psh.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
    m_bModeless = FALSE;
    AfxThreadWndState* state = AfxWndState(true);
    if (!state) return -1;
    CWnd* outer = state->creatingSheet;
    // Tells AfxPropSheetCallback which object the new window belongs to. The earlier value is put
    // back afterwards, as another sheet may still be waiting for its window.
    state->creatingSheet = this;
    m_nFlags |= WF_CONTINUEMODAL;
    INT_PTR result = ::PropertySheet(&m_psh);
    m_nFlags &= ~static_cast<UINT>(WF_CONTINUEMODAL);
    state->creatingSheet = outer;
    if (result < 0) return -1;
    if (result == 0) return IDCANCEL;
    // A positive result means the sheet was confirmed; which ID stands for that depends on the
    // wizard flags.
    return IsWizard(m_psh.dwFlags) ? ID_WIZFINISH : IDOK;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    if (m_hWnd) return FALSE;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    // Unlike DoModal, this takes the parent's window as it is, with no climb to a top-level window
    // and no fallback to the main window.
    BuildHeader(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
    m_psh.dwFlags |= PSH_MODELESS;
    m_bModeless = TRUE;
    AfxThreadWndState* state = AfxWndState(true);
    if (!state) return FALSE;
    CWnd* outer = state->creatingSheet;
    state->creatingSheet = this;
    INT_PTR result = ::PropertySheet(&m_psh);
    state->creatingSheet = outer;
    // m_hWnd is set by the callback, so a sheet that was made but could not be joined to this
    // object also counts as a failure.
    if (result <= 0 || !m_hWnd) return FALSE;
    // A style of -1 keeps the one the system chose; another value replaces it whole, while the
    // extended style below is only added to.
    if (dwStyle != static_cast<DWORD>(-1))
        ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(dwStyle));
    if (dwExStyle) ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage) return;
    // The sheet keeps the pointer only, so the page must outlive its place in the list. Before the
    // window exists this is enough, as BuildHeader reads the list on opening.
    m_pages.push_back(pPage);
    if (m_hWnd) {
        HPROPSHEETPAGE handle = ::CreatePropertySheetPage(&pPage->m_psp);
        if (handle) ::SendMessage(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle));
    }
}

// An unknown page gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return;
    // Sent while the list still matches the sheet, so nPage means the same page in both.
    if (m_hWnd) ::SendMessage(m_hWnd, PSM_REMOVEPAGE, static_cast<WPARAM>(nPage), 0);
    m_pages.erase(m_pages.begin() + nPage);
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.size()); }

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    if (nPage < 0 || nPage >= GetPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const {
    // With no window yet, the answer is the page the sheet will open on.
    if (!m_hWnd) return static_cast<int>(m_psh.nStartPage);
    HWND current = reinterpret_cast<HWND>(::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!current) return -1;
    // The object list is tried first; a page window that belongs to none of its objects is left to
    // the sheet to number.
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->m_hWnd == current) return static_cast<int>(i);
    return static_cast<int>(
        ::SendMessage(m_hWnd, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(current), 0));
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (!m_hWnd) {
        // Remembered for the next opening, where BuildHeader checks it against the pages then
        // present.
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessage(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
    return SetActivePage(GetPageIndex(pPage));
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
    m_strCaption = lpszText ? lpszText : _T("");
    m_psh.pszCaption = m_strCaption;
    // Only the PSH_PROPTITLE bit is taken from nStyle, so other bits cannot disturb the header's
    // flags.
    m_psh.dwFlags = (m_psh.dwFlags & ~static_cast<DWORD>(PSH_PROPTITLE)) | (nStyle & PSH_PROPTITLE);
    if (m_hWnd)
        ::SendMessage(m_hWnd, PSM_SETTITLE, nStyle,
                      reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(m_strCaption)));
}

// Changes only the stored header, so it must be called before DoModal or Create.
void CPropertySheet::SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
    ::PostMessage(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags));
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText) {
    ::SendMessage(m_hWnd, PSM_SETFINISHTEXT, 0, reinterpret_cast<LPARAM>(lpszText));
}

BOOL CPropertySheet::PressButton(int nButton) {
    // Posted, so the button acts after the caller returns; the result tells only whether the
    // message was queued.
    return ::PostMessage(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
}

void CPropertySheet::EndDialog(int) {
    // Closes by way of the Cancel button, so pages get their usual cancel notifications and may
    // refuse.
    if (m_hWnd) PressButton(PSBTN_CANCEL);
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
    // Only keys meant for the sheet or a window inside it are offered, so other windows keep their
    // own keyboard handling.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    // The sheet does the dialog work, such as Tab and Enter; TRUE means the key is used up and
    // must not be dispatched again.
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}
