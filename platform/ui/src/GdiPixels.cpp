// Pixels of bitmaps selected into memory DCs, so that code which draws into a
// bitmap and reads it back (GetPixel) sees what it drew. Only plain fills, pixels,
// copies between bitmaps and icons with pixels of their own are rendered; text
// and shapes other than rectangles leave records only.
#include <algorithm>

#include "GdiInternal.h"

namespace plat::gdi {
namespace {

bool Inside(const Object& o, LONG x, LONG y) {
    return x >= 0 && y >= 0 && x < o.width && y < o.height;
}

// A DIB section's bytes of one pixel (24 and 32 bits), or null.
BYTE* DibPixel(Object& o, LONG x, LONG y) {
    if (!o.dib || (o.bpp != 24 && o.bpp != 32) || o.bits.empty()) return nullptr;
    size_t stride = ((static_cast<size_t>(o.width) * o.bpp + 31) / 32) * 4;
    size_t row =
        o.dibHeader.biHeight < 0 ? static_cast<size_t>(y) : static_cast<size_t>(o.height - 1 - y);
    size_t at = row * stride + static_cast<size_t>(x) * (o.bpp / 8);
    return at + o.bpp / 8 <= o.bits.size() ? &o.bits[at] : nullptr;
}

// The pixel store of a bitmap that is not a DIB section: its stored bytes when it
// has 24- or 32-bit ones, else black.
bool EnsurePixels(Object& o) {
    if (!o.px.empty()) return true;
    size_t count = static_cast<size_t>(o.width) * static_cast<size_t>(o.height);
    if (count == 0 || count > kMaxPixels) return false;
    o.px.assign(count, 0);
    if ((o.bpp != 24 && o.bpp != 32) || o.bits.empty()) return true;
    bool dibLayout = o.dibHeader.biSize != 0;
    size_t stride = dibLayout ? ((static_cast<size_t>(o.width) * o.bpp + 31) / 32) * 4
                              : ((static_cast<size_t>(o.width) * o.bpp + 15) / 16) * 2;
    for (LONG y = 0; y < o.height; y++) {
        size_t row = dibLayout && o.dibHeader.biHeight > 0 ? static_cast<size_t>(o.height - 1 - y)
                                                           : static_cast<size_t>(y);
        for (LONG x = 0; x < o.width; x++) {
            size_t at = row * stride + static_cast<size_t>(x) * (o.bpp / 8);
            if (at + 3 > o.bits.size()) return true;
            const BYTE* p = &o.bits[at];
            o.px[static_cast<size_t>(y) * o.width + x] = RGB(p[2], p[1], p[0]);
        }
    }
    return true;
}

// Whether the bitmap's pixels can be drawn at all (large plain bitmaps keep none).
bool HasPixels(Object& o) { return DibPixel(o, 0, 0) || (!o.dib && EnsurePixels(o)); }

RECT Clipped(const Object& o, const RECT& rc) {
    return RECT{std::max<LONG>(rc.left, 0), std::max<LONG>(rc.top, 0),
                std::min<LONG>(rc.right, o.width), std::min<LONG>(rc.bottom, o.height)};
}

}  // namespace

bool GetPixelLocked(Object& bm, LONG x, LONG y, COLORREF* out) {
    if (!Inside(bm, x, y)) return false;
    if (BYTE* p = DibPixel(bm, x, y)) {
        *out = RGB(p[2], p[1], p[0]);
        return true;
    }
    if (bm.dib || !EnsurePixels(bm)) return false;
    *out = bm.px[static_cast<size_t>(y) * bm.width + x] & 0x00FFFFFF;
    return true;
}

void SetPixelLocked(Object& bm, LONG x, LONG y, COLORREF c) {
    if (!Inside(bm, x, y)) return;
    if (BYTE* p = DibPixel(bm, x, y)) {
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        return;
    }
    if (!bm.dib && EnsurePixels(bm)) bm.px[static_cast<size_t>(y) * bm.width + x] = c & 0x00FFFFFF;
}

void FillPixelsLocked(Object& bm, const RECT& rc, COLORREF c) {
    if (!HasPixels(bm)) return;
    RECT r = Clipped(bm, rc);
    for (LONG y = r.top; y < r.bottom; y++)
        for (LONG x = r.left; x < r.right; x++) SetPixelLocked(bm, x, y, c);
}

void CopyPixelsLocked(Object& dst, const RECT& to, Object& src, const RECT& from,
                      COLORREF transparent) {
    LONG w = to.right - to.left, h = to.bottom - to.top;
    LONG sw = from.right - from.left, sh = from.bottom - from.top;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || !HasPixels(dst) || !HasPixels(src)) return;
    RECT r = Clipped(dst, to);
    if (r.left >= r.right || r.top >= r.bottom) return;
    // Read first: source and destination may be the same bitmap.
    std::vector<std::vector<COLORREF>> rows;
    std::vector<std::vector<bool>> known;
    for (LONG y = r.top; y < r.bottom; y++) {
        std::vector<COLORREF> line;
        std::vector<bool> have;
        LONG sy = from.top + static_cast<LONG>(static_cast<int64_t>(y - to.top) * sh / h);
        for (LONG x = r.left; x < r.right; x++) {
            LONG sx = from.left + static_cast<LONG>(static_cast<int64_t>(x - to.left) * sw / w);
            COLORREF c = 0;
            bool ok = GetPixelLocked(src, sx, sy, &c);
            line.push_back(c);
            have.push_back(ok && (transparent == CLR_INVALID || c != (transparent & 0x00FFFFFF)));
        }
        rows.push_back(std::move(line));
        known.push_back(std::move(have));
    }
    for (LONG y = r.top; y < r.bottom; y++)
        for (LONG x = r.left; x < r.right; x++)
            if (known[y - r.top][x - r.left])
                SetPixelLocked(dst, x, y, rows[y - r.top][x - r.left]);
}

void DrawIconPixelsLocked(Object& dst, const RECT& to, const Object& icon) {
    LONG w = to.right - to.left, h = to.bottom - to.top;
    if (icon.px.empty() || w <= 0 || h <= 0 || icon.width <= 0 || icon.height <= 0) return;
    if (icon.px.size() < static_cast<size_t>(icon.width) * icon.height || !HasPixels(dst)) return;
    RECT r = Clipped(dst, to);
    for (LONG y = r.top; y < r.bottom; y++) {
        LONG sy = static_cast<LONG>(static_cast<int64_t>(y - to.top) * icon.height / h);
        for (LONG x = r.left; x < r.right; x++) {
            LONG sx = static_cast<LONG>(static_cast<int64_t>(x - to.left) * icon.width / w);
            COLORREF c = icon.px[static_cast<size_t>(sy) * icon.width + sx];
            if (!(c & kTransparentPixel)) SetPixelLocked(dst, x, y, c);
        }
    }
}

}  // namespace plat::gdi
