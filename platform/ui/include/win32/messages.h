// Per-thread message queues: posting to a thread, retrieving with GetMessage and
// PeekMessage, quitting, and waiting on handles or input at once. Windows, sending
// to them and timers are in windows_ui.h; the message calls here also run what
// other threads send to this thread's windows, and produce WM_TIMER.
//
// A thread gets its queue at its first message call (GetMessage, PeekMessage,
// GetQueueStatus, WaitMessage, MsgWaitForMultipleObjects, PostQuitMessage), as on
// Windows; PostThreadMessage to a thread without one fails with
// ERROR_INVALID_THREAD_ID. Queues belong to this process: a thread of another
// process is an unknown thread here. A queue holds at most 10,000 posted messages
// (then ERROR_NOT_ENOUGH_QUOTA). The blocking calls take part in TerminateThread.
#pragma once

#include "win32/types.h"

#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_NOT_ENOUGH_QUOTA
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#endif

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

#define WM_NULL 0x0000
#define WM_QUIT 0x0012
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

// PeekMessage's options; the high word may limit it to kinds of messages (PM_QS_*).
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Kinds of queue contents (GetQueueStatus, MsgWaitForMultipleObjects' wake mask).
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

#define PM_QS_INPUT (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)

#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
#define MWMO_INPUTAVAILABLE 0x0004

// hWnd NULL: every message of the thread; (HWND)-1: only messages posted to the
// thread itself; a window: that window's messages. Both filter bounds 0: every
// message; WM_QUIT is retrieved whatever the filter. WM_QUIT comes once no posted
// message matching the filter is left.
WINBASEAPI BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg);
WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg);
// Blocks until a message matching the filter is there: 0 for WM_QUIT, -1 on error
// (ERROR_INVALID_PARAMETER without a MSG), otherwise nonzero.
WINBASEAPI BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
WINBASEAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
WINBASEAPI BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// WM_QUIT (wParam = nExitCode) comes after the messages already posted.
WINBASEAPI void WINAPI PostQuitMessage(int nExitCode);
// Low word: kinds added since the last GetQueueStatus, GetMessage or PeekMessage
// and still there; high word: kinds there now.
WINBASEAPI DWORD WINAPI GetQueueStatus(UINT flags);
// Blocks until a new message arrives (one not yet seen by GetQueueStatus, GetMessage
// or PeekMessage).
WINBASEAPI BOOL WINAPI WaitMessage(void);
// Time (GetTickCount) at which the last message retrieved by this thread was posted.
WINBASEAPI LONG WINAPI GetMessageTime(void);
// WAIT_OBJECT_0 + nCount when input of dwWakeMask arrived (new input; any input
// there with MWMO_INPUTAVAILABLE); the handles' results otherwise. nCount may be 0
// and at most MAXIMUM_WAIT_OBJECTS - 1. Waiting for all handles together with
// input (fWaitAll, MWMO_WAITALL) is not supported: ERROR_INVALID_PARAMETER.
WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles,
                                                  BOOL fWaitAll, DWORD dwMilliseconds,
                                                  DWORD dwWakeMask);
WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles,
                                                    DWORD dwMilliseconds, DWORD dwWakeMask,
                                                    DWORD dwFlags);
// Hands the message to its window's procedure (on the window's thread only), or a
// WM_TIMER with a TIMERPROC in lParam to that procedure; other messages go to the
// layer's dispatch hook, if any, else give 0.
WINBASEAPI LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
// No keyboard input exists here: nothing to translate, FALSE.
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg);

#ifdef UNICODE
#define PeekMessage PeekMessageW
#define GetMessage GetMessageW
#define PostThreadMessage PostThreadMessageW
#define DispatchMessage DispatchMessageW
#else
#define PeekMessage PeekMessageA
#define GetMessage GetMessageA
#define PostThreadMessage PostThreadMessageA
#define DispatchMessage DispatchMessageA
#endif
