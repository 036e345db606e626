// The loader's table of libraries: references taken by LoadLibrary, and whether
// each library is attached (see plat/ModuleAttach.h). Internal to the win32 room.
#pragma once

#include <mutex>

#include "win32/types.h"

namespace plat::modules {

// Held while a library loads, attaches, detaches or unloads; attach entries may
// load further libraries on the same thread.
std::recursive_mutex& Lock();

// Brackets LoadLibrary's dlopen: libraries that attach in between attached because
// of this load.
class LoadScope {
public:
    LoadScope();
    ~LoadScope();
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    // Whether module attached (or failed to) during this scope.
    bool AttachedHere(HMODULE module) const;
    bool FailedHere(HMODULE module) const;

private:
    size_t depth_;
};

// Takes LoadLibrary's reference to a library dlopen has just given; the first one
// attaches a library that is not attached yet. False (with the reference not
// taken) when its attach fails.
bool AddReference(HMODULE module, const LoadScope& scope);
// FreeLibrary's half, before its dlclose: the last reference detaches a library
// that LoadLibrary attached. False for a module LoadLibrary did not give.
bool DropReference(HMODULE module);
// Whether LoadLibrary gave this module.
bool IsLoaded(HMODULE module);
// A handle of a loaded module that dlsym can search (a library the program loaded
// at its start has no search list until it is opened by name), or null; the
// caller dlcloses it.
void* SearchHandle(HMODULE module);

}  // namespace plat::modules
