/*
 * Starts and ends run-time threads through CreateThread and ExitThread, reporting a failed start
 * as 0 with errno set.
 */
#include <cerrno>

#include "win32/crt_threads.h"
#include "win32/errors.h"
#include "win32/process.h"

uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned(__stdcall* start)(void*),
                         void* arglist, unsigned initflag, unsigned* thrdaddr) {
    if (!start) {
        errno = EINVAL;
        return 0;
    }
    DWORD id = 0;
    // Of initflag only the CREATE_SUSPENDED bit is passed on; other bits are dropped without an
    // error.
    HANDLE thread = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stack_size, start,
                                 arglist, initflag & CREATE_SUSPENDED, &id);
    if (!thread) {
        errno = EAGAIN;
        return 0;
    }
    if (thrdaddr) *thrdaddr = id;
    // The caller owns this handle and must close it.
    return reinterpret_cast<uintptr_t>(thread);
}

void _endthreadex(unsigned retval) { ExitThread(retval); }
