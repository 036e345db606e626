// Static file functions over the system's file handles. Handles are signed 32-bit
// (-1 for none); dates are packed as the 16-bit file date in the high half and the
// 16-bit file time in the low half, in local time.
#pragma once

#include "Ardavel/Object.h"

class ARDAVEL_API _FileUtility {
public:
    // The low two bits of a mode choose the access: read, write, both, none.
    enum AccessMode : DWORD {
        accessRead = 0,
        accessWrite = 1,
        accessReadWrite = 2,
        accessNone = 3
    };
    // Bits 4..7 choose the sharing.
    enum ShareMode : DWORD {
        shareCompatible = 0x00,
        shareExclusive = 0x10,
        shareDenyWrite = 0x20,
        shareDenyRead = 0x30,
        shareDenyNone = 0x40,
    };

    // An existing file; -1 on failure, and for a sharing code above 4
    // (ERROR_INVALID_PARAMETER).
    static LONG fileOpen(const WCHAR* path, DWORD mode);
    // Creates or truncates the file for reading and writing, unshared.
    static LONG fileCreate(const WCHAR* path);
    static bool fileClose(LONG handle);
    // The bytes moved, or -1.
    static LONG fileRead(LONG handle, void* buffer, DWORD count);
    static LONG fileWrite(LONG handle, const void* buffer, DWORD count);
    // The new position; the system's failure value (-1) on failure.
    static LONG fileSeek(LONG handle, LONG offset, DWORD origin);

    // The last-write date and time of a file (not a folder), or -1.
    static LONG fileAge(const WCHAR* path);
    static bool fileExists(const WCHAR* path);
    // The attribute bits, or -1.
    static LONG fileGetAttr(const WCHAR* path);
    // 0, or the system error code.
    static LONG fileSetAttr(const WCHAR* path, DWORD attributes);
    static LONG fileGetDate(LONG handle);
    // 0, or the system error code.
    static LONG fileSetDate(LONG handle, LONG packed);
};
