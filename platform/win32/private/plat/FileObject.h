// The kernel objects that ReadFile, WriteFile, FlushFileBuffers and GetFileType
// reach: files and folders here; devices, pipes and ports in the rooms that
// emulate them (they derive from IoObject and come back from a device opener,
// see plat/Paths.h).
#pragma once

#include <mutex>
#include <string>

#include "plat/Handles.h"
#include "win32/files.h"

namespace plat {

class PLATFORM_API IoObject : public KernelObject {
public:
    // Synchronous transfers with Windows' results (TRUE, or FALSE with the last
    // error set). overlapped is the caller's OVERLAPPED or null; an object that
    // completes at once fills Internal (0) and InternalHigh (the byte count).
    virtual BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped);
    virtual BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped);
    virtual BOOL Flush();
    // FILE_TYPE_DISK, FILE_TYPE_CHAR or FILE_TYPE_PIPE.
    virtual DWORD FileType() const;
    // The host descriptor a child process may take as a standard handle, or -1
    // for an object that has none.
    virtual int Descriptor() const { return -1; }
};

// A file or folder opened by CreateFile. It owns its descriptor; its sharing
// claims (see FilesCommon.cpp) go with the descriptor when the last handle closes.
class PLATFORM_API FileObject final : public IoObject {
public:
    struct Params {
        int fd = -1;
        int lockFd = -1;  // a second descriptor that carries the sharing claims, or -1
        std::string hostPath;
        std::u16string windowsPath;
        DWORD access = 0;
        DWORD share = 0;
        DWORD flags = 0;  // the FILE_FLAG_* part of dwFlagsAndAttributes
        bool directory = false;
        bool characterDevice = false;
    };
    explicit FileObject(Params params);
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    const char* TypeName() const override { return "File"; }
    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
    BOOL Flush() override;
    DWORD FileType() const override;
    int Descriptor() const override { return p_.fd; }

    // The descriptor, for file mappings and the like; it stays open as long as the
    // object does. Its offset is the Win32 file pointer.
    int Fd() const { return p_.fd; }
    const std::string& HostPath() const { return p_.hostPath; }
    const std::u16string& WindowsPath() const { return p_.windowsPath; }
    DWORD Access() const { return p_.access; }
    DWORD Flags() const { return p_.flags; }
    bool IsDirectory() const { return p_.directory; }
    bool CanRead() const;
    bool CanWrite() const;
    // Held while the file pointer is moved and used, so an OVERLAPPED offset and
    // a concurrent transfer on the same handle do not mix.
    std::mutex& PointerLock() { return pointerLock_; }

private:
    Params p_;
    std::mutex pointerLock_;
};

}  // namespace plat
