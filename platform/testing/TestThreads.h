// What the kernel says of a thread of the test's own process.
#pragma once

#include <sys/types.h>

namespace plat::testing {

// The calling thread's kernel id.
pid_t CurrentTid();

// Whether a thread of this process is asleep in the kernel (state S): a wait that
// is to be woken has begun.
bool ThreadAsleep(pid_t tid);

}  // namespace plat::testing
