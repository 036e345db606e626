// The numbers of Devlift's own resources.
#pragma once

#include <windows.h>

// "Windows sockets initialization failed."
constexpr UINT IDP_SOCKETS_INIT_FAILED = 101;
