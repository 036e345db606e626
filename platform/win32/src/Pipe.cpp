// Anonymous pipes over host pipes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "plat/Errno.h"
#include "plat/FileObject.h"
#include "plat/Handles.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/pipe.h"

namespace {

// One end of a pipe. The descriptor is close-on-exec: a child takes it only as a
// standard handle, so a pipe's end reaches no program that was not given it.
class PipeEnd final : public plat::IoObject {
public:
    // Takes over the descriptor, which the destructor closes. Copying is deleted because a second
    // owner would close the same number again, perhaps after the system had given it to another
    // file.
    PipeEnd(int fd, bool readEnd) : fd_(fd), readEnd_(readEnd) {}
    ~PipeEnd() override { ::close(fd_); }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    const char* TypeName() const override { return "Pipe"; }
    DWORD FileType() const override { return FILE_TYPE_PIPE; }
    int Descriptor() const override { return fd_; }

    // Passes on what one successful read() yields, so a short count is a success: with 10 bytes
    // waiting and a size of 4096, done becomes 10. It blocks while the pipe is empty and a writer
    // remains.
    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
        if (done) *done = 0;
        if (!readEnd_) return plat::FailWith(ERROR_ACCESS_DENIED);
        // Has to come before read(), whose answer of 0 is taken below as the end of the pipe.
        if (size == 0) return TRUE;
        if (!buffer) return plat::FailWith(ERROR_NOACCESS);
        for (;;) {
            ssize_t n = ::read(fd_, buffer, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return plat::FailWithErrno();
            // For a size above zero, 0 means that no write end is open any more and the buffered
            // bytes are used up.
            if (n == 0) return plat::FailWith(ERROR_BROKEN_PIPE);
            if (done) *done = static_cast<DWORD>(n);
            return TRUE;
        }
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
        if (done) *done = 0;
        if (readEnd_) return plat::FailWith(ERROR_ACCESS_DENIED);
        if (size && !buffer) return plat::FailWith(ERROR_NOACCESS);
        // A pipe without a reader answers EPIPE and raises SIGPIPE, which would end
        // the process: the signal is held back on this thread and taken away again.
        sigset_t pipeSignal, previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        const auto* from = static_cast<const char*>(buffer);
        DWORD total = 0;
        int error = 0;
        // One write() may accept only part of the data. If 65536 of 100000 bytes go first, the
        // next call starts at from + 65536 with 34464 left.
        while (total < size) {
            ssize_t n = ::write(fd_, from + total, size - total);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Kept at once, since the signal calls below can change errno before it is turned
                // into a Windows error.
                error = errno;
                break;
            }
            total += static_cast<DWORD>(n);
        }
        // The pending SIGPIPE must be taken before the old mask returns, or it would be delivered
        // at that moment. The zero timeout keeps this from waiting if no signal is pending.
        if (error == EPIPE) {
            timespec now{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // Set on failure too, so the caller learns how many bytes went in before the error.
        if (done) *done = total;
        if (error == EPIPE) return plat::FailWith(ERROR_NO_DATA);
        if (error) return plat::FailWith(plat::ErrnoToWin32(error));
        return TRUE;
    }

private:
    int fd_;
    bool readEnd_;
};

}  // namespace

BOOL WINAPI CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe,
                       LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD) {
    if (!hReadPipe || !hWritePipe) return plat::FailWith(ERROR_INVALID_PARAMETER);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return plat::FailWithErrno();
    HANDLE read = plat::InsertHandle(std::make_shared<PipeEnd>(fds[0], true));
    HANDLE write = plat::InsertHandle(std::make_shared<PipeEnd>(fds[1], false));
    // Without attributes neither handle is inheritable. The choice is recorded on the handles; the
    // descriptors stay close-on-exec either way.
    bool inherit = lpPipeAttributes && lpPipeAttributes->bInheritHandle;
    plat::SetHandleInherit(read, inherit);
    plat::SetHandleInherit(write, inherit);
    *hReadPipe = read;
    *hWritePipe = write;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
