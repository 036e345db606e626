// CWinThread and AfxBeginThread: threads of the layer with a framework object each.
#include <windows.h>
#include <tchar.h>

#include <cstring>

#include "framework/App.h"
#include "framework/CommonControls.h"
#include "framework/Gdi.h"
#include "framework/Menu.h"
#include "framework/Sockets.h"
#include "framework/Wnd.h"
#include "plat/MessageQueue.h"
#include "plat/ThreadControl.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

thread_local CWinThread* t_currentThread = nullptr;

// The temporary objects FromHandle made on this thread, of every kind.
void DeleteTempMaps() {
    CWnd::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    CMenu::DeleteTempMap();
    CImageList::DeleteTempMap();
}

// Handed to the new thread. The creator waits for `started` (the thread has its
// queue) and then sets `go`; the thread owns `go` and the record itself.
struct Startup {
    CWinThread* thread;
    HANDLE started;
    HANDLE go;
};

// The end of a framework thread: its object goes (when it deletes itself) and the
// thread no longer has one.
void EndThreadObject(BOOL bDelete) {
    CWinThread* thread = t_currentThread;
    t_currentThread = nullptr;
    DeleteTempMaps();
    if (thread && bDelete) thread->Delete();
}

DWORD WINAPI ThreadEntry(LPVOID parameter) {
    Startup* startup = static_cast<Startup*>(parameter);
    CWinThread* thread = startup->thread;
    HANDLE go = startup->go;
    t_currentThread = thread;
    plat::EnsureThreadQueue();
    SetEvent(startup->started);
    WaitForSingleObject(go, INFINITE);
    CloseHandle(go);
    delete startup;
    // The creator suspends a thread asked to start suspended before it sets `go`;
    // the wait may have seen `go` first, so stop here until resumed.
    plat::TerminationPoint();

    DWORD code;
    if (thread->m_pfnThreadProc) {
        code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    } else if (!thread->InitInstance()) {
        code = static_cast<DWORD>(thread->ExitInstance());
    } else {
        code = static_cast<DWORD>(thread->Run());
    }
    EndThreadObject(TRUE);
    return code;
}

}  // namespace

// ---- CWinThread --------------------------------------------------------------------

void CWinThread::CommonConstruct() {
    m_pMainWnd = nullptr;
    m_pActiveWnd = nullptr;
    m_bAutoDelete = TRUE;
    m_hThread = nullptr;
    m_nThreadID = 0;
    std::memset(&m_msgCur, 0, sizeof(m_msgCur));
}

CWinThread::CWinThread() : m_pfnThreadProc(nullptr), m_pThreadParams(nullptr) { CommonConstruct(); }

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {
    CommonConstruct();
}

CWinThread::~CWinThread() {
    if (m_hThread && m_hThread != GetCurrentThread()) CloseHandle(m_hThread);
    if (t_currentThread == this) t_currentThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize,
                              LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    if (m_hThread) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE started = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!started || !go) {
        if (started) CloseHandle(started);
        if (go) CloseHandle(go);
        return FALSE;
    }
    Startup* startup = new Startup{this, started, go};
    // Created suspended so that m_hThread and m_nThreadID are in place before the
    // thread can look at them.
    DWORD id = 0;
    HANDLE h =
        ::CreateThread(lpSecurityAttrs, nStackSize, ThreadEntry, startup, CREATE_SUSPENDED, &id);
    if (!h) {
        DWORD error = GetLastError();
        delete startup;
        CloseHandle(started);
        CloseHandle(go);
        SetLastError(error);
        return FALSE;
    }
    m_hThread = h;
    m_nThreadID = id;
    ::ResumeThread(h);
    WaitForSingleObject(started, INFINITE);
    CloseHandle(started);
    if (dwCreateFlags & CREATE_SUSPENDED) ::SuspendThread(h);
    SetEvent(go);
    return TRUE;
}

int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }

BOOL CWinThread::SetThreadPriority(int nPriority) {
    return ::SetThreadPriority(m_hThread, nPriority);
}

DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run() {
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        while (idle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) idle = FALSE;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    BOOL got = ::GetMessage(&m_msgCur, nullptr, 0, 0);
    if (got == 0) return FALSE;
    if (got == -1) return TRUE;  // nothing was taken; the loop asks again
    // Socket notices go to their socket objects, as the framework's hidden socket
    // window would take them.
    if (AfxDispatchSocketMessage(&m_msgCur)) return TRUE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg)) return TRUE;
    CWnd* mainWnd = AfxGetMainWnd();
    HWND stop = mainWnd ? mainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(stop, pMsg)) return TRUE;
    // A modeless window outside the main window's tree: the main window still
    // gets its say (its accelerators, on Windows).
    if (mainWnd && pMsg->hwnd) {
        CWnd* wnd = CWnd::FromHandle(pMsg->hwnd);
        if (wnd->GetTopLevelParent() != mainWnd) return mainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry && entry->pfn; ++entry) {
            bool registered = entry->nMessage == 0xC000;
            if (!registered && entry->nSig != AfxSig_thread) continue;
            const UINT* number = reinterpret_cast<const UINT*>(entry->nSig);
            if (registered ? (*number == 0 || *number != pMsg->message)
                           : entry->nMessage != pMsg->message)
                continue;
            AFX_MSGCALL call{pMsg->message, pMsg->wParam, pMsg->lParam, 0, 0, nullptr, 0};
            entry->pfn(this, call);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount >= 0) DeleteTempMaps();
    return lCount < 0;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    constexpr UINT kPaint = 0x000F;
    constexpr UINT kSystemTimer = 0x0118;  // the caret's blink
    return pMsg->message != kPaint && pMsg->message != kSystemTimer;
}

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

void CWinThread::Delete() {
    if (m_bAutoDelete) delete this;
}

// ---- starting and ending threads ---------------------------------------------------

namespace {

CWinThread* StartThread(CWinThread* thread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        DWORD error = GetLastError();
        thread->Delete();
        SetLastError(error);
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}

}  // namespace

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                                  UINT nStackSize, DWORD dwCreateFlags,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    if (!pfnThreadProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags,
                       lpSecurityAttrs);
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CObject* object = pThreadClass->CreateObject();
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread(static_cast<CWinThread*>(object), nPriority, nStackSize, dwCreateFlags,
                       lpSecurityAttrs);
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete) {
    EndThreadObject(bDelete);
    ::ExitThread(nExitCode);
}

// Set by the application object for the thread that made it.
CWinThread* AfxAppForThread();

CWinThread* AFXAPI AfxGetThread() {
    if (t_currentThread) return t_currentThread;
    return AfxAppForThread();
}

MSG* AFXAPI AfxGetCurrentMessage() {
    // A thread without a thread object keeps a record of its own, so that code that
    // handles messages there (window hooks) has one to set and read.
    thread_local MSG t_ownMessage{};
    CWinThread* thread = AfxGetThread();
    return thread ? &thread->m_msgCur : &t_ownMessage;
}
