#include "PrinterAccess.h"

#include <tchar.h>

#include <cstring>

#include "MonitorTrace.h"
#include "SharedNames.h"

CPrinterAccess::CPrinterAccess(LPCTSTR pszPortName) {
    // A port name too long for the buffer leaves the short name empty; the objects
    // then fail below on their own full names.
    FormatSharedName(SharedStatusMapping, pszPortName, FALSE, m_szMappingName, MAPPING_NAME_SIZE);

    // The agent runs in the user's session and the spooler as a service: on NT the
    // objects must be open to every user, or the agent could not even read them.
    SECURITY_DESCRIPTOR sd;
    SECURITY_ATTRIBUTES sa = {};
    LPSECURITY_ATTRIBUTES pAttributes = nullptr;
    if (IsNtPlatform()) {
        if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION)) {
            MonitorTrace(
                _T("CPrinterAccess : InitializeSecurityDescriptor() failed. GetLastError() = %d"),
                GetLastError());
        } else if (!SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE)) {
            MonitorTrace(
                _T("CPrinterAccess : SetSecurityDescriptorDacl() failed. GetLastError() = %d"),
                GetLastError());
        } else {
            sa.nLength = sizeof(sa);
            sa.lpSecurityDescriptor = &sd;
            sa.bInheritHandle = FALSE;
            pAttributes = &sa;
            MonitorTrace(_T("CPrinterAccess : SecurityDescriptor : SUCCESS"));
        }
    }

    CreateMapping(pszPortName, pAttributes);
    CreateStatusMutex(pszPortName, pAttributes);
}

CPrinterAccess::~CPrinterAccess() {
    if (m_pView != nullptr) UnmapViewOfFile(m_pView);
    if (m_hMapping != nullptr) CloseHandle(m_hMapping);
    if (m_hMutex != nullptr) CloseHandle(m_hMutex);
}

void CPrinterAccess::CreateMapping(LPCTSTR pszPortName, LPSECURITY_ATTRIBUTES pAttributes) {
    TCHAR szName[SHARED_NAME_SIZE] = {};
    if (FormatMonitorName(SharedStatusMapping, pszPortName, szName, SHARED_NAME_SIZE)) {
        m_hMapping = CreateFileMapping(INVALID_HANDLE_VALUE, pAttributes, PAGE_READWRITE, 0,
                                       sizeof(DeviceStatusRecord), szName);
    }
    if (m_hMapping == nullptr) {
        MonitorTrace(_T("CPrinterAccess : CreateFileMapping() failed. GetLastError() = %d"),
                     GetLastError());
        return;
    }
    MonitorTrace(_T("CPrinterAccess : CreateFileMapping(%s) SUCCESS"), szName);

    // One record and no more: an existing mapping of that name keeps the size its
    // creator gave it, and a smaller one must not be written past its end.
    m_pView = static_cast<DeviceStatusRecord*>(
        MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DeviceStatusRecord)));
    if (m_pView == nullptr) {
        MonitorTrace(_T("CPrinterAccess : MapViewOfFile() failed. GetLastError() = %d"),
                     GetLastError());
        CloseHandle(m_hMapping);
        m_hMapping = nullptr;
        return;
    }
    // An agent may still hold the mapping from the previous job: start afresh.
    DeviceStatusRecord record = MakeDefaultRecord();
    std::memcpy(m_pView, &record, sizeof(DeviceStatusRecord));
}

void CPrinterAccess::CreateStatusMutex(LPCTSTR pszPortName, LPSECURITY_ATTRIBUTES pAttributes) {
    MonitorTrace(_T("Create the Mutex : The Current Thread ID is %d"), GetCurrentThreadId());
    TCHAR szName[SHARED_NAME_SIZE] = {};
    if (FormatMonitorName(SharedStatusMutex, pszPortName, szName, SHARED_NAME_SIZE)) {
        // Owned at birth so that nobody can take it between its creation and the job
        // thread's wait; this thread is not the job thread, so it lets go at once.
        // An existing mutex is not taken by the create, and must not be released.
        m_hMutex = CreateMutex(pAttributes, TRUE, szName);
        if (m_hMutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) {
            ReleaseMutex(m_hMutex);
        }
    }
    MonitorTrace(_T("CPrinterAccess : Created Mutex : %s\nm_hMutex = 0x%x"), szName,
                 static_cast<DWORD>(reinterpret_cast<UINT_PTR>(m_hMutex)));
}

BOOL CPrinterAccess::Acquire() {
    MonitorTrace(_T("CPrinterAccess::Waiting for the mutex"));
    DWORD result = WaitForSingleObject(m_hMutex, INFINITE);
    // An abandoned mutex is owned all the same: the job that left it has ended.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return FALSE;
    MonitorTrace(_T("CPrinterAccess::mutex:OK"));
    return TRUE;
}

void CPrinterAccess::Release() {
    if (!ReleaseMutex(m_hMutex)) {
        MonitorTrace(_T("-->ReleaseMutex FAILED; GetLastError = %d"), GetLastError());
    }
}

void CPrinterAccess::Update(const DeviceStatusRecord& record) {
    if (m_pView == nullptr) return;
    std::memcpy(m_pView, &record, sizeof(DeviceStatusRecord));
}
