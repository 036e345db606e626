/*
 * Connects the agent to the language monitor through named kernel objects whose names come from
 * the shared contract. A CConsole holds the cancel and resume events of one port from construction
 * to destruction, and the Reply methods set them. The status mutex is only probed, to learn
 * whether a job is running. Callers test for a job before and after signalling, and use Withdraw
 * when the job has gone in between.
 */
#include "Console.h"

#include <initializer_list>

#include "MonitorAgentContract.h"
#include "OSVersionInfo.h"
#include "Trace.h"

namespace {

// The agent opens what the monitor created, under the contract's names.
BOOL FormatAgentName(TSharedObject object, LPCSTR port, LPSTR name, size_t cch) {
    // Whether the name gets the global prefix depends on both the kind of object and the Windows
    // version, so each caller passes its own object kind.
    bool global = IsOpenedGlobal(object, IsWin2000OrLater() != FALSE);
    return FormatSharedObjectName(object, port, global, name, cch) == SharedNameFormatted;
}

}  // namespace

BOOL CConsole::FormatEventName(LPCSTR port, BOOL cancel, LPSTR name, size_t cch) {
    return FormatAgentName(cancel ? SharedCancelEvent : SharedResumeEvent, port, name, cch);
}

BOOL FormatStatusMutexName(LPCSTR port, LPSTR name, size_t cch) {
    return FormatAgentName(SharedStatusMutex, port, name, cch);
}

BOOL FormatStatusMappingName(LPCSTR port, LPSTR name, size_t cch) {
    return FormatAgentName(SharedStatusMapping, port, name, cch);
}

BOOL IsJobOnPort(LPCSTR port) {
    char name[MAX_PATH];
    if (!FormatStatusMutexName(port, name, sizeof name)) return FALSE;
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (!mutex) return FALSE;
    // Closed at once, because a handle kept here would keep the mutex alive and make the port look
    // busy after its job had ended.
    CloseHandle(mutex);
    return TRUE;
}

CConsole::CConsole(LPCSTR port) {
    for (BOOL cancel : {TRUE, FALSE}) {
        char name[MAX_PATH] = "";
        HANDLE* out = cancel ? &m_hCancel : &m_hResume;
        if (!FormatEventName(port, cancel, name, sizeof name) ||
            !CreateOrOpenEvent(name, SYNCHRONIZE, out)) {
            Trace("CConsole::CConsole() : OpenOrCreateEvent(%s) failed\n", name);
            // The destructor does not run for an object whose constructor throws. If the cancel
            // event opened and the resume event failed, this closes the first.
            Close();
            throw CExcept();
        }
    }
}

CConsole::~CConsole() { Close(); }

void CConsole::Close() {
    if (m_hCancel) CloseHandle(m_hCancel);
    if (m_hResume) CloseHandle(m_hResume);
    m_hCancel = m_hResume = nullptr;
}

BOOL CConsole::ReplyClose() {
    if (!SetEvent(m_hCancel)) {
        // Saved before Trace, which may change the last error, and put back because SignalConsole
        // returns it to its caller.
        DWORD error = GetLastError();
        Trace("CConsole::ReplyClose() : SetEvent() failed. GetLastError() = %d\n", error);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CConsole::ReplyResume() {
    if (!SetEvent(m_hResume)) {
        DWORD error = GetLastError();
        Trace("CConsole::ReplyResume() : SetEvent() failed. GetLastError() = %d\n", error);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void CConsole::Withdraw(BOOL cancel) {
    // The events are auto-reset: a wait that succeeds consumes the signal.
    HANDLE h = cancel ? m_hCancel : m_hResume;
    // The zero timeout means this never blocks. If a job thread has already taken the signal, the
    // wait just times out and nothing changes.
    if (h) WaitForSingleObject(h, 0);
}

BOOL CConsole::CreateOrOpenEvent(LPCSTR name, DWORD access, HANDLE* out) {
    if (!name || !out) return FALSE;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes;
    LPSECURITY_ATTRIBUTES pAttributes = nullptr;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        Trace(
            "CConsole::CreateOrOpenEvent() : InitializeSecurityDescriptor() failed. "
            "GetLastError() = %d\n",
            GetLastError());
    } else if (!SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE)) {
        Trace(
            "CConsole::CreateOrOpenEvent() : SetSecurityDescriptorDacl() failed. "
            "GetLastError() = %d\n",
            GetLastError());
    } else {
        // A descriptor with a null DACL lets processes under other accounts open the event. If
        // preparing it failed, pAttributes stays null and the event gets default security.
        attributes.nLength = 12;
        attributes.lpSecurityDescriptor = &descriptor;
        attributes.bInheritHandle = FALSE;
        pAttributes = &attributes;
        Trace("CConsole::CreateOrOpenEvent() : SecurityDescriptor : SUCCESS\n");
    }
    HANDLE handle = CreateEventA(pAttributes, FALSE, FALSE, name);
    if (handle) {
        // CreateEventA succeeds for an existing event too, and only the last error tells the two
        // apart, so it is read before anything else runs.
        if (GetLastError() == ERROR_ALREADY_EXISTS)
            Trace("CConsole::CreateOrOpenEvent() : CreateEvent(%s) already exists\n", name);
        else
            Trace("CConsole::CreateOrOpenEvent() : CreateEvent(%s) CREATION\n", name);
        *out = handle;
        return TRUE;
    }
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        // CreateEventA asks for full access to an existing event. When that is denied, this asks
        // only for the right to set it plus what the caller needs, which for the constructor is
        // SYNCHRONIZE, used by Withdraw.
        handle = OpenEventA(EVENT_MODIFY_STATE | access, FALSE, name);
        if (!handle) {
            Trace("CConsole::CreateOrOpenEvent() : OpenEvent(%s) failed. GetLastError() = %d\n",
                  name, GetLastError());
            return FALSE;
        }
        *out = handle;
        return TRUE;
    }
    Trace("CConsole::CreateOrOpenEvent() : CreateEvent(%s) failed. GetLastError() = %d\n", name,
          error);
    return FALSE;
}
