// One printer's status window: it turns the device's status (connection, error
// class and bits, state, printing pass and progress) into a caption, a message,
// detail lines, two coloured progress bars and its buttons, sizes itself to its
// texts, and shows or hides itself as errors and jobs begin and end.
#pragma once

#include <afxwin.h>

#include <memory>

#include "AgentColor.h"
#include "ColorProgressCtrl.h"
#include "HelpButton.h"
#include "PropertiesButton.h"

class CDeviceControl;

class CVqAgentDlg : public CDialog {
public:
    CVqAgentDlg(CWnd* parent, CDeviceControl* control);
    ~CVqAgentDlg() override;
    CVqAgentDlg(const CVqAgentDlg&) = delete;
    CVqAgentDlg& operator=(const CVqAgentDlg&) = delete;

    // The device control's maker of its window (CDeviceControlParts::makeStatusWindow):
    // created hidden from dialog 102.
    static std::unique_ptr<CWnd> Make(CWnd* owner, CDeviceControl* control);

    // Refreshes the whole window from the device's status.
    void Display();

    // Keeps the anchor (bottom-right corner) 5 pixels inside the work area and room
    // for a window of 300 x 155 above and left of it; TRUE when it moved.
    static BOOL ClampAnchor(POINT& anchor, const RECT& work);

    POINT GetAnchor() const { return m_anchor; }
    const CColorProgressCtrl& GetTaskBar() const { return m_taskBar; }
    const CColorProgressCtrl& GetTotalBar() const { return m_totalBar; }
    const CAgentColor& GetTextColor() const { return m_textColor; }
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    BOOL IsOpenedOnError() const { return m_bOpenedOnError; }
    BOOL IsOpenedForPrinting() const { return m_bOpenedForPrinting; }

    enum { TIMER_HIDE = 1, TIMER_FEED_IN = 2 };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    LRESULT OnRefresh(WPARAM, LPARAM);
    LRESULT OnErrorBegins(WPARAM, LPARAM);
    LRESULT OnErrorEnds(WPARAM, LPARAM);
    LRESULT OnPrintingBegins(WPARAM, LPARAM);
    LRESULT OnPrintingEnds(WPARAM, LPARAM);
    LRESULT OnNothing(WPARAM, LPARAM);
    void OnTimer(UINT_PTR nIDEvent);
    void OnResume();
    void OnHelp();
    void OnProperties();
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    LRESULT OnNcHitTest(CPoint point);
    void OnDisplayChange(UINT depth, int cx, int cy);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDestroy();
    BOOL OnHelpInfo(tagHELPINFO*);

    DECLARE_MESSAGE_MAP()

private:
    enum { BUTTON_OK, BUTTON_CLOSE, BUTTON_CANCEL, BUTTON_RESUME, BUTTON_COUNT };

    void ShowStateDisplay(const CString& message, const CString& line1, const CString& line2);
    void ShowErrorDisplay(DWORD errorClass, DWORD status);
    void ShowPrintingDisplay();
    void ShowBars(int phase, int task);
    void LayoutButtons();
    void SizeWindow(int width, int height);
    int LayoutCaptionAndMessage(const CString& message);
    void PlaceText(int id, const CString& text, int x, int y, int extra);
    void HideControls(std::initializer_list<int> ids);
    CSize TextSize(int id, const CString& text) const;
    void PickColor(BOOL background, BOOL useDefault);
    void ShowInformation(BOOL waitCursor);
    BOOL AppOpenOnError() const;
    BOOL AppOpenWhenPrinting() const;

    CDeviceControl* m_pControl;
    HICON m_hIcon = nullptr;
    int m_buttonWidth[BUTTON_COUNT] = {70, 70, 70, 70};
    CFont m_font;
    CFont m_boldFont;
    CColorProgressCtrl m_taskBar;
    CColorProgressCtrl m_totalBar;
    CHelpButton m_helpButton;
    CPropertiesButton m_propertiesButton;
    BYTE m_lastPass = 0;
    int m_feedIn = 0;
    BOOL m_bWarmUp = 0;
    BOOL m_bOpenedOnError = 0;
    BOOL m_bOpenedForPrinting = 0;
    POINT m_anchor = {0, 0};
    CAgentColor m_textColor;
    COLORREF m_crBackground = RGB(255, 255, 255);
    std::unique_ptr<CBrush> m_pBkBrush;
    CBitmap m_background;
    CBrush m_patternBrush;
    int m_width = 350;
    int m_height = 95;
};
