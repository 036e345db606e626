// Whether another instance of a program runs: the first instance holds a named
// mutex (without owning it); a later one finds the name taken. The name goes
// with the last handle, so it vanishes when the holder unlocks or ends.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CInstanceWatcher {
public:
    CInstanceWatcher() = default;
    CInstanceWatcher(const CInstanceWatcher&) = delete;
    CInstanceWatcher& operator=(const CInstanceWatcher&) = delete;
    virtual ~CInstanceWatcher();

    // True when this call made the name; false when it existed (no claim is kept)
    // or no mutex could be made. A claim already held is given up first.
    bool Lock(LPCTSTR name);
    void Unlock();
    bool Locked() const { return m_hMutex != nullptr; }
    // Whether the name exists now; the test holds the name only while it looks.
    bool Exists(LPCTSTR name);

private:
    HANDLE m_hMutex = nullptr;
};
