/*
 * Provides Windows file mappings on top of POSIX shared memory and mmap. Creating a mapping fills
 * a slot in the segment and makes a shared memory object named after the slot's serial, which
 * holds either the mapping's bytes or, for a file, just the file's host path. MakeMapping turns a
 * slot into a handle object with its own descriptor, and views are mapped from that descriptor.
 * Live views are kept in one process-wide table under a mutex, where unmapping and flushing find
 * them by address.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

#include "SyncSegment.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/FileObject.h"
#include "win32/errors.h"
#include "win32/sync.h"

using namespace plat::sync;

namespace {

// Limits only mappings without a file; the size of a file's mapping is settled in PrepareFile.
constexpr uint64_t kMaxMappingSize = 1ull << 30;
constexpr uint64_t kGranularity = 64 * 1024;
constexpr size_t kMaxPathRecord = 64 * 1024;

// The copy-on-write protections count as not writable: their changes stay in private pages, so the
// file needs neither write access nor growth.
bool ProtectAllowsWrite(DWORD page) {
    return page == PAGE_READWRITE || page == PAGE_EXECUTE_READWRITE;
}

// A file-backed mapping is opened again, by its path, in each process that opens it.
int OpenMappedFile(const std::string& record, DWORD protect) {
    int fd = shm_open(record.c_str(), O_RDONLY, 0600);
    if (fd < 0) return -1;
    std::string path(kMaxPathRecord, '\0');
    ssize_t n = read(fd, path.data(), path.size());
    close(fd);
    // An empty record is not an error to read, which would leave errno stale, so a definite code
    // is set for the caller that reports it.
    if (n <= 0) {
        errno = ENOENT;
        return -1;
    }
    // The record holds the path without a terminator, so the number of bytes read is the only mark
    // of its length.
    path.resize(static_cast<size_t>(n));
    return open(path.c_str(), (ProtectAllowsWrite(protect) ? O_RDWR : O_RDONLY) | O_CLOEXEC);
}

// A handle to a mapping holds the descriptor of the mapping's bytes.
class MappingObject : public SyncObject {
public:
    MappingObject(Segment* s, uint32_t slot, DWORD access) : SyncObject(s, slot, access) {}
    ~MappingObject() override {
        if (fd >= 0) close(fd);
    }
    // Stays at -1 until MakeMapping opens something, so an object dropped after a failed open
    // closes nothing.
    int fd = -1;
    uint64_t size = 0;
    uint32_t protect = 0;
};

// Builds the object behind a handle, for creation and opening alike. The slot's fields are copied
// under the segment lock, and the opening works from those copies after this lock is released. On
// failure the last error is set and null returned.
std::shared_ptr<SyncObject> MakeMapping(Segment* s, uint32_t slot, DWORD access) {
    auto object = std::make_shared<MappingObject>(s, slot, access);
    uint64_t serial;
    bool file;
    {
        SegmentLock lock(s);
        serial = s->slots[slot].serial;
        object->size = s->slots[slot].size;
        object->protect = s->slots[slot].protect;
        file = (s->slots[slot].flags & kFileBacked) != 0;
    }
    object->fd = file ? OpenMappedFile(MappingShmName(serial), object->protect)
                      : shm_open(MappingShmName(serial).c_str(), O_RDWR, 0600);
    if (object->fd < 0) {
        plat::FailWithErrno();
        return nullptr;
    }
    return object;
}

struct View {
    // Kept because munmap needs a length while UnmapViewOfFile is given only the address.
    size_t length;
    std::shared_ptr<MappingObject> mapping;  // a view keeps its mapping alive
};

struct Views {
    std::mutex lock;
    std::map<const void*, View> views;
};

// The table is allocated once and never deleted, so views can still be unmapped while static
// objects are being destroyed at exit.
Views& AllViews() {
    static Views* views = new Views;
    return *views;
}

bool ValidProtect(DWORD page) {
    switch (page) {
        case PAGE_READONLY:
        case PAGE_READWRITE:
        case PAGE_WRITECOPY:
        case PAGE_EXECUTE_READ:
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY:
            return true;
        default:
            return false;
    }
}

// A file's mapping: the file gets as long as the mapping (when it may be written).
DWORD PrepareFile(HANDLE hFile, DWORD page, uint64_t& size, std::string& hostPath) {
    auto file = std::dynamic_pointer_cast<plat::FileObject>(plat::ReferenceHandle(hFile));
    if (!file || file->IsDirectory()) return ERROR_INVALID_HANDLE;
    bool write = ProtectAllowsWrite(page);
    if (!file->CanRead() || (write && !file->CanWrite())) return ERROR_ACCESS_DENIED;
    struct stat st {};
    if (fstat(file->Fd(), &st) != 0) return plat::ErrnoToWin32(errno);
    auto length = static_cast<uint64_t>(st.st_size);
    // Zero asks for the file's present length, which an empty file cannot supply. For a file of
    // 5000 bytes, size 8192 extends it to 8192 if the page protection allows writing and is
    // refused otherwise, while size 4096 leaves the file as it is.
    if (size == 0) {
        if (length == 0) return ERROR_FILE_INVALID;
        size = length;
    } else if (size > length) {
        if (!write) return ERROR_ACCESS_DENIED;
        if (ftruncate(file->Fd(), static_cast<off_t>(size)) != 0) return plat::ErrnoToWin32(errno);
    }
    hostPath = file->HostPath();
    return 0;
}

}  // namespace

HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
    // The low byte holds the page protection; section flags above it are dropped. PAGE_READWRITE
    // with SEC_COMMIT, 0x08000004, becomes 0x04.
    DWORD page = flProtect & 0xFF;
    if (!ValidProtect(page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Widening comes before the shift, since shifting a 32-bit value by 32 is undefined. High 1
    // and low 0 give 4 GiB.
    uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    std::string hostPath;
    if (hFile != INVALID_HANDLE_VALUE) {
        if (DWORD e = PrepareFile(hFile, page, size, hostPath)) {
            SetLastError(e);
            return nullptr;
        }
    } else if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    } else if (size > kMaxMappingSize) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return CreateOrOpen(
        Kind::Mapping, lpName, FILE_MAP_ALL_ACCESS,
        [&](Segment*, Slot& slot) -> DWORD {
            // A path is present only when PrepareFile supplied one; then the shared memory object
            // records where the file is, not its contents.
            if (!hostPath.empty()) {
                int fd =
                    shm_open(MappingShmName(slot.serial).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
                if (fd < 0) return plat::ErrnoToWin32(errno);
                // A short write counts as failure, because a truncated path could name another
                // file. The object is then unlinked so that its name does not remain.
                bool ok = write(fd, hostPath.data(), hostPath.size()) ==
                          static_cast<ssize_t>(hostPath.size());
                close(fd);
                if (!ok) {
                    shm_unlink(MappingShmName(slot.serial).c_str());
                    return ERROR_NOT_ENOUGH_MEMORY;
                }
                slot.size = size;
                slot.protect = page;
                slot.flags = kFileBacked;
                return 0;
            }
            // The bytes exist before the slot is visible to anyone opening it.
            int fd = shm_open(MappingShmName(slot.serial).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            if (fd < 0) return plat::ErrnoToWin32(errno);
            // A new shared memory object has length zero, and touching mapped pages past its end
            // raises SIGBUS. Setting the length here also makes the bytes read as zero.
            int rc = ftruncate(fd, static_cast<off_t>(size));
            close(fd);
            if (rc != 0) {
                shm_unlink(MappingShmName(slot.serial).c_str());
                return ERROR_NOT_ENOUGH_MEMORY;
            }
            slot.size = size;
            slot.protect = page;
            return 0;
        },
        MakeMapping);
}

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName) {
    std::u16string name = plat::AnsiToWide(lpName);
    // A null name is passed on as null, so an unnamed mapping does not turn into one with an empty
    // name.
    return CreateFileMappingW(hFile, lpAttributes, flProtect, dwMaximumSizeHigh, dwMaximumSizeLow,
                              lpName ? name.c_str() : nullptr);
}

HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
    return OpenNamed(Kind::Mapping, lpName, dwDesiredAccess, MakeMapping);
}

HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
    std::u16string name = plat::AnsiToWide(lpName);
    return OpenFileMappingW(dwDesiredAccess, bInheritHandle, lpName ? name.c_str() : nullptr);
}

LPVOID WINAPI MapViewOfFileEx(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                              DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                              SIZE_T dwNumberOfBytesToMap, LPVOID lpBaseAddress) {
    auto object =
        std::dynamic_pointer_cast<MappingObject>(plat::ReferenceHandle(hFileMappingObject));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DWORD rights = dwDesiredAccess & ~static_cast<DWORD>(FILE_MAP_EXECUTE);
    // The comparison is exact because FILE_MAP_ALL_ACCESS also contains the copy bit; a test of
    // that bit alone would make such a view private and keep its writes from other views.
    bool copy = rights == FILE_MAP_COPY;
    bool write = (rights & FILE_MAP_WRITE) != 0;
    bool read = copy || write || (rights & FILE_MAP_READ);
    if (!read) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD held = object->access();
    // A copy view needs only read or copy access on the handle, as its writes stay private. A
    // shared view needs write access to write, and write access also suffices for reading.
    bool allowed =
        copy ? (held & (FILE_MAP_READ | FILE_MAP_COPY)) != 0
             : ((!write || (held & FILE_MAP_WRITE)) && (held & (FILE_MAP_READ | FILE_MAP_WRITE)));
    if (!allowed || (write && !ProtectAllowsWrite(object->protect))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    // Windows requires multiples of 64 KiB, which is stricter than mmap: offset 0x1000 is refused,
    // 0x10000 accepted.
    if (offset % kGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // Testing the offset first keeps the subtraction from wrapping. With size 0x20000 and offset
    // 0x10000, up to 0x10000 bytes may be asked for, and zero means all of them.
    if (offset >= object->size || dwNumberOfBytesToMap > object->size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : object->size - offset;
    int prot = PROT_READ | ((write || copy) ? PROT_WRITE : 0);
    int flags = copy ? MAP_PRIVATE : MAP_SHARED;
    // Plain MAP_FIXED would silently replace whatever is already mapped at the address; this flag
    // makes mmap fail instead.
    if (lpBaseAddress) flags |= MAP_FIXED_NOREPLACE;
    void* p = mmap(lpBaseAddress, length, prot, flags, object->fd, static_cast<off_t>(offset));
    if (p == MAP_FAILED) {
        SetLastError(lpBaseAddress ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Kernels that do not know the flag treat the address as a hint and may choose another, so the
    // result is compared and undone.
    if (lpBaseAddress && p != lpBaseAddress) {
        munmap(p, length);
        SetLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    Views& v = AllViews();
    std::lock_guard<std::mutex> guard(v.lock);
    v.views[p] = View{length, std::move(object)};
    return p;
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                            DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                            SIZE_T dwNumberOfBytesToMap) {
    return MapViewOfFileEx(hFileMappingObject, dwDesiredAccess, dwFileOffsetHigh, dwFileOffsetLow,
                           dwNumberOfBytesToMap, nullptr);
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
    // Declared outside the locked block so that the mapping reference lasts until after munmap.
    // The entry is erased first: once the range is unmapped, another thread may receive the same
    // address and register its own view there.
    View view;
    {
        Views& v = AllViews();
        std::lock_guard<std::mutex> guard(v.lock);
        auto it = v.views.find(lpBaseAddress);
        if (it == v.views.end()) return plat::FailWith(ERROR_INVALID_ADDRESS);
        view = std::move(it->second);
        v.views.erase(it);
    }
    munmap(const_cast<void*>(lpBaseAddress), view.length);
    return TRUE;
}

BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
    Views& v = AllViews();
    std::lock_guard<std::mutex> guard(v.lock);
    // Finds the view containing the address: the last one starting at or before it. With views at
    // 0x10000 and 0x30000, address 0x12000 first finds 0x30000, then steps back to 0x10000. The
    // lock is held through msync, so UnmapViewOfFile cannot remove the view meanwhile.
    auto it = v.views.upper_bound(lpBaseAddress);
    if (it == v.views.begin()) return plat::FailWith(ERROR_INVALID_ADDRESS);
    --it;
    auto base = static_cast<const char*>(it->first);
    auto at = static_cast<const char*>(lpBaseAddress);
    if (at >= base + it->second.length) return plat::FailWith(ERROR_INVALID_ADDRESS);
    size_t offset = static_cast<size_t>(at - base);
    size_t length = dwNumberOfBytesToFlush ? dwNumberOfBytesToFlush : it->second.length - offset;
    // A request running past the view is cut at its end instead of being refused.
    length = std::min(length, it->second.length - offset);
    // msync wants a page-aligned start.
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The view's base is page-aligned, so the offset alone tells how far to go back. With
    // 4096-byte pages, offset 5000 gives a lead of 904 and a start at offset 4096; the length
    // grows by the same 904.
    size_t lead = offset % page;
    if (msync(const_cast<char*>(at - lead), length + lead, MS_SYNC) != 0)
        return plat::FailWithErrno();
    return TRUE;
}
