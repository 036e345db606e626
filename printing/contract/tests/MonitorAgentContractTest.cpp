// The contract between the language monitor and the status agent against names and
// bytes written out by hand, and the emulated printer's own encoding of the status
// record read through the contract's layout.
#include "MonitorAgentContract.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "StatusRecord.h"

namespace {

// The same ASCII text in the width under test.
template <class CharT>
std::basic_string<CharT> Text(const char* ascii) {
    return std::basic_string<CharT>(ascii, ascii + std::strlen(ascii));
}

template <class CharT>
std::basic_string<CharT> Name(TSharedObject object, const char* port, bool global) {
    CharT name[SHARED_NAME_SIZE];
    std::basic_string<CharT> portText = Text<CharT>(port);
    EXPECT_EQ(FormatSharedObjectName(object, portText.c_str(), global, name, SHARED_NAME_SIZE),
              SharedNameFormatted);
    return name;
}

// Each object's name for port USB001 as each side spells it on each system family.
struct NameCase {
    TSharedObject object;
    const char* monitorOnNt;
    const char* monitorOn9x;
    const char* agentFrom2000;
    const char* agentBefore2000;
};
const NameCase kNames[] = {
    {SharedStatusMapping, "Global\\VESK_DEVICE_STATUS.USB001", "VESK_DEVICE_STATUS.USB001",
     "Global\\VESK_DEVICE_STATUS.USB001", "VESK_DEVICE_STATUS.USB001"},
    {SharedStatusMutex, "Global\\KOVEL.Vqlm.Status.USB001.Mutex", "KOVEL.Vqlm.Status.USB001.Mutex",
     "Global\\KOVEL.Vqlm.Status.USB001.Mutex", "KOVEL.Vqlm.Status.USB001.Mutex"},
    {SharedCancelEvent, "KOVEL.Vqlm.Console.USB001.Cancel", "KOVEL.Vqlm.Console.USB001.Cancel",
     "Global\\KOVEL.Vqlm.Console.USB001.Cancel", "KOVEL.Vqlm.Console.USB001.Cancel"},
    {SharedResumeEvent, "KOVEL.Vqlm.Console.USB001.Resume", "KOVEL.Vqlm.Console.USB001.Resume",
     "Global\\KOVEL.Vqlm.Console.USB001.Resume", "KOVEL.Vqlm.Console.USB001.Resume"},
};

template <class CharT>
void ExpectNamesOnEachSide() {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.monitorOn9x);
        auto monitor = [&](bool nt) {
            return Name<CharT>(c.object, "USB001", IsCreatedGlobal(c.object, nt));
        };
        auto agent = [&](bool win2000) {
            return Name<CharT>(c.object, "USB001", IsOpenedGlobal(c.object, win2000));
        };
        EXPECT_EQ(monitor(true), Text<CharT>(c.monitorOnNt));
        EXPECT_EQ(monitor(false), Text<CharT>(c.monitorOn9x));
        EXPECT_EQ(agent(true), Text<CharT>(c.agentFrom2000));
        EXPECT_EQ(agent(false), Text<CharT>(c.agentBefore2000));
    }
}

TEST(MonitorAgentContract, NamesOnEachSideInBothWidths) {
    ExpectNamesOnEachSide<char>();   // the agent's width
    ExpectNamesOnEachSide<WCHAR>();  // the monitor's
}

TEST(MonitorAgentContract, PortNameIsTakenAsItIs) {
    EXPECT_EQ(Name<char>(SharedStatusMutex, "IP_10.0.0.5%s", false),
              "KOVEL.Vqlm.Status.IP_10.0.0.5%s.Mutex");
    EXPECT_EQ(Name<char>(SharedCancelEvent, "", false), "KOVEL.Vqlm.Console..Cancel");
    EXPECT_EQ(Name<WCHAR>(SharedResumeEvent, "FILE:", true),
              u"Global\\KOVEL.Vqlm.Console.FILE:.Resume");
}

TEST(MonitorAgentContract, NamesThatDoNotFitAreRefusedNotCut) {
    // "VESK_DEVICE_STATUS.USB001" is 25 characters, 32 with the prefix.
    struct Case {
        bool global;
        size_t size;
        TSharedNameResult result;
    };
    for (const Case& c : {Case{false, 26, SharedNameFormatted}, Case{false, 25, SharedNameTooLong},
                          Case{true, 33, SharedNameFormatted}, Case{true, 32, SharedNameTooLong},
                          Case{true, 7, SharedNameTooLong}, Case{true, 1, SharedNameTooLong}}) {
        char name[SHARED_NAME_SIZE];
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(FormatSharedObjectName(SharedStatusMapping, "USB001", c.global, name, c.size),
                  c.result)
            << c.size;
        if (c.result == SharedNameTooLong) {
            EXPECT_EQ(name[0], 0) << c.size;
        }
    }
    std::string longPort(SHARED_NAME_SIZE, 'P');
    char name[SHARED_NAME_SIZE];
    EXPECT_EQ(
        FormatSharedObjectName(SharedCancelEvent, longPort.c_str(), false, name, SHARED_NAME_SIZE),
        SharedNameTooLong);

    // Invalid arguments leave the buffer as it was.
    std::strcpy(name, "kept");
    const char* noPort = nullptr;
    EXPECT_EQ(FormatSharedObjectName(SharedStatusMapping, noPort, false, name, SHARED_NAME_SIZE),
              SharedNameInvalid);
    EXPECT_EQ(FormatSharedObjectName(SharedStatusMapping, "USB001", false, name, 0),
              SharedNameInvalid);
    EXPECT_EQ(FormatSharedObjectName(static_cast<TSharedObject>(9), "USB001", false, name,
                                     SHARED_NAME_SIZE),
              SharedNameInvalid);
    EXPECT_STREQ(name, "kept");
    char* noBuffer = nullptr;
    EXPECT_EQ(FormatSharedObjectName(SharedStatusMapping, "USB001", false, noBuffer, 10),
              SharedNameInvalid);
}

// A record with every field set and every byte of a multi-byte field different, so
// that a field moved, resized or swapped cannot read back the same.
using Bytes = std::array<uint8_t, 44>;
constexpr Bytes kGoldenRecord = {
    'V',  'E',  'S',  'K',                                           // signature
    0x5C, 0x1A,                                                      // vendor 0x1A5C
    0x03, 0x01,                                                      // product 0x0103
    'S',  'N',  '0',  '1',  '2', '3', '4', '5', '6', '7', '8', '9',  // serial, 16
    'A',  'B',  'C',  'D',                                           //   without NUL
    '2',  '.',  '1',  '0',  'b', 0,   0,   0,                        // firmware
    0x13,                                                            // state 19
    0x82,                                                            // Wi-Fi 130
    0x04,                                                            // yellow pass
    0x37,                                                            // 55 %
    0x01, 0x04, 0x00, 0x80,                                          // status 0x80000401
    0x45, 0x23, 0x01, 0x00,                                          // flow 0x12345
};

TEST(MonitorAgentContract, RecordLayoutIsTheGoldenBytes) {
    static_assert(sizeof(DeviceStatusRecord) == kGoldenRecord.size());
    DeviceStatusRecord read;
    std::memcpy(&read, kGoldenRecord.data(), sizeof read);
    EXPECT_EQ(std::string(read.VqVeskId, 4), "VESK");
    EXPECT_EQ(read.VqVendorId, 0x1A5C);
    EXPECT_EQ(read.VqProductId, 0x0103);
    EXPECT_EQ(std::string(read.VqSerial, 16), "SN0123456789ABCD");
    EXPECT_EQ(std::string(read.VqFirmwareVersion, 8), std::string("2.10b\0\0\0", 8));
    EXPECT_EQ(read.VqState, VQ_PRINTING_ALT);
    EXPECT_EQ(read.VqWifiStatus, VQ_WIFI_ACCESS_POINT_ERROR);
    EXPECT_EQ(read.VqPrintingState, VQ_PASS_YELLOW);
    EXPECT_EQ(read.VqPrintingPassProgress, 55);
    EXPECT_EQ(read.VqStatus, 0x80000401u);
    EXPECT_EQ(read.VqStatus & VQ_STATUS_CATEGORY_MASK, VQ_ERROR_PRINTER);
    EXPECT_EQ(read.VqFlowControl, 0x12345u);

    // Written field by field, the record is the same bytes.
    DeviceStatusRecord written{};
    std::memcpy(written.VqVeskId, "VESK", 4);
    written.VqVendorId = 0x1A5C;
    written.VqProductId = 0x0103;
    std::memcpy(written.VqSerial, "SN0123456789ABCD", 16);
    std::memcpy(written.VqFirmwareVersion, "2.10b", 5);
    written.VqState = 19;
    written.VqWifiStatus = 130;
    written.VqPrintingState = 4;
    written.VqPrintingPassProgress = 55;
    written.VqStatus = 0x80000401;
    written.VqFlowControl = 0x12345;
    Bytes bytes;
    std::memcpy(bytes.data(), &written, sizeof written);
    EXPECT_EQ(bytes, kGoldenRecord);
}

TEST(MonitorAgentContract, EmulatedPrintersRecordIsTheGoldenBytes) {
    // The emulator builds its record byte by byte from its own offsets.
    emu::StatusFields fields;
    fields.vendorId = 0x1A5C;
    fields.productId = 0x0103;
    fields.serial = "SN0123456789ABCD";
    fields.firmware = "2.10b";
    fields.state = 19;
    fields.wifiStatus = 130;
    fields.printingState = 4;
    fields.passProgress = 55;
    fields.status = 0x80000401;
    fields.flowControl = 0x12345;
    emu::StatusRecordBytes built = emu::BuildStatusRecord(fields);
    EXPECT_EQ(Bytes(built), kGoldenRecord);

    // The values it reports by default mean the same through the contract.
    DeviceStatusRecord record;
    emu::StatusRecordBytes plain = emu::BuildStatusRecord(emu::StatusFields{});
    std::memcpy(&record, plain.data(), sizeof record);
    EXPECT_EQ(record.VqVendorId, VQ_VENDOR_ID);
    EXPECT_EQ(record.VqProductId, VQ_DEFAULT_PRODUCT_ID);
    EXPECT_EQ(record.VqState, VQ_READY);
    EXPECT_EQ(record.VqPrintingState, VQ_PASS_NONE);
}

}  // namespace
