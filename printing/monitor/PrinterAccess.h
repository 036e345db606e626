// One port's shared status record and status mutex for the length of one job: the
// agent reads the printer's status from the mapping, and finds the mutex owned
// while a job runs on the port.
#pragma once

#include <windows.h>

#include "StatusObserver.h"

class CPrinterAccess : public CStatusObserver {
public:
    // Creates or opens the port's mapping (writing the default record into it) and
    // mutex. Never fails: an object that cannot be made is traced and left absent.
    explicit CPrinterAccess(LPCTSTR pszPortName);
    ~CPrinterAccess() override;
    CPrinterAccess(const CPrinterAccess&) = delete;
    CPrinterAccess& operator=(const CPrinterAccess&) = delete;

    // Waits without a time limit until this thread owns the status mutex. FALSE when
    // there is no mutex to own.
    BOOL Acquire();
    void Release();
    // Publishes the record: one block copy into the mapping, if there is one.
    void Update(const DeviceStatusRecord& record) override;

    // The mapping's name without the namespace prefix.
    LPCTSTR GetMappingName() const { return m_szMappingName; }
    BOOL HasMapping() const { return m_pView != nullptr; }
    BOOL HasMutex() const { return m_hMutex != nullptr; }

private:
    // Room for the unprefixed name; a port name too long for it makes no objects.
    static constexpr size_t MAPPING_NAME_SIZE = 256;

    void CreateMapping(LPCTSTR pszPortName, LPSECURITY_ATTRIBUTES pAttributes);
    void CreateStatusMutex(LPCTSTR pszPortName, LPSECURITY_ATTRIBUTES pAttributes);

    HANDLE m_hMutex = nullptr;
    HANDLE m_hMapping = nullptr;
    TCHAR m_szMappingName[MAPPING_NAME_SIZE] = {};
    DeviceStatusRecord* m_pView = nullptr;
};
