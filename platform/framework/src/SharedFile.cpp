// CSharedFile: a memory file in global memory.
#include <cstring>

#include "framework/File.h"

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : CMemFile(nGrowBytes),
      m_nAllocFlags(nAllocFlags),
      m_hGlobalMemory(nullptr),
      m_bAllowGrow(TRUE) {}

// The base's destructor would free the block with its own allocator; the block
// goes back to global memory here, while the file is still this class.
CSharedFile::~CSharedFile() { Close(); }

HGLOBAL CSharedFile::Detach() {
    HGLOBAL block = m_hGlobalMemory;
    if (block) ::GlobalUnlock(block);
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    m_bAllowGrow = TRUE;
    return block;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow) {
    Close();
    if (!hGlobalMemory) return;
    BYTE* data = static_cast<BYTE*>(::GlobalLock(hGlobalMemory));
    if (!data) AfxThrowMemoryException();
    m_hGlobalMemory = hGlobalMemory;
    m_lpBuffer = data;
    m_nBufferSize = m_nFileSize = ::GlobalSize(hGlobalMemory);
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    m_bAllowGrow = bAllowGrow;
}

void CSharedFile::GrowFile(SIZE_T dwNewLen) {
    if (!m_bAllowGrow && dwNewLen > m_nBufferSize) AfxThrowMemoryException();
    CMemFile::GrowFile(dwNewLen);
}

BYTE* CSharedFile::Alloc(SIZE_T nBytes) {
    HGLOBAL block = ::GlobalAlloc(m_nAllocFlags, nBytes);
    if (!block) return nullptr;
    BYTE* data = static_cast<BYTE*>(::GlobalLock(block));
    if (!data) {
        ::GlobalFree(block);
        return nullptr;
    }
    m_hGlobalMemory = block;
    return data;
}

// A new block with the old content; the old block goes only once the new one
// exists, so a failed growth leaves the file as it was.
BYTE* CSharedFile::Realloc(BYTE* lpMem, SIZE_T nBytes) {
    HGLOBAL old = m_hGlobalMemory;
    SIZE_T keep = old ? ::GlobalSize(old) : 0;
    if (keep > nBytes) keep = nBytes;
    BYTE* data = Alloc(nBytes);
    if (!data) {
        m_hGlobalMemory = old;
        return nullptr;
    }
    if (lpMem && keep) std::memcpy(data, lpMem, keep);
    if (old) {
        ::GlobalUnlock(old);
        ::GlobalFree(old);
    }
    return data;
}

void CSharedFile::Free(BYTE* /*lpMem*/) {
    if (!m_hGlobalMemory) return;
    ::GlobalUnlock(m_hGlobalMemory);
    ::GlobalFree(m_hGlobalMemory);
    m_hGlobalMemory = nullptr;
}
