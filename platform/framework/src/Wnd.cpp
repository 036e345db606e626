// CWnd: the handle maps, the framework's window procedure, creation and
// subclassing, and message dispatch through the message maps.
#include <windows.h>
#include <tchar.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Exceptions.h"
#include "framework/Menu.h"
#include "framework/Module.h"
#include "framework/Wnd.h"
#include "WndState.h"

// Ties window handles to CWnd objects and turns the messages of a window into calls of its object.
// Each thread keeps its own state: a permanent map of attached objects, a temporary map of objects
// made on demand, the object now being created, the message being handled and the window locked
// out by data exchange. CreateEx and SubclassWindow attach an object; AfxWndProc then finds it by
// handle and passes the message through AfxCallWndProc, WindowProc and OnWndMsg to the message
// maps, and what no map handles goes to DefWindowProc. WM_NCDESTROY ends the tie through
// EndOfWindow, whose last step may delete the object.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

// ---- the thread's window state -------------------------------------------------------

namespace {

// Owns the thread's state; after its destruction at the thread's end the state is
// gone for good (objects destroyed later find no map).
struct StateHolder {
    // Made on first demand by AfxWndState, so a thread that uses no windows allocates nothing.
    AfxThreadWndState* state = nullptr;
    ~StateHolder() {
        AfxThreadWndState* s = state;
        state = nullptr;
        // Set before the temporary objects are deleted, so that ~CWnd gets no state from
        // AfxWndState and returns without touching the map that is being walked here.
        t_stateGone = true;
        if (!s) return;
        for (auto& entry : s->temporary) {
            entry.second->m_hWnd = nullptr;
            delete entry.second;
        }
        s->temporary.clear();
        // Permanent objects belong to their creators, so they are not deleted; they only lose
        // their handle.
        for (auto& entry : s->permanent) entry.second->m_hWnd = nullptr;
        delete s;
    }
    // Kept outside the instance and of a plain type, so it can still be read after the holder
    // itself has been destroyed.
    static thread_local bool t_stateGone;
};
thread_local bool StateHolder::t_stateGone = false;
thread_local StateHolder t_holder;

}  // namespace

// Returns null when the thread has no state yet and create is false, and also at the thread's end
// whatever create says. Callers therefore check the result even when they pass true.
AfxThreadWndState* AfxWndState(bool create) {
    if (StateHolder::t_stateGone) return nullptr;
    if (!t_holder.state && create) t_holder.state = new AfxThreadWndState();
    return t_holder.state;
}

// ---- the framework's classes -----------------------------------------------------------

namespace {

#ifdef UNICODE
constexpr TCHAR kWndClass[] = _T("AfxWndU");
#else
constexpr TCHAR kWndClass[] = _T("AfxWnd");
#endif

// Registers a class whose windows use AfxWndProc, or accepts one of that name that exists already.
// An existing class is not compared with the arguments, so a name must stand for one set of them.
BOOL RegisterFrameworkClass(LPCTSTR name, UINT style, HCURSOR cursor, HBRUSH background,
                            HICON icon) {
    WNDCLASS existing;
    if (::GetClassInfo(nullptr, name, &existing)) return TRUE;
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    if (::RegisterClass(&wc)) return TRUE;
    // Another thread may register the name between the query and this call; the class is there
    // then, which is all the caller needs.
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LPCTSTR FrameworkWndClass() {
    static std::once_flag once;
    // Registration runs once per process, on the first window that names no class of its own. The
    // class has neither cursor nor background brush, so its windows set the pointer and erase
    // themselves.
    std::call_once(once, [] {
        RegisterFrameworkClass(kWndClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr,
                               nullptr);
    });
    return kWndClass;
}

}  // namespace

// An existing class of the same name and instance counts as success, and its other fields are not
// compared with lpWndClass.
BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WNDCLASS existing;
    // Asking first makes repeated registration harmless: RegisterClass itself fails for a name
    // that is already taken.
    if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
    return ::RegisterClass(lpWndClass) != 0;
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground,
                                   HICON hIcon) {
    // Names are kept for the process: the same arguments give the same text.
    static std::mutex lock;
    // The vector is allocated once and not freed, so the names are not destroyed with the
    // process's other static objects.
    static std::vector<CString>* names = new std::vector<CString>();
    CString name;
    // The name spells out every argument, so equal arguments meet in one class and different ones
    // get different classes. Styles CS_DBLCLKS, CS_HREDRAW and CS_VREDRAW, 8 + 2 + 1, show up as
    // "b" in the second field.
    name.Format(_T("Afx:%p:%x:%p:%p:%p"), static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
                static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
                static_cast<void*>(hIcon));
    // Held through the search, the registration and the insertion, so two threads asking for the
    // same class do not both add its name.
    std::lock_guard<std::mutex> guard(lock);
    for (const CString& known : *names) {
        if (known == name) return known;
    }
    // A name is kept only after its class was registered, so a failed call can be tried again with
    // the same arguments.
    if (!RegisterFrameworkClass(name, nClassStyle, hCursor, hbrBackground, hIcon)) return nullptr;
    names->push_back(name);
    return names->back();
}

// ---- the window procedure --------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) {
        // The first message of a window that CreateEx is making.
        AfxThreadWndState* state = AfxWndState(true);
        if (state && state->creating && !state->creating->m_hWnd) {
            // The creating slot is emptied before anything else runs. Windows made by this
            // window's handlers are then not bound to this object, and CreateEx can tell from the
            // changed slot that the attachment took place.
            wnd = state->creating;
            state->creating = nullptr;
            wnd->Attach(hWnd);
        }
    }
    // A window with no object in this thread's permanent map still gets the system's default
    // behaviour.
    if (!wnd) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(wnd, hWnd, nMsg, wParam, lParam);
}

// Runs one message with its parameters recorded in lastSent, where Default() finds them.
// CException objects are caught here and do not cross the system's call into the window procedure.
LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    AfxThreadWndState* state = AfxWndState(true);
    MSG saved{};
    if (state) {
        // Handlers can send messages and so re-enter this function. Each level saves the outer
        // message and puts it back, so Default() called after a nested send still refers to the
        // handler's own message.
        saved = state->lastSent;
        state->lastSent = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    }
    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // What escapes a handler is shown and ends there; a window whose creation
        // failed this way is not made.
        result = nMsg == WM_CREATE ? -1 : 0;
        e->ReportError(MB_ICONEXCLAMATION);
        e->Delete();
    }
    // A derived class that handled WM_NCDESTROY without the base's handler still
    // leaves its window.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) pWnd->EndOfWindow();
    if (state) state->lastSent = saved;
    return result;
}

// ---- CWnd ------------------------------------------------------------------------------

const CWnd CWnd::wndTop(HWND_TOP);
// These objects carry the special handle values that SetWindowPos takes for its insert-after
// argument. They are in no map and stand for no real window.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nFlags(0) {}

// Stores the handle without entering it in a map, so messages of that window do not reach this
// object and its destructor leaves the window alone.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd), m_pfnSuper(nullptr), m_nFlags(0) {}

// Destroys the window only if this object is its permanent one in the current thread; a temporary
// object just leaves its map. A derived class that needs its own handlers for the last messages
// must destroy the window before its destructor ends.
CWnd::~CWnd() {
    AfxThreadWndState* state = AfxWndState(false);
    if (!state || !m_hWnd) return;
    auto it = state->permanent.find(m_hWnd);
    if (it != state->permanent.end() && it->second == this) {
        // The object goes before its window: the window goes too, as on Windows
        // (only this class's handlers see its last messages).
        if (!::DestroyWindow(m_hWnd)) {
            // Erased by key, not through the iterator found above, because messages handled during
            // DestroyWindow may have changed the map.
            state->permanent.erase(m_hWnd);
        }
        // The window's WM_NCDESTROY detached the object.
        if (m_hWnd) state->permanent.erase(m_hWnd);
    } else {
        auto t = state->temporary.find(m_hWnd);
        if (t != state->temporary.end() && t->second == this) state->temporary.erase(t);
    }
    m_hWnd = nullptr;
}

// Looks only in the calling thread's map, so a window attached in another thread gives null.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    AfxThreadWndState* state = AfxWndState(false);
    if (!state) return nullptr;
    auto it = state->permanent.find(hWnd);
    return it == state->permanent.end() ? nullptr : it->second;
}

// Gives the permanent object if there is one, else a temporary object that is reused until the map
// is emptied. Such a pointer must not be stored: DeleteTempMap, or an Attach of the same window,
// deletes the object.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hWnd)) return permanent;
    AfxThreadWndState* state = AfxWndState(true);
    if (!state) return nullptr;
    auto it = state->temporary.find(hWnd);
    if (it != state->temporary.end()) return it->second;
    // Of the control's class, so that casts to it hold a real object of that class.
    CWnd* temp = AfxNewControlObjectFor(hWnd);
    temp->m_hWnd = hWnd;
    state->temporary.emplace(hWnd, temp);
    return temp;
}

void PASCAL CWnd::DeleteTempMap() {
    AfxThreadWndState* state = AfxWndState(false);
    if (!state) return;
    std::unordered_map<HWND, CWnd*> temps;
    // The map is emptied before any object is deleted, so a destructor that reaches the thread's
    // state does not meet half-deleted entries.
    temps.swap(state->temporary);
    for (auto& entry : temps) {
        // Without its handle the object's destructor returns early and searches no map.
        entry.second->m_hWnd = nullptr;
        delete entry.second;
    }
}

// Fails for a null handle, for an object that already has a window, and for a window that already
// has a permanent object in this thread. The window itself is not changed; routing its messages
// here is SubclassWindow's work.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd) return FALSE;
    AfxThreadWndState* state = AfxWndState(true);
    if (!state || state->permanent.count(hWndNew)) return FALSE;
    state->permanent.emplace(hWndNew, this);
    // A temporary object of the same window would now be stale.
    auto t = state->temporary.find(hWndNew);
    // Pointers obtained earlier from FromHandle for this window end here; later calls return the
    // attached object.
    if (t != state->temporary.end()) {
        CWnd* temp = t->second;
        state->temporary.erase(t);
        temp->m_hWnd = nullptr;
        delete temp;
    }
    m_hWnd = hWndNew;
    return TRUE;
}

// Parts object and window without destroying either and returns the handle, or null if there was
// none.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (!h) return nullptr;
    if (AfxThreadWndState* state = AfxWndState(false)) {
        auto it = state->permanent.find(h);
        // A temporary object can hold the same handle, so the entry is removed only if it belongs
        // to this object.
        if (it != state->permanent.end() && it->second == this) state->permanent.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

// ---- creating --------------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Runs before the window exists, so an override can still change any creation parameter.
    // Returning FALSE cancels the creation.
    if (!cs.lpszClass) cs.lpszClass = FrameworkWndClass();
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // WS_CHILD is always added, and for a child window the system reads the menu argument as the
    // control's id. The rectangle becomes position and size: (10, 20, 110, 70) gives x 10, y 20,
    // width 100 and height 50.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Only a child window has an id; for other windows nID is dropped and the menu stays null.
    HMENU menu =
        (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
    // One object serves one window at a time, so an object that still has a handle is refused.
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // A cancelled creation ends as a destroyed window does, so a class that deletes itself in
        // PostNcDestroy is freed here. The caller must not touch such an object after FALSE.
        PostNcDestroy();
        return FALSE;
    }
    AfxThreadWndState* state = AfxWndState(true);
    if (!state) return FALSE;
    // Creation can nest, for example when a handler creates child windows. The outer value is kept
    // and put back afterwards.
    CWnd* outer = state->creating;
    state->creating = this;
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                              cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                              cs.lpCreateParams);
    // Read at once, before later calls can overwrite it.
    DWORD error = ::GetLastError();
    // AfxWndProc empties the slot when it attaches the object. If the slot still holds this
    // object, the window's class uses another procedure, as the system's "Edit" class does.
    bool attached = state->creating != this;
    state->creating = outer;
    // Once attached, `this` may be gone (a failed creation destroys the window, and
    // PostNcDestroy may delete the object); only the handle tells the outcome.
    if (!attached) {
        if (!h) {
            ::SetLastError(error);
            return FALSE;
        }
        // A class of somebody else's: its procedure saw the creation; ours
        // joins now.
        return SubclassWindow(h);
    }
    if (!h) ::SetLastError(error);
    return h != nullptr;
}

// Ends the window; for a permanent object the detaching happens inside the call, through
// WM_NCDESTROY.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND h = m_hWnd;
    // Looked up before the call, because PostNcDestroy may delete this object during it. A member
    // is written afterwards only when no permanent object was involved.
    CWnd* permanent = FromHandlePermanent(h);
    BOOL result = ::DestroyWindow(h);
    // A window of another thread, or one the framework does not track.
    if (!permanent && result) m_hWnd = nullptr;
    return result;
}

// Puts AfxWndProc in front of the window's own procedure, which is kept in m_pfnSuper and receives
// whatever the message maps leave over.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!::IsWindow(hWnd)) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The object is attached before the procedure is switched, so the first message that reaches
    // AfxWndProc already finds it.
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window of a framework class has AfxWndProc already. Storing it as the former procedure
    // would make DefWindowProc call back into AfxWndProc without end.
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h ? SubclassWindow(h) : FALSE;
}

// Undoes SubclassWindow and hands the living window back to the caller. With no former procedure
// stored, the window keeps AfxWndProc and is only detached.
HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    if (m_pfnSuper) {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    return Detach();
}

// ---- messages --------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Once a handler has run, no member is used here, since the handler may have deleted the
    // object.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Continues with the procedure that subclassing replaced, or with the system's default one if
// there is none.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Repeats the message from lastSent with its original parameters. Values that a handler changed in
// its own arguments do not reach the default procedure.
LRESULT CWnd::Default() {
    AfxThreadWndState* state = AfxWndState(false);
    if (!state) return 0;
    const MSG& msg = state->lastSent;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// Commands and notifications go to OnCommand and OnNotify; other messages are looked up in the
// message maps from the class itself towards its bases, and the first match wins. FALSE leaves the
// message to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        result = 1;
    } else if (message == WM_NOTIFY) {
        if (lParam) handled = OnNotify(wParam, lParam, &result);
    } else {
        UINT lookup = message;
        UINT ctlColor = 0;
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            lookup = WM_CTLCOLOR;
            // The seven colour messages share one entry, and the kind of control becomes a number
            // from 0 to 6: WM_CTLCOLORMSGBOX gives 0, WM_CTLCOLORSTATIC gives 6.
            ctlColor = message - WM_CTLCOLORMSGBOX;
        }
        for (const AFX_MSGMAP* map = GetMessageMap(); map && !handled;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
            // An entry without a handler ends the table.
            for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
                // A registered message gets its number at run time, so its entry carries 0xC000
                // and, in nSig, the address of the variable holding the number. Other entries must
                // also have the signature AfxSig_msg, so an entry of another kind with an equal
                // number is not taken.
                bool matches =
                    entry->nMessage == 0xC000
                        ? lookup >= 0xC000 && *reinterpret_cast<const UINT*>(entry->nSig) == lookup
                        : entry->nMessage == lookup && entry->nSig == AfxSig_msg;
                if (!matches) continue;
                AFX_MSGCALL call{message, wParam, lParam, 0, ctlColor, nullptr, 0};
                // The handler may end the object (PostNcDestroy); nothing of it is
                // touched afterwards.
                entry->pfn(this, call);
                result = call.lResult;
                handled = TRUE;
                break;
            }
        }
    }
    if (pResult) *pResult = result;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!control) {
        // A menu command or accelerator.
        if (nID == 0) return FALSE;
        // The high word tells menu (0) from accelerator (1); both become CN_COMMAND, so one
        // handler serves the two.
        nCode = CN_COMMAND;
    } else {
        // Controls changed by data exchange notify nobody.
        AfxThreadWndState* state = AfxWndState(false);
        // TRUE marks the notification as handled, so it reaches neither a handler nor the default
        // procedure while UpdateData runs for this window.
        if (state && state->lockout == m_hWnd) return TRUE;
        if (nID == 0) return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    AfxThreadWndState* state = AfxWndState(false);
    if (state && state->lockout == m_hWnd) return TRUE;
    UINT nID = static_cast<UINT>(header->idFrom);
    AFX_NOTIFY notify{pResult, header};
    // WM_NOTIFY in the high word keeps these codes apart from the plain 16-bit codes of
    // WM_COMMAND. NM_CLICK, which is -2, has the low word 0xFFFE and becomes 0x004EFFFE.
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(LOWORD(header->code), WM_NOTIFY)), &notify,
                    nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// FALSE lets the message go on to translation and dispatch; an override returns TRUE to consume
// it.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to its target window first, then to each parent up to and including hWndStop.
// Windows without a permanent object in this thread are passed over, and a null hWndStop lets the
// walk run to the top.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendNotifyMessage(m_hWnd, message, wParam, lParam);
}

// ---- the end of a window ---------------------------------------------------------------

void CWnd::OnNcDestroy() {
    HWND h = m_hWnd;
    // Compared again after Default(): if the former procedure replaced the window procedure
    // meanwhile, that newer one is left in place.
    WNDPROC ours = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC));
    Default();
    // Give the window its own procedure back for whatever it still receives.
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC)) == ours)
        ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    // Must come last, since the object may be gone when it returns.
    EndOfWindow();
}

// Reached from OnNcDestroy, or from AfxCallWndProc when a derived handler skipped it. The thread's
// pointers are cleared while the object still exists, and PostNcDestroy comes last because an
// override may delete the object.
void CWnd::EndOfWindow() {
    if (CWinThread* thread = AfxGetThread()) {
        if (thread->m_pMainWnd == this) {
            // The main window's end is the thread's (the application's) end.
            ::PostQuitMessage(0);
            thread->m_pMainWnd = nullptr;
        }
        if (thread->m_pActiveWnd == this) thread->m_pActiveWnd = nullptr;
    }
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy();
}

// The place where a class allocated with new can delete itself; the handle is already cleared by
// then.
void CWnd::PostNcDestroy() {}

// ---- default handlers ------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// The arguments of these handlers go unused, because Default() takes the message from the thread's
// state. They may therefore only be called while that message is being handled.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, tagDRAWITEMSTRUCT* lpDrawItemStruct) {
    // Each helper returns nonzero if the item was its own; an item that neither claims goes to the
    // default procedure.
    if (AfxDrawMenuItem(lpDrawItemStruct) || AfxDrawControlItem(lpDrawItemStruct)) return;
    Default();
}

void CWnd::OnMeasureItem(int, tagMEASUREITEMSTRUCT* lpMeasureItemStruct) {
    // WM_MEASUREITEM names a control by id only, so the parent's handle is passed along to find
    // it.
    if (AfxMeasureMenuItem(lpMeasureItemStruct) ||
        AfxMeasureControlItem(m_hWnd, lpMeasureItemStruct))
        return;
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnHelpInfo(tagHELPINFO*) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnWinIniChange(LPCTSTR) { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
UINT CWnd::OnPowerBroadcast(UINT, LPARAM) { return static_cast<UINT>(Default()); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnDisplayChange(UINT, int, int) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }

// With nothing to exchange, UpdateData succeeds for a class that does not override this.
void CWnd::DoDataExchange(CDataExchange*) {}

// Only these three messages have entries at this level. The other default handlers run when a
// derived class lists their message in its own map or calls them.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()
