// Persistent objects: IPersistFile, through which an object is loaded from and
// saved to a file of its own form (the shell link is one such object).
#pragma once

#include "objbase.h"
#include "win32/errors.h"
#include "win32/types.h"

// Open modes of IPersistFile::Load (the access part; the sharing bits are accepted
// and change nothing).
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L

#ifdef __cplusplus
extern "C" PLATFORM_API const IID IID_IPersist;      // {0000010C-0000-0000-C000-000000000046}
extern "C" PLATFORM_API const IID IID_IPersistFile;  // {0000010B-0000-0000-C000-000000000046}

struct IPersist : IUnknown {
    static const IID& Iid() { return IID_IPersist; }
    // The class of the object (CLSID_ShellLink for a shell link).
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistFile : IPersist {
    static const IID& Iid() { return IID_IPersistFile; }
    // Reads the object from the file; its path becomes the object's current file.
    virtual HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
    // Writes the object to the file (created or replaced), or with a null name to
    // its current file; fRemember makes the file given the current one.
    virtual HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;

protected:
    ~IPersistFile() = default;
};
typedef IPersistFile* LPPERSISTFILE;
#endif
