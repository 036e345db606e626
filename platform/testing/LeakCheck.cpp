/*
 * Asks LeakSanitizer for a check in AddressSanitizer builds and answers true in others.
 */
#include "LeakCheck.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUITE_TEST_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SUITE_TEST_LEAK_CHECKER 1
#endif

#ifdef SUITE_TEST_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace plat::testing {

bool NoLeaksFound() {
#ifdef SUITE_TEST_LEAK_CHECKER
    // The recoverable check does not end the process, so it can be repeated.
    return __lsan_do_recoverable_leak_check() == 0;
#else
    return true;
#endif
}

}  // namespace plat::testing
