// The store behind machine/Wlan.h, for the room's devices and libraries.
#pragma once

#include <functional>

#include "machine/Wlan.h"

namespace plat::wlan {

// Holds the store's lock for one read or read-modify-write.
class StoreLock {
public:
    StoreLock();
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads the adapter's radio (a default one when none was stored), lets `change`
// alter it and writes it back, under the lock. False when the root cannot keep it.
bool ChangeRadio(const std::string& adapter, const std::function<void(Radio&)>& change);

// Appends one list handed to the service library (the oldest are dropped).
PLATFORM_API bool RecordPreferredList(const PreferredList& list);

}  // namespace plat::wlan
