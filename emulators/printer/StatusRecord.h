// The emulated printer's 44-byte status record, built byte by byte from the
// documented layout (little-endian, packed), and its 88-digit text form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace emu {

constexpr size_t kStatusRecordSize = 44;
using StatusRecordBytes = std::array<uint8_t, kStatusRecordSize>;

// Field offsets of the record.
namespace record_offset {
constexpr size_t kSignature = 0;
constexpr size_t kVendorId = 4;
constexpr size_t kProductId = 6;
constexpr size_t kSerial = 8;
constexpr size_t kFirmwareVersion = 24;
constexpr size_t kState = 32;
constexpr size_t kWifiStatus = 33;
constexpr size_t kPrintingState = 34;
constexpr size_t kPassProgress = 35;
constexpr size_t kStatus = 36;
constexpr size_t kFlowControl = 40;
}  // namespace record_offset

constexpr size_t kSerialMax = 16;
constexpr size_t kFirmwareMax = 8;

// Values the printer reports (VqState, VqPrintingState, VqStatus).
constexpr uint8_t kStateReady = 1;
constexpr uint8_t kStateBusy = 2;
constexpr uint8_t kStatePrinting = 3;

constexpr uint8_t kPassNone = 0;
constexpr uint8_t kPassFeedIn = 1;
constexpr uint8_t kPassCyan = 2;
constexpr uint8_t kPassMagenta = 3;
constexpr uint8_t kPassYellow = 4;
constexpr uint8_t kPassCoating = 5;
constexpr uint8_t kPassFeedOut = 6;

constexpr uint32_t kStatusOk = 0;
constexpr uint32_t kStatusPaperOut = 0x80000001;
constexpr uint32_t kStatusPaperJam = 0x80000008;
constexpr uint32_t kStatusCoverOpen = 0x80000400;
constexpr uint32_t kStatusNotReady = 0x80000800;
constexpr uint32_t kStatusRibbonUsedUp = 0x80000200;

// The maker's USB vendor identifier and the product the emulator claims by default.
constexpr uint16_t kDefaultVendorId = 0x1A5C;
constexpr uint16_t kDefaultProductId = 42;

struct StatusFields {
    uint16_t vendorId = kDefaultVendorId;
    uint16_t productId = kDefaultProductId;
    std::string serial;    // at most 16 characters are kept
    std::string firmware;  // at most 8 characters are kept
    uint8_t state = kStateReady;
    uint8_t wifiStatus = 0;
    uint8_t printingState = kPassNone;
    uint8_t passProgress = 0;
    uint32_t status = kStatusOk;
    uint32_t flowControl = 0;
};

// "VESK", the fields in order, text fields NUL-padded (a full-length text has no
// terminator).
StatusRecordBytes BuildStatusRecord(const StatusFields& fields);

// Two digits per byte in record order, high digit first.
std::string ToHex(const uint8_t* bytes, size_t size, bool upperCase = true);
inline std::string ToHex(const StatusRecordBytes& record, bool upperCase = true) {
    return ToHex(record.data(), record.size(), upperCase);
}

}  // namespace emu
