// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: the framework's hash table.
//
// Keys are hashed with HashKey<ARG_KEY> into a table of GetHashTableSize buckets
// (17 unless InitHashTable says otherwise; the table does not grow by itself) and
// compared with CompareElements. GetNextAssoc walks the buckets in order, so the
// iteration order is the hash table's; GetNextAssoc moves on before it returns, so
// a loop may remove the pair it has just been given (and no other). A null
// POSITION and a table size of 0 throw a CInvalidArgException* here (the framework
// asserts); a POSITION whose pair was removed is the caller's error, as there.
// InitHashTable on a map that holds pairs keeps them (the framework asks for an
// empty map). Pairs are allocated one by one; the block size is not used.
#pragma once

#include <utility>

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/Exceptions.h"
#include "framework/CollHelpers.h"

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext = nullptr;
        UINT nHashValue = 0;
        KEY key{};
        VALUE value{};
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CMap() override { FreeAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
        UINT nHash;
        CAssoc* pAssoc = GetAssocAt(key, nHash);
        if (pAssoc == nullptr) return FALSE;
        rValue = pAssoc->value;
        return TRUE;
    }

    // The value under key, added (value-initialised) when the key is new.
    VALUE& operator[](ARG_KEY key) {
        UINT nHash;
        CAssoc* pAssoc = GetAssocAt(key, nHash);
        if (pAssoc) return pAssoc->value;
        if (m_pHashTable == nullptr) InitHashTable(m_nHashTableSize, TRUE);
        try {
            pAssoc = new CAssoc;
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
        pAssoc->key = key;
        pAssoc->nHashValue = nHash;
        CAssoc*& bucket = m_pHashTable[nHash % m_nHashTableSize];
        pAssoc->pNext = bucket;
        bucket = pAssoc;
        ++m_nCount;
        return pAssoc->value;
    }

    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key) {
        if (m_pHashTable == nullptr) return FALSE;
        UINT nHash = HashKey<ARG_KEY>(key);
        CAssoc** ppLink = &m_pHashTable[nHash % m_nHashTableSize];
        for (CAssoc* pAssoc = *ppLink; pAssoc; ppLink = &pAssoc->pNext, pAssoc = *ppLink) {
            if (pAssoc->nHashValue == nHash && CompareElements<KEY>(&pAssoc->key, &key)) {
                *ppLink = pAssoc->pNext;
                delete pAssoc;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }

    // Removes every pair and gives back the table; its size is kept.
    void RemoveAll() { FreeAll(); }

    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }

    // The pair at rNextPosition; rNextPosition moves to the next pair (null after
    // the last).
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
        if (rNextPosition == nullptr || m_pHashTable == nullptr) AfxThrowInvalidArgException();
        CAssoc* pAssoc;
        if (rNextPosition == BEFORE_START_POSITION) {
            pAssoc = FirstFrom(0);
            if (pAssoc == nullptr) AfxThrowInvalidArgException();
        } else {
            pAssoc = reinterpret_cast<CAssoc*>(rNextPosition);
        }
        CAssoc* pNext = pAssoc->pNext;
        if (pNext == nullptr) pNext = FirstFrom(pAssoc->nHashValue % m_nHashTableSize + 1);
        rNextPosition = reinterpret_cast<POSITION>(pNext);
        rKey = pAssoc->key;
        rValue = pAssoc->value;
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Sets the number of buckets (best a prime a little above the expected count);
    // with bAllocNow FALSE the table is made when the first pair is added.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
        if (hashSize == 0) AfxThrowInvalidArgException();
        CAssoc** pNewTable = nullptr;
        if (bAllocNow || m_nCount > 0) {
            try {
                pNewTable = new CAssoc*[hashSize]();
            } catch (const std::bad_alloc&) {
                AfxThrowMemoryException();
            }
        }
        if (m_pHashTable) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                for (CAssoc* pAssoc = m_pHashTable[i]; pAssoc;) {
                    CAssoc* pNext = pAssoc->pNext;
                    CAssoc*& bucket = pNewTable[pAssoc->nHashValue % hashSize];
                    pAssoc->pNext = bucket;
                    bucket = pAssoc;
                    pAssoc = pNext;
                }
            }
            delete[] m_pHashTable;
        }
        m_pHashTable = pNewTable;
        m_nHashTableSize = hashSize;
    }

    // The count, then each pair's key and value (see SerializeElements); loading
    // adds to the pairs already there.
    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            afx_detail::WriteCount(ar, static_cast<DWORD_PTR>(m_nCount));
            for (UINT i = 0; m_pHashTable && i < m_nHashTableSize; ++i) {
                for (CAssoc* pAssoc = m_pHashTable[i]; pAssoc; pAssoc = pAssoc->pNext) {
                    SerializeElements<KEY>(ar, &pAssoc->key, 1);
                    SerializeElements<VALUE>(ar, &pAssoc->value, 1);
                }
            }
            return;
        }
        for (DWORD_PTR n = afx_detail::ReadCount(ar); n > 0; --n) {
            KEY key{};
            VALUE value{};
            SerializeElements<KEY>(ar, &key, 1);
            SerializeElements<VALUE>(ar, &value, 1);
            (*this)[key] = value;
        }
    }

protected:
    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;

    // The pair with this key, or null; nHash is the key's hash either way.
    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const {
        nHash = HashKey<ARG_KEY>(key);
        if (m_pHashTable == nullptr) return nullptr;
        for (CAssoc* pAssoc = m_pHashTable[nHash % m_nHashTableSize]; pAssoc;
             pAssoc = pAssoc->pNext) {
            if (pAssoc->nHashValue == nHash && CompareElements<KEY>(&pAssoc->key, &key))
                return pAssoc;
        }
        return nullptr;
    }

private:
    CAssoc* FirstFrom(UINT nBucket) const {
        for (; nBucket < m_nHashTableSize; ++nBucket) {
            if (m_pHashTable[nBucket]) return m_pHashTable[nBucket];
        }
        return nullptr;
    }
    void FreeAll() {
        if (m_pHashTable) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                for (CAssoc* pAssoc = m_pHashTable[i]; pAssoc;) {
                    CAssoc* pNext = pAssoc->pNext;
                    delete pAssoc;
                    pAssoc = pNext;
                }
            }
            delete[] m_pHashTable;
            m_pHashTable = nullptr;
        }
        m_nCount = 0;
    }
};
