// The framework's file interface over one shared block (CSharedMem), so that
// archives and file code read and write it; every read and write takes the
// block's mutex, and every write wakes the other processes that hold the block.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"
#include "SharedMem.h"

class BASEWERK_API CSharedMemFile : public CFile {
public:
    CSharedMemFile(DWORD size, LPCTSTR name);
    CSharedMemFile(const CSharedMemFile&) = delete;
    CSharedMemFile& operator=(const CSharedMemFile&) = delete;
    ~CSharedMemFile() override;

    // From 0 (begin), the position (current) or the size (end); -1 for another
    // origin. A place before 0 or past the size raises the file exception
    // (badSeek).
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    // The block's size.
    ULONGLONG GetLength() const override;
    // Up to the block's end; 0 for a null buffer, a count of 0 or a position past
    // the end. At the very end the framework's memory exception is raised.
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* data, UINT count) override;
    // A shared block keeps its size and cannot be duplicated: not supported.
    void SetLength(ULONGLONG length) override;
    CFile* Duplicate() const override;
    // Deletes the block object (this process lets go of the block).
    void Close() override;
    void Abort() override;
    void Flush() override;

    bool IsInitialized() const;
    void Lock();
    void Unlock();
    CCallBackArrayEx* GetCallBacks();
    // The block existed before this object opened it.
    bool FileAlreadyExists() const;

private:
    DWORD m_Position = 0;
    std::unique_ptr<CSharedMem> m_pSharedMem;
};
