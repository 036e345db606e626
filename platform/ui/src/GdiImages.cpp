// Images: bitmaps, icons and cursors from module resources and from .bmp, .ico and
// .cur files, the system's icons and cursors, and the current cursor. Files and
// resources are untrusted: every size and offset is checked against the bytes
// there before it is used, and images are bounded in size.
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "GdiInternal.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/resources.h"

using namespace plat::gdi;

namespace {

// Load holds the whole file in memory, so this bounds the buffer. It also keeps the length within
// the DWORD that ReadFile takes.
constexpr uint64_t kMaxFileBytes = 64ull << 20;
// With both sides at this limit and 32 bits per pixel, a DIB has 65536 bytes per row times 16384
// rows, which is 1 GiB. That still fits the DWORD image size written by NewBitmapFrom.
constexpr LONG kMaxSide = 16384;
constexpr LONG kMaxIconSide = 1024;

// Both readers assemble single bytes, so p needs no alignment and host byte order does not matter.
// Callers check the length first.
uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// PNG stores its numbers with the high byte first, unlike the DIB and icon structures.
uint32_t Be32(const BYTE* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// A view that owns nothing: it points into a file buffer held by Load or into resource memory, so
// whatever must outlast that buffer has to be copied out.
struct Bytes {
    const BYTE* p = nullptr;
    size_t n = 0;
};

struct DibInfo {
    // A negative height means the rows are stored top-down. Users that need a row count take the
    // absolute value.
    LONG width = 0, height = 0;  // height as stored (icons: twice the image)
    WORD bpp = 0;
    DWORD compression = BI_RGB;
    size_t headerBytes = 0;  // header, masks and palette
    size_t pixelBytes = 0;   // rows of the stored height (BI_RGB, BI_BITFIELDS)
};

bool ValidBpp(UINT bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Reads a DIB header (core or info) with its masks and palette from b.
bool ParseDibHeader(Bytes b, DibInfo* out) {
    if (b.n < 4) return false;
    // The first field is the header's own size, and it decides which of the two layouts follows.
    uint32_t size = Le32(b.p);
    uint64_t colors = 0, entry = 4, masks = 0;
    DibInfo d;
    if (size == sizeof(BITMAPCOREHEADER)) {
        if (b.n < size) return false;
        // Core headers hold unsigned 16-bit sides, so a height read here cannot be negative, and
        // their palette entries take three bytes instead of four.
        d.width = Le16(b.p + 4);
        d.height = Le16(b.p + 6);
        if (Le16(b.p + 8) != 1) return false;
        d.bpp = Le16(b.p + 10);
        colors = d.bpp <= 8 ? (1u << d.bpp) : 0;
        entry = 3;
    } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 1024) {
        if (b.n < size) return false;
        d.width = static_cast<LONG>(Le32(b.p + 4));
        d.height = static_cast<LONG>(Le32(b.p + 8));
        if (Le16(b.p + 12) != 1) return false;
        d.bpp = Le16(b.p + 14);
        d.compression = Le32(b.p + 16);
        uint32_t used = Le32(b.p + 32);
        // A palette may be shorter than the depth allows but not longer: at 4 bits per pixel a
        // count of 17 is refused.
        if (d.bpp <= 8 && used > (1u << d.bpp)) return false;
        if (used > 65536) return false;
        // A count of zero means a full palette up to 8 bits per pixel and no palette above that. A
        // nonzero count at higher depths still takes up space before the pixels, so it is added as
        // well.
        colors = used ? used : (d.bpp <= 8 ? (1u << d.bpp) : 0);
        // With the 40-byte header the three colour masks follow it as 12 extra bytes. Larger
        // headers have the masks inside their own size, so nothing is added for them.
        if (d.compression == BI_BITFIELDS && size == sizeof(BITMAPINFOHEADER)) masks = 12;
    } else {
        return false;
    }
    // The height range is tested before std::abs is applied, as the most negative LONG has no
    // positive counterpart.
    if (!ValidBpp(d.bpp) || d.width <= 0 || d.width > kMaxSide || d.height == 0 ||
        d.height < -kMaxSide || d.height > kMaxSide)
        return false;
    if (d.compression != BI_RGB && d.compression != BI_BITFIELDS &&
        !(d.compression == BI_RLE8 && d.bpp == 8) && !(d.compression == BI_RLE4 && d.bpp == 4))
        return false;
    // For example, an 8-bit image with a 40-byte header and a full palette needs 40 + 0 + 256 * 4
    // = 1064 bytes.
    uint64_t header = size + masks + colors * entry;
    // Callers subtract headerBytes from the length they passed in, and this test is what keeps
    // that subtraction from wrapping.
    if (header > b.n) return false;
    d.headerBytes = static_cast<size_t>(header);
    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits, and (120 +
    // 31) / 32 * 4 gives 16 bytes.
    uint64_t stride = ((static_cast<uint64_t>(d.width) * d.bpp + 31) / 32) * 4;
    d.pixelBytes = static_cast<size_t>(stride * static_cast<uint64_t>(std::abs(d.height)));
    *out = d;
    return true;
}

// Whether the pixels of a DIB are there: rows for BI_RGB and BI_BITFIELDS, some
// bytes for the run-length forms (which are not decoded here).
bool PixelsPresent(const DibInfo& d, size_t available, size_t rows) {
    if (d.compression == BI_RLE8 || d.compression == BI_RLE4) return available > 0;
    uint64_t stride = ((static_cast<uint64_t>(d.width) * d.bpp + 31) / 32) * 4;
    return stride * rows <= available;
}

// An image inside an icon or cursor: a DIB holding colour and mask rows, or PNG.
bool ParseIconImage(Bytes b, LONG* w, LONG* h, WORD* bpp, std::vector<COLORREF>* px = nullptr) {
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.n >= 8 && std::memcmp(b.p, kPng, 8) == 0) {
        // The IHDR chunk comes first: length, "IHDR", width, height, depth, colour type.
        if (b.n < 26 || std::memcmp(b.p + 12, "IHDR", 4) != 0) return false;
        uint32_t pw = Be32(b.p + 16), ph = Be32(b.p + 20);
        if (pw == 0 || ph == 0 || pw > kMaxIconSide || ph > kMaxIconSide) return false;
        *w = static_cast<LONG>(pw), *h = static_cast<LONG>(ph), *bpp = 32;
        return true;
    }
    DibInfo d;
    // The stored height covers colour rows and mask rows together, so a 32 by 32 icon says 64. An
    // odd or negative height cannot be split that way and is refused.
    if (!ParseDibHeader(b, &d) || d.compression != BI_RGB || d.height <= 0 || d.height % 2 ||
        d.width > kMaxIconSide || d.height / 2 > kMaxIconSide)
        return false;
    // Just the colour rows are required. The mask rows after them are not read, so an image
    // without them is accepted.
    if (!PixelsPresent(d, b.n - d.headerBytes, static_cast<size_t>(d.height / 2))) return false;
    *w = d.width, *h = d.height / 2, *bpp = d.bpp;
    if (px && d.bpp == 32) {
        // Colour rows bottom-up with alpha; without any alpha every pixel shows.
        const BYTE* rows = b.p + d.headerBytes;
        // At 32 bits per pixel a row needs no padding, so the colour rows are one unbroken run of
        // n four-byte pixels and can be indexed without a stride.
        size_t n = static_cast<size_t>(*w) * static_cast<size_t>(*h);
        px->assign(n, 0);
        bool anyAlpha = false;
        // The whole image has to be scanned before converting any pixel, because a zero alpha byte
        // means transparent only if some other pixel has a nonzero one.
        for (size_t i = 0; i < n; i++) anyAlpha = anyAlpha || rows[i * 4 + 3] != 0;
        for (LONG y = 0; y < *h; y++)
            for (LONG x = 0; x < *w; x++) {
                // Flips the rows: y = 0 is the top of the output and reads the last stored row, h
                // - 1. Bytes are stored blue, green, red, alpha, hence the reversed order given to
                // RGB. Partial alpha is dropped, and such a pixel becomes opaque.
                const BYTE* p = rows + (static_cast<size_t>(*h - 1 - y) * *w + x) * 4;
                bool clear = anyAlpha && p[3] == 0;
                (*px)[static_cast<size_t>(y) * *w + x] =
                    clear ? kTransparentPixel : RGB(p[2], p[1], p[0]);
            }
    }
    return true;
}

// Filled in two steps: ParseIconImage supplies the size, depth and pixels, and the container
// parser adds the hotspot for cursors. Load passes the result to NewIcon.
struct IconChoice {
    LONG width = 0, height = 0;
    WORD bpp = 0;
    DWORD hotX = 0, hotY = 0;
    std::vector<COLORREF> px;  // 32-bit images only
};

// The entry whose size is nearest the wanted one (an exact match first).
template <class SizeOf>
size_t Nearest(size_t count, LONG want, SizeOf sizeOf) {
    size_t best = 0;
    LONG bestDiff = INT32_MAX;
    for (size_t i = 0; i < count; i++) {
        LONG diff = std::abs(sizeOf(i) - want);
        if (diff < bestDiff) best = i, bestDiff = diff;
    }
    return best;
}

// An .ico or .cur file.
bool ParseIconFile(Bytes b, bool cursor, LONG want, IconChoice* out) {
    if (b.n < 6 || Le16(b.p) != 0 || Le16(b.p + 2) != (cursor ? 2 : 1)) return false;
    size_t count = Le16(b.p + 4);
    if (count == 0 || 6 + 16 * count > b.n) return false;
    // The width is a single byte, so 256 is written as 0.
    auto side = [&](size_t i) { return b.p[6 + 16 * i] ? LONG(b.p[6 + 16 * i]) : 256; };
    size_t i = Nearest(count, want, side);
    const BYTE* e = b.p + 6 + 16 * i;
    uint64_t bytes = Le32(e + 8), offset = Le32(e + 12);
    // Comparing the length with what remains after the offset avoids adding two values from the
    // file. The first test must come first, or the subtraction could wrap.
    if (offset > b.n || bytes > b.n - offset) return false;
    if (!ParseIconImage(Bytes{b.p + offset, static_cast<size_t>(bytes)}, &out->width, &out->height,
                        &out->bpp, &out->px))
        return false;
    // Cursor entries keep the hotspot in these two words. Icons get theirs from NewIcon.
    if (cursor) out->hotX = Le16(e + 4), out->hotY = Le16(e + 6);
    return true;
}

// A resource's bytes.
bool ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, Bytes* out) {
    HRSRC r = FindResourceW(module, name, type);
    if (!r) return false;
    HGLOBAL g = LoadResource(module, r);
    if (!g) return false;
    out->p = static_cast<const BYTE*>(LockResource(g));
    out->n = SizeofResource(module, r);
    return out->p != nullptr;
}

// A group icon or cursor resource and the image it names.
bool ParseIconResource(HINSTANCE module, LPCWSTR name, bool cursor, LONG want, IconChoice* out) {
    Bytes group;
    if (!ResourceBytes(module, name, cursor ? MAKEINTRESOURCEW(12) : MAKEINTRESOURCEW(14),
                       &group)) {
        // An icon stored as a single image.
        Bytes single;
        if (cursor || !ResourceBytes(module, name, MAKEINTRESOURCEW(3), &single)) return false;
        if (!ParseIconImage(single, &out->width, &out->height, &out->bpp, &out->px)) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return false;
        }
        return true;
    }
    // Once the group has been found, every later failure reports the same error, replacing what an
    // inner lookup may have set.
    auto bad = [] {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    };
    if (group.n < 6 || Le16(group.p + 2) != (cursor ? 2 : 1)) return bad();
    size_t count = Le16(group.p + 4);
    // Group entries are 14 bytes, not 16 as in a file, because they end in a 2-byte resource id at
    // offset 12 in place of a 4-byte file offset.
    if (count == 0 || 6 + 14 * count > group.n) return bad();
    auto side = [&](size_t i) {
        const BYTE* e = group.p + 6 + 14 * i;
        // Cursor groups store the width as a 16-bit word, while icon groups use one byte with 0
        // for 256.
        if (cursor) return LONG(Le16(e));
        return e[0] ? LONG(e[0]) : 256;
    };
    size_t i = Nearest(count, want, side);
    WORD id = Le16(group.p + 6 + 14 * i + 12);
    Bytes image;
    if (!ResourceBytes(module, MAKEINTRESOURCEW(id),
                       cursor ? MAKEINTRESOURCEW(1) : MAKEINTRESOURCEW(3), &image))
        return bad();
    if (cursor) {
        // A cursor resource puts its hotspot in four bytes ahead of the image. They must be
        // stripped, or ParseIconImage would take them for the header size.
        if (image.n < 4) return bad();
        out->hotX = Le16(image.p), out->hotY = Le16(image.p + 2);
        image.p += 4, image.n -= 4;
    }
    if (!ParseIconImage(image, &out->width, &out->height, &out->bpp, &out->px)) return bad();
    return true;
}

// Succeeds with an empty buffer for an empty file, which the parsers then reject by length. The
// handle is closed on each path after a successful open.
bool ReadWholeFile(LPCWSTR path, std::vector<BYTE>* out) {
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) != FALSE;
    // The cast also turns a negative size into a huge one, so this one test covers both.
    if (ok && static_cast<uint64_t>(size.QuadPart) > kMaxFileBytes) {
        SetLastError(ERROR_INVALID_DATA);
        ok = false;
    }
    if (ok) {
        out->resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // A short read counts as failure, so the parsers do not see zero bytes that were never in
        // the file.
        ok = out->empty() ||
             (ReadFile(f, out->data(), static_cast<DWORD>(out->size()), &got, nullptr) &&
              got == out->size());
    }
    CloseHandle(f);
    return ok;
}

// Quotes keep the two kinds of name apart in the label: the number 101 gives 101, and the string
// 101 gives '101'.
std::string NameOf(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<uintptr_t>(name));
    std::string quoted(1, '\'');
    quoted += plat::Utf16ToUtf8(name);
    quoted += '\'';
    return quoted;
}

struct SystemImage {
    WORD id;
    const char* name;
};

// Load matches the requested id against these tables and uses the text as the object's name. An id
// not listed fails with ERROR_RESOURCE_NAME_NOT_FOUND.
constexpr SystemImage kSystemIcons[] = {
    {32512, "IDI_APPLICATION"}, {32513, "IDI_ERROR"},       {32514, "IDI_QUESTION"},
    {32515, "IDI_WARNING"},     {32516, "IDI_INFORMATION"}, {32517, "IDI_WINLOGO"},
    {32518, "IDI_SHIELD"},
};
constexpr SystemImage kSystemCursors[] = {
    {32512, "IDC_ARROW"},       {32513, "IDC_IBEAM"},   {32514, "IDC_WAIT"},
    {32515, "IDC_CROSS"},       {32516, "IDC_UPARROW"}, {32642, "IDC_SIZENWSE"},
    {32643, "IDC_SIZENESW"},    {32644, "IDC_SIZEWE"},  {32645, "IDC_SIZENS"},
    {32646, "IDC_SIZEALL"},     {32648, "IDC_NO"},      {32649, "IDC_HAND"},
    {32650, "IDC_APPSTARTING"}, {32651, "IDC_HELP"},
};

// State for the whole process, read and written with Lock() held. The map stores plain handles and
// does not keep their objects alive, so an entry can go stale and must be looked up again before
// use.
struct Cache {
    std::map<std::string, HANDLE> shared;  // LR_SHARED images and the system's
    HCURSOR current = nullptr;
    int showCount = 0;
    POINT pos{};
};

// Created on first use and deliberately not deleted, so it can still be used while other static
// objects are being destroyed at exit.
Cache& K() {
    static Cache* k = new Cache;
    return *k;
}

// A size of zero or less keeps the image's own size. Takes Lock() itself for the insertion, so a
// caller must not already hold that non-recursive mutex.
HANDLE NewIcon(const IconChoice& c, bool icon, LONG cx, LONG cy, std::string name, bool shared) {
    auto o = std::make_shared<Object>();
    o->kind = Kind::Icon;
    o->isIcon = icon;
    o->width = cx > 0 ? cx : c.width;
    o->height = cy > 0 ? cy : c.height;
    o->bpp = c.bpp;
    o->name = std::move(name);
    // An icon's hotspot is the centre of its final size, so 32 by 32 gives 16, 16. A cursor uses
    // the one read with its image.
    o->hotX = icon ? static_cast<DWORD>(o->width / 2) : c.hotX;
    o->hotY = icon ? static_cast<DWORD>(o->height / 2) : c.hotY;
    o->shared = o->stock = shared;
    // Without source pixels, or when the requested area exceeds kMaxPixels, the object is still
    // created but has a size and no pixels.
    if (!c.px.empty() &&
        static_cast<uint64_t>(o->width) * static_cast<uint64_t>(o->height) <= kMaxPixels) {
        // Resampled to the size asked for, as the image is shown at that size.
        o->px.resize(static_cast<size_t>(o->width) * static_cast<size_t>(o->height));
        // Takes the nearest source pixel at or before the scaled position. Going from 48 wide to
        // 32, x = 31 reads column 31 * 48 / 32 = 46.
        for (LONG y = 0; y < o->height; y++)
            for (LONG x = 0; x < o->width; x++)
                o->px[static_cast<size_t>(y) * o->width + x] =
                    c.px[static_cast<size_t>(y * c.height / o->height) * c.width +
                         static_cast<size_t>(x * c.width / o->width)];
    }
    std::lock_guard<std::mutex> guard(Lock());
    return InsertLocked(o);
}

// Copies the pixels, so the caller may free its buffer afterwards. Like NewIcon it takes Lock()
// itself.
HANDLE NewBitmapFrom(const DibInfo& d, Bytes pixels, std::string name, bool shared, bool dib) {
    auto o = std::make_shared<Object>();
    o->kind = Kind::Bitmap;
    o->width = d.width;
    o->height = std::abs(d.height);
    o->bpp = d.bpp;
    o->name = std::move(name);
    o->shared = o->stock = shared;
    // Run-length bitmaps keep their size and depth but get no bits, and they are not marked as DIB
    // sections even when the caller asked for one.
    if (d.compression == BI_RGB || d.compression == BI_BITFIELDS) {
        o->dib = dib;
        // Bytes after the last row are dropped, so bits ends up exactly pixelBytes long.
        o->bits.assign(pixels.p, pixels.p + std::min(pixels.n, d.pixelBytes));
        o->bits.resize(d.pixelBytes);
        // The header keeps the signed height, so the row order of the bits is still known although
        // the object's own height is positive.
        o->dibHeader = BITMAPINFOHEADER{
            sizeof(BITMAPINFOHEADER),         d.width, d.height, 1, d.bpp, d.compression,
            static_cast<DWORD>(d.pixelBytes), 0,       0,        0, 0};
    }
    std::lock_guard<std::mutex> guard(Lock());
    return InsertLocked(o);
}

// All the Load functions end here. It checks the arguments, tries the cache, then takes one of
// three sources: a file, the system's images when hInst is null, or the module's resources. Null
// means failure.
HANDLE Load(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name || type > IMAGE_CURSOR || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool fromFile = (flags & LR_LOADFROMFILE) != 0;
    // Images from files are not shared, even if LR_SHARED is given.
    bool shared = (flags & LR_SHARED) != 0 && !fromFile;
    bool icon = type == IMAGE_ICON;
    LONG system = icon || type == IMAGE_CURSOR ? 32 : 0;
    // An explicit size wins, then the 32-pixel default if LR_DEFAULTSIZE is set. Otherwise 0
    // stands for the image's own size.
    LONG wantX = cx ? cx : (flags & LR_DEFAULTSIZE) ? system : 0;
    LONG wantY = cy ? cy : (flags & LR_DEFAULTSIZE) ? system : 0;
    std::string key;
    if (shared || !hInst) {
        // The size is part of the key, so one icon asked for at two sizes gives two objects.
        // System icon 32512 at the default size has the key 0/1/32512/32x32.
        key = std::to_string(reinterpret_cast<uintptr_t>(hInst)) + "/" + std::to_string(type) +
              "/" +
              (IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name))
                                    : plat::Utf16ToUtf8(name)) +
              "/" + std::to_string(wantX) + "x" + std::to_string(wantY);
        std::lock_guard<std::mutex> guard(Lock());
        auto it = K().shared.find(key);
        // The cached handle counts only while its object still exists. Otherwise the image is
        // loaded again and remember overwrites the entry.
        if (it != K().shared.end() && FindLocked(it->second)) return it->second;
    }
    // An empty key means the image is private to the caller and is not recorded. It must be called
    // after NewIcon or NewBitmapFrom has released Lock(), since it takes the same mutex.
    auto remember = [&](HANDLE h) {
        if (h && !key.empty()) {
            std::lock_guard<std::mutex> guard(Lock());
            K().shared[key] = h;
        }
        return h;
    };
    if (fromFile) {
        std::vector<BYTE> data;
        if (IS_INTRESOURCE(name) || !ReadWholeFile(name, &data)) return nullptr;
        Bytes b{data.data(), data.size()};
        std::string label = NameOf(name);
        if (type == IMAGE_BITMAP) {
            DibInfo d;
            if (b.n < sizeof(BITMAPFILEHEADER) || b.p[0] != 'B' || b.p[1] != 'M' ||
                !ParseDibHeader(Bytes{b.p + 14, b.n - 14}, &d)) {
                SetLastError(ERROR_INVALID_DATA);
                return nullptr;
            }
            uint64_t off = Le32(b.p + 10);
            // The pixel offset counts from the start of the file and may leave a gap, but it may
            // not point into the headers or palette. A 24-bit file with a 40-byte header and no
            // palette needs at least 54.
            if (off < 14 + d.headerBytes || off > b.n ||
                !PixelsPresent(d, b.n - static_cast<size_t>(off),
                               static_cast<size_t>(std::abs(d.height)))) {
                SetLastError(ERROR_INVALID_DATA);
                return nullptr;
            }
            return NewBitmapFrom(d, Bytes{b.p + off, b.n - static_cast<size_t>(off)}, label, false,
                                 (flags & LR_CREATEDIBSECTION) != 0);
        }
        IconChoice c;
        // With no size requested, the entry nearest 32 is chosen, yet NewIcon still receives 0 and
        // so keeps that entry's real size.
        if (!ParseIconFile(b, !icon, wantX ? wantX : 32, &c)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return NewIcon(c, icon, wantX, wantY, label, false);
    }
    if (!hInst) {
        // The system's own images.
        if (!IS_INTRESOURCE(name) || type == IMAGE_BITMAP) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        const SystemImage* first = icon ? std::begin(kSystemIcons) : std::begin(kSystemCursors);
        const SystemImage* last = icon ? std::end(kSystemIcons) : std::end(kSystemCursors);
        for (const SystemImage* s = first; s != last; s++) {
            if (s->id != id) continue;
            IconChoice c;
            // System images have a nominal 32 by 32 size and a name but no pixels. They are cached
            // even when the caller did not pass LR_SHARED.
            c.width = c.height = 32, c.bpp = 32;
            return remember(NewIcon(c, icon, wantX, wantY, std::string("'") + s->name + "'", true));
        }
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (type == IMAGE_BITMAP) {
        Bytes b;
        if (!ResourceBytes(hInst, name, MAKEINTRESOURCEW(2), &b)) return nullptr;
        DibInfo d;
        // A bitmap resource has no file header, so the pixels are taken to start directly after
        // the palette.
        if (!ParseDibHeader(b, &d) ||
            !PixelsPresent(d, b.n - d.headerBytes, static_cast<size_t>(std::abs(d.height)))) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
        return remember(NewBitmapFrom(d, Bytes{b.p + d.headerBytes, b.n - d.headerBytes},
                                      NameOf(name), shared, (flags & LR_CREATEDIBSECTION) != 0));
    }
    IconChoice c;
    if (!ParseIconResource(hInst, name, !icon, wantX ? wantX : 32, &c)) return nullptr;
    return remember(NewIcon(c, icon, wantX, wantY, NameOf(name), shared));
}

std::u16string WideName(LPCSTR name) {
    return IS_INTRESOURCE(name) ? std::u16string() : plat::AnsiToWide(name);
}

// A numeric name is a small integer carried in the pointer, so it is passed on unchanged;
// converting it would read from an invalid address. Real strings are converted into a local that
// lives until Load returns.
HANDLE LoadA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name || IS_INTRESOURCE(name))
        return Load(hInst, reinterpret_cast<LPCWSTR>(name), type, cx, cy, flags);
    std::u16string w = WideName(name);
    return Load(hInst, w.c_str(), type, cx, cy, flags);
}

}  // namespace

HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    return Load(hInst, name, type, cx, cy, fuLoad);
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    return LoadA(hInst, name, type, cx, cy, fuLoad);
}

// Without LR_SHARED each successful call creates a new bitmap. A null instance fails, since there
// are no system bitmaps here.
HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
    return static_cast<HBITMAP>(Load(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    return static_cast<HBITMAP>(LoadA(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

// LR_SHARED makes repeated calls for the same icon return the same handle while that object
// exists.
HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    return static_cast<HICON>(
        Load(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    return static_cast<HICON>(
        LoadA(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    return static_cast<HCURSOR>(
        Load(hInstance, lpCursorName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    return static_cast<HCURSOR>(
        LoadA(hInstance, lpCursorName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
    HANDLE copy = nullptr;
    {
        std::lock_guard<std::mutex> guard(Lock());
        ObjectPtr o = FindLocked(h);
        bool wantIcon = type == IMAGE_ICON || type == IMAGE_CURSOR;
        // Icons and cursors share one object kind, so either type value accepts either of them. A
        // bitmap must be copied as a bitmap.
        if (!o || (o->kind == Kind::Icon) != wantIcon || (!wantIcon && o->kind != Kind::Bitmap)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        auto c = std::make_shared<Object>(*o);
        // The flags came along with the copied object. They are cleared so that the copy of a
        // stock or shared image is an ordinary object.
        c->stock = c->shared = false;
        if (cx > 0) c->width = cx;
        if (cy > 0) c->height = cy;
        // The stored rows fit the old dimensions, so a bitmap given a size loses its bits rather
        // than keeping ones that no longer match.
        if (c->kind == Kind::Bitmap && (cx > 0 || cy > 0)) c->bits.clear(), c->dib = false;
        copy = InsertLocked(c);
    }
    // Runs after the block above has released Lock(), and only once the copy exists, so a failed
    // copy leaves the original in place.
    if (flags & LR_COPYDELETEORG) {
        if (type == IMAGE_BITMAP)
            DeleteObject(h);
        else
            DestroyIcon(static_cast<HICON>(h));
    }
    return copy;
}

// Stores the handle without checking it. CurrentCursorName does the lookup when it needs the
// object.
HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    std::lock_guard<std::mutex> guard(Lock());
    return std::exchange(K().current, hCursor);
}

HCURSOR WINAPI GetCursor(void) {
    std::lock_guard<std::mutex> guard(Lock());
    return K().current;
}

// Returns the new count, which starts at 0 and may go negative: a first call with FALSE gives -1.
int WINAPI ShowCursor(BOOL bShow) {
    std::lock_guard<std::mutex> guard(Lock());
    return bShow ? ++K().showCount : --K().showCount;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return plat::FailWith(ERROR_NOACCESS);
    std::lock_guard<std::mutex> guard(Lock());
    *lpPoint = K().pos;
    return TRUE;
}

// Keeps the position inside a 1024 by 768 area instead of failing, so (2000, -5) is stored as
// (1023, 0). GetCursorPos returns that stored value.
BOOL WINAPI SetCursorPos(int X, int Y) {
    std::lock_guard<std::mutex> guard(Lock());
    K().pos = POINT{std::clamp(X, 0, 1023), std::clamp(Y, 0, 767)};
    return TRUE;
}

namespace plat {

std::string CurrentCursorName() {
    std::lock_guard<std::mutex> guard(Lock());
    if (!K().current) return "";
    // The cursor may have been destroyed after it was set. It is then reported as an empty string,
    // the same as no cursor.
    ObjectPtr o = FindLocked(K().current);
    return o ? DescribeLocked(*o) : "";
}

}  // namespace plat
