/*
 * Shows a text in a small pop-up box that it measures, places and paints itself. Show keeps the
 * point and draws at once; OnPaint draws again from the same kept state while the tip is shown.
 * The window must have been created before Show, which otherwise answers FALSE.
 */
#include "ToolTip2.h"

#include <algorithm>

namespace {

constexpr int kFontHeight = 15;
constexpr int kExtraWidth = 7;
constexpr int kExtraHeight = 2;

}  // namespace

BEGIN_MESSAGE_MAP(CToolTip2, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CToolTip2::CToolTip2() = default;

CToolTip2::~CToolTip2() {
    if (m_hWnd) DestroyWindow();
}

BOOL CToolTip2::CreateTipFont(CFont& font) {
    font.DeleteObject();
    LOGFONT face{};
    face.lfHeight = kFontHeight;
    face.lfWeight = FW_NORMAL;
    lstrcpyn(face.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    return font.CreateFontIndirect(&face);
}

BOOL CToolTip2::Create(CWnd* parent) {
    m_pParent = parent;
    CreateTipFont(m_Font);
    // A pop-up owned by the parent, not its child: the tip is placed in screen
    // coordinates and may reach beyond the parent's edge.
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "", WS_POPUP | WS_CLIPSIBLINGS,
                    CRect(0, 0, 0, 0), parent, 0);
}

void CToolTip2::SetText(LPCTSTR text) {
    m_strText = text ? text : "";
    m_strText.TrimRight();
}

BOOL CToolTip2::Show(CPoint point) {
    if (m_strText.IsEmpty() || m_bShown || !m_hWnd) return FALSE;
    m_Position = point;
    m_bShown = TRUE;
    CClientDC dc(this);
    Draw(dc);
    return TRUE;
}

void CToolTip2::Hide() {
    if (m_hWnd) ShowWindow(SW_HIDE);
    m_bShown = FALSE;
}

// For a text 450 wide and 13 high and a width of 200, lines is 450 / 200 = 2, so the box is 207
// wide and (2 + 2) * 13 + 2 = 54 high.
CSize CToolTip2::BoxSize(CSize textExtent, int width) {
    // A width below one pixel would hold no text at all: one pixel it is.
    width = std::max(width, 1);
    const int lines = textExtent.cx / width;
    return CSize(width + kExtraWidth, (lines + 2) * textExtent.cy + kExtraHeight);
}

CSize CToolTip2::Measure(CDC& dc) {
    // The extent depends on the selected font, so it must be the one Draw uses.
    CFont* old = dc.SelectObject(&m_Font);
    CSize extent = dc.GetTextExtent(m_strText);
    dc.SelectObject(old);
    return extent;
}

void CToolTip2::Draw(CDC& dc) {
    const CSize box = BoxSize(Measure(dc), m_nWidth);
    CPoint at = m_Position;
    // The point is kept in client coordinates and converted at each drawing, so a redraw follows a
    // parent that has moved.
    if (m_pParent) m_pParent->ClientToScreen(&at);
    SetWindowPos(&wndTopMost, at.x + 1, at.y + 1, box.cx, box.cy,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);

    CBrush background(::GetSysColor(COLOR_INFOBK));
    CPen frame(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&background);
    CPen* oldPen = dc.SelectObject(&frame);
    dc.Rectangle(0, 0, box.cx, box.cy);
    CFont* oldFont = dc.SelectObject(&m_Font);
    dc.SetTextColor(::GetSysColor(COLOR_INFOTEXT));
    dc.SetBkMode(TRANSPARENT);
    CRect text(3, 1, box.cx - 3, box.cy - 1);
    dc.DrawText(m_strText, &text, DT_WORDBREAK | DT_LEFT);
    // The old objects go back before the local brush and pen are destroyed, as GDI objects must
    // not be deleted while selected.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CToolTip2::OnPaint() {
    CPaintDC dc(this);
    if (m_bShown) Draw(dc);
}
