// The diagnosis dialog of the connection test: a title and, behind its "?"
// button, an explanation in a tooltip.
#pragma once

#include <afxwin.h>

#include "ToolTip2.h"

class CDiagnosticDlg : public CDialog {
public:
    static constexpr UINT kDialogId = 175;

    explicit CDiagnosticDlg(CWnd* parent = nullptr);

    void SetCaption(const CString& caption) { m_strCaption = caption; }
    void SetText(const CString& text) { m_strText = text; }
    void SetExplanation(const CString& explanation) { m_strExplanation = explanation; }

    BOOL OnInitDialog() override;

    // Whether the next "?" shows the explanation (true at start, for the process).
    static BOOL IsToolTipNext() { return s_bShowToolTip; }
    const CToolTip2& GetToolTip() const { return m_ToolTip; }

protected:
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strCaption;
    CString m_strText;
    CString m_strExplanation;
    CToolTip2 m_ToolTip;
    static BOOL s_bShowToolTip;
};
