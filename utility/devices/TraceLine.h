// One line of the devices' trace: to the trace library under the module
// "Basewerk" and, ending in a line feed, to the debugger output.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

BASEWERK_API void TraceLine(LPCTSTR format, ...);
