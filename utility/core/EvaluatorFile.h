// A file that stores nothing and only counts: an object stored through an
// archive over it measures the size of its archive form.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CEvaluatorFile : public CFile {
public:
    CEvaluatorFile() = default;

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_dwPosition; }
    ULONGLONG GetLength() const override { return m_dwLength; }
    void SetLength(ULONGLONG length) override { m_dwLength = static_cast<DWORD>(length); }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    CFile* Duplicate() const override { return nullptr; }
    void LockRange(ULONGLONG, ULONGLONG) {}
    void UnlockRange(ULONGLONG, ULONGLONG) {}
    // The bytes written so far.
    DWORD GetBufferSize() const { return m_dwPosition; }

private:
    DWORD m_dwPosition = 0;
    DWORD m_dwLength = 0x80000000;
};
