/*
 * Checks how the driver's device mode is filled, corrected, merged, read, compared and copied out.
 * Most tests start from kDefaultP1, a hand-written image of the 224 bytes, and describe input and
 * expected result as patches to it. Comparing whole images means that a change to an unrelated
 * byte fails a test too. The values are little-endian, so {0x01, 0x01} is paper 257.
 */
#include "DevMode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Bytes written at an offset of the driver's 224-byte layout.
struct Patch {
    // Counted from the start of the structure: the public part fills 0 to 219 and the driver's own
    // data starts at 220.
    size_t offset;
    Bytes bytes;
};

// Works on its own copy of the base, so kDefaultP1 stays intact. Patches are applied in order, a
// later one winning where they overlap, and must fit inside the base because nothing checks their
// bounds.
Bytes Apply(Bytes base, const std::vector<Patch>& patches) {
    for (const Patch& p : patches)
        std::memcpy(base.data() + p.offset, p.bytes.data(), p.bytes.size());
    return base;
}

// Takes in the two bytes behind the margin as well, so they have to be zero for an image to match.
Bytes BytesOf(const PIVDEVMODE& dm) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&dm);
    return Bytes(p, p + sizeof(dm));
}

// Needs at least sizeof(PIVDEVMODE) bytes; a shorter vector would be read past its end.
PIVDEVMODE FromBytes(const Bytes& bytes) {
    PIVDEVMODE dm;
    std::memcpy(&dm, bytes.data(), sizeof(dm));
    return dm;
}

// The default device mode of printer "P1", byte by byte.
const Bytes kDefaultP1 =
    Apply(Bytes(224, 0), {
                             {0, {'P', 0, '1', 0}},
                             {64, {0x01, 0x04}},               // dmSpecVersion
                             {66, {0x00, 0x03}},               // driver version
                             {68, {0xDC, 0x00}},               // size 220
                             {70, {0x04, 0x00}},               // driver extra
                             {72, {0x03, 0x4F, 0x00, 0x02}},   // fields
                             {76, {0x01, 0x00}},               // portrait
                             {78, {0x01, 0x01}},               // paper 257
                             {86, {0x01, 0x00}},               // copies
                             {88, {0x0E, 0x00}},               // cassette
                             {90, {0x2C, 0x01}},               // 300 dpi
                             {92, {0x02, 0x00}},               // colour
                             {98, {0x01, 0x00}},               // TrueType as bitmap
                             {196, {0x01, 0x00, 0x00, 0x00}},  // standard media
                             {220, {0x18, 0x00}},              // margin 24
                         });

// The structure starts uninitialised, so each byte the tests compare has to be set by
// FillDefaultDevMode.
PIVDEVMODE DefaultP1() {
    PIVDEVMODE dm;
    FillDefaultDevMode(&dm, u"P1");
    return dm;
}

TEST(DevModeTest, DefaultsAreTheDriversLayout) {
    EXPECT_EQ(BytesOf(DefaultP1()), kDefaultP1);

    PIVDEVMODE longName;
    FillDefaultDevMode(&longName, u"A printer name much longer than thirty-one characters");
    // The name field holds 32 characters, which leaves 31 and the terminator.
    EXPECT_EQ(lstrlenW(longName.dm.dmDeviceName), 31);
    EXPECT_EQ(longName.dm.dmDeviceName[31], 0);

    // A printer name with a suffix after a comma names the device without it.
    SetDeviceName(&longName.dm, u"Alpha,LocalOnly", true);
    // Passing true cuts the name at the comma; the call below without it keeps the suffix.
    EXPECT_EQ(std::u16string(longName.dm.dmDeviceName), u"Alpha");
    EXPECT_EQ(longName.dm.dmDeviceName[5], 0);
    SetDeviceName(&longName.dm, u"Alpha,LocalOnly");
    EXPECT_EQ(std::u16string(longName.dm.dmDeviceName), u"Alpha,LocalOnly");
}

TEST(DevModeTest, CorrectionBringsEachFieldIntoRange) {
    // Each row patches the default mode, corrects it and names the bytes expected afterwards. Two
    // policies show up: copies are clamped to the nearest limit (25 becomes 20, -3 becomes 1),
    // while a margin outside 12 to 96 goes back to the default 24, so 97 does not become 96. The
    // "stays" rows pin the limits themselves, and orientation 7 passes through unchanged.
    struct Row {
        const char* what;
        std::vector<Patch> given, expected;
    };
    const Row rows[] = {
        {"copies 0", {{86, {0x00, 0x00}}}, {{86, {0x01, 0x00}}}},
        {"copies -3", {{86, {0xFD, 0xFF}}}, {{86, {0x01, 0x00}}}},
        {"copies 25", {{86, {0x19, 0x00}}}, {{86, {0x14, 0x00}}}},
        {"copies 20 stays", {{86, {0x14, 0x00}}}, {{86, {0x14, 0x00}}}},
        {"media glossy", {{196, {0x03}}}, {{196, {0x01}}}},
        {"paper A4", {{78, {0x09, 0x00}}}, {{78, {0x01, 0x01}}}},
        {"paper 263", {{78, {0x07, 0x01}}}, {{78, {0x01, 0x01}}}},
        {"paper 262 stays", {{78, {0x06, 0x01}}}, {{78, {0x06, 0x01}}}},
        {"quality 600", {{90, {0x58, 0x02}}}, {{90, {0x2C, 0x01}}}},
        {"source auto", {{88, {0x07, 0x00}}}, {{88, {0x0E, 0x00}}}},
        {"monochrome", {{92, {0x01, 0x00}}}, {{92, {0x02, 0x00}}}},
        {"TrueType download", {{98, {0x02, 0x00}}}, {{98, {0x01, 0x00}}}},
        {"margin 11", {{220, {0x0B, 0x00}}}, {{220, {0x18, 0x00}}}},
        {"margin 97", {{220, {0x61, 0x00}}}, {{220, {0x18, 0x00}}}},
        {"margin 12 stays", {{220, {0x0C, 0x00}}}, {{220, {0x0C, 0x00}}}},
        {"margin 96 stays", {{220, {0x60, 0x00}}}, {{220, {0x60, 0x00}}}},
        {"fields", {{72, {0xFF, 0xFF, 0xFF, 0xFF}}}, {{72, {0x03, 0x4F, 0x00, 0x02}}}},
        {"orientation unchecked", {{76, {0x07, 0x00}}}, {{76, {0x07, 0x00}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PIVDEVMODE dm = FromBytes(Apply(kDefaultP1, row.given));
        DoCorrectDevMode(&dm);
        EXPECT_EQ(BytesOf(dm), Apply(kDefaultP1, row.expected));
    }
    // A null pointer must be accepted without a crash; there is no result to compare.
    DoCorrectDevMode(nullptr);
}

// Expected patches are relative to the default target, so an empty list means that nothing was
// taken. Source values are not corrected on the way: 25 copies arrive as 25. The margin has no
// flag and is taken when it lies within 12 to 96. The paper source stays out although its flag is
// set in the default fields, and a source with no driver data contributes nothing, not even its
// copies.
TEST(DevModeTest, MergeTakesTheFlaggedFieldsAsTheyStand) {
    struct Row {
        const char* what;
        std::vector<Patch> source, expected;
    };
    const Row rows[] = {
        {"copies 25 uncorrected", {{86, {0x19, 0x00}}}, {{86, {0x19, 0x00}}}},
        {"copies without its flag", {{86, {0x05, 0x00}}, {72, {0x00, 0x00, 0x00, 0x00}}}, {}},
        {"landscape", {{76, {0x02, 0x00}}}, {{76, {0x02, 0x00}}}},
        {"four pictures", {{78, {0x04, 0x01}}}, {{78, {0x04, 0x01}}}},
        {"quality 600", {{90, {0x58, 0x02}}}, {{90, {0x58, 0x02}}}},
        {"monochrome", {{92, {0x01, 0x00}}}, {{92, {0x01, 0x00}}}},
        {"TrueType option", {{98, {0x03, 0x00}}}, {{98, {0x03, 0x00}}}},
        {"default source not merged", {{88, {0x07, 0x00}}}, {}},
        {"margin 60", {{220, {0x3C, 0x00}}}, {{220, {0x3C, 0x00}}}},
        {"margin 11 ignored", {{220, {0x0B, 0x00}}}, {}},
        {"margin 97 ignored", {{220, {0x61, 0x00}}}, {}},
        {"foreign driver data", {{70, {0x00, 0x00}}, {86, {0x05, 0x00}}, {220, {0x3C, 0x00}}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PIVDEVMODE target = DefaultP1();
        PIVDEVMODE source = FromBytes(Apply(kDefaultP1, row.source));
        MergeDevMode(&target, &source.dm);
        EXPECT_EQ(BytesOf(target), Apply(kDefaultP1, row.expected));
    }
}

// Copies 0 and margin 99 return to their defaults although the source is null, so the correction
// does not depend on having something to merge.
TEST(DevModeTest, MergeCorrectsTheTargetFirst) {
    PIVDEVMODE target = FromBytes(Apply(kDefaultP1, {{86, {0x00, 0x00}}, {220, {0x63, 0x00}}}));
    MergeDevMode(&target, nullptr);
    EXPECT_EQ(BytesOf(target), kDefaultP1);
}

// A caller's device mode in a buffer of exactly the size it declares, so that a
// read beyond it is caught.
std::unique_ptr<BYTE[]> ExactDevMode(WORD dmSize, WORD driverExtra,
                                     const std::vector<Patch>& patches) {
    // Value-initialised, so driver bytes that are not written below stay zero. dmSize must be at
    // least 72, as the two size fields are written at 68 and 70, and at most 224, the length of
    // the image.
    auto buffer = std::make_unique<BYTE[]>(dmSize + driverExtra);
    Bytes whole = Apply(kDefaultP1, patches);
    std::memcpy(buffer.get(), whole.data(), dmSize);
    std::memcpy(buffer.get() + 68, &dmSize, 2);
    std::memcpy(buffer.get() + 70, &driverExtra, 2);
    // The margin goes directly behind the declared public part: with dmSize 80 it lies at offset
    // 80, not 220.
    if (driverExtra >= 2) std::memcpy(buffer.get() + dmSize, &whole[220], 2);
    return buffer;
}

TEST(DevModeTest, ACallersDevModeIsReadWithinItsDeclaredSizes) {
    // Orientation and paper lie within 80 bytes, copies beyond; the driver's
    // margin follows the public part.
    auto shortMode = ExactDevMode(
        80, 4, {{76, {0x02, 0x00}}, {78, {0x04, 0x01}}, {86, {0x09, 0x00}}, {220, {0x30, 0x00}}});
    PIVDEVMODE target = DefaultP1();
    // The 9 copies were patched in at offset 86, beyond the 80 bytes handed over, so the target
    // keeps its 1 even though the source's flags announce copies.
    MergeDevMode(&target, reinterpret_cast<DEVMODEW*>(shortMode.get()));
    EXPECT_EQ(BytesOf(target),
              Apply(kDefaultP1, {{76, {0x02, 0x00}}, {78, {0x04, 0x01}}, {220, {0x30, 0x00}}}));

    PIVDEVMODE read;
    // The declared size is kept as given, fields beyond it read as zero, and the margin moves from
    // offset 80 to its usual member.
    ASSERT_TRUE(ReadDevMode(reinterpret_cast<DEVMODEW*>(shortMode.get()), &read));
    EXPECT_EQ(read.dm.dmSize, 80);
    EXPECT_EQ(read.dm.dmCopies, 0);
    EXPECT_EQ(read.wMargin, 0x30);

    // Too short to hold its own header: nothing is taken.
    auto tiny = ExactDevMode(72, 0, {});
    // The 72 bytes still cover both size fields, so these can be read, but the mode now declares a
    // size of 0. Merging, reading and checking must all turn it down.
    std::memset(tiny.get() + 68, 0, 2);
    target = DefaultP1();
    MergeDevMode(&target, reinterpret_cast<DEVMODEW*>(tiny.get()));
    EXPECT_EQ(BytesOf(target), kDefaultP1);
    EXPECT_FALSE(ReadDevMode(reinterpret_cast<DEVMODEW*>(tiny.get()), &read));
    EXPECT_FALSE(CheckDevMode(reinterpret_cast<DEVMODEW*>(tiny.get()), &target.dm));
}

// The name is compared without regard to case and an older driver version is accepted, but a newer
// one is not. dmSpecVersion and the size of the driver data must match exactly: both 0 and 8 bytes
// fail where 4 are expected.
TEST(DevModeTest, CheckAcceptsOnlyThisDriversModeForThePrinter) {
    struct Row {
        const char* what;
        std::vector<Patch> patch;
        BOOL expected;
    };
    const Row rows[] = {
        {"same", {}, TRUE},
        {"name in other case", {{0, {'p', 0}}}, TRUE},
        {"other name", {{2, {'2', 0}}}, FALSE},
        {"older driver", {{66, {0x00, 0x02}}}, TRUE},
        {"newer driver", {{66, {0x01, 0x03}}}, FALSE},
        {"other dmSpecVersion", {{64, {0x00, 0x04}}}, FALSE},
        {"no driver data", {{70, {0x00, 0x00}}}, FALSE},
        {"more driver data", {{70, {0x08, 0x00}}}, FALSE},
    };
    PIVDEVMODE reference = DefaultP1();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PIVDEVMODE dm = FromBytes(Apply(kDefaultP1, row.patch));
        EXPECT_EQ(CheckDevMode(&dm.dm, &reference.dm), row.expected);
    }
    // Names that fill all 32 characters without a terminator still compare.
    PIVDEVMODE full = DefaultP1(), fullRef = DefaultP1();
    // Fills the name to its last character, so the comparison has to stop at 32 by count and not
    // by looking for a terminator.
    for (int i = 0; i < CCHDEVICENAME; ++i)
        full.dm.dmDeviceName[i] = fullRef.dm.dmDeviceName[i] = u'x';
    EXPECT_TRUE(CheckDevMode(&full.dm, &fullRef.dm));
    EXPECT_FALSE(CheckDevMode(nullptr, &reference.dm));
}

TEST(DevModeTest, CopyOutWritesOnlyIntoARoomyBuffer) {
    PIVDEVMODE dm = DefaultP1();
    // The 0xAA filling makes stray writes visible: a size of 223, one byte short, must leave the
    // buffer untouched, and a size of 230 must still change just the first 224 bytes.
    Bytes out(230, 0xAA);
    EXPECT_FALSE(CopyDevModeOut(dm, reinterpret_cast<DEVMODEW*>(out.data()), 223));
    EXPECT_EQ(out, Bytes(230, 0xAA));
    EXPECT_FALSE(CopyDevModeOut(dm, nullptr, 224));
    ASSERT_TRUE(CopyDevModeOut(dm, reinterpret_cast<DEVMODEW*>(out.data()), 230));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 224), kDefaultP1);
    EXPECT_EQ(Bytes(out.begin() + 224, out.end()), Bytes(6, 0xAA));
}

TEST(DevModeTest, GeometryMarginFallsBackToTheDefault) {
    // Given and expected margins: the limits 12 and 96 pass, and their outer neighbours give 24,
    // the same range the correction uses. Here the margin is set without correcting the mode
    // first, so GeometryMargin has to do the check itself.
    const std::pair<WORD, WORD> rows[] = {{11, 24}, {12, 12}, {60, 60},
                                          {96, 96}, {97, 24}, {0xFFFF, 24}};
    for (const auto& [given, expected] : rows) {
        PIVDEVMODE dm = DefaultP1();
        dm.wMargin = given;
        EXPECT_EQ(GeometryMargin(dm), expected) << given;
    }
}

}  // namespace
