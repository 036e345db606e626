// Threads and the application: CWinThread (worker and user-interface threads with
// their message loop), AfxBeginThread, CWinApp (the application object of a
// program or of a library, its command line and its profile settings) and
// AfxWinMain, which runs the program's.
//
// A user-interface thread's message loop runs over the layer's per-thread queue:
// messages posted to the thread go to the thread's message map (ON_THREAD_MESSAGE),
// window messages to PreTranslateMessage of their window and its parents, then to
// DispatchMessage. Destroying m_pMainWnd ends the loop (WM_QUIT).
//
// Profile settings: after SetRegistryKey they live in the emulated registry under
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>; otherwise in an INI
// file (m_pszProfileName, by default "<program>.INI" in the Windows folder). INI
// files are read and written as ANSI text; sections and entries are matched
// without regard to case (A-Z).
#pragma once

#include "framework/AfxDef.h"
#include "framework/ModuleState.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "win32/messages.h"

#include "framework/CmdTarget.h"

class CWnd;

typedef UINT(AFX_CDECL* AFX_THREADPROC)(LPVOID);

class AFX_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    // A user-interface thread (a derived class overrides InitInstance).
    CWinThread();
    // A worker thread running pfnThreadProc(pParam).
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    // Starts the thread. By the time it returns the thread has its message queue,
    // so PostThreadMessage works at once, also while the thread is suspended.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                      LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    operator HANDLE() const { return m_hThread; }
    int GetThreadPriority();
    BOOL SetThreadPriority(int nPriority);
    DWORD SuspendThread();
    DWORD ResumeThread();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The thread's own work. InitInstance returning FALSE ends the thread with
    // ExitInstance's result; otherwise Run's result is the exit code.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop: calls OnIdle(0, 1, ...) while the queue is empty and OnIdle
    // asks for more, hands each message to PumpMessage, and ends with
    // ExitInstance() when WM_QUIT arrives.
    virtual int Run();
    // Takes one message (blocking) and hands it on; FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    // TRUE when the message was handled and must not be dispatched: a thread
    // message with an entry in the thread's map, or a window message taken by
    // PreTranslateMessage of its window, a parent, or the main window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Hands a message posted to the thread (no window) to the thread's map.
    virtual BOOL DispatchThreadMessageEx(MSG* pMsg);
    // Idle work; TRUE asks for another call. The default deletes the thread's
    // temporary window objects (CWnd::FromHandle).
    virtual BOOL OnIdle(LONG lCount);
    // Whether the message restarts idle processing (not for repaint and the
    // system's caret timer).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd();
    // Called as the thread ends: deletes the object when m_bAutoDelete.
    virtual void Delete();

    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur;  // the message being handled

    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

private:
    void CommonConstruct();
};

// Starts a worker thread running pfnThreadProc(pParam), or a user-interface thread
// of the given class (a CWinThread-derived class with DECLARE_DYNCREATE). The thread
// starts suspended with CREATE_SUSPENDED. The object deletes itself when the thread
// ends unless m_bAutoDelete is cleared first (create it suspended to do that
// safely). Null on failure.
AFX_API CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                          int nPriority = THREAD_PRIORITY_NORMAL,
                                          UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
AFX_API CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass,
                                          int nPriority = THREAD_PRIORITY_NORMAL,
                                          UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling thread (started by AfxBeginThread) with nExitCode; with bDelete
// its CWinThread is deleted first when m_bAutoDelete.
[[noreturn]] AFX_API void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The calling thread's CWinThread: the application object on the thread that made
// it, null on a thread the framework did not start.
AFX_API CWinThread* AFXAPI AfxGetThread();
// The calling thread's record of the message it is handling: its thread object's
// (the message its loop is handling), or, on a thread without one, the thread's
// own record. Never null.
AFX_API MSG* AFXAPI AfxGetCurrentMessage();

// ---- the command line ---------------------------------------------------------------

class AFX_API CCommandLineInfo : public CObject {
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    // Called by CWinApp::ParseCommandLine for each argument: a flag ("-x" or "/x")
    // arrives without its '-' or '/' and with bFlag; bLast marks the last argument.
    virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);

    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand;

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(LPCTSTR pszParam);
    void ParseParamNotFlag(LPCTSTR pszParam);
    void ParseLast(BOOL bLast);
};

// ---- the application ----------------------------------------------------------------

// The application object of the module whose code constructs it, kept in that
// module's state (AFX_MODULE_STATE::m_pCurrentWinApp):
//   - the program's: AfxGetApp() answers it in the program's state (outside any
//     library's AFX_MANAGE_STATE), and AfxWinMain runs it;
//   - a library's (a static object of the library): AfxGetApp() answers it inside
//     the library's own state only. It starts when the library attaches, in the
//     library's state: m_hInstance becomes the library's module, the names come from
//     the library's file (SetCurrentHandles), then InitInstance runs (FALSE fails
//     the attach, after ExitInstance); ExitInstance runs when the library detaches.
//     See win32/module.h for when a library attaches.
// A module has one application object; a second one is a program error.
class AFX_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // lpszAppName null: the name comes from the string resource AFX_IDS_APP_TITLE
    // when there is one, else from the module's file name. Inline and hidden, so
    // that each module finds its own state.
    __attribute__((visibility("hidden"))) explicit CWinApp(LPCTSTR lpszAppName = nullptr)
        : CWinApp(lpszAppName, AfxGetStaticModuleState()) {}
    // The application object of the given module state.
    CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    // The message loop. Without a main window (and not started for embedding or
    // automation) the application quits with 0 once the messages already posted
    // are handled, as nothing could end it otherwise.
    int Run() override;
    BOOL OnIdle(LONG lCount) override;

    // Hands each argument of m_lpCmdLine to rCmdInfo.ParseParam.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    // Moves the profile settings into the registry under Software\<lpszRegistryKey>.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // lpszEntry null removes the section, lpszValue null the entry.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // Keys the caller closes; null without SetRegistryKey or on failure. Both are
    // created when missing.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);

    // Strings allocated with malloc and freed by the destructor; a program may
    // free one and set its own (with _tcsdup), as the framework documents.
    LPCTSTR m_pszAppName;
    LPCTSTR m_pszExeName;
    LPCTSTR m_pszProfileName;
    LPCTSTR m_pszRegistryKey;
    LPCTSTR m_pszHelpFilePath;
    HINSTANCE m_hInstance;
    LPTSTR m_lpCmdLine;
    int m_nCmdShow;

    // Set by the start-up code from the program's module (AfxWinMain).
    void SetCurrentHandles();

protected:
    // The controls here always have the three-dimensional look: TRUE, nothing to load.
    BOOL Enable3dControls();

private:
    // The INI file's path: a bare file name is in the Windows folder.
    CString ProfilePath() const;

    AFX_MODULE_STATE* m_pModuleState;  // whose application this is
};

// The application object of the current module state (null when it has none), and
// its name.
AFX_API CWinApp* AFXAPI AfxGetApp();
AFX_API LPCTSTR AFXAPI AfxGetAppName();
// Fills the application object's start-up members (instance, command line, show
// state, names), makes the calling thread the application's and gives it its
// message queue, so that InitInstance may post to it. FALSE when there is no
// application object.
AFX_API BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine,
                               int nCmdShow);
// Runs the application object: AfxWinInit, InitApplication, InitInstance, then Run
// (or ExitInstance when InitInstance fails). The result is the program's exit code
// (-1 when start-up fails before InitInstance).
AFX_API int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine,
                              int nCmdShow);

// What a program's main does: joins the host arguments (UTF-8, after the program's
// name) into a Windows command line, quoting where needed so that
// ParseCommandLine gives them back as they were, and runs AfxWinMain with the
// program's module and SW_SHOWNORMAL.
AFX_API int AFXAPI AfxRunApplication(int argc, char** argv);
// The quoting alone: one argument as it would appear in a command line.
AFX_API CString AFXAPI AfxQuoteCommandLineArgument(LPCTSTR lpszArgument);

// The string resource with the application's title.
#define AFX_IDS_APP_TITLE 0xE000
