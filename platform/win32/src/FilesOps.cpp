// Files and folders by name: delete, copy, move, folders, attributes and
// temporary names.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "FilesCommon.h"
#include "machine/Clock.h"
#include "plat/Errno.h"
#include "plat/FileObject.h"
#include "plat/FileTime.h"
#include "machine/Unicode.h"
#include "win32/errors.h"

using plat::FailWith;
using plat::HostPath;
using plat::fsi::FromAnsi;
using plat::fsi::NotFoundError;

namespace {

// Maps a name that must exist; false with the last error set otherwise.
bool MapExisting(std::u16string_view name, HostPath& hp) {
    // A name that can't be mapped keeps the mapper's error; one that maps but is missing gets file
    // or path not found, depending on whether its parent exists.
    if (DWORD err = plat::MapWindowsPath(name, hp)) return FailWith(err);
    if (!hp.exists) return FailWith(NotFoundError(hp));
    return true;
}

// Compares host paths, so different Windows spellings that map to the same host path count as
// equal. If the current directory can't be mapped or is gone, the answer is false.
bool IsCurrentDirectory(const HostPath& hp) {
    HostPath cur;
    return plat::MapWindowsPath(plat::CurrentDirectory(), cur) == 0 && cur.exists &&
           cur.host == hp.host;
}

// On failure errno is left from stat for GetAttributesAt to report. INVALID_FILE_ATTRIBUTES has
// all bits set, so callers that test only the read-only bit also refuse an entry that can't be
// read.
DWORD CurrentAttributes(const HostPath& hp) {
    struct stat st;
    if (::stat(hp.host.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return plat::fsi::AttributesOf(hp.host, st);
}

// ---- delete ------------------------------------------------------------------------------------

BOOL DeleteAt(std::u16string_view name) {
    HostPath hp;
    if (!MapExisting(name, hp)) return FALSE;
    // Folders go through RemoveFolderAt.
    if (hp.isDirectory) return FailWith(ERROR_ACCESS_DENIED);
    if (CurrentAttributes(hp) & FILE_ATTRIBUTE_READONLY) return FailWith(ERROR_ACCESS_DENIED);
    // Held from the sharing check through the unlink, so no open can make a claim in between; the
    // destructor releases it on each return.
    plat::fsi::ShareGate gate;
    if (DWORD err = plat::fsi::CheckDeleteAccess(hp.host)) return FailWith(err);
    if (::unlink(hp.host.c_str()) != 0) return plat::FailWithErrno();
    return TRUE;
}

// ---- copy
// -----------------------------------------------------------------------------------------

BOOL CopyAt(std::u16string_view from, std::u16string_view to, BOOL failIfExists) {
    // CreateFileW needs terminated strings, which a view doesn't promise, hence the copies.
    std::u16string source(from), target(to);
    // Sharing only read access makes this open conflict with handles that write to or delete the
    // source, so the content stays put during the copy.
    HANDLE in = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return FALSE;
    auto inFile = plat::ReferenceHandleAs<plat::FileObject>(in);
    struct stat st;
    // Attributes and times come from the open descriptor, not from the name, so they belong to the
    // very file being copied.
    if (!inFile || ::fstat(inFile->Fd(), &st) != 0) {
        CloseHandle(in);
        return FailWith(ERROR_ACCESS_DENIED);
    }
    // FILE_ATTRIBUTE_NORMAL is valid only on its own and is dropped before the other flags are
    // added.
    DWORD attributes = plat::fsi::AttributesOfFd(inFile->Fd(), st) & ~DWORD(FILE_ATTRIBUTE_NORMAL);
    HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr,
                             failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                             attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        // Saved because closing the source may change the last error.
        DWORD err = GetLastError();
        CloseHandle(in);
        return FailWith(err);
    }
    // Copies in blocks of 64 KiB; the size fits the DWORD counts of ReadFile and WriteFile.
    std::vector<char> buffer(1 << 16);
    BOOL ok = TRUE;
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            ok = FALSE;
            break;
        }
        // A successful read of zero bytes is the end of the file, so an empty source gives an
        // empty target.
        if (got == 0) break;
        if (!WriteFile(out, buffer.data(), got, &put, nullptr) || put != got) {
            ok = FALSE;
            break;
        }
    }
    // Taken before the time is set and the handles closed, since those calls can overwrite it.
    DWORD err = GetLastError();
    if (ok) {
        // Set after the last write, which would otherwise move the time forward again. The null
        // arguments leave creation and access times as the new file got them.
        FILETIME write = plat::TimespecToFileTime(st.st_mtim);
        SetFileTime(out, nullptr, nullptr, &write);
    }
    CloseHandle(out);
    CloseHandle(in);
    if (!ok) return FailWith(err);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// ---- move --------------------------------------------------------------------------------------

bool SameEntry(const std::string& a, const std::string& b) {
    // Device and inode together identify an entry, so two spellings of one name compare equal, and
    // so do hard links. If either stat fails, they count as different.
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// "/r/c/a.txt" gives "/r/c", without the slash.
std::string ParentOf(const std::string& host) { return host.substr(0, host.rfind('/')); }

// Takes the new name as a raw pointer so that a null can be reported here for both MoveFileEx
// forms. All checks on names and flags come first, then the sharing checks, then the rename.
BOOL MoveAt(std::u16string_view from, const WCHAR* toText, DWORD flags) {
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return FailWith(ERROR_NOT_SUPPORTED);
    if (!toText) return FailWith(ERROR_INVALID_PARAMETER);
    std::u16string_view to = plat::WideView(toText);
    HostPath src, dst;
    if (!MapExisting(from, src)) return FALSE;
    if (src.isDriveRoot) return FailWith(ERROR_ACCESS_DENIED);
    if (DWORD err = plat::MapWindowsPath(to, dst)) return FailWith(err);
    // The new name may be missing but its folder may not: no folders are created on the way.
    if (!dst.parentExists) return FailWith(ERROR_PATH_NOT_FOUND);
    if (dst.isDriveRoot) return FailWith(ERROR_ACCESS_DENIED);

    std::string target = dst.host;
    bool replace = false;
    if (dst.exists) {
        // Moving "readme.txt" to "README.txt" finds the source itself as the target, as look-up
        // ignores case. It must not count as a name already taken.
        if (SameEntry(src.host, dst.host)) {
            // Only the case changes: take the new name as given.
            target = ParentOf(dst.host) + "/" + plat::Utf16ToUtf8(dst.windows.parts.back());
            // The new spelling is the one already on disk, so there is nothing to rename.
            if (target == src.host) return TRUE;
        } else {
            if (!(flags & MOVEFILE_REPLACE_EXISTING)) return FailWith(ERROR_ALREADY_EXISTS);
            // MOVEFILE_REPLACE_EXISTING works for files only; neither side may be a folder.
            if (dst.isDirectory || src.isDirectory) return FailWith(ERROR_ACCESS_DENIED);
            if (CurrentAttributes(dst) & FILE_ATTRIBUTE_READONLY) {
                return FailWith(ERROR_ACCESS_DENIED);
            }
            replace = true;
        }
    }
    if (src.isDirectory && IsCurrentDirectory(src)) return FailWith(ERROR_SHARING_VIOLATION);

    // Covers the checks and the rename together, so that no open can claim either name between
    // them.
    plat::fsi::ShareGate gate;
    if (DWORD err = plat::fsi::CheckDeleteAccess(src.host)) return FailWith(err);
    // Replacing removes the old target, so its open handles must share delete access too.
    if (replace) {
        if (DWORD err = plat::fsi::CheckDeleteAccess(dst.host)) return FailWith(err);
    }
    // Plain rename is used where overwriting is intended or only the case changes. Otherwise
    // RENAME_NOREPLACE makes the kernel refuse a name that appeared after the look-up, instead of
    // silently overwriting it.
    int rc = replace || target != dst.host ? ::rename(src.host.c_str(), target.c_str())
                                           : ::renameat2(AT_FDCWD, src.host.c_str(), AT_FDCWD,
                                                         target.c_str(), RENAME_NOREPLACE);
    // Moving a folder into itself also gives EINVAL. The second rename then fails the same way,
    // and the switch below reports it.
    if (rc != 0 && errno == EINVAL && !replace) {
        // A file system without no-replace renames; the look-up above decided.
        rc = ::rename(src.host.c_str(), target.c_str());
    }
    if (rc == 0) return TRUE;
    switch (errno) {
        case EEXIST:
            return FailWith(ERROR_ALREADY_EXISTS);
        case EINVAL:
            return FailWith(ERROR_SHARING_VIOLATION);  // a folder into itself
        // Source and target are on different file systems, where rename can't work; the flags
        // decide what happens next.
        case EXDEV:
            break;
        default:
            return plat::FailWithErrno();
    }
    // Folders are never copied across file systems, whatever the flags say.
    if (src.isDirectory || !(flags & MOVEFILE_COPY_ALLOWED)) {
        return FailWith(ERROR_NOT_SAME_DEVICE);
    }
    std::u16string fromText(from);
    if (!CopyAt(fromText, to, !replace)) return FALSE;
    return ::unlink(src.host.c_str()) == 0 ? TRUE : plat::FailWithErrno();
}

// ---- folders ------------------------------------------------------------------------------------

BOOL CreateFolderAt(std::u16string_view name) {
    HostPath hp;
    if (DWORD err = plat::MapWindowsPath(name, hp)) return FailWith(err);
    // Tested before the parent, so an existing file of that name also gives ERROR_ALREADY_EXISTS.
    if (hp.exists) return FailWith(ERROR_ALREADY_EXISTS);
    if (!hp.parentExists) return FailWith(ERROR_PATH_NOT_FOUND);
    // Folders of the root are its owner's alone (see machine/Root.h).
    if (::mkdir(hp.host.c_str(), 0700) != 0) return plat::FailWithErrno();
    return TRUE;
}

BOOL RemoveFolderAt(std::u16string_view name) {
    HostPath hp;
    if (!MapExisting(name, hp)) return FALSE;
    // A file is refused here, as DeleteAt refuses a folder.
    if (!hp.isDirectory) return FailWith(ERROR_DIRECTORY);
    if (hp.isDriveRoot) return FailWith(ERROR_ACCESS_DENIED);
    if (CurrentAttributes(hp) & FILE_ATTRIBUTE_READONLY) return FailWith(ERROR_ACCESS_DENIED);
    // The process's current directory is held open on Windows.
    if (IsCurrentDirectory(hp)) return FailWith(ERROR_SHARING_VIOLATION);
    if (::rmdir(hp.host.c_str()) != 0) {
        // POSIX allows either code for a folder that still has entries.
        if (errno == ENOTEMPTY || errno == EEXIST) return FailWith(ERROR_DIR_NOT_EMPTY);
        return plat::FailWithErrno();
    }
    return TRUE;
}

// ---- attributes ---------------------------------------------------------------------------------

DWORD GetAttributesAt(std::u16string_view name) {
    HostPath hp;
    if (!MapExisting(name, hp)) return INVALID_FILE_ATTRIBUTES;
    DWORD attrs = CurrentAttributes(hp);
    // Uses the errno that the failed stat in CurrentAttributes left behind, so nothing may run
    // between the two.
    if (attrs == INVALID_FILE_ATTRIBUTES) plat::FailWithErrno();
    return attrs;
}

BOOL SetAttributesAt(std::u16string_view name, DWORD attributes) {
    HostPath hp;
    if (!MapExisting(name, hp)) return FALSE;
    // Other bits are dropped, not refused: FILE_ATTRIBUTE_NORMAL alone becomes 0, and a caller may
    // pass back FILE_ATTRIBUTE_DIRECTORY unharmed.
    constexpr DWORD kSettable = plat::fsi::kStoredAttributes | FILE_ATTRIBUTE_READONLY;
    if (!plat::fsi::StoreAttributes(hp.host, hp.isDirectory, attributes & kSettable)) {
        return plat::FailWithErrno();
    }
    return TRUE;
}

BOOL GetAttributesExAt(std::u16string_view name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    // The standard level is the only one supported; it decides the structure that info is taken to
    // point to.
    if (level != GetFileExInfoStandard) return FailWith(ERROR_INVALID_PARAMETER);
    if (!info) return FailWith(ERROR_INVALID_PARAMETER);
    HostPath hp;
    if (!MapExisting(name, hp)) return FALSE;
    struct stat st;
    // One stat feeds attributes, times and size, so they describe the same moment.
    if (::stat(hp.host.c_str(), &st) != 0) return plat::FailWithErrno();
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    plat::fsi::EntryTimes t = plat::fsi::TimesOf(st, &hp.host, -1);
    data->dwFileAttributes = plat::fsi::AttributesOf(hp.host, st);
    data->ftCreationTime = t.creation;
    data->ftLastAccessTime = t.access;
    data->ftLastWriteTime = t.write;
    // Folders report size 0, as they do in a search.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

// ---- temporary names -------------------------------------------------------------------------

UINT TempNameAt(std::u16string_view folder, std::u16string_view prefix, UINT unique,
                std::u16string& out) {
    HostPath hp;
    if (DWORD err = plat::MapWindowsPath(folder, hp)) return FailWith(err);
    if (!hp.exists || !hp.isDirectory) return FailWith(ERROR_DIRECTORY);
    // A drive root gets no extra separator, other folders do.
    std::u16string base = hp.windows.Text() + (hp.isDriveRoot ? u"" : u"\\");
    // At most three characters of the prefix are used; a shorter one is taken whole.
    base += prefix.substr(0, 3);
    // Room for four hex digits and ".TMP". A base of 251 units is the longest allowed: 251 + 8 =
    // 259, plus the terminator makes MAX_PATH.
    if (base.size() + 4 + 4 >= MAX_PATH) return FailWith(ERROR_BUFFER_OVERFLOW);
    // Digits aren't padded: 0x1A gives "1A.TMP". The mask keeps them to four, so hex has room for
    // them and the terminator.
    auto form = [&](UINT n) {
        char hex[8];
        snprintf(hex, sizeof hex, "%X", n & 0xFFFFu);
        return base + plat::Utf8ToUtf16(hex) + u".TMP";
    };
    // With a number from the caller the name is only formed; no file is created or looked for.
    // 0x12345 gives "2345.TMP" and returns 0x2345.
    if (unique) {
        out = form(unique);
        return unique & 0xFFFFu;
    }
    // Start somewhere that differs between calls and processes, then walk.
    UINT start = static_cast<UINT>((plat::ClockNowMs() ^ static_cast<UINT>(getpid())) & 0xFFFFu);
    // Tries each number from 1 to 0xFFFF once. Starting at 0xFFFE the first is 0xFFFF, and the
    // next wraps to 1. Zero never comes up, as it is the failure result.
    for (UINT i = 0; i < 0xFFFFu; ++i) {
        UINT n = (start + i) % 0xFFFFu + 1;  // 1..0xFFFF
        std::u16string candidate = form(n);
        // CREATE_NEW tests and takes the name in one step, so two callers can't get the same one.
        // The empty file stays behind to hold the name.
        HANDLE h = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            out = candidate;
            SetLastError(ERROR_SUCCESS);
            return n;
        }
        // Only a taken name is worth another try. Other errors, such as a folder that can't be
        // written, would repeat for each number, so the last error from CreateFileW is left for
        // the caller.
        if (GetLastError() != ERROR_FILE_EXISTS) return 0;
    }
    return FailWith(ERROR_FILE_EXISTS);
}

}  // namespace

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
    if (!lpFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return DeleteAt(plat::WideView(lpFileName));
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName) return FailWith(ERROR_INVALID_PARAMETER);
    // DeleteAt gets a view of a temporary string that lives until the call is over; the other ANSI
    // forms lean on this as well.
    return DeleteAt(FromAnsi(lpFileName));
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return CopyAt(plat::WideView(lpExistingFileName), plat::WideView(lpNewFileName), bFailIfExists);
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return CopyAt(FromAnsi(lpExistingFileName), FromAnsi(lpNewFileName), bFailIfExists);
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    // A null new name is not tested here but in MoveAt, after the flags.
    if (!lpExistingFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return MoveAt(plat::WideView(lpExistingFileName), lpNewFileName, dwFlags);
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName) return FailWith(ERROR_INVALID_PARAMETER);
    std::u16string to = FromAnsi(lpNewFileName);
    // The null is passed on as null, so that MoveAt sees it and not an empty name. The converted
    // string is a local because MoveAt keeps a pointer into it.
    return MoveAt(FromAnsi(lpExistingFileName), lpNewFileName ? to.c_str() : nullptr, dwFlags);
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    // Without MOVEFILE_REPLACE_EXISTING, an existing target makes the plain move fail.
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

// The security attributes are ignored; CreateFolderAt gives each folder the same mode.
BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    if (!lpPathName) return FailWith(ERROR_INVALID_PARAMETER);
    return CreateFolderAt(plat::WideView(lpPathName));
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    if (!lpPathName) return FailWith(ERROR_INVALID_PARAMETER);
    return CreateFolderAt(FromAnsi(lpPathName));
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName) return FailWith(ERROR_INVALID_PARAMETER);
    return RemoveFolderAt(plat::WideView(lpPathName));
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName) return FailWith(ERROR_INVALID_PARAMETER);
    return RemoveFolderAt(FromAnsi(lpPathName));
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
    if (!lpFileName) {
        // Zero is not this function's failure value, so FailWith's FALSE can't be returned here.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetAttributesAt(plat::WideView(lpFileName));
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetAttributesAt(FromAnsi(lpFileName));
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    if (!lpFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return SetAttributesAt(plat::WideView(lpFileName), dwFileAttributes);
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    if (!lpFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return SetAttributesAt(FromAnsi(lpFileName), dwFileAttributes);
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                 LPVOID lpFileInformation) {
    if (!lpFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return GetAttributesExAt(plat::WideView(lpFileName), fInfoLevelId, lpFileInformation);
}

BOOL WINAPI GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                 LPVOID lpFileInformation) {
    if (!lpFileName) return FailWith(ERROR_INVALID_PARAMETER);
    return GetAttributesExAt(FromAnsi(lpFileName), fInfoLevelId, lpFileInformation);
}

UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                             LPWSTR lpTempFileName) {
    if (!lpPathName || !lpTempFileName) return FailWith(ERROR_INVALID_PARAMETER);
    std::u16string out;
    UINT n = TempNameAt(plat::WideView(lpPathName), plat::WideView(lpPrefixString), uUnique, out);
    // Always fits, thanks to the length check in TempNameAt; the caller's buffer must hold
    // MAX_PATH units.
    if (n) plat::fsi::CopyOut(out, lpTempFileName, MAX_PATH);
    return n;
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                             LPSTR lpTempFileName) {
    if (!lpPathName || !lpTempFileName) return FailWith(ERROR_INVALID_PARAMETER);
    std::u16string out;
    UINT n = TempNameAt(FromAnsi(lpPathName), FromAnsi(lpPrefixString), uUnique, out);
    // The ANSI text may be longer than the wide one that was checked. CopyOut returns 259 for a
    // text of 259 bytes, which fits, but 261 for one of 260, the size it would need with the
    // terminator.
    if (n && plat::fsi::CopyOut(out, lpTempFileName, MAX_PATH) >= MAX_PATH) {
        return FailWith(ERROR_BUFFER_OVERFLOW);
    }
    return n;
}
