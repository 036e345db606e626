// The run-time's thread header: _beginthreadex and _endthreadex (win32/crt_threads.h).
#pragma once

#include "win32/crt_threads.h"
