// The sockets that Winsock gave out, with what the host's socket does not keep:
// the Windows blocking mode and time-outs (the host socket itself is always
// non-blocking, so that blocking calls can run on the layer's clock), the state of
// a connect in progress, and the asynchronous notification registration.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "win32/types.h"

namespace plat::net {

struct SocketState {
    int fd = -1;
    int type = 0;  // SOCK_STREAM / SOCK_DGRAM (host values)
    // Read by the calls without the lock; changed under it.
    std::atomic<bool> nonBlocking{false};
    std::atomic<DWORD> rcvTimeo{0};
    std::atomic<DWORD> sndTimeo{0};
    std::atomic<bool> reuseAddr{false};  // as the caller set it (TCP sockets always reuse)
    std::atomic<bool> listening{false};
    std::atomic<bool> connecting{false};  // a non-blocking connect goes on
    std::atomic<bool> connected{false};
    std::atomic<bool> sendShut{false};
    std::atomic<bool> closed{false};  // closesocket ran: blocked calls give up
    // Under the lock from here on.
    int pendingError = 0;  // a failed connect's error, for SO_ERROR
    // Asynchronous notification.
    DWORD notifyThread = 0;
    HWND notifyHwnd = nullptr;
    UINT notifyMessage = 0;
    LONG notifyMask = 0;
    LONG notifyEnabled = 0;
    bool notifyHup = false;  // FD_CLOSE was posted: nothing more to watch
};

// The table's lock guards every SocketState.
std::mutex& TableMutex();
// The state of socket s, or null. Lock held.
std::shared_ptr<SocketState> FindLocked(uintptr_t s);
// Calls f with every socket. Lock held.
void ForEachLocked(const std::function<void(const std::shared_ptr<SocketState>&)>& f);
// Whether Winsock is started (between WSAStartup and the last WSACleanup).
bool Started();

// Sets the last error to a Winsock code and returns SOCKET_ERROR.
int Fail(DWORD code);
DWORD ErrnoToWsa(int err);

// Called with the lock held when something the notifier watches changed.
void NotifyChangedLocked();
// The notifier's wait rounds: WaitPollerPassed returns once a round that was
// waiting at PollerRound() has ended (at most 1 s). Call without the lock.
uint64_t PollerRound();
void WaitPollerPassed(uint64_t round);
// Re-enables events after the call that does so (lock held).
void ReenableLocked(SocketState& st, LONG events);

}  // namespace plat::net
