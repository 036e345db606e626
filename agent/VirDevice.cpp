/*
 * Follows a printer's status through a record that another process keeps in shared memory, instead
 * of asking the device. Start opens the port's mapping, maps a view, takes a first record and then
 * starts the polling thread; Stop ends the thread before it removes the view. Each poll copies the
 * record out, stores it and reports the change from the one before. Cancel and resume go through
 * SignalConsole and send nothing to a device here.
 */
#include "VirDevice.h"

#include <cstring>
#include <new>

#include "Console.h"
#include "DefDevice.h"
#include "StatusThread.h"
#include "Trace.h"

namespace {
// The monitor writes the record without a lock from another process; a copy taken
// while it writes may mix two records, so copies are taken until two agree.
constexpr int kCopyAttempts = 4;
}  // namespace

CVirDevice::CVirDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link)
    : CDevice(control, printer, port, link, TRUE) {
    m_record.Set(CStatusRecord::MakeDefault(VQ_READY));
    // The link only decides whether to start; what is opened is found by the port's name.
    if (!link) return;
    CStatusRecord record;
    DWORD error = Start(port, &record);
    if (error != ERROR_SUCCESS)
        Trace("CVirDevice::CVirDevice() : Start() failed. GetLastError() = %d\n", error);
}

// The thread reads the view and calls into this object, so both must outlive it.
CVirDevice::~CVirDevice() { Stop(); }

void CVirDevice::OnConnected(LPCSTR link) {
    CDevice::OnConnected(link);
    Stop();
    CStatusRecord record;
    DWORD error = Start(m_strPort, &record);
    if (error != ERROR_SUCCESS)
        Trace("CVirDevice::CVirDevice() : Start() failed. GetLastError() = %d\n", error);
}

void CVirDevice::OnDisconnected() {
    Stop();
    CDevice::OnDisconnected();
}

// Expects a stopped device, because the handle, view and thread are overwritten. On success the
// record is already in m_record, so callers need not store it again.
DWORD CVirDevice::Start(LPCSTR port, CStatusRecord* record) {
    char name[MAX_PATH] = "";
    if (!FormatStatusMappingName(port, name, sizeof name)) return ERROR_INVALID_NAME;
    m_strMappingName = name;
    DWORD error = ERROR_SUCCESS;
    m_hMapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!m_hMapping) {
        error = GetLastError();
        Trace("CVqDevice::CVqDevice() : OpenFileMapping() failed. GetLastError() = %d\n", error);
        return error;
    }
    // Only the length of one record is mapped, which is all that ReadStatus may touch.
    m_pView = static_cast<const volatile BYTE*>(
        MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, sizeof(DeviceStatusRecord)));
    if (!m_pView) {
        error = GetLastError();
        Trace("CVqDevice::CVqDevice() : MapViewOfFile() failed. GetLastError() = %d\n", error);
    } else if ((error = ReadStatus(record)) != ERROR_SUCCESS) {
        Trace("CVqDevice::CVqDevice() : ReadStatus() failed. GetLastError() = %d\n", error);
    } else {
        m_record.Set(*record);
        try {
            m_pThread = std::make_unique<CStatusThread>(s_dwStatusPeriod, this);
            if (!m_pThread->Resume()) error = GetLastError();
        } catch (const std::bad_alloc&) {
            Trace("CVirDevice::Start() : Unable to allocate CStatusThread object\n");
            error = ERROR_NOT_ENOUGH_MEMORY;
        } catch (const CThread::CExcep& e) {
            error = e.GetError();
            Trace(
                "CVirDevice::Start() : Unable to construct CStatusThread object. GetLastError() "
                "= %d\n",
                error);
        }
    }
    // Also takes down a view or mapping that was opened before a later step failed.
    if (error != ERROR_SUCCESS) Stop();
    return error;
}

void CVirDevice::Stop() {
    // Unmapping while the thread still runs would make its next read an access violation, so it is
    // joined first.
    if (m_pThread) {
        m_pThread->RequestStop();
        m_pThread->Join();
        m_pThread.reset();
    }
    if (m_pView) {
        UnmapViewOfFile(const_cast<BYTE*>(m_pView));
        m_pView = nullptr;
    }
    if (m_hMapping) {
        CloseHandle(m_hMapping);
        m_hMapping = nullptr;
    }
}

DWORD CVirDevice::ReadStatus(CStatusRecord* out) {
    if (!out) return ERROR_INVALID_PARAMETER;
    if (!m_pView) return ERROR_GEN_FAILURE;
    DeviceStatusRecord copies[2];
    auto take = [this](DeviceStatusRecord& copy) {
        auto* bytes = reinterpret_cast<BYTE*>(&copy);
        // Reading byte by byte through the volatile pointer makes the compiler fetch the memory
        // again for each copy.
        for (size_t i = 0; i < sizeof copy; ++i) bytes[i] = m_pView[i];
    };
    take(copies[0]);
    for (int attempt = 1; attempt < kCopyAttempts; ++attempt) {
        // The two slots take turns: attempts 0 to 3 fill slots 0, 1, 0 and 1, so the two latest
        // copies are the ones compared. If they agree early, either slot will do; if they never
        // agree, slot 1 holds the last copy, which is the slot returned below.
        take(copies[attempt & 1]);
        if (std::memcmp(&copies[0], &copies[1], sizeof copies[0]) == 0) break;
    }
    // Past the attempts the newest copy stands: a record that keeps changing that
    // fast is superseded at the next poll anyway.
    *out = CStatusRecord(copies[(kCopyAttempts - 1) & 1]);
    return ERROR_SUCCESS;
}

void CVirDevice::PollStatus() {
    CStatusRecord oldRecord = m_record.Get();
    CStatusRecord newRecord;
    // With a valid pointer passed, this fails only when no view is mapped; the old record then
    // stays.
    if (ReadStatus(&newRecord) != ERROR_SUCCESS) return;
    m_record.Set(newRecord);
    ReportChange(oldRecord, newRecord);
}

// The result is whatever SignalConsole returns; TRUE asks for a cancel, and OnResume passes FALSE.
DWORD CVirDevice::OnCancel() {
    return SignalConsole(m_pConsole.get(), m_strPort, TRUE, "CVirDevice");
}

DWORD CVirDevice::OnResume() {
    return SignalConsole(m_pConsole.get(), m_strPort, FALSE, "CVirDevice");
}
