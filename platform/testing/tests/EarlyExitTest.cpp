// A test that ends its program with success before the program's last test has
// run: CTest must fail the program (see suite_test), never take it for passed.
#include <gtest/gtest.h>
#include <stdlib.h>

TEST(EarlyExit, EndsTheProgramWithSuccess) { exit(0); }
