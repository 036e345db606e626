// Zero-terminated 8-bit text in the system's ANSI code page. Character indexes and
// counts are double-byte aware: a double-byte character counts once, and its code
// is lead byte x 256 + trail byte.
#pragma once

#include <utility>

#include "Strovel/String.h"

namespace Strovel {

class CStringW;

class STROVEL_API CStringA : public CString {
public:
    CStringA();
    CStringA(const CStringA& other);
    CStringA(const char* text);
    // The text converted to the ANSI code page.
    CStringA(const WCHAR* text);
    ~CStringA() override;

    // Characters: bytes, as long as no byte may lead a double-byte character.
    DWORD StrLen() const override {
        if (!m_pBuffer) return 0;
        const text::Header& kept = Kept();
        bool bytes = kept.nUnits != text::Header::kUnknown && !(kept.nFlags & text::Header::kHigh);
        return bytes ? kept.nUnits : CountChars();
    }
    void Empty() override;

    CStringA& operator=(const CStringA& other);
    CStringA& operator=(const char* text);
    CStringA& operator+=(const CStringA& other);
    CStringA& operator+=(const char* text);
    // One character by code: a byte, a char (sign-extended bytes are taken as the
    // byte), or a double-byte code of the ANSI code page; a code that is none of
    // these appends a blank, code 0 appends nothing.
    CStringA& operator+=(int nChar);
    CStringA operator+(const CStringA& other) const;
    CStringA operator+(const char* text) const;
    CStringA operator+(int nChar) const;

    // printf-style with the Windows rules.
    void Format(const char* format, ...);
    void Lower();
    void Upper();

    int GetAt(int nIndex) const;
    int operator[](int nIndex) const;
    // Code 0 removes the character; see operator+=(int) for the codes.
    void SetAt(int nIndex, int nChar);
    // n (DWORD)-1: the whole text; else exactly its first n characters.
    void Copy(const char* text, DWORD n);
    ULONG StrToUL(int nBase) const;

    // 1 when the first n characters of this string and the text are equal, else 0.
    BOOL StrnCmp(const char* text, DWORD n) const;
    // 1 when the texts are equal ignoring case, else 0.
    BOOL CompareNoCase(const CStringA& other) const;

    // Code 0 finds the terminator, as the C library does.
    const char* Find(int nChar) const;
    char* Find(int nChar) { return Writable(std::as_const(*this).Find(nChar)); }
    const char* ReverseFind(int nChar) const;
    char* ReverseFind(int nChar) { return Writable(std::as_const(*this).ReverseFind(nChar)); }
    const char* Find(const char* text) const;
    char* Find(const char* text) { return Writable(std::as_const(*this).Find(text)); }
    // Index of the first character in the set, or StrLen() when none is.
    int FindOneOf(const char* set) const;

    void TrimLeft(const char* set);
    void TrimRight(const char* set);
    // Every occurrence of oldText, left to right without overlap; text put in by
    // newText is not searched again. Returns the number of replacements.
    int Replace(const char* oldText, const char* newText);

    operator const char*() const { return reinterpret_cast<const char*>(m_pBuffer); }

    BOOL operator==(const CStringA& other) const;
    BOOL operator!=(const CStringA& other) const;
    BOOL operator>(const CStringA& other) const;
    BOOL operator>=(const CStringA& other) const;
    BOOL operator<(const CStringA& other) const;
    BOOL operator<=(const CStringA& other) const;
    BOOL operator==(const char* text) const;
    BOOL operator!=(const char* text) const;
    BOOL operator>(const char* text) const;
    BOOL operator>=(const char* text) const;
    BOOL operator<(const char* text) const;
    BOOL operator<=(const char* text) const;

private:
    DWORD CountChars() const;
    const char* Text() const { return reinterpret_cast<const char*>(m_pBuffer); }
    char* Text() { return reinterpret_cast<char*>(m_pBuffer); }
    int CompareWith(const char* text) const;
    void Assign(const char* text, size_t nBytes);
    void Append(const char* text, size_t nBytes);
};

STROVEL_API BOOL operator==(const char* text, const CStringA& str);
STROVEL_API BOOL operator!=(const char* text, const CStringA& str);
STROVEL_API BOOL operator>(const char* text, const CStringA& str);
STROVEL_API BOOL operator>=(const char* text, const CStringA& str);
STROVEL_API BOOL operator<(const char* text, const CStringA& str);
STROVEL_API BOOL operator<=(const char* text, const CStringA& str);

}  // namespace Strovel
