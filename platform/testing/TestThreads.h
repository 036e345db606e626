// What the kernel says of a thread of the test's own process.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace plat::testing {

// The calling thread's kernel id.
pid_t CurrentTid();

// Whether a thread of this process is asleep in the kernel (state S): a wait that
// is to be woken has begun.
bool ThreadAsleep(pid_t tid);

// How many threads the process has now.
size_t ThreadCount();

// Whether the process has at most `count` threads within timeoutMs. A thread whose
// end has been signalled (a wait on it is over) still runs the run-time's exit for
// a moment, and nothing tells when the kernel has let it go: the count is read
// again until it is low enough or the time is up.
bool ThreadCountFallsTo(size_t count, int timeoutMs = 5000);

}  // namespace plat::testing
