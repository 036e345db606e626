/*
 * Turns the printer's status fields into the exact bytes a host reads, and bytes into hex digits.
 * The record starts all zero and each helper writes low byte first at a fixed offset, so neither
 * the machine's byte order nor struct padding can reach the result.
 */
#include "StatusRecord.h"

#include <algorithm>

namespace emu {

namespace {

void PutU16(StatusRecordBytes& r, size_t at, uint16_t v) {
    r[at] = static_cast<uint8_t>(v & 0xFF);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(StatusRecordBytes& r, size_t at, uint32_t v) {
    // The status 0x80000400 is stored as 00 04 00 80.
    for (size_t i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// Cuts a text longer than its field and writes no padding itself: the bytes after a shorter text
// stay zero only because the record was zeroed first.
void PutText(StatusRecordBytes& r, size_t at, size_t width, const std::string& text) {
    size_t n = std::min(width, text.size());
    std::copy_n(text.begin(), n, r.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

StatusRecordBytes BuildStatusRecord(const StatusFields& f) {
    using namespace record_offset;
    StatusRecordBytes r{};
    r[kSignature + 0] = 'V';
    r[kSignature + 1] = 'E';
    r[kSignature + 2] = 'S';
    r[kSignature + 3] = 'K';
    PutU16(r, kVendorId, f.vendorId);
    PutU16(r, kProductId, f.productId);
    PutText(r, kSerial, kSerialMax, f.serial);
    PutText(r, kFirmwareVersion, kFirmwareMax, f.firmware);
    r[kState] = f.state;
    r[kWifiStatus] = f.wifiStatus;
    r[kPrintingState] = f.printingState;
    r[kPassProgress] = f.passProgress;
    PutU32(r, kStatus, f.status);
    PutU32(r, kFlowControl, f.flowControl);
    return r;
}

std::string ToHex(const uint8_t* bytes, size_t size, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

}  // namespace emu
