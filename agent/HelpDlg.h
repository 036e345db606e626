// A fixed help text with an OK button.
#pragma once

#include <afxwin.h>

#include <memory>

#include "AgentIdentity.h"

class CHelpDlg : public CDialog {
public:
    // The colours are the settings identity answers.
    explicit CHelpDlg(CAgentIdentity identity, CWnd* parent = nullptr);
    ~CHelpDlg() override;

    void SetText(const CString& text) { m_strText = text; }
    COLORREF GetDialogBkColor() const;

protected:
    BOOL OnInitDialog() override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnHelpInfo(tagHELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_textColor;
    std::unique_ptr<CBrush> m_pBrush;
    CFont m_font;
    CString m_strText;
    CAgentIdentity m_identity;
};
