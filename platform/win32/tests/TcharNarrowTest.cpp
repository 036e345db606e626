// Compiles the cases of TcharCases.inc as suite TcharNarrow, without defining UNICODE here.
#define TCHAR_SUITE TcharNarrow
#include "TcharCases.inc"
