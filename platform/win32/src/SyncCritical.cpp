/*
 * Builds critical sections on a recursive pthread mutex that lives inside the caller's
 * CRITICAL_SECTION, in its Opaque bytes. The other fields hold the owner, the nesting depth and
 * the lock count. Entering takes the mutex and then updates the fields; leaving checks the owner,
 * updates the fields and gives the mutex back last. A section must be initialised before it is
 * entered, and deleted only when no thread holds it or waits for it.
 */
#include <pthread.h>

#include <cerrno>
#include <new>

#include "SyncSegment.h"
#include "win32/sync.h"

namespace {

// The mutex is constructed in place, so one larger than Opaque would be written past its end.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Opaque));
static_assert(alignof(pthread_mutex_t) <= 16);

pthread_mutex_t* LockOf(LPCRITICAL_SECTION cs) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(cs->Opaque));
}

void NoteEntered(LPCRITICAL_SECTION cs) {
    // Only the owner writes these, while it holds the lock.
    if (cs->RecursionCount++ == 0) {
        __atomic_store_n(&cs->OwningThread,
                         reinterpret_cast<HANDLE>(static_cast<uintptr_t>(plat::sync::MyTid())),
                         __ATOMIC_RELAXED);
    }
    cs->LockCount++;
}

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                  DWORD dwSpinCount) {
    lpCriticalSection->DebugInfo = nullptr;
    // LockCount runs one below the nesting depth: -1 when free, 0 after the first entry, 1 after a
    // second by the same thread.
    lpCriticalSection->LockCount = -1;
    lpCriticalSection->RecursionCount = 0;
    lpCriticalSection->OwningThread = nullptr;
    lpCriticalSection->LockSemaphore = nullptr;
    lpCriticalSection->SpinCount = dwSpinCount;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t* m = new (lpCriticalSection->Opaque) pthread_mutex_t;
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    pthread_mutex_lock(LockOf(lpCriticalSection));
    NoteEntered(lpCriticalSection);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (pthread_mutex_trylock(LockOf(lpCriticalSection)) != 0) return FALSE;
    NoteEntered(lpCriticalSection);
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // Leaving a section this thread has not entered leaves it alone.
    HANDLE owner = __atomic_load_n(&lpCriticalSection->OwningThread, __ATOMIC_RELAXED);
    if (owner != reinterpret_cast<HANDLE>(static_cast<uintptr_t>(plat::sync::MyTid()))) return;
    lpCriticalSection->LockCount--;
    if (--lpCriticalSection->RecursionCount == 0) {
        // The owner is cleared while the mutex is still held; done after the unlock, this store
        // could wipe out the id of the next owner.
        __atomic_store_n(&lpCriticalSection->OwningThread, HANDLE(nullptr), __ATOMIC_RELAXED);
    }
    pthread_mutex_unlock(LockOf(lpCriticalSection));
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    pthread_mutex_destroy(LockOf(lpCriticalSection));
}
