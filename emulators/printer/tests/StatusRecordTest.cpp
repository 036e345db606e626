// The 44-byte record against vectors written out by hand from the record's layout.
#include <gtest/gtest.h>

#include <vector>

#include "StatusRecord.h"

namespace emu {
namespace {

// Copies the record into the vector type that Golden returns, so that EXPECT_EQ can compare the
// two.
std::vector<uint8_t> Bytes(const StatusRecordBytes& r) { return {r.begin(), r.end()}; }

// "VESK", vendor 0x1A5C, product 42, serial "SN0123456789ABCD" (16, no NUL),
// firmware "1.00" and four NULs; then the tail that differs per case.
std::vector<uint8_t> Golden(std::vector<uint8_t> tail) {
    // clang-format off
    std::vector<uint8_t> r = {'V', 'E', 'S', 'K', 0x5C, 0x1A, 0x2A, 0x00,
                              'S', 'N', '0', '1', '2', '3', '4', '5',
                              '6', '7', '8', '9', 'A', 'B', 'C', 'D',
                              '1', '.', '0', '0', 0, 0, 0, 0};
    // clang-format on
    r.insert(r.end(), tail.begin(), tail.end());
    // 32 bytes of head and the 12 of the tail make the 44 of a record.
    return r;
}

// Vendor and product are not set here, so the golden head also checks the defaults of
// StatusFields.
StatusFields Fields() {
    StatusFields f;
    f.serial = "SN0123456789ABCD";
    f.firmware = "1.00";
    f.flowControl = 0x1000;
    return f;
}

TEST(StatusRecord, GoldenRecordsAndTheirDigits) {
    // clang-format off
    struct Case {
        const char* name;
        // These land in bytes 32, 34 and 35: 3, 3 and 40 give 03 00 03 28 in hex.
        uint8_t state, printingState, progress;
        // Stored low byte first in bytes 36 to 39, so 0x80000001 becomes 01 00 00 80.
        uint32_t status;
        std::vector<uint8_t> tail;  // bytes 32 to 43
        const char* hexTail;
    } cases[] = {
        {"ready",     1, 0, 0,  0,          {1, 0, 0, 0,  0x00, 0, 0, 0x00, 0x00, 0x10, 0, 0},
         "01000000" "00000000" "00100000"},
        {"printing",  3, 3, 40, 0,          {3, 0, 3, 40, 0x00, 0, 0, 0x00, 0x00, 0x10, 0, 0},
         "03000328" "00000000" "00100000"},
        {"paper out", 1, 0, 0,  0x80000001, {1, 0, 0, 0,  0x01, 0, 0, 0x80, 0x00, 0x10, 0, 0},
         "01000000" "01000080" "00100000"},
    };
    // 64 digits for the 32 shared bytes; the 24 of hexTail bring the text to 88.
    const std::string head =
        "5645534B" "5C1A" "2A00" "534E3031323334353637383941424344" "312E303000000000";
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatusFields f = Fields();
        f.state = c.state;
        f.printingState = c.printingState;
        f.passProgress = c.progress;
        f.status = c.status;
        StatusRecordBytes r = BuildStatusRecord(f);
        EXPECT_EQ(Bytes(r), Golden(c.tail));
        EXPECT_EQ(ToHex(r), head + c.hexTail);
        EXPECT_EQ(ToHex(r).size(), 88u);
    }
}

TEST(StatusRecord, TextFieldsArePaddedOrCutToTheirWidth) {
    StatusFields f;
    f.serial = "ABC";
    f.firmware = "12345678";  // full width: no terminator
    StatusRecordBytes r = BuildStatusRecord(f);
    // The explicit length of 16 keeps the padding NULs in the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[8]), 16),
              std::string("ABC") + std::string(13, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[24]), 8), "12345678");
    // Byte 32 directly follows the firmware field, so a terminator written after eight characters
    // would show up here.
    EXPECT_EQ(r[32], kStateReady);

    f.serial = "0123456789ABCDEFGH";  // longer than the field: cut, never spilled
    r = BuildStatusRecord(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[8]), 16), "0123456789ABCDEF");
    // The serial ends at byte 23; uncut, its last two characters "GH" would overwrite the "12" of
    // the firmware.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[24]), 8), "12345678");
}

TEST(StatusRecord, LowerCaseDigitsOnRequest) {
    // 0x0F shows that a leading zero digit is kept.
    const uint8_t bytes[] = {0xAB, 0x0F, 0x90};
    EXPECT_EQ(ToHex(bytes, 3), "AB0F90");
    EXPECT_EQ(ToHex(bytes, 3, false), "ab0f90");
}

}  // namespace
}  // namespace emu
