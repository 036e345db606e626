// The leak checker of a sanitized build, asked from inside a test.
#pragma once

namespace plat::testing {

// Whether nothing allocated in the process has been lost (no block left that
// nothing points to), as the leak checker finds it now; what it finds is
// reported on standard error. Always true in a build without the checker.
bool NoLeaksFound();

}  // namespace plat::testing
