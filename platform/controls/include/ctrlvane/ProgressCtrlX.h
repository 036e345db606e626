// Ctrlvane's progress bar as a framework object: the common progress bar's calls,
// and a list of gradient colours and a band width (CtrlvaneClasses.h). It joins a
// dialog's control of the library's progress class.
#pragma once

#include "afxcmn.h"
#include "ctrlvane/CtrlvaneClasses.h"

class CProgressCtrlX : public CProgressCtrl {
public:
    // The colours the filled part shades through, from its start to its end; at
    // most PBMX_MAX_COLORS are kept.
    void SetGradientColorsX(int nCount, const COLORREF* pColors) {
        ::SendMessage(m_hWnd, PBMX_SETGRADIENT, static_cast<WPARAM>(nCount < 0 ? 0 : nCount),
                      reinterpret_cast<LPARAM>(pColors));
    }
    void SetGradientColors(COLORREF clrStart, COLORREF clrEnd) {
        const COLORREF colors[2] = {clrStart, clrEnd};
        SetGradientColorsX(2, colors);
    }
    // Copies at most nRoom colours; answers how many the bar has.
    int GetGradientColors(COLORREF* pColors, int nRoom) const {
        return static_cast<int>(::SendMessage(m_hWnd, PBMX_GETGRADIENT,
                                              static_cast<WPARAM>(nRoom < 0 ? 0 : nRoom),
                                              reinterpret_cast<LPARAM>(pColors)));
    }
    // Answers the band width before.
    int SetBandWidth(int nWidth) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, PBMX_SETBANDWIDTH, static_cast<WPARAM>(nWidth), 0));
    }
    int GetBandWidth() const {
        return static_cast<int>(::SendMessage(m_hWnd, PBMX_GETBANDWIDTH, 0, 0));
    }
};
