// A fixed help text with an OK button.
#pragma once

#include <afxwin.h>

class CHelpDlg : public CDialog {
public:
    explicit CHelpDlg(CWnd* parent = nullptr);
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
    CBrush* m_pBrush = nullptr;
    CFont m_font;
    CString m_strText;
};
