// Zero-terminated UTF-16 text (WCHAR units). Indexes and counts are in units.
#pragma once

#include <utility>

#include "Strovel/String.h"

namespace Strovel {

class STROVEL_API CStringW : public CString {
public:
    CStringW();
    CStringW(const CStringW& other);
    CStringW(const WCHAR* text);
    // The text converted from the ANSI code page.
    CStringW(const char* text);
    ~CStringW() override;

    DWORD StrLen() const override {
        if (!m_pBuffer) return 0;
        DWORD units = Kept().nUnits;
        return units != text::Header::kUnknown ? units : CountUnits();
    }
    void Empty() override;

    CStringW& operator=(const CStringW& other);
    CStringW& operator=(const WCHAR* text);
    CStringW& operator+=(const CStringW& other);
    CStringW& operator+=(const WCHAR* text);
    CStringW& operator+=(WCHAR ch);
    CStringW operator+(const CStringW& other) const;
    CStringW operator+(const WCHAR* text) const;
    CStringW operator+(WCHAR ch) const;

    // printf-style with the Windows rules (%s is wide here).
    void Format(const WCHAR* format, ...);
    void Lower();
    void Upper();

    WCHAR GetAt(int nIndex) const;
    WCHAR operator[](int nIndex) const;
    void SetAt(int nIndex, WCHAR ch);
    // n (DWORD)-1: the whole text; else exactly its first n units.
    void Copy(const WCHAR* text, DWORD n);
    ULONG StrToUL(int nBase) const;

    // 1 when the first n units of this string and the text are equal, else 0.
    BOOL StrnCmp(const WCHAR* text, DWORD n) const;

    // Searches start at the index; an index outside the text finds nothing.
    const WCHAR* Find(WCHAR ch) const { return Find(0, ch); }
    WCHAR* Find(WCHAR ch) { return Find(0, ch); }
    const WCHAR* Find(int nIndex, WCHAR ch) const;
    WCHAR* Find(int nIndex, WCHAR ch) { return Writable(std::as_const(*this).Find(nIndex, ch)); }
    const WCHAR* Find(const WCHAR* text) const { return Find(0, text); }
    WCHAR* Find(const WCHAR* text) { return Find(0, text); }
    const WCHAR* Find(int nIndex, const WCHAR* text) const;
    WCHAR* Find(int nIndex, const WCHAR* text) {
        return Writable(std::as_const(*this).Find(nIndex, text));
    }
    const WCHAR* ReverseFind(WCHAR ch) const;
    WCHAR* ReverseFind(WCHAR ch) { return Writable(std::as_const(*this).ReverseFind(ch)); }
    // Count of leading units from the index on that are not in the set.
    int FindOneOf(const WCHAR* set) const { return FindOneOf(0, set); }
    int FindOneOf(int nIndex, const WCHAR* set) const;

    void TrimLeft(const WCHAR* set);
    void TrimRight(const WCHAR* set);

    operator const WCHAR*() const { return reinterpret_cast<const WCHAR*>(m_pBuffer); }

    BOOL operator==(const CStringW& other) const;
    BOOL operator!=(const CStringW& other) const;
    BOOL operator>(const CStringW& other) const;
    BOOL operator>=(const CStringW& other) const;
    BOOL operator<(const CStringW& other) const;
    BOOL operator<=(const CStringW& other) const;
    BOOL operator==(const WCHAR* text) const;
    BOOL operator!=(const WCHAR* text) const;
    BOOL operator>(const WCHAR* text) const;
    BOOL operator>=(const WCHAR* text) const;
    BOOL operator<(const WCHAR* text) const;
    BOOL operator<=(const WCHAR* text) const;

private:
    DWORD CountUnits() const;
    const WCHAR* Text() const { return reinterpret_cast<const WCHAR*>(m_pBuffer); }
    WCHAR* Text() { return reinterpret_cast<WCHAR*>(m_pBuffer); }
    int CompareWith(const WCHAR* text) const;
    void Assign(const WCHAR* text, size_t nUnits);
    void Append(const WCHAR* text, size_t nUnits);
};

STROVEL_API BOOL operator==(const WCHAR* text, const CStringW& str);
STROVEL_API BOOL operator!=(const WCHAR* text, const CStringW& str);
STROVEL_API BOOL operator>(const WCHAR* text, const CStringW& str);
STROVEL_API BOOL operator>=(const WCHAR* text, const CStringW& str);
STROVEL_API BOOL operator<(const WCHAR* text, const CStringW& str);
STROVEL_API BOOL operator<=(const WCHAR* text, const CStringW& str);

}  // namespace Strovel
