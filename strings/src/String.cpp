#include "Strovel/String.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Text.h"

namespace Strovel {

namespace {

using text::Header;

// Makes the buffer wanted bytes (more than it has, at most 32 bits) behind a
// header; false, with the buffer as it was, when the memory cannot be had.
bool GrowTo(BYTE*& buffer, DWORD& capacity, ULONGLONG wanted) {
    if (wanted > 0xFFFFFFFFull) return false;
    BYTE* old = buffer ? buffer - sizeof(Header) : nullptr;
    auto* block = static_cast<BYTE*>(std::realloc(old, sizeof(Header) + wanted));
    if (!block) return false;
    BYTE* grown = block + sizeof(Header);
    Header& header = *reinterpret_cast<Header*>(block);
    if (!old) {
        // A fresh buffer of zeros holds the empty text.
        header = Header{0, 0, 0, 0};
    } else if (grown != buffer && (header.nFlags & Header::kExposed)) {
        // Pointers into the old buffer are gone, but what they wrote is in the copy.
        header.nUnits = Header::kUnknown;
        header.nFlags = 0;
    }
    std::memset(grown + capacity, 0, wanted - capacity);
    buffer = grown;
    capacity = static_cast<DWORD>(wanted);
    header.nCapacity = capacity;
    return true;
}

}  // namespace

CString::CString() : m_nCapacity(0), m_pBuffer(nullptr) {
    if (!Allocate(s_nBlockSize)) throw CException(CException::EX_MEMORY);
}

CString::CString(const CString& other) : m_nCapacity(0), m_pBuffer(nullptr) {
    if (!Allocate(other.m_nCapacity)) throw CException(CException::EX_MEMORY);
    if (other.m_pBuffer) {
        std::memcpy(m_pBuffer, other.m_pBuffer, other.m_nCapacity);
        const Header& from = text::HeaderOf(other.m_pBuffer);
        Header& header = text::HeaderOf(m_pBuffer);
        if (!(from.nFlags & Header::kExposed)) {
            header.nUnits = from.nUnits;
            header.nFlags = from.nFlags;
        } else {
            header.nUnits = Header::kUnknown;
            header.nFlags = 0;
        }
    }
}

CString::~CString() { Free(); }

BOOL CString::IsEmpty() const { return StrLen() == 0 ? TRUE : FALSE; }

BOOL CString::Allocate(DWORD n) {
    ULONGLONG wanted = text::CapacityFor(n);
    if (m_pBuffer && wanted <= m_nCapacity) return TRUE;
    return GrowTo(m_pBuffer, m_nCapacity, wanted) ? TRUE : FALSE;
}

void CString::Grow(ULONGLONG n, BOOL bAhead) {
    if (n > 0xFFFFFFFFull) throw CException(CException::EX_MEMORY);
    ULONGLONG wanted = text::CapacityFor(n);
    if (wanted <= m_nCapacity) return;
    if (bAhead) {
        // Twice the capacity, in whole blocks; when that much cannot be had, what the
        // content needs may still be.
        ULONGLONG ahead = std::min<ULONGLONG>(2ull * m_nCapacity, text::kMaxCapacity);
        if (ahead > wanted && GrowTo(m_pBuffer, m_nCapacity, ahead)) return;
    }
    if (!GrowTo(m_pBuffer, m_nCapacity, wanted)) throw CException(CException::EX_MEMORY);
}

void CString::Expose() {
    if (!m_pBuffer) return;
    Header& header = text::HeaderOf(m_pBuffer);
    header.nUnits = Header::kUnknown;
    header.nFlags = Header::kExposed;
}

void CString::Free() {
    if (m_pBuffer) std::free(m_pBuffer - sizeof(Header));
    m_pBuffer = nullptr;
    m_nCapacity = 0;
}

}  // namespace Strovel
