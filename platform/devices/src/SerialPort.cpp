// The virtual serial port: "\\.\COM<n>" opens the terminal end of the
// pseudo-terminal that the emulated device published for the port, and reads and
// writes keep to the port's time-outs on the layer's clock.
#include "SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <sys/eventfd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "machine/Clock.h"
#include "machine/Unicode.h"
#include "plat/Apc.h"
#include "plat/FileObject.h"
#include "plat/Handles.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/sync.h"

namespace plat {
namespace {

// Implements the Win32 communications calls on top of a pseudo-terminal descriptor. OpenSerialPort
// turns a port path into a handle to a SerialPortDevice, and the exported functions look that
// object up and turn its answers into last errors. Reads, writes and event waits go through Start,
// which runs them on the caller's thread for a plain handle and on a worker thread for an
// overlapped one. A single mutex guards the settings, the event mask and the request list; the
// waiting polls run without it, so that cancels and mask changes can get in.
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();
// A wait without end still wakes this often (real milliseconds), so that a
// port whose device went away is noticed.
constexpr int kLongestPollMs = 200;
// How often an event wait looks again at the output queue and the line.
constexpr int kEventPollMs = 20;

// Returns FALSE so that a caller can set the error and leave in one statement.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Turns a deadline on the layer's clock into a poll time-out in real milliseconds. The result is
// capped, so callers must loop and test the deadline themselves.
int PollMs(uint64_t deadline) {
    if (deadline == kForever) return kLongestPollMs;
    uint64_t now = ClockNowMs();
    if (now >= deadline) return 0;
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(ClockToReal(deadline - now));
    // A remainder under one millisecond would truncate to 0 and make the caller spin until the
    // deadline, hence the lower bound of 1.
    return static_cast<int>(std::clamp<int64_t>(real.count(), 1, kLongestPollMs));
}

// A total of 0 means no time-out, as in COMMTIMEOUTS, and maps to kForever.
uint64_t DeadlineAfter(uint64_t ms) { return ms == 0 ? kForever : ClockNowMs() + ms; }

enum class Kind { Read, Write, Event };

// One request on an overlapped handle: carried out on its own thread, which a
// cancel wakes through `wake`.
struct SerialRequest {
    Kind kind = Kind::Read;
    uint8_t* buffer = nullptr;
    DWORD size = 0;
    // Where an event wait stores its answer; null for reads and writes.
    DWORD* mask = nullptr;
    uint64_t maskGeneration = 0;  // of the port's mask when the wait began
    OVERLAPPED* overlapped = nullptr;
    LPOVERLAPPED_COMPLETION_ROUTINE routine = nullptr;  // run on `thread` at its end
    std::thread::id thread;
    // Atomic because the worker tests it between steps without holding the port's lock.
    std::atomic<bool> cancelled{false};
    // Guarded by the port's lock. The worker sets it as it finishes, and whoever waits for the
    // request or reaps it goes by this flag.
    bool ended = false;
    // Must be joined before the request is destroyed, since destroying a joinable std::thread
    // terminates the process.
    std::thread worker;
    // Non-blocking, so draining an empty counter returns at once. If creation failed the value is
    // -1, which poll ignores, and a cancel is then noticed only when a poll times out.
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    SerialRequest() = default;
    ~SerialRequest() {
        if (wake >= 0) close(wake);
    }
    SerialRequest(const SerialRequest&) = delete;
    SerialRequest& operator=(const SerialRequest&) = delete;

    void Cancel() {
        // The flag is set before the wake-up, so a worker that is woken by it finds the flag
        // already true.
        cancelled = true;
        uint64_t one = 1;
        if (wake >= 0 && write(wake, &one, sizeof one) < 0) {
            // A full counter wakes the worker as well.
        }
    }
};

// The settings a new port starts with.
DCB DefaultState() {
    // 9600 baud, 8 data bits, no parity, 1 stop bit. It also serves as the default configuration
    // when the registry holds none.
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = CBR_9600;
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

speed_t SpeedOf(DWORD rate) {
    static const struct {
        DWORD rate;
        speed_t speed;
    } kSpeeds[] = {{110, B110},       {300, B300},      {600, B600},       {1200, B1200},
                   {2400, B2400},     {4800, B4800},    {9600, B9600},     {19200, B19200},
                   {38400, B38400},   {57600, B57600},  {115200, B115200}, {230400, B230400},
                   {460800, B460800}, {921600, B921600}};
    for (const auto& s : kSpeeds)
        if (s.rate == rate) return s.speed;
    // B0 stands for "no matching constant". Given to a terminal as a speed it would mean hang up,
    // so the caller must test for it.
    return B0;
}

class SerialPortDevice final : public IoObject {
public:
    // Takes ownership of the descriptor, which must be non-blocking because the transfer loops
    // rely on EAGAIN. No lock is needed here, as no other thread knows the object yet.
    SerialPortDevice(int fd, DWORD access, bool overlapped)
        : fd_(fd), access_(access), overlapped_(overlapped) {
        ApplyState(state_);
    }
    // Workers hold a bare pointer to this object, so they must all be finished and joined before
    // any member goes away.
    ~SerialPortDevice() override {
        std::vector<std::shared_ptr<SerialRequest>> all;
        {
            std::unique_lock lock(lock_);
            closing_ = true;
            for (auto& r : requests_) r->Cancel();
            // The wait releases the lock, which the workers need in order to mark their requests
            // as ended.
            changed_.wait(lock, [&] {
                return std::all_of(requests_.begin(), requests_.end(),
                                   [](const auto& r) { return r->ended; });
            });
            all.swap(requests_);
        }
        for (auto& r : all)
            if (r->worker.joinable()) r->worker.join();
        // Closed last, because a worker still running would otherwise use a closed or reused
        // descriptor.
        close(fd_);
    }
    SerialPortDevice(const SerialPortDevice&) = delete;
    SerialPortDevice& operator=(const SerialPortDevice&) = delete;

    const char* TypeName() const override { return "SerialPort"; }
    DWORD FileType() const override { return FILE_TYPE_CHAR; }

    void SetTimeouts(const COMMTIMEOUTS& timeouts) {
        // A transfer copies the time-outs when it begins, so a change affects later transfers and
        // not one already running.
        std::lock_guard guard(lock_);
        timeouts_ = timeouts;
    }
    COMMTIMEOUTS Timeouts() {
        std::lock_guard guard(lock_);
        return timeouts_;
    }

    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (done) *done = 0;
        // Any one of these rights is enough; the check comes before the buffer is looked at.
        if (!(access_ & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        if (!buffer && size) return Fail(ERROR_INVALID_USER_BUFFER);
        return Start(Kind::Read, static_cast<uint8_t*>(buffer), size, nullptr, done, overlapped);
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (done) *done = 0;
        if (!(access_ & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        if (!buffer && size) return Fail(ERROR_INVALID_USER_BUFFER);
        return Start(Kind::Write, const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), size,
                     nullptr, done, overlapped);
    }

    // ReadFileEx and WriteFileEx.
    BOOL Transfer(bool read, void* buffer, DWORD size, OVERLAPPED* overlapped,
                  LPOVERLAPPED_COMPLETION_ROUTINE routine) {
        // Completion routines need a handle opened for overlapped use, since the request has to
        // outlive this call.
        if (!overlapped_) return Fail(ERROR_INVALID_FUNCTION);
        if (!overlapped || !routine || (!buffer && size)) return Fail(ERROR_INVALID_PARAMETER);
        const DWORD need = read ? (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)
                                : (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA);
        if (!(access_ & need)) return Fail(ERROR_ACCESS_DENIED);
        return Start(read ? Kind::Read : Kind::Write, static_cast<uint8_t*>(buffer), size, nullptr,
                     nullptr, overlapped, routine);
    }

    BOOL WaitEvent(DWORD* mask, OVERLAPPED* overlapped) {
        if (!mask) return Fail(ERROR_INVALID_PARAMETER);
        {
            std::lock_guard guard(lock_);
            // With an empty mask there is no event that could end the wait, so it is refused up
            // front.
            if (mask_ == 0) return Fail(ERROR_INVALID_PARAMETER);
        }
        return Start(Kind::Event, nullptr, 0, mask, nullptr, overlapped);
    }

    DCB State() {
        std::lock_guard guard(lock_);
        return state_;
    }
    BOOL SetState(const DCB& dcb) {
        // The ByteSize range also protects ApplyState, which uses ByteSize - 5 as an array index.
        if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
            dcb.StopBits > TWOSTOPBITS)
            return Fail(ERROR_INVALID_PARAMETER);
        std::lock_guard guard(lock_);
        // The stored settings change only once the terminal has accepted them, so State keeps
        // returning the previous ones after a failure.
        if (!ApplyState(dcb)) return Fail(ERROR_GEN_FAILURE);
        state_ = dcb;
        // The caller's length field is not checked; the stored copy carries the real size.
        state_.DCBlength = sizeof(DCB);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }

    DWORD Mask() {
        std::lock_guard guard(lock_);
        return mask_;
    }
    void SetMask(DWORD mask) {
        std::lock_guard guard(lock_);
        mask_ = mask;
        // Raised even when the mask stays the same, so each call ends the event waits that began
        // before it.
        ++maskGeneration_;
        for (auto& r : requests_)
            if (r->kind == Kind::Event && !r->ended) {
                // Wakes the waiter without setting its cancelled flag: the wait then ends
                // successfully with event mask 0 rather than as aborted. A wait on a plain handle
                // has no request here and sees the new generation after its next poll.
                uint64_t one = 1;
                if (write(r->wake, &one, sizeof one) < 0) {
                    // Already woken.
                }
            }
    }

    void Purge(DWORD flags) {
        // Aborts come before the flushes, and Cancel returns only when the requests have ended, so
        // none of those aborted is still moving bytes when the queue is emptied. The receive side
        // includes event waits.
        if (flags & PURGE_RXABORT)
            Cancel([](const SerialRequest& r) { return r.kind != Kind::Write; });
        if (flags & PURGE_TXABORT)
            Cancel([](const SerialRequest& r) { return r.kind == Kind::Write; });
        if (flags & PURGE_RXCLEAR) tcflush(fd_, TCIFLUSH);
        if (flags & PURGE_TXCLEAR) tcflush(fd_, TCOFLUSH);
    }

    DWORD InQueue() const {
        int n = 0;
        // A failed ioctl counts as an empty queue.
        return ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? DWORD(n) : 0;
    }
    DWORD OutQueue() const {
        int n = 0;
        return ioctl(fd_, TIOCOUTQ, &n) == 0 && n > 0 ? DWORD(n) : 0;
    }

    BOOL Escape(DWORD function) {
        std::lock_guard guard(lock_);
        switch (function) {
            case SETXOFF:
                // Suspends the terminal's output; SETXON resumes it.
                tcflow(fd_, TCOOFF);
                break;
            case SETXON:
                tcflow(fd_, TCOON);
                break;
            case SETRTS:
            case CLRRTS:
                rts_ = function == SETRTS;
                break;
            case SETDTR:
            case CLRDTR:
                dtr_ = function == SETDTR;
                break;
            case SETBREAK:
            case CLRBREAK:
                break_ = function == SETBREAK;
                break;
            default:
                return Fail(ERROR_INVALID_PARAMETER);
        }
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }

    void SetQueues(DWORD in, DWORD out) {
        // The sizes are only remembered for GetCommProperties; no buffer is resized.
        std::lock_guard guard(lock_);
        inQueue_ = in;
        outQueue_ = out;
    }
    std::pair<DWORD, DWORD> Queues() {
        std::lock_guard guard(lock_);
        return {inQueue_, outQueue_};
    }
    // One byte ahead of what waits: written at once, outside any request.
    BOOL SendNow(char c) {
        for (;;) {
            ssize_t n = write(fd_, &c, 1);
            if (n == 1) {
                std::lock_guard guard(lock_);
                // Arms EV_TXEMPTY, as a normal write does.
                written_ = true;
                break;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                // The terminal's buffer is full: sleep until there is room, then try the same byte
                // again.
                pollfd p{fd_, POLLOUT, 0};
                if (poll(&p, 1, kLongestPollMs) >= 0) continue;
            }
            return Fail(ERROR_GEN_FAILURE);
        }
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }

    // The device's end of the line is open while the terminal has not hung up.
    bool PeerOpen() const {
        // POLLHUP is reported even when no events are asked for, so an empty event set with a zero
        // time-out tests just that.
        pollfd p{fd_, 0, 0};
        return poll(&p, 1, 0) == 0 || !(p.revents & POLLHUP);
    }

    // Cancels the requests that `which` picks and waits until each has ended.
    template <class Pick>
    bool Cancel(Pick which) {
        // Must be called without lock_ held, because the mutex is not recursive.
        std::unique_lock lock(lock_);
        std::vector<std::shared_ptr<SerialRequest>> picked;
        for (auto& r : requests_)
            if (!r->ended && which(*r)) {
                r->Cancel();
                // The extra reference keeps the request alive during the wait, when another
                // thread's Start may reap it from the list.
                picked.push_back(r);
            }
        changed_.wait(lock, [&] {
            return std::all_of(picked.begin(), picked.end(),
                               [](const auto& r) { return r->ended; });
        });
        // False tells the caller that nothing matched.
        return !picked.empty();
    }

private:
    // Under the lock: the settings onto the terminal, kept raw.
    bool ApplyState(const DCB& dcb) {
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return false;
        // Raw mode turns off echo, line editing and byte translation, so binary data passes
        // unchanged.
        cfmakeraw(&t);
        // The old size, parity, stop and flow bits must be cleared first, since the new ones are
        // only OR-ed in.
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        // Data bits 5 to 8 map to indexes 0 to 3, so 8 selects CS8. CREAD enables the receiver,
        // and CLOCAL ignores the modem control lines.
        t.c_cflag |= kSizes[dcb.ByteSize - 5] | CREAD | CLOCAL;
        switch (dcb.Parity) {
            case ODDPARITY:
                t.c_cflag |= PARENB | PARODD;
                break;
            case EVENPARITY:
                t.c_cflag |= PARENB;
                break;
            case MARKPARITY:
                // CMSPAR makes the parity bit constant: 1 together with PARODD for mark, 0 without
                // it for space.
                t.c_cflag |= PARENB | PARODD | CMSPAR;
                break;
            case SPACEPARITY:
                t.c_cflag |= PARENB | CMSPAR;
                break;
            default:
                break;
        }
        // Termios has no setting for 1.5 stop bits, so that choice is treated as 2.
        if (dcb.StopBits != ONESTOPBIT) t.c_cflag |= CSTOPB;
        if (dcb.fOutxCtsFlow) t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF);
        // IXON obeys XOFF and XON received from the other end; IXOFF below sends them to hold the
        // other end back.
        if (dcb.fOutX) t.c_iflag |= IXON;
        if (dcb.fInX) t.c_iflag |= IXOFF;
        t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
        t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
        // A rate the terminal has no constant for is kept in the settings alone.
        if (speed_t speed = SpeedOf(dcb.BaudRate); speed != B0) cfsetspeed(&t, speed);
        // TCSANOW applies the settings at once, without waiting for pending output to drain.
        return tcsetattr(fd_, TCSANOW, &t) == 0;
    }

    BOOL Start(Kind kind, uint8_t* buffer, DWORD size, DWORD* mask, DWORD* done,
               OVERLAPPED* overlapped, LPOVERLAPPED_COMPLETION_ROUTINE routine = nullptr) {
        // On a plain handle the work is done before returning. There is no request object, so
        // Cancel cannot reach it.
        if (!overlapped_) {
            DWORD bytes = 0;
            DWORD error = Run(kind, buffer, size, mask, nullptr, &bytes);
            // The count is stored even on an error, so bytes moved before a failure are still
            // reported.
            if (done) *done = bytes;
            if (overlapped) {
                overlapped->Internal = error;
                overlapped->InternalHigh = bytes;
            }
            if (error) return Fail(error);
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        if (!overlapped) return Fail(ERROR_INVALID_PARAMETER);
        // Shared by the list and the worker, so neither can free it under the other.
        auto r = std::make_shared<SerialRequest>();
        r->kind = kind;
        r->buffer = buffer;
        r->size = size;
        r->mask = mask;
        r->overlapped = overlapped;
        r->routine = routine;
        r->thread = std::this_thread::get_id();
        // Held until the thread has been stored in the request. The worker needs the same lock to
        // finish, so it cannot be seen as ended before its thread can be joined.
        std::lock_guard guard(lock_);
        if (closing_) return Fail(ERROR_OPERATION_ABORTED);
        Reap();
        // Taken here and not in the worker: a SetMask that comes before the thread gets going must
        // still end this wait.
        r->maskGeneration = maskGeneration_;
        // The pending status has to be in place before the worker starts, or it could overwrite
        // the final result.
        std::atomic_ref<ULONG_PTR>(overlapped->Internal).store(STATUS_PENDING);
        overlapped->InternalHigh = 0;
        // Reset so that a signal left from an earlier request does not pass for this one's
        // completion. With a routine the event is left alone.
        if (overlapped->hEvent && !routine) ResetEvent(overlapped->hEvent);
        requests_.push_back(r);
        r->worker = std::thread([this, r] {
            DWORD bytes = 0;
            DWORD error = Run(r->kind, r->buffer, r->size, r->mask, r.get(), &bytes);
            std::lock_guard end(lock_);
            r->ended = true;
            if (r->routine) {
                // hEvent is the caller's: the end is the routine's to tell.
                OVERLAPPED* ov = r->overlapped;
                // The byte count goes in before the status, so whoever sees the request as
                // finished also finds its count.
                ov->InternalHigh = bytes;
                {
                    // The status changes under the lock shared with waiters, so one that checks it
                    // under that lock cannot miss the notification.
                    std::lock_guard signal(OverlappedEndLock());
                    std::atomic_ref<ULONG_PTR>(ov->Internal).store(error);
                }
                OverlappedEndSignal().notify_all();
                // The callback goes to the thread that issued the request. It captures plain
                // values instead of the request, which may be reaped before the callback runs.
                QueueCompletion(r->thread, [routine = r->routine, error, bytes, ov] {
                    routine(error, bytes, ov);
                });
            } else {
                EndOverlapped(r->overlapped, error, bytes);
            }
            // Wakes Cancel and the destructor, which wait for requests to end.
            changed_.notify_all();
        });
        // With a routine, TRUE means the request was accepted. Without one the answer is FALSE
        // with ERROR_IO_PENDING, however quickly the worker finishes.
        return routine ? TRUE : Fail(ERROR_IO_PENDING);
    }

    // Under the lock: forgets the requests that have ended.
    void Reap() {
        for (auto it = requests_.begin(); it != requests_.end();) {
            if (!(*it)->ended) {
                ++it;
                continue;
            }
            // Joining under the lock cannot deadlock: the worker sets ended while holding this
            // lock, so by now it has released it and has only to exit.
            if ((*it)->worker.joinable()) (*it)->worker.join();
            it = requests_.erase(it);
        }
    }

    DWORD Run(Kind kind, uint8_t* buffer, DWORD size, DWORD* mask, SerialRequest* r, DWORD* bytes) {
        switch (kind) {
            case Kind::Read:
                return Receive(buffer, size, r, bytes);
            case Kind::Write:
                return Send(buffer, size, r, bytes);
            case Kind::Event:
                return AwaitEvent(mask, r);
        }
        return ERROR_INVALID_FUNCTION;
    }

    // Waits for events on the terminal, or for the request's wake-up; false on a
    // failed poll.
    bool WaitFor(short events, SerialRequest* r, int ms) {
        pollfd p[2] = {{fd_, events, 0}, {r ? r->wake : -1, POLLIN, 0}};
        int n = poll(p, r ? 2 : 1, ms);
        // An interrupted poll counts as a normal wake-up; the caller's loop checks its conditions
        // again.
        if (n < 0 && errno != EINTR) return false;
        if (n > 0 && r && (p[1].revents & POLLIN)) {
            // Reading resets the counter; left set, it would make later polls return at once.
            uint64_t count;
            if (read(r->wake, &count, sizeof count) < 0) {
                // Nothing to drain.
            }
        }
        return true;
    }

    static bool Cancelled(const SerialRequest* r) { return r && r->cancelled; }

    DWORD Receive(uint8_t* to, DWORD size, SerialRequest* r, DWORD* got) {
        // One snapshot governs the whole read, whatever SetTimeouts does meanwhile.
        const COMMTIMEOUTS t = Timeouts();
        // This combination returns what is already buffered, possibly nothing, without waiting.
        const bool atOnce = t.ReadIntervalTimeout == MAXDWORD &&
                            t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
        // This combination waits up to the constant for data and returns with whatever the first
        // successful read delivers, which may be more than one byte.
        const bool firstByte =
            t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
            t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
        const bool interval = t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD;
        // Computed in 64 bits so the product cannot overflow. Multiplier 10 and constant 100 for
        // 50 bytes give 600 ms.
        uint64_t total =
            firstByte ? t.ReadTotalTimeoutConstant
                      : uint64_t(t.ReadTotalTimeoutMultiplier) * size + t.ReadTotalTimeoutConstant;
        // In the immediate case the deadline is already reached, so the first read that finds
        // nothing ends the loop.
        const uint64_t deadline = atOnce ? ClockNowMs() : DeadlineAfter(total);
        *got = 0;
        uint64_t lastByte = 0;
        while (*got < size) {
            // Bytes received before a cancel stay counted in the result.
            if (Cancelled(r)) return ERROR_OPERATION_ABORTED;
            // Reading comes before the time check, so data that is already there is delivered even
            // when the deadline has passed.
            ssize_t n = read(fd_, to + *got, size - *got);
            if (n > 0) {
                *got += static_cast<DWORD>(n);
                lastByte = ClockNowMs();
                if (firstByte) break;
                continue;
            }
            // End of file, or an error other than "nothing yet" or an interruption, fails the
            // read.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) return ERROR_GEN_FAILURE;
            if (errno == EINTR) continue;
            uint64_t until = deadline;
            // The gap between bytes counts only after the first one. With an interval of 20 and no
            // total, the read waits without end for the first byte, then stops once 20 ms pass
            // without another.
            if (interval && *got > 0) until = std::min(until, lastByte + t.ReadIntervalTimeout);
            // A time-out is a success with fewer bytes than asked for, possibly zero.
            if (until != kForever && ClockNowMs() >= until) break;
            if (!WaitFor(POLLIN, r, PollMs(until))) return ERROR_GEN_FAILURE;
        }
        return ERROR_SUCCESS;
    }

    // Writes until all bytes are accepted, the total time-out passes or the request is cancelled.
    // As in Receive, a time-out returns success and the count shows how far it got.
    DWORD Send(const uint8_t* from, DWORD size, SerialRequest* r, DWORD* sent) {
        const COMMTIMEOUTS t = Timeouts();
        const uint64_t deadline = DeadlineAfter(uint64_t(t.WriteTotalTimeoutMultiplier) * size +
                                                t.WriteTotalTimeoutConstant);
        *sent = 0;
        while (*sent < size) {
            if (Cancelled(r)) return ERROR_OPERATION_ABORTED;
            ssize_t n = write(fd_, from + *sent, size - *sent);
            if (n > 0) {
                *sent += static_cast<DWORD>(n);
                std::lock_guard guard(lock_);
                // Set per accepted chunk, so an event wait can later report that the output has
                // drained.
                written_ = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || errno != EAGAIN) return ERROR_GEN_FAILURE;
            if (deadline != kForever && ClockNowMs() >= deadline) break;
            if (!WaitFor(POLLOUT, r, PollMs(deadline))) return ERROR_GEN_FAILURE;
        }
        return ERROR_SUCCESS;
    }

    // Until an event of the mask holds, the mask changes (answer 0) or the request
    // is cancelled.
    DWORD AwaitEvent(DWORD* which, SerialRequest* r) {
        uint64_t generation;
        {
            std::lock_guard guard(lock_);
            // An overlapped wait uses the generation recorded when it was issued; a plain one
            // starts from the current value.
            generation = r ? r->maskGeneration : maskGeneration_;
        }
        for (;;) {
            DWORD mask;
            {
                std::lock_guard guard(lock_);
                // Tested before the events, so a mask change wins over an event that holds at the
                // same time.
                if (maskGeneration_ != generation) {
                    *which = 0;
                    return ERROR_SUCCESS;
                }
                mask = mask_;
                if ((mask & EV_TXEMPTY) && written_ && OutQueue() == 0) {
                    // Clearing the flag reports each drain once; the event does not return until
                    // something more is written.
                    written_ = false;
                    *which = EV_TXEMPTY;
                    return ERROR_SUCCESS;
                }
            }
            // Depends on the queue and not on new arrivals, so it holds again at the next wait
            // while bytes remain unread.
            if ((mask & EV_RXCHAR) && InQueue() > 0) {
                *which = EV_RXCHAR;
                return ERROR_SUCCESS;
            }
            if (Cancelled(r)) return ERROR_OPERATION_ABORTED;
            // Sent bytes and a hung-up line are looked at again after a short while.
            const bool reading = (mask & EV_RXCHAR) && PeerOpen();
            // Poll cannot signal that the output queue has emptied, so the short time-out bounds
            // how late that is noticed.
            if (!WaitFor(reading ? POLLIN : 0, r, kEventPollMs)) return ERROR_GEN_FAILURE;
        }
    }

    // Owned by this object and closed by its destructor.
    const int fd_;
    const DWORD access_;
    const bool overlapped_;
    // Guards the changeable fields below; fd_, access_ and overlapped_ are fixed at construction
    // and read without it.
    std::mutex lock_;
    std::condition_variable changed_;
    COMMTIMEOUTS timeouts_{};
    DCB state_ = DefaultState();
    DWORD mask_ = 0;
    // Counts SetMask calls, so a wait can tell that the mask was set again even to the same value.
    uint64_t maskGeneration_ = 0;
    // True when bytes were sent since EV_TXEMPTY was last reported.
    bool written_ = false;
    bool rts_ = true;
    bool dtr_ = true;
    bool break_ = false;
    // Set by the destructor; Start refuses new requests from then on.
    bool closing_ = false;
    DWORD inQueue_ = 4096;
    DWORD outQueue_ = 4096;
    // Ended requests stay listed until the next overlapped Start, or the destructor, joins their
    // threads.
    std::vector<std::shared_ptr<SerialRequest>> requests_;
};

// The port number of "\\.\COM<n>" (any case), or 0.
int PortNumberOf(std::u16string_view path) {
    std::string text = Utf16ToUtf8(path);
    // The prefix "\\.\COM" is 7 characters and 1 to 3 digits follow, giving 8 to 10.
    if (text.size() < 8 || text.size() > 10 || text.compare(0, 4, "\\\\.\\") != 0) return 0;
    for (size_t i = 4; i < 7; ++i)
        if (toupper(static_cast<unsigned char>(text[i])) != "COM"[i - 4]) return 0;
    int number = 0;
    for (size_t i = 7; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        number = number * 10 + (text[i] - '0');
    }
    // "\\.\com12" gives 12, while "\\.\COM256" gives 0. Zero is no valid port, so it can stand for
    // "not a port path".
    return number >= 1 && number <= 255 ? number : 0;
}

}  // namespace

// Has three outcomes: null when the path is not a port of this layer, INVALID_HANDLE_VALUE with
// the last error set when the port is published but its terminal cannot be used, and otherwise a
// new handle.
HANDLE OpenSerialPort(std::u16string_view path, DWORD access, DWORD flags) {
    int port = PortNumberOf(path);
    if (port == 0) return nullptr;
    std::ifstream published(SerialPortPeerPath(port));
    std::string terminal;
    if (!published || !std::getline(published, terminal) || terminal.empty())
        return nullptr;  // no device behind the port: not this layer's port
    // O_NONBLOCK makes reads and writes return EAGAIN, on which the time-out loops depend.
    // O_NOCTTY keeps the port from becoming the process's controlling terminal.
    int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw{};
    // Reading the attributes only proves that the terminal answers; the values are not used.
    if (fd < 0 || !isatty(fd) || tcgetattr(fd, &raw) != 0) {
        if (fd >= 0) close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return InsertHandle(
        std::make_shared<SerialPortDevice>(fd, access, (flags & FILE_FLAG_OVERLAPPED) != 0));
}

bool CancelSerialPortIo(const std::shared_ptr<KernelObject>& object, const OVERLAPPED* overlapped,
                        bool everyone, bool* found) {
    auto port = std::dynamic_pointer_cast<SerialPortDevice>(object);
    // False means the handle is not a serial port and found is left untouched.
    if (!port) return false;
    const auto mine = std::this_thread::get_id();
    *found = port->Cancel([&](const SerialRequest& r) {
        // A given OVERLAPPED picks the requests made with it, whatever their thread. Otherwise the
        // caller's own requests are picked, or those of all threads when everyone is set.
        if (overlapped) return r.overlapped == overlapped;
        return everyone || r.thread == mine;
    });
    return true;
}

}  // namespace plat

BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    // The reference keeps the device alive for the length of the call, even if another thread
    // closes the handle meanwhile.
    auto port = plat::ReferenceHandleAs<plat::SerialPortDevice>(hFile);
    if (!port) return plat::Fail(ERROR_INVALID_HANDLE);
    if (!lpCommTimeouts) return plat::Fail(ERROR_INVALID_PARAMETER);
    port->SetTimeouts(*lpCommTimeouts);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    auto port = plat::ReferenceHandleAs<plat::SerialPortDevice>(hFile);
    if (!port) return plat::Fail(ERROR_INVALID_HANDLE);
    if (!lpCommTimeouts) return plat::Fail(ERROR_INVALID_PARAMETER);
    *lpCommTimeouts = port->Timeouts();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace {

// Sets the last error on a bad handle, so callers only need to return FALSE.
std::shared_ptr<plat::SerialPortDevice> PortOf(HANDLE handle) {
    auto port = plat::ReferenceHandleAs<plat::SerialPortDevice>(handle);
    if (!port) SetLastError(ERROR_INVALID_HANDLE);
    return port;
}

BOOL Succeed() {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    if (!lpDCB) return plat::Fail(ERROR_INVALID_PARAMETER);
    *lpDCB = port->State();
    return Succeed();
}

BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    if (!lpDCB) return plat::Fail(ERROR_INVALID_PARAMETER);
    return port->SetState(*lpDCB);
}

BOOL WINAPI SetCommMask(HANDLE hFile, DWORD dwEvtMask) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    // Event waits still in progress end with an empty event mask.
    port->SetMask(dwEvtMask);
    return Succeed();
}

BOOL WINAPI GetCommMask(HANDLE hFile, LPDWORD lpEvtMask) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    if (!lpEvtMask) return plat::Fail(ERROR_INVALID_PARAMETER);
    *lpEvtMask = port->Mask();
    return Succeed();
}

BOOL WINAPI WaitCommEvent(HANDLE hFile, LPDWORD lpEvtMask, LPOVERLAPPED lpOverlapped) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    // On an overlapped handle the worker writes the mask later, so lpEvtMask must stay valid until
    // the request completes.
    return port->WaitEvent(lpEvtMask, lpOverlapped);
}

BOOL WINAPI PurgeComm(HANDLE hFile, DWORD dwFlags) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    // Unknown flags are refused before any part of the purge is done.
    if (dwFlags & ~DWORD(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return plat::Fail(ERROR_INVALID_PARAMETER);
    port->Purge(dwFlags);
    return Succeed();
}

BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    // No line errors are tracked, so the error mask is reported as clear.
    if (lpErrors) *lpErrors = 0;
    if (lpStat) {
        *lpStat = COMSTAT{};
        // Both counts are asked of the terminal at this moment and may change right after.
        lpStat->cbInQue = port->InQueue();
        lpStat->cbOutQue = port->OutQueue();
    }
    return Succeed();
}

BOOL WINAPI EscapeCommFunction(HANDLE hFile, DWORD dwFunc) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    return port->Escape(dwFunc);
}

BOOL WINAPI GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    if (!lpModemStat) return plat::Fail(ERROR_INVALID_PARAMETER);
    *lpModemStat = port->PeerOpen() ? MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON : 0;
    return Succeed();
}

BOOL WINAPI SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    if (dwInQueue == 0 || dwOutQueue == 0) return plat::Fail(ERROR_INVALID_PARAMETER);
    port->SetQueues(dwInQueue, dwOutQueue);
    return Succeed();
}

BOOL WINAPI GetCommProperties(HANDLE hFile, LPCOMMPROP lpCommProp) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    if (!lpCommProp) return plat::Fail(ERROR_INVALID_PARAMETER);
    // Built in a local structure, so the fields not set below reach the caller as zero.
    COMMPROP p{};
    p.wPacketLength = sizeof(COMMPROP);
    p.wPacketVersion = 2;
    p.dwServiceMask = SP_SERIALCOMM;
    p.dwMaxBaud = BAUD_USER;
    p.dwProvSubType = PST_RS232;
    p.dwProvCapabilities = PCF_DTRDSR | PCF_RTSCTS | PCF_RLSD | PCF_XONXOFF | PCF_SETXCHAR |
                           PCF_TOTALTIMEOUTS | PCF_INTTIMEOUTS;
    p.dwSettableParams = SP_PARITY | SP_BAUD | SP_DATABITS | SP_STOPBITS | SP_HANDSHAKING;
    p.dwSettableBaud = BAUD_USER;
    p.wSettableData = 0x000F;        // 5, 6, 7 and 8 data bits
    p.wSettableStopParity = 0x1F07;  // 1, 1.5 and 2 stop bits; every parity
    // Both sizes are read under one lock, so they belong to the same SetupComm call.
    std::tie(p.dwCurrentRxQueue, p.dwCurrentTxQueue) = port->Queues();
    *lpCommProp = p;
    return Succeed();
}

BOOL WINAPI TransmitCommChar(HANDLE hFile, char cChar) {
    auto port = PortOf(hFile);
    if (!port) return FALSE;
    // Bypasses Start, so it needs no OVERLAPPED even on an overlapped handle and completes before
    // returning.
    return port->SendNow(cChar);
}

BOOL WINAPI SetCommBreak(HANDLE hFile) { return EscapeCommFunction(hFile, SETBREAK); }

BOOL WINAPI ClearCommBreak(HANDLE hFile) { return EscapeCommFunction(hFile, CLRBREAK); }

namespace {

COMMCONFIG ConfigOf(const DCB& dcb) {
    COMMCONFIG config{};
    config.dwSize = sizeof(COMMCONFIG);
    config.wVersion = 1;
    config.dcb = dcb;
    config.dwProviderSubType = PST_RS232;
    return config;
}

// "COM1" to "COM255" (any case): the number, or 0.
int DefaultPortNumber(std::u16string_view name) {
    // "COM" plus 1 to 3 digits; unlike PortNumberOf, the device prefix is not accepted.
    if (name.size() < 4 || name.size() > 6) return 0;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
    int number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9') return 0;
        number = number * 10 + (name[i] - u'0');
    }
    return number >= 1 && number <= 255 ? number : 0;
}

// Holds one binary value per port, named as the caller spelled the port and containing a whole
// DCB.
constexpr const char16_t* kDefaultsKey = u"SYSTEM\\CurrentControlSet\\Services\\Serial\\Defaults";

BOOL GetDefaultConfig(std::u16string_view name, LPCOMMCONFIG config, LPDWORD size) {
    if (!size || DefaultPortNumber(name) == 0) return plat::Fail(ERROR_INVALID_PARAMETER);
    // A null or short buffer is the way to ask for the size: it is stored and the call fails with
    // ERROR_INSUFFICIENT_BUFFER.
    if (!config || *size < sizeof(COMMCONFIG)) {
        *size = sizeof(COMMCONFIG);
        return plat::Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    *size = sizeof(COMMCONFIG);
    // Stands when the key or value is missing or the stored data is refused below.
    DCB dcb = plat::DefaultState();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDefaultsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DCB stored{};
        DWORD type = 0, bytes = sizeof stored;
        // A view need not end in a null, which the registry call requires, so the name is copied.
        const std::u16string value(name);
        // The value is accepted only as binary data of exactly one DCB; another type or size
        // leaves the defaults in place.
        if (RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&stored),
                             &bytes) == ERROR_SUCCESS &&
            type == REG_BINARY && bytes == sizeof stored)
            dcb = stored;
        RegCloseKey(key);
    }
    *config = ConfigOf(dcb);
    return Succeed();
}

BOOL SetDefaultConfig(std::u16string_view name, LPCOMMCONFIG config, DWORD size) {
    if (DefaultPortNumber(name) == 0 || !config || size < sizeof(COMMCONFIG))
        return plat::Fail(ERROR_INVALID_PARAMETER);
    const DCB& dcb = config->dcb;
    // The same limits as SetState, so settings it would refuse are not stored as defaults.
    if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
        dcb.StopBits > TWOSTOPBITS)
        return plat::Fail(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    // Creates the key on first use and opens it afterwards.
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDefaultsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return plat::Fail(DWORD(rc));
    DCB stored = dcb;
    stored.DCBlength = sizeof(DCB);
    const std::u16string value(name);
    rc = RegSetValueExW(key, value.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored),
                        sizeof stored);
    RegCloseKey(key);
    // Registry calls return their error instead of setting the last error, so it is passed on
    // here.
    if (rc != ERROR_SUCCESS) return plat::Fail(DWORD(rc));
    return Succeed();
}

// A null name becomes an empty one, which DefaultPortNumber rejects by its length, so it ends as
// ERROR_INVALID_PARAMETER.
std::u16string Widened(LPCSTR name) { return name ? plat::Utf8ToUtf16(name) : std::u16string(); }

std::u16string_view Viewed(LPCWSTR name) {
    return name ? std::u16string_view(name) : std::u16string_view();
}

}  // namespace

BOOL WINAPI GetCommConfig(HANDLE hCommDev, LPCOMMCONFIG lpCC, LPDWORD lpdwSize) {
    auto port = PortOf(hCommDev);
    if (!port) return FALSE;
    if (!lpdwSize) return plat::Fail(ERROR_INVALID_PARAMETER);
    // Follows the same size query as GetDefaultConfig, but answers with the open port's current
    // settings.
    if (!lpCC || *lpdwSize < sizeof(COMMCONFIG)) {
        *lpdwSize = sizeof(COMMCONFIG);
        return plat::Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    *lpdwSize = sizeof(COMMCONFIG);
    *lpCC = ConfigOf(port->State());
    return Succeed();
}

BOOL WINAPI SetCommConfig(HANDLE hCommDev, LPCOMMCONFIG lpCC, DWORD dwSize) {
    auto port = PortOf(hCommDev);
    if (!port) return FALSE;
    if (!lpCC || dwSize < sizeof(COMMCONFIG)) return plat::Fail(ERROR_INVALID_PARAMETER);
    // Only the DCB inside the structure is applied; its other fields are ignored.
    return port->SetState(lpCC->dcb);
}

BOOL WINAPI GetDefaultCommConfigA(LPCSTR lpszName, LPCOMMCONFIG lpCC, LPDWORD lpdwSize) {
    // The widened temporary lives until the call has returned, so the view passed on stays valid.
    return GetDefaultConfig(Widened(lpszName), lpCC, lpdwSize);
}

BOOL WINAPI GetDefaultCommConfigW(LPCWSTR lpszName, LPCOMMCONFIG lpCC, LPDWORD lpdwSize) {
    return GetDefaultConfig(Viewed(lpszName), lpCC, lpdwSize);
}

BOOL WINAPI SetDefaultCommConfigA(LPCSTR lpszName, LPCOMMCONFIG lpCC, DWORD dwSize) {
    return SetDefaultConfig(Widened(lpszName), lpCC, dwSize);
}

BOOL WINAPI SetDefaultCommConfigW(LPCWSTR lpszName, LPCOMMCONFIG lpCC, DWORD dwSize) {
    return SetDefaultConfig(Viewed(lpszName), lpCC, dwSize);
}

BOOL WINAPI ReadFileEx(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                       LPOVERLAPPED lpOverlapped,
                       LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    auto port = plat::ReferenceHandleAs<plat::SerialPortDevice>(hFile);
    // A valid handle to some other kind of object gives ERROR_INVALID_FUNCTION, and one that
    // refers to nothing gives ERROR_INVALID_HANDLE.
    if (!port)
        return plat::Fail(plat::ReferenceHandle(hFile) ? ERROR_INVALID_FUNCTION
                                                       : ERROR_INVALID_HANDLE);
    return port->Transfer(true, lpBuffer, nNumberOfBytesToRead, lpOverlapped, lpCompletionRoutine);
}

BOOL WINAPI WriteFileEx(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                        LPOVERLAPPED lpOverlapped,
                        LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    auto port = plat::ReferenceHandleAs<plat::SerialPortDevice>(hFile);
    if (!port)
        return plat::Fail(plat::ReferenceHandle(hFile) ? ERROR_INVALID_FUNCTION
                                                       : ERROR_INVALID_HANDLE);
    // The const is cast away only because reads and writes share one path; Send does not modify
    // the buffer.
    return port->Transfer(false, const_cast<void*>(lpBuffer), nNumberOfBytesToWrite, lpOverlapped,
                          lpCompletionRoutine);
}
