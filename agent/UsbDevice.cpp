/*
 * Polls a USB printer for its status and carries single requests to it. Start opens the interface,
 * reads a first record, stores it in m_record and then lets the thread run; Stop takes this down
 * in reverse and must come before another Start. Reads go through Get, which takes the port's
 * mutex if there is one, pauses and sends the request. The cached record is what each poll
 * compares the new answer with. Cancel and resume prefer a named event and fall back to a request
 * to the device.
 */
#include "UsbDevice.h"

#include <cstring>
#include <new>

#include "Console.h"
#include "DeviceControl.h"
#include "StatusThread.h"
#include "Trace.h"
#include "VendorRequest.h"

namespace {
// The printer wants a moment between two requests.
constexpr DWORD kRequestPauseMs = 10;
}  // namespace

// Leaves m_hMutex null when the name cannot be made, the mutex does not exist or the wait fails;
// the request then goes ahead without a lock. When the mutex exists, the wait for it has no time
// limit.
CUsbDevice::CClocker::CClocker(LPCSTR port) {
    char name[MAX_PATH];
    if (!FormatStatusMutexName(port, name, sizeof name)) return;
    m_hMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (!m_hMutex) {
        DWORD error = GetLastError();
        // With no mutex of that name there is nobody to wait for, so this case is not traced.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_INVALID_NAME)
            Trace(
                "CUsbDevice::CClocker::CClocker() : OpenMutex(%s) returns NULL. GetLastError() "
                "= %d\n",
                name, error);
        return;
    }
    DWORD wait = WaitForSingleObject(m_hMutex, INFINITE);
    // WAIT_ABANDONED also gives ownership: the former owner ended without releasing. After any
    // other result the handle must go, because the destructor releases whatever m_hMutex holds.
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
}

// Windows lets only the thread that acquired a mutex release it, so a CClocker has to be created
// and destroyed on the same thread.
CUsbDevice::CClocker::~CClocker() {
    if (!m_hMutex) return;
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
}

CUsbDevice::CUsbDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link)
    : CDevice(control, printer, port, link, FALSE) {
    // The getters answer from this default until a real record is stored.
    m_record.Set(CStatusRecord::MakeDefault(VQ_READY));
    if (!link) return;
    CStatusRecord record;
    DWORD error = Start(&record);
    if (error != ERROR_SUCCESS)
        Trace("CUsbDevice::CUsbDevice() : Start() failed. GetLastError() = %d\n", error);
    else
        m_record.Set(record);
}

// The thread was given a pointer to this object, so it has to end before the members are
// destroyed.
CUsbDevice::~CUsbDevice() { Stop(); }

void CUsbDevice::OnConnected(LPCSTR link) {
    CDevice::OnConnected(link);
    Stop();  // a device that is still started would leak its thread and handle
    CStatusRecord record;
    DWORD error = Start(&record);
    if (error != ERROR_SUCCESS)
        Trace("CUsbDevice::CUsbDevice() : Start() failed. GetLastError() = %d\n", error);
    else
        m_record.Set(record);
    // After a failed Start this goes by the last record stored, so the control is told one or the
    // other in any case.
    if (!m_pControl) return;
    if (m_record.Get().IsPrinting(nullptr))
        m_pControl->OnPrintingBegins();
    else
        m_pControl->OnPrintingEnds();
}

void CUsbDevice::OnDisconnected() {
    // The thread is joined before the base class handles the disconnection, so no poll overlaps
    // it.
    Stop();
    CDevice::OnDisconnected();
}

// Expects a stopped device, since m_hDevice and m_pThread are simply overwritten. On an error the
// handle is closed and no thread is left, but *record may already have been filled.
DWORD CUsbDevice::Start(CStatusRecord* record) {
    m_hDevice =
        CreateFileA(m_strLink, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_hDevice == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        Trace("CUsbDevoce::Start() : CreateFile(%s) failed. GetLastError() = %d\n",
              static_cast<LPCSTR>(m_strLink), error);
        return error;
    }
    DWORD error = ReadStatus(record);
    if (error != ERROR_SUCCESS) {
        Trace("CUsbDevice::Start() : ReadStatus() failed. GetLastError() = %d\n", error);
    } else {
        try {
            m_pThread = std::make_unique<CStatusThread>(s_dwStatusPeriod, this);
        } catch (const std::bad_alloc&) {
            Trace("CUsbDevice::Start() : Unable to allocate CStatusThread object\n");
            error = ERROR_NOT_ENOUGH_MEMORY;
        } catch (const CThread::CExcep& e) {
            error = e.GetError();
            Trace(
                "CUsbDevice::Start() : Unable to construct CStatusThread object. GetLastError() "
                "= %d\n",
                error);
        }
        // The thread polls from the record just read: store it before it runs.
        if (error == ERROR_SUCCESS) {
            m_record.Set(*record);
            if (!m_pThread->Resume()) error = GetLastError();
        }
    }
    if (error != ERROR_SUCCESS) Stop();
    return error;
}

// Each part is checked, so this also cleans up after a partial Start and may be called twice. The
// thread goes first because it polls through m_hDevice, and Windows may give a closed handle's
// value to another object.
void CUsbDevice::Stop() {
    if (m_pThread) {
        m_pThread->RequestStop();
        m_pThread->Join();
        m_pThread.reset();
    }
    if (m_hDevice != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hDevice);
        m_hDevice = INVALID_HANDLE_VALUE;
    }
}

// The size may not exceed 78, the length of the buffer, and the answer must have room for all of
// it. Bytes the driver does not fill reach the caller as zero. The lock lives until the return, so
// it covers both the pause and the request.
DWORD CUsbDevice::Get(LPCSTR operation, BYTE code, WORD value, void* answer, DWORD size) {
    CClocker lock(m_strPort);
    Sleep(kRequestPauseMs);
    // The answer lands in a buffer of its own and reaches the caller whole.
    BYTE buffer[VQ_INFORMATION_ANSWER_SIZE] = {};
    DWORD error = SendVendorGet(m_hDevice, code, value, buffer, size, nullptr);
    if (error != ERROR_SUCCESS) {
        Trace("CUsbDevice::%s() : DeviceIoControl() failed. GetLastError() = %d\n", operation,
              error);
        return error;
    }
    std::memcpy(answer, buffer, size);
    return ERROR_SUCCESS;
}

DWORD CUsbDevice::ReadStatus(CStatusRecord* out) {
    if (!out) return ERROR_INVALID_PARAMETER;
    DeviceStatusRecord record;
    DWORD error = Get("ReadStatus", VQ_REQUEST_STATUS, 0, &record, VQ_STATUS_ANSWER_SIZE);
    if (error == ERROR_SUCCESS) *out = CStatusRecord(record);
    return error;
}

DWORD CUsbDevice::ReadInfo(BYTE* out78) {
    if (!out78) return ERROR_INVALID_PARAMETER;
    return Get("ReadInfo", VQ_REQUEST_INFORMATION, 0, out78, VQ_INFORMATION_ANSWER_SIZE);
}

DWORD CUsbDevice::GetNumberOfLogs(WORD* count) {
    if (!count) return ERROR_INVALID_PARAMETER;
    BYTE answer[VQ_LOG_COUNT_ANSWER_SIZE];
    DWORD error = Get("GetNumberOfLogs", VQ_REQUEST_LOG_COUNT, 0, answer, VQ_LOG_COUNT_ANSWER_SIZE);
    // The low byte comes first: an answer starting 05 01 gives 0x0105, or 261 logs. The last two
    // bytes are not used.
    if (error == ERROR_SUCCESS) *count = static_cast<WORD>(answer[0] | (answer[1] << 8));
    return error;
}

DWORD CUsbDevice::GetLogs(WORD index, BYTE* out8) {
    if (!out8) return ERROR_INVALID_PARAMETER;
    return Get("GetLogs", VQ_REQUEST_LOG_ENTRY, index, out8, VQ_LOG_ENTRY_ANSWER_SIZE);
}

void CUsbDevice::PollStatus() {
    CStatusRecord oldRecord = m_record.Get();
    CStatusRecord newRecord;
    // A failed read keeps the old record and reports nothing, so the next poll still compares with
    // the last good answer.
    if (ReadStatus(&newRecord) != ERROR_SUCCESS) return;
    m_record.Set(newRecord);
    ReportChange(oldRecord, newRecord);
}

DWORD CUsbDevice::OnCancel() { return CancelOrResume(TRUE); }

DWORD CUsbDevice::OnResume() { return CancelOrResume(FALSE); }

// Signals the event only if it can be opened and a job is on the port; otherwise the request goes
// to the printer. If SetEvent fails, its error is returned and the printer is not tried.
DWORD CUsbDevice::CancelOrResume(BOOL cancel) {
    LPCSTR operation = cancel ? "OnCancel" : "OnResume";
    char name[MAX_PATH] = "";
    HANDLE event = nullptr;
    if (CConsole::FormatEventName(m_strPort, cancel, name, sizeof name))
        event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (!event) {
        Trace(cancel ? "CUsbDevice::OpenCancelEvent() : OpenEvent(%s) failed. GetLastError() = "
                       "%d\n"
                     : "CUsbDevice::OpenResumeEvent() : OpenEvent(%s) failed. GetLastError() = "
                       "%d\n",
              name, GetLastError());
    } else if (IsJobOnPort(m_strPort)) {
        BOOL ok = SetEvent(event);
        // Taken before CloseHandle and Trace, which may change the last error.
        DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        CloseHandle(event);
        if (!ok)
            Trace("CUsbDevice::%s() : SetEvent() failed. GetLastError() = %d\n", operation, error);
        return error;
    } else {
        // Somebody keeps the event open with no job on the port: a signal would wait
        // there for the next job, so the printer gets the request instead.
        CloseHandle(event);
    }
    CClocker lock(m_strPort);
    Sleep(kRequestPauseMs);
    DWORD error =
        SendVendorSet(m_hDevice, cancel ? VQ_REQUEST_CANCEL : VQ_REQUEST_RESUME, 0, nullptr, 0);
    if (error != ERROR_SUCCESS)
        Trace("CUsbDevice::%s() : DeviceIoControl() failed. GetLastError() = %d\n", operation,
              error);
    return error;
}
