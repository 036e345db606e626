/*
 * Uses the existence of a named mutex, never its ownership, as the sign that an instance is
 * running.
 */
#include "InstanceWatcher.h"

CInstanceWatcher::~CInstanceWatcher() { Unlock(); }

bool CInstanceWatcher::Lock(LPCTSTR name) {
    Unlock();
    HANDLE mutex = CreateMutex(nullptr, FALSE, name);
    if (!mutex) return false;
    // CreateMutex also succeeds for a name already in use, so only the last error, read before
    // another call can change it, tells the two cases apart.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_hMutex = mutex;
    return true;
}

void CInstanceWatcher::Unlock() {
    if (!m_hMutex) return;
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
}

bool CInstanceWatcher::Exists(LPCTSTR name) {
    HANDLE mutex = CreateMutex(nullptr, FALSE, name);
    if (!mutex) return false;
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(mutex);
    return existed;
}
