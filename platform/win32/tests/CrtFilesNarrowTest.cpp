// Compiles the shared cases as suite CrtFilesNarrow, without defining UNICODE here.
#define CRT_SUITE CrtFilesNarrow
#include "CrtFilesCases.inc"
