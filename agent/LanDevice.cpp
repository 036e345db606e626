/*
 * Chooses between two routes to a network printer for each poll, cancel and resume. When the
 * port's named objects can be opened, status comes from shared memory and commands go out as
 * events; otherwise Exchange takes the port's lock and builds a request thread, which
 * ReadFromDevice runs while it pumps the caller's messages. The status thread made by Start polls
 * through this object and shares m_record with the getters, so Stop must end it before the device
 * goes. The static port queries at the end stand apart and read the port monitor's address
 * settings.
 */
#include "LanDevice.h"

#include <win32/xcvdata.h>

#include <cstring>
#include <new>

#include "Console.h"
#include "DeviceControl.h"
#include "LanCancelThread.h"
#include "LanInfoThread.h"
#include "LanResumeThread.h"
#include "LanStatusThread.h"
#include "OSVersionInfo.h"
#include "StatusThread.h"
#include "Trace.h"

namespace {

// The 276-byte answer of the port monitor's "GetConfigInfo" query.
constexpr DWORD kConfigInfoSize = 276;
// The address starts at byte 256 and takes 16 bytes, the port number follows at 272 with 4, and
// 272 + 4 gives the whole 276.
constexpr DWORD kConfigAddressOffset = 256;
constexpr DWORD kConfigAddressSize = 16;
constexpr DWORD kConfigPortOffset = 272;

constexpr char kMonitorPortsKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane TCP/IP Monitor\\Ports\\";

// Requests of this thread that pump its messages now.
thread_local int t_pumpingRequests = 0;

}  // namespace

DWORD CLanDevice::s_dwLanStatusPeriod = 1000;

std::unique_ptr<CDevice> CLanDevice::Make(CDeviceControl* control, LPCSTR printer, LPCSTR port,
                                          LPCSTR link) {
    return std::make_unique<CLanDevice>(control, printer, port, link);
}

// A count rather than a flag, because a message handled inside one request may start another on
// the same thread. It is per thread, so a poll on the status thread does not show up for the
// user-interface thread.
BOOL CLanDevice::IsInPumpingRequest() { return t_pumpingRequests > 0; }

// ---- the port's lock --------------------------------------------------------------

CLanDevice::CClocker::CClocker(LPCSTR port) {
    char name[MAX_PATH];
    if (FormatStatusMutexName(port, name, sizeof name))
        m_hMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    // A missing mutex is an accepted case: the exchange then goes on without a lock, and the
    // destructor has nothing to release.
    if (!m_hMutex) {
        Trace("CLanDevice::CClocker::CClocker() : OpenMutex() returns NULL. GetLastError() = %d\n",
              GetLastError());
        return;
    }
    // The wait has no time-out. A thread that already owns the mutex gets it again at once, so an
    // exchange started from a message pumped inside another exchange does not block itself.
    DWORD wait = WaitForSingleObject(m_hMutex, INFINITE);
    // WAIT_ABANDONED also gives ownership: the former owner ended without releasing. After any
    // other result the handle is dropped, so that the destructor does not release a mutex this
    // thread does not own.
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
}

CLanDevice::CClocker::~CClocker() {
    if (!m_hMutex) return;
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
}

// ---- life ---------------------------------------------------------------------------

CLanDevice::CLanDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link)
    : CDevice(control, printer, port, link, FALSE) {
    if (!link) return;
    CStatusRecord record;
    DWORD error = Start(&record);
    if (error != ERROR_SUCCESS)
        Trace("CLanDevice::CLanDevice() : Start() failed. GetLastError() = %d\n", error);
}

CLanDevice::~CLanDevice() {
    // A request pumping messages further down this thread's stack learns from this
    // that the device it runs for is gone.
    m_pAlive->store(false);
    // The status thread polls through this object, so it must have ended before the members go.
    Stop();
}

void CLanDevice::OnConnected(LPCSTR link) {
    // The base class gets the link first, since the read inside Start builds a request from
    // GetLink().
    CDevice::OnConnected(link);
    // Start replaces m_pThread without ending a running thread itself, so the old one is stopped
    // here.
    Stop();
    CStatusRecord record;
    DWORD error = Start(&record);
    if (error != ERROR_SUCCESS)
        Trace("CLanDevice::CLanDevice() : Start() failed. GetLastError() = %d\n", error);
}

void CLanDevice::OnDisconnected() {
    Stop();
    CDevice::OnDisconnected();
}

// Makes the first read on the calling thread, then creates and resumes the status thread. On an
// error after that read the record is still stored, but no thread is left.
DWORD CLanDevice::Start(CStatusRecord* record) {
    if (!record) return ERROR_INVALID_PARAMETER;
    DWORD error = ReadStatus(record);
    if (error != ERROR_SUCCESS) {
        Trace("CLanStatusThread::Start() : ReadStatus() failed. GetLastError() = %d\n", error);
        *record = CStatusRecord::MakeDefault(VQ_BUSY);
    }
    // The thread polls from the record just read: store it before it runs.
    m_record.Set(*record);
    // A printer that does not answer is no reason to fail: the polls go on trying, and only a
    // thread that cannot be made or resumed counts.
    error = ERROR_SUCCESS;
    try {
        m_pThread = std::make_unique<CStatusThread>(s_dwLanStatusPeriod, this);
    } catch (const std::bad_alloc&) {
        Trace("CLanStatusThread::Start() : Unable to allocate CStatusThread object\n");
        error = ERROR_NOT_ENOUGH_MEMORY;
    } catch (const CThread::CExcep& e) {
        error = e.GetError();
        Trace(
            "CLanStatusThread::Start() : Unable to construct CStatusThread object. GetLastError() "
            "= %d\n",
            error);
    }
    if (error == ERROR_SUCCESS && !m_pThread->Resume()) error = GetLastError();
    if (error != ERROR_SUCCESS) Stop();
    return error;
}

// Ends polling and may be called when nothing runs. Join comes before reset because the thread
// must have left PollStatus before its object is deleted.
void CLanDevice::Stop() {
    if (!m_pThread) return;
    m_pThread->RequestStop();
    m_pThread->Join();
    m_pThread.reset();
}

// ---- status ---------------------------------------------------------------------------

void CLanDevice::PollStatus() {
    CStatusRecord oldRecord = m_record.Get();
    CStatusRecord newRecord;
    DWORD error = ReadStatus(&newRecord);
    // The device is going: its owner no longer wants reports.
    if (error == ERROR_OPERATION_ABORTED) return;
    if (error != ERROR_SUCCESS) newRecord = CStatusRecord::MakeUnreachable();
    m_record.Set(newRecord);
    if (!m_pControl || !newRecord.IsValid()) return;
    if (error != ERROR_SUCCESS) {
        BOOL wasPrinting = oldRecord.IsPrinting(nullptr);
        if (wasPrinting != newRecord.IsPrinting(nullptr)) {
            if (wasPrinting)
                m_pControl->OnPrintingEnds();
            else
                m_pControl->OnPrintingBegins();
        }
        m_pControl->Refresh();
        return;
    }
    ReportChange(oldRecord, newRecord);
}

DWORD CLanDevice::ReadStatus(CStatusRecord* out) {
    if (!out) return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> guard(m_objectsLock);
    // Opening the mutex only tests that it exists; it is not waited for, so a poll during a job
    // does not block until the job ends.
    if (OpenMutexOnPort() == ERROR_SUCCESS) {
        // The monitor prints on the port: its published record stands for the printer.
        DWORD error = OpenSharedMemory();
        // A failure here is returned as it is, with no fall back to TCP, since the mutex shows the
        // port to be in the monitor's hands.
        if (error != ERROR_SUCCESS) {
            Trace("CLanDevice::ReadStatus() : OpenSharedMemory() failed. GetLastError() = %d\n",
                  error);
        } else {
            DeviceStatusRecord record;
            std::memcpy(&record, m_pView, sizeof record);
            *out = CStatusRecord(record);
        }
        CloseSharedMemory();
        CloseMutexOnPort();
        return error;
    }
    // The lock must go before the exchange: that pumps messages, and a handler that calls OnCancel
    // or OnResume on this thread would lock the same non-recursive mutex again.
    guard.unlock();
    DWORD error = ReadStatus9100(out);
    if (error != ERROR_SUCCESS)
        Trace("CLanDevice::ReadStatus() : ReadStatus9100() failed. GetLastError() = %d\n", error);
    return error;
}

DWORD CLanDevice::ReadStatus9100(CStatusRecord* out) {
    DeviceStatusRecord record;
    DWORD error = Exchange<CLanStatusThread>(
        "CLanDevice::ReadStatus9100() : ", "CLanDevice::ReadStatus9100() : ", &record,
        sizeof record);
    if (error == ERROR_SUCCESS) *out = CStatusRecord(record);
    return error;
}

DWORD CLanDevice::ReadInfo(BYTE* out78) {
    if (!out78) return ERROR_INVALID_PARAMETER;
    // Has no shared-memory route: it takes the port's lock and so may wait for a running job
    // before it asks the printer.
    return Exchange<CLanInfoThread>(
        "CLanDevice::ReadStatus() : ", "CLanDevice::ReadInfo() : ", out78, 78);
}

// Runs on whichever thread asks; after ReadFromDevice it touches only its locals, so
// that a device deleted meanwhile is not touched.
template <class TThread>
DWORD CLanDevice::Exchange(LPCSTR prefix, LPCSTR copyPrefix, void* out, size_t size) {
    // Holds its own handle and nothing of the device, so its destructor still works after the
    // device is gone.
    CClocker lock(m_strPort);
    std::unique_ptr<TThread> thread;
    try {
        thread = std::make_unique<TThread>(this);
    } catch (const std::bad_alloc&) {
        Trace("%sUnable to allocate pThread\n", prefix);
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const CLanThread::CExcep& e) {
        Trace("%sUnable to construct pThread. GetLastError() = %d\n", prefix, e.GetError());
        return e.GetError();
    }
    BYTE local[128] = {};
    DWORD error = ReadFromDevice(thread.get());
    if (error != ERROR_SUCCESS) {
        Trace("%sReadFromDevice() failed. GetLastError() = %d\n", prefix, error);
    } else {
        error = thread->CopyData(local);
        if (error != ERROR_SUCCESS)
            Trace("%sCopyData() failed. GetLastError() = %d\n", copyPrefix, error);
    }
    // The request object must not be deleted while its thread runs. m_hThread is null when no
    // thread could be created.
    if (thread->m_hThread) WaitForSingleObject(thread->m_hThread, INFINITE);
    thread.reset();
    // The caller's buffer changes only on success.
    if (error == ERROR_SUCCESS) std::memcpy(out, local, size < sizeof local ? size : sizeof local);
    return error;
}

// ---- requests on the calling thread ------------------------------------------------------

DWORD CLanDevice::ReadFromDevice(CLanThread* thread) {
    if (!thread->CreateThread(CREATE_SUSPENDED)) {
        DWORD error = GetLastError();
        Trace("CLanDevice::ReadFromDevice() : CreateThread() failed. GetLastError() = %d\n", error);
        return error;
    }
    // A share of the flag, not a pointer to the member: after a handled message deletes the
    // device, m_pAlive itself no longer exists.
    std::shared_ptr<std::atomic<bool>> alive = m_pAlive;
    ++t_pumpingRequests;
    thread->ResumeThread();
    BOOL abandoned = FALSE;
    // Each pass waits up to 100 ms for the request, then handles at most one message. Looking
    // before pumping matters, as PumpMessage would block on an empty queue.
    while (WaitForSingleObject(thread->m_hThread, 100) == WAIT_TIMEOUT) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // A quit stays in the queue for the caller's own loop (as if taken and
            // posted again, with its exit code); the request's bytes are read only
            // once its thread has ended.
            BOOL quit = msg.message == WM_QUIT;
            if (!quit) {
                CWinApp* app = AfxGetApp();
                if (!(app ? app->PumpMessage() : AfxPumpMessage())) {
                    PostQuitMessage(app ? static_cast<int>(app->m_msgCur.wParam) : 0);
                    quit = TRUE;
                }
            }
            if (quit) {
                // No more messages are pumped after a quit, but the request object is still in use
                // by its thread, so the wait goes on to its end.
                WaitForSingleObject(thread->m_hThread, INFINITE);
                break;
            }
        }
        if (CWinApp* app = AfxGetApp()) {
            LONG idle = 0;
            while (app->OnIdle(idle++)) {
            }
        }
        if (!alive->load()) {
            abandoned = TRUE;
            break;
        }
    }
    --t_pumpingRequests;
    // The second test covers the ways out of the loop that skip the check at its end, such as a
    // quit.
    if (abandoned || !alive->load()) {
        // The device went while its request ran: the request finishes on its own
        // (its time-outs bound it) and nothing of the device is read any more.
        WaitForSingleObject(thread->m_hThread, INFINITE);
        Trace("CLanDevice::ReadFromDevice() : device deleted during the request\n");
        return ERROR_OPERATION_ABORTED;
    }
    // Read only now that the thread has ended, since InitInstance sets its result as its last
    // step.
    DWORD error = thread->GetLastThreadError();
    if (error != ERROR_SUCCESS)
        Trace("CLanDevice::ReadFromDevice() : GetLastThreadError() returns %d\n", error);
    return error;
}

// ---- cancel and resume ----------------------------------------------------------------

DWORD CLanDevice::OnCancel() { return CancelOrResume(TRUE); }
DWORD CLanDevice::OnResume() { return CancelOrResume(FALSE); }

// Tries the monitor's event first and uses TCP only if that cannot be opened. Success by event
// says nothing of the printer's answer, which only the TCP route brings back.
DWORD CLanDevice::CancelOrResume(BOOL cancel) {
    std::unique_lock<std::mutex> guard(m_objectsLock);
    DWORD error = cancel ? OpenCancelEvent() : OpenResumeEvent();
    if (error == ERROR_SUCCESS) {
        HANDLE& event = cancel ? m_hCancelEvent : m_hResumeEvent;
        SetEvent(event);
        if (cancel)
            CloseCancelEvent();
        else
            CloseResumeEvent();
        return ERROR_SUCCESS;
    }
    guard.unlock();
    error = cancel ? OnCancel9100() : OnResume9100();
    if (error != ERROR_SUCCESS)
        Trace(cancel ? "CLanDevice::OnCancel() : OnCancel9100() failed. GetLastError() = %d\n"
                     : "CLanDevice::OnResume() : OnResume9100() failed. GetLastError() = %d\n",
              error);
    return error;
}

DWORD CLanDevice::OnCancel9100() {
    DWORD result = 0;
    LPCSTR prefix = "CLanDevice::OnCancel9100() : ";
    DWORD error = Exchange<CLanCancelThread>(prefix, prefix, &result, sizeof result);
    if (error == ERROR_SUCCESS && result != 0) {
        Trace("%sDevice returns %d\n", prefix, result);
        error = ERROR_GEN_FAILURE;
    }
    return error;
}

DWORD CLanDevice::OnResume9100() {
    DWORD result = 0;
    LPCSTR prefix = "CLanDevice::OnResume9100() : ";
    DWORD error = Exchange<CLanResumeThread>(prefix, prefix, &result, sizeof result);
    // An exchange can succeed while the printer refuses: an answer of 3 is traced and becomes
    // ERROR_GEN_FAILURE.
    if (error == ERROR_SUCCESS && result != 0) {
        Trace("%sDevice returns %d\n", prefix, result);
        error = ERROR_GEN_FAILURE;
    }
    return error;
}

// ---- the language monitor's objects ------------------------------------------------------

DWORD CLanDevice::OpenMutexOnPort() {
    char name[MAX_PATH];
    if (!FormatStatusMutexName(m_strPort, name, sizeof name)) return ERROR_INVALID_NAME;
    m_hMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (!m_hMutex) {
        DWORD error = GetLastError();
        Trace("CLanDevice::OpenMutexOnPort : OpenMutex() returns NULL. GetLastError() = %d\n",
              error);
        return error;
    }
    return ERROR_SUCCESS;
}

void CLanDevice::CloseMutexOnPort() {
    // No ReleaseMutex, because OpenMutexOnPort never acquires the mutex.
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = nullptr;
}

DWORD CLanDevice::OpenSharedMemory() {
    char name[MAX_PATH];
    if (!FormatStatusMappingName(m_strPort, name, sizeof name)) return ERROR_INVALID_NAME;
    m_hMapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!m_hMapping) {
        DWORD error = GetLastError();
        Trace("CLanDevice::OpenSharedMemory() : OpenFileMapping() failed. GetLastError() = %d\n",
              error);
        return error;
    }
    m_pView = MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, sizeof(DeviceStatusRecord));
    if (!m_pView) {
        // Saved first, since CloseSharedMemory makes further system calls that may change the last
        // error.
        DWORD error = GetLastError();
        Trace("CLanDevice::OpenSharedMemory() : MapViewOfFile() failed. GetLastError() = %d\n",
              error);
        CloseSharedMemory();
        return error;
    }
    return ERROR_SUCCESS;
}

void CLanDevice::CloseSharedMemory() {
    if (m_pView) UnmapViewOfFile(m_pView);
    m_pView = nullptr;
    if (m_hMapping) CloseHandle(m_hMapping);
    m_hMapping = nullptr;
}

DWORD CLanDevice::OpenCancelEvent() {
    char name[MAX_PATH] = "";
    if (CConsole::FormatEventName(m_strPort, TRUE, name, sizeof name))
        m_hCancelEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (!m_hCancelEvent) {
        DWORD error = GetLastError();
        Trace("CLanDevice::OpenCancelEvent() : OpenEvent(%s) failed. GetLastError() = %d\n", name,
              error);
        // If no name could be formed the last error may be 0; returning that would look like
        // success and send CancelOrResume on with a null event.
        return error ? error : ERROR_INVALID_NAME;
    }
    return ERROR_SUCCESS;
}

void CLanDevice::CloseCancelEvent() {
    if (m_hCancelEvent) CloseHandle(m_hCancelEvent);
    m_hCancelEvent = nullptr;
}

DWORD CLanDevice::OpenResumeEvent() {
    char name[MAX_PATH] = "";
    if (CConsole::FormatEventName(m_strPort, FALSE, name, sizeof name))
        m_hResumeEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (!m_hResumeEvent) {
        DWORD error = GetLastError();
        Trace("CLanDevice::OpenResumeEvent() : OpenEvent(%s) failed. GetLastError() = %d\n", name,
              error);
        return error ? error : ERROR_INVALID_NAME;
    }
    return ERROR_SUCCESS;
}

void CLanDevice::CloseResumeEvent() {
    if (m_hResumeEvent) CloseHandle(m_hResumeEvent);
    m_hResumeEvent = nullptr;
}

// ---- the printer's address ------------------------------------------------------------

DWORD CLanDevice::GetPortInfo2K(LPCSTR port, CString& address, DWORD& tcpPort) {
    return IsWin2000OrLater() ? GetPortInfoNt(port, address, tcpPort)
                              : GetPortInfo9x(port, address, tcpPort);
}

DWORD CLanDevice::GetPortInfoNt(LPCSTR port, CString& address, DWORD& tcpPort) {
    CString name;
    name.Format(",XcvPort %s", port ? port : "");
    HANDLE xcv = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(static_cast<LPCSTR>(name)), &xcv, nullptr)) {
        DWORD error = GetLastError();
        Trace("CLanDevice::GetPortInfoNt() : OpenPrinter(%s) failed. GetLastError() = %d\n",
              static_cast<LPCSTR>(name), error);
        return error;
    }
    BYTE answer[kConfigInfoSize] = {};
    DWORD needed = 0, status = 0;
    DWORD error = ERROR_SUCCESS;
    // Two results count: the return value tells whether the call went through, status what the
    // port monitor made of it.
    if (!XcvDataW(xcv, u"GetConfigInfo", nullptr, 0, answer, sizeof answer, &needed, &status)) {
        error = GetLastError();
        Trace("CLanDevice::GetPortInfoNt() : MyXcvData() failed. GetLastError() = %d\n", error);
    } else if (status != ERROR_SUCCESS) {
        Trace("CLanDevice::GetPortInfoNt() : MyXcvData() returns %d\n", status);
        error = status;
    }
    ClosePrinter(xcv);
    if (error != ERROR_SUCCESS) return error;
    const char* text = reinterpret_cast<const char*>(answer + kConfigAddressOffset);
    // strnlen keeps within the 16 bytes if no terminator is there; a dotted IPv4 address has at
    // most 15 characters.
    address = CString(text, static_cast<int>(strnlen(text, kConfigAddressSize)));
    std::memcpy(&tcpPort, answer + kConfigPortOffset, sizeof tcpPort);
    return ERROR_SUCCESS;
}

DWORD CLanDevice::GetPortInfo9x(LPCSTR port, CString& address, DWORD& tcpPort) {
    CString path = CString(kMonitorPortsKey) + (port ? port : "");
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    char text[256] = {};
    if (rc == ERROR_SUCCESS) {
        // One byte less than the buffer, because a registry string may be stored without its
        // terminator; the last byte stays zero.
        DWORD size = sizeof text - 1, type = 0;
        rc = RegQueryValueExA(key, "IPAddress", nullptr, &type, reinterpret_cast<BYTE*>(text),
                              &size);
        if (rc == ERROR_SUCCESS && type != REG_SZ) rc = ERROR_INVALID_DATA;
    }
    if (rc != ERROR_SUCCESS) {
        if (key) RegCloseKey(key);
        Trace(
            "CLanDevice::GetPortInfo9x() : GetIpAddresFromPortSettings() failed. GetLastError() = "
            "%d\n",
            rc);
        return static_cast<DWORD>(rc);
    }
    // 9100 stands when the PortNumber query fails, for example because the value is absent.
    DWORD number = 9100, size = sizeof number, type = 0;
    DWORD value = 0;
    rc =
        RegQueryValueExA(key, "PortNumber", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value that was read but is not a DWORD is an error, not a case for the default.
    if (rc == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value)) {
        Trace(
            "CLanDevice::GetPortInfo9x() : GetTcpPortFromPortSettings() failed. GetLastError() = "
            "%d\n",
            ERROR_INVALID_DATA);
        return ERROR_INVALID_DATA;
    }
    if (rc == ERROR_SUCCESS) number = value;
    text[sizeof text - 1] = '\0';
    // Both outputs are written only here, so a failure leaves them as they were.
    address = text;
    tcpPort = number;
    return ERROR_SUCCESS;
}
