// Window subclassing without the framework's own: several objects may hook one
// framework window. The hooks of a window form a chain run by one shared window
// procedure, newest hook first; each hook passes what it does not handle on to
// the next (older) one and the oldest to the procedure the window had before its
// first hook. WM_NCDESTROY unhooks every hook of the window.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"

class BASEWERK_API CSubclassWnd : public CObject {
    DECLARE_DYNAMIC(CSubclassWnd)

public:
    CSubclassWnd();
    // An object that goes while hooked leaves its window's chain first, so the
    // shared procedure never reaches a dead hook.
    ~CSubclassWnd() override;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // A window: hooks it (the object must not be hooked already). Null: unhooks
    // this object from its window. Always TRUE.
    BOOL HookWindow(CWnd* pWnd);
    BOOL IsHooked() const { return m_pWndHooked != nullptr; }

    // Passes the message on: to the next hook, else to the window's previous
    // procedure. A derived class overrides it and calls Default (or this base)
    // for what it does not handle.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // The base WindowProc applied to the message being handled.
    LRESULT Default();

private:
    friend LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    CWnd* m_pWndHooked = nullptr;
    WNDPROC m_pOldWndProc = nullptr;
    CSubclassWnd* m_pNext = nullptr;
    // The handle hooked: the window object may no longer know it once destroyed.
    HWND m_hWndHooked = nullptr;
};
