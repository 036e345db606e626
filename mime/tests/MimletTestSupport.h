// What the tests of both widths share: suite names that tell the two builds apart
// in CTest.
#pragma once

#ifdef UNICODE
#define WIDTH_SUITE(name) name##Wide
#else
#define WIDTH_SUITE(name) name##Narrow
#endif
