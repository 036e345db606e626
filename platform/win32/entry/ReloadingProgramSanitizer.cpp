// The sanitizers' settings of a program that loads a library again after freeing
// it, in a sanitized build (suite_reloads_libraries in cmake/Suite.cmake), in place
// of those of ProgramSanitizer.cpp.

// AddressSanitizer's one-definition check, to tell a global registered twice (the
// twins of ProgramSanitizer.cpp) from a broken rule, walks its list of every global
// ever registered, which keeps the entries of libraries already unloaded, and so
// reads unmapped memory once a library is loaded again after being freed. In such
// a program that check stays off.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }
