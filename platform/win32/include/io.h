// The run-time's low-level file header: _access in both widths (win32/crt_files.h).
#pragma once

#include "win32/crt_files.h"
