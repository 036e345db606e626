// A base class with a thread-safe reference count that deletes its object at the
// last release.
#pragma once

#include <windows.h>

#include <atomic>

#include "BasewerkApi.h"

class BASEWERK_API CMemory {
public:
    // The count starts at 1.
    CMemory();
    CMemory(const CMemory& other);
    CMemory& operator=(const CMemory&) = delete;
    virtual ~CMemory();

    // The new count.
    LONG AddRef();
    // The new count; at 0 the object is deleted.
    LONG Release();
    LONG GetRefCount();

private:
    std::atomic<LONG> m_refCount;
};
