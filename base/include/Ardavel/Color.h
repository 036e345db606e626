// A 32-bit colour: blue in bits 0..7, green 8..15, red 16..23, alpha 24..31.
#pragma once

#include "Ardavel/DataString.h"

// Keeps a colour as one packed 32-bit word and does all channel work by shifting and masking it.
// The setters change one byte in place, while the sum and difference operators work on a temporary
// copy through the in-place arithmetic. Equality and the numeric conversions use the whole word,
// so alpha counts in them.
class _Stream;

class ARDAVEL_API _Color : public _Object {
public:
    // Opaque black: alpha 255, the other channels 0.
    static constexpr DWORD defaultColor = 0xFF000000;

    _Color() = default;
    explicit _Color(DWORD value) : data(value) {}
    _Color(BYTE red, BYTE green, BYTE blue, BYTE alpha);
    // A text names no colour here: the colour stays the default.
    explicit _Color(const char*) {}
    _Color(const _Color&) = default;
    _Color& operator=(const _Color&) = default;
    ~_Color() override;

    void reset() { data = defaultColor; }
    void assign(const char*) {}

    // The cast keeps only the low byte after the shift: 0xFF336699 >> 16 is 0xFF33, which gives
    // 0x33.
    BYTE getRed() const { return BYTE(data >> 16); }
    BYTE getGreen() const { return BYTE(data >> 8); }
    BYTE getBlue() const { return BYTE(data); }
    BYTE getAlpha() const { return BYTE(data >> 24); }
    // The mask clears the old byte first; without it the OR would mix old and new bits.
    void setRed(BYTE value) { data = (data & 0xFF00FFFF) | DWORD(value) << 16; }
    void setGreen(BYTE value) { data = (data & 0xFFFF00FF) | DWORD(value) << 8; }
    void setBlue(BYTE value) { data = (data & 0xFFFFFF00) | value; }
    // Widening to DWORD before the shift matters here: a BYTE promotes to signed int, where 0x80
    // << 24 does not fit.
    void setAlpha(BYTE value) { data = (data & 0x00FFFFFF) | DWORD(value) << 24; }

    // Channel by channel, alpha too, held within 0..255.
    _Color& add(const _Color& other);
    _Color& sub(const _Color& other);
    _Color operator+(const _Color& other) const { return _Color(*this).add(other); }
    _Color operator-(const _Color& other) const { return _Color(*this).sub(other); }
    // Red, green and blue move towards the other colour by a/256; alpha stays.
    void alphaBlending(const _Color& other, BYTE a);

    BYTE maxValue() const;
    BYTE minValue() const;
    // The sum is formed as int, so 255 + 255 does not wrap; halves round down, so 10 and 201 give
    // 105.
    BYTE getLight() const { return BYTE((minValue() + maxValue()) / 2); }
    BYTE getHue() const { return 0; }
    BYTE getSat() const { return 0; }
    BYTE getCyan() const { return BYTE((getBlue() + getGreen()) / 2); }
    BYTE getMagenta() const { return BYTE((getBlue() + getRed()) / 2); }
    BYTE getYellow() const { return BYTE((getRed() + getGreen()) / 2); }
    void setYCMA(BYTE y, BYTE c, BYTE m, BYTE a);
    // An opaque grey of level l.
    void setHSLA(BYTE h, BYTE s, BYTE l, BYTE a);

    bool equal(const _Color& other) const { return data == other.data; }
    bool operator==(const _Color& other) const { return equal(other); }
    DWORD color32() const { return data; }
    DWORD getData() const { return data; }
    operator DWORD() const { return data; }

    bool loadFromStream(_Stream*) { return true; }
    bool saveToStream(_Stream*) { return true; }
    _DataString toString() const { return _DataString(); }

private:
    DWORD data = defaultColor;
};
