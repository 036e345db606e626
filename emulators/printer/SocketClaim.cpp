#include "SocketClaim.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "machine/Root.h"

namespace emu {

int ClaimSocketPath(const std::string& socketPath) {
    // The lock file stays: removing it could let two emulators hold two files of
    // one name.
    int fd = plat::OpenOwnerFile(socketPath + ".lock", O_RDWR);
    if (fd < 0) return -1;
    // A lock of the open file, not of the process: a second claim in the same
    // process conflicts too.
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void ReleaseSocketClaim(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

}  // namespace emu
