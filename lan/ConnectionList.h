// The process's connections, newest first; the list owns them. Every
// operation holds the list's lock; Remove and RemoveAll run the destructors,
// and the apply operations the connections' hooks, inside it.
#pragma once

#include <functional>
#include <list>
#include <memory>

#include "Connection.h"
#include "SemaphoreLock.h"

class CConnectionList {
public:
    CConnectionList();
    ~CConnectionList();
    CConnectionList(const CConnectionList&) = delete;
    CConnectionList& operator=(const CConnectionList&) = delete;

    // FALSE when the list has no lock; the library then refuses to load.
    BOOL IsValid() const { return m_Lock.IsValid(); }

    // Takes ownership; inserts at the head.
    void Add(CConnection* pConnection);
    // The pointer when it is in the list, else null.
    CConnection* Find(const void* pConnection);
    // Unlinks and deletes; FALSE when not in the list.
    BOOL Remove(const void* pConnection);
    void RemoveAll();
    // The first from the head with this link (null: "<NoName>") and, when
    // lpszName is given, this class name.
    CConnection* FindByLink(LPCSTR lpszLink, LPCSTR lpszName = nullptr);
    // Runs visit on what FindByLink would find, while the list is locked, so that
    // no other thread removes it meanwhile; FALSE when there is none.
    BOOL VisitByLink(LPCSTR lpszLink, LPCSTR lpszName,
                     const std::function<void(CConnection&)>& visit);

    void ApplyAll(void (CConnection::*pfn)());
    // The same with an operation that needs more than the connection.
    void ApplyAll(const std::function<void(CConnection&)>& fn);
    // TRUE when every connection answers TRUE; stops at the first FALSE.
    BOOL lAndApplyAll(BOOL (CConnection::*pfn)());
    // 0 when every connection answers 0; stops at and returns the first code.
    DWORD dwApplyAll(DWORD (CConnection::*pfn)());

private:
    // FindByLink with the lock held.
    CConnection* FindByLinkLocked(LPCSTR lpszLink, LPCSTR lpszName);

    CSemaphoreLock m_Lock;
    std::list<std::unique_ptr<CConnection>> m_List;
};
