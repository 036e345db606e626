// What Windows programs include for Winsock 2: the same Winsock here.
#pragma once

#include <windows.h>

#include "win32/winsock.h"
