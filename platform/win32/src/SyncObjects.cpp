/*
 * Implements the Win32 calls that create, open and change events, mutexes and semaphores, whose
 * state is kept in slots of a segment. Create calls hand CreateOrOpen a callback that fills in the
 * slot, and open calls go through OpenNamed. Calls that change an existing object go through
 * WithSlot, which resolves the handle and holds the segment lock while the slot is edited. A
 * change that may let a waiter go on is followed by Signal under that same lock. The A forms
 * convert the name and call their W form.
 */
#include <unistd.h>

#include "SyncSegment.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "win32/errors.h"
#include "win32/sync.h"

using namespace plat::sync;

namespace {

// The A forms name their objects in the ANSI code page.
struct AnsiName {
    // The converted string cannot express "no name", so present records it and get() gives null
    // again for a null name. The pointer from get() belongs to this object, which must outlive the
    // call that uses it.
    explicit AnsiName(LPCSTR name) : present(name != nullptr), wide(plat::AnsiToWide(name)) {}
    LPCWSTR get() const { return present ? wide.c_str() : nullptr; }
    bool present;
    std::u16string wide;
};

// Runs f on the slot of a handle of the kind, under the segment lock, after
// checking the access right needed (0: none).
template <class F>
BOOL WithSlot(HANDLE h, Kind kind, DWORD right, F f) {
    auto object = Lookup(h, kind);
    if (!object) return FALSE;
    // Access belongs to the handle and not to the object, so two handles to one object can differ
    // here. The check needs nothing from the slot and is done before the lock is taken.
    if (right && !(object->access() & right)) return plat::FailWith(ERROR_ACCESS_DENIED);
    Segment* s = object->segment();
    SegmentLock lock(s);
    return f(s, s->slots[object->slot()]);
}

}  // namespace

// ---- events ------------------------------------------------------------------

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName) {
    return CreateOrOpen(Kind::Event, lpName, EVENT_ALL_ACCESS, [&](Segment*, Slot& slot) -> DWORD {
        slot.manualReset = bManualReset ? 1 : 0;
        slot.signaled = bInitialState ? 1 : 0;
        return 0;
    });
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                           BOOL bInitialState, LPCSTR lpName) {
    AnsiName name(lpName);
    return CreateEventW(lpEventAttributes, bManualReset, bInitialState, name.get());
}

HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
    return OpenNamed(Kind::Event, lpName, dwDesiredAccess);
}

HANDLE WINAPI OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
    AnsiName name(lpName);
    return OpenEventW(dwDesiredAccess, bInheritHandle, name.get());
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
    return WithSlot(hEvent, Kind::Event, EVENT_MODIFY_STATE, [](Segment* s, Slot& slot) {
        slot.signaled = 1;
        Signal(s, slot);
        return TRUE;
    });
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
    return WithSlot(hEvent, Kind::Event, EVENT_MODIFY_STATE, [](Segment*, Slot& slot) {
        slot.signaled = 0;
        return TRUE;
    });
}

BOOL WINAPI PulseEvent(HANDLE hEvent) {
    // Waiters note the pulse count when they start; a later pulse releases those
    // already waiting (all, or the first to take the credit), never later ones.
    return WithSlot(hEvent, Kind::Event, EVENT_MODIFY_STATE, [](Segment* s, Slot& slot) {
        // Clearing signaled leaves an event that was already set unsignaled after the pulse, so
        // later waits block.
        slot.signaled = 0;
        slot.pulseGen++;
        slot.pulseCredit = slot.manualReset ? 0 : 1;
        Signal(s, slot);
        return TRUE;
    });
}

// ---- mutexes -----------------------------------------------------------------

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    return CreateOrOpen(Kind::Mutex, lpName, MUTEX_ALL_ACCESS,
                        [&](Segment* s, Slot& slot) -> DWORD {
                            if (bInitialOwner) {
                                // The creator starts as owner with a depth of 1, so a single
                                // ReleaseMutex frees the mutex again.
                                slot.ownerPid = getpid();
                                slot.ownerTid = MyTid();
                                slot.ownerStart = MyStart();
                                slot.recursion = 1;
                                // The distance from the start of the slot array is the slot's
                                // index, which is what NoteMutexOwner takes.
                                NoteMutexOwner(static_cast<uint32_t>(&slot - s->slots));
                            }
                            return 0;
                        });
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCSTR lpName) {
    AnsiName name(lpName);
    return CreateMutexW(lpMutexAttributes, bInitialOwner, name.get());
}

HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
    return OpenNamed(Kind::Mutex, lpName, dwDesiredAccess);
}

HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
    AnsiName name(lpName);
    return OpenMutexW(dwDesiredAccess, bInheritHandle, name.get());
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    return WithSlot(hMutex, Kind::Mutex, 0, [](Segment* s, Slot& slot) {
        // Ownership takes the place of an access right here, hence the 0 above. Linux reuses
        // process and thread ids, so these two alone could match a later thread; the start value
        // has to match as well.
        if (slot.ownerPid != getpid() || slot.ownerTid != MyTid() || slot.ownerStart != MyStart()) {
            return plat::FailWith(ERROR_NOT_OWNER);
        }
        // Only the last release frees the mutex: at depth 2 the first call just lowers it to 1 and
        // wakes nobody. The owner fields are cleared before Signal, so a woken waiter finds the
        // mutex free.
        if (--slot.recursion == 0) {
            slot.ownerPid = 0;
            slot.ownerTid = 0;
            slot.ownerStart = 0;
            Signal(s, slot);
        }
        return TRUE;
    });
}

// ---- semaphores --------------------------------------------------------------

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount,
                               LPCWSTR lpName) {
    // The counts are checked before the name is used, so bad values fail even if the semaphore
    // already exists. An initial count of 0 or one equal to the maximum is accepted.
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateOrOpen(Kind::Semaphore, lpName, SEMAPHORE_ALL_ACCESS,
                        [&](Segment*, Slot& slot) -> DWORD {
                            slot.count = lInitialCount;
                            slot.maxCount = lMaximumCount;
                            return 0;
                        });
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                               LONG lMaximumCount, LPCSTR lpName) {
    AnsiName name(lpName);
    return CreateSemaphoreW(lpSemaphoreAttributes, lInitialCount, lMaximumCount, name.get());
}

HANDLE WINAPI OpenSemaphoreW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
    return OpenNamed(Kind::Semaphore, lpName, dwDesiredAccess);
}

HANDLE WINAPI OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
    AnsiName name(lpName);
    return OpenSemaphoreW(dwDesiredAccess, bInheritHandle, name.get());
}

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
    if (lReleaseCount <= 0) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return WithSlot(hSemaphore, Kind::Semaphore, SEMAPHORE_MODIFY_STATE,
                    [&](Segment* s, Slot& slot) {
                        // The sum is made in 64 bits, as a large release count could overflow 32.
                        // A release is all or nothing: with count 2 and maximum 4, releasing 3
                        // fails, and both the count and *lpPreviousCount stay as they were.
                        if (static_cast<int64_t>(slot.count) + lReleaseCount > slot.maxCount) {
                            return plat::FailWith(ERROR_TOO_MANY_POSTS);
                        }
                        // The old count has to be stored before the addition, and under the lock,
                        // so that it is the value this release started from.
                        if (lpPreviousCount) *lpPreviousCount = slot.count;
                        slot.count += lReleaseCount;
                        Signal(s, slot);
                        return TRUE;
                    });
}
