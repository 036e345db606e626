// CStringT: the framework's string in both widths, with value semantics.
//
// One template, compiled once per width in the framework library (CStringA for
// char, CStringW for WCHAR); CString is the build's width. Texts of the other
// width convert through the ANSI code page of the machine root. Case folding,
// case-less comparison and white space follow the C run-time's "C" locale as the
// framework's default character traits do: A-Z only (narrow texts are
// double-byte aware). Indexes out of range are clamped as the framework documents
// for Mid, Left, Right, Insert and Delete; GetAt, SetAt and operator[] throw a
// CInvalidArgException* instead of reading or writing out of bounds.
//
// Format and AppendFormat follow the Windows printf rules (%s is the string's own
// width, %S the other; see win32/text.h). CStringA / CStringW arguments may be
// passed to them directly: they are passed on as their text pointers.
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

#include "framework/AfxDef.h"

template <typename T>
class AFX_API CStringT;
using CStringA = CStringT<char>;
using CStringW = CStringT<WCHAR>;
#ifdef UNICODE
using CString = CStringW;
#else
using CString = CStringA;
#endif

namespace afx_detail {
// What a Format argument becomes on its way through "...".
inline const char* VarArg(const CStringT<char>& s);
inline const WCHAR* VarArg(const CStringT<WCHAR>& s);
template <typename U>
inline const U& VarArg(const U& value) {
    return value;
}
}  // namespace afx_detail

template <typename T>
class AFX_API CStringT {
    static_assert(std::is_same_v<T, char> || std::is_same_v<T, WCHAR>);

public:
    using XCHAR = T;
    using YCHAR = std::conditional_t<std::is_same_v<T, char>, WCHAR, char>;
    using PXSTR = T*;
    using PCXSTR = const T*;
    using PYSTR = YCHAR*;
    using PCYSTR = const YCHAR*;

    CStringT();
    CStringT(const CStringT& other);
    CStringT(CStringT&& other) noexcept;
    CStringT(const CStringT<YCHAR>& other);
    // A pointer below 0x10000 (MAKEINTRESOURCE) loads that string resource.
    CStringT(PCXSTR psz);
    CStringT(PCYSTR psz);
    CStringT(const unsigned char* psz);
    CStringT(PCXSTR pch, int nLength);
    CStringT(PCYSTR pch, int nLength);
    CStringT(XCHAR ch, int nRepeat = 1);
    ~CStringT();

    CStringT& operator=(const CStringT& other);
    CStringT& operator=(CStringT&& other) noexcept;
    CStringT& operator=(const CStringT<YCHAR>& other);
    CStringT& operator=(PCXSTR psz);
    CStringT& operator=(PCYSTR psz);
    CStringT& operator=(const unsigned char* psz);
    CStringT& operator=(XCHAR ch);
    CStringT& operator+=(const CStringT& other);
    CStringT& operator+=(PCXSTR psz);
    CStringT& operator+=(PCYSTR psz);
    CStringT& operator+=(XCHAR ch);

    // ---- length and characters
    int GetLength() const;
    BOOL IsEmpty() const;
    void Empty();
    XCHAR GetAt(int iChar) const;  // iChar == GetLength() gives the terminator
    void SetAt(int iChar, XCHAR ch);
    XCHAR operator[](int iChar) const { return GetAt(iChar); }
    operator PCXSTR() const { return GetString(); }
    PCXSTR GetString() const;
    void SetString(PCXSTR psz);
    void SetString(PCXSTR pch, int nLength);
    void Append(const CStringT& other);
    void Append(PCXSTR psz);
    void Append(PCXSTR pch, int nLength);
    void AppendChar(XCHAR ch);

    // ---- comparison: negative, 0 or positive
    int Compare(PCXSTR psz) const;
    int CompareNoCase(PCXSTR psz) const;
    int Collate(PCXSTR psz) const;
    int CollateNoCase(PCXSTR psz) const;

    // ---- extraction
    CStringT Mid(int iFirst, int nCount) const;
    CStringT Mid(int iFirst) const;
    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT SpanIncluding(PCXSTR pszCharSet) const;
    CStringT SpanExcluding(PCXSTR pszCharSet) const;
    // The next token after iStart, delimiters skipped; at the end an empty string
    // and iStart = -1. An empty delimiter set gives the rest of the string once and
    // then the end (the framework would return the rest again and again).
    CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

    // ---- searching: an index or -1
    int Find(XCHAR ch, int iStart = 0) const;
    int Find(PCXSTR pszSub, int iStart = 0) const;
    int ReverseFind(XCHAR ch) const;
    int FindOneOf(PCXSTR pszCharSet) const;

    // ---- changes
    int Replace(XCHAR chOld, XCHAR chNew);      // the count replaced
    int Replace(PCXSTR pszOld, PCXSTR pszNew);  // the count replaced
    int Remove(XCHAR ch);                       // the count removed
    int Insert(int iIndex, XCHAR ch);           // the new length
    int Insert(int iIndex, PCXSTR psz);         // the new length
    int Delete(int iIndex, int nCount = 1);     // the new length
    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();
    CStringT& Trim();
    CStringT& Trim(XCHAR chTarget);
    CStringT& Trim(PCXSTR pszTargets);
    CStringT& TrimLeft();
    CStringT& TrimLeft(XCHAR chTarget);
    CStringT& TrimLeft(PCXSTR pszTargets);
    CStringT& TrimRight();
    CStringT& TrimRight(XCHAR chTarget);
    CStringT& TrimRight(PCXSTR pszTargets);
    void Truncate(int nNewLength);

    // ---- formatting
    template <typename... Args>
    void Format(PCXSTR pszFormat, const Args&... args) {
        FormatArgs(pszFormat, afx_detail::VarArg(args)...);
    }
    // The format is the string resource nFormatID of the resource module.
    template <typename... Args>
    void Format(UINT nFormatID, const Args&... args) {
        CStringT format;
        if (format.LoadString(nFormatID))
            FormatArgs(format.GetString(), afx_detail::VarArg(args)...);
    }
    template <typename... Args>
    void AppendFormat(PCXSTR pszFormat, const Args&... args) {
        AppendFormatArgs(pszFormat, afx_detail::VarArg(args)...);
    }
    void FormatV(PCXSTR pszFormat, va_list args);
    void AppendFormatV(PCXSTR pszFormat, va_list args);
    void FormatArgs(PCXSTR pszFormat, ...);
    void AppendFormatArgs(PCXSTR pszFormat, ...);

    // ---- direct buffer access: the buffer holds at least nMinBufferLength
    // characters plus a terminator; ReleaseBuffer(-1) takes the length up to the
    // first terminator (within the buffer).
    PXSTR GetBuffer();
    PXSTR GetBuffer(int nMinBufferLength);
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength);
    // Strings are never shared here, so locking only hands out the buffer.
    PXSTR LockBuffer();
    void UnlockBuffer();
    void Preallocate(int nLength);
    void FreeExtra();
    int GetAllocLength() const;

    // ---- resources: the string nID of the resource module (AfxGetResourceHandle)
    // or of the given module; FALSE (string unchanged) when there is none.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // ---- operators
    friend CStringT operator+(const CStringT& a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(PCXSTR a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, XCHAR b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(XCHAR a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.Compare(b) == 0; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator==(const CStringT& a, XCHAR b) {
        return a.GetLength() == 1 && a.GetAt(0) == b;
    }
    friend bool operator==(XCHAR a, const CStringT& b) { return b == a; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return a.Compare(b) != 0; }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return b.Compare(a) != 0; }
    friend bool operator!=(const CStringT& a, XCHAR b) { return !(a == b); }
    friend bool operator!=(XCHAR a, const CStringT& b) { return !(b == a); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(PCXSTR a, const CStringT& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(PCXSTR a, const CStringT& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CStringT& a, PCXSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(PCXSTR a, const CStringT& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CStringT& a, PCXSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(PCXSTR a, const CStringT& b) { return b.Compare(a) <= 0; }

private:
    std::basic_string<T> m_str;
};

extern template class CStringT<char>;
extern template class CStringT<WCHAR>;

namespace afx_detail {
inline const char* VarArg(const CStringT<char>& s) { return s.GetString(); }
inline const WCHAR* VarArg(const CStringT<WCHAR>& s) { return s.GetString(); }
}  // namespace afx_detail
