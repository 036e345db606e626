// File handles: CreateFile, the transfers, the file pointer and the handle-based
// queries, and CloseHandle for every kernel object.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "FilesCommon.h"
#include "plat/Errno.h"
#include "plat/FileObject.h"
#include "plat/FileTime.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/sync.h"

namespace plat {

// ---- IoObject: what an object without a kind of transfer answers ------------------------

BOOL IoObject::Read(void*, DWORD, DWORD* done, OVERLAPPED*) {
    // The count is cleared before failing, so a caller that looks only at the count sees no bytes.
    if (done) *done = 0;
    return FailWith(ERROR_INVALID_FUNCTION);
}

BOOL IoObject::Write(const void*, DWORD, DWORD* done, OVERLAPPED*) {
    if (done) *done = 0;
    return FailWith(ERROR_INVALID_FUNCTION);
}

// With nothing buffered at this level, flushing succeeds unless a subclass overrides it.
BOOL IoObject::Flush() { return TRUE; }

DWORD IoObject::FileType() const { return FILE_TYPE_CHAR; }

// ---- FileObject --------------------------------------------------------------------------------

namespace {

// Upper bound for one host call. Linux moves less than 2 GiB per read or write while a DWORD size
// can reach almost 4 GiB, so a 3 GiB request takes at least three rounds.
constexpr size_t kChunk = size_t(1) << 30;
constexpr ULONG_PTR kStatusSuccess = 0;
constexpr ULONG_PTR kStatusEndOfFile = 0xC0000011;

// The high half is widened before the shift, because a 32-bit value cannot be shifted by 32.
// OffsetHigh 1 with Offset 0x10 gives 0x100000010.
uint64_t OverlappedOffset(const OVERLAPPED* ov) {
    return (static_cast<uint64_t>(ov->OffsetHigh) << 32) | ov->Offset;
}

// A transfer that completed at once still signals the caller's event, which
// code written for pending transfers may wait on.
void Complete(OVERLAPPED* ov, ULONG_PTR status, DWORD bytes) {
    if (!ov) return;
    // Status and byte count are stored before the event is set, so a thread woken by it finds them
    // filled in.
    ov->Internal = status;
    ov->InternalHigh = bytes;
    // The low bit of hEvent only asks to skip completion ports.
    if (ov->hEvent)
        SetEvent(reinterpret_cast<HANDLE>(reinterpret_cast<UINT_PTR>(ov->hEvent) & ~UINT_PTR(1)));
}

}  // namespace

// Takes over the descriptors in params; the destructor closes them.
FileObject::FileObject(Params params) : p_(std::move(params)) {}

// Runs when the last shared_ptr goes, which may be after CloseHandle if another thread is still
// inside a call. Closing the descriptors also drops the sharing claims held as locks on them.
FileObject::~FileObject() {
    if ((p_.flags & FILE_FLAG_DELETE_ON_CLOSE) && !p_.hostPath.empty()) {
        ::unlink(p_.hostPath.c_str());
    }
    // The lock descriptor may be the data descriptor itself or a second one on the same file, so
    // the comparison prevents closing one number twice.
    if (p_.lockFd >= 0 && p_.lockFd != p_.fd) ::close(p_.lockFd);
    if (p_.fd >= 0) ::close(p_.fd);
}

// Judges by the access the caller asked for, not by what the descriptor could do. A handle opened
// for attributes only has a readable descriptor but is still refused here.
bool FileObject::CanRead() const {
    return p_.access & (GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_READ_DATA);
}

bool FileObject::CanWrite() const {
    return p_.access &
           (GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA | FILE_APPEND_DATA);
}

DWORD FileObject::FileType() const { return p_.characterDevice ? FILE_TYPE_CHAR : FILE_TYPE_DISK; }

// Reads until the request is filled, the file ends or a device has answered once. Without an
// OVERLAPPED it continues at the descriptor's own position; with one it starts at the given
// offset.
BOOL FileObject::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
    if (done) *done = 0;
    if (p_.directory) return FailWith(ERROR_INVALID_FUNCTION);
    if (!CanRead()) return FailWith(ERROR_ACCESS_DENIED);
    if (size && !buffer) return FailWith(ERROR_NOACCESS);
    // Held for the whole transfer, so the seek and the reads after it cannot be mixed with another
    // thread's use of the same file pointer.
    std::lock_guard<std::mutex> guard(pointerLock_);
    bool positioned = ov && !p_.characterDevice;
    // An overlapped handle has no file pointer of its own to move.
    bool pointerFree = positioned && (p_.flags & FILE_FLAG_OVERLAPPED);
    off_t at = 0;
    if (positioned) {
        uint64_t offset = OverlappedOffset(ov);
        struct stat st;
        if (::fstat(p_.fd, &st) != 0) return FailWithErrno();
        // off_t is signed, so a larger offset would become negative in the cast below.
        if (offset > static_cast<uint64_t>(LLONG_MAX)) return FailWith(ERROR_INVALID_PARAMETER);
        // Only a positioned read reports the end as an error: offset 100 in a 100-byte file fails
        // with ERROR_HANDLE_EOF. A plain read there returns TRUE with zero bytes, and so does a
        // request for zero bytes.
        if (offset >= static_cast<uint64_t>(st.st_size) && size > 0) {
            Complete(ov, kStatusEndOfFile, 0);
            return FailWith(ERROR_HANDLE_EOF);
        }
        at = static_cast<off_t>(offset);
        // On a handle without FILE_FLAG_OVERLAPPED the offset moves the real file pointer, and the
        // reads below leave it behind the last byte read.
        if (!pointerFree && ::lseek(p_.fd, at, SEEK_SET) < 0) return FailWithErrno();
    }
    size_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < size) {
        size_t want = std::min<size_t>(size - total, kChunk);
        // pread leaves the file pointer alone, so the offset of each round is worked out from the
        // bytes already read.
        ssize_t n = pointerFree ? ::pread(p_.fd, out + total, want, at + off_t(total))
                                : ::read(p_.fd, out + total, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The host also gives EBADF for a descriptor not opened for reading, so it is reported
            // as refused access and not as a bad handle.
            if (errno == EBADF) return FailWith(ERROR_ACCESS_DENIED);
            return FailWithErrno();
        }
        // End of file after some bytes is a success with a short count: 10 bytes asked with 4 left
        // returns TRUE and 4.
        if (n == 0) break;
        total += static_cast<size_t>(n);
        if (p_.characterDevice) break;  // a device answers what it has
    }
    if (done) *done = static_cast<DWORD>(total);
    Complete(ov, kStatusSuccess, static_cast<DWORD>(total));
    return TRUE;
}

// Mirrors Read, but an offset past the end is allowed and lets the file grow. Short host writes
// are continued until all bytes are out or an error comes.
BOOL FileObject::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* ov) {
    if (done) *done = 0;
    if (p_.directory) return FailWith(ERROR_INVALID_FUNCTION);
    if (!CanWrite()) return FailWith(ERROR_ACCESS_DENIED);
    if (size && !buffer) return FailWith(ERROR_NOACCESS);
    std::lock_guard<std::mutex> guard(pointerLock_);
    bool positioned = ov && !p_.characterDevice;
    bool pointerFree = positioned && (p_.flags & FILE_FLAG_OVERLAPPED);
    off_t at = 0;
    if (positioned) {
        uint64_t offset = OverlappedOffset(ov);
        // This check must come before the range check below, which would reject the all-ones
        // value. The size is taken now, so the data lands at the end as it stands at this moment.
        if (offset == 0xFFFFFFFFFFFFFFFFull) {  // Windows' "at the end of the file"
            struct stat st;
            if (::fstat(p_.fd, &st) != 0) return FailWithErrno();
            offset = static_cast<uint64_t>(st.st_size);
        }
        if (offset > static_cast<uint64_t>(LLONG_MAX)) return FailWith(ERROR_INVALID_PARAMETER);
        at = static_cast<off_t>(offset);
        if (!pointerFree && ::lseek(p_.fd, at, SEEK_SET) < 0) return FailWithErrno();
    }
    size_t total = 0;
    auto* in = static_cast<const char*>(buffer);
    while (total < size) {
        size_t want = std::min<size_t>(size - total, kChunk);
        ssize_t n = pointerFree ? ::pwrite(p_.fd, in + total, want, at + off_t(total))
                                : ::write(p_.fd, in + total, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EBADF) return FailWith(ERROR_ACCESS_DENIED);
            // Bytes written before the error are already in the file, so the caller is told how
            // many.
            if (done) *done = static_cast<DWORD>(total);
            return FailWithErrno();
        }
        total += static_cast<size_t>(n);
    }
    if (done) *done = static_cast<DWORD>(total);
    Complete(ov, kStatusSuccess, static_cast<DWORD>(total));
    return TRUE;
}

BOOL FileObject::Flush() {
    if (p_.characterDevice) return TRUE;
    if (!CanWrite()) return FailWith(ERROR_ACCESS_DENIED);
    // fsync answers EINVAL for descriptors that do not support syncing, which counts as nothing to
    // do.
    if (::fsync(p_.fd) != 0 && errno != EINVAL) return FailWithErrno();
    return TRUE;
}

}  // namespace plat

// ---- CreateFile ----------------------------------------------------------------------------

namespace {

using plat::FailWith;
using plat::FileObject;
using plat::fsi::AttributesOf;

// The attribute bits accepted from the caller's combined flags-and-attributes word; other bits
// outside the flag mask are dropped.
constexpr DWORD kAttributeFlags = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                  FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// CreateFile reports failure with INVALID_HANDLE_VALUE, not null, so it needs its own helper
// beside FailWith.
HANDLE FailHandle(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

// Uses the same mask as FileObject::CanRead. The two must stay alike: this one picks the host open
// mode, the other later decides whether a read may use that descriptor. WantsWrite and CanWrite
// are paired in the same way.
bool WantsRead(DWORD access) {
    return access & (GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_READ_DATA);
}

bool WantsWrite(DWORD access) {
    return access &
           (GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA | FILE_APPEND_DATA);
}

// From here the new FileObject owns the descriptors in params, so callers must not close them
// afterwards.
HANDLE Insert(FileObject::Params params) {
    return plat::InsertHandle(std::make_shared<FileObject>(std::move(params)));
}

HANDLE OpenNullDevice(std::u16string_view name, DWORD access, DWORD flags) {
    // Opened for both directions whatever was asked; CanRead and CanWrite still hold the caller to
    // the requested access.
    int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0) return FailHandle(plat::ErrnoToWin32(errno));
    FileObject::Params p;
    p.fd = fd;
    p.hostPath.clear();
    p.windowsPath = std::u16string(name);
    p.access = access;
    // Keeps the flag bits but drops delete-on-close, so that closing the handle never tries to
    // remove the device.
    p.flags = flags & 0xFFF00000u & ~DWORD(FILE_FLAG_DELETE_ON_CLOSE);
    p.characterDevice = true;
    SetLastError(ERROR_SUCCESS);
    return Insert(std::move(p));
}

// Opens an existing folder as a handle for queries; FileObject refuses transfers on it. Only
// OPEN_EXISTING and OPEN_ALWAYS can succeed, since a folder can be neither replaced nor truncated.
HANDLE OpenFolder(const plat::HostPath& hp, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags) {
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS)) return FailHandle(ERROR_ACCESS_DENIED);
    if (disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
    if (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS) {
        return FailHandle(ERROR_ACCESS_DENIED);
    }
    int fd = ::open(hp.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FailHandle(plat::ErrnoToWin32(errno));
    FileObject::Params p;
    p.fd = fd;
    p.hostPath = hp.host;
    p.windowsPath = hp.windows.Text();
    p.access = access;
    p.share = share;
    // Without delete-on-close the destructor does not call unlink on a folder's path.
    p.flags = flags & 0xFFF00000u & ~DWORD(FILE_FLAG_DELETE_ON_CLOSE);
    p.directory = true;
    SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Insert(std::move(p));
}

// Carries out CreateFile for both the wide and the ANSI entry. It sorts out devices and folders
// first, then opens the file, claims its sharing, and only after that empties it or sets
// attributes. That order matters: an open refused for sharing must not have changed an existing
// file.
HANDLE CreateFileAt(std::u16string_view name, DWORD access, DWORD share, DWORD disposition,
                    DWORD flagsAndAttributes) {
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        return FailHandle(ERROR_INVALID_PARAMETER);
    }
    DWORD flags = flagsAndAttributes & 0xFFF00000u;
    DWORD attributes = flagsAndAttributes & kAttributeFlags;

    plat::WindowsPath parsed;
    if (DWORD err = plat::ParseWindowsPath(name, parsed)) return FailHandle(err);
    if (parsed.device) {
        std::u16string_view dev = parsed.deviceName;
        // Seven characters are a four-character prefix plus NUL. The null device is served here,
        // and other device names go to OpenDevice.
        if (dev.size() == 7 && plat::NamesEqualNoCase(dev.substr(4), u"NUL")) {
            return OpenNullDevice(dev, access, flags);
        }
        return plat::OpenDevice(dev, access, share, disposition, flagsAndAttributes);
    }

    plat::HostPath hp;
    if (DWORD err = plat::MapWindowsPath(name, hp)) return FailHandle(err);
    if (!hp.parentExists) return FailHandle(ERROR_PATH_NOT_FOUND);
    if (hp.isDirectory) return OpenFolder(hp, access, share, disposition, flags);
    // The path is not a folder at this point, so a name ending in a separator cannot mean a file.
    if (hp.windows.trailingSeparator) return FailHandle(ERROR_INVALID_NAME);
    if (disposition == TRUNCATE_EXISTING && !WantsWrite(access)) {
        return FailHandle(ERROR_INVALID_PARAMETER);
    }

    // Access without any data rights, such as attributes only, falls through to O_RDONLY, because
    // the host needs some mode to give a descriptor for queries.
    int mode = WantsRead(access) && WantsWrite(access) ? O_RDWR
               : WantsWrite(access)                    ? O_WRONLY
                                                       : O_RDONLY;
    // Append is the only write right here, so the host is made to put each write at the end.
    // FILE_APPEND_DATA together with GENERIC_WRITE may write anywhere and gets no O_APPEND.
    if ((access & FILE_APPEND_DATA) &&
        !(access & (GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA))) {
        mode |= O_APPEND;
    }
    // O_CLOEXEC keeps the descriptor out of programs started with exec, and O_NOCTTY stops a
    // terminal from becoming the controlling one.
    mode |= O_CLOEXEC | O_NOCTTY;

    // The name may appear or vanish between the look-up and the open; one retry
    // settles it the way the disposition wants.
    int fd = -1;
    bool existed = hp.exists;
    // For example, OPEN_ALWAYS finds the file, but it vanishes before the open: ENOENT clears
    // existed and the second round creates it. The loop also ends as soon as a descriptor is open.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        if (existed) {
            if (disposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
            struct stat st;
            if (::stat(hp.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                DWORD current = AttributesOf(hp.host, st);
                // Checked by attribute and not left to the host open, which would let
                // CREATE_ALWAYS with read access through and ignores permission bits for a
                // privileged user.
                if ((current & FILE_ATTRIBUTE_READONLY) &&
                    (WantsWrite(access) || disposition == CREATE_ALWAYS ||
                     disposition == TRUNCATE_EXISTING)) {
                    return FailHandle(ERROR_ACCESS_DENIED);
                }
                // Windows refuses to overwrite a hidden or system file unless the
                // caller asks for those attributes again.
                DWORD keep = current & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
                // A hidden file replaced with only FILE_ATTRIBUTE_NORMAL leaves the hidden bit in
                // keep & ~attributes and is refused. Passing FILE_ATTRIBUTE_HIDDEN clears that bit
                // and the open goes on.
                if (disposition == CREATE_ALWAYS && (keep & ~attributes)) {
                    return FailHandle(ERROR_ACCESS_DENIED);
                }
            }
            // No O_TRUNC even for CREATE_ALWAYS, since the contents must survive until the sharing
            // claim has succeeded.
            fd = ::open(hp.host.c_str(), mode);
            if (fd < 0 && errno == ENOENT && disposition != OPEN_EXISTING &&
                disposition != TRUNCATE_EXISTING) {
                existed = false;
                continue;
            }
        } else {
            if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
                return FailHandle(ERROR_FILE_NOT_FOUND);
            }
            // Files of the root are its owner's alone (see machine/Root.h).
            mode_t perms = (attributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
            // O_EXCL makes creation certain: success proves this call made the file, so existed is
            // right for the truncation, attributes and last error below. A read-only mode of 0400
            // does not limit this descriptor, only later opens.
            fd = ::open(hp.host.c_str(), mode | O_CREAT | O_EXCL, perms);
            if (fd < 0 && errno == EEXIST) {
                // Someone else created the name first. The next round treats it as existing, so
                // CREATE_NEW then fails with ERROR_FILE_EXISTS.
                existed = true;
                continue;
            }
        }
        if (fd < 0) return FailHandle(plat::ErrnoToWin32(errno));
    }
    // Reached when the name changed in both rounds and no descriptor was gained.
    if (fd < 0) return FailHandle(ERROR_ACCESS_DENIED);

    struct stat st;
    // The opened object is checked again, because the name may have become a folder since the
    // look-up and a read-only open of a folder succeeds.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return FailHandle(ERROR_ACCESS_DENIED);
    }
    int lockFd = -1;
    {
        // The gate spans only the check and the claim, and its destructor releases it at the end
        // of this block. The claim itself lives on in the locks.
        plat::fsi::ShareGate gate;
        // Deleting on close is a delete access that others must share.
        DWORD claimed = access | ((flags & FILE_FLAG_DELETE_ON_CLOSE) ? DELETE : 0);
        // A write-only descriptor cannot hold shared locks, so ClaimSharing is told and may return
        // a second descriptor in lockFd. It may also return fd itself, or -1 when nothing was
        // claimed.
        if (DWORD err = plat::fsi::ClaimSharing(fd, (mode & O_ACCMODE) != O_WRONLY, claimed, share,
                                                &lockFd)) {
            ::close(fd);
            return FailHandle(err);
        }
    }
    auto closeAll = [&] {
        if (lockFd >= 0 && lockFd != fd) ::close(lockFd);
        ::close(fd);
    };
    bool replaces = existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (replaces && st.st_size != 0) {
        // ftruncate needs a writable descriptor. CREATE_ALWAYS with read access only has none, so
        // the file is emptied through its path.
        int rc =
            (mode & O_ACCMODE) != O_RDONLY ? ::ftruncate(fd, 0) : ::truncate(hp.host.c_str(), 0);
        if (rc != 0) {
            DWORD err = plat::ErrnoToWin32(errno);
            closeAll();
            return FailHandle(err);
        }
    }
    // OPEN_EXISTING, OPEN_ALWAYS on a file already there, and TRUNCATE_EXISTING keep the stored
    // attributes.
    if (!existed || disposition == CREATE_ALWAYS) {
        // New contents get the caller's attributes, plus archive as Windows adds.
        DWORD set = (attributes & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_ARCHIVE;
        plat::fsi::StoreAttributesFd(fd, false, set);
    }

    FileObject::Params p;
    p.fd = fd;
    p.lockFd = lockFd;
    p.hostPath = hp.host;
    p.windowsPath = hp.windows.Text();
    p.access = access;
    p.share = share;
    p.flags = flags;
    p.characterDevice = S_ISCHR(st.st_mode);
    HANDLE h = Insert(std::move(p));
    // The open succeeded, but these two dispositions tell the caller through the last error that
    // the file was already there.
    bool reportExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

}  // namespace

// The security attributes and the template handle are accepted and ignored.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE) {
    if (!lpFileName) return FailHandle(ERROR_INVALID_PARAMETER);
    return CreateFileAt(plat::WideView(lpFileName), dwDesiredAccess, dwShareMode,
                        dwCreationDisposition, dwFlagsAndAttributes);
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE) {
    if (!lpFileName) return FailHandle(ERROR_INVALID_PARAMETER);
    return CreateFileAt(plat::fsi::FromAnsi(lpFileName), dwDesiredAccess, dwShareMode,
                        dwCreationDisposition, dwFlagsAndAttributes);
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    // The pseudo handles of the current process and thread close as a no-op.
    if (hObject == INVALID_HANDLE_VALUE || hObject == reinterpret_cast<HANDLE>(LONG_PTR(-2))) {
        return TRUE;
    }
    if (!plat::RemoveHandle(hObject)) return FailWith(ERROR_INVALID_HANDLE);
    return TRUE;
}

// ---- transfers --------------------------------------------------------------------------------

namespace {

// The returned shared_ptr keeps the object alive during the call, even if another thread closes
// the handle meanwhile.
std::shared_ptr<plat::IoObject> IoOf(HANDLE h) {
    auto io = plat::ReferenceHandleAs<plat::IoObject>(h);
    if (!io) SetLastError(ERROR_INVALID_HANDLE);
    return io;
}

// Narrower than IoOf: the pointer, size and time calls need a real descriptor, so an IoObject that
// is not a FileObject counts as an invalid handle.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
    auto file = plat::ReferenceHandleAs<FileObject>(h);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

}  // namespace

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    // Cleared before the look-up, so an invalid handle also leaves a count of zero.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto io = IoOf(hFile);
    if (!io) return FALSE;
    DWORD done = 0;
    BOOL ok = io->Read(lpBuffer, nNumberOfBytesToRead, &done, lpOverlapped);
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    return ok;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto io = IoOf(hFile);
    if (!io) return FALSE;
    DWORD done = 0;
    BOOL ok = io->Write(lpBuffer, nNumberOfBytesToWrite, &done, lpOverlapped);
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    return ok;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    auto io = IoOf(hFile);
    return io ? io->Flush() : FALSE;
}

DWORD WINAPI GetFileType(HANDLE hFile) {
    auto io = IoOf(hFile);
    if (!io) return FILE_TYPE_UNKNOWN;
    // FILE_TYPE_UNKNOWN is also the failure answer, so the last error is cleared to let callers
    // tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return io->FileType();
}

// ---- the file pointer and size ---------------------------------------------------------------

namespace {

int64_t FailPosition(DWORD code) {
    SetLastError(code);
    return -1;
}

// Moves the pointer; the new position, or -1 with the last error set.
int64_t MovePointer(FileObject& file, int64_t distance, DWORD method, bool fits32) {
    if (file.IsDirectory()) return FailPosition(ERROR_INVALID_FUNCTION);
    std::lock_guard<std::mutex> guard(file.PointerLock());
    int64_t base;
    switch (method) {
        case FILE_BEGIN:
            base = 0;
            break;
        case FILE_CURRENT:
            base = ::lseek(file.Fd(), 0, SEEK_CUR);
            break;
        case FILE_END: {
            struct stat st;
            base = ::fstat(file.Fd(), &st) == 0 ? st.st_size : -1;
            break;
        }
        default:
            return FailPosition(ERROR_INVALID_PARAMETER);
    }
    if (base < 0) return FailPosition(plat::ErrnoToWin32(errno));
    int64_t target;
    // Guards the sum, as signed overflow is undefined: a base of 1 plus the largest 64-bit
    // distance is rejected.
    if (__builtin_add_overflow(base, distance, &target)) {
        return FailPosition(ERROR_INVALID_PARAMETER);
    }
    // With the pointer at 10, moving by -20 from FILE_CURRENT gives -10. It is refused before the
    // lseek, so the pointer stays at 10.
    if (target < 0) return FailPosition(ERROR_NEGATIVE_SEEK);
    // A caller of SetFilePointer without a high part could not receive such a position, so the
    // pointer is not moved at all.
    if (fits32 && target > 0xFFFFFFFFll) return FailPosition(ERROR_INVALID_PARAMETER);
    if (::lseek(file.Fd(), target, SEEK_SET) < 0) return FailPosition(plat::ErrnoToWin32(errno));
    SetLastError(ERROR_SUCCESS);
    return target;
}

}  // namespace

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
    auto file = FileOf(hFile);
    if (!file) return INVALID_SET_FILE_POINTER;
    // With a high part, the low part must join as unsigned, or its sign bits would overwrite the
    // high half. A low part of -1 with high 0 means 4294967295, while without a high part it means
    // one byte back.
    int64_t distance =
        lpDistanceToMoveHigh
            ? static_cast<int64_t>(
                  (static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                  static_cast<uint32_t>(lDistanceToMove))
            : static_cast<int64_t>(lDistanceToMove);
    int64_t at = MovePointer(*file, distance, dwMoveMethod, lpDistanceToMoveHigh == nullptr);
    if (at < 0) return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(at >> 32);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER, for example at
    // 0xFFFFFFFF. MovePointer has set ERROR_SUCCESS, which tells the caller it is no failure.
    return static_cast<DWORD>(at);
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                             PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    int64_t at = MovePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod, false);
    if (at < 0) return FALSE;
    if (lpNewFilePointer) lpNewFilePointer->QuadPart = at;
    return TRUE;
}

// Cuts or extends the file at the current pointer. The lock keeps other threads from moving the
// pointer between reading it and resizing.
BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (file->IsDirectory()) return FailWith(ERROR_INVALID_FUNCTION);
    if (!file->CanWrite()) return FailWith(ERROR_ACCESS_DENIED);
    std::lock_guard<std::mutex> guard(file->PointerLock());
    off_t at = ::lseek(file->Fd(), 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(file->Fd(), at) != 0) return plat::FailWithErrno();
    return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (!lpFileSize) return FailWith(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (::fstat(file->Fd(), &st) != 0) return plat::FailWithErrno();
    // The host gives folders a size of their own, which is hidden here as zero.
    lpFileSize->QuadPart = file->IsDirectory() ? 0 : st.st_size;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
    // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE, so a cleared last error
    // marks success.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart);
}

// ---- times and information
// -----------------------------------------------------------------------

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    struct stat st;
    if (::fstat(file->Fd(), &st) != 0) return plat::FailWithErrno();
    plat::fsi::EntryTimes t = plat::fsi::TimesOf(st, nullptr, file->Fd());
    if (lpCreationTime) *lpCreationTime = t.creation;
    if (lpLastAccessTime) *lpLastAccessTime = t.access;
    if (lpLastWriteTime) *lpLastWriteTime = t.write;
    return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime,
                        const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime) {
    (void)lpCreationTime;  // the host keeps no settable birth time
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    // The right to write attributes is enough; the caller need not be able to write data.
    if (!file->CanWrite() && !(file->Access() & FILE_WRITE_ATTRIBUTES)) {
        return FailWith(ERROR_ACCESS_DENIED);
    }
    // Null, zero and all-ones (Windows' "stop updating") leave a time as it is.
    auto pick = [](const FILETIME* ft) {
        if (!ft) return timespec{0, UTIME_OMIT};
        uint64_t v = plat::FileTimeValue(*ft);
        if (v == 0 || v == 0xFFFFFFFFFFFFFFFFull) return timespec{0, UTIME_OMIT};
        return plat::FileTimeToTimespec(*ft);
    };
    // futimens expects access time first and write time second, and UTIME_OMIT leaves the matching
    // one untouched.
    timespec times[2] = {pick(lpLastAccessTime), pick(lpLastWriteTime)};
    if (::futimens(file->Fd(), times) != 0) return plat::FailWithErrno();
    return TRUE;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (!lpFileInformation) return FailWith(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (::fstat(file->Fd(), &st) != 0) return plat::FailWithErrno();
    plat::fsi::EntryTimes t = plat::fsi::TimesOf(st, nullptr, file->Fd());
    BY_HANDLE_FILE_INFORMATION& info = *lpFileInformation;
    info.dwFileAttributes = plat::fsi::AttributesOfFd(file->Fd(), st);
    info.ftCreationTime = t.creation;
    info.ftLastAccessTime = t.access;
    info.ftLastWriteTime = t.write;
    // The device number and the inode serve as volume serial and file index, so two handles on the
    // same file report the same values.
    info.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info.nFileSizeLow = static_cast<DWORD>(size);
    info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    info.nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
    info.nFileIndexLow = static_cast<DWORD>(st.st_ino);
    return TRUE;
}
