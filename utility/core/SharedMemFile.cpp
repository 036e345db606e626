// CSharedMemFile: a framework file over one shared block.
#include "SharedMemFile.h"

#include <algorithm>

// Presents a fixed-size shared block as a seekable file, copying under the block's mutex at a
// position private to this object. A block that cannot be mapped raises no exception here, so
// callers check IsInitialized.
CSharedMemFile::CSharedMemFile(DWORD size, LPCTSTR name)
    : m_pSharedMem(std::make_unique<CSharedMem>(size, name)) {}

CSharedMemFile::~CSharedMemFile() { CSharedMemFile::Close(); }

ULONGLONG CSharedMemFile::Seek(LONGLONG offset, UINT from) {
    const LONGLONG size = static_cast<LONGLONG>(GetLength());
    LONGLONG base;
    switch (from) {
        case CFile::begin:
            base = 0;
            break;
        case CFile::current:
            base = m_Position;
            break;
        case CFile::end:
            base = size;
            break;
        default:
            return static_cast<ULONGLONG>(-1);
    }
    LONGLONG target = 0;
    // The end itself is a valid target. With size 4096 and position 4000, moving 100 from current
    // gives 4100 and throws, leaving the position unchanged.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > size)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    m_Position = static_cast<DWORD>(target);
    return m_Position;
}

ULONGLONG CSharedMemFile::GetPosition() const { return m_Position; }

ULONGLONG CSharedMemFile::GetLength() const { return m_pSharedMem ? m_pSharedMem->GetSize() : 0; }

UINT CSharedMemFile::Read(void* buffer, UINT count) {
    if (buffer == nullptr || count == 0 || !m_pSharedMem || m_Position > GetLength()) return 0;
    count = std::min<UINT>(count, static_cast<UINT>(GetLength() - m_Position));
    DWORD done = 0;
    if (!m_pSharedMem->SafeRead(buffer, count, &done, m_Position)) AfxThrowMemoryException();
    m_Position += count;
    return done;
}

void CSharedMemFile::Write(const void* data, UINT count) {
    if (data == nullptr || count == 0 || !m_pSharedMem || m_Position > GetLength()) return;
    // The block cannot grow, so excess bytes are dropped without notice: at position 4000 of 4096,
    // a 200-byte write stores 96.
    count = std::min<UINT>(count, static_cast<UINT>(GetLength() - m_Position));
    DWORD done = 0;
    if (!m_pSharedMem->SafeWrite(data, count, &done, m_Position)) AfxThrowMemoryException();
    m_Position += count;
}

void CSharedMemFile::SetLength(ULONGLONG) { AfxThrowNotSupportedException(); }

CFile* CSharedMemFile::Duplicate() const { AfxThrowNotSupportedException(); }

void CSharedMemFile::Close() {
    // Destroying the block waits for its notify thread to end, so a callback running on that
    // thread must not call this. Later calls find a null pointer and see length 0.
    m_pSharedMem.reset();
    m_Position = 0;
}

void CSharedMemFile::Abort() { Close(); }

void CSharedMemFile::Flush() {}

bool CSharedMemFile::IsInitialized() const { return m_pSharedMem && m_pSharedMem->IsInitialized(); }

// The owning thread may take the mutex again, so Read and Write still work between Lock and
// Unlock, making several calls one unit.
void CSharedMemFile::Lock() {
    if (m_pSharedMem) m_pSharedMem->Lock();
}

void CSharedMemFile::Unlock() {
    if (m_pSharedMem) m_pSharedMem->Unlock();
}

CCallBackArrayEx* CSharedMemFile::GetCallBacks() {
    return m_pSharedMem ? m_pSharedMem->GetCallBacks() : nullptr;
}

bool CSharedMemFile::FileAlreadyExists() const {
    return m_pSharedMem && m_pSharedMem->IsInitialized() && !m_pSharedMem->GetOwner();
}
