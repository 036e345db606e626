// A progress bar that paints itself in a colour of its own: a sunken frame, the
// background colour inside it and the bar colour over the done part.
#pragma once

#include <afxcmn.h>

class CColorProgressCtrl : public CProgressCtrl {
public:
    CColorProgressCtrl() = default;

    COLORREF SetBarColor(COLORREF color) {
        COLORREF old = m_crBar;
        m_crBar = color;
        return old;
    }
    COLORREF GetBarColor() const { return m_crBar; }
    COLORREF GetBkColor() const { return m_crBk; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    COLORREF m_crBar = RGB(0, 128, 0);
    COLORREF m_crBk = RGB(255, 255, 255);
};
