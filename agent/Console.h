// The agent's end of the language monitor's cancel and resume events of one port:
// the default and shared-record devices keep both open for their whole life and
// signal them when the user cancels or resumes.
#pragma once

#include <windows.h>

class CConsole {
public:
    class CExcept {};

    // Creates or opens both events; throws CExcept when either cannot be had.
    explicit CConsole(LPCSTR port);
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Signal the cancel or resume event. FALSE (last error set) when signalling failed.
    BOOL ReplyClose();
    BOOL ReplyResume();
    // Takes back a signal that no job thread consumed, so that it does not reach
    // the next job.
    void Withdraw(BOOL cancel);

    static BOOL CreateOrOpenEvent(LPCSTR name, DWORD access, HANDLE* out);
    // The event's name for the port, with "Global\" in front on Windows 2000 and
    // later. FALSE when it does not fit (a cut name could be another port's).
    static BOOL FormatEventName(LPCSTR port, BOOL cancel, LPSTR name, size_t cch);

    HANDLE GetCancelEvent() const { return m_hCancel; }
    HANDLE GetResumeEvent() const { return m_hResume; }

private:
    void Close();

    HANDLE m_hCancel = nullptr;
    HANDLE m_hResume = nullptr;
};

// The port's status mutex and mapping names, with "Global\" in front on Windows
// 2000 and later. FALSE when the name does not fit.
BOOL FormatStatusMutexName(LPCSTR port, LPSTR name, size_t cch);
BOOL FormatStatusMappingName(LPCSTR port, LPSTR name, size_t cch);
// Whether the language monitor prints on the port now: its status mutex exists.
BOOL IsJobOnPort(LPCSTR port);
