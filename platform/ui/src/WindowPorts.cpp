// The processes' window ports: "<root>/.window-ports/<pid>", one request and one
// reply of fixed size per connection.
#include "WindowPorts.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "WindowTable.h"
#include "machine/Clock.h"
#include "machine/Root.h"
#include "plat/Errno.h"
#include "plat/MessageQueue.h"
#include "plat/ThreadControl.h"
#include "win32/errors.h"
#include "win32/messages.h"
#include "win32/process.h"

namespace plat::ui {
namespace {

constexpr uint32_t kRequestMagic = 0x51524E57;  // "WNRQ"
constexpr uint32_t kReplyMagic = 0x50524E57;    // "WNRP"
constexpr uint32_t kWide = 1;
constexpr uint32_t kAbortIfHung = 2;
// Real milliseconds between looks at the caller's own queue while it waits.
constexpr int kSliceRealMs = 10;
// Sends from other processes waiting for this process's windows at once.
constexpr int kMaxWaitingSends = 64;
// Real seconds a connected peer has to hand over its request or take its reply.
constexpr int kPeerRealSeconds = 1;

#pragma pack(push, 1)
struct Request {
    uint32_t magic;
    uint32_t op;
    uint64_t hwnd;
    uint32_t msg;
    uint32_t flags;
    uint64_t wp;
    uint64_t lp;
    uint32_t timeoutMs;
    uint32_t pad;
};
struct Reply {
    uint32_t magic;
    uint32_t ok;
    uint32_t error;
    uint32_t pad;
    int64_t result;
};
#pragma pack(pop)
static_assert(sizeof(Request) == 48);
static_assert(sizeof(Reply) == 24);

// A socket closed at the end of its owner's life.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string PortPath(const std::string& root, DWORD pid) {
    return root + "/.window-ports/" + std::to_string(pid);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Blocking transfers on a socket with time-outs set (the port's side).
bool ReadAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void Answer(const Socket& s, bool ok, DWORD error, LRESULT result = 0) {
    Reply r{kReplyMagic, ok ? 1u : 0u, ok ? 0u : static_cast<uint32_t>(error), 0,
            static_cast<int64_t>(result)};
    const char* p = reinterpret_cast<const char*>(&r);
    size_t left = sizeof r;
    while (left > 0) {
        ssize_t n = send(s.fd(), p, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the sender stopped waiting
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// What this process's window accepts from another process. Lock held.
DWORD Refusal(const Window& w, const Request& rq) {
    bool post = rq.op == static_cast<uint32_t>(PortOp::Post);
    DWORD pointerError = post ? ERROR_MESSAGE_SYNC_ONLY : ERROR_INVALID_PARAMETER;
    if (CarriesPointers(rq.msg)) return pointerError;
    // The layer's own controls read pointers from their messages in this range.
    if (rq.msg >= WM_USER && rq.msg < WM_APP && TakesLayerMessagesLocked(w)) return pointerError;
    return 0;
}

void Serve(const std::shared_ptr<Socket>& s, const Request& rq) {
    auto h = reinterpret_cast<HWND>(rq.hwnd);
    WindowPtr w = Find(h);
    DWORD refusal = ERROR_INVALID_WINDOW_HANDLE;
    DWORD tid = 0;
    if (w) {
        State& st = S();
        std::lock_guard<std::mutex> guard(st.m);
        if (w->alive && w->listed) refusal = Refusal(*w, rq);
        tid = w->tid;
    }
    if (refusal) return Answer(*s, false, refusal);
    auto msg = static_cast<UINT>(rq.msg);
    auto wp = static_cast<WPARAM>(rq.wp);
    auto lp = static_cast<LPARAM>(rq.lp);
    bool wide = (rq.flags & kWide) != 0;
    switch (static_cast<PortOp>(rq.op)) {
        case PortOp::Post: {
            BOOL ok = PostToThread(tid, h, msg, wp, lp);
            DWORD error = ok ? 0 : GetLastError();
            if (error == ERROR_INVALID_THREAD_ID) error = ERROR_INVALID_WINDOW_HANDLE;
            return Answer(*s, ok, error);
        }
        case PortOp::Notify: {
            BOOL ok = NotifyThread(tid, [h, msg, wp, lp, wide] {
                if (WindowPtr target = Find(h)) CallProcHere(target, msg, wp, lp, wide);
            });
            return Answer(*s, ok, ok ? 0 : ERROR_INVALID_WINDOW_HANDLE);
        }
        case PortOp::Send:
            break;
        default:
            return Answer(*s, false, ERROR_INVALID_PARAMETER);
    }
    // The answer may take long: the port goes on serving meanwhile, with a bounded
    // number of sends waiting at once.
    static std::atomic<int> waiting{0};
    if (waiting.fetch_add(1) >= kMaxWaitingSends) {
        waiting.fetch_sub(1);
        return Answer(*s, false, ERROR_NOT_ENOUGH_QUOTA);
    }
    DWORD timeout = std::min<DWORD>(rq.timeoutMs, kAcrossProcessesMs);
    bool hung = (rq.flags & kAbortIfHung) != 0;
    try {
        std::thread([s, w, msg, wp, lp, wide, timeout, hung] {
            LRESULT r = 0;
            bool ok = SendTo(w, msg, wp, lp, wide, timeout, hung, &r);
            Answer(*s, ok, ok ? 0 : GetLastError(), r);
            waiting.fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        waiting.fetch_sub(1);
        Answer(*s, false, ERROR_NOT_ENOUGH_MEMORY);
    }
}

void RunPort(int listener) {
    for (;;) {
        int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            // Out of descriptors or memory: look again a little later.
            if (errno != EINTR && errno != ECONNABORTED) usleep(10000);
            continue;
        }
        auto s = std::make_shared<Socket>(c);
        timeval limit{kPeerRealSeconds, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Request rq{};
        if (!ReadAll(c, &rq, sizeof rq) || rq.magic != kRequestMagic) continue;
        Serve(s, rq);
    }
}

// The ports this process opened, one per root it listed windows in (a test may
// switch roots).
struct Ports {
    std::mutex m;
    std::set<std::string> roots;
    std::vector<std::string> paths;
    pid_t owner = 0;
};

Ports& OpenPorts() {
    // Never destroyed: the ports serve until the process ends.
    static Ports* ports = new Ports;
    return *ports;
}

// A process that ends normally takes its ports and its listed windows away at
// once; one that dies leaves them to be found dead.
void ClosePortsAtExit() {
    Ports& p = OpenPorts();
    std::lock_guard<std::mutex> guard(p.m);
    if (p.owner != getpid()) return;  // a forked copy owns none of them
    for (const std::string& path : p.paths) unlink(path.c_str());
    UnlistProcess();
}

bool StartPort(const std::string& root) {
    std::string path = PortPath(root, GetCurrentProcessId());
    sockaddr_un address;
    if (!MakeOwnerFolder(root + "/.window-ports") || !FillAddress(path, address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A port left by an ended process with the same id.
    unlink(path.c_str());
    // The root's files are its owner's alone, whatever the umask.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return false;
    }
    try {
        // Serves until the process ends.
        std::thread(RunPort, fd).detach();
    } catch (const std::system_error&) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    OpenPorts().paths.push_back(path);
    return true;
}

// Waits until fd is ready for events or the deadline (0: none) passes, running
// what is sent to the caller meanwhile when pump. False at the deadline.
bool AwaitSocket(int fd, short events, uint64_t deadline, bool pump) {
    for (;;) {
        TerminationPoint();
        int slice = kSliceRealMs;
        if (deadline) {
            uint64_t now = ClockNowMs();
            if (now >= deadline) return false;
            auto real =
                std::chrono::duration_cast<std::chrono::milliseconds>(ClockToReal(deadline - now));
            slice = static_cast<int>(std::clamp<int64_t>(real.count(), 1, kSliceRealMs));
        }
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, slice);
        if (n > 0) return true;
        if (pump) DeliverSentCalls();
    }
}

enum class Outcome { Answered, Gone, TimedOut };

Outcome Exchange(DWORD pid, const Request& rq, uint64_t deadline, bool pump, Reply* reply) {
    sockaddr_un address;
    if (!FillAddress(PortPath(RootPath(), pid), address)) return Outcome::Gone;
    Socket s(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.fd() < 0) return Outcome::Gone;
    for (;;) {
        if (connect(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return Outcome::Gone;  // no port: the process has ended
        // The port's backlog is full: its process is busy.
        if (!AwaitSocket(-1, 0, deadline, pump)) return Outcome::TimedOut;
    }
    const char* out = reinterpret_cast<const char*>(&rq);
    size_t left = sizeof rq;
    while (left > 0) {
        ssize_t n = send(s.fd(), out, left, MSG_NOSIGNAL);
        if (n > 0) {
            out += n;
            left -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!AwaitSocket(s.fd(), POLLOUT, deadline, pump)) return Outcome::TimedOut;
        } else if (!(n < 0 && errno == EINTR)) {
            return Outcome::Gone;
        }
    }
    char* in = reinterpret_cast<char*>(reply);
    size_t got = 0;
    while (got < sizeof *reply) {
        ssize_t n = recv(s.fd(), in + got, sizeof *reply - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!AwaitSocket(s.fd(), POLLIN, deadline, pump)) return Outcome::TimedOut;
        } else if (!(n < 0 && errno == EINTR)) {
            return Outcome::Gone;  // the process ended, or its window's thread did
        }
    }
    return reply->magic == kReplyMagic ? Outcome::Answered : Outcome::Gone;
}

}  // namespace

void OpenWindowPort() {
    std::string root = RootPath();
    Ports& p = OpenPorts();
    std::lock_guard<std::mutex> guard(p.m);
    if (!p.roots.insert(root).second) return;
    if (p.owner == 0) {
        p.owner = getpid();
        atexit(ClosePortsAtExit);
    }
    StartPort(root);
}

bool CarriesPointers(UINT msg) {
    switch (msg) {
        case 0x0001:  // WM_CREATE
        case 0x000C:  // WM_SETTEXT
        case 0x000D:  // WM_GETTEXT
        case 0x001A:  // WM_SETTINGCHANGE
        case 0x001B:  // WM_DEVMODECHANGE
        case 0x0024:  // WM_GETMINMAXINFO
        case 0x002B:  // WM_DRAWITEM
        case 0x002C:  // WM_MEASUREITEM
        case 0x002D:  // WM_DELETEITEM
        case 0x0039:  // WM_COMPAREITEM
        case 0x0046:  // WM_WINDOWPOSCHANGING
        case 0x0047:  // WM_WINDOWPOSCHANGED
        case 0x004A:  // WM_COPYDATA
        case 0x004E:  // WM_NOTIFY
        case 0x0053:  // WM_HELP
        case 0x007C:  // WM_STYLECHANGING
        case 0x007D:  // WM_STYLECHANGED
        case 0x0081:  // WM_NCCREATE
        case 0x0083:  // WM_NCCALCSIZE
        case 0x0087:  // WM_GETDLGCODE
        case 0x0214:  // WM_SIZING
        case 0x0216:  // WM_MOVING
        case 0x0219:  // WM_DEVICECHANGE
        case 0x0220:  // WM_MDICREATE
            return true;
        default:
            break;
    }
    // The edit, combo box and list box messages, many of which carry texts.
    return (msg >= 0x00B0 && msg <= 0x00FF) || (msg >= 0x0140 && msg <= 0x016F) ||
           (msg >= 0x0180 && msg <= 0x01BF);
}

bool DeliverAcross(const ForeignWindow& w, PortOp op, UINT msg, WPARAM wp, LPARAM lp, bool wide,
                   DWORD timeoutMs, bool abortIfHung, LRESULT* result) {
    if (result) *result = 0;
    if (CarriesPointers(msg))
        return FailWith(op == PortOp::Post ? ERROR_MESSAGE_SYNC_ONLY : ERROR_INVALID_PARAMETER);
    DWORD bound = op == PortOp::Send ? std::min(timeoutMs, kAcrossProcessesMs) : kAcrossProcessesMs;
    Request rq{};
    rq.magic = kRequestMagic;
    rq.op = static_cast<uint32_t>(op);
    rq.hwnd = reinterpret_cast<uint64_t>(w.hwnd);
    rq.msg = msg;
    rq.flags = (wide ? kWide : 0) | (abortIfHung ? kAbortIfHung : 0);
    rq.wp = static_cast<uint64_t>(wp);
    rq.lp = static_cast<uint64_t>(lp);
    rq.timeoutMs = bound;
    Reply reply{};
    uint64_t deadline = std::max<uint64_t>(ClockNowMs() + bound, 1);
    switch (Exchange(w.pid, rq, deadline, op == PortOp::Send, &reply)) {
        case Outcome::Gone:
            return FailWith(ERROR_INVALID_WINDOW_HANDLE);
        case Outcome::TimedOut:
            return FailWith(ERROR_TIMEOUT);
        case Outcome::Answered:
            break;
    }
    if (!reply.ok) return FailWith(reply.error ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
    if (result) *result = static_cast<LRESULT>(reply.result);
    return true;
}

}  // namespace plat::ui
