// The on-screen debug outputs: a list box that keeps the last lines it was given,
// and a modeless "Debug" dialog (the library's dialog IDD_DEBUG_DLG) that numbers
// the messages and shows them in such a list box.
#pragma once

#include <afxwin.h>

#include "BasewerkResource.h"
#include "Debug.h"

class BASEWERK_API CDebugCtrl : public CListBox, public CDebug {
public:
    CDebugCtrl();

    // False below 1; else the list keeps at most depth lines.
    bool SetDepth(int depth);
    int GetDepth() const { return m_nDepth; }
    bool Clear();

protected:
    // Hands the line to the list box's own thread by a synchronous send.
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InsertMessage(CString line);

private:
    int m_nLast = 0;
    int m_nDepth = -1;
    UINT m_nMessage = 0;
};

class BASEWERK_API CDebugDlg : public CDialog, public CDebug {
public:
    // The window is made here, hidden until the first message; the template and
    // parent given are not used for it. Without a name the title is "Debug <n>".
    CDebugDlg(CWnd* parent = nullptr, const char* name = nullptr, UINT templateId = IDD_DEBUG_DLG);
    ~CDebugDlg() override;

    // Kept only: the title is shown when the window starts.
    int SetWindowTitle(CString title);
    CString GetWindowTitle() const { return m_strTitle; }
    CDebugCtrl& GetDebugCtrl() { return m_ctrl; }

    // For tests: the next dialog made without a name is "Debug 1" again.
    static void ResetUnnamedCount();

protected:
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBtnClear();

    DECLARE_MESSAGE_MAP()

private:
    CDebugCtrl m_ctrl;
    CString m_strTitle;
    int m_nCount = 0;
};
