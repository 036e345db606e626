// CCmdTarget and message maps: the tables through which windows, dialogs and
// threads find the member function that handles a message or a command.
//
// Each entry of a map carries a small function (a "thunk") made by the entry
// macro inside the class's own map, which unpacks the message's parameters and
// calls the handler with its own typed signature. So no member-function pointer
// is ever converted to another signature.
//
// Handlers are named as pointers to members, as in
//     ON_COMMAND(ID_APP_ABOUT, &CMyApp::OnAppAbout)
//     ON_MESSAGE(WM_APP + 1, &CMyDlg::OnNote)
// The ON_WM_* macros take no argument and call the handler of the usual name
// (OnCreate, OnTimer, ...) of the class or its bases.
#pragma once

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "win32/messages.h"

class CCmdTarget;
class CCmdUI;
class CWnd;

// Control notifications as the entries match them (the low word of the code).
#ifndef CN_COMMAND
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#endif
#ifndef WM_NOTIFY
#define WM_NOTIFY 0x004E
#endif
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif

// Marks message handlers in class declarations.
#ifndef afx_msg
#define afx_msg
#endif

// Ids of commands (menus, accelerators) as opposed to controls.
#define IS_COMMAND_ID(nID) ((nID)&0x8000)

// One message on its way to a handler.
struct AFX_MSGCALL {
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;         // command or control id (commands, notifications)
    UINT nCode;       // notification code
    void* pExtra;     // CCmdUI* (update), AFX_NOTIFY* (WM_NOTIFY)
    LRESULT lResult;  // the message's answer, set by the handler's thunk
};

// Calls the handler; FALSE when an "_EX" handler declined the message.
typedef BOOL (*AFX_PMSGTHUNK)(CCmdTarget* pTarget, AFX_MSGCALL& call);

enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_msg,     // a window or thread message
    AfxSig_cmd,     // a command or control notification
    AfxSig_cmdUI,   // ON_UPDATE_COMMAND_UI
    AfxSig_notify,  // WM_NOTIFY
    AfxSig_thread,  // a thread message (ON_THREAD_MESSAGE)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0xC000: registered; nSig is then the address of its number
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSGTHUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// WM_NOTIFY's parameters as an ON_NOTIFY handler's thunk sees them.
struct AFX_NOTIFY {
    LRESULT* pResult;
    void* pNMHDR;
};

// Filled instead of calling when OnCmdMsg is asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

// The first entry of a map chain that matches, or null. Registered messages
// (nMessage 0xC000) match by the number their variable holds.
AFX_API const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry,
                                                           UINT nMsg, UINT nCode, UINT nID);

class AFX_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (nCode CN_COMMAND or a control's notification code, with
    // MAKELONG(code, WM_NOTIFY) for WM_NOTIFY) through this object's maps. With
    // pHandlerInfo the handler is only looked up. Derived classes route further
    // (a dialog on to the application).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    friend class CWnd;
    friend class CWinThread;
};

// What a command's user interface (a dialog's control) is told by its update
// handler. Without a handler and with bDisableIfNoHndler it is disabled.
class AFX_API CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // Asks pTarget's maps; TRUE when a handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID;
    UINT m_nIndex;
    CWnd* m_pOther;  // the control, when the command is a dialog's
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;
};

// ---- declaring and defining maps ---------------------------------------------------

#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;    \
                                                         \
protected:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                          \
        typedef theClass ThisClass;                                                   \
        typedef baseClass TheBaseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, 0, 0, AfxSig_end, nullptr }                                                           \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// The thunk of an entry: a captureless function over the target (already cast
// to the map's class as `self_`) and the call (`call_`).
#define AFX_THUNK(...)                                        \
    [](CCmdTarget* pTarget_, AFX_MSGCALL& call_) -> BOOL {    \
        ThisClass* self_ = static_cast<ThisClass*>(pTarget_); \
        (void)self_;                                          \
        (void)call_;                                          \
        __VA_ARGS__                                           \
    }

// ---- commands ------------------------------------------------------------------------

// void handler()
#define ON_COMMAND(id, memberFxn)                                   \
    {                                                               \
        WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_cmd, \
            AFX_THUNK((self_->*(memberFxn))(); return TRUE;)        \
    }                                                               \
    ,
// BOOL handler(UINT nID): FALSE lets the command route on
#define ON_COMMAND_EX(id, memberFxn)                                           \
    {                                                                          \
        WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_cmd,            \
            AFX_THUNK(return (self_->*(memberFxn))(call_.nID) ? TRUE : FALSE;) \
    }                                                                          \
    ,
// void handler(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                         \
    {                                                                   \
        WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSig_cmd, \
            AFX_THUNK((self_->*(memberFxn))(call_.nID); return TRUE;)   \
    }                                                                   \
    ,
// void handler(CCmdUI* pCmdUI)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                    \
    {                                                                                          \
        WM_COMMAND, (UINT)CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(id), AfxSig_cmdUI,          \
            AFX_THUNK((self_->*(memberFxn))(static_cast<CCmdUI*>(call_.pExtra)); return TRUE;) \
    }                                                                                          \
    ,
// void handler(): a control's notification by WM_COMMAND
#define ON_CONTROL(wNotifyCode, id, memberFxn)                               \
    {                                                                        \
        WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_cmd, \
            AFX_THUNK((self_->*(memberFxn))(); return TRUE;)                 \
    }                                                                        \
    ,
// void handler(UINT nID)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                     \
    {                                                                            \
        WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_cmd, \
            AFX_THUNK((self_->*(memberFxn))(call_.nID); return TRUE;)            \
    }                                                                            \
    ,

// void handler(NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                              \
    {                                                                                      \
        WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_notify,        \
            AFX_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra);             \
                      (self_->*(memberFxn))(static_cast<NMHDR*>(n_->pNMHDR), n_->pResult); \
                      return TRUE;)                                                        \
    }                                                                                      \
    ,
// void handler(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                     \
    {                                                                                           \
        WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_notify,         \
            AFX_THUNK(                                                                          \
                AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra);                        \
                (self_->*(memberFxn))(call_.nID, static_cast<NMHDR*>(n_->pNMHDR), n_->pResult); \
                return TRUE;)                                                                   \
    }                                                                                           \
    ,
// BOOL handler(UINT nID, NMHDR* pNMHDR, LRESULT* pResult): FALSE routes on
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                               \
    {                                                                                          \
        WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_notify,            \
            AFX_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra);                 \
                      return (self_->*(memberFxn))(call_.nID, static_cast<NMHDR*>(n_->pNMHDR), \
                                                   n_->pResult)                                \
                                 ? TRUE                                                        \
                                 : FALSE;)                                                     \
    }                                                                                          \
    ,

// ---- user-defined messages ---------------------------------------------------------

// LRESULT handler(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                                                             \
    {                                                                                              \
        (UINT)(message), 0, 0, 0, AfxSig_msg,                                                      \
            AFX_THUNK(call_.lResult =                                                              \
                          static_cast<LRESULT>((self_->*(memberFxn))(call_.wParam, call_.lParam)); \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,
// The same for a message registered by name: nMessageVariable holds its number.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                         \
    {                                                                                              \
        0xC000, 0, 0, 0, (UINT_PTR)(const UINT*)(&(nMessageVariable)),                             \
            AFX_THUNK(call_.lResult =                                                              \
                          static_cast<LRESULT>((self_->*(memberFxn))(call_.wParam, call_.lParam)); \
                      return TRUE;)                                                                \
    }                                                                                              \
    ,
// A CWinThread's map: void handler(WPARAM, LPARAM) for messages posted to the thread.
#define ON_THREAD_MESSAGE(message, memberFxn)                                          \
    {                                                                                  \
        (UINT)(message), 0, 0, 0, AfxSig_thread,                                       \
            AFX_THUNK((self_->*(memberFxn))(call_.wParam, call_.lParam); return TRUE;) \
    }                                                                                  \
    ,
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                      \
    {                                                                                  \
        0xC000, 0, 0, 0, (UINT_PTR)(const UINT*)(&(nMessageVariable)),                 \
            AFX_THUNK((self_->*(memberFxn))(call_.wParam, call_.lParam); return TRUE;) \
    }                                                                                  \
    ,
