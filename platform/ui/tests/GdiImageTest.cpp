// Images: .bmp, .ico and .cur files written here byte by byte, the same images as
// module resources, malformed files, the system's icons and cursors, and icons
// made from bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/Drawing.h"
#include "win32/resource_script.h"

namespace {

using Bytes = std::vector<BYTE>;

// Low byte first, as the image formats want it: 0x4142 is stored as 42 41. The buffer must already
// reach past at + 1, because indexing does not grow it.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
// Byte i takes bits 8 * i and up, so 54 becomes 36 00 00 00 in hex. All four bytes must already
// exist.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A BITMAPINFOHEADER followed by pixel rows (and mask rows for icons).
Bytes Dib(int32_t w, int32_t h, uint16_t bpp, size_t pixelBytes) {
    // The header fields not set below stay zero, which means uncompressed BI_RGB and no explicit
    // palette size. The pixels start out zero as well.
    Bytes b(40 + pixelBytes, 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<uint32_t>(w));
    Put32(b, 8, static_cast<uint32_t>(h));
    Put16(b, 12, 1);
    Put16(b, 14, bpp);
    return b;
}

// A 2 x 2, 24-bit .bmp: 14 + 40 header bytes, two rows of 8 bytes.
Bytes BmpFile() {
    // A row holds 2 * 3 = 6 bytes of colour, padded to 8 because DIB rows end on a 4-byte
    // boundary; two rows make the 16.
    Bytes dib = Dib(2, 2, 24, 16);
    // The file header goes in front of the DIB already sized, so no growth is needed.
    Bytes b(14 + dib.size(), 0);
    std::copy(dib.begin(), dib.end(), b.begin() + 14);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    // The pixel offset is 14 + 40 = 54, counted from the start of the file and not from the DIB.
    Put32(b, 10, 54);
    return b;
}

// A square 32-bit icon image: colour rows, then 1-bit mask rows.
Bytes IconImage(int side) {
    // Mask rows are rounded up to whole 32-bit units. Side 16 gives 1 * 4 * 16 = 64 bytes; side 48
    // needs two units per row, 2 * 4 * 48 = 384.
    size_t mask = static_cast<size_t>(((side + 31) / 32) * 4 * side);
    // The header's height counts the colour and the mask rows together, hence twice the side. For
    // side 16 the image is 40 + 1024 + 64 = 1128 bytes.
    return Dib(side, 2 * side, 32, static_cast<size_t>(side * side * 4) + mask);
}

// An .ico (type 1) or .cur (type 2) file with one image per side.
Bytes IconFile(std::vector<int> sides, uint16_t type = 1) {
    // Room for the 6-byte header and all 16-byte directory entries comes first, so the images can
    // be appended without moving an entry.
    Bytes b(6 + 16 * sides.size(), 0);
    Put16(b, 2, type);
    Put16(b, 4, static_cast<uint16_t>(sides.size()));
    for (size_t i = 0; i < sides.size(); i++) {
        Bytes image = IconImage(sides[i]);
        size_t e = 6 + 16 * i;
        // The size fields are one byte wide, and the format writes 256 as 0.
        b[e] = b[e + 1] = static_cast<BYTE>(sides[i] == 256 ? 0 : sides[i]);
        Put16(b, e + 4, type == 2 ? 3 : 1);   // planes, or the hot spot's x
        Put16(b, e + 6, type == 2 ? 4 : 32);  // bits, or the hot spot's y
        Put32(b, e + 8, static_cast<uint32_t>(image.size()));
        // The present end of the file is where this image will land, so the offset must be written
        // before the insert. With sides 16 and 32 the offsets are 6 + 32 = 38 and 38 + 1128 =
        // 1166.
        Put32(b, e + 12, static_cast<uint32_t>(b.size()));
        b.insert(b.end(), image.begin(), image.end());
    }
    return b;
}

// A failed ASSERT leaves this helper only; the calling test carries on with whatever is on disk.
void WriteFile(const char16_t* path, const Bytes& bytes) {
    HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    // The leading :: picks the Win32 function; the bare name would find this helper, which hides
    // it.
    ASSERT_TRUE(::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    CloseHandle(f);
}

// Each call overwrites the same path, so the file holds only the latest image, and descriptions of
// objects loaded here all show 'C:\\image.bin'.
HANDLE LoadFile(const Bytes& bytes, UINT type, int cx = 0, int cy = 0, UINT flags = 0) {
    WriteFile(u"C:\\image.bin", bytes);
    return LoadImageW(nullptr, u"C:\\image.bin", type, cx, cy, flags | LR_LOADFROMFILE);
}

TEST(GdiImage, BitmapFromFile) {
    // Taken before anything is created and compared after the last delete, so a handle left over
    // in the layer shows up.
    size_t before = plat::GdiObjectCount();
    WriteFile(u"C:\\logo.bmp", BmpFile());
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\logo.bmp", IMAGE_BITMAP, 0, 0,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(plat::DescribeGdiObject(bmp), "bitmap 'C:\\logo.bmp' 2x2");
    DIBSECTION ds{};
    // The full DIBSECTION size comes back because the bitmap was loaded with LR_CREATEDIBSECTION;
    // an ordinary bitmap fills in only the BITMAP part.
    EXPECT_EQ(GetObjectW(bmp, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    EXPECT_NE(ds.dsBm.bmBits, nullptr);

    // Drawn through a memory DC, the record names the picture.
    HDC screen = GetDC(nullptr), mem = CreateCompatibleDC(screen);
    // The previous bitmap is kept so it can go back before the DC is deleted; a bitmap should not
    // be deleted while selected.
    HGDIOBJ old = SelectObject(mem, bmp);
    StretchBlt(screen, 0, 0, 20, 20, mem, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(plat::DumpRecords(plat::DcRecords(screen)),
              "StretchBlt (0,0)-(20,20) bitmap 'C:\\logo.bmp' 2x2 rop 0x00cc0020\n");
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    HBRUSH pattern = CreatePatternBrush(bmp);
    EXPECT_EQ(plat::DescribeGdiObject(pattern), "brush pattern bitmap 'C:\\logo.bmp' 2x2");
    // The brush is an object of its own, so both it and the bitmap must be deleted for the count
    // to match again.
    DeleteObject(pattern);
    DeleteObject(bmp);
    EXPECT_EQ(plat::GdiObjectCount(), before);
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(GdiImage, IconsAndCursorsFromFiles) {
    size_t before = plat::IconCount();
    // The rows fix how a size is chosen. With cx and cy 0 and no flag, a lone 16 stays 16, while
    // 16, 32 and 48 together give 32. LR_DEFAULTSIZE turns the lone 16 into 32, and an explicit 16
    // x 16 picks that size.
    struct Case {
        Bytes file;
        UINT type;
        int cx, cy;
        UINT flags;
        std::string shown;
    } cases[] = {
        {IconFile({16}), IMAGE_ICON, 0, 0, 0, "icon 'C:\\image.bin' 16x16"},
        {IconFile({16}), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE, "icon 'C:\\image.bin' 32x32"},
        {IconFile({16, 32}), IMAGE_ICON, 16, 16, 0, "icon 'C:\\image.bin' 16x16"},
        {IconFile({16, 32, 48}), IMAGE_ICON, 0, 0, 0, "icon 'C:\\image.bin' 32x32"},
        {IconFile({32}, 2), IMAGE_CURSOR, 0, 0, 0, "cursor 'C:\\image.bin' 32x32"},
    };
    for (const Case& c : cases) {
        HICON icon = static_cast<HICON>(LoadFile(c.file, c.type, c.cx, c.cy, c.flags));
        ASSERT_NE(icon, nullptr) << c.shown;
        EXPECT_EQ(plat::DescribeGdiObject(icon), c.shown);
        ICONINFO info{};
        EXPECT_TRUE(GetIconInfo(icon, &info));
        EXPECT_EQ(info.fIcon, c.type == IMAGE_ICON ? TRUE : FALSE);
        if (c.type == IMAGE_CURSOR) {
            // 3 and 4 are what IconFile writes at entry offsets 4 and 6 for type 2, where an icon
            // has its planes and bit count.
            EXPECT_EQ(info.xHotspot, 3u);
            EXPECT_EQ(info.yHotspot, 4u);
        }
        // GetIconInfo creates new bitmaps for the caller, who has to delete them whether the
        // handle is an icon or a cursor.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_TRUE(DestroyIcon(icon));
    }
    EXPECT_EQ(plat::IconCount(), before);
}

TEST(GdiImage, MalformedFilesFailWithoutHarm) {
    auto bmp = BmpFile();
    // These helpers take the bytes by value and change the copy, so the well-formed originals stay
    // intact for the other rows of the table.
    auto cut = [](Bytes b, size_t n) {
        b.resize(n);
        return b;
    };
    auto with32 = [](Bytes b, size_t at, uint32_t v) {
        Put32(b, at, v);
        return b;
    };
    auto with16 = [](Bytes b, size_t at, uint16_t v) {
        Put16(b, at, v);
        return b;
    };
    Bytes png = {0x89, 'P', 'N', 'G',  0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,    13, 'I',
                 'H',  'D', 'R', 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 8,  6};
    // The directory is built by hand because IconFile writes only DIB images. Its 6 + 16 = 22
    // bytes are also the offset at which the picture is appended.
    Bytes pngIcon(22, 0);
    Put16(pngIcon, 2, 1);
    Put16(pngIcon, 4, 1);
    Put32(pngIcon, 6 + 8, static_cast<uint32_t>(png.size()));
    Put32(pngIcon, 6 + 12, 22);
    pngIcon.insert(pngIcon.end(), png.begin(), png.end());
    auto ico = IconFile({16});
    // Most rows spoil one field of a good file. In the .bmp, 10 is the pixel offset, 14 the header
    // size, 18 the width, 22 the height, 28 the bit count and 46 the palette count. In the .ico, 4
    // is the image count, 14 and 18 are the first entry's size and offset, and 22 + 8 is the
    // height in the image's own header.
    struct Case {
        const char* what;
        Bytes file;
        UINT type;
    } cases[] = {
        {"empty", {}, IMAGE_BITMAP},
        {"truncated pixels", cut(bmp, bmp.size() - 1), IMAGE_BITMAP},
        {"truncated header", cut(bmp, 30), IMAGE_BITMAP},
        {"not BM", with16(bmp, 0, 0x4141), IMAGE_BITMAP},
        {"huge width", with32(bmp, 18, 100000), IMAGE_BITMAP},
        {"huge height", with32(bmp, 22, 0x7FFFFFFF), IMAGE_BITMAP},
        {"negative width", with32(bmp, 18, 0xFFFFFFFE), IMAGE_BITMAP},
        {"pixels beyond the end", with32(bmp, 10, 0xFFFFFFF0), IMAGE_BITMAP},
        {"header size wrong", with32(bmp, 14, 39), IMAGE_BITMAP},
        {"bit count 7", with16(bmp, 28, 7), IMAGE_BITMAP},
        {"palette beyond the end", with32(with16(bmp, 28, 8), 46, 256), IMAGE_BITMAP},
        {"no icons", with16(ico, 4, 0), IMAGE_ICON},
        {"entries beyond the end", with16(ico, 4, 500), IMAGE_ICON},
        {"image beyond the end", with32(ico, 18, 0xFFFFFFF0), IMAGE_ICON},
        {"size beyond the end", with32(ico, 14, 0xFFFFFFFF), IMAGE_ICON},
        {"image truncated", cut(ico, ico.size() - 100), IMAGE_ICON},
        {"odd image height", with32(ico, 22 + 8, 31), IMAGE_ICON},
        {"cursor as icon", with16(ico, 2, 2), IMAGE_ICON},
        {"huge PNG image", pngIcon, IMAGE_ICON},
    };
    // Counted once for the whole table: a rejected file must not leave a half-built bitmap or icon
    // behind.
    size_t gdi = plat::GdiObjectCount(), icons = plat::IconCount();
    for (const Case& c : cases) {
        EXPECT_EQ(LoadFile(c.file, c.type), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
    }
    EXPECT_EQ(plat::GdiObjectCount(), gdi);
    EXPECT_EQ(plat::IconCount(), icons);
}

TEST(GdiImage, ResourcesAndSystemImages) {
    // A row is 32 * 3 = 96 bytes, already a multiple of 4, so 16 rows need no padding.
    static const Bytes dib = Dib(32, 16, 24, 96 * 16);
    // Static storage lets the captureless lambda below read the image's size.
    static const Bytes image = IconImage(16);
    // A group resource entry is 14 bytes, not the 16 of a file: it ends in a 2-byte RT_ICON id
    // where the file has a 4-byte offset. Id 1 must match the RT_ICON row in the table below.
    static Bytes group = [] {
        Bytes g(6 + 14, 0);
        Put16(g, 2, 1);
        Put16(g, 4, 1);
        g[6] = g[7] = 16;
        Put16(g, 6 + 4, 1);
        Put16(g, 6 + 6, 32);
        Put32(g, 6 + 8, static_cast<uint32_t>(image.size()));
        Put16(g, 6 + 12, 1);  // the RT_ICON's id
        return g;
    }();
    // Just a header, with an image count of zero.
    static const Bytes broken = Bytes(6, 0);
    const plat::ResourceData data[] = {
        {plat::RT_BITMAP_ID, 200, LANG_NEUTRAL, dib.data(), static_cast<DWORD>(dib.size())},
        {plat::RT_ICON_ID, 1, LANG_NEUTRAL, image.data(), static_cast<DWORD>(image.size())},
        {plat::RT_GROUP_ICON_ID, 137, LANG_NEUTRAL, group.data(), static_cast<DWORD>(group.size())},
        {plat::RT_GROUP_ICON_ID, u"BROKEN", LANG_NEUTRAL, broken.data(), 6},
    };
    auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5eed0000));
    // The token is needed at the end of the test to take the resources out again.
    uint64_t token =
        plat::RegisterModuleResources(module, plat::ModuleResources{data, {}, nullptr});

    HBITMAP bmp = LoadBitmapW(module, MAKEINTRESOURCEW(200));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(plat::DescribeGdiObject(bmp), "bitmap 200 32x16");
    DeleteObject(bmp);
    // The group offers only a 16 x 16 image, yet LoadIconW asks for the standard size, so the
    // result is described as 32x32.
    HICON large = LoadIconW(module, MAKEINTRESOURCEW(137));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(plat::DescribeGdiObject(large), "icon 137 32x32");
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(137)), large);  // shared
    // Loaded without LR_SHARED, so this icon belongs to the test and has to be destroyed.
    HICON small =
        static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(137), IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(plat::DescribeGdiObject(small), "icon 137 16x16");
    EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(138), IMAGE_ICON, 16, 16, 0), nullptr);
    // The table spells the name BROKEN, while the lookup uses lower case. A group without images
    // has to fail with the error checked next.
    EXPECT_EQ(LoadImageW(module, u"broken", IMAGE_ICON, 16, 16, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));

    HDC dc = CreateCompatibleDC(nullptr);
    DrawIcon(dc, 5, 5, large);
    // Zero width and height without DI_DEFAULTSIZE mean the icon's own size, which the record
    // shows as 16x16.
    DrawIconEx(dc, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL);
    HICON info = LoadIconA(nullptr, IDI_INFORMATION);
    ASSERT_NE(info, nullptr);
    DrawIcon(dc, 0, 0, info);
    EXPECT_EQ(plat::DumpRecords(plat::DcRecords(dc)),
              "DrawIcon (5,5) icon 137 32x32\n"
              "DrawIconEx (0,0) icon 137 16x16 at 16x16\n"
              "DrawIcon (0,0) icon 'IDI_INFORMATION' 32x32\n");
    DeleteDC(dc);

    // Taken while large, small and info all exist. Of the three DestroyIcon calls below, only the
    // one on small removes an icon, hence icons - 1.
    size_t icons = plat::IconCount();
    EXPECT_TRUE(DestroyIcon(large));  // shared: stays
    EXPECT_TRUE(DestroyIcon(info));
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(137)), large);
    // 32516 is the number behind IDI_INFORMATION, so the same shared handle must come back.
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(32516)), info);
    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_EQ(plat::IconCount(), icons - 1);

    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    // SetCursor returns the cursor it replaces; putting that one back must therefore return wait.
    HCURSOR before = SetCursor(wait);
    EXPECT_EQ(plat::CurrentCursorName(), "cursor 'IDC_WAIT' 32x32");
    EXPECT_EQ(SetCursor(before), wait);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    plat::UnregisterModuleResources(token);
}

TEST(GdiImage, MemoryBitmapsKeepTheirPixels) {
    // A 16 x 16 icon, clear but for a red top-left pixel (rows are stored bottom-up).
    Bytes file = IconFile({16});
    // Skips 22 directory bytes, the 40-byte header and 15 rows of 16 * 4 bytes: 22 + 40 + 960 =
    // 1022. The last colour row stored is the top one.
    size_t topRow = 22 + 40 + 15 * 16 * 4;
    file[topRow + 2] = 255;  // red
    file[topRow + 3] = 255;  // opaque
    HICON icon = static_cast<HICON>(LoadFile(file, IMAGE_ICON));
    ASSERT_NE(icon, nullptr);

    HDC dc = CreateCompatibleDC(nullptr);
    // One row shorter than the icon, so the icon's bottom row falls outside the bitmap when it is
    // drawn.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 16, 15);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 16, 15};
    // The background goes down first because the icon's clear pixels must let it through, as the
    // check at (1,1) shows. The system owns this brush, so it is not deleted.
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(SetPixel(dc, 2, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(1, 2, 3));
    // Columns run from 0 to 15, so x = 16 is the first one outside.
    EXPECT_EQ(GetPixel(dc, 16, 0), CLR_INVALID);

    // Copied into a DIB section, the pixels land in its bits.
    BITMAPINFO bi{};
    // The negative height makes the rows top-down, so the first bytes of the section are the
    // top-left pixel.
    bi.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, -15, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC copy = CreateCompatibleDC(dc);
    HGDIOBJ oldCopy = SelectObject(copy, dib);
    BitBlt(copy, 0, 0, 16, 15, dc, 0, 0, SRCCOPY);
    // The memory belongs to the DIB section and may be read only until dib is deleted.
    const BYTE* first = static_cast<const BYTE*>(bits);
    EXPECT_EQ(first[2], 255);  // the red pixel, blue-green-red order
    EXPECT_EQ(GetPixel(copy, 2, 2), RGB(1, 2, 3));
    PatBlt(copy, 0, 0, 16, 15, WHITENESS);
    EXPECT_EQ(GetPixel(copy, 0, 0), RGB(255, 255, 255));

    // Window DCs keep records only.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    ReleaseDC(nullptr, screen);
    // Both DCs get their old bitmaps back before anything is deleted, so neither bitmap is still
    // selected when its turn comes.
    SelectObject(copy, oldCopy);
    SelectObject(dc, old);
    DeleteDC(copy);
    DeleteDC(dc);
    DeleteObject(dib);
    DeleteObject(bmp);
    DestroyIcon(icon);
}

TEST(GdiImage, IconsFromBitmaps) {
    size_t gdi = plat::GdiObjectCount(), icons = plat::IconCount();
    HBITMAP color = CreateBitmap(16, 16, 1, 32, nullptr);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    // TRUE asks for an icon rather than a cursor; the two zeros are the hot spot, which matters
    // only for cursors.
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    DeleteObject(color);  // the icon keeps its own copy
    DeleteObject(mask);
    HICON copy = CopyIcon(icon);
    EXPECT_NE(copy, icon);
    EXPECT_EQ(plat::DescribeGdiObject(copy), "icon 16x16");
    // The original and its copy count separately, and each needs its own DestroyIcon.
    EXPECT_EQ(plat::IconCount(), icons + 2);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DestroyIcon(copy));
    // The handle is already gone, so a second destroy must fail and leave the count alone.
    EXPECT_FALSE(DestroyIcon(copy));
    EXPECT_EQ(plat::IconCount(), icons);
    EXPECT_EQ(plat::GdiObjectCount(), gdi);
    ii.hbmMask = nullptr;
    EXPECT_EQ(CreateIconIndirect(&ii), nullptr);
}

}  // namespace
