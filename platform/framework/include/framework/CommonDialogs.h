// The framework's common dialogs: CFileDialog, CColorDialog and CPrintDialog over
// the layer's common dialogs (commdlg.h), which answer from a script (see
// machine/CommonDialogs.h) rather than wait for a user.
#pragma once

#include "commdlg.h"
#include "framework/AfxDef.h"
#include "framework/Dialog.h"
#include "framework/String.h"

// The base of the common dialogs: DoModal answers IDOK or IDCANCEL.
class AFX_API CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);

protected:
    // The owner of the dialog: the parent given, else the main window.
    HWND OwnerForDialog() const;
};

class AFX_API CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: pairs of text and patterns separated by '|' and ended by "||",
    // as in "Text (*.txt)|*.txt|All files (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, DWORD dwSize = 0,
                         BOOL bVistaStyle = TRUE);

    INT_PTR DoModal() override;

    // The chosen file: its full path, its name, its extension (without the dot)
    // and its name without the extension.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

    OPENFILENAME m_ofn;

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strDefExt;
    TCHAR m_szFileTitle[64];
    TCHAR m_szFileName[MAX_PATH];
};

class AFX_API CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    // The process's sixteen custom colours, shared by every colour dialog.
    static COLORREF* PASCAL GetSavedCustomColors();

    CHOOSECOLOR m_cc;
};

class AFX_API CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // Deletes the printer DC it made; the DEVMODE and DEVNAMES blocks are the
    // program's to free, as with the framework on Windows.
    ~CPrintDialog() override;

    INT_PTR DoModal() override;
    // The default printer without a dialog (PD_RETURNDEFAULT).
    BOOL GetDefaults();

    CString GetDeviceName() const;
    CString GetDriverName() const;
    CString GetPortName() const;
    int GetCopies() const;
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
    // The DEVMODE of the choice, locked (null before a choice).
    LPDEVMODE GetDevMode() const;
    // A DC of the chosen printer, kept in m_pd.hDC (null when the drawing layer has
    // none for it).
    HDC CreatePrinterDC();
    HDC GetPrinterDC() const { return m_pd.hDC; }

    PRINTDLG m_pd;

private:
    CString DevNamesPart(int which) const;
};
