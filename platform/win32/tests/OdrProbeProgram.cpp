// A program that links both libraries of OdrProbe.cpp: in a sanitized build
// AddressSanitizer stops it at its start on the broken one-definition rule, unless
// its one-definition check is off.
#include <cstdio>

extern "C" int OdrProbeFirstSize();
extern "C" int OdrProbeSecondSize();

int main() {
    std::printf("table sizes %d and %d\n", OdrProbeFirstSize(), OdrProbeSecondSize());
    return 0;
}
