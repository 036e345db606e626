/*
 * Owns a malloc'ed pixel buffer together with its size, depth and palette. Both createImage and
 * assignment obtain the new buffer before freeing the old one, so a failed allocation leaves the
 * image intact. sizeFor does the overflow checks for creation and for getDataSize.
 */
#include "Ardavel/Image.h"

#include <cstdlib>
#include <cstring>

// Assignment frees the current buffer, so data must already be null when this body runs.
_Image::_Image(const _Image& other) : _Persistant(other) { *this = other; }

_Image& _Image::operator=(const _Image& other) {
    if (&other == this) return *this;
    BYTE* copy = nullptr;
    LONG bytes = other.getDataSize();
    if (other.data && bytes > 0) {
        copy = static_cast<BYTE*>(std::malloc(size_t(bytes)));
        if (!copy) return *this;
        std::memcpy(copy, other.data, size_t(bytes));
    }
    std::free(data);
    data = copy;
    std::memcpy(palette, other.palette, sizeof palette);
    bitPerPixel = other.bitPerPixel;
    height = other.height;
    width = other.width;
    return *this;
}

_Image::~_Image() { std::free(data); }

int64_t _Image::sizeFor(LONG width, LONG height, BYTE bits) {
    if (width < 0 || height < 0) return -1;
    int64_t bytesPerPixel = bits / 8;
    // Pads by whole bytes per pixel: 5 pixels of 24 bits take 15 bytes, remainder 3, so 1 byte of
    // padding makes a line of 16.
    int64_t remainder = (bytesPerPixel * width) % 4;
    int64_t padding = remainder ? 4 - remainder : 0;
    int64_t line = int64_t(bits) * width / 8 + padding;
    // Dividing first keeps line * height from overflowing.
    if (height > 0 && line > largestData / height) return -1;
    int64_t size = line * height;
    return size > largestData ? -1 : size;
}

LONG _Image::getPadding() const {
    LONG remainder = LONG((int64_t(getBytePerPixel()) * width) % 4);
    return remainder ? 4 - remainder : 0;
}

LONG _Image::getBytePerScanLine() const {
    return LONG(int64_t(bitPerPixel) * width / 8 + getPadding());
}

LONG _Image::getDataSize() const {
    int64_t size = sizeFor(width, height, bitPerPixel);
    return size < 0 ? 0 : LONG(size);
}

bool _Image::createImage(LONG newWidth, LONG newHeight, BYTE bits) {
    int64_t size = sizeFor(newWidth, newHeight, bits);
    // Refuses negative, oversized and empty images alike, with the old image untouched.
    if (size < 1) return false;
    BYTE* memory = static_cast<BYTE*>(std::calloc(1, size_t(size)));
    if (!memory) return false;
    std::free(data);
    data = memory;
    width = newWidth;
    height = newHeight;
    bitPerPixel = bits;
    return true;
}

// Gives 0 for depths above 8 bits and for indexes outside the palette.
DWORD _Image::getColor(LONG index) const {
    return bitPerPixel <= 8 && index >= 0 && index < 256 ? palette[index] : 0;
}

void _Image::fill(DWORD color) {
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) setPixel(x, y, color);
}
