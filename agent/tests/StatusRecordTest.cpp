// The status record's tests, the records the agent makes up, and the byte forms of
// the vendor requests and of the information and log records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DeviceInformationRecord.h"
#include "StatusRecord.h"
#include "VendorRequest.h"
#include "VendorRequests.h"

namespace {

// Gives the tests a record that carries the right signature, so that each test changes just the
// bytes it is about.
DeviceStatusRecord Valid() { return CStatusRecord::MakeDefault(VQ_READY).Get(); }

// Sets the three fields that the printing and error tests look at and leaves the rest at the
// defaults, so that a failing case points at those fields.
CStatusRecord With(BYTE state, BYTE pass, DWORD status = 0) {
    DeviceStatusRecord r = Valid();
    r.VqState = state;
    r.VqPrintingState = pass;
    r.VqStatus = status;
    return CStatusRecord(r);
}

TEST(StatusRecord, ValidOnlyWithTheSignature) {
    EXPECT_FALSE(CStatusRecord().IsValid());
    EXPECT_TRUE(CStatusRecord(Valid()).IsValid());
    // A wrong case, a wrong first byte and a wrong last byte. The copy takes four bytes, so the
    // third entry puts a zero where the K belongs.
    for (const char* bad : {"vesk", "XESK", "VES\0"}) {
        DeviceStatusRecord r = Valid();
        std::memcpy(r.VqVeskId, bad, 4);
        EXPECT_FALSE(CStatusRecord(r).IsValid()) << bad;
    }
}

TEST(StatusRecord, ChangeTestComparesEveryByteButWifiAndFlowControl) {
    const CStatusRecord base(Valid());
    // Flips the lowest bit of one byte at a time and compares with the unchanged record. The loop
    // runs to the size of the structure, so a field added at its end is expected to be ignored
    // until the rule below is changed.
    for (size_t offset = 0; offset < sizeof(DeviceStatusRecord); ++offset) {
        DeviceStatusRecord r = Valid();
        reinterpret_cast<BYTE*>(&r)[offset] ^= 0x01;
        // Offset 33 is the byte right after the state byte, which is at 32. A difference there or
        // from 40 on must still compare as equal.
        bool ignored = offset == 33 || offset >= 40;
        EXPECT_EQ(base.Equals(CStatusRecord(r)), ignored ? TRUE : FALSE) << "byte " << offset;
    }
}

TEST(StatusRecord, PrintingTest) {
    struct Case {
        BYTE state, pass;
        // The expected alt is what the variable holds after the call, so 7 means that it was not
        // written. State 19 sets it to TRUE and state 3 to FALSE. State 1 counts as printing with
        // the passes 2, 5, 6 and 7, but not with 0, 3 or 4.
        BOOL printing, alt;
    } cases[] = {
        {3, 0, TRUE, FALSE}, {19, 0, TRUE, TRUE}, {1, 2, TRUE, FALSE}, {1, 5, TRUE, FALSE},
        {1, 6, TRUE, FALSE}, {1, 7, TRUE, FALSE}, {1, 3, FALSE, 7},    {1, 4, FALSE, 7},
        {1, 0, FALSE, 7},    {2, 5, FALSE, 7},    {0, 2, FALSE, 7},    {20, 0, FALSE, 7},
    };
    for (const Case& c : cases) {
        BOOL alt = 7;  // left alone when not printing
        EXPECT_EQ(With(c.state, c.pass).IsPrinting(&alt), c.printing)
            << int(c.state) << "/" << int(c.pass);
        EXPECT_EQ(alt, c.alt) << int(c.state) << "/" << int(c.pass);
        // The out parameter is optional, and leaving it out must not change the answer.
        EXPECT_EQ(With(c.state, c.pass).IsPrinting(nullptr), c.printing);
    }
}

// The classes are the five bits from 0x08000000 to 0x80000000. With all lower bits set, 0x07FFFFFF
// is still no error, and 0x18000000, which has two class bits, gives the higher one, 0x10000000.
TEST(StatusRecord, ErrorClassIsTheHighestCategoryBit) {
    struct Case {
        DWORD status;
        BOOL error;
        DWORD cls;
    } cases[] = {
        {0, FALSE, 0},
        {0x07FFFFFF, FALSE, 0},
        {0x80000001, TRUE, 0x80000000},
        {0x40000000, TRUE, 0x40000000},
        {0x20000008, TRUE, 0x20000000},
        {0x10000001, TRUE, 0x10000000},
        {0x08000002, TRUE, 0x08000000},
        {0x18000000, TRUE, 0x10000000},
        {0xF8000000, TRUE, 0x80000000},
    };
    for (const Case& c : cases) {
        DWORD cls = 0;
        EXPECT_EQ(With(1, 0, c.status).GetErrorClass(&cls), c.error) << std::hex << c.status;
        EXPECT_EQ(cls, c.cls) << std::hex << c.status;
        EXPECT_EQ(With(1, 0, c.status).GetErrorClass(nullptr), c.error);
    }
}

// The result is FALSE for a bit of 0x1F, 0x100 or 0x200 in the 0x80000000 class, and also for 0x3
// with no class bit at all. The same low bit under another class does not count: 0x40000001 gives
// TRUE.
TEST(StatusRecord, TestStatusBits) {
    struct Case {
        DWORD status;
        BOOL result;
    } cases[] = {
        {0, TRUE},          {0x80000000, TRUE},  {0x80000001, FALSE}, {0x8000001F, FALSE},
        {0x80000020, TRUE}, {0x80000100, FALSE}, {0x80000200, FALSE}, {0x80000300, FALSE},
        {0x80000400, TRUE}, {0x80001000, TRUE},  {0x40000001, TRUE},  {0x00000003, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStatusRecord::TestStatusBits(c.status), c.result) << std::hex << c.status;
}

TEST(StatusRecord, MadeUpRecords) {
    // The layout, byte by byte: numbers have their low byte first, so 0x5C, 0x1A is 0x1A5C. The
    // serial starts at offset 8, the firmware version at 24 and the state at 32, here 2 for busy.
    // The bytes after the last one listed are zero.
    const BYTE expectedDefault[44] = {'V', 'E', 'S', 'K', 0x5C, 0x1A, 42,  0,   '0', '0', '0',
                                      '0', '0', '0', '0', '0',  '0',  '0', '0', '0', '0', '0',
                                      '0', 0,   '1', '.', '0',  '0',  ' ', 0,   0,   0,   2};
    CStatusRecord lan = CStatusRecord::MakeDefault(VQ_BUSY);
    EXPECT_EQ(std::memcmp(&lan.Get(), expectedDefault, 44), 0);
    EXPECT_EQ(CStatusRecord::MakeDefault(VQ_READY).GetState(), VQ_READY);

    // The made-up record for a lost printer stays valid and ready. The loss shows just in its
    // status, the 0x80000000 class with bit 0x1000, and the product id 0 names no model.
    CStatusRecord unreachable = CStatusRecord::MakeUnreachable();
    EXPECT_TRUE(unreachable.IsValid());
    EXPECT_EQ(unreachable.GetState(), VQ_READY);
    EXPECT_EQ(unreachable.GetStatus(), 0x80001000u);
    EXPECT_EQ(unreachable.GetProductId(), 0);
}

TEST(StatusRecord, TextFieldsStayWithinTheirSize) {
    DeviceStatusRecord r = Valid();
    // The serial fills its 16 bytes, from offset 8 to 23. A getter that looked for a terminator
    // would run on into the firmware version at 24.
    std::memcpy(r.VqSerial, "ABCDEFGHIJKLMNOP", 16);  // no terminator
    std::memcpy(r.VqFirmwareVersion, "12345678", 8);  // runs into the state byte
    CStatusRecord record(r);
    char text[32];
    record.GetSerial(text, sizeof text);
    EXPECT_STREQ(text, "ABCDEFGHIJKLMNOP");
    record.GetFirmwareVersion(text, sizeof text);
    EXPECT_STREQ(text, "12345678");
    // Five bytes hold four characters and the terminator.
    record.GetSerial(text, 5);  // a small buffer cuts
    EXPECT_STREQ(text, "ABCD");
}

// The value goes out with its high byte first, unlike the numbers in the records: 258 is 0x0102
// and becomes 0x01, 0x02 after the code.
TEST(VendorRequestHeader, GoldenBytes) {
    struct Case {
        BYTE code;
        WORD value;
        BYTE bytes[3];
    } cases[] = {
        {0x14, 0, {0x14, 0x00, 0x00}},
        {0x1F, 258, {0x1F, 0x01, 0x02}},
        {0x1F, 0xABCD, {0x1F, 0xAB, 0xCD}},
        {0x15, 0, {0x15, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        VendorRequest header = MakeVendorRequest(c.code, c.value);
        EXPECT_EQ(std::memcmp(&header, c.bytes, 3), 0) << int(c.code) << " " << c.value;
    }
}

// The emulator builds the bytes and the agent's structures read them, so a changed offset, width
// or packing on one side fails here. Change both together.
TEST(DeviceRecords, ReadTheEmulatedPrintersBytes) {
    emu::InformationFields fields;
    fields.vendorId = 0x1A5C;
    fields.productId = 0x3C;
    fields.serial = "VQ0000000007";
    fields.firmware = "2.10";
    fields.bootVersion = "1.02";
    fields.firmwareCheck = "F1C5";
    fields.bootCheck = "B00C";
    fields.photoCounter1 = 123456;
    fields.photoCounter2 = 37;
    fields.headResistor = "3150";
    fields.internalCounter1 = 5000;
    fields.internalCounter2 = 12;
    fields.internalCounter3 = 7;
    fields.internalCounter4 = 1;
    emu::InformationRecordBytes bytes = emu::BuildInformationRecord(fields);
    DeviceInformationRecord info;
    std::memcpy(&info, bytes.data(), sizeof info);
    EXPECT_EQ(info.VendorId, 0x1A5C);
    EXPECT_EQ(info.ProductId, 0x3C);
    // The text fields are compared over a given length, so the test does not depend on a
    // terminator inside the record.
    EXPECT_EQ(std::string(info.Serial, 12), "VQ0000000007");
    EXPECT_EQ(std::string(info.BootVersion, 4), "1.02");
    EXPECT_EQ(std::string(info.FirmwareCheck, 4), "F1C5");
    EXPECT_EQ(std::string(info.HeadResistor, 4), "3150");
    EXPECT_EQ(info.PhotoCounter1, 123456u);
    EXPECT_EQ(info.InternalCounter1, 5000u);
    EXPECT_EQ(info.InternalCounter4, 1);

    // 70000 does not fit in 16 bits, so a page count read too narrow would fail. The two bytes of
    // 0x0102 differ, so a swapped order would read as 0x0201.
    emu::LogEntryBytes logBytes = emu::BuildLogEntry({70000, 0x0102, 3});
    DeviceLogEntry entry;
    std::memcpy(&entry, logBytes.data(), sizeof entry);
    EXPECT_EQ(entry.Pages, 70000u);
    EXPECT_EQ(entry.Event, 0x0102);
    EXPECT_EQ(entry.Flash, 3);
}

}  // namespace
