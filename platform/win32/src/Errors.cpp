/*
 * Keeps the Win32 last error separately for each thread and translates host errno values into
 * Win32 codes. FailWithErrno and FailWith store a code and return FALSE, so a BOOL function can
 * record its error and fail in one return statement. A stored code stays until the same thread
 * sets another, so a caller that wants success to be visible must store ERROR_SUCCESS itself.
 */
#include <cerrno>

#include "plat/Errno.h"
#include "win32/errors.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD WINAPI GetLastError(void) { return t_lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

namespace plat {

DWORD ErrnoToWin32(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EBUSY:
            return ERROR_BUSY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case ENOSYS:
        case EOPNOTSUPP:
            return ERROR_NOT_SUPPORTED;
        case EAGAIN:
            return ERROR_BUSY;
        case ESPIPE:
            return ERROR_SEEK;
        case EIO:
            return ERROR_GEN_FAILURE;
        case ENODEV:
        case ENXIO:
            return ERROR_DEV_NOT_EXIST;
        case EFBIG:
            return ERROR_HANDLE_DISK_FULL;
        // An errno without a case still becomes an error, so a failure cannot turn into
        // ERROR_SUCCESS.
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Call this directly after the failing host call, since another library call in between may change
// errno.
BOOL FailWithErrno() {
    SetLastError(ErrnoToWin32(errno));
    return FALSE;
}

BOOL FailWith(DWORD code) {
    SetLastError(code);
    return FALSE;
}

}  // namespace plat
