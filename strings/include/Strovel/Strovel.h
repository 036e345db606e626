// Strovel: the suite's string classes and their converters.
#pragma once

#include "Strovel/String.h"
#include "Strovel/StringA.h"
#include "Strovel/StringB.h"
#include "Strovel/StringW.h"
#include "Strovel/Converters.h"
