/*
 * Keeps the owned connections in a linked list and takes the semaphore lock around every search,
 * change and walk. Callers pass raw pointers as handles; these are matched against the entries by
 * address. Hooks, visitors and destructors run while the lock is held, so a slow one holds up
 * other users of the list.
 */
#include "ConnectionList.h"

#include <cstring>

#include "Trace.h"

CConnectionList::CConnectionList() {
    if (!m_Lock.IsValid())
        NettroveTrace(
            "CConnectionList::CConnectionList() : unable to create semaphore. GetLastError() = %d",
            static_cast<int>(::GetLastError()));
}

CConnectionList::~CConnectionList() { RemoveAll(); }

void CConnectionList::Add(CConnection* pConnection) {
    // Owned before the lock and the insertion, so the object is freed if push_front throws.
    std::unique_ptr<CConnection> owned(pConnection);
    CSemaphoreLock::CHold hold(m_Lock);
    m_List.push_front(std::move(owned));
}

// Only addresses are compared, so a stale pointer is not dereferenced. The lock is released on
// return; VisitByLink is the way to use an entry while it is held.
CConnection* CConnectionList::Find(const void* pConnection) {
    CSemaphoreLock::CHold hold(m_Lock);
    for (const auto& entry : m_List)
        if (entry.get() == pConnection) return entry.get();
    return nullptr;
}

BOOL CConnectionList::Remove(const void* pConnection) {
    CSemaphoreLock::CHold hold(m_Lock);
    for (auto it = m_List.begin(); it != m_List.end(); ++it) {
        if (it->get() == pConnection) {
            // Unlinked before the destructor runs, so that nothing finds it half gone.
            std::unique_ptr<CConnection> doomed = std::move(*it);
            m_List.erase(it);
            doomed.reset();
            return TRUE;
        }
    }
    return FALSE;
}

void CConnectionList::RemoveAll() {
    CSemaphoreLock::CHold hold(m_Lock);
    // Takes the head anew each round instead of keeping an iterator, so the list is consistent
    // while each destructor runs.
    while (!m_List.empty()) {
        std::unique_ptr<CConnection> doomed = std::move(m_List.front());
        m_List.pop_front();
        doomed.reset();
    }
}

CConnection* CConnectionList::FindByLink(LPCSTR lpszLink, LPCSTR lpszName) {
    CSemaphoreLock::CHold hold(m_Lock);
    return FindByLinkLocked(lpszLink, lpszName);
}

BOOL CConnectionList::VisitByLink(LPCSTR lpszLink, LPCSTR lpszName,
                                  const std::function<void(CConnection&)>& visit) {
    CSemaphoreLock::CHold hold(m_Lock);
    CConnection* pConnection = FindByLinkLocked(lpszLink, lpszName);
    if (!pConnection) return FALSE;
    visit(*pConnection);
    return TRUE;
}

CConnection* CConnectionList::FindByLinkLocked(LPCSTR lpszLink, LPCSTR lpszName) {
    const CString link = lpszLink ? lpszLink : kNoNameLink;
    for (const auto& entry : m_List) {
        const CString& own = entry->GetLink();
        // Equal lengths are checked first, which keeps memcmp within both strings. The match is
        // exact, case included.
        if (own.GetLength() != link.GetLength() ||
            std::memcmp(static_cast<LPCSTR>(own), static_cast<LPCSTR>(link), link.GetLength()) != 0)
            continue;
        // A wrong name does not end the search: an older entry with the same link may still match.
        if (lpszName && entry->GetName() != lpszName) continue;
        return entry.get();
    }
    return nullptr;
}

void CConnectionList::ApplyAll(void (CConnection::*pfn)()) {
    CSemaphoreLock::CHold hold(m_Lock);
    for (const auto& entry : m_List) (entry.get()->*pfn)();
}

void CConnectionList::ApplyAll(const std::function<void(CConnection&)>& fn) {
    CSemaphoreLock::CHold hold(m_Lock);
    for (const auto& entry : m_List) fn(*entry);
}

// An empty list gives TRUE.
BOOL CConnectionList::lAndApplyAll(BOOL (CConnection::*pfn)()) {
    CSemaphoreLock::CHold hold(m_Lock);
    for (const auto& entry : m_List)
        if (!(entry.get()->*pfn)()) return FALSE;
    return TRUE;
}

DWORD CConnectionList::dwApplyAll(DWORD (CConnection::*pfn)()) {
    CSemaphoreLock::CHold hold(m_Lock);
    for (const auto& entry : m_List) {
        // Connections visited before the failing one have already run the operation, and nothing
        // here undoes it.
        const DWORD dwError = (entry.get()->*pfn)();
        if (dwError != 0) {
            NettroveTrace("CConnectionList::dwApplyAll(%d) : GetLastError() = %d\n",
                          static_cast<int>(dwError), static_cast<int>(dwError));
            return dwError;
        }
    }
    return 0;
}
