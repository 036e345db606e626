// The running processes: a snapshot of up to 256 processes with each process's
// id, program name, a top-level window and its title, and the operations that
// find a process by id, by name or by a dictionary item (key "PID" or "PROCESS")
// and close, kill, terminate or message it. A name is a program's file name,
// compared without regard to case.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"

class CDictionary;
class CDictionaryItem;

// One process, passed by value.
struct _TASK_LIST {
    DWORD dwProcessId;
    DWORD dwInheritedFromProcessId;
    DWORD dwFlags;
    HWND hwnd;
    TCHAR ProcessName[MAX_PATH];
    TCHAR WindowTitle[MAX_PATH];
};

class BASEWERK_API CTaskInfo : public CObject {
public:
    CTaskInfo();
    ~CTaskInfo() override;

    DWORD GetProcessId() const { return m_dwProcessId; }
    DWORD GetInheritedFromProcessId() const { return m_dwInheritedFromProcessId; }
    DWORD GetFlags() const { return m_dwFlags; }
    HWND GetHwnd() const { return m_hwnd; }
    CString GetProcessName() const { return m_strProcessName; }
    CString GetWindowTitle() const { return m_strWindowTitle; }
    _TASK_LIST GetInfos() const;
    void SetInfos(const _TASK_LIST& infos);

    // Without force and with a window: asks it to close (WM_CLOSE). Otherwise ends
    // the process (exit code 1), or asks its window to close when the process
    // cannot be opened.
    bool Kill(bool force);
    // Posts the message to the process's window.
    void SendMessageW(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void _Initialize();
    void _Uninitialize() {}

    DWORD m_dwProcessId;
    DWORD m_dwInheritedFromProcessId;
    DWORD m_dwFlags;
    HWND m_hwnd;
    CString m_strProcessName;
    CString m_strWindowTitle;
};

class BASEWERK_API CTaskManager : public CObject {
public:
    enum { MaxTasks = 256 };
    // The message that asks an application to end itself: wParam the time-out in
    // milliseconds, lParam whether it will be forced.
    enum { TerminateRequest = WM_USER + 666 };

    CTaskManager();
    ~CTaskManager() override;

    // Takes a new snapshot. countOnly: only the count changes; the entries stay as
    // the previous full snapshot left them.
    void RefreshContent(bool countOnly);
    virtual void List();
    int GetTaskCount() const { return m_nTaskCount; }
    CTaskInfo* GetTaskInfo(int index);

    CTaskInfo* Find(DWORD processId);
    CTaskInfo* Find(LPCTSTR name, bool countOnly);
    CTaskInfo* Find(LPCTSTR kind, LPCTSTR value);
    CTaskInfo* Find(CDictionaryItem* item);
    bool Exists(DWORD processId);
    bool Exists(LPCTSTR name);

    bool Kill(DWORD processId, bool force);
    bool Kill(LPCTSTR name, bool force);
    bool KillTask(LPCTSTR name, bool force);
    bool Kill(CDictionary* dictionary, bool force);

    bool SendMessageW(int processId, UINT message, WPARAM wParam, LPARAM lParam);
    bool SendMessageW(LPCTSTR name, UINT message, WPARAM wParam, LPARAM lParam);
    void SendMessageW(CDictionary* dictionary, UINT message, WPARAM wParam, LPARAM lParam);

    // Asks the process to end itself (TerminateRequest), waits up to the time-out,
    // taking a snapshot every 100 ms, and kills it when it still runs. True when
    // there was nothing to terminate.
    bool Terminate(int processId, int timeout, bool force);
    bool Terminate(LPCTSTR name, int timeout, bool force);
    void Terminate(CDictionary* dictionary, int timeout, bool force);

protected:
    int FindIndex(DWORD processId);
    int FindIndex(LPCTSTR name, bool countOnly);
    int FindIndex(LPCTSTR kind, LPCTSTR value);
    int FindIndex(CDictionaryItem* item);

private:
    void Initialize() { m_nTaskCount = 0; }
    void Uninitialize() {}
    template <class Again>
    bool TerminateFound(int index, int timeout, bool force, Again findAgain);

    CTaskInfo m_Tasks[MaxTasks];
    int m_nTaskCount;
};
