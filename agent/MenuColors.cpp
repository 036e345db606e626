/*
 * Both blends hand MapChannels a per-channel formula, and it applies that formula to red, green
 * and blue and repacks the result.
 */
#include "MenuColors.h"

namespace {
template <typename Channel>
COLORREF MapChannels(COLORREF color, Channel channel) {
    return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}
}  // namespace

COLORREF LightenColor(COLORREF color, double f) {
    // The negated form also catches a NaN, which fails both comparisons.
    if (!(f > 0.0 && f <= 1.0)) return color;
    return MapChannels(color, [f](BYTE v) { return static_cast<BYTE>((255 - v) * f + v); });
}

COLORREF DarkenColor(COLORREF color, double f) {
    if (!(f > 0.0 && f <= 1.0)) return color;
    return MapChannels(color, [f](BYTE v) { return static_cast<BYTE>(v - v * f); });
}
