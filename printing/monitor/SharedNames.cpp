#include "SharedNames.h"

#include <tchar.h>

namespace {

struct SharedName {
    TSharedObject object;
    LPCTSTR format;
    BOOL globalOnNt;
};
constexpr SharedName kNames[] = {
    {SharedStatusMapping, _T("VESK_DEVICE_STATUS.%s"), TRUE},
    {SharedStatusMutex, _T("KOVEL.Vqlm.Status.%s.Mutex"), TRUE},
    {SharedCancelEvent, _T("KOVEL.Vqlm.Console.%s.Cancel"), FALSE},
    {SharedResumeEvent, _T("KOVEL.Vqlm.Console.%s.Resume"), FALSE},
};

const SharedName* FindName(TSharedObject object) {
    for (const SharedName& entry : kNames) {
        if (entry.object == object) return &entry;
    }
    return nullptr;
}

}  // namespace

BOOL IsNtPlatform() {
    OSVERSIONINFO info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    // A system that cannot say is taken as NT: the 9x family always answers.
    if (!GetVersionEx(&info)) return TRUE;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

BOOL IsCreatedGlobal(TSharedObject object) {
    const SharedName* entry = FindName(object);
    return entry != nullptr && entry->globalOnNt && IsNtPlatform();
}

BOOL FormatSharedName(TSharedObject object, LPCTSTR pszPortName, BOOL bGlobal, LPTSTR pszName,
                      size_t cchName) {
    const SharedName* entry = FindName(object);
    if (entry == nullptr || pszPortName == nullptr || pszName == nullptr || cchName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pszName[0] = 0;
    static constexpr TCHAR kGlobal[] = _T("Global\\");
    size_t used = bGlobal ? _tcslen(kGlobal) : 0;
    int n = -1;
    if (used < cchName) {
        _tcsncpy(pszName, kGlobal, used);
        n = _sntprintf(pszName + used, cchName - used, entry->format, pszPortName);
    }
    if (n < 0 || static_cast<size_t>(n) >= cchName - used) {
        pszName[0] = 0;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return TRUE;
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
    if (!FormatMonitorName(object, pszPortName, szName, SHARED_NAME_SIZE)) return nullptr;
    return CreateEvent(nullptr, FALSE, FALSE, szName);
}
