// The framework with its windowing classes (which join as the windowing layer grows).
#pragma once

#include "afx.h"
