/*
 * Turns field values into the fixed-size records the printer answers with, and splits a setup
 * packet into its fields. Each builder starts from a zeroed array and writes at fixed offsets, so
 * bytes it does not set stay 0 and short texts end up NUL-padded. Nothing is kept between calls.
 */
#include "VendorRequests.h"

#include <algorithm>
#include <cstring>

namespace emu {

namespace {

// A text that fills its field has no terminator. The caller must keep `at` + `size` within the
// array, as nothing checks it here.
template <size_t N>
void PutText(std::array<uint8_t, N>& out, size_t at, size_t size, const std::string& text) {
    std::memcpy(out.data() + at, text.data(), std::min(size, text.size()));
}
template <size_t N>
void Put16(std::array<uint8_t, N>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
template <size_t N>
void Put32(std::array<uint8_t, N>& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

NetworkRecordBytes BuildFactoryNetworkRecord(const std::string& serial) {
    NetworkRecordBytes r{};
    r[0] = 0x01;  // the record's layout version
    r[1] = 2;     // ad hoc
    PutText(r, 2, 32, "VQ-Setup");
    r[34] = 10;  // channel
    r[35] = 1;   // no encryption
    r[36] = 2;   // open authentication
    for (size_t k = 0; k < 4; ++k) {
        // Each entry is its key bytes and then one flag byte: the 64-bit flags fall at 42, 48, 54
        // and 60, the 128-bit ones at 74, 88, 102 and 116.
        r[37 + 6 * k + 5] = 1;    // 64-bit key entries: ASCII, empty
        r[61 + 14 * k + 13] = 1;  // 128-bit key entries
    }
    r[117] = 1;  // active key
    r[118] = 3;  // 802.11b and g
    r[119] = 0x5A;
    r[120] = 0xA5;
    r[121] = 0x3C;
    r[122] = 1;  // automatic IP
    // Serial PROC-0001 gives VQROC-0001; the result has at most ten characters and so fits the
    // 16-byte fields.
    std::string name = "VQ" + (serial.size() > 8 ? serial.substr(serial.size() - 8) : serial);
    PutText(r, 135, 16, name);
    PutText(r, 151, 16, name);
    for (size_t i = 167; i < kNetworkRecordSize; ++i) r[i] = static_cast<uint8_t>(0xC0 + i - 167);
    return r;
}

InformationRecordBytes BuildInformationRecord(const InformationFields& f) {
    InformationRecordBytes r{};
    Put16(r, 4, f.vendorId);
    Put16(r, 6, f.productId);
    PutText(r, 8, 16, f.serial);
    PutText(r, 24, 8, f.firmware);
    PutText(r, 32, 8, f.bootVersion);
    PutText(r, 40, 4, f.firmwareCheck);
    PutText(r, 44, 4, f.bootCheck);
    Put32(r, 48, f.photoCounter1);
    Put32(r, 52, f.photoCounter2);
    PutText(r, 56, 4, f.headResistor);
    Put32(r, 60, f.internalCounter1);
    Put16(r, 64, f.internalCounter2);
    Put16(r, 66, f.internalCounter3);
    Put16(r, 68, f.internalCounter4);
    return r;
}

LogEntryBytes BuildLogEntry(const LogEntry& e) {
    LogEntryBytes r{};
    Put32(r, 0, e.pages);
    Put16(r, 4, e.event);
    Put16(r, 6, e.flash);
    return r;
}

std::array<uint8_t, kLogCountSize> BuildLogCount(uint16_t count) {
    std::array<uint8_t, kLogCountSize> r{};
    Put16(r, 0, count);
    return r;
}

// Reads eight bytes without a length check, so the caller must hold the whole packet.
ControlSetup ParseSetup(const uint8_t* b) {
    ControlSetup s;
    s.requestType = b[0];
    s.request = b[1];
    s.value = static_cast<uint16_t>(b[2] | b[3] << 8);
    s.index = static_cast<uint16_t>(b[4] | b[5] << 8);
    s.length = static_cast<uint16_t>(b[6] | b[7] << 8);
    return s;
}

}  // namespace emu
