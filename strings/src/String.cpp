#include "Strovel/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Text.h"

namespace Strovel {

CString::CString() : m_nCapacity(0), m_pBuffer(nullptr) {
    if (!Allocate(s_nBlockSize)) throw CException(CException::EX_MEMORY);
}

CString::CString(const CString& other) : m_nCapacity(0), m_pBuffer(nullptr) {
    if (!Allocate(other.m_nCapacity)) throw CException(CException::EX_MEMORY);
    if (other.m_pBuffer) std::memcpy(m_pBuffer, other.m_pBuffer, other.m_nCapacity);
}

CString::~CString() { Free(); }

BOOL CString::IsEmpty() const { return StrLen() == 0 ? TRUE : FALSE; }

BOOL CString::Allocate(DWORD n) {
    ULONGLONG wanted = text::CapacityFor(n);
    if (m_pBuffer && wanted <= m_nCapacity) return TRUE;
    if (wanted > 0xFFFFFFFFull) return FALSE;
    auto* block = static_cast<BYTE*>(std::malloc(wanted));
    if (!block) return FALSE;
    if (m_pBuffer) std::memcpy(block, m_pBuffer, m_nCapacity);
    std::memset(block + m_nCapacity, 0, wanted - m_nCapacity);
    std::free(m_pBuffer);
    m_pBuffer = block;
    m_nCapacity = static_cast<DWORD>(wanted);
    return TRUE;
}

void CString::Reserve(ULONGLONG n) {
    if (n > 0xFFFFFFFFull || !Allocate(static_cast<DWORD>(n))) {
        throw CException(CException::EX_MEMORY);
    }
}

BOOL CString::Owns(const void* p) const {
    auto at = reinterpret_cast<uintptr_t>(p), start = reinterpret_cast<uintptr_t>(m_pBuffer);
    return m_pBuffer && at >= start && at - start < m_nCapacity;
}

void CString::Free() {
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nCapacity = 0;
}

}  // namespace Strovel
