// The common base of Strovel's strings: an owned buffer that grows in blocks of
// 256 bytes and never shrinks, so that repeated appends and reassignments reuse
// the block. Every failure of a string operation is a CString::CException.
#pragma once

#include "win32/types.h"

#define STROVEL_API __attribute__((visibility("default")))

namespace Strovel {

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
    // Makes the capacity at least n rounded up to the next block (n 0 counts as one
    // block). Kept bytes stay, added bytes are zero. FALSE, with the string
    // unchanged, when the memory cannot be had.
    BOOL Allocate(DWORD n);
    // Allocate for a size worked out in 64 bits; throws CException EX_MEMORY on failure,
    // also when the size does not fit the 32-bit capacity.
    void Reserve(ULONGLONG n);
    // TRUE when p points into this string's buffer (so a growth would move it).
    BOOL Owns(const void* p) const;

    DWORD m_nCapacity;
    BYTE* m_pBuffer;

private:
    void Free();
};

}  // namespace Strovel
