// A window's style bits, and the rectangles of its caption and sizing borders in
// window coordinates (the top-left corner at 0,0), with the region they make.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"

class BASEWERK_API CWindowStyle {
public:
    // The window is not owned; null reads as a window without style or size.
    explicit CWindowStyle(CWnd* window);
    CWindowStyle(const CWindowStyle&) = default;
    CWindowStyle& operator=(const CWindowStyle&) = default;
    virtual ~CWindowStyle();

    DWORD GetStyle() const;
    DWORD HasStyle(DWORD bits) const { return GetStyle() & bits; }
    DWORD HasSysMenu() const { return HasStyle(WS_SYSMENU); }
    DWORD HasCaption() const { return HasStyle(WS_CAPTION); }
    DWORD HasMaximize() const { return HasStyle(WS_MAXIMIZEBOX); }
    DWORD HasMinimize() const { return HasStyle(WS_MINIMIZEBOX); }
    bool HasMenu() const;
    // The rectangles below assume a sizing frame: a window has a border when its
    // style has one.
    bool HasBorder() const { return HasStyle(WS_THICKFRAME) != 0; }

    // Empty without a caption.
    CRect GetCaptionRect() const;
    // Each empty without a border.
    CRect GetLeftBorderRect() const;
    CRect GetRightBorderRect() const;
    CRect GetTopBorderRect() const;
    CRect GetBottomBorderRect() const;
    // The four borders as one region, the caller's to delete; null without a
    // border.
    HRGN GetBorderRGN() const;

private:
    CSize GetSize() const;

    CWnd* m_pWindow;
};
