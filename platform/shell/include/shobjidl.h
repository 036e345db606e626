// The shell link (a shortcut file): the class CLSID_ShellLink, made by
// CoCreateInstance, with IShellLinkW for its target and description and
// IPersistFile (by QueryInterface) to load and save it.
//
// Where this layer departs from Windows:
// - The file is of the layer's own form, not the shell's: 8 bytes "SHLNK", 0,
//   1, 0 (the form's number), then the target path and the description, each as a
//   32-bit little-endian count of UTF-16 units followed by those units
//   (little-endian, no terminator), and nothing after them. The path holds fewer
//   than MAX_PATH units and the description fewer than INFOTIPSIZE. Load refuses
//   any other file with E_FAIL and leaves the object as it was.
// - Only the target and the description are kept (no arguments, working folder,
//   icon, hot key or item list).
// - Resolve never searches for a moved target and never shows a window (hwnd and
//   the flags change nothing): S_OK when the target exists,
//   HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when it does not, E_FAIL for a link
//   without a target. Windows paths are those of the machine root.
#pragma once

#include "objbase.h"
#include "win32/files.h"

#define INFOTIPSIZE 1024

// GetPath's flags: every form gives the path as stored (there are no short names
// and nothing to expand).
#define SLGP_SHORTPATH 0x0001
#define SLGP_UNCPRIORITY 0x0002
#define SLGP_RAWPATH 0x0004

// Resolve's flags.
#define SLR_NO_UI 0x0001
#define SLR_ANY_MATCH 0x0002
#define SLR_UPDATE 0x0004
#define SLR_NOUPDATE 0x0008
#define SLR_NOSEARCH 0x0010
#define SLR_NOTRACK 0x0020
#define SLR_NOLINKINFO 0x0040
#define SLR_INVOKE_MSI 0x0080

extern "C" PLATFORM_API const CLSID CLSID_ShellLink;  // {00021401-0000-0000-C000-000000000046}
extern "C" PLATFORM_API const IID IID_IShellLinkW;    // {000214F9-0000-0000-C000-000000000046}

struct IShellLinkW : IUnknown {
    static const IID& Iid() { return IID_IShellLinkW; }
    // Copies the target path, cut to cch - 1 characters; S_FALSE with an empty text
    // when the link has no target. pfd, when given, receives the target's find data
    // (zeroed when the target does not exist).
    virtual HRESULT GetPath(LPWSTR pszFile, int cch, WIN32_FIND_DATAW* pfd, DWORD fFlags) = 0;
    // Copies the description, cut to cch - 1 characters.
    virtual HRESULT GetDescription(LPWSTR pszName, int cch) = 0;
    // E_INVALIDARG for null or a text of INFOTIPSIZE characters or more.
    virtual HRESULT SetDescription(LPCWSTR pszName) = 0;
    virtual HRESULT Resolve(HWND hwnd, DWORD fFlags) = 0;
    // E_INVALIDARG for null, an empty path or one of MAX_PATH characters or more.
    virtual HRESULT SetPath(LPCWSTR pszFile) = 0;

protected:
    ~IShellLinkW() = default;
};
typedef IShellLinkW* LPSHELLLINKW;
#ifdef UNICODE
#define IShellLink IShellLinkW
#define IID_IShellLink IID_IShellLinkW
#endif
