// The entry object of every library the suite builds. It is linked after the
// library's other objects, so its constructor runs once their static objects are
// made: then the library attaches (see plat/ModuleAttach.h), as a Windows library's
// entry runs after its run-time start-up.
#include "plat/ModuleAttach.h"

// The library's own handle for the C++ run-time's exit handlers.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;

namespace {

__attribute__((constructor)) void AttachThisLibrary() { plat::AttachLinkedLibrary(&__dso_handle); }

}  // namespace
