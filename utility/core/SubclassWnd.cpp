#include "SubclassWnd.h"

IMPLEMENT_DYNAMIC(CSubclassWnd, CObject)

namespace {

// Window handle -> newest hook of that window; made at first use, gone at exit.
CMapPtrToPtr& HookMap() {
    static CMapPtrToPtr map(10);
    return map;
}

CSubclassWnd* FirstHook(HWND hwnd) {
    void* first = nullptr;
    if (!HookMap().Lookup(hwnd, first)) return nullptr;
    return static_cast<CSubclassWnd*>(first);
}

// The message being handled on this thread, for Default.
struct CurrentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
thread_local CurrentMessage t_current;

}  // namespace

LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const CurrentMessage saved = t_current;
    t_current = CurrentMessage{hwnd, msg, wp, lp};
    LRESULT result = 0;
    CSubclassWnd* first = FirstHook(hwnd);
    if (first == nullptr) {
        result = ::DefWindowProc(hwnd, msg, wp, lp);
    } else if (msg == WM_NCDESTROY) {
        const WNDPROC original = first->m_pOldWndProc;
        while (CSubclassWnd* hook = FirstHook(hwnd)) hook->HookWindow(nullptr);
        result = ::CallWindowProc(original, hwnd, msg, wp, lp);
    } else {
        result = first->WindowProc(msg, wp, lp);
    }
    t_current = saved;
    return result;
}

CSubclassWnd::CSubclassWnd() = default;

CSubclassWnd::~CSubclassWnd() {
    if (IsHooked()) HookWindow(nullptr);
}

BOOL CSubclassWnd::HookWindow(CWnd* pWnd) {
    if (pWnd != nullptr) {
        const HWND hwnd = pWnd->GetSafeHwnd();
        CSubclassWnd* first = FirstHook(hwnd);
        m_pNext = first;
        HookMap().SetAt(hwnd, this);
        if (first != nullptr) {
            m_pOldWndProc = first->m_pOldWndProc;
        } else {
            m_pOldWndProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(
                hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassWndProc)));
        }
        m_pWndHooked = pWnd;
        m_hWndHooked = hwnd;
        return TRUE;
    }
    if (m_pWndHooked != nullptr) {
        const HWND hwnd = m_hWndHooked;
        CSubclassWnd* first = FirstHook(hwnd);
        if (first == this) {
            if (m_pNext != nullptr) {
                HookMap().SetAt(hwnd, m_pNext);
            } else {
                HookMap().RemoveKey(hwnd);
                ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOldWndProc));
            }
        } else {
            for (CSubclassWnd* hook = first; hook != nullptr; hook = hook->m_pNext) {
                if (hook->m_pNext == this) {
                    hook->m_pNext = m_pNext;
                    break;
                }
            }
        }
    }
    m_pWndHooked = nullptr;
    m_hWndHooked = nullptr;
    m_pOldWndProc = nullptr;
    m_pNext = nullptr;
    return TRUE;
}

LRESULT CSubclassWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (m_pNext != nullptr) return m_pNext->WindowProc(msg, wp, lp);
    return ::CallWindowProc(m_pOldWndProc, m_hWndHooked, msg, wp, lp);
}

LRESULT CSubclassWnd::Default() {
    return CSubclassWnd::WindowProc(t_current.message, t_current.wParam, t_current.lParam);
}
