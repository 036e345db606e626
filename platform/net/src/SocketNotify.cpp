// Asynchronous notification of socket events: one poller thread watches every
// registered socket for the events still enabled and posts them to the target
// threads' queues. Windows' re-enabling rules keep the poller from repeating
// itself: an event, once posted, is only watched again after the call that
// re-enables it.
#include "plat/SocketNotify.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "HostSockets.h"
#include "SocketTable.h"
#include "plat/MessageQueue.h"
#include "win32/errors.h"
#include "win32/wsaerrors.h"

namespace plat::net {
namespace {

// The values are those of Winsock's FD_ bits, so callers' masks and posted events need no
// translation. Inside this namespace kRead and kWrite hide the select flags of the same names in
// HostSockets.h.
enum : LONG {
    kRead = 0x01,
    kWrite = 0x02,
    kOob = 0x04,
    kAccept = 0x08,
    kConnect = 0x10,
    kClose = 0x20,
    kAll = 0x3F,
};

// A copy of what a notification needs, so that it can be sent after the table lock is released.
// The state pointer is kept to tell later whether the descriptor still belongs to the same socket.
struct Post {
    int fd;
    std::shared_ptr<SocketState> st;
    DWORD thread;
    HWND hwnd;
    UINT message;
    LONG event;
    DWORD error;
};

int WakeFd() {
    // Created on first use and shared by the poller and its wakers. Being non-blocking, it cannot
    // stall a reader that finds it empty.
    static int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// What the poller watches a socket for. Lock held.
short Interest(const SocketState& st) {
    // Returning 0 keeps the socket out of the poll set altogether. That matters after a hang-up,
    // which poll reports even when it is not asked for and which would make the loop spin.
    if (!st.notifyMask || st.notifyHup) return 0;
    LONG on = st.notifyMask & st.notifyEnabled;
    short ev = 0;
    if (st.listening) return (on & kAccept) ? POLLIN : 0;
    if (st.connecting) return (on & kConnect) ? POLLOUT : 0;
    // Linux reports a hang-up on a stream socket that was never connected, so it is left out until
    // it connects.
    if (st.type == SOCK_STREAM && !st.connected) return 0;
    if (on & kRead) ev |= POLLIN;
    if (on & kOob) ev |= POLLPRI;
    if (on & kWrite) ev |= POLLOUT;
    if ((on & kClose) && st.type == SOCK_STREAM) ev |= POLLRDHUP;
    return ev;
}

void Add(std::vector<Post>& posts, SocketState& st, LONG event, DWORD error) {
    // The event is switched off before it is posted, so it is reported once and then waits for
    // ReenableLocked. The state pointer is left null here and filled in by the poller.
    st.notifyEnabled &= ~event;
    if (!(st.notifyMask & event)) return;
    posts.push_back(
        {st.fd, nullptr, st.notifyThread, st.notifyHwnd, st.notifyMessage, event, error});
}

// Turns what poll saw into notifications. Lock held.
void Evaluate(SocketState& st, short rev, std::vector<Post>& posts) {
    LONG on = st.notifyMask & st.notifyEnabled;
    if (st.listening) {
        if ((rev & POLLIN) && (on & kAccept)) Add(posts, st, kAccept, 0);
        return;
    }
    if (st.connecting) {
        if (!(rev & (POLLOUT | POLLERR | POLLHUP))) return;
        int err = 0;
        socklen_t len = sizeof err;
        // Reading SO_ERROR also clears it, so a failed connect's code is kept in pendingError.
        getsockopt(st.fd, SOL_SOCKET, SO_ERROR, &err, &len);
        st.connecting = false;
        DWORD code = ErrnoToWsa(err);
        if (err) {
            st.pendingError = static_cast<int>(code);
            st.notifyHup = true;
        } else {
            st.connected = true;
        }
        Add(posts, st, kConnect, code);
        return;  // FD_WRITE follows at the next round
    }
    bool data = false, closed = false;
    DWORD error = 0;
    if (rev & POLLIN) {
        char c;
        // Peeking one byte tells data from an orderly close without consuming anything. A datagram
        // socket counts as readable whatever the result, since an empty datagram also returns 0.
        ssize_t n = recv(st.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0 || st.type == SOCK_DGRAM) {
            data = true;
        } else if (n == 0) {
            closed = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            closed = true;
            error = ErrnoToWsa(errno);
        }
    }
    // When the peek found data, the hang-up is not taken as a close in this round, so the read
    // notification goes first.
    if (st.type == SOCK_STREAM && (rev & (POLLRDHUP | POLLHUP | POLLERR)) && !data) {
        closed = true;
        if (rev & POLLERR) {
            int err = 0;
            socklen_t len = sizeof err;
            getsockopt(st.fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err) error = ErrnoToWsa(err);
        }
    }
    if (data && (on & kRead)) Add(posts, st, kRead, 0);
    if ((rev & POLLPRI) && (on & kOob)) Add(posts, st, kOob, 0);
    if ((rev & POLLOUT) && (on & kWrite) && !closed) Add(posts, st, kWrite, 0);
    // A close ends notification: the other events are switched off and notifyHup makes Interest
    // return 0 from then on.
    if (closed && (st.notifyMask & kClose)) {
        Add(posts, st, kClose, error);
        st.notifyEnabled = 0;
        st.notifyHup = true;
    } else if (closed) {
        st.notifyHup = true;
    }
}

// The poller's rounds: a socket closed while the poller waits on it stays bound
// until that wait returns, so a close waits for the round to pass.
std::mutex gRoundLock;
std::condition_variable gRoundPassed;
uint64_t gRound = 0;

void PassedPoll() {
    std::lock_guard<std::mutex> hold(gRoundLock);
    ++gRound;
    gRoundPassed.notify_all();
}

[[noreturn]] void Poller() {
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<SocketState>> watched;
    std::vector<Post> posts;
    for (;;) {
        // Slot 0 is the wake descriptor. The null at the front of watched keeps both vectors on
        // the same index.
        fds.assign(1, pollfd{WakeFd(), POLLIN, 0});
        watched.assign(1, nullptr);
        {
            std::lock_guard<std::mutex> guard(TableMutex());
            ForEachLocked([&](const std::shared_ptr<SocketState>& st) {
                short ev = Interest(*st);
                if (!ev) return;
                fds.push_back(pollfd{st->fd, ev, 0});
                // The shared pointer keeps the state alive while poll runs without the table lock.
                watched.push_back(st);
            });
        }
        // There is no timeout, so a change in the table reaches a waiting poller through WakeFd.
        const int ready = poll(fds.data(), fds.size(), -1);
        // The round is counted before the result is tested, so an interrupted poll also releases
        // those waiting in WaitPollerPassed.
        PassedPoll();
        if (ready < 0) continue;
        // Reading resets the counter; left unread, it would make the next poll return at once,
        // again and again.
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            if (read(WakeFd(), &v, sizeof v) < 0) {
                // Nothing to drain.
            }
        }
        posts.clear();
        {
            std::lock_guard<std::mutex> guard(TableMutex());
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents || (fds[i].revents & POLLNVAL)) continue;
                auto& st = watched[i];
                // The descriptor number may have been reused during the wait, so the state objects
                // are compared, not the numbers.
                if (FindLocked(static_cast<uintptr_t>(st->fd)) != st) continue;  // closed
                size_t before = posts.size();
                Evaluate(*st, fds[i].revents, posts);
                for (size_t k = before; k < posts.size(); ++k) posts[k].st = st;
            }
        }
        for (const Post& p : posts) {
            // The event goes in the low word and the error in the high word: kClose (0x20) with
            // error 10054 (0x2746) gives 0x27460020.
            LPARAM lParam = MAKELONG(p.event, p.error);  // WSAMAKESELECTREPLY
            if (PostToThread(p.thread, p.hwnd, p.message, static_cast<WPARAM>(p.fd), lParam))
                continue;
            // The target's queue is gone (or full): stop notifying it.
            if (GetLastError() == ERROR_INVALID_THREAD_ID) {
                std::lock_guard<std::mutex> guard(TableMutex());
                // The lock was free while posting, so the socket is looked up again; a new socket
                // with the same number keeps its own registration.
                if (FindLocked(static_cast<uintptr_t>(p.fd)) == p.st) p.st->notifyMask = 0;
            }
        }
    }
}

}  // namespace

uint64_t PollerRound() {
    std::lock_guard<std::mutex> hold(gRoundLock);
    return gRound;
}

void WaitPollerPassed(uint64_t round) {
    // The caller takes PollerRound first and passes it here: 7 is satisfied once the count reaches
    // 8. The one-second limit covers a poller that is not running or not woken. The table lock
    // should not be held, because the poller may need it to reach its next poll.
    std::unique_lock<std::mutex> hold(gRoundLock);
    gRoundPassed.wait_for(hold, std::chrono::seconds(1), [&] { return gRound > round; });
}

void NotifyChangedLocked() {
    // An eventfd adds up what is written, so several changes before the poller wakes merge into
    // one wake-up.
    uint64_t one = 1;
    if (write(WakeFd(), &one, sizeof one) < 0) {
        // Already pending: the poller wakes anyway.
    }
}

void ReenableLocked(SocketState& st, LONG events) {
    if (!st.notifyMask) return;
    LONG before = st.notifyEnabled;
    // Events not asked for are dropped. With mask 0x21 and enabled 0x20, events 0x03 give 0x21 and
    // wake the poller; repeating the call changes nothing and wakes nobody.
    st.notifyEnabled |= events & st.notifyMask;
    if (st.notifyEnabled != before) NotifyChangedLocked();
}

}  // namespace plat::net

namespace plat {

int AsyncSelectSocket(UINT_PTR s, DWORD threadId, HWND hwnd, UINT message, LONG events) {
    using namespace net;
    if (!Started()) return Fail(WSANOTINITIALISED);
    if (events & ~kAll) return Fail(WSAEINVAL);
    static std::once_flag started;
    // The poller starts with the first call that gets this far, and it is detached because its
    // loop does not end.
    std::call_once(started, [] { std::thread(Poller).detach(); });
    std::lock_guard<std::mutex> guard(TableMutex());
    auto st = FindLocked(s);
    if (!st) return Fail(WSAENOTSOCK);
    st->nonBlocking = true;
    st->notifyThread = threadId;
    st->notifyHwnd = hwnd;
    st->notifyMessage = message;
    // A new call replaces the earlier registration as a whole. Zero events clear the mask, which
    // cancels notification, though the socket stays non-blocking.
    st->notifyMask = events;
    // All the requested events start enabled, so a condition that already holds, such as waiting
    // data, is posted in the next round.
    st->notifyEnabled = events;
    st->notifyHup = false;
    NotifyChangedLocked();
    return 0;
}

}  // namespace plat
