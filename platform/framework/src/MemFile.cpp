// CMemFile: a file in memory.
#include "framework/File.h"

#include <cstdlib>
#include <cstring>

// Keeps a file's contents in one contiguous block and serves reads, writes and seeks by copying to
// and from it. Position, content length and allocated size are tracked apart: the content always
// fits in the block, while the position may lie past the content. Write and SetLength call
// GrowFile before they touch bytes beyond the block. An ownership flag tells memory the file
// allocated from a buffer lent through Attach; only the former is freed or resized in place.
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {
// A memory file stays within what the 32-bit framework could address, so a
// wild length fails with a memory exception instead of a huge allocation.
constexpr SIZE_T kMaxMemFile = 0xFFFFFFFFu;
}  // namespace

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes),
      m_nPosition(0),
      m_nBufferSize(0),
      m_nFileSize(0),
      m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(0),
      m_nPosition(0),
      m_nBufferSize(0),
      m_nFileSize(0),
      m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {
    // Attach tests the old buffer pointer and ownership flag before replacing them, so the
    // initialisers must have set an empty state first.
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() {
    if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
    m_lpBuffer = nullptr;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
    if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    // With no grow size the whole buffer is content: 100 bytes attached with 0 give length 100.
    // With a grow size the buffer is only room to write in, and the length starts at 0.
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_bAutoDelete = FALSE;
}

// Ownership passes to the caller. The result can differ from the pointer given to Attach, because
// growth moves a lent buffer's content to new memory.
BYTE* CMemFile::Detach() {
    BYTE* buffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return buffer;
}

BYTE* CMemFile::Alloc(SIZE_T nBytes) { return static_cast<BYTE*>(std::malloc(nBytes)); }

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes) {
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes));
}

void CMemFile::Free(BYTE* lpMem) { std::free(lpMem); }

void CMemFile::GrowFile(SIZE_T dwNewLen) {
    if (dwNewLen <= m_nBufferSize) return;
    if (m_nGrowBytes == 0 || dwNewLen > kMaxMemFile) AfxThrowMemoryException();
    // Whole steps of the grow-by size.
    SIZE_T steps = (dwNewLen - m_nBufferSize + m_nGrowBytes - 1) / m_nGrowBytes;
    // With 100 bytes, a grow size of 16 and 120 wanted, steps is (20 + 15) / 16 = 2 and the new
    // size 132.
    SIZE_T newSize = m_nBufferSize + steps * m_nGrowBytes;
    if (newSize > kMaxMemFile) newSize = kMaxMemFile;
    BYTE* grown = nullptr;
    if (!m_lpBuffer) {
        grown = Alloc(newSize);
    } else if (m_bAutoDelete) {
        grown = Realloc(m_lpBuffer, newSize);
    } else {
        // The caller's buffer is left as it is; the file moves to memory of its own.
        grown = Alloc(newSize);
        if (grown) std::memcpy(grown, m_lpBuffer, m_nFileSize);
    }
    // Thrown before any member changes, so the old block and its content stay valid.
    if (!grown) AfxThrowMemoryException();
    m_lpBuffer = grown;
    m_nBufferSize = newSize;
    m_bAutoDelete = TRUE;
}

ULONGLONG CMemFile::GetPosition() const { return m_nPosition; }

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
    LONGLONG base = 0;
    switch (nFrom) {
        case begin:
            base = 0;
            break;
        case current:
            base = static_cast<LONGLONG>(m_nPosition);
            break;
        case end:
            base = static_cast<LONGLONG>(m_nFileSize);
            break;
        default:
            AfxThrowFileException(CFileException::badSeek);
    }
    LONGLONG target = 0;
    // The position may pass the end of the content; Read then returns 0 and Write fills the gap.
    if (__builtin_add_overflow(base, lOff, &target) || target < 0 ||
        static_cast<ULONGLONG>(target) > kMaxMemFile)
        AfxThrowFileException(CFileException::badSeek);
    m_nPosition = static_cast<SIZE_T>(target);
    return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const { return m_nFileSize; }

void CMemFile::SetLength(ULONGLONG dwNewLen) {
    if (dwNewLen > kMaxMemFile) AfxThrowMemoryException();
    SIZE_T len = static_cast<SIZE_T>(dwNewLen);
    if (len > m_nBufferSize) GrowFile(len);
    // Clears bytes that an earlier, longer content may have left: cutting to 4 and extending to 10
    // zeroes bytes 4 to 9.
    if (len > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, len - m_nFileSize);
    if (m_nPosition > len) m_nPosition = len;
    m_nFileSize = len;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    if (nCount == 0 || m_nPosition >= m_nFileSize) return 0;
    SIZE_T n = m_nFileSize - m_nPosition;
    if (n > nCount) n = nCount;
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0) return;
    SIZE_T end = m_nPosition + nCount;
    if (end < m_nPosition || end > kMaxMemFile) AfxThrowMemoryException();
    // Must come before the gap is cleared, as growth out of a lent buffer copies only the content.
    if (end > m_nBufferSize) GrowFile(end);
    // A gap left by seeking past the end reads as zeros.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = end;
    if (end > m_nFileSize) m_nFileSize = end;
}

void CMemFile::Flush() {}

void CMemFile::Close() {
    if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

void CMemFile::Abort() { Close(); }

CFile* CMemFile::Duplicate() const { AfxThrowNotSupportedException(); }
