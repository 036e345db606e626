#include "JobClaim.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "machine/Root.h"

namespace plat::spool {

JobClaim& JobClaim::operator=(JobClaim&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        job_ = other.job_;
        other.fd_ = -1;
    }
    return *this;
}

ClaimResult JobClaim::TryTake(DWORD jobId) {
    Release();
    std::string folder = RootPath() + "/spool";
    MakeOwnerFolder(folder);
    int fd = OpenOwnerFile(folder + "/jobs.lock", O_RDWR | O_CLOEXEC);
    if (fd < 0) return ClaimResult::Unavailable;
    // Locks of the open file itself (not of the process): released with the last
    // descriptor, and in conflict with every other open of the file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(jobId);
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        int error = errno;
        close(fd);
        return error == EAGAIN || error == EACCES ? ClaimResult::HeldElsewhere
                                                  : ClaimResult::Unavailable;
    }
    fd_ = fd;
    job_ = jobId;
    return ClaimResult::Taken;
}

void JobClaim::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    job_ = 0;
}

}  // namespace plat::spool
