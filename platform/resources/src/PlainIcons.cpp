/*
 * Builds in memory the two resources of a one-colour icon, a 16 by 16 image and the group
 * directory that refers to it by id and byte size, so the image has to exist before its directory
 * can be filled in.
 */
#include <cstring>

#include "win32/resource_script.h"

namespace plat {

std::vector<BYTE> PlainIconImage(DWORD rgb) {
    constexpr int side = 16;
    // The image's BITMAPINFOHEADER: 40 bytes, the height counting colour and mask,
    // one plane of 32 bits, not compressed.
    constexpr size_t kHeader = 40;
    // 40 + 1024 + 64 = 1128 bytes. A mask row is 16 bits padded to 4 bytes, and the mask stays
    // zero, which leaves the pixels opaque.
    std::vector<BYTE> bytes(kHeader + side * side * 4 + side * 4, 0);
    const uint32_t size = kHeader;
    const int32_t width = side, height = side * 2;
    const uint16_t planes = 1, bits = 32;
    std::memcpy(bytes.data(), &size, 4);
    std::memcpy(bytes.data() + 4, &width, 4);
    std::memcpy(bytes.data() + 8, &height, 4);
    std::memcpy(bytes.data() + 12, &planes, 2);
    std::memcpy(bytes.data() + 14, &bits, 2);
    BYTE* pixels = bytes.data() + kHeader;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The outermost pixels get half the brightness, so 0xFF becomes 0x7F there.
            const int shift = (x == 0 || y == 0 || x == side - 1 || y == side - 1) ? 1 : 0;
            BYTE* p = pixels + (y * side + x) * 4;
            // Red is the low byte of rgb, while the image stores blue first.
            p[0] = static_cast<BYTE>(((rgb >> 16) & 0xFF) >> shift);
            p[1] = static_cast<BYTE>(((rgb >> 8) & 0xFF) >> shift);
            p[2] = static_cast<BYTE>((rgb & 0xFF) >> shift);
            p[3] = 0xFF;
        }
    return bytes;
}

std::vector<BYTE> PlainIconGroup(WORD imageId, DWORD imageSize) {
    std::vector<BYTE> bytes(6 + 14, 0);
    bytes[2] = 1;  // icons
    bytes[4] = 1;  // one image
    BYTE* e = bytes.data() + 6;
    e[0] = 16;
    e[1] = 16;
    e[4] = 1;   // planes
    e[6] = 32;  // bits per pixel
    std::memcpy(e + 8, &imageSize, 4);
    std::memcpy(e + 12, &imageId, 2);
    return bytes;
}

}  // namespace plat
