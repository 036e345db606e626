// Library start-up and unload: when a library's attach runs, and who else takes
// part in it.
//
// A library attaches once per load, after its static objects are made: the
// watchers below run (in the order they were added), then the library's own
// DllMain with DLL_PROCESS_ATTACH (only a DllMain the library itself defines, not
// one of the libraries it links). It detaches once, before its static objects are
// destroyed: DllMain with DLL_PROCESS_DETACH, then the watchers in reverse order.
//
// Libraries the suite builds carry an entry object (platform_library_entry, linked
// after their other objects by cmake/Suite.cmake) whose constructor calls
// AttachLinkedLibrary: a library linked at build time attaches while the program
// loads and detaches when the program ends (or the library is unloaded), and
// LoadLibrary of it only counts a reference. A library without the entry object
// attaches when LoadLibrary first loads it and detaches with its last FreeLibrary.
#pragma once

#include "win32/types.h"

namespace plat {

// FALSE from an attach watcher fails the library's attach.
using ModuleAttachWatcher = BOOL (*)(HMODULE module);
using ModuleDetachWatcher = void (*)(HMODULE module);
PLATFORM_API void WatchModuleAttach(ModuleAttachWatcher attach, ModuleDetachWatcher detach);
PLATFORM_API void UnwatchModuleAttach(ModuleAttachWatcher attach, ModuleDetachWatcher detach);

// The entry object's call: dsoHandle is the library's own __dso_handle, which
// names it and lets its detach run before its static objects go.
PLATFORM_API void AttachLinkedLibrary(void* dsoHandle);

}  // namespace plat
