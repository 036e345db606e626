// CList<TYPE, ARG_TYPE>: the framework's doubly linked list, walked by POSITION.
//
// A POSITION is a node of the list; it stays valid until that node is removed, so
// a loop may remove the element it has just passed (GetNext moves on first) and
// insert anywhere. Calls the framework only asserts on, an empty list's head or
// tail and a null POSITION, throw a CInvalidArgException* here; a POSITION from
// another list, or one already removed, is the caller's error as in the framework.
// Nodes are allocated one by one; the block size is accepted and not used.
#pragma once

#include <utility>

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/Exceptions.h"
#include "framework/CollHelpers.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    struct CNode {
        template <class A>
        explicit CNode(A&& value) : data(std::forward<A>(value)) {}
        CNode* pNext = nullptr;
        CNode* pPrev = nullptr;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
    TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

    TYPE RemoveHead() {
        CNode* pNode = NonEmpty(m_pNodeHead);
        TYPE value(std::move(pNode->data));
        Unlink(pNode);
        return value;
    }
    TYPE RemoveTail() {
        CNode* pNode = NonEmpty(m_pNodeTail);
        TYPE value(std::move(pNode->data));
        Unlink(pNode);
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement) { return InsertNode(nullptr, m_pNodeHead, newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertNode(m_pNodeTail, nullptr, newElement); }
    // Adds a copy of pNewList's elements, in their order, before the head or after
    // the tail (pNewList may be this list).
    void AddHead(CList* pNewList) {
        if (pNewList == nullptr) AfxThrowInvalidArgException();
        CNode* pNode = pNewList->m_pNodeTail;
        for (INT_PTR n = pNewList->m_nCount; n > 0; --n, pNode = pNode->pPrev) {
            AddHead(pNode->data);
        }
    }
    void AddTail(CList* pNewList) {
        if (pNewList == nullptr) AfxThrowInvalidArgException();
        CNode* pNode = pNewList->m_pNodeHead;
        for (INT_PTR n = pNewList->m_nCount; n > 0; --n, pNode = pNode->pNext) {
            AddTail(pNode->data);
        }
    }

    void RemoveAll() {
        CNode* pNode = m_pNodeHead;
        while (pNode) {
            CNode* pNext = pNode->pNext;
            delete pNode;
            pNode = pNext;
        }
        m_pNodeHead = m_pNodeTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return ToPosition(m_pNodeHead); }
    POSITION GetTailPosition() const { return ToPosition(m_pNodeTail); }
    // The element at rPosition; rPosition moves to the next (null after the tail).
    TYPE& GetNext(POSITION& rPosition) {
        CNode* pNode = FromPosition(rPosition);
        rPosition = ToPosition(pNode->pNext);
        return pNode->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const {
        CNode* pNode = FromPosition(rPosition);
        rPosition = ToPosition(pNode->pNext);
        return pNode->data;
    }
    // The element at rPosition; rPosition moves to the previous (null before the head).
    TYPE& GetPrev(POSITION& rPosition) {
        CNode* pNode = FromPosition(rPosition);
        rPosition = ToPosition(pNode->pPrev);
        return pNode->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const {
        CNode* pNode = FromPosition(rPosition);
        rPosition = ToPosition(pNode->pPrev);
        return pNode->data;
    }

    TYPE& GetAt(POSITION position) { return FromPosition(position)->data; }
    const TYPE& GetAt(POSITION position) const { return FromPosition(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { FromPosition(pos)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(FromPosition(position)); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
        if (position == nullptr) return AddHead(newElement);
        CNode* pOld = FromPosition(position);
        return InsertNode(pOld->pPrev, pOld, newElement);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
        if (position == nullptr) return AddTail(newElement);
        CNode* pOld = FromPosition(position);
        return InsertNode(pOld, pOld->pNext, newElement);
    }

    // The first element equal to searchValue after startAfter (from the head when
    // null), or null.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        CNode* pNode = startAfter ? FromPosition(startAfter)->pNext : m_pNodeHead;
        for (; pNode; pNode = pNode->pNext) {
            if (CompareElements<TYPE>(&pNode->data, &searchValue)) return ToPosition(pNode);
        }
        return nullptr;
    }
    // The nIndex-th element counting from 0 at the head, or null when out of range.
    POSITION FindIndex(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        CNode* pNode = m_pNodeHead;
        while (nIndex-- > 0) pNode = pNode->pNext;
        return ToPosition(pNode);
    }

    // The count, then the elements from the head (see SerializeElements).
    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            afx_detail::WriteCount(ar, static_cast<DWORD_PTR>(m_nCount));
            for (CNode* pNode = m_pNodeHead; pNode; pNode = pNode->pNext) {
                SerializeElements<TYPE>(ar, &pNode->data, 1);
            }
        } else {
            // One element at a time: a damaged count ends at the archive's end
            // instead of allocating for it.
            for (DWORD_PTR n = afx_detail::ReadCount(ar); n > 0; --n) {
                TYPE value{};
                SerializeElements<TYPE>(ar, &value, 1);
                AddTail(value);
            }
        }
    }

protected:
    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;

private:
    static POSITION ToPosition(CNode* pNode) { return reinterpret_cast<POSITION>(pNode); }
    static CNode* FromPosition(POSITION position) {
        if (position == nullptr || position == BEFORE_START_POSITION) AfxThrowInvalidArgException();
        return reinterpret_cast<CNode*>(position);
    }
    static CNode* NonEmpty(CNode* pNode) {
        if (pNode == nullptr) AfxThrowInvalidArgException();
        return pNode;
    }
    POSITION InsertNode(CNode* pPrev, CNode* pNext, ARG_TYPE newElement) {
        CNode* pNode;
        try {
            pNode = new CNode(newElement);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
        pNode->pPrev = pPrev;
        pNode->pNext = pNext;
        (pPrev ? pPrev->pNext : m_pNodeHead) = pNode;
        (pNext ? pNext->pPrev : m_pNodeTail) = pNode;
        ++m_nCount;
        return ToPosition(pNode);
    }
    void Unlink(CNode* pNode) {
        (pNode->pPrev ? pNode->pPrev->pNext : m_pNodeHead) = pNode->pNext;
        (pNode->pNext ? pNode->pNext->pPrev : m_pNodeTail) = pNode->pPrev;
        delete pNode;
        --m_nCount;
    }
};
