#include "DefDevice.h"

#include "Console.h"
#include "Trace.h"

CDefDevice::CDefDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link)
    : CDevice(control, printer, port, link, TRUE) {}

DWORD CDefDevice::OnCancel() {
    return SignalConsole(m_pConsole.get(), m_strPort, TRUE, "CDefDevice");
}

DWORD CDefDevice::OnResume() {
    return SignalConsole(m_pConsole.get(), m_strPort, FALSE, "CDefDevice");
}

DWORD SignalConsole(CConsole* console, LPCSTR port, BOOL cancel, LPCSTR who) {
    LPCSTR operation = cancel ? "OnCancel" : "OnResume";
    if (!console) {
        Trace("%s::%s() : m_pConsole is NULL\n", who, operation);
        return ERROR_INVALID_STATE;
    }
    // Our own handle keeps the event alive between jobs, so a signal given with no
    // job running would cancel (or resume) whatever job comes next.
    if (!IsJobOnPort(port)) {
        Trace("%s::%s() : no job on port \"%s\"\n", who, operation, port);
        return ERROR_NOT_READY;
    }
    if (!(cancel ? console->ReplyClose() : console->ReplyResume())) return GetLastError();
    // The job may have ended between the test and the signal: then nobody takes it.
    if (!IsJobOnPort(port)) {
        console->Withdraw(cancel);
        return ERROR_NOT_READY;
    }
    return ERROR_SUCCESS;
}
