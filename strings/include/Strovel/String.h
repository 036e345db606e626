// The common base of Strovel's strings: an owned buffer that grows in blocks of
// 256 bytes and never shrinks, so that repeated appends and reassignments reuse
// the block. Every failure of a string operation is a CString::CException.
#pragma once

#include <cstdint>

#include "win32/types.h"

#define STROVEL_API __attribute__((visibility("default")))

namespace Strovel {

namespace text {

// What a text string knows of its own text, kept just before its buffer so that
// the strings' layout stays the one callers compile against. A string forgets the
// length when it hands out a pointer the caller may write through, because the
// text ends, by definition, at its first zero, wherever the caller puts one; it
// counts again on every use until the buffer moves.
struct Header {
    static constexpr DWORD kUnknown = 0xFFFFFFFFu;
    // Flags: a pointer the caller may write through has been handed out; the text
    // may hold bytes of 0x80 and above (8-bit text; clear only when it holds none).
    static constexpr DWORD kExposed = 1;
    static constexpr DWORD kHigh = 2;

    DWORD nUnits;  // units before the terminator, or kUnknown
    DWORD nFlags;
    DWORD nCapacity;  // the string's capacity in bytes, the bound of every scan
    DWORD nReserved;  // keeps the buffer 16-byte aligned
};

}  // namespace text

class STROVEL_API CString {
public:
    // Thrown by value into the caller's library, so its type information is
    // exported with the class.
    class STROVEL_API CException {
    public:
        enum : DWORD {
            // The buffer could not grow.
            EX_MEMORY = 1,
            // A null or empty text where one is needed, an index or count out of range.
            EX_INVALID_ARGUMENT = 2,
        };

        explicit CException(DWORD nCode) : m_nCode(nCode) {}
        DWORD GetCode() const { return m_nCode; }

    private:
        DWORD m_nCode;
    };

    static constexpr DWORD s_nBlockSize = 256;

    CString();
    CString(const CString& other);
    // Derived strings assign their own content; copying the base alone would share the buffer.
    CString& operator=(const CString&) = delete;

    virtual ~CString();
    virtual DWORD StrLen() const = 0;
    virtual BOOL IsEmpty() const;
    virtual void Empty() = 0;

    // Bytes the buffer holds now (a multiple of s_nBlockSize).
    DWORD GetCapacity() const { return m_nCapacity; }

protected:
    // What the string knows of its text, just before its buffer.
    const text::Header& Kept() const {
        return reinterpret_cast<const text::Header*>(m_pBuffer)[-1];
    }

    // Makes the capacity at least n rounded up to the next block (n 0 counts as one
    // block). Kept bytes stay, added bytes are zero. FALSE, with the string
    // unchanged, when the memory cannot be had.
    BOOL Allocate(DWORD n);
    // Allocate for a size worked out in 64 bits; throws CException EX_MEMORY on failure,
    // also when the size does not fit the 32-bit capacity.
    void Reserve(ULONGLONG n) {
        if (n > m_nCapacity) Grow(n, FALSE);
    }
    // Reserve for an append: a growth takes at least twice the present capacity, so
    // that a run of appends copies each byte a bounded number of times.
    void ReserveToAppend(ULONGLONG n) {
        if (n > m_nCapacity) Grow(n, TRUE);
    }
    // TRUE when p points into this string's buffer (so a growth would move it).
    BOOL Owns(const void* p) const {
        auto at = reinterpret_cast<uintptr_t>(p), start = reinterpret_cast<uintptr_t>(m_pBuffer);
        return m_pBuffer && at >= start && at - start < m_nCapacity;
    }
    // A pointer into the buffer that the caller may write through: the text strings
    // stop trusting the length they keep until the buffer moves.
    template <class C>
    C* Writable(const C* p) {
        if (p) Expose();
        return const_cast<C*>(p);
    }

    DWORD m_nCapacity;
    BYTE* m_pBuffer;

private:
    void Grow(ULONGLONG n, BOOL bAhead);
    void Expose();
    void Free();
};

}  // namespace Strovel
