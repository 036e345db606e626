/*
 * Takes a snapshot of a window's or device context's rectangle at construction, to be used
 * afterwards like a plain CRect. Constructors given an MFC object first reduce it to a handle; the
 * class's protected reader then asks the system and copies the four edges into the base. Later
 * moves, resizes or clipping changes do not reach an existing object.
 */
#include "RectEx.h"

namespace {

// A null object becomes a null handle, so no caller has to test the pointer first.
HWND HandleOf(CWnd* window) { return window != nullptr ? window->GetSafeHwnd() : nullptr; }

HDC OutputOf(CDC* dc) { return dc != nullptr ? dc->m_hDC : nullptr; }

}  // namespace

CRectEx::CRectEx() = default;

CRectEx::CRectEx(const CRectEx& other) = default;

CRectEx& CRectEx::operator=(const CRectEx& other) {
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    return *this;
}

CClientRect::CClientRect(CWnd* window) { GetClientRect(HandleOf(window)); }

CClientRect::CClientRect(HWND window) { GetClientRect(window); }

CClientRect::CClientRect(const CClientRect& other) = default;

CClientRect& CClientRect::operator=(const CClientRect& other) {
    CRectEx::operator=(other);
    return *this;
}

CClientRect::~CClientRect() = default;

void CClientRect::GetClientRect(HWND window) {
    RECT rect{0, 0, 0, 0};
    // The leading :: selects the Windows function; without it the call would name this member.
    if (!::GetClientRect(window, &rect)) {
        rect = RECT{0, 0, 0, 0};
    }
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;
}

CWindowRect::CWindowRect(CWnd* window) { GetWindowRect(HandleOf(window)); }

CWindowRect::CWindowRect(HWND window) { GetWindowRect(window); }

CWindowRect::CWindowRect(const CWindowRect& other) = default;

CWindowRect& CWindowRect::operator=(const CWindowRect& other) {
    CRectEx::operator=(other);
    return *this;
}

CWindowRect::~CWindowRect() = default;

void CWindowRect::GetWindowRect(HWND window) {
    RECT rect{0, 0, 0, 0};
    if (!::GetWindowRect(window, &rect)) {
        rect = RECT{0, 0, 0, 0};
    }
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;
}

CClipRect::CClipRect(CDC* dc) { GetClipBox(OutputOf(dc)); }

CClipRect::CClipRect(HDC dc) { GetClipBox(dc); }

CClipRect::CClipRect(const CClipRect& other) = default;

CClipRect& CClipRect::operator=(const CClipRect& other) {
    CRectEx::operator=(other);
    return *this;
}

CClipRect::~CClipRect() = default;

void CClipRect::GetClipBox(HDC dc) {
    RECT rect{0, 0, 0, 0};
    // GetClipBox returns a region kind and not a BOOL, so failure is the value ERROR; an empty
    // clip region is a success.
    if (::GetClipBox(dc, &rect) == ERROR) {
        rect = RECT{0, 0, 0, 0};
    }
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;
}
