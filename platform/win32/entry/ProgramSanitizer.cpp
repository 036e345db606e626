// The sanitizers' settings of every program of a sanitized build, compiled into
// each program: the run-time reads the program's own definition.

// A few classes are exported by two libraries alike, by design: the string classes
// by both widths of the string library, the SMTP client by the utility library
// and its 8-bit twin, the framework's classes by both of its widths.
// AddressSanitizer takes such twins (clang's registers the virtual tables too)
// for a broken one-definition rule; to tell twins of equal size from others it
// walks its list of every global ever registered, which keeps the entries of
// libraries already unloaded, and so reads unmapped memory once a program loads a
// library again after freeing it. That check stays off.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }
