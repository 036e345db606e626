// What the collection templates share: positions, and the element helpers
// (CompareElements, HashKey) that a program may specialise for its own types.
#pragma once

#include <algorithm>
#include <type_traits>

#include "framework/AfxDef.h"
#include "framework/String.h"

#include "framework/Archive.h"

// A place in a list or map; null past the end.
#ifndef BEFORE_START_POSITION
struct AFX_POSITION_TAG {};
typedef AFX_POSITION_TAG* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)
#endif

// Whether an element equals a searched value (CList::Find, the keys of CMap).
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
    return *pElement1 == *pElement2;
}

// The hash of a map key. Integers, enumerations and pointers have one here, and
// texts (case-sensitive) below; a map with keys of another type needs a
// specialisation. Iteration order follows these values and is not documented.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key) {
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (std::is_pointer_v<K>) {
        // Objects are aligned: the low bits say little.
        UINT_PTR v = reinterpret_cast<UINT_PTR>(key) >> 4;
        return static_cast<UINT>(v ^ (static_cast<unsigned long long>(v) >> 32));
    } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
        unsigned long long v = static_cast<unsigned long long>(key);
        return static_cast<UINT>(v ^ (v >> 32));
    } else {
        static_assert(std::is_pointer_v<K>, "HashKey needs a specialisation for this key type");
        return 0;
    }
}

namespace afx_detail {
template <class CH>
inline UINT HashText(const CH* key) {
    UINT nHash = 0;
    if (key == nullptr) return 0;
    while (*key) nHash = (nHash << 5) + nHash + static_cast<UINT>(*key++);
    return nHash;
}
}  // namespace afx_detail

template <>
inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key) {
    return afx_detail::HashText(key);
}
template <>
inline UINT AFXAPI HashKey<LPCWSTR>(LPCWSTR key) {
    return afx_detail::HashText(key);
}
template <>
inline UINT AFXAPI HashKey<LPSTR>(LPSTR key) {
    return afx_detail::HashText(key);
}
template <>
inline UINT AFXAPI HashKey<LPWSTR>(LPWSTR key) {
    return afx_detail::HashText(key);
}
template <>
inline UINT AFXAPI HashKey<const CStringA&>(const CStringA& key) {
    return afx_detail::HashText(static_cast<LPCSTR>(key));
}
template <>
inline UINT AFXAPI HashKey<const CStringW&>(const CStringW& key) {
    return afx_detail::HashText(static_cast<LPCWSTR>(key));
}
template <>
inline UINT AFXAPI HashKey<CStringA>(CStringA key) {
    return afx_detail::HashText(static_cast<LPCSTR>(key));
}
template <>
inline UINT AFXAPI HashKey<CStringW>(CStringW key) {
    return afx_detail::HashText(static_cast<LPCWSTR>(key));
}

namespace afx_detail {
// Element counts as the framework stores them: a WORD below 0xFFFF, else 0xFFFF
// and a DWORD below 0xFFFFFFFF, else 0xFFFFFFFF and a ULONGLONG. CArchive's own
// WriteCount and ReadCount are used once it has them.
template <class AR>
inline void WriteCount(AR& ar, DWORD_PTR dwCount) {
    if constexpr (requires { ar.WriteCount(dwCount); }) {
        ar.WriteCount(dwCount);
    } else if (dwCount < 0xFFFF) {
        ar << static_cast<WORD>(dwCount);
    } else {
        ar << static_cast<WORD>(0xFFFF);
        if (dwCount < 0xFFFFFFFF) {
            ar << static_cast<DWORD>(dwCount);
        } else {
            ar << static_cast<DWORD>(0xFFFFFFFF);
            ar << static_cast<ULONGLONG>(dwCount);
        }
    }
}
template <class AR>
inline DWORD_PTR ReadCount(AR& ar) {
    if constexpr (requires { ar.ReadCount(); }) {
        return ar.ReadCount();
    } else {
        WORD wCount = 0;
        ar >> wCount;
        if (wCount != 0xFFFF) return wCount;
        DWORD dwCount = 0;
        ar >> dwCount;
        if (dwCount != 0xFFFFFFFF) return dwCount;
        ULONGLONG qwCount = 0;
        ar >> qwCount;
        return static_cast<DWORD_PTR>(qwCount);
    }
}
template <class T>
inline constexpr bool IsObjectPointer =
    std::is_same_v<T, CObject*> || std::is_same_v<T, const CObject*>;
}  // namespace afx_detail

// Stores or loads nCount elements. Strings and CObject pointers (the typed
// collections' elements) go through the archive's operators; anything else is its
// bytes (numbers little-endian), as the framework's default does, except that a
// type that cannot be copied as bytes throws a CNotSupportedException* here. A
// program may specialise it for its own types.
template <class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount) {
    if constexpr (std::is_same_v<TYPE, CStringA> || std::is_same_v<TYPE, CStringW>) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring()) {
                ar << pElements[i];
            } else {
                ar >> pElements[i];
            }
        }
    } else if constexpr (afx_detail::IsObjectPointer<TYPE>) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring()) {
                ar << static_cast<const CObject*>(pElements[i]);
            } else {
                pElements[i] = ar.ReadObject(RUNTIME_CLASS(CObject));
            }
        }
    } else if constexpr (!std::is_trivially_copyable_v<TYPE>) {
        (void)ar;
        (void)pElements;
        (void)nCount;
        AfxThrowNotSupportedException();
    } else {
        // In steps that fit the archive's UINT sizes.
        BYTE* pBytes = reinterpret_cast<BYTE*>(pElements);
        size_t nLeft = static_cast<size_t>(nCount) * sizeof(TYPE);
        while (nLeft > 0) {
            UINT nStep = static_cast<UINT>(std::min<size_t>(nLeft, 0x40000000));
            if (ar.IsStoring()) {
                ar.Write(pBytes, nStep);
            } else if (ar.Read(pBytes, nStep) != nStep) {
                AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
            }
            pBytes += nStep;
            nLeft -= nStep;
        }
    }
}
