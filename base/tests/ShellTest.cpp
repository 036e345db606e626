// The small exported classes: colour arithmetic, image geometry, the component
// framework's fixed answers.
#include <gtest/gtest.h>

#include "Ardavel/Ardavel.h"

namespace {

TEST(ColorTest, ChannelsAndArithmetic) {
    _Color black;
    EXPECT_EQ(black.color32(), 0xFF000000u);
    _Color named("red");
    EXPECT_EQ(DWORD(named), 0xFF000000u) << "a text sets nothing";
    _Color c(0x10, 0x20, 0x30, 0x40);
    // The constructor takes red, green, blue, alpha, but the packed value puts alpha in the top
    // byte, so 0x10, 0x20, 0x30, 0x40 pack to 0x40102030.
    EXPECT_EQ(c.getData(), 0x40102030u);
    c.setGreen(0xF0);
    EXPECT_EQ(c.getGreen(), 0xF0);
    c.reset();
    EXPECT_EQ(c, _Color(0xFF000000));

    // Each channel is clamped on its own, alpha included: in the sum 200 + 100 stops at 0xFF, 100
    // + 100 gives 0xC8, and the alpha 250 + 10 stops at 0xFF too.
    const struct {
        _Color result;
        DWORD expected;
    } cases[] = {
        {_Color(200, 100, 10, 250) + _Color(100, 100, 10, 10), 0xFFFFC814},  // ceiling 255
        {_Color(50, 100, 10, 5) - _Color(100, 40, 10, 1), 0x04003C00},       // floor 0
        {[] {
             _Color t(0, 0, 0, 0x80);
             t.alphaBlending(_Color(255, 255, 255, 0), 128);
             return t;
         }(),
         0x807F7F7F},
        {[] {
             // Each channel is the mean of two inputs: red (100 + 20) / 2 = 0x3C, green (100 + 50)
             // / 2 = 0x4B, blue (50 + 20) / 2 = 0x23.
             _Color t;
             t.setYCMA(100, 50, 20, 7);
             return t;
         }(),
         0x073C4B23},
        {[] {
             _Color t(1, 2, 3, 4);
             t.setHSLA(9, 9, 0x55, 0);
             return t;
         }(),
         0xFF555555},
    };
    for (const auto& c2 : cases) EXPECT_EQ(c2.result.color32(), c2.expected);

    // Light is the mean of the extremes, (200 + 10) / 2; cyan is the mean of green and blue, (200
    // + 40) / 2.
    _Color mix(10, 200, 40, 0);
    EXPECT_EQ(mix.maxValue(), 200);
    EXPECT_EQ(mix.minValue(), 10);
    EXPECT_EQ(mix.getLight(), 105);
    EXPECT_EQ(mix.getCyan(), 120);
    EXPECT_EQ(mix.getMagenta(), 25);
    EXPECT_EQ(mix.getYellow(), 105);
    EXPECT_EQ(mix.getHue(), 0);
}

TEST(ImageTest, GeometryAndMemory) {
    _Image image;
    EXPECT_EQ(image.get_width(), 100);
    EXPECT_EQ(image.getDataSize(), 40000);
    EXPECT_FALSE(image.isValid());
    // Scan lines are rounded up to a multiple of four bytes: 3 pixels of 24 bits take 9 bytes, so
    // 3 are padding and two lines make 24.
    const struct {
        LONG width, height;
        BYTE bits;
        LONG padding, line, size;
    } cases[] = {
        {3, 2, 24, 3, 12, 24},
        {4, 2, 24, 0, 12, 24},
        {5, 1, 8, 3, 8, 8},
        {2, 3, 32, 0, 8, 24},
    };
    // One image is rebuilt for each row, and the checks after the loop rely on the last one, 2 by
    // 3 at 32 bits.
    for (const auto& c : cases) {
        ASSERT_TRUE(image.createImage(c.width, c.height, c.bits));
        EXPECT_EQ(image.getPadding(), c.padding);
        EXPECT_EQ(image.getBytePerScanLine(), c.line);
        EXPECT_EQ(image.getDataSize(), c.size);
        EXPECT_EQ(image.get_data()[c.size - 1], 0);
    }
    _Image copy(image);
    EXPECT_NE(copy.get_data(), image.get_data());
    EXPECT_FALSE(image.createImage(0, 5, 32));
    EXPECT_FALSE(image.createImage(-4, 5, 32));
    EXPECT_FALSE(image.createImage(0x7FFFFFFF, 0x7FFFFFFF, 32)) << "too large, not wrapped";
    EXPECT_EQ(image.get_width(), 2) << "a refused size keeps the image";
    EXPECT_EQ(image.getColor(3), 0u);
    EXPECT_EQ(image.getColor(-1), 0u);
    image.fill(0x123456);
    EXPECT_EQ(image.getPixel(0, 0), 0u);
}

TEST(ComTest, FixedAnswers) {
    COM::_IUnknown* out = nullptr;
    EXPECT_EQ(COM::createClassFactory(0, nullptr), 2);
    EXPECT_EQ(COM::createClassFactory(0, &out), 2);
    COM::_IUnknown holder;
    // The pointer is read before it is replaced: a null one gives 2, so it must hold some object
    // before the class number is even judged.
    out = &holder;
    EXPECT_EQ(COM::createClassFactory(1, &out), 3);
    ASSERT_EQ(COM::createClassFactory(0, &out), 0);
    ASSERT_NE(out, &holder);
    auto* factory = dynamic_cast<COM::_IModuleFactory*>(out);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->loadServer(COM::ComIdentifier{}), 3);
    EXPECT_EQ(factory->unloadServer(), -1);
    // The count starts at 1 for the creator, so one addRef needs two releases to reach 0.
    EXPECT_EQ(factory->addRef(), 2);
    EXPECT_EQ(factory->release(), 1);
    EXPECT_EQ(factory->release(), 0);

    COM::_IUnknown* server = &holder;
    EXPECT_EQ(COM::createClassServer(&server), -1);
    ASSERT_NE(server, &holder);
    void* instance = nullptr;
    EXPECT_EQ(static_cast<COM::_IClassServer*>(server)->createObjectInstance(&instance), 2);
    instance = &holder;
    EXPECT_EQ(static_cast<COM::_IClassServer*>(server)->createObjectInstance(&instance), -1);
    EXPECT_EQ(server->queryInterface(COM::ComIdentifier{}, &instance), -1);
    EXPECT_EQ(server->free(), 0);

    // The texts fill fixed fields of 4 and 8 bytes: "abcdef" is cut to "abcd" and "xy" is padded
    // with zeros. A null text clears the numbers as well.
    COM::ComIdentifier id = COM::createClassID(1, 2, 3, "abcdef", "xy");
    EXPECT_EQ(id.part1, 1);
    EXPECT_EQ(id.part3, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id.part4), 4), "abcd");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id.part5), 8), std::string("xy\0\0\0\0\0\0", 8));
    COM::ComIdentifier zero = COM::createClassID(1, 2, 3, nullptr, "xy");
    EXPECT_EQ(zero.part1, 0);
}

}  // namespace
