/*
 * Keeps a heap block and its recorded size in step by replacing both together, so a pointer from
 * GetBuffer is good only until the block is next replaced or freed.
 */
#include "PortBufferEx.h"

#include <cstring>

CPortBufferEx::CPortBufferEx() { Create(kDefaultSize); }

CPortBufferEx::CPortBufferEx(DWORD size) { Create(size); }

CPortBufferEx::CPortBufferEx(LPCSTR text) {
    Create(kDefaultSize);
    SetText(text);
}

CPortBufferEx::~CPortBufferEx() = default;

void CPortBufferEx::Create(DWORD size) {
    Free();
    // Size 0 still allocates one byte, so IsValid holds while the recorded size is 0.
    m_pBuffer.reset(new BYTE[size ? size : 1]());
    m_dwSize = size;
}

void CPortBufferEx::Free() {
    m_pBuffer.reset();
    m_dwSize = 0;
}

void CPortBufferEx::Init() {
    Free();
    m_dwType = 0;
    m_pData = nullptr;
}

CString CPortBufferEx::GetText() const {
    if (!m_pBuffer) return CString();
    const auto* bytes = reinterpret_cast<const char*>(m_pBuffer.get());
    const size_t length = strnlen(bytes, m_dwSize);
    return CString(CStringA(bytes, static_cast<int>(length)));
}

void CPortBufferEx::SetText(LPCSTR text) {
    if (!text || !*text) return;
    const size_t length = strlen(text);
    // The terminator is not stored: "ABC" gives a size of 3, and GetText relies on that size to
    // stop.
    Create(static_cast<DWORD>(length));
    memcpy(m_pBuffer.get(), text, length);
    m_dwType = 1;
}

void CPortBufferEx::SetBuffSize(DWORD size) {
    if (!m_pBuffer) {
        Create(size);
        return;
    }
    std::unique_ptr<BYTE[]> fresh(new BYTE[size ? size : 1]());
    // Shrinking 4096 to 10 keeps ten bytes; growing 10 to 20 leaves the last ten zero. Type and
    // user pointer are unchanged.
    memcpy(fresh.get(), m_pBuffer.get(), std::min(size, m_dwSize));
    m_pBuffer = std::move(fresh);
    m_dwSize = size;
}
