// Generic-text mappings: _T and the _tcs* helpers in the build's width.
#pragma once

#include "win32/text.h"

#ifdef UNICODE
#ifndef _UNICODE
#define _UNICODE
#endif
#endif

#define _T(x) __TEXT(x)
#define _TEXT(x) __TEXT(x)
