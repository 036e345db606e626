/*
 * Keeps a string of bytes by count, not by terminator, so zero bytes are ordinary content. The
 * base class holds the buffer and its capacity, and m_nLength tells how much of it is content. The
 * assignment and += operators go through Copy and Append, which settle the room first, then move
 * the bytes and set the length last, so a throw while growing leaves the old length in place. Find
 * and ReverseFind answer a pointer into the buffer, which a later growth may invalidate.
 */
#include "Strovel/StringB.h"

#include <algorithm>
#include <cstring>

#include "Text.h"

namespace Strovel {

using text::CheckArg;

CStringB::CStringB() : m_nLength(0) {}

// The n bytes are content at once, not spare room: with n = 16 the next append lands at byte 16.
CStringB::CStringB(DWORD n) : m_nLength(0) {
    // A fresh buffer, and every byte a growth adds, is zero already.
    Reserve(n);
    m_nLength = n;
}

CStringB::CStringB(const CStringB& other) = default;

CStringB::CStringB(const BYTE* bytes, DWORD n) : m_nLength(0) {
    CheckArg(bytes);
    Reserve(n);
    std::memcpy(m_pBuffer, bytes, n);
    m_nLength = n;
}

CStringB::~CStringB() = default;

DWORD CStringB::StrLen() const { return m_nLength; }

// Only the count is dropped; the old bytes stay in the buffer, whereas the text strings zero
// theirs.
void CStringB::Empty() { m_nLength = 0; }

CStringB& CStringB::operator=(const CStringB& other) {
    if (this != &other) Copy(other.m_pBuffer, other.m_nLength);
    return *this;
}

CStringB& CStringB::operator+=(const CStringB& other) {
    Append(other.m_pBuffer, other.m_nLength);
    return *this;
}

CStringB& CStringB::operator+=(BYTE byte) {
    Append(&byte, 1);
    return *this;
}

void CStringB::Append(const BYTE* bytes, DWORD n) {
    CheckArg(bytes);
    if (Owns(bytes)) {
        // Growing may move the buffer, so the source is kept as an offset: at length 4, with bytes
        // at m_pBuffer + 1 and n = 2, bytes 1 and 2 are copied to 4 and 5.
        size_t offset = static_cast<size_t>(bytes - m_pBuffer);
        ReserveToAppend(ULONGLONG(m_nLength) + n);
        bytes = m_pBuffer + offset;
    } else {
        ReserveToAppend(ULONGLONG(m_nLength) + n);
    }
    std::memmove(m_pBuffer + m_nLength, bytes, n);
    m_nLength += n;
}

CStringB CStringB::operator+(const CStringB& other) const {
    CStringB result(*this);
    result += other;
    return result;
}

CStringB CStringB::operator+(BYTE byte) const {
    CStringB result(*this);
    result += byte;
    return result;
}

BYTE CStringB::GetAt(int nPos) const {
    if (nPos < 0 || static_cast<DWORD>(nPos) >= m_nLength) text::ThrowInvalid();
    return m_pBuffer[nPos];
}

BYTE CStringB::operator[](int nPos) const { return GetAt(nPos); }

void CStringB::SetAt(int nPos, BYTE byte) {
    if (nPos < 0 || static_cast<DWORD>(nPos) >= m_nLength) text::ThrowInvalid();
    m_pBuffer[nPos] = byte;
}

void CStringB::Copy(const BYTE* bytes, DWORD n) {
    CheckArg(bytes);
    if (Owns(bytes)) {
        // Bytes of this buffer: a growth would move them, so take them as they lie.
        size_t offset = static_cast<size_t>(bytes - m_pBuffer);
        // The source may reach past m_nLength but not past the buffer: at a capacity of 64 and
        // offset 10, n = 54 passes and 55 throws.
        if (offset + n > m_nCapacity) text::ThrowInvalid();
    } else {
        Reserve(n);
    }
    std::memmove(m_pBuffer, bytes, n);
    m_nLength = n;
}

BOOL CStringB::operator==(const CStringB& other) const {
    return m_nLength == other.m_nLength && std::memcmp(m_pBuffer, other.m_pBuffer, m_nLength) == 0;
}

BOOL CStringB::StrnCmp(const BYTE* bytes, DWORD n) const {
    CheckArg(bytes);
    // Asking for more bytes than the string has throws instead of answering FALSE.
    if (n > m_nLength) text::ThrowInvalid();
    return std::memcmp(m_pBuffer, bytes, n) == 0;
}

const BYTE* CStringB::Find(int nPos, BYTE byte) const {
    if (nPos < 0 || static_cast<DWORD>(nPos) >= m_nLength) return nullptr;
    return static_cast<const BYTE*>(std::memchr(m_pBuffer + nPos, byte, m_nLength - nPos));
}

const BYTE* CStringB::ReverseFind(BYTE byte) const {
    return static_cast<const BYTE*>(memrchr(m_pBuffer, byte, m_nLength));
}

const BYTE* CStringB::Find(const BYTE* bytes, DWORD n) const {
    CheckArg(bytes);
    // memmem would report an empty pattern at the start; here it is found nowhere.
    if (n == 0) return nullptr;
    return static_cast<const BYTE*>(memmem(m_pBuffer, m_nLength, bytes, n));
}

const BYTE* CStringB::ReverseFind(const CStringB& other) const {
    return ReverseFind(other.m_pBuffer, other.m_nLength);
}

const BYTE* CStringB::ReverseFind(const BYTE* bytes, DWORD n) const {
    CheckArg(bytes);
    if (n == 0 || n > m_nLength) return nullptr;
    const BYTE* end = m_pBuffer + m_nLength;
    // find_end answers the last occurrence, or end for none: "ab" in "abab" is found at offset 2.
    auto hit = std::find_end(m_pBuffer, m_pBuffer + m_nLength, bytes, bytes + n);
    return hit == end ? nullptr : hit;
}

int CStringB::FindOneOf(const BYTE* bytes, DWORD n) const {
    CheckArg(bytes);
    for (DWORD i = 0; i < m_nLength; ++i) {
        if (std::memchr(bytes, m_pBuffer[i], n)) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace Strovel
