// The image cache over real image files written into the machine: one handle
// per path, released by path, and nothing left after Free or the loader's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <afxwin.h>

#include "CollectionsTestSupport.h"
#include "ResourceLoader.h"
#include "machine/Drawing.h"
#include "machine/Root.h"

namespace {

// Writes the low byte first, as image files store their numbers: 24 becomes 18 00 in hex. The
// buffer must already reach at + 2 bytes; nothing here grows it.
void Put16(Bytes& b, size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 1 x 1, 24-bit bitmap file.
Bytes BitmapFile() {
    // 58 bytes are a 14-byte file header, a 40-byte info header and one row of pixels. The row's
    // single pixel takes 3 bytes and is padded to 4, so pixels start at 14 + 40 = 54.
    Bytes b(58, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, 58);
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, 1);
    Put32(b, 22, 1);
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    b[54] = 0xFF;
    return b;
}

// An icon (type 1) or cursor (type 2) file of one 16 x 16, 32-bit image.
Bytes IconFile(std::uint16_t type) {
    const int side = 16;
    // Colour pixels plus a 1-bit mask whose rows are padded to 32 bits: 16 * 16 * 4 = 1024 and 1 *
    // 4 * 16 = 64, together 1088. The whole file is then 6 + 16 + 40 + 1088 = 1150 bytes.
    const size_t pixels = side * side * 4 + ((side + 31) / 32) * 4 * side;
    Bytes b(6 + 16 + 40 + pixels, 0);
    Put16(b, 2, type);
    Put16(b, 4, 1);
    b[6] = b[7] = side;
    // These two words change meaning with the type: a cursor keeps its hot spot here, (3, 4), an
    // icon its planes and bits per pixel.
    Put16(b, 10, type == 2 ? 3 : 1);
    Put16(b, 12, type == 2 ? 4 : 32);
    Put32(b, 14, static_cast<std::uint32_t>(40 + pixels));
    Put32(b, 18, 22);
    Put32(b, 22, 40);
    Put32(b, 26, side);
    // The height in the header counts the colour rows and the mask rows together, so 16 becomes
    // 32.
    Put32(b, 30, 2 * side);
    Put16(b, 34, 1);
    Put16(b, 36, 32);
    return b;
}

// The folder c/Img under the machine root is what the loader sees as C:\Img. The stream closes
// when the function returns, so the bytes are on the disk before a test asks for them.
void WriteImage(const char* name, const Bytes& bytes) {
    const std::filesystem::path folder = std::filesystem::path(plat::RootPath()) / "c" / "Img";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void RemoveImage(const char* name) {
    std::filesystem::remove(std::filesystem::path(plat::RootPath()) / "c" / "Img" / name);
}

class WIDTH_SUITE(ResourceLoader) : public ::testing::Test {
protected:
    // The files are written anew for each test, since one test deletes some of them. The handle
    // counts are taken last and serve as the base that the tests add to, so handles that existed
    // earlier do not matter.
    void SetUp() override {
        WriteImage("one.bmp", BitmapFile());
        WriteImage("one.ico", IconFile(1));
        WriteImage("one.cur", IconFile(2));
        gdi = plat::GdiObjectCount();
        icons = plat::IconCount();
    }
    size_t gdi = 0;
    size_t icons = 0;
};

}  // namespace

TEST_F(WIDTH_SUITE(ResourceLoader), EachPathIsLoadedOnceAndReleasedByPath) {
    CResourceLoader loader;
    HBITMAP bitmap = loader.LoadBitmapW(_T("C:\\Img\\one.bmp"));
    ASSERT_NE(bitmap, nullptr);
    HCURSOR cursor = loader.LoadCursorW(_T("C:\\Img\\one.cur"));
    ASSERT_NE(cursor, nullptr);
    HICON icon = loader.LoadIconW(_T("C:\\Img\\one.ico"));
    ASSERT_NE(icon, nullptr);
    // Bitmaps count as GDI objects, while icons and cursors share the other counter, hence one and
    // two.
    EXPECT_EQ(plat::GdiObjectCount(), gdi + 1);
    EXPECT_EQ(plat::IconCount(), icons + 2);

    // The file is read once: later requests (any case of the path) get the same
    // handle even when the file has gone.
    RemoveImage("one.bmp");
    RemoveImage("one.ico");
    EXPECT_EQ(loader.LoadBitmapW(_T("c:\\img\\ONE.BMP")), bitmap);
    EXPECT_EQ(loader.LoadIconW(_T("C:\\Img\\one.ico")), icon);
    EXPECT_EQ(loader.LoadCursorW(_T("C:\\Img\\one.cur")), cursor);
    EXPECT_EQ(plat::GdiObjectCount(), gdi + 1);
    EXPECT_EQ(plat::IconCount(), icons + 2);

    // Releasing by handle changes nothing.
    EXPECT_TRUE(loader.ReleaseBitmap(bitmap));
    EXPECT_TRUE(loader.ReleaseCursor(cursor));
    EXPECT_TRUE(loader.ReleaseIcon(icon));
    // The file is already deleted, so this handle can only come from the cache: the releases by
    // handle above left the entry in place.
    EXPECT_EQ(loader.LoadBitmapW(_T("C:\\Img\\one.bmp")), bitmap);

    // Each kind releases only its own paths.
    EXPECT_FALSE(loader.ReleaseIcon(_T("C:\\Img\\one.bmp")));
    EXPECT_FALSE(loader.ReleaseCursor(_T("C:\\Img\\one.ico")));
    EXPECT_FALSE(loader.ReleaseBitmap(_T("C:\\Img\\never.bmp")));
    // The cast picks the overload that takes a path; a bare nullptr would fit the handle overload
    // as well.
    EXPECT_FALSE(loader.ReleaseBitmap(static_cast<LPCTSTR>(nullptr)));

    EXPECT_TRUE(loader.ReleaseBitmap(_T("C:\\IMG\\one.bmp")));
    EXPECT_EQ(plat::GdiObjectCount(), gdi);
    // One release was enough although the path had been requested three times: requests are not
    // counted.
    EXPECT_FALSE(loader.ReleaseBitmap(_T("C:\\Img\\one.bmp")));
    EXPECT_TRUE(loader.ReleaseIcon(_T("C:\\Img\\one.ico")));
    EXPECT_TRUE(loader.ReleaseCursor(_T("C:\\Img\\one.cur")));
    EXPECT_EQ(plat::IconCount(), icons);

    // Released and gone from the disk: the path loads nothing now.
    EXPECT_EQ(loader.LoadBitmapW(_T("C:\\Img\\one.bmp")), nullptr);
}

TEST_F(WIDTH_SUITE(ResourceLoader), AFailedLoadIsTriedAgain) {
    CResourceLoader loader;
    for (LPCTSTR path : {_T("C:\\Img\\later.bmp"), _T(""), static_cast<LPCTSTR>(nullptr)}) {
        EXPECT_EQ(loader.LoadBitmapW(path), nullptr);
        EXPECT_EQ(loader.LoadIconW(path), nullptr);
        EXPECT_EQ(loader.LoadCursorW(path), nullptr);
    }
    // The failed loads left no entry behind, which is why the path can load once its file appears.
    EXPECT_FALSE(loader.ReleaseBitmap(_T("C:\\Img\\later.bmp")));
    WriteImage("later.bmp", BitmapFile());
    EXPECT_NE(loader.LoadBitmapW(_T("C:\\Img\\later.bmp")), nullptr);
    EXPECT_TRUE(loader.ReleaseBitmap(_T("C:\\Img\\later.bmp")));
}

TEST_F(WIDTH_SUITE(ResourceLoader), FreeAndTheDestructorLeaveNothing) {
    WriteImage("two.bmp", BitmapFile());
    WriteImage("two.ico", IconFile(1));
    {
        CResourceLoader loader;
        // The first round ends with Free, the second leaves its handles to the destructor. Loading
        // again in between also shows that a freed loader can still be used.
        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(loader.LoadBitmapW(_T("C:\\Img\\one.bmp")), nullptr);
            ASSERT_NE(loader.LoadBitmapW(_T("C:\\Img\\two.bmp")), nullptr);
            ASSERT_NE(loader.LoadCursorW(_T("C:\\Img\\one.cur")), nullptr);
            ASSERT_NE(loader.LoadIconW(_T("C:\\Img\\one.ico")), nullptr);
            ASSERT_NE(loader.LoadIconW(_T("C:\\Img\\two.ico")), nullptr);
            EXPECT_EQ(plat::GdiObjectCount(), gdi + 2);
            EXPECT_EQ(plat::IconCount(), icons + 3);
            if (round == 0) {
                loader.Free();
                EXPECT_EQ(plat::GdiObjectCount(), gdi);
                EXPECT_EQ(plat::IconCount(), icons);
                // Every cache is empty: no path is known any more.
                EXPECT_FALSE(loader.ReleaseBitmap(_T("C:\\Img\\one.bmp")));
                EXPECT_FALSE(loader.ReleaseCursor(_T("C:\\Img\\one.cur")));
                EXPECT_FALSE(loader.ReleaseIcon(_T("C:\\Img\\two.ico")));
            }
        }
    }
    EXPECT_EQ(plat::GdiObjectCount(), gdi);
    EXPECT_EQ(plat::IconCount(), icons);
}
