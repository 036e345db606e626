/*
 * Routes a window's messages through a chain of objects, with a map from each handle to its newest
 * hook and m_pNext leading to the older ones. SubclassWndProc finds the newest hook and calls its
 * WindowProc, whose base version hands the message down the chain. Each hook holds the window's
 * original procedure, so hooks may leave in any order.
 */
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

}  // namespace

LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Switches to this library's module state before any framework call below depends on it.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The framework's record of the message being handled on this thread holds this
    // one while the hooks run: Default and any hook that asks find it there.
    MSG* current = AfxGetCurrentMessage();
    // A hook may send another message and re-enter here. Restoring the copy afterwards lets the
    // outer hook's Default still find its own message.
    const MSG saved = *current;
    current->hwnd = hwnd;
    current->message = msg;
    current->wParam = wp;
    current->lParam = lp;
    LRESULT result = 0;
    CSubclassWnd* first = FirstHook(hwnd);
    if (first == nullptr) {
        result = ::DefWindowProc(hwnd, msg, wp, lp);
    } else if (msg == WM_NCDESTROY) {
        // Read before the loop, since unhooking clears the field. Each pass removes the newest
        // hook from the map, so the loop ends when none is left.
        const WNDPROC original = first->m_pOldWndProc;
        while (CSubclassWnd* hook = FirstHook(hwnd)) hook->HookWindow(nullptr);
        result = ::CallWindowProc(original, hwnd, msg, wp, lp);
    } else {
        result = first->WindowProc(msg, wp, lp);
    }
    *current = saved;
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
            // The window already runs SubclassWndProc here. Asking the window for its procedure
            // would return that one, and the end of the chain would call back into itself.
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
            // With older hooks left, only the map entry changes. The window gets its original
            // procedure back when the last hook goes.
            if (m_pNext != nullptr) {
                HookMap().SetAt(hwnd, m_pNext);
            } else {
                HookMap().RemoveKey(hwnd);
                ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOldWndProc));
            }
        } else {
            for (CSubclassWnd* hook = first; hook != nullptr; hook = hook->m_pNext) {
                // In a chain C, B, A, removing B links C to A, and the map still names C.
                if (hook->m_pNext == this) {
                    hook->m_pNext = m_pNext;
                    break;
                }
            }
        }
    }
    // With the fields cleared, IsHooked is false and the destructor does not unhook a second time.
    m_pWndHooked = nullptr;
    m_hWndHooked = nullptr;
    m_pOldWndProc = nullptr;
    m_pNext = nullptr;
    return TRUE;
}

LRESULT CSubclassWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The call is virtual, so an older hook's override runs before the base passes the message
    // further.
    if (m_pNext != nullptr) return m_pNext->WindowProc(msg, wp, lp);
    return ::CallWindowProc(m_pOldWndProc, m_hWndHooked, msg, wp, lp);
}

LRESULT CSubclassWnd::Default() {
    const MSG* current = AfxGetCurrentMessage();
    // The qualified name skips the derived override, which would otherwise be entered again by its
    // own call to Default.
    return CSubclassWnd::WindowProc(current->message, current->wParam, current->lParam);
}
