// A plain tooltip window that a page or dialog shows at a point of its own: the
// text word-wrapped in a box of the tip's width, in the system's tooltip colours.
#pragma once

#include <afxwin.h>

class CToolTip2 : public CWnd {
public:
    static constexpr int kDefaultWidth = 200;

    CToolTip2();
    ~CToolTip2() override;

    // The tip's window, owned by the parent, hidden until shown.
    BOOL Create(CWnd* parent);
    // Trailing blanks are dropped.
    void SetText(LPCTSTR text);
    const CString& GetText() const { return m_strText; }
    void SetWidth(int width) { m_nWidth = width; }
    int GetWidth() const { return m_nWidth; }
    // Shows the tip at the point of the parent's client area; FALSE when there is
    // no text or the tip is shown already.
    BOOL Show(CPoint point);
    void Hide();
    BOOL IsShown() const { return m_bShown; }

    // The box the text needs: one line more than the width holds of the text's
    // extent, and one more below, each of the text's height; 7 pixels wider than
    // the tip's width and 2 higher.
    static CSize BoxSize(CSize textExtent, int width);
    // The tip's font: 15 pixels "MS Sans Serif", normal weight.
    static BOOL CreateTipFont(CFont& font);

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Draws the box at the kept point, sizes and places the window there.
    void Draw(CDC& dc);
    CSize Measure(CDC& dc);

    CString m_strText;
    CWnd* m_pParent = nullptr;
    BOOL m_bShown = FALSE;
    CPoint m_Position;
    CFont m_Font;
    int m_nWidth = kDefaultWidth;
};
