// The tests are built narrow and wide from one source; their suite names carry the
// width so that both builds' results stay apart in CTest.
#pragma once

#ifdef UNICODE
#define WIDTH_SUITE(name) name##Wide
#else
#define WIDTH_SUITE(name) name##Narrow
#endif
