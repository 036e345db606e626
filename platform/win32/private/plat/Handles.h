// The process's handle table: every kernel-object HANDLE the layer gives out
// (files, events, mutexes, threads, mappings, devices, ...) is an entry here.
// CloseHandle drops the entry; the object itself goes when its last reference does.
#pragma once

#include <memory>

#include "win32/types.h"

namespace plat {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // A short name of the object's kind, for traces ("File", "Event", ...).
    virtual const char* TypeName() const = 0;
};

// Adds an entry and returns its handle (never null nor INVALID_HANDLE_VALUE).
PLATFORM_API HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null (without touching the last error).
PLATFORM_API std::shared_ptr<KernelObject> ReferenceHandle(HANDLE handle);
// Removes the entry; false when the handle is not in the table.
PLATFORM_API bool RemoveHandle(HANDLE handle);
// A handle's inherit flag (HANDLE_FLAG_INHERIT): whether a child started with
// handle inheritance may take it. False for a handle not in the table.
PLATFORM_API bool SetHandleInherit(HANDLE handle, bool inherit);
PLATFORM_API bool HandleInherits(HANDLE handle);
// Number of open handles (for leak checks in tests).
PLATFORM_API size_t OpenHandleCount();

template <class T>
std::shared_ptr<T> ReferenceHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(ReferenceHandle(handle));
}

}  // namespace plat
