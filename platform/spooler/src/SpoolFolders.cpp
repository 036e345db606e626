// The spooler's folders for driver and print-processor files, per environment.
#include <algorithm>

#include "SpoolCore.h"
#include "machine/Paths.h"
#include "machine/Root.h"
#include "plat/Paths.h"

namespace plat::spool {
namespace {

// The folder's name below "spool\<kind>" for an environment; null for one the
// spooler does not keep (a null or empty name is its own).
template <class Ch>
const WCHAR* EnvironmentFolder(const Ch* environment) {
    // From here on the name is UTF-16 whichever width the caller used, so one set of comparisons
    // serves both entry points.
    std::u16string name = FromWidth(environment);
    if (name.empty() || NamesEqualNoCase(name, kEnvironment)) return u"W32X86";
    if (NamesEqualNoCase(name, u"Windows 4.0")) return u"WIN40";
    // The null travels back to SpoolFolderT, which turns it into ERROR_INVALID_ENVIRONMENT.
    return nullptr;
}

template <class Ch>
BOOL SpoolFolderT(const Ch* server, const Ch* environment, DWORD level, LPBYTE buffer, DWORD cbBuf,
                  LPDWORD needed, const WCHAR* kind) {
    // Only this machine's folders are answered: null and the empty string pass, and a server name
    // of one character or more is refused.
    if (server && *server) return Fail(ERROR_INVALID_NAME);
    if (level != 1) return Fail(ERROR_INVALID_LEVEL);
    if (!needed) return Fail(ERROR_INVALID_PARAMETER);
    const WCHAR* folder = EnvironmentFolder(environment);
    if (!folder) return Fail(ERROR_INVALID_ENVIRONMENT);
    WCHAR system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns the length without the terminator on success, but the size it
    // needs when the buffer is too small. A result of MAX_PATH or more therefore means that
    // `system` does not hold the path. This exit sets no error code of its own.
    if (length == 0 || length >= MAX_PATH) return FALSE;
    std::u16string path = system;
    // The 9x family keeps them in the system folder itself.
    if (!(GetVersion() & 0x80000000u)) path += u"\\spool\\" + std::u16string(kind) + u"\\" + folder;
    // This comes before the buffer is looked at, so a call that only asks for the size gets this
    // far too.
    MakeOwnerFolder(WindowsToHostPath(path));
    // The text is measured after conversion because the widths differ in bytes: an ASCII path of
    // 30 characters needs 62 bytes as WCHAR and 31 as char, terminator included.
    std::basic_string<Ch> text = ToWidth<Ch>(path);
    *needed = static_cast<DWORD>((text.size() + 1) * sizeof(Ch));
    // `*needed` is already set here, so a caller can pass a null buffer, read the size and call
    // again.
    if (!buffer || cbBuf < *needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, reinterpret_cast<Ch*>(buffer));
    return TRUE;
}

}  // namespace
}  // namespace plat::spool

using namespace plat::spool;

BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level,
                                       LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
    // With a system folder of C:\WINDOWS\system32 and an empty environment name, this gives
    // C:\WINDOWS\system32\spool\drivers\W32X86, or the system folder alone when the top bit of
    // GetVersion is set.
    return SpoolFolderT<char>(pName, pEnvironment, Level, pDriverDirectory, cbBuf, pcbNeeded,
                              u"drivers");
}
BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                       LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
    return SpoolFolderT<WCHAR>(pName, pEnvironment, Level, pDriverDirectory, cbBuf, pcbNeeded,
                               u"drivers");
}
BOOL WINAPI GetPrintProcessorDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level,
                                        LPBYTE pPrintProcessorInfo, DWORD cbBuf,
                                        LPDWORD pcbNeeded) {
    return SpoolFolderT<char>(pName, pEnvironment, Level, pPrintProcessorInfo, cbBuf, pcbNeeded,
                              u"prtprocs");
}
BOOL WINAPI GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                        LPBYTE pPrintProcessorInfo, DWORD cbBuf,
                                        LPDWORD pcbNeeded) {
    return SpoolFolderT<WCHAR>(pName, pEnvironment, Level, pPrintProcessorInfo, cbBuf, pcbNeeded,
                               u"prtprocs");
}
