// The process's devices, newest first. Remove only unlinks (its caller deletes);
// RemoveAll and the destructor delete what remains. Every operation holds the
// list's lock.
#pragma once

#include <list>

#include "Device.h"
#include "SemaphoreLock.h"

class CDevicesList {
public:
    CDevicesList();
    ~CDevicesList();
    CDevicesList(const CDevicesList&) = delete;
    CDevicesList& operator=(const CDevicesList&) = delete;

    // FALSE when the list has no lock; the library then refuses to load.
    BOOL IsValid() const { return m_Lock.IsValid(); }

    void Add(CDevice* pDevice);
    BOOL Find(const void* pDevice);
    BOOL Remove(const void* pDevice);
    void RemoveAll();

private:
    CSemaphoreLock m_Lock;
    std::list<CDevice*> m_List;
};
