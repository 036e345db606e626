// An image's geometry and zero-filled pixel memory; it draws nothing.
#pragma once

#include "Ardavel/Persistant.h"

class ARDAVEL_API _Image : public _Persistant {
public:
    // The largest pixel memory `createImage` takes.
    static constexpr DWORD largestData = 0x40000000;

    _Image() = default;
    // A copy has pixel memory of its own.
    _Image(const _Image& other);
    _Image& operator=(const _Image& other);
    ~_Image() override;

    // False (and the image unchanged) when the size is below 1 byte or too large.
    bool createImage(LONG width, LONG height, BYTE bits);

    LONG getBytePerPixel() const { return bitPerPixel / 8; }
    LONG getPadding() const;
    LONG getBytePerScanLine() const;
    LONG getDataSize() const;
    LONG getImageSize() const { return getDataSize(); }
    // The palette entry for images of 8 bits per pixel or fewer; 0 otherwise.
    DWORD getColor(LONG index) const;
    bool isValid() const { return data != nullptr; }

    void setPixel(LONG, LONG, DWORD) {}
    void setPixelIndexed(LONG, LONG, BYTE) {}
    void fillIndexed(BYTE) {}
    void fill(DWORD color);
    DWORD getPixel(LONG, LONG) const { return 0; }
    BYTE getPixelIndexed(LONG, LONG) const { return 0; }

    bool loadFromStream(_Stream*) { return true; }
    bool saveToStream(_Stream*) { return true; }
    _DataString toString() const { return _DataString(); }

    const BYTE* get_data() const { return data; }
    BYTE get_bitPerPixel() const { return bitPerPixel; }
    LONG get_height() const { return height; }
    LONG get_width() const { return width; }

private:
    // The size in bytes of an image of these dimensions, or -1 when out of range.
    static int64_t sizeFor(LONG width, LONG height, BYTE bits);

    DWORD palette[256] = {};
    BYTE* data = nullptr;
    BYTE bitPerPixel = 32;
    LONG height = 100;
    LONG width = 100;
};
