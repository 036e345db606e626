// CPoint, CSize and CRect: the framework's value classes over POINT, SIZE and RECT.
#pragma once

#include <windows.h>

#include <algorithm>
#include <utility>

#include "framework/AfxDef.h"

// Adds constructors, arithmetic and comparison to the Windows point, size and rectangle
// structures, with no fields or virtual functions of its own, so objects keep the layout the API
// expects. Points and sizes convert into each other, x pairing with cx and y with cy. Rectangles
// are half-open: left and top belong to them, right and bottom do not, and sizes, hit tests and
// emptiness all rest on this. Moving goes through OffsetRect and resizing through InflateRect,
// while the operators returning a rectangle work on a copy.
class CSize;
class CRect;

class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int initX, int initY) : tagPOINT{initX, initY} {}
    CPoint(POINT initPt) : tagPOINT(initPt) {}
    inline CPoint(SIZE initSize);
    // Low word x, high word y, both signed (a mouse message's lParam).
    explicit CPoint(LPARAM dwPoint)
        : tagPOINT{static_cast<short>(LOWORD(dwPoint)), static_cast<short>(HIWORD(dwPoint))} {}

    void Offset(int xOffset, int yOffset) {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void SetPoint(int X, int Y) {
        x = X;
        y = Y;
    }
    BOOL operator==(POINT point) const { return x == point.x && y == point.y; }
    BOOL operator!=(POINT point) const { return !(*this == point); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    CPoint operator-(POINT point) const { return CPoint(x - point.x, y - point.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int initCX, int initCY) : tagSIZE{initCX, initCY} {}
    CSize(SIZE initSize) : tagSIZE(initSize) {}
    CSize(POINT initPt) : tagSIZE{initPt.x, initPt.y} {}

    BOOL operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    BOOL operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size) {
        cx += size.cx;
        cy += size.cy;
    }
    void operator-=(SIZE size) {
        cx -= size.cx;
        cy -= size.cy;
    }
    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

inline CPoint::CPoint(SIZE initSize) : tagPOINT{initSize.cx, initSize.cy} {}

class CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT& srcRect) : tagRECT(srcRect) {}
    // Reads through the pointer at once, so it must not be null.
    CRect(LPCRECT lpSrcRect) : tagRECT(*lpSrcRect) {}
    // The size is added to the corner: point (10, 20) with size (30, 40) gives right 40 and bottom
    // 60.
    CRect(POINT point, SIZE size)
        : tagRECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight)
        : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // The reference aliases left and top, which lie side by side like a POINT's x and y. Assigning
    // to it moves that corner alone and so changes the size; the const overload returns a copy.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction toward zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Inverted edges count as empty too. A rectangle 5, 5, 5, 5 is empty but not null, as
    // IsRectNull wants four zeros.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    void SetRect(int x1, int y1, int x2, int y2) {
        left = x1;
        top = y1;
        right = x2;
        bottom = y2;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT lpSrcRect) { *static_cast<tagRECT*>(this) = *lpSrcRect; }
    BOOL EqualRect(LPCRECT lpRect) const {
        return left == lpRect->left && top == lpRect->top && right == lpRect->right &&
               bottom == lpRect->bottom;
    }
    // Each side moves, so the width grows by twice x: 10..20 inflated by 2 becomes 8..22. Negative
    // amounts shrink, and may leave the edges inverted.
    void InflateRect(int x, int y) {
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void OffsetRect(int x, int y) {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    // Shifts by the distance to the target, which keeps the size: 10..30 moved to 50 shifts by 40
    // and becomes 50..70.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
    // Rectangles with swapped edges, such as one dragged up or leftward, need this first, because
    // PtInRect and IsRectEmpty treat them as holding nothing.
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // Empty (and all zero) when the two do not meet.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) {
        // All four edges are worked out before any is stored, so either argument may be this
        // rectangle.
        LONG l = std::max(lpRect1->left, lpRect2->left);
        LONG t = std::max(lpRect1->top, lpRect2->top);
        LONG r = std::min(lpRect1->right, lpRect2->right);
        LONG b = std::min(lpRect1->bottom, lpRect2->bottom);
        // Touching edges do not overlap: 0..10 and 10..20 give l = r = 10.
        if (l >= r || t >= b) {
            SetRectEmpty();
            return FALSE;
        }
        SetRect(l, t, r, b);
        return TRUE;
    }
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) {
        // Copies let either argument be this rectangle.
        CRect a(lpRect1), b(lpRect2);
        // An empty rectangle is left out so that its position cannot stretch the result. If both
        // are empty, the second is stored with its coordinates and the answer is FALSE.
        if (a.IsRectEmpty()) {
            *this = b;
        } else if (b.IsRectEmpty()) {
            *this = a;
        } else {
            // The bounding box also covers any gap: 0..10 and 20..30 give 0..30.
            SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
        }
        return !IsRectEmpty();
    }

    BOOL operator==(const RECT& rect) const { return EqualRect(&rect); }
    BOOL operator!=(const RECT& rect) const { return !EqualRect(&rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    CRect operator+(POINT point) const {
        CRect r(*this);
        r.OffsetRect(point);
        return r;
    }
    CRect operator-(POINT point) const {
        CRect r(*this);
        r.OffsetRect(-point.x, -point.y);
        return r;
    }
    CRect operator&(const RECT& rect2) const {
        CRect r;
        r.IntersectRect(this, &rect2);
        return r;
    }
    CRect operator|(const RECT& rect2) const {
        CRect r;
        r.UnionRect(this, &rect2);
        return r;
    }
};
