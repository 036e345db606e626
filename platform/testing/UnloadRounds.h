// A library loaded by name and freed again, several times in one process, as a
// program that loads it for each job does.
#pragma once

#include <windows.h>

#include <functional>

namespace plat::testing {

// Loads the library, gives it to `use` (which starts what the library runs and
// may leave it running), frees it; `rounds` times. Freeing unloads it and leaves
// no window behind; every round after the first leaves as many threads as the first left
// (the first may start threads the platform keeps for the process); and at the
// end no memory is lost. Each failure is a test failure.
void ExpectEachFreeCleansUp(const char* library, int rounds,
                            const std::function<void(HMODULE)>& use);

// The same for a module that runs its work in one export, a BOOL function without
// arguments that must answer TRUE each time.
void ExpectEachFreeCleansUp(const char* module, int rounds, const char* entry);

// The export `name` of a loaded library as a function of type F; null when it has
// none.
template <class F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace plat::testing
