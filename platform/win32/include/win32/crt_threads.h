// The C run-time's threads (process.h on Windows): a thread started through the
// run-time is a layer thread (see win32/process.h), so its handle is waitable,
// reports its exit code and is closed with CloseHandle.
#pragma once

#include <cstdint>

#include "win32/types.h"

// The calling conventions mean nothing on this host.
#ifndef __stdcall
#define __stdcall
#endif
#ifndef __cdecl
#define __cdecl
#endif

// Starts start(arglist) on a new thread; CREATE_SUSPENDED in initflag holds it
// until ResumeThread. Answers the thread's handle and stores its id in *thrdaddr
// when given; 0 on failure with errno EINVAL (no start routine) or EAGAIN (no
// thread could be made). The handle is the caller's to close.
WINBASEAPI uintptr_t _beginthreadex(void* security, unsigned stack_size,
                                    unsigned(__stdcall* start)(void*), void* arglist,
                                    unsigned initflag, unsigned* thrdaddr);
// Ends the calling thread with retval as its exit code, unwinding it as
// ExitThread does.
WINBASEAPI __attribute__((noreturn)) void _endthreadex(unsigned retval);
