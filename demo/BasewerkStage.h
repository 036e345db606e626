// The utility library's stage: the product's identity written to Cfg\Product.id
// in the program folder, as set-up leaves it, then a program of the library's
// UNICODE build that saves a small list of printer records as XML and as an
// archive, loads both back and compares them, names a kernel object after the
// product, compiles and reads an array file, runs a task on its timer and shares a
// block of memory with a second process.
#pragma once

namespace demo {

// False when the product file could not be written or the program did not show
// its objects coming back equal.
bool RunBasewerkStage();

}  // namespace demo
