// CRectEx and the rectangles filled at construction: a window's client area
// (CClientRect), a window's screen rectangle (CWindowRect), a device context's
// clip box (CClipRect). When the system call fails the rectangle is empty (all
// four values 0).
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"

class BASEWERK_API CRectEx : public CRect {
public:
    CRectEx();
    CRectEx(const CRectEx& other);
    CRectEx& operator=(const CRectEx& other);
};

class BASEWERK_API CClientRect : public CRectEx {
public:
    explicit CClientRect(CWnd* window);
    explicit CClientRect(HWND window);
    CClientRect(const CClientRect& other);
    CClientRect& operator=(const CClientRect& other);
    virtual ~CClientRect();

protected:
    void GetClientRect(HWND window);
};

class BASEWERK_API CWindowRect : public CRectEx {
public:
    explicit CWindowRect(CWnd* window);
    explicit CWindowRect(HWND window);
    CWindowRect(const CWindowRect& other);
    CWindowRect& operator=(const CWindowRect& other);
    virtual ~CWindowRect();

protected:
    void GetWindowRect(HWND window);
};

class BASEWERK_API CClipRect : public CRectEx {
public:
    explicit CClipRect(CDC* dc);
    explicit CClipRect(HDC dc);
    CClipRect(const CClipRect& other);
    CClipRect& operator=(const CClipRect& other);
    virtual ~CClipRect();

protected:
    void GetClipBox(HDC dc);
};
