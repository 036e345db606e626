// Notification of socket events through a thread's message queue, the way the
// framework's asynchronous sockets (and, with windows, WSAAsyncSelect) use it.
#pragma once

#include "win32/types.h"

namespace plat {

// Asks for (message, wParam = the socket, lParam = WSAMAKESELECTREPLY(event,
// error)) to be posted to thread threadId (with hwnd carried through) for the
// events FD_READ, FD_WRITE, FD_OOB, FD_ACCEPT, FD_CONNECT, FD_CLOSE of events; 0
// stops them. Makes the socket non-blocking. As on Windows, an event is posted once
// and comes again only after the call that re-enables it: FD_READ/FD_OOB after a
// recv, FD_ACCEPT after an accept, FD_WRITE after a send that failed with
// WSAEWOULDBLOCK (and once after a connect succeeds). A socket accepted from a
// registered one gets the same registration. Registration ends when the socket is
// closed or the thread's queue is gone. 0, or SOCKET_ERROR with the last error
// (WSANOTINITIALISED, WSAENOTSOCK, WSAEINVAL).
PLATFORM_API int AsyncSelectSocket(UINT_PTR s, DWORD threadId, HWND hwnd, UINT message,
                                   LONG events);

}  // namespace plat
