// The framework's common dialogs over commdlg.h.
#include "afxwin.h"
#include "framework/CommonDialogs.h"

// Wraps the system's file, colour and print dialogs. Each constructor fills the system structure
// held in the object, DoModal sets the owner window and runs the dialog, and the accessors then
// read the results back out of that structure. The structures point into the object's own buffers
// and strings, so these must stay in place and unchanged while the dialog may use them.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

namespace {

// Copies at most size - 1 characters and always terminates, so size must be at least 1. A null
// source gives an empty string.
void CopyText(LPTSTR target, size_t size, LPCTSTR source) {
    size_t i = 0;
    for (; source && i + 1 < size && source[i]; ++i) target[i] = source[i];
    target[i] = 0;
}

}  // namespace

CCommonDialog::CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }

// An explicit parent wins even if it has no window yet; the main window is used only when no
// parent was given.
HWND CCommonDialog::OwnerForDialog() const {
    if (m_pParentWnd) return m_pParentWnd->GetSafeHwnd();
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

// ---- CFileDialog -------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize, BOOL)
    : CCommonDialog(pParentWnd),
      m_ofn{},
      m_bOpenFileDialog(bOpenFileDialog),
      m_szFileTitle{},
      m_szFileName{} {
    // A nonzero dwSize replaces the structure size reported to the system.
    m_ofn.lStructSize = dwSize ? dwSize : sizeof(m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = 64;
    m_ofn.hInstance = AfxGetResourceHandle();
    if (lpszDefExt) {
        // The member copy keeps lpstrDefExt valid after the caller's string is gone.
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt.GetString();
    }
    CopyText(m_szFileName, MAX_PATH, lpszFileName);
    if (lpszFilter) {
        // The '|' separators become the terminators of the double-zero list; a
        // filter not ended by "||" is ended here so that the list always stops.
        m_strFilter = lpszFilter;
        int length = m_strFilter.GetLength();
        bool endsWithTwo =
            length >= 2 && m_strFilter[length - 1] == '|' && m_strFilter[length - 2] == '|';
        // "Text|*.txt" gets "||" added and "Text|*.txt|" gets one more "|", so both end in two
        // separators and thus in two zeros.
        if (!endsWithTwo)
            m_strFilter += (length > 0 && m_strFilter[length - 1] == '|') ? _T("|") : _T("||");
        // The length is taken again after the append and before the zeros go in, so the loop also
        // reaches the added separators.
        length = m_strFilter.GetLength();
        LPTSTR text = m_strFilter.GetBuffer();
        for (int i = 0; i < length; ++i) {
            if (text[i] == '|') text[i] = 0;
        }
        // The pointer leads into m_strFilter's buffer, so that string must not be changed from
        // here on.
        m_ofn.lpstrFilter = text;
    }
}

INT_PTR CFileDialog::DoModal() {
    m_ofn.hwndOwner = OwnerForDialog();
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }

CString CFileDialog::GetFileName() const {
    // The title buffer is preferred; when it is empty, the name is cut from the full path at
    // nFileOffset.
    if (m_ofn.lpstrFileTitle && m_ofn.lpstrFileTitle[0]) return CString(m_ofn.lpstrFileTitle);
    CString path = GetPathName();
    int offset = m_ofn.nFileOffset;
    return offset <= path.GetLength() ? path.Mid(offset) : CString();
}

CString CFileDialog::GetFileExt() const {
    CString path = GetPathName();
    int offset = m_ofn.nFileExtension;
    // An offset of 0 means that there is no extension; one past the end of the path also gives an
    // empty string.
    if (offset == 0 || offset > path.GetLength()) return CString();
    return path.Mid(offset);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    // Only the last dot counts: "a.tar.gz" becomes "a.tar", and a name without a dot is returned
    // whole.
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString CFileDialog::GetFolderPath() const {
    CString path = GetPathName();
    int offset = m_ofn.nFileOffset;
    if (offset <= 0 || offset > path.GetLength()) return CString();
    // Drops the separator before the name as well: for "C:\dir\a.txt" the offset is 7 and the
    // result is "C:\dir".
    return path.Left(offset - 1);
}

// ---- CColorDialog --------------------------------------------------------------------------

COLORREF* PASCAL CColorDialog::GetSavedCustomColors() {
    // One array serves all colour dialogs of the process, so custom colours chosen in one appear
    // in the next.
    static COLORREF colors[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cc{} {
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags;
    // Black (0) needs no initial colour flag here, as rgbResult is already zero.
    if (clrInit != 0) {
        m_cc.rgbResult = clrInit;
        m_cc.Flags |= CC_RGBINIT;
    }
}

INT_PTR CColorDialog::DoModal() {
    m_cc.hwndOwner = OwnerForDialog();
    return ::ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}

// ---- CPrintDialog --------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_pd{} {
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags;
    // A setup-only dialog does not ask for a device context; the other kind gets one back in hDC.
    if (bPrintSetupOnly)
        m_pd.Flags |= PD_PRINTSETUP;
    else
        m_pd.Flags |= PD_RETURNDC;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 1;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
    // The object owns hDC, whether PrintDlg or CreatePrinterDC put it there, so a caller must not
    // use it after this.
    if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
}

INT_PTR CPrintDialog::DoModal() {
    m_pd.hwndOwner = OwnerForDialog();
    return ::PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
    m_pd.hwndOwner = OwnerForDialog();
    m_pd.Flags |= PD_RETURNDEFAULT;
    BOOL ok = ::PrintDlg(&m_pd);
    // The flag is taken off again so that a later DoModal shows the dialog rather than returning
    // the defaults.
    m_pd.Flags &= ~static_cast<DWORD>(PD_RETURNDEFAULT);
    return ok;
}

CString CPrintDialog::DevNamesPart(int which) const {
    if (!m_pd.hDevNames) return CString();
    auto* names = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
    if (!names) return CString();
    SIZE_T chars = ::GlobalSize(m_pd.hDevNames) / sizeof(TCHAR);
    // The offsets count characters, not bytes, from the start of the block, which is why the size
    // above is divided by sizeof(TCHAR).
    WORD offset = which == 0   ? names->wDriverOffset
                  : which == 1 ? names->wDeviceOffset
                               : names->wOutputOffset;
    CString text;
    if (offset < chars) {
        // The block's size bounds the text, whoever made the block.
        const TCHAR* base = reinterpret_cast<const TCHAR*>(names);
        SIZE_T end = offset;
        while (end < chars && base[end]) ++end;
        text = CString(base + offset, static_cast<int>(end - offset));
    }
    ::GlobalUnlock(m_pd.hDevNames);
    return text;
}

CString CPrintDialog::GetDriverName() const { return DevNamesPart(0); }
CString CPrintDialog::GetDeviceName() const { return DevNamesPart(1); }
CString CPrintDialog::GetPortName() const { return DevNamesPart(2); }

// The returned block is locked; a caller that gets a non-null pointer must balance it with
// GlobalUnlock on hDevMode.
LPDEVMODE CPrintDialog::GetDevMode() const {
    return m_pd.hDevMode ? static_cast<LPDEVMODE>(::GlobalLock(m_pd.hDevMode)) : nullptr;
}

int CPrintDialog::GetCopies() const {
    // With this flag and a mode block, the count comes from dmCopies; otherwise nCopies holds it.
    if ((m_pd.Flags & PD_USEDEVMODECOPIES) && m_pd.hDevMode) {
        LPDEVMODE mode = GetDevMode();
        int copies = mode ? mode->dmCopies : m_pd.nCopies;
        ::GlobalUnlock(m_pd.hDevMode);
        return copies;
    }
    return m_pd.nCopies;
}

HDC CPrintDialog::CreatePrinterDC() {
    // The previous context is deleted first, so a handle from an earlier call becomes invalid
    // here.
    if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
    // Named locals keep the three strings alive until CreateDC has read them.
    CString driver = GetDriverName(), device = GetDeviceName(), port = GetPortName();
    LPDEVMODE mode = GetDevMode();
    m_pd.hDC = ::CreateDC(driver.GetString(), device.GetString(), port.GetString(), mode);
    if (mode) ::GlobalUnlock(m_pd.hDevMode);
    return m_pd.hDC;
}
