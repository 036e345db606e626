// The sanitizers' settings of every program of a sanitized build, compiled into
// each program: the run-time reads the program's own definition. A program that
// loads a library again after freeing it has those of
// ReloadingProgramSanitizer.cpp instead (suite_reloads_libraries in
// cmake/Suite.cmake).

// A few classes are exported by two libraries alike, by design: the string classes
// by both widths of the string library, the SMTP client by the utility library
// and its 8-bit twin, the framework's classes by both of its widths. At its
// default level AddressSanitizer's one-definition check takes such twins (clang's
// registers the virtual tables too) for a broken rule and stops the program; at
// this level it reports a global defined twice with different sizes, and lets
// twins of equal size pass.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=1"; }
