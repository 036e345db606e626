#include "SpoolFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace plat::spool {

SpoolFile::~SpoolFile() {
    if (mapped_) munmap(mapped_, mappedSize_);
    if (fd_ >= 0) close(fd_);
}

bool SpoolFile::Open(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size <= 0) return true;  // read, if anything is there
    // A job's data only ever grow once it is queued, so the length seen now stays
    // backed by the file for as long as the job is printed.
    size_t size = static_cast<size_t>(st.st_size);
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED) return true;
    madvise(p, size, MADV_SEQUENTIAL);
    mapped_ = static_cast<BYTE*>(p);
    mappedSize_ = size;
    return true;
}

bool SpoolFile::Next(size_t maxBytes, BYTE** data, size_t* size) {
    maxBytes = std::max<size_t>(maxBytes, 1);
    if (offset_ < mappedSize_) {
        *data = mapped_ + offset_;
        *size = std::min(maxBytes, mappedSize_ - offset_);
        // The pages of a window are mapped in one step ahead of their chunks rather
        // than one fault at a time as they are sent; where the system cannot, they
        // fault in as before.
        if (offset_ + *size > populated_) {
            size_t end = std::min(mappedSize_, std::max(offset_ + *size, populated_ + kWindow));
            madvise(mapped_ + populated_, end - populated_, MADV_POPULATE_READ);
            populated_ = end;
        }
        offset_ += *size;
        return true;
    }
    // Past the mapping (or without one), what the file holds now is read, as a
    // reader of the file would find it.
    buffer_.resize(maxBytes);
    for (;;) {
        ssize_t n = pread(fd_, buffer_.data(), maxBytes, static_cast<off_t>(offset_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        *data = buffer_.data();
        *size = static_cast<size_t>(n);
        offset_ += *size;
        return true;
    }
}

}  // namespace plat::spool
