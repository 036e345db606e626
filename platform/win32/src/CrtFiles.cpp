// The run-time's _access, rename and fopen over the layer's files: names go
// through CreateFile and friends, so the path mapping, read-only files and the
// sharing rules hold for them as for every other open of the machine.
#include "win32/crt_files.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Ansi.h"
#include "plat/FileObject.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace {

// _access's mode bits.
constexpr int kWrite = 2;
constexpr int kRead = 4;

// The run-time's errno for a Win32 error of a file call.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
            return ENOMEM;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        default:
            return EINVAL;
    }
}

template <class T>
T FailErrno(int err, T result) {
    errno = err;
    return result;
}

std::u16string Wide(const char* text) { return plat::AnsiToWide(text); }
std::u16string Wide(const WCHAR* text) { return std::u16string(text); }

int AccessAt(const std::u16string& path, int mode) {
    if (mode & ~(kWrite | kRead)) return FailErrno(EINVAL, -1);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailErrno(ErrnoOf(GetLastError()), -1);
    if ((mode & kWrite) && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return FailErrno(EACCES, -1);
    }
    return 0;
}

int RenameAt(const std::u16string& from, const std::u16string& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED)) {
        return FailErrno(ErrnoOf(GetLastError()), -1);
    }
    return 0;
}

// ---- streams ---------------------------------------------------------------------------

struct OpenMode {
    DWORD access = 0;
    DWORD disposition = 0;
    bool append = false;
    bool text = true;
    bool readable = false;
    bool writable = false;
};

// Parses a run-time mode; false for one the run-time refuses (or we do not keep).
template <class Char>
bool ParseMode(const Char* mode, OpenMode& out) {
    if (!mode) return false;
    switch (*mode) {
        case Char('r'):
            out.readable = true;
            out.disposition = OPEN_EXISTING;
            break;
        case Char('w'):
            out.writable = true;
            out.disposition = CREATE_ALWAYS;
            break;
        case Char('a'):
            out.writable = out.append = true;
            out.disposition = OPEN_ALWAYS;
            break;
        default:
            return false;
    }
    bool plus = false, kind = false;
    for (const Char* p = mode + 1; *p; ++p) {
        switch (*p) {
            case Char('+'):
                if (plus) return false;
                plus = out.readable = out.writable = true;
                break;
            case Char('t'):
            case Char('b'):
                if (kind) return false;
                kind = true;
                out.text = *p == Char('t');
                break;
            case Char('c'):
            case Char('n'):
            case Char('N'):
            case Char('S'):
            case Char('R'):
            case Char('T'):
            case Char(' '):
                break;
            default:
                return false;
        }
    }
    if (out.readable) out.access |= GENERIC_READ;
    // Appending asks for append access alone, so every write lands at the end.
    if (out.writable) out.access |= out.append ? FILE_APPEND_DATA : GENERIC_WRITE;
    return true;
}

class CrtStream;

// The open streams, as the run-time keeps its table of them. The C library's own
// FILE records live in memory a leak checker does not read, so a stream still
// open (a log a library keeps until it is unloaded) would look lost from there.
constinit std::mutex g_openStreamsLock;
CrtStream* g_firstOpenStream = nullptr;

// The stream's device: the layer's handle (which keeps the sharing claims while the
// stream is open) and the text-mode translation.
class CrtStream {
public:
    CrtStream(HANDLE handle, int fd, bool text, bool append)
        : handle_(handle), fd_(fd), text_(text), append_(append) {
        std::lock_guard<std::mutex> guard(g_openStreamsLock);
        next_ = g_firstOpenStream;
        if (next_) next_->previous_ = this;
        g_firstOpenStream = this;
    }
    ~CrtStream() {
        {
            std::lock_guard<std::mutex> guard(g_openStreamsLock);
            (previous_ ? previous_->next_ : g_firstOpenStream) = next_;
            if (next_) next_->previous_ = previous_;
        }
        CloseHandle(handle_);
    }
    CrtStream(const CrtStream&) = delete;
    CrtStream& operator=(const CrtStream&) = delete;

    ssize_t Read(char* buffer, size_t size) {
        if (!text_) return ReadRaw(buffer, size);
        if (endOfText_ || size == 0) return 0;
        ssize_t got = ReadRaw(buffer, size);
        if (got <= 0) return got;
        size_t out = 0;
        for (ssize_t i = 0; i < got; ++i) {
            char c = buffer[i];
            if (c == '\x1A') {
                // The text ends here; the bytes after it are never given.
                endOfText_ = true;
                break;
            }
            if (c == '\r') {
                if (i + 1 < got) {
                    if (buffer[i + 1] == '\n') {
                        ++i;
                        c = '\n';
                    }
                } else {
                    // A CR at the end of the chunk: look at the next byte, and put
                    // it back unless it completes the pair.
                    char next = 0;
                    ssize_t more = ReadRaw(&next, 1);
                    if (more == 1) {
                        if (next == '\n') {
                            c = '\n';
                        } else {
                            ::lseek(fd_, -1, SEEK_CUR);
                        }
                    }
                }
            }
            buffer[out++] = c;
        }
        textPos_ += static_cast<off64_t>(out);
        return static_cast<ssize_t>(out);
    }

    ssize_t Write(const char* buffer, size_t size) {
        if (!text_) return WriteAll(buffer, size) ? static_cast<ssize_t>(size) : 0;
        std::string translated;
        translated.reserve(size + size / 8 + 1);
        for (size_t i = 0; i < size; ++i) {
            if (buffer[i] == '\n') translated += '\r';
            translated += buffer[i];
        }
        if (!WriteAll(translated.data(), translated.size())) return 0;
        // Appending lands wherever the end is now.
        if (append_) {
            textKnown_ = false;
        } else {
            textPos_ += static_cast<off64_t>(size);
        }
        return static_cast<ssize_t>(size);
    }

    // Binary positions are the file's bytes. Text positions count the text as it
    // reads (a CR LF pair is one position), so the stream's own count of what it
    // read and wrote, ftell and fseek all agree; finding the bytes of a text
    // position takes a pass over the file up to it.
    int Seek(off64_t* position, int whence) {
        if (!text_) {
            off64_t at = ::lseek64(fd_, *position, whence);
            if (at < 0) return -1;
            *position = at;
            return 0;
        }
        off64_t base = 0;
        if (whence == SEEK_CUR) {
            if (!textKnown_) {
                off64_t raw = ::lseek64(fd_, 0, SEEK_CUR);
                if (raw < 0) return -1;
                textPos_ = Walk(-1, raw).text;
                textKnown_ = true;
            }
            base = textPos_;
        } else if (whence == SEEK_END) {
            base = Walk(-1, -1).text;
        } else if (whence != SEEK_SET) {
            errno = EINVAL;
            return -1;
        }
        off64_t target = base + *position;
        if (target < 0) {
            errno = EINVAL;
            return -1;
        }
        if (whence != SEEK_CUR || *position != 0) {
            if (::lseek64(fd_, Walk(target, -1).raw, SEEK_SET) < 0) return -1;
            endOfText_ = false;
        }
        textPos_ = target;
        textKnown_ = true;
        *position = target;
        return 0;
    }

private:
    struct Point {
        off64_t raw = 0, text = 0;
    };

    // Walks the text from the file's start until `text` positions or `raw` bytes
    // (-1: no limit) are passed; beyond the end each position is one byte.
    Point Walk(off64_t text, off64_t raw) {
        Point at;
        char chunk[65536];
        off64_t chunkStart = 0;
        ssize_t chunkSize = 0;
        auto byteAt = [&](off64_t offset) -> int {
            if (offset < chunkStart || offset >= chunkStart + chunkSize) {
                chunkStart = offset;
                chunkSize = ::pread64(fd_, chunk, sizeof chunk, offset);
                if (chunkSize <= 0) {
                    chunkSize = 0;
                    return -1;
                }
            }
            return static_cast<unsigned char>(chunk[offset - chunkStart]);
        };
        for (;;) {
            if ((text >= 0 && at.text >= text) || (raw >= 0 && at.raw >= raw)) return at;
            int c = byteAt(at.raw);
            if (c < 0) break;
            at.raw += c == '\r' && byteAt(at.raw + 1) == '\n' ? 2 : 1;
            at.text += 1;
        }
        if (text >= 0) at.raw += text - at.text, at.text = text;
        if (raw >= 0 && raw > at.raw) at.text += raw - at.raw, at.raw = raw;
        return at;
    }

    ssize_t ReadRaw(char* buffer, size_t size) {
        for (;;) {
            ssize_t got = ::read(fd_, buffer, size);
            if (got >= 0 || errno != EINTR) return got;
        }
    }

    bool WriteAll(const char* data, size_t size) {
        while (size > 0) {
            ssize_t put = ::write(fd_, data, size);
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += put;
            size -= static_cast<size_t>(put);
        }
        return true;
    }

    CrtStream* previous_ = nullptr;  // in the table of open streams
    CrtStream* next_ = nullptr;
    HANDLE handle_;
    int fd_;
    bool text_;
    bool append_;
    bool endOfText_ = false;
    off64_t textPos_ = 0;  // the text position, while textKnown_
    bool textKnown_ = true;
};

ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
    return static_cast<CrtStream*>(cookie)->Read(buffer, size);
}
ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
    return static_cast<CrtStream*>(cookie)->Write(buffer, size);
}
int StreamSeek(void* cookie, off64_t* position, int whence) {
    return static_cast<CrtStream*>(cookie)->Seek(position, whence);
}
int StreamClose(void* cookie) {
    delete static_cast<CrtStream*>(cookie);
    return 0;
}

template <class Char>
FILE* OpenStream(const std::u16string& name, const Char* modeText) {
    OpenMode mode;
    if (!ParseMode(modeText, mode)) return FailErrno(EINVAL, static_cast<FILE*>(nullptr));
    HANDLE handle = CreateFileW(name.c_str(), mode.access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, mode.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailErrno(ErrnoOf(GetLastError()), static_cast<FILE*>(nullptr));
    }
    auto file = plat::ReferenceHandleAs<plat::FileObject>(handle);
    if (!file || file->IsDirectory()) {
        CloseHandle(handle);
        return FailErrno(EACCES, static_cast<FILE*>(nullptr));
    }
    auto stream = std::make_unique<CrtStream>(handle, file->Fd(), mode.text, mode.append);
    cookie_io_functions_t functions{StreamRead, StreamWrite, StreamSeek, StreamClose};
    const char* hostMode = mode.readable && mode.writable ? (mode.append ? "a+" : "r+")
                           : mode.writable                ? (mode.append ? "a" : "w")
                                                          : "r";
    FILE* result = fopencookie(stream.get(), hostMode, functions);
    if (!result) return nullptr;
    stream.release();
    return result;
}

}  // namespace

int _access(const char* path, int mode) {
    if (!path) return FailErrno(EINVAL, -1);
    return AccessAt(Wide(path), mode);
}

int _waccess(const WCHAR* path, int mode) {
    if (!path) return FailErrno(EINVAL, -1);
    return AccessAt(Wide(path), mode);
}

int _rename_win(const char* oldName, const char* newName) {
    if (!oldName || !newName) return FailErrno(EINVAL, -1);
    return RenameAt(Wide(oldName), Wide(newName));
}

int _wrename(const WCHAR* oldName, const WCHAR* newName) {
    if (!oldName || !newName) return FailErrno(EINVAL, -1);
    return RenameAt(Wide(oldName), Wide(newName));
}

FILE* _fopen_win(const char* name, const char* mode) {
    if (!name) return FailErrno(EINVAL, static_cast<FILE*>(nullptr));
    return OpenStream(Wide(name), mode);
}

FILE* _wfopen(const WCHAR* name, const WCHAR* mode) {
    if (!name) return FailErrno(EINVAL, static_cast<FILE*>(nullptr));
    return OpenStream(Wide(name), mode);
}
