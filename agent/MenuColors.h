// Colour helpers of the owner-drawn menu.
#pragma once

#include <windows.h>

// Each channel moved towards white by the fraction f: (255 - v) * f + v, truncated.
// The colour is returned unchanged unless 0 < f <= 1.
COLORREF LightenColor(COLORREF color, double f);
// Each channel moved towards black by the fraction f: v - v * f, truncated.
COLORREF DarkenColor(COLORREF color, double f);
