// Sharing claims, the attribute store and entry times of the files part.
//
// Sharing: each open of a file holds shared byte-range locks (open file
// description locks, so they belong to the descriptor, not the process) on bytes
// far past any real data: one byte per kind of access it has and one per kind it
// refuses to share. A new open asks whether anybody else holds the bytes it
// conflicts with. Because the locks live in the host kernel, this works between
// handles of one process and between processes alike, and a crashed process
// leaves no stale claims. One gate lock keeps check-and-claim atomic.
//
// Attributes: read-only is the file's write permission (so other host tools see
// it); hidden, system, archive and the rest live in an extended attribute.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FilesCommon.h"
#include "plat/FileTime.h"
#include "machine/Root.h"

namespace plat::fsi {
namespace {

constexpr off_t kShareBase = 0x7FFFFFFF00000000LL;
enum ShareByte : off_t {
    kHasRead = 0,
    kHasWrite,
    kHasDelete,
    kDeniesRead,
    kDeniesWrite,
    kDeniesDelete,
};
enum ShareBits : DWORD { kRead = 1, kWrite = 2, kDelete = 4 };

constexpr char kAttributeName[] = "user.win32.attributes";

DWORD AccessBits(DWORD access) {
    DWORD bits = 0;
    if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_READ_DATA |
                  FILE_EXECUTE)) {
        bits |= kRead;
    }
    if (access &
        (GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA | FILE_APPEND_DATA)) {
        bits |= kWrite;
    }
    if (access & (GENERIC_ALL | DELETE)) bits |= kDelete;
    return bits;
}

flock ByteLock(short type, off_t byte) {
    flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + byte;
    fl.l_len = 1;
    fl.l_pid = 0;
    return fl;
}

// Whether another descriptor holds the byte.
bool HeldByOthers(int fd, off_t byte) {
    flock fl = ByteLock(F_WRLCK, byte);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

bool Hold(int fd, off_t byte) {
    flock fl = ByteLock(F_RDLCK, byte);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

DWORD StoredDefault(bool directory) { return directory ? 0 : FILE_ATTRIBUTE_ARCHIVE; }

DWORD Compose(const struct stat& st, ssize_t got, uint32_t stored) {
    bool directory = S_ISDIR(st.st_mode);
    DWORD kept = kStoredAttributes | (directory ? FILE_ATTRIBUTE_READONLY : 0);
    DWORD attrs = (got == sizeof stored ? stored : StoredDefault(directory)) & kept;
    if (directory) {
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (!(st.st_mode & S_IWUSR)) {
        attrs |= FILE_ATTRIBUTE_READONLY;
    }
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

uint32_t ToStore(bool directory, DWORD attributes) {
    uint32_t stored = attributes & kStoredAttributes;
    if (directory && (attributes & FILE_ATTRIBUTE_READONLY)) stored |= FILE_ATTRIBUTE_READONLY;
    return stored;
}

mode_t WithReadOnly(mode_t mode, DWORD attributes) {
    mode &= 07777;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
}

// A file system without extended attributes keeps only read-only and folders.
bool XattrMissing(int result) { return result != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP); }

}  // namespace

// ---- sharing ------------------------------------------------------------------------------

ShareGate::ShareGate() {
    std::string path = RootPath() + "/.share-gate";
    fd_ = OpenOwnerFile(path, O_RDWR);
    if (fd_ < 0) return;
    flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0 && errno == EINTR) {
    }
}

ShareGate::~ShareGate() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

DWORD ClaimSharing(int fd, bool fdReadable, DWORD access, DWORD share, int* lockFd) {
    *lockFd = -1;
    DWORD bits = AccessBits(access);
    // An open that touches no data (attributes only) neither conflicts nor claims.
    if (!bits) return 0;
    int lfd = fd;
    if (!fdReadable) {
        // Shared locks need a readable descriptor: a second one on the same file.
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        lfd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
        if (lfd < 0) return 0;
    }
    const struct {
        DWORD bit;
        off_t has, denies;
    } kinds[] = {{kRead, kHasRead, kDeniesRead},
                 {kWrite, kHasWrite, kDeniesWrite},
                 {kDelete, kHasDelete, kDeniesDelete}};
    bool conflict = false;
    for (auto& k : kinds) {
        if ((bits & k.bit) && HeldByOthers(lfd, k.denies)) conflict = true;
        if (!(share & k.bit) && HeldByOthers(lfd, k.has)) conflict = true;
    }
    if (!conflict) {
        for (auto& k : kinds) {
            if (bits & k.bit) Hold(lfd, k.has);
            if (!(share & k.bit)) Hold(lfd, k.denies);
        }
        *lockFd = lfd;
        return 0;
    }
    if (lfd != fd) ::close(lfd);
    return ERROR_SHARING_VIOLATION;
}

DWORD CheckDeleteAccess(const std::string& host) {
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    struct stat st;
    bool refused = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HeldByOthers(fd, kDeniesDelete);
    ::close(fd);
    return refused ? ERROR_SHARING_VIOLATION : 0;
}

// ---- attributes -----------------------------------------------------------------------------

DWORD AttributesOf(const std::string& host, const struct stat& st) {
    uint32_t stored = 0;
    ssize_t got = ::getxattr(host.c_str(), kAttributeName, &stored, sizeof stored);
    return Compose(st, got, stored);
}

DWORD AttributesOfFd(int fd, const struct stat& st) {
    uint32_t stored = 0;
    ssize_t got = ::fgetxattr(fd, kAttributeName, &stored, sizeof stored);
    return Compose(st, got, stored);
}

bool StoreAttributes(const std::string& host, bool directory, DWORD attributes) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return false;
    if (!directory && ::chmod(host.c_str(), WithReadOnly(st.st_mode, attributes)) != 0) {
        return false;
    }
    uint32_t stored = ToStore(directory, attributes);
    int rc = ::setxattr(host.c_str(), kAttributeName, &stored, sizeof stored, 0);
    return rc == 0 || XattrMissing(rc);
}

bool StoreAttributesFd(int fd, bool directory, DWORD attributes) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (!directory && ::fchmod(fd, WithReadOnly(st.st_mode, attributes)) != 0) return false;
    uint32_t stored = ToStore(directory, attributes);
    int rc = ::fsetxattr(fd, kAttributeName, &stored, sizeof stored, 0);
    return rc == 0 || XattrMissing(rc);
}

// ---- times -------------------------------------------------------------------------------------

EntryTimes TimesOf(const struct stat& st, const std::string* host, int fd) {
    EntryTimes t;
    t.access = TimespecToFileTime(st.st_atim);
    t.write = TimespecToFileTime(st.st_mtim);
    timespec born = st.st_mtim.tv_sec < st.st_ctim.tv_sec ? st.st_mtim : st.st_ctim;
    struct statx sx;
    int rc = host ? ::statx(AT_FDCWD, host->c_str(), 0, STATX_BTIME, &sx)
                  : ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx);
    if (rc == 0 && (sx.stx_mask & STATX_BTIME)) {
        born.tv_sec = sx.stx_btime.tv_sec;
        born.tv_nsec = sx.stx_btime.tv_nsec;
    }
    t.creation = TimespecToFileTime(born);
    return t;
}

}  // namespace plat::fsi
