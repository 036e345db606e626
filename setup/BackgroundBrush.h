// The one background brush of the wizard's process, light grey (192, 192, 192) at
// start; pages that colour their controls set it and hand its handle on. Used from
// the UI thread only.
#pragma once

#include <windows.h>

// Replaces the brush by one of the colour given (the former brush is deleted).
void SetBackgroundBrushColor(BYTE red, BYTE green, BYTE blue);
HBRUSH GetBackgroundBrush();
