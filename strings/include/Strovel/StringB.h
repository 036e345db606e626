// A counted byte buffer that may hold zeros: mail bodies, HTTP bodies and the
// bytes of encoded text.
#pragma once

#include <utility>

#include "Strovel/String.h"

namespace Strovel {

class STROVEL_API CStringB : public CString {
public:
    CStringB();
    // n zero bytes.
    explicit CStringB(DWORD n);
    CStringB(const CStringB& other);
    CStringB(const BYTE* bytes, DWORD n);
    ~CStringB() override;

    DWORD StrLen() const override;
    // Length 0; the bytes and the capacity stay.
    void Empty() override;

    CStringB& operator=(const CStringB& other);
    CStringB& operator+=(const CStringB& other);
    CStringB& operator+=(BYTE byte);
    void Append(const BYTE* bytes, DWORD n);
    CStringB operator+(const CStringB& other) const;
    CStringB operator+(BYTE byte) const;

    BYTE GetAt(int nPos) const;
    BYTE operator[](int nPos) const;
    void SetAt(int nPos, BYTE byte);
    void Copy(const BYTE* bytes, DWORD n);

    BOOL operator==(const CStringB& other) const;
    // 1 when the first n bytes are equal, else 0.
    BOOL StrnCmp(const BYTE* bytes, DWORD n) const;

    const BYTE* Find(BYTE byte) const { return Find(0, byte); }
    BYTE* Find(BYTE byte) { return Find(0, byte); }
    // Null also for a position outside the content.
    const BYTE* Find(int nPos, BYTE byte) const;
    BYTE* Find(int nPos, BYTE byte) {
        return const_cast<BYTE*>(std::as_const(*this).Find(nPos, byte));
    }
    const BYTE* ReverseFind(BYTE byte) const;
    BYTE* ReverseFind(BYTE byte) {
        return const_cast<BYTE*>(std::as_const(*this).ReverseFind(byte));
    }
    const BYTE* Find(const BYTE* bytes, DWORD n) const;
    BYTE* Find(const BYTE* bytes, DWORD n) {
        return const_cast<BYTE*>(std::as_const(*this).Find(bytes, n));
    }
    const BYTE* ReverseFind(const CStringB& other) const;
    BYTE* ReverseFind(const CStringB& other) {
        return const_cast<BYTE*>(std::as_const(*this).ReverseFind(other));
    }
    const BYTE* ReverseFind(const BYTE* bytes, DWORD n) const;
    BYTE* ReverseFind(const BYTE* bytes, DWORD n) {
        return const_cast<BYTE*>(std::as_const(*this).ReverseFind(bytes, n));
    }
    // Index of the first byte that is one of the n given, or 0 when none is: callers
    // cannot tell "none" from a match at 0 by the result alone.
    int FindOneOf(const BYTE* bytes, DWORD n) const;

    operator const unsigned char*() const { return m_pBuffer; }

private:
    DWORD m_nLength;
};

}  // namespace Strovel
