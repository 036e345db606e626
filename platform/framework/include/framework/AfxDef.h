// Basic definitions of the application framework: the export macro, calling
// conventions and the debugging macros the suite's code uses.
//
// The framework is built twice from one source set: `framework` (TCHAR = char)
// and `frameworkU` (UNICODE, TCHAR = WCHAR). A program or library defines
// UNICODE or not and links the matching one.
#pragma once

#include <windows.h>

#define AFX_API __attribute__((visibility("default")))
#ifndef PASCAL
#define PASCAL
#endif
#define AFXAPI
#define AFX_CDECL

// Debug checks compile away, as in a release build of the framework.
#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
// Diagnostic output of a debug build: dropped, arguments unevaluated.
#ifndef TRACE
#define TRACE(...) ((void)0)
#define TRACE0(sz) ((void)0)
#define TRACE1(sz, p1) ((void)0)
#define TRACE2(sz, p1, p2) ((void)0)
#define TRACE3(sz, p1, p2, p3) ((void)0)
#endif
// Allocation with file and line in a debug build: plain new here.
#ifndef DEBUG_NEW
#define DEBUG_NEW new
#endif

// Resource ids as text pointers, until the windowing headers bring them.
#ifndef MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#ifdef UNICODE
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#else
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif
#endif
