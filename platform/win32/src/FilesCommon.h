// What the files part's sources share: ANSI conversions of names, the attribute
// store, stat results in Win32 terms and the sharing claims.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "plat/Paths.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace plat::fsi {

// ---- names in the ANSI code page --------------------------------------------------
std::u16string FromAnsi(const char* text);
std::string ToAnsi(std::u16string_view text);
// The Win32 "copy a text out" rule: the length without the terminator, or the size
// needed with it when the buffer is too small (nothing written then).
DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size);
DWORD CopyOut(std::u16string_view text, char* buffer, DWORD size);
// As CopyOut for a path, pointing *filePart at its last component (null when the
// path ends in a separator or is a drive root).
DWORD CopyOutPath(std::u16string_view path, WCHAR* buffer, DWORD size, WCHAR** filePart);
DWORD CopyOutPath(std::u16string_view path, char* buffer, DWORD size, char** filePart);

// ---- attributes ----------------------------------------------------------------------
// The attribute bits this layer keeps in the side store.
inline constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// The Win32 attributes of an entry (FILE_ATTRIBUTE_NORMAL when none apply).
DWORD AttributesOf(const std::string& host, const struct stat& st);
DWORD AttributesOfFd(int fd, const struct stat& st);
// Sets the settable attributes (read-only through the write permission of files).
bool StoreAttributes(const std::string& host, bool directory, DWORD attributes);
bool StoreAttributesFd(int fd, bool directory, DWORD attributes);

// Creation (birth where known), last access and last write times.
struct EntryTimes {
    FILETIME creation, access, write;
};
EntryTimes TimesOf(const struct stat& st, const std::string* host, int fd);

// The error for a name that does not exist: file or path not found.
inline DWORD NotFoundError(const HostPath& hp) {
    return hp.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// ---- sharing -------------------------------------------------------------------------
// Sharing between handles of the machine root: each open records what it does
// (read, write, delete) and what it refuses to share; a new open that conflicts
// fails with ERROR_SHARING_VIOLATION.

// Held while claims are checked and made and while a name is deleted or moved,
// so that opens of the whole machine see one order. Never nested.
class ShareGate {
public:
    ShareGate();
    ~ShareGate();
    ShareGate(const ShareGate&) = delete;
    ShareGate& operator=(const ShareGate&) = delete;

private:
    int fd_ = -1;
};

// Records the claims of an open on `fd` (a descriptor of its own, so the claims
// go when it closes); the gate must be held. *lockFd receives the descriptor that
// carries them: fd itself, a second one to be closed with the object, or -1 when
// nothing is claimed. Returns 0 or ERROR_SHARING_VIOLATION.
DWORD ClaimSharing(int fd, bool fdReadable, DWORD access, DWORD share, int* lockFd);
// 0 when no open of the file at `host` refuses to share delete access (folders
// and vanished names pass), else ERROR_SHARING_VIOLATION; the gate must be held.
DWORD CheckDeleteAccess(const std::string& host);

}  // namespace plat::fsi
