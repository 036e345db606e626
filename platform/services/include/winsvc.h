// The service control manager, also reached through <windows.h>.
#pragma once

#include <windows.h>
