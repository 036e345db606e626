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
    size_t size = sizeof(Header) + static_cast<size_t>(wanted);
    BYTE* old = buffer ? buffer - sizeof(Header) : nullptr;
    bool exposed = old && (reinterpret_cast<Header*>(old)->nFlags & Header::kExposed);
    BYTE* block;
    if (!exposed) {
        block = static_cast<BYTE*>(std::realloc(old, size));
        if (!block) return false;
        // A fresh buffer of zeros holds the empty text.
        if (!old) *reinterpret_cast<Header*>(block) = Header{0, 0, 0, 0};
    } else {
        // A new block, so that the pointers handed out into the old one are gone
        // and the string can keep its length again; what they wrote is copied.
        block = static_cast<BYTE*>(std::malloc(size));
        if (!block) return false;
        std::memcpy(block, old, sizeof(Header) + capacity);
        std::free(old);
        *reinterpret_cast<Header*>(block) = Header{Header::kUnknown, 0, 0, 0};
    }
    BYTE* grown = block + sizeof(Header);
    std::memset(grown + capacity, 0, wanted - capacity);
    buffer = grown;
    capacity = static_cast<DWORD>(wanted);
    reinterpret_cast<Header*>(block)->nCapacity = capacity;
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
