// The synchronisation classes over the layer's kernel objects.
#include <windows.h>
#include <tchar.h>

#include <new>

#include "framework/SyncObjects.h"
#include "win32/messages.h"

// Wraps mutexes, events, semaphores and critical sections behind a common Lock and Unlock, with
// two guard classes that release what they took when they go out of scope. The kernel-backed
// classes create their handle in the constructor and throw if that fails; the CSyncObject base
// waits on it and closes it. CSingleLock works through the object's own Lock, whereas CMultiLock
// waits on copied handles and releases through the objects. The guards do not own these objects,
// which must outlive them.
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)

CString CResourceException::Message() const {
    return CString(_T("A required resource was unavailable."));
}

// Throws a pointer to a heap object, the framework's convention, so handlers catch
// CResourceException* and are responsible for deleting it.
void AFXAPI AfxThrowResourceException() { throw new CResourceException(); }

namespace {

// An abandoned mutex, whose owner thread ended without releasing it, still passes to the waiter
// and so counts as taken. Time-out and failure codes lie outside both ranges. So does
// WAIT_OBJECT_0 + count, by which a message wait reports input rather than an object.
bool Taken(DWORD result, DWORD count) {
    return (result < WAIT_OBJECT_0 + count) ||
           (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count);
}

}  // namespace

// ---- CSyncObject -------------------------------------------------------------------

CSyncObject::CSyncObject(LPCTSTR) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject() {
    // The handle is null for a critical section, and also when a derived constructor throws
    // because creation failed.
    if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout) {
    DWORD result = WaitForSingleObject(m_hObject, dwTimeout);
    return Taken(result, 1) ? TRUE : FALSE;
}

// Only a semaphore gives back a count; other objects are released once.
BOOL CSyncObject::Unlock(LONG, LPLONG) { return Unlock(); }

// ---- CCriticalSection ---------------------------------------------------------------

CCriticalSection::CCriticalSection() : CSyncObject(nullptr) { InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock() {
    EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Lock(DWORD dwTimeout) {
    // An infinite wait goes to the blocking call, which needs no polling.
    if (dwTimeout == INFINITE) return Lock();
    if (TryEnterCriticalSection(&m_sect)) return TRUE;
    // A critical section has no timed wait: try again until the time-out passes.
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. With a time-out of 0 the loop is not entered, leaving the single attempt above.
    while (GetTickCount() - start < dwTimeout) {
        Sleep(1);
        if (TryEnterCriticalSection(&m_sect)) return TRUE;
    }
    return FALSE;
}

BOOL CCriticalSection::Unlock() {
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

// ---- CMutex, CEvent, CSemaphore ----------------------------------------------------

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName) {
    m_hObject = ::CreateMutex(lpsaAttribute, bInitiallyOwn, lpszName);
    if (!m_hObject) AfxThrowResourceException();
}

CMutex::~CMutex() = default;

// Fails when the calling thread does not own the mutex, so Unlock must run on the thread that
// locked it.
BOOL CMutex::Unlock() { return ::ReleaseMutex(m_hObject); }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR lpszName,
               LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName) {
    // Here bInitiallyOwn is the initial signalled state. CreateEvent takes the manual-reset flag
    // first, so the two arguments swap places compared with this constructor.
    m_hObject = ::CreateEvent(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
    if (!m_hObject) AfxThrowResourceException();
}

CEvent::~CEvent() = default;

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }
// Waiting on an event leaves nothing to give back, so this does not change its state. Returning
// TRUE lets a CSingleLock or CMultiLock clear its own flag.
BOOL CEvent::Unlock() { return TRUE; }

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCTSTR pstrName,
                       LPSECURITY_ATTRIBUTES lpsaAttributes)
    : CSyncObject(pstrName) {
    m_hObject = ::CreateSemaphore(lpsaAttributes, lInitialCount, lMaxCount, pstrName);
    if (!m_hObject) AfxThrowResourceException();
}

CSemaphore::~CSemaphore() = default;

BOOL CSemaphore::Unlock() { return Unlock(1, nullptr); }

BOOL CSemaphore::Unlock(LONG lCount, LPLONG lpPrevCount) {
    // If the release would take the count above the maximum, the call fails and the count is
    // unchanged.
    return ::ReleaseSemaphore(m_hObject, lCount, lpPrevCount);
}

// ---- CSingleLock -------------------------------------------------------------------

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : nullptr), m_bAcquired(FALSE) {
    if (bInitialLock) Lock();
}

// Does nothing when the lock is not held, so an earlier explicit Unlock does no harm.
CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD dwTimeOut) {
    if (!m_pObject) return FALSE;
    // The object is taken once per lock; a second Lock would hold a mutex twice but
    // give it back once.
    if (m_bAcquired) return TRUE;
    m_bAcquired = m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
    // The flag is cleared only if the object reports success. The result says whether the lock is
    // now free, so calling this without holding it returns TRUE.
    if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount) {
    if (m_bAcquired) m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
    return !m_bAcquired;
}

// ---- CMultiLock --------------------------------------------------------------------

CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(nullptr), m_pHandleArray(nullptr), m_bLockedArray(nullptr), m_dwCount(0) {
    // With unusable arguments m_dwCount stays 0 and the arrays stay null. Lock then reports
    // WAIT_FAILED, the loops in Unlock do not run, and the destructor's delete[] on null has no
    // effect.
    if (!ppObjects || dwCount == 0 || dwCount > MAXIMUM_WAIT_OBJECTS) return;
    m_ppObjectArray = new CSyncObject*[dwCount];
    m_pHandleArray = new HANDLE[dwCount];
    m_bLockedArray = new BOOL[dwCount];
    m_dwCount = dwCount;
    for (DWORD i = 0; i < dwCount; ++i) {
        m_ppObjectArray[i] = ppObjects[i];
        // The handles are gathered in one array because the wait functions need them that way. A
        // CCriticalSection has a null m_hObject and so offers nothing to wait on here.
        m_pHandleArray[i] = ppObjects[i] ? ppObjects[i]->m_hObject : nullptr;
        m_bLockedArray[i] = FALSE;
    }
    if (bInitialLock) Lock();
}

CMultiLock::~CMultiLock() {
    Unlock();
    delete[] m_ppObjectArray;
    delete[] m_pHandleArray;
    delete[] m_bLockedArray;
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD dwWakeMask) {
    if (m_dwCount == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    DWORD result;
    if (dwWakeMask == 0) {
        result = ::WaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut);
    } else {
        result = ::MsgWaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut,
                                             dwWakeMask);
    }
    // A time-out, a failure or a wake-up by message input marks nothing as locked; the caller
    // tells them apart by the returned code.
    if (Taken(result, m_dwCount)) {
        if (bWaitForAll) {
            for (DWORD i = 0; i < m_dwCount; ++i) m_bLockedArray[i] = TRUE;
        } else {
            // Turns the wait result into an array index: 0x82 is WAIT_ABANDONED_0 + 2 and gives 2.
            // WAIT_OBJECT_0 is 0, so an ordinary result already is the index.
            DWORD index = result >= WAIT_ABANDONED_0 ? result - WAIT_ABANDONED_0 : result;
            m_bLockedArray[index] = TRUE;
        }
    }
    return result;
}

BOOL CMultiLock::Unlock() {
    for (DWORD i = 0; i < m_dwCount; ++i) {
        // Only items marked as taken are released, and one whose release fails stays marked, so a
        // later Unlock tries it again.
        if (m_bLockedArray[i]) m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
    }
    return TRUE;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lPrevCount) {
    BOOL result = TRUE;
    for (DWORD i = 0; i < m_dwCount; ++i) {
        if (!m_bLockedArray[i]) continue;
        BOOL released = m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
        m_bLockedArray[i] = !released;
        // One failed release makes the result FALSE, but the loop goes on so that the remaining
        // items are still released.
        if (!released) result = FALSE;
    }
    return result;
}

BOOL CMultiLock::IsLocked(DWORD dwItem) const {
    // The range test comes first, so an index past the end returns FALSE without reading the
    // array.
    return dwItem < m_dwCount && m_bLockedArray[dwItem] ? TRUE : FALSE;
}
