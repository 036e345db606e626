// The application framework: objects with run-time classes, exceptions and
// strings (see framework/AfxDef.h for the two builds).
#pragma once

#include <windows.h>
#include <tchar.h>

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "framework/Exceptions.h"
#include "framework/Module.h"
