/*
 * Keeps the devices whose addresses serve as handles, under one lock. Find and Remove only compare
 * addresses, so they can be given a handle that is no longer valid.
 */
#include "DevicesList.h"

#include <algorithm>

#include "Trace.h"

CDevicesList::CDevicesList() {
    if (!m_Lock.IsValid())
        NettroveTrace(
            "CDevicesList::CDevicesList() : Unable to create semaphore. GetLastError() = %d",
            static_cast<int>(::GetLastError()));
}

CDevicesList::~CDevicesList() { RemoveAll(); }

// Takes ownership. The same pointer must not be added twice, since RemoveAll would then delete it
// twice.
void CDevicesList::Add(CDevice* pDevice) {
    CSemaphoreLock::CHold hold(m_Lock);
    m_List.push_front(pDevice);
}

BOOL CDevicesList::Find(const void* pDevice) {
    CSemaphoreLock::CHold hold(m_Lock);
    return std::find(m_List.begin(), m_List.end(), pDevice) != m_List.end();
}

BOOL CDevicesList::Remove(const void* pDevice) {
    CSemaphoreLock::CHold hold(m_Lock);
    const auto it = std::find(m_List.begin(), m_List.end(), pDevice);
    if (it == m_List.end()) return FALSE;
    m_List.erase(it);
    return TRUE;
}

void CDevicesList::RemoveAll() {
    CSemaphoreLock::CHold hold(m_Lock);
    while (!m_List.empty()) {
        // Unlinked before it is deleted, so the list does not hold a dead pointer at any time.
        CDevice* doomed = m_List.front();
        m_List.pop_front();
        delete doomed;
    }
}
