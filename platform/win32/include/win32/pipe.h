// Anonymous pipes: a read end and a write end over a host pipe. ReadFile on the
// read end returns what is there (at most the size asked, at least one byte),
// waiting while the pipe is empty and a write end is open; once every write end
// is closed and the pipe is empty it fails with ERROR_BROKEN_PIPE. WriteFile on
// the write end writes everything, waiting while the pipe is full; with no read
// end left it fails with ERROR_NO_DATA.
//
// The ends are inheritable when the security attributes say so: a child started
// with handle inheritance and STARTF_USESTDHANDLES takes them as its standard
// handles (see win32/process.h).
#pragma once

#include "win32/types.h"

// nSize is a hint, as on Windows (0: the default size).
WINBASEAPI BOOL WINAPI CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe,
                                  LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize);
