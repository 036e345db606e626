/*
 * Wraps Win32 file calls in functions that pass handles and file dates as LONG. Opening, reading,
 * seeking and the date getters report failure as -1, whereas fileSetAttr and fileSetDate return 0
 * for success and otherwise the system's error code. File dates travel in the packed DOS form that
 * Packed makes and fileSetDate takes apart.
 */
#include "Ardavel/FileUtility.h"

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/time.h"

namespace {

// Widening with the sign turns -1 back into INVALID_HANDLE_VALUE, so a failed open stays
// recognisable.
HANDLE ToHandle(LONG handle) { return reinterpret_cast<HANDLE>(intptr_t(handle)); }

LONG FromHandle(HANDLE handle) {
    // The layer's handles are small positive numbers, as the signed form expects.
    return handle == INVALID_HANDLE_VALUE ? -1 : LONG(reinterpret_cast<intptr_t>(handle));
}

// Puts the local DOS date in the high 16 bits and the time in the low 16. Dates from 2044 on set
// the top bit and come out negative, so test for -1, not for a sign.
LONG Packed(const FILETIME& universal) {
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&universal, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time))
        return -1;
    return LONG(DWORD(date) << 16 | time);
}

}  // namespace

LONG _FileUtility::fileOpen(const WCHAR* path, DWORD mode) {
    static const DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, 0};
    static const DWORD sharing[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE};
    // The low two bits of mode pick the access and bits 4 to 7 the sharing. For example, 0x42
    // opens for reading and writing (entry 2) and lets others do both (entry 4). Sharing values
    // above 4 are refused before they can index past the table.
    DWORD share = (mode >> 4) & 0xF;
    if (share >= sizeof sharing / sizeof sharing[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return FromHandle(CreateFileW(path, access[mode & 3], sharing[share], nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Empties a file that already exists, and shares it with nobody until the handle is closed.
LONG _FileUtility::fileCreate(const WCHAR* path) {
    return FromHandle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool _FileUtility::fileClose(LONG handle) { return CloseHandle(ToHandle(handle)) != FALSE; }

// A result of 0 is a success that moved nothing, as at the end of a file; only -1 is a failure.
LONG _FileUtility::fileRead(LONG handle, void* buffer, DWORD count) {
    DWORD moved = 0;
    return ReadFile(ToHandle(handle), buffer, count, &moved, nullptr) ? LONG(moved) : -1;
}

LONG _FileUtility::fileWrite(LONG handle, const void* buffer, DWORD count) {
    DWORD moved = 0;
    return WriteFile(ToHandle(handle), buffer, count, &moved, nullptr) ? LONG(moved) : -1;
}

LONG _FileUtility::fileSeek(LONG handle, LONG offset, DWORD origin) {
    return LONG(SetFilePointer(ToHandle(handle), offset, nullptr, origin));
}

LONG _FileUtility::fileAge(const WCHAR* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return Packed(data.ftLastWriteTime);
}

// A directory does not count, because fileAge gives -1 for it.
bool _FileUtility::fileExists(const WCHAR* path) { return fileAge(path) != -1; }

LONG _FileUtility::fileGetAttr(const WCHAR* path) { return LONG(GetFileAttributesW(path)); }

LONG _FileUtility::fileSetAttr(const WCHAR* path, DWORD attributes) {
    return SetFileAttributesW(path, attributes) ? 0 : LONG(GetLastError());
}

LONG _FileUtility::fileGetDate(LONG handle) {
    FILETIME written;
    if (!GetFileTime(ToHandle(handle), nullptr, nullptr, &written)) return -1;
    return Packed(written);
}

LONG _FileUtility::fileSetDate(LONG handle, LONG packed) {
    FILETIME local, universal;
    // The chain stops at the first call that fails, so GetLastError belongs to that call. Only the
    // write time is set.
    if (!DosDateTimeToFileTime(WORD(DWORD(packed) >> 16), WORD(packed), &local) ||
        !LocalFileTimeToFileTime(&local, &universal) ||
        !SetFileTime(ToHandle(handle), nullptr, nullptr, &universal))
        return LONG(GetLastError());
    return 0;
}
