// Everything Ardavel exports from its memory, container and string classes.
#pragma once

#include "Ardavel/Object.h"
#include "Ardavel/Memory.h"
#include "Ardavel/Array.h"
#include "Ardavel/Stack.h"
#include "Ardavel/WideString.h"
#include "Ardavel/DataString.h"
#include "Ardavel/WideStringArray.h"
#include "Ardavel/String.h"
#include "Ardavel/Stream.h"
#include "Ardavel/Exception.h"
#include "Ardavel/Library.h"
