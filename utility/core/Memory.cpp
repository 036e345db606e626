// The reference count.
#include "Memory.h"

CMemory::CMemory() : m_refCount(1) {}

CMemory::CMemory(const CMemory& other) : m_refCount(other.m_refCount.load()) {}

CMemory::~CMemory() = default;

LONG CMemory::AddRef() { return ++m_refCount; }

LONG CMemory::Release() {
    // The result of this one decrement is both tested and returned, because after the delete the
    // member no longer exists.
    LONG count = --m_refCount;
    if (count == 0) delete this;
    return count;
}

LONG CMemory::GetRefCount() { return m_refCount.load(); }
