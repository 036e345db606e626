/*
 * Shows debug messages in a list box inside a modeless dialog. The dialog numbers each message and
 * forwards it to its list control, which adds the level's tag and sends the line as a registered
 * message to its own window, so that the owning thread does the insertion. Creating the window
 * runs OnInitDialog, whose data exchange attaches the control to the list box; until then the
 * control has no window and drops its lines.
 */
#include "DebugDlg.h"

#include <atomic>

#include "Utility.h"

namespace {

std::atomic<int> g_nextUnnamed{1};

// Makes the library's module the framework's resource module for a scope.
class LibraryResources {
public:
    LibraryResources() : m_previous(AfxGetResourceHandle()) {
        HMODULE library = ::GetModuleHandle(CUtility::MultiCompilLibrary(_T("Basewerk.dll")));
        if (library) AfxSetResourceHandle(library);
    }
    ~LibraryResources() { AfxSetResourceHandle(m_previous); }
    LibraryResources(const LibraryResources&) = delete;
    LibraryResources& operator=(const LibraryResources&) = delete;

private:
    HINSTANCE m_previous;
};

}  // namespace

// ---- CDebugCtrl

CDebugCtrl::CDebugCtrl() : m_nMessage(::RegisterWindowMessage(_T("DEBUG_CTRL_MSG"))) {}

bool CDebugCtrl::SetDepth(int depth) {
    if (depth < 1) return false;
    m_nDepth = depth;
    return true;
}

bool CDebugCtrl::Clear() {
    while (m_hWnd && GetCount() > 0) DeleteString(0);
    return true;
}

bool CDebugCtrl::PrintFormatted(DEBUG_LEVEL level, CString text) {
    LPCTSTR tag = level == DEBUG_ERROR       ? _T(">> ERROR <<")
                  : level == DEBUG_WARNING   ? _T("> WARNING <")
                  : level == DEBUG_IMPORTANT ? _T("==>")
                                             : _T("");
    CString line = CString(tag) + _T(" ") + text;
    // The send returns only after the window has handled the message, so the address of a local
    // string stays valid; a posted message would find it gone.
    if (m_hWnd) ::SendMessage(m_hWnd, m_nMessage, reinterpret_cast<WPARAM>(&line), 0);
    return true;
}

LRESULT CDebugCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_nMessage && wParam) InsertMessage(*reinterpret_cast<const CString*>(wParam));
    return CListBox::WindowProc(message, wParam, lParam);
}

bool CDebugCtrl::InsertMessage(CString line) {
    m_nLast = InsertString(-1, line);
    // The initial depth of -1 sets no limit. At 200, the 201st line removes index 0, the oldest.
    if (m_nDepth > 0) {
        while (GetCount() > m_nDepth) DeleteString(0);
    }
    SetCurSel(GetCount() - 1);
    return true;
}

// ---- CDebugDlg

BEGIN_MESSAGE_MAP(CDebugDlg, CDialog)
ON_BN_CLICKED(IDC_DEBUG_CLEAR, &CDebugDlg::OnBtnClear)
END_MESSAGE_MAP()

CDebugDlg::CDebugDlg(CWnd* parent, const char* name, UINT templateId)
    : CDialog(templateId, parent) {
    LibraryResources resources;
    m_ctrl.SetDepth(200);
    if (name)
        m_strTitle = CString(name);
    else
        m_strTitle.Format(_T("Debug %d"), g_nextUnnamed++);
    m_nCount = 0;
    // Title and resource module must be set before this call, because OnInitDialog runs inside it.
    Create(IDD_DEBUG_DLG, nullptr);
}

CDebugDlg::~CDebugDlg() {
    if (m_hWnd) DestroyWindow();
}

int CDebugDlg::SetWindowTitle(CString title) {
    m_strTitle = title;
    return 1;
}

void CDebugDlg::ResetUnnamedCount() { g_nextUnnamed = 1; }

bool CDebugDlg::PrintFormatted(DEBUG_LEVEL level, CString text) {
    if (m_hWnd && !IsWindowVisible()) ShowWindow(SW_SHOW);
    CString line;
    // A first message "lost" at DEBUG_ERROR becomes "0 > lost" here and ">> ERROR << 0 > lost" in
    // the list.
    line.Format(_T("%d > %s"), m_nCount, text.GetString());
    ++m_nCount;
    Forward(&m_ctrl, level, line);
    return true;
}

BOOL CDebugDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    return TRUE;
}

void CDebugDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEBUG_LIST, m_ctrl);
}

void CDebugDlg::OnBtnClear() { m_ctrl.Clear(); }
