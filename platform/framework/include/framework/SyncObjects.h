// The framework's synchronisation classes over the layer's kernel objects: critical
// sections, mutexes, events and semaphores, and the lock helpers that take one of
// them (CSingleLock) or several at once (CMultiLock).
//
// Named objects are shared by every process of the machine root, as their Win32
// counterparts are. A constructor that cannot create its object throws a
// CResourceException*.
//
// Lock reports success for an abandoned mutex as well: the caller owns it then, and
// a lock helper must release it.
#pragma once

#include "framework/AfxDef.h"
#include "framework/Exceptions.h"
#include "framework/Object.h"

// Thrown when the system could not give a resource (here: a kernel object).
class AFX_API CResourceException : public CSimpleException {
    DECLARE_DYNAMIC(CResourceException)
public:
    explicit CResourceException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

protected:
    CString Message() const override;
};
[[noreturn]] AFX_API void AFXAPI AfxThrowResourceException();

class AFX_API CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)
public:
    explicit CSyncObject(LPCTSTR pstrName);
    ~CSyncObject() override;

    operator HANDLE() const { return m_hObject; }

    // Waits for the object: TRUE once it is taken (also when a mutex was abandoned),
    // FALSE on time-out or failure.
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    // Gives back lCount counts of a semaphore; any other object is released once.
    virtual BOOL Unlock(LONG lCount, LPLONG lpPrevCount = nullptr);

    HANDLE m_hObject;
};

// A critical section of this process; it has no handle, so CMultiLock cannot take
// it. Lock with a finite time-out tries until the time-out passes.
class AFX_API CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;

    operator CRITICAL_SECTION*() { return &m_sect; }

    BOOL Lock();
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override;
    using CSyncObject::Unlock;

    CRITICAL_SECTION m_sect;
};

class AFX_API CMutex : public CSyncObject {
    DECLARE_DYNAMIC(CMutex)
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    ~CMutex() override;

    // Releases the mutex (FALSE when the calling thread does not own it).
    BOOL Unlock() override;
    using CSyncObject::Unlock;
};

class AFX_API CEvent : public CSyncObject {
    DECLARE_DYNAMIC(CEvent)
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE,
                    LPCTSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    ~CEvent() override;

    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL PulseEvent();
    // Nothing to give back for an event: TRUE.
    BOOL Unlock() override;
    using CSyncObject::Unlock;
};

class AFX_API CSemaphore : public CSyncObject {
    DECLARE_DYNAMIC(CSemaphore)
public:
    explicit CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCTSTR pstrName = nullptr,
                        LPSECURITY_ATTRIBUTES lpsaAttributes = nullptr);
    ~CSemaphore() override;

    // Releases one count, or lCount counts (the previous count in *lpPrevCount).
    BOOL Unlock() override;
    BOOL Unlock(LONG lCount, LPLONG lpPrevCount = nullptr) override;
};

// Takes one object for the scope of the lock; the destructor gives it back.
class AFX_API CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD dwTimeOut = INFINITE);
    // TRUE when the object is no longer held.
    BOOL Unlock();
    BOOL Unlock(LONG lCount, LPLONG lPrevCount = nullptr);
    BOOL IsLocked() const { return m_bAcquired; }

protected:
    CSyncObject* m_pObject;
    HANDLE m_hObject;
    BOOL m_bAcquired;
};

// Waits for several objects (1 to MAXIMUM_WAIT_OBJECTS, each with a handle) at once:
// for all of them, or for the first that is free. Objects it took are given back
// by Unlock and by the destructor.
class AFX_API CMultiLock {
public:
    CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock = FALSE);
    ~CMultiLock();
    CMultiLock(const CMultiLock&) = delete;
    CMultiLock& operator=(const CMultiLock&) = delete;

    // What the wait answers: WAIT_OBJECT_0 + i (the i-th object taken, or all of them
    // with bWaitForAll), WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, WAIT_FAILED, or with a
    // wake mask WAIT_OBJECT_0 + count when input of the mask arrived in the thread's
    // queue. Waiting for all objects together with input is not supported here
    // (WAIT_FAILED, ERROR_INVALID_PARAMETER).
    DWORD Lock(DWORD dwTimeOut = INFINITE, BOOL bWaitForAll = TRUE, DWORD dwWakeMask = 0);
    BOOL Unlock();
    BOOL Unlock(LONG lCount, LPLONG lPrevCount = nullptr);
    // Whether the dwItem-th object is held (FALSE for an index out of range).
    BOOL IsLocked(DWORD dwItem) const;

protected:
    CSyncObject** m_ppObjectArray;
    HANDLE* m_pHandleArray;
    BOOL* m_bLockedArray;
    DWORD m_dwCount;
};
