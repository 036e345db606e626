/*
 * Turns a kind of shared object and a port name into a kernel object name, and creates the port's
 * events under it. FormatMonitorName chooses the global or plain form by platform, and
 * FormatSharedName turns the formatter's result into a last error.
 */
#include "SharedNames.h"

BOOL IsNtPlatform() {
    OSVERSIONINFO info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    // A system that cannot say is taken as NT: the 9x family always answers.
    if (!GetVersionEx(&info)) return TRUE;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

BOOL IsCreatedGlobal(TSharedObject object) {
    return IsCreatedGlobal(object, IsNtPlatform() != FALSE);
}

BOOL FormatSharedName(TSharedObject object, LPCTSTR pszPortName, BOOL bGlobal, LPTSTR pszName,
                      size_t cchName) {
    TSharedNameResult result =
        FormatSharedObjectName(object, pszPortName, bGlobal != FALSE, pszName, cchName);
    if (result == SharedNameFormatted) return TRUE;
    // Every failure other than an invalid argument is reported as a name that is too long.
    SetLastError(result == SharedNameInvalid ? ERROR_INVALID_PARAMETER
                                             : ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
}

BOOL FormatMonitorName(TSharedObject object, LPCTSTR pszPortName, LPTSTR pszName, size_t cchName) {
    return FormatSharedName(object, pszPortName, IsCreatedGlobal(object), pszName, cchName);
}

HANDLE CreatePortEvent(TSharedObject object, LPCTSTR pszPortName) {
    if (object != SharedCancelEvent && object != SharedResumeEvent) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TCHAR szName[SHARED_NAME_SIZE];
    // Returning before CreateEvent keeps the last error that the formatting set.
    if (!FormatMonitorName(object, pszPortName, szName, SHARED_NAME_SIZE)) return nullptr;
    return CreateEvent(nullptr, FALSE, FALSE, szName);
}
