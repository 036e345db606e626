/*
 * Pins the 44-byte status record to the printer's byte layout and checks the functions that
 * interpret it. The layout tests copy whole records to and from byte arrays, so a shifted offset,
 * field size or byte order shows up as a mismatch. The others walk tables of cases, feeding values
 * to a decoding function and comparing the results, with undefined values next to the defined
 * ones. Only constants and stateless copy helpers are shared, so the tests can run in any order.
 */
#include "DeviceStatusRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::array<uint8_t, 44>;

// Copies sizeof(record) bytes into an array of 44, so the two sizes must stay equal: a new field
// in the record needs a new array size and new byte images.
Bytes ToBytes(const DeviceStatusRecord& record) {
    Bytes bytes;
    std::memcpy(bytes.data(), &record, sizeof(record));
    return bytes;
}

// Loads the bytes unchecked, signature included, which lets a test build a record from any image.
DeviceStatusRecord FromBytes(const Bytes& bytes) {
    DeviceStatusRecord record;
    std::memcpy(&record, bytes.data(), sizeof(record));
    return record;
}

// A printer's answer: every field set, multi-byte fields little-endian.
constexpr Bytes kPrinterAnswer = {
    'V',  'E',  'S',  'K',                                           // signature
    0x5C, 0x1A,                                                      // vendor
    0x3C, 0x00,                                                      // product
    'S',  'N',  '0',  '1',  '2', '3', '4', '5', '6', '7', '8', '9',  // serial
    'A',  'B',  'C',  'D',                                           //
    '2',  '.',  '1',  '0',  'b', 0,   0,   0,                        // firmware
    0x13,                                                            // state 19
    0x82,                                                            // Wi-Fi 130
    0x04,                                                            // yellow pass
    0x37,                                                            // 55 %
    0x01, 0x04, 0x00, 0x80,                                          // 0x80000401
    0x00, 0x00, 0x01, 0x00,                                          // 65536 bytes
};

// The serial at offset 8 is fifteen '0' characters and a NUL, the firmware at offset 24 is "1.00"
// plus a space, and everything from offset 29 on is zero, including state, status and flow
// control.
constexpr Bytes kDefaultRecord = {
    'V', 'E', 'S', 'K', 0x5C, 0x1A, 0x2A, 0x00, '0', '0', '0', '0', '0', '0', '0',
    '0', '0', '0', '0', '0',  '0',  '0',  '0',  0,   '1', '.', '0', '0', ' ', 0,
    0,   0,   0,   0,   0,    0,    0,    0,    0,   0,   0,   0,   0,   0,
};

TEST(DeviceStatusRecordTest, FieldsSitWhereThePrinterPutsThem) {
    DeviceStatusRecord record = FromBytes(kPrinterAnswer);
    EXPECT_TRUE(IsValidRecord(record));
    EXPECT_EQ(record.VqVendorId, 0x1A5C);
    EXPECT_EQ(record.VqProductId, 0x3C);
    // This serial fills all 16 bytes without a NUL, so the text has to end at the field's size and
    // not run on into the firmware's "2.10b".
    EXPECT_EQ(GetRecordSerial(record), "SN0123456789ABCD");
    EXPECT_EQ(GetRecordFirmwareVersion(record), "2.10b");
    EXPECT_EQ(record.VqState, 19);
    EXPECT_EQ(record.VqWifiStatus, VQ_WIFI_ACCESS_POINT_ERROR);
    EXPECT_EQ(record.VqPrintingState, VQ_PASS_YELLOW);
    EXPECT_EQ(record.VqPrintingPassProgress, 55);
    // Bytes 36 to 39 are 01 04 00 80 with the lowest first, giving 0x01 + 0x0400 + 0x80000000.
    EXPECT_EQ(record.VqStatus, 0x80000401u);
    EXPECT_EQ(record.VqFlowControl, 65536u);
    EXPECT_EQ(ToBytes(record), kPrinterAnswer);
}

TEST(DeviceStatusRecordTest, DefaultRecord) {
    DeviceStatusRecord record = MakeDefaultRecord();
    EXPECT_EQ(ToBytes(record), kDefaultRecord);
    EXPECT_EQ(record.VqVendorId, VQ_VENDOR_ID);
    EXPECT_EQ(GetRecordSerial(record), "000000000000000");
    EXPECT_EQ(GetRecordFirmwareVersion(record), "1.00 ");
}

// Run on an empty record and on a filled one, to show that only the signature, the state byte and
// the status change.
TEST(DeviceStatusRecordTest, UnreachableRecordKeepsTheRestOfTheBuffer) {
    DeviceStatusRecord empty{};
    MakeUnreachable(empty);
    Bytes expected{};
    std::memcpy(expected.data(), "VESK", 4);
    // Offset 32 is the state byte; 3 is the value the StateKinds test maps to VqStatePrinting.
    expected[32] = 3;
    // Offsets 36 to 39 spell 0x80001000 with the lowest byte first: the printer error category
    // plus condition bit 0x1000.
    expected[36] = 0x00;
    expected[37] = 0x10;
    expected[38] = 0x00;
    expected[39] = 0x80;
    EXPECT_EQ(ToBytes(empty), expected);

    DeviceStatusRecord last = FromBytes(kPrinterAnswer);
    MakeUnreachable(last);
    // Starting from the full answer proves that identity, Wi-Fi status, pass, 55 % progress and
    // the 65536 bytes of flow control survive the call.
    expected = kPrinterAnswer;
    expected[32] = 3;
    expected[36] = 0x00;
    expected[37] = 0x10;
    expected[38] = 0x00;
    expected[39] = 0x80;
    EXPECT_EQ(ToBytes(last), expected);
    EXPECT_EQ(DecodeVqStatus(last.VqStatus).condition, VqConnectionLost);
}

TEST(DeviceStatusRecordTest, OnlyTheExactSignatureIsValid) {
    struct Case {
        const char* signature;
        BOOL valid;
    };
    for (const Case& c : {Case{"VESK", TRUE}, Case{"vesk", FALSE}, Case{"VESL", FALSE},
                          Case{"\0ESK", FALSE}, Case{"VES\0", FALSE}}) {
        DeviceStatusRecord record = MakeDefaultRecord();
        // Copies exactly four bytes and not a C string, so the cases with a NUL at the start or
        // the end really put it into the signature. The rest of the record is the default one, so
        // the signature alone decides the result.
        std::memcpy(record.VqVeskId, c.signature, 4);
        EXPECT_EQ(IsValidRecord(record), c.valid) << c.signature;
    }
}

TEST(DeviceStatusRecordTest, TextFieldsEndAtTheirFirstNulOrTheirSize) {
    struct Case {
        const char* serial;  // copied with its terminator when it fits
        const char* firmware;
        const char* serialText;
        const char* firmwareText;
    };
    // The lengths are empty, one character, one below the field size (15 and 7) and exactly the
    // field size (16 and 8), where no room is left for a NUL.
    for (const Case& c : {
             Case{"", "", "", ""},
             Case{"A", "1", "A", "1"},
             Case{"123456789012345", "1234567", "123456789012345", "1234567"},
             Case{"1234567890123456", "12345678", "1234567890123456", "12345678"},
         }) {
        DeviceStatusRecord record{};
        std::memset(record.VqSerial, 0, sizeof(record.VqSerial));
        // A 15-character serial copies 16 bytes including its NUL; a 16-character one would need
        // 17 and is held to 16, so the field ends up full and unterminated.
        std::memcpy(record.VqSerial, c.serial,
                    std::min(std::strlen(c.serial) + 1, sizeof(record.VqSerial)));
        std::memcpy(record.VqFirmwareVersion, c.firmware,
                    std::min(std::strlen(c.firmware) + 1, sizeof(record.VqFirmwareVersion)));
        // The byte after a full field is not text.
        record.VqState = 'X';
        // With a full serial the next byte in the record is the firmware's '1', so reading one
        // byte too far would lengthen the text and fail here.
        EXPECT_EQ(GetRecordSerial(record), c.serialText);
        EXPECT_EQ(GetRecordFirmwareVersion(record), c.firmwareText);
    }
}

TEST(DeviceStatusRecordTest, StateKinds) {
    struct Case {
        BYTE state;
        TVqStateKind kind;
    };
    // Five values (0, 4, 5, 20, 21) share the initialising kind, and 19 is a printing state with a
    // kind of its own. 6, 18 and 22 sit at the edges of the gaps between defined values.
    for (const Case& c : {
             Case{0, VqStateInitialising},
             Case{1, VqStateReady},
             Case{2, VqStateBusy},
             Case{3, VqStatePrinting},
             Case{4, VqStateInitialising},
             Case{5, VqStateInitialising},
             Case{6, VqStateUnknown},
             Case{18, VqStateUnknown},
             Case{19, VqStatePrintingAlt},
             Case{20, VqStateInitialising},
             Case{21, VqStateInitialising},
             Case{22, VqStateUnknown},
             Case{255, VqStateUnknown},
         }) {
        EXPECT_EQ(GetStateKind(c.state), c.kind) << int(c.state);
    }
    // The table uses plain numbers, so this ties the named constant to the value 1 tested there.
    EXPECT_EQ(VQ_READY, 1);
}

TEST(DeviceStatusRecordTest, WifiStatusValues) {
    struct Case {
        BYTE value;
        const char* text;  // nullptr: not a value the printer defines
    };
    // Defined values form two runs, 0 to 4 and 129 to 132; 5, 128 and 133 are their undefined
    // neighbours and must give a null text, which callers have to expect.
    for (const Case& c : {
             Case{0, "no Wi-Fi module, or not connected to a network"},
             Case{1, "network configuration running"},
             Case{2, "IP configuration running"},
             Case{3, "ready for wireless printing"},
             Case{4, "network disconnected"},
             Case{5, nullptr},
             Case{128, nullptr},
             Case{129, "system error"},
             Case{130, "access-point error"},
             Case{131, "automatic-IP error"},
             Case{132, "encryption error"},
             Case{133, nullptr},
         }) {
        LPCSTR text = GetWifiStatusText(c.value);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << int(c.value);
        } else {
            // ASSERT leaves the whole test at a missing text, so the cases after it are not run.
            ASSERT_NE(text, nullptr) << int(c.value);
            EXPECT_STREQ(text, c.text);
        }
    }
    EXPECT_EQ(VQ_WIFI_READY, 3);
}

TEST(DeviceStatusRecordTest, PrintingPassesAndTheirSteps) {
    struct Case {
        BYTE pass;
        const char* text;
        int step;
    };
    // Steps follow the order yellow 1, magenta 2, cyan 3, coating 4, feed out 5, while the pass
    // numbers run cyan 2, magenta 3, yellow 4. A step therefore can't be computed from the pass by
    // an offset. Feed in, after the print and unknown passes give step 0.
    for (const Case& c : {
             Case{0, "none", 0},
             Case{1, "paper feed in", 0},
             Case{2, "cyan pass", 3},
             Case{3, "magenta pass", 2},
             Case{4, "yellow pass", 1},
             Case{5, "coating pass", 4},
             Case{6, "paper feed out", 5},
             Case{7, "after the print", 0},
             Case{8, nullptr, 0},
             Case{255, nullptr, 0},
         }) {
        LPCSTR text = GetPrintingStateText(c.pass);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << int(c.pass);
        } else {
            ASSERT_NE(text, nullptr) << int(c.pass);
            EXPECT_STREQ(text, c.text);
        }
        EXPECT_EQ(GetPrintingStep(c.pass), c.step) << int(c.pass);
    }
}

TEST(DeviceStatusRecordTest, StatusDecoding) {
    struct Case {
        DWORD status;
        DWORD category;
        DWORD bit;
        TVqCondition condition;
    };
    // The category is what the status holds of its top five bits (mask 0xF8000000). With exactly
    // one of them set, the lowest known condition bit wins: 0x80001400 gives 0x400, and 0x2000000C
    // gives 0x4, not 0x8. Unknown bits are passed over, so 0x80002010 still gives 0x10, and with
    // no known bit the category's own unknown error results. Two categories, or condition bits
    // without a category, give VqUnknownError and bit 0.
    const std::vector<Case> cases = {
        {0x00000000, 0, 0, VqNoError},
        // printer error: every condition, then the lowest bit winning and no bit
        {0x80000001, 0x80000000, 0x1, VqOutOfPaper},
        {0x80000002, 0x80000000, 0x2, VqRibbonFault},
        {0x80000004, 0x80000000, 0x4, VqRibbonFault},
        {0x80000008, 0x80000000, 0x8, VqPaperJam},
        {0x80000010, 0x80000000, 0x10, VqRibbonJammed},
        {0x80000020, 0x80000000, 0x20, VqHeadsTooHot},
        {0x80000040, 0x80000000, 0x40, VqMechanicalProblem},
        {0x80000080, 0x80000000, 0x80, VqInternalError},
        {0x80000100, 0x80000000, 0x100, VqRibbonNotInstalled},
        {0x80000200, 0x80000000, 0x200, VqRibbonUsedUp},
        {0x80000400, 0x80000000, 0x400, VqCoverOpen},
        {0x80000800, 0x80000000, 0x800, VqPrinterNotReady},
        {0x80001000, 0x80000000, 0x1000, VqConnectionLost},
        {0x80000000, 0x80000000, 0, VqUnknownPrinterError},
        {0x80000003, 0x80000000, 0x1, VqOutOfPaper},
        {0x80001400, 0x80000000, 0x400, VqCoverOpen},
        {0x80002000, 0x80000000, 0, VqUnknownPrinterError},
        {0x80002010, 0x80000000, 0x10, VqRibbonJammed},
        // consumable card
        {0x40000001, 0x40000000, 0x1, VqCardColourTables},
        {0x40000002, 0x40000000, 0x2, VqCardBrand},
        {0x40000004, 0x40000000, 0x4, VqCardMechanicalPart},
        {0x40000008, 0x40000000, 0x8, VqCardRibbon},
        {0x40000010, 0x40000000, 0x10, VqCardPrinter},
        {0x40000020, 0x40000000, 0x20, VqCardUnreadable},
        {0x40000040, 0x40000000, 0x40, VqCardUnknown},
        {0x40000080, 0x40000000, 0x80, VqCardAlreadyUsed},
        {0x40000100, 0x40000000, 0x100, VqCardCounterLimit},
        {0x40000200, 0x40000000, 0x200, VqCardTransferError},
        {0x40000400, 0x40000000, 0x400, VqMasterCardAlreadyUsed},
        {0x40000000, 0x40000000, 0, VqUnknownCardError},
        {0x40000800, 0x40000000, 0, VqUnknownCardError},
        // system error
        {0x20000001, 0x20000000, 0x1, VqSystemInitialisation},
        {0x20000002, 0x20000000, 0x2, VqSystemMemory},
        {0x20000004, 0x20000000, 0x4, VqSystemFile},
        {0x20000008, 0x20000000, 0x8, VqSystemMemoryCard},
        {0x2000000C, 0x20000000, 0x4, VqSystemFile},
        {0x20000010, 0x20000000, 0, VqUnknownSystemError},
        // file error
        {0x10000001, 0x10000000, 0x1, VqFileCorrupted},
        {0x10000002, 0x10000000, 0x2, VqFileFormatNotSupported},
        {0x10000004, 0x10000000, 0, VqUnknownFileError},
        // wireless transfer
        {0x08000001, 0x08000000, 0x1, VqWirelessTransferError},
        {0x08000002, 0x08000000, 0x2, VqWirelessFileTooBig},
        {0x08000000, 0x08000000, 0, VqUnknownWirelessError},
        // no single category: unknown error
        {0x18000001, 0x18000000, 0, VqUnknownError},
        {0xC0000001, 0xC0000000, 0, VqUnknownError},
        {0xF8000000, 0xF8000000, 0, VqUnknownError},
        {0x00000001, 0, 0, VqUnknownError},
        {0x04000000, 0, 0, VqUnknownError},
    };
    for (const Case& c : cases) {
        VqStatusMeaning meaning = DecodeVqStatus(c.status);
        // Hexadecimal output keeps the category and the condition bit readable in a failure
        // message.
        EXPECT_EQ(meaning.category, c.category) << std::hex << c.status;
        EXPECT_EQ(meaning.conditionBit, c.bit) << std::hex << c.status;
        EXPECT_EQ(meaning.condition, c.condition) << std::hex << c.status;
        // Unlike the Wi-Fi and pass texts, this one has to exist for unknown statuses too.
        EXPECT_NE(meaning.text, nullptr);
    }
}

}  // namespace
