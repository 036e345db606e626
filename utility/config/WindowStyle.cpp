/*
 * Works out a window's frame geometry from its style bits, its size and the system metrics.
 * Nothing is cached, so a resize or a style change shows at the next call. The caption is derived
 * from the border rectangles, and the region is their union.
 */
#include "WindowStyle.h"

#include "RectEx.h"

CWindowStyle::CWindowStyle(CWnd* window) : m_pWindow(window) {}

CWindowStyle::~CWindowStyle() = default;

DWORD CWindowStyle::GetStyle() const {
    return m_pWindow && m_pWindow->GetSafeHwnd() ? m_pWindow->GetStyle() : 0;
}

bool CWindowStyle::HasMenu() const {
    return m_pWindow && m_pWindow->GetSafeHwnd() && ::GetMenu(m_pWindow->GetSafeHwnd()) != nullptr;
}

CSize CWindowStyle::GetSize() const {
    if (!m_pWindow || !m_pWindow->GetSafeHwnd()) return CSize(0, 0);
    // Only width and height are taken, so the window's position on the screen drops out.
    const CWindowRect rect(m_pWindow);
    return CSize(rect.Width(), rect.Height());
}

CRect CWindowStyle::GetLeftBorderRect() const {
    if (!HasBorder()) return CRect(0, 0, 0, 0);
    const CSize size = GetSize();
    return CRect(0, 0, ::GetSystemMetrics(SM_CXFRAME), size.cy);
}

CRect CWindowStyle::GetRightBorderRect() const {
    if (!HasBorder()) return CRect(0, 0, 0, 0);
    const CSize size = GetSize();
    // A window 300 wide with a frame of 4 gives 296 to 300.
    return CRect(size.cx - ::GetSystemMetrics(SM_CXFRAME), 0, size.cx, size.cy);
}

CRect CWindowStyle::GetTopBorderRect() const {
    if (!HasBorder()) return CRect(0, 0, 0, 0);
    const CSize size = GetSize();
    return CRect(0, 0, size.cx, ::GetSystemMetrics(SM_CYFRAME));
}

CRect CWindowStyle::GetBottomBorderRect() const {
    if (!HasBorder()) return CRect(0, 0, 0, 0);
    const CSize size = GetSize();
    return CRect(0, size.cy - ::GetSystemMetrics(SM_CYFRAME), size.cx, size.cy);
}

CRect CWindowStyle::GetCaptionRect() const {
    if (!HasCaption()) return CRect(0, 0, 0, 0);
    // The caption starts at the inner edges of the borders; its bottom is set below, once the top
    // is known.
    CRect caption(GetLeftBorderRect().right, GetTopBorderRect().bottom, GetRightBorderRect().left,
                  0);
    // Without a border the right border is empty: the caption runs to the right edge.
    if (!HasBorder()) caption.right = GetSize().cx;
    // With a top of 4, a border of 1 and a caption of 19, the bottom is 24.
    caption.bottom =
        caption.top + ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CYCAPTION);
    return caption;
}

HRGN CWindowStyle::GetBorderRGN() const {
    if (!HasBorder()) return nullptr;
    const CRect rects[] = {GetLeftBorderRect(), GetRightBorderRect(), GetTopBorderRect(),
                           GetBottomBorderRect()};
    HRGN parts[4];
    for (int i = 0; i < 4; ++i)
        parts[i] = ::CreateRectRgn(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    // CombineRgn writes into a region that must already exist, hence the empty ones.
    HRGN sides = ::CreateRectRgn(0, 0, 0, 0);
    HRGN ends = ::CreateRectRgn(0, 0, 0, 0);
    HRGN all = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(sides, parts[0], parts[1], RGN_OR);
    ::CombineRgn(ends, parts[2], parts[3], RGN_OR);
    ::CombineRgn(all, sides, ends, RGN_OR);
    // The combined region holds its own copy of the area, so the parts can go; only the result
    // survives, for the caller.
    for (HRGN part : parts) ::DeleteObject(part);
    ::DeleteObject(sides);
    ::DeleteObject(ends);
    return all;
}
