/*
 * Compiles the shared cases with UNICODE defined, which must precede the include.
 */
#define UNICODE
#define CRT_SUITE CrtFilesWide
#include "CrtFilesCases.inc"
