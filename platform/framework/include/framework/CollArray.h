// CArray<TYPE, ARG_TYPE>: the framework's growable array.
//
// Storage grows as the framework documents: SetSize's nGrowBy (when 0 or more) is
// kept as the least number of slots added when the array must grow; 0 (the
// starting value, also what -1 leaves in place) picks the default step of
// max(4, min(1024, size / 8)) slots, size being the count before growing. The
// first allocation is exactly max(new size, nGrowBy) slots.
//
// Indexes out of range, negative sizes and counts make the framework assert in a
// debug build; here they throw a CInvalidArgException* (as the framework's release
// build does for GetAt, SetAt and ElementAt) and never touch memory outside the
// array. Running out of memory, or a size whose bytes overflow, throws a
// CMemoryException*.
//
// Elements are moved with their move constructors when storage is reallocated or
// shifted (the framework moves raw bytes). New elements are value-initialised, so
// numbers and pointers start as zero. An element passed by reference to Add,
// SetAtGrow or InsertAt may live in the array itself: it is copied before the
// array changes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/Exceptions.h"
#include "framework/CollHelpers.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override { Release(); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        if (nNewSize < 0) AfxThrowInvalidArgException();
        if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
        if (nNewSize == 0) {
            Release();
            return;
        }
        if (m_pData == nullptr) {
            INT_PTR nAlloc = std::max(nNewSize, m_nGrowBy);
            m_pData = Allocate(nAlloc);
            m_nMaxSize = nAlloc;
            ConstructRange(m_pData, nNewSize);
            m_nSize = nNewSize;
            return;
        }
        if (nNewSize <= m_nMaxSize) {
            if (nNewSize > m_nSize) {
                ConstructRange(m_pData + m_nSize, nNewSize - m_nSize);
            } else {
                std::destroy(m_pData + nNewSize, m_pData + m_nSize);
            }
            m_nSize = nNewSize;
            return;
        }
        INT_PTR nGrow = m_nGrowBy;
        if (nGrow == 0) nGrow = std::clamp<INT_PTR>(m_nSize / 8, 4, 1024);
        INT_PTR nNewMax = nNewSize;
        if (m_nMaxSize <= std::numeric_limits<INT_PTR>::max() - nGrow)
            nNewMax = std::max(nNewSize, m_nMaxSize + nGrow);
        TYPE* pNew = Allocate(nNewMax);
        // Build the new elements first, so that a failing constructor leaves the
        // array as it was.
        try {
            ConstructRange(pNew + m_nSize, nNewSize - m_nSize);
        } catch (...) {
            Deallocate(pNew, nNewMax);
            throw;
        }
        std::uninitialized_move(m_pData, m_pData + m_nSize, pNew);
        std::destroy(m_pData, m_pData + m_nSize);
        Deallocate(m_pData, m_nMaxSize);
        m_pData = pNew;
        m_nMaxSize = nNewMax;
        m_nSize = nNewSize;
    }

    // Gives back the slots beyond the size.
    void FreeExtra() {
        if (m_nSize == m_nMaxSize) return;
        if (m_nSize == 0) {
            Release();
            return;
        }
        TYPE* pNew = Allocate(m_nSize);
        std::uninitialized_move(m_pData, m_pData + m_nSize, pNew);
        std::destroy(m_pData, m_pData + m_nSize);
        Deallocate(m_pData, m_nMaxSize);
        m_pData = pNew;
        m_nMaxSize = m_nSize;
    }

    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    // The elements themselves, or null while nothing is allocated.
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Sets the element at nIndex, growing the array to hold it.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        if (nIndex < 0) AfxThrowInvalidArgException();
        if (nIndex >= m_nSize) {
            TYPE copy(newElement);
            SetSize(GrownSize(nIndex, 1), -1);
            m_pData[nIndex] = std::move(copy);
        } else {
            m_pData[nIndex] = newElement;
        }
    }

    INT_PTR Add(ARG_TYPE newElement) {
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }

    // Adds src's elements at the end; the index of the first of them.
    INT_PTR Append(const CArray& src) {
        INT_PTR nOldSize = m_nSize;
        if (this == &src) {
            if (m_nSize == 0) return 0;
            SetSize(GrownSize(m_nSize, nOldSize));
            std::copy(m_pData, m_pData + nOldSize, m_pData + nOldSize);
            return nOldSize;
        }
        SetSize(GrownSize(m_nSize, src.m_nSize));
        std::copy(src.m_pData, src.m_pData + src.m_nSize, m_pData + nOldSize);
        return nOldSize;
    }

    void Copy(const CArray& src) {
        if (this == &src) return;
        SetSize(src.m_nSize);
        std::copy(src.m_pData, src.m_pData + src.m_nSize, m_pData);
    }

    // Inserts nCount copies of newElement at nIndex; an index at or beyond the end
    // first grows the array to it with default elements.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount <= 0) AfxThrowInvalidArgException();
        TYPE copy(newElement);
        if (nIndex >= m_nSize) {
            SetSize(GrownSize(nIndex, nCount), -1);
        } else {
            INT_PTR nOldSize = m_nSize;
            SetSize(GrownSize(m_nSize, nCount), -1);
            std::move_backward(m_pData + nIndex, m_pData + nOldSize, m_pData + nOldSize + nCount);
        }
        std::fill(m_pData + nIndex, m_pData + nIndex + nCount, copy);
    }

    // Inserts a copy of pNewArray's elements at nStartIndex (which may be the array
    // itself).
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray) {
        if (pNewArray == nullptr || nStartIndex < 0) AfxThrowInvalidArgException();
        INT_PTR nCount = pNewArray->m_nSize;
        if (nCount == 0) return;
        if (pNewArray == this) {
            CArray copy;
            copy.Copy(*this);
            InsertAt(nStartIndex, &copy);
            return;
        }
        InsertAt(nStartIndex, pNewArray->m_pData[0], nCount);
        std::copy(pNewArray->m_pData, pNewArray->m_pData + nCount, m_pData + nStartIndex);
    }

    // Removes nCount elements from nIndex on; the whole range must lie in the array.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex)
            AfxThrowInvalidArgException();
        if (nCount == 0) return;
        std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
        std::destroy(m_pData + m_nSize - nCount, m_pData + m_nSize);
        m_nSize -= nCount;
    }

    // The count, then the elements (see SerializeElements).
    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            afx_detail::WriteCount(ar, static_cast<DWORD_PTR>(m_nSize));
            SerializeElements<TYPE>(ar, m_pData, m_nSize);
            return;
        }
        // Loaded in steps, so that a damaged count ends at the archive's end
        // instead of allocating for it.
        DWORD_PTR nLeft = afx_detail::ReadCount(ar);
        SetSize(0, -1);
        constexpr INT_PTR nStep = std::max<INT_PTR>(1, 65536 / sizeof(TYPE));
        while (nLeft > 0) {
            INT_PTR n = static_cast<INT_PTR>(std::min<DWORD_PTR>(nLeft, nStep));
            INT_PTR nOld = m_nSize;
            SetSize(GrownSize(nOld, n), -1);
            SerializeElements<TYPE>(ar, m_pData + nOld, n);
            nLeft -= static_cast<DWORD_PTR>(n);
        }
    }

protected:
    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = 0;

private:
    INT_PTR Checked(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
        return nIndex;
    }
    static INT_PTR GrownSize(INT_PTR nBase, INT_PTR nAdd) {
        if (nBase > std::numeric_limits<INT_PTR>::max() - nAdd) AfxThrowMemoryException();
        return nBase + nAdd;
    }
    static TYPE* Allocate(INT_PTR nCount) {
        if (static_cast<size_t>(nCount) > std::numeric_limits<size_t>::max() / sizeof(TYPE))
            AfxThrowMemoryException();
        try {
            return std::allocator<TYPE>().allocate(static_cast<size_t>(nCount));
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }
    static void Deallocate(TYPE* p, INT_PTR nCount) {
        if (p) std::allocator<TYPE>().deallocate(p, static_cast<size_t>(nCount));
    }
    static void ConstructRange(TYPE* p, INT_PTR nCount) {
        INT_PTR i = 0;
        try {
            for (; i < nCount; ++i) ::new (static_cast<void*>(p + i)) TYPE();
        } catch (...) {
            std::destroy(p, p + i);
            throw;
        }
    }
    void Release() {
        if (m_pData == nullptr) return;
        std::destroy(m_pData, m_pData + m_nSize);
        Deallocate(m_pData, m_nMaxSize);
        m_pData = nullptr;
        m_nSize = 0;
        m_nMaxSize = 0;
    }
};
