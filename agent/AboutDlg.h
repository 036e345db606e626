// The about box: the agent's name, version and legal notice, and the information
// tree of every monitored printer, which Export... writes to a "*.Info" file.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>

#include "AgentIdentity.h"

class CPrinters;

class CAboutDlg : public CDialog {
public:
    // The texts come from identity; printers (may be null) are not owned.
    CAboutDlg(CAgentIdentity identity, CPrinters* printers, CWnd* parent = nullptr);
    ~CAboutDlg() override;

    BOOL DestroyWindow() override;
    COLORREF GetDialogBkColor() const;
    CTreeCtrl& GetTree() { return m_tree; }

protected:
    BOOL OnInitDialog() override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    afx_msg void OnPaint();
    afx_msg void OnButton1();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_textColor;
    std::unique_ptr<CBrush> m_pBrush;
    HICON m_hIcon = nullptr;
    CFont m_font;
    CImageList m_images;
    CTreeCtrl m_tree;
    CPrinters* m_pPrinters;
    CAgentIdentity m_identity;
};
