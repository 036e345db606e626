// The installation entry points the layer does not carry out (see
// win32/setupapi_install.h, newdev.h, difxapi.h).
#include "newdev.h"
#include "win32/errors.h"
#include "win32/setupapi_install.h"

namespace {

// Gives programs that link against the driver installation calls something to bind to, while
// nothing is installed. Calls with a result set ERROR_CALL_NOT_IMPLEMENTED and return the failure
// value of their return type; the void ones do nothing. No argument is read and no output is
// written, so callers must look at the result first.
BOOL NotImplemented() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

// For calls whose failure value is INVALID_HANDLE_VALUE: a null here would pass a caller's usual
// check as a good handle.
template <class Handle>
Handle NoHandle() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return reinterpret_cast<Handle>(INVALID_HANDLE_VALUE);
}

}  // namespace

HDEVINFO WINAPI SetupDiCreateDeviceInfoList(const GUID*, HWND) { return NoHandle<HDEVINFO>(); }
BOOL WINAPI SetupDiCreateDeviceInfoA(HDEVINFO, PCSTR, const GUID*, PCSTR, HWND, DWORD,
                                     PSP_DEVINFO_DATA) {
    return NotImplemented();
}
BOOL WINAPI SetupDiSetDeviceRegistryPropertyA(HDEVINFO, PSP_DEVINFO_DATA, DWORD, const BYTE*,
                                              DWORD) {
    return NotImplemented();
}
BOOL WINAPI SetupDiRegisterDeviceInfo(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PSP_DETSIG_CMPPROC, PVOID,
                                      PSP_DEVINFO_DATA) {
    return NotImplemented();
}
BOOL WINAPI SetupDiOpenDeviceInfoA(HDEVINFO, PCSTR, HWND, DWORD, PSP_DEVINFO_DATA) {
    return NotImplemented();
}
BOOL WINAPI SetupDiInstallDevice(HDEVINFO, PSP_DEVINFO_DATA) { return NotImplemented(); }
BOOL WINAPI SetupDiRemoveDeviceInterface(HDEVINFO, PSP_DEVICE_INTERFACE_DATA) {
    return NotImplemented();
}
HINF WINAPI SetupOpenInfFileA(PCSTR, PCSTR, DWORD, PUINT) { return NoHandle<HINF>(); }
// Has no result to report and leaves the last error alone, so the code from a failed open survives
// cleanup.
void WINAPI SetupCloseInfFile(HINF) {}
HSPFILEQ WINAPI SetupOpenFileQueue(void) { return NoHandle<HSPFILEQ>(); }
BOOL WINAPI SetupCloseFileQueue(HSPFILEQ) { return NotImplemented(); }
// Fails with null, not INVALID_HANDLE_VALUE, because it returns a context pointer.
PVOID WINAPI SetupInitDefaultQueueCallbackEx(HWND, HWND, UINT, DWORD, PVOID) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}
void WINAPI SetupTermDefaultQueueCallback(PVOID) {}
// Zero is FILEOP_ABORT, which tells a queue to stop.
UINT WINAPI SetupDefaultQueueCallbackA(PVOID, UINT, UINT_PTR, UINT_PTR) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}
BOOL WINAPI SetupInstallFromInfSectionA(HWND, HINF, PCSTR, UINT, HKEY, PCSTR, UINT,
                                        PSP_FILE_CALLBACK_A, PVOID, HDEVINFO, PSP_DEVINFO_DATA) {
    return NotImplemented();
}
BOOL WINAPI SetupInstallFilesFromInfSectionA(HINF, HINF, HSPFILEQ, PCSTR, PCSTR, UINT) {
    return NotImplemented();
}
BOOL WINAPI SetupCommitFileQueueA(HWND, HSPFILEQ, PSP_FILE_CALLBACK_A, PVOID) {
    return NotImplemented();
}

// The reboot flag behind the last parameter stays as the caller set it.
BOOL WINAPI UpdateDriverForPlugAndPlayDevicesA(HWND, LPCSTR, LPCSTR, DWORD, PBOOL) {
    return NotImplemented();
}
