/*
 * Does arithmetic on colours packed into one 32-bit word. Each operation works on the separate
 * channels as ints and passes the results through one helper, which clamps and repacks them, so no
 * channel can spill into its neighbour.
 */
#include "Ardavel/Color.h"

#include <algorithm>

namespace {

// Alpha takes the top byte, then red, green and blue: (255, 128, 0) with alpha 255 packs to
// 0xFFFF8000.
DWORD Channels(int red, int green, int blue, int alpha) {
    auto clamp = [](int v) { return DWORD(std::clamp(v, 0, 255)); };
    return clamp(alpha) << 24 | clamp(red) << 16 | clamp(green) << 8 | clamp(blue);
}

}  // namespace

_Color::_Color(BYTE red, BYTE green, BYTE blue, BYTE alpha)
    : data(Channels(red, green, blue, alpha)) {}

_Color::~_Color() = default;

_Color& _Color::add(const _Color& other) {
    data = Channels(getRed() + other.getRed(), getGreen() + other.getGreen(),
                    getBlue() + other.getBlue(), getAlpha() + other.getAlpha());
    return *this;
}

_Color& _Color::sub(const _Color& other) {
    data = Channels(getRed() - other.getRed(), getGreen() - other.getGreen(),
                    getBlue() - other.getBlue(), getAlpha() - other.getAlpha());
    return *this;
}

void _Color::alphaBlending(const _Color& other, BYTE a) {
    // The weights add up to 255 but the divisor is 256, and the division truncates: 100 towards
    // 200 with a = 128 gives 38300 / 256 = 149.
    auto blend = [a](int old, int now) { return (old * (255 - a) + now * a) / 256; };
    data = Channels(blend(getRed(), other.getRed()), blend(getGreen(), other.getGreen()),
                    blend(getBlue(), other.getBlue()), getAlpha());
}

BYTE _Color::maxValue() const { return std::max({getRed(), getGreen(), getBlue()}); }
BYTE _Color::minValue() const { return std::min({getRed(), getGreen(), getBlue()}); }

void _Color::setYCMA(BYTE y, BYTE c, BYTE m, BYTE a) {
    data = Channels((y + m) / 2, (y + c) / 2, (c + m) / 2, a);
}

void _Color::setHSLA(BYTE, BYTE, BYTE l, BYTE) { data = Channels(l, l, l, 255); }
