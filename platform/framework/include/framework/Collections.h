// The framework's collections: the CArray, CList and CMap templates and the typed
// arrays, lists and maps built on them.
#pragma once

#include "framework/CollHelpers.h"
#include "framework/CollArray.h"
#include "framework/CollList.h"
#include "framework/CollMap.h"
#include "framework/CollTyped.h"
