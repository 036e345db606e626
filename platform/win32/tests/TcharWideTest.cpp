/*
 * Compiles TcharCases.inc as suite TcharWide; UNICODE must be defined before the include.
 */
#define UNICODE
#define TCHAR_SUITE TcharWide
#include "TcharCases.inc"
