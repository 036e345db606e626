/*
 * Translates statuses into texts and Win32 codes into statuses through two constant tables. Texts
 * are found by index and codes by a linear search; both look-ups fall back to the unsuccessful
 * status, so each input gets an answer.
 */
#include "TrovixStatus.h"

#include <iterator>

namespace {

// Indexed by the status value: the order must follow the numbering of TROVIX_STATUS, and a new
// text must go in at its status's position.
const LPCSTR kTexts[] = {
    "Success",
    "No more file (notification queue is empty)",
    "Already registered",
    "Device is not connected",
    "Device is not registered or already unregistered",
    "File not found",
    "Busy",
    "Time out (no response)",
    "Invalid parameter",
    "Insufficient resources",
    "Feature is not supported",
    "Operation in progress",
    "Unsuccessful",
};

struct Win32Status {
    DWORD code;
    TROVIX_STATUS status;
};

const Win32Status kMap[] = {
    {ERROR_SUCCESS, TROVIX_SUCCESS},
    {ERROR_FILE_NOT_FOUND, TROVIX_FILE_NOT_FOUND},
    {ERROR_NOT_ENOUGH_MEMORY, TROVIX_INSUFFICIENT_RESOURCES},
    {ERROR_NO_MORE_FILES, TROVIX_NO_MORE_FILES},
    {ERROR_NOT_SUPPORTED, TROVIX_NOT_SUPPORTED},
    {ERROR_INVALID_PARAMETER, TROVIX_INVALID_PARAMETER},
    {ERROR_BUSY, TROVIX_BUSY},
    {ERROR_IO_PENDING, TROVIX_IN_PROGRESS},
    {ERROR_DEVICE_NOT_CONNECTED, TROVIX_DEVICE_NOT_CONNECTED},
    {ERROR_TIMEOUT, TROVIX_TIMEOUT},
};

}  // namespace

LPCSTR TrovixStatusText(TROVIX_STATUS status) {
    if (status < std::size(kTexts)) return kTexts[status];
    return kTexts[TROVIX_UNSUCCESSFUL];
}

TROVIX_STATUS TrovixStatusFromWin32(DWORD code) {
    for (const Win32Status& entry : kMap)
        if (entry.code == code) return entry.status;
    // ERROR_GEN_FAILURE, for one, has no row and ends here.
    return TROVIX_UNSUCCESSFUL;
}
