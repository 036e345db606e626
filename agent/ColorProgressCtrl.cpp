/*
 * Takes over erasing and painting from the common control, while the range and position still live
 * in the base class and are read back at each paint.
 */
#include "ColorProgressCtrl.h"

LRESULT CColorProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return TRUE;  // the paint covers every pixel
        case WM_PAINT:
            Paint();
            return 0;
        default:
            return CProgressCtrl::WindowProc(message, wParam, lParam);
    }
}

void CColorProgressCtrl::Paint() {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.Draw3dRect(&rect, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DHILIGHT));
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(&inside, m_crBk);
    int lower = 0, upper = 0;
    GetRange(lower, upper);
    const int span = upper - lower;
    // An empty range would make the division below divide by zero.
    if (span <= 0) return;
    CRect bar = rect;
    bar.DeflateRect(2, 2);
    const int position = GetPos();
    // Widened before multiplying so that large positions cannot overflow: width 200, range 0 to
    // 100 and position 25 give 50 pixels.
    long long done = static_cast<long long>(bar.Width()) * position / span;
    if (done <= 0) return;
    if (done < bar.Width()) bar.right = bar.left + static_cast<int>(done);
    dc.FillSolidRect(&bar, m_crBar);
}
