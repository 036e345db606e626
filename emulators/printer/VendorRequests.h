// The emulated printer's USB control requests: the vendor request codes of the
// family, the records they answer (information record, log count, log entries),
// built byte by byte from the documented layouts, and the setup packet they
// arrive in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace emu {

// Vendor request codes (bRequest).
constexpr uint8_t kRequestStatus = 0x14;       // get: the 44-byte status record
constexpr uint8_t kRequestCancel = 0x15;       // set: cancel the job in progress
constexpr uint8_t kRequestResume = 0x1D;       // set: resume the job
constexpr uint8_t kRequestLogCount = 0x1E;     // get: 4 bytes, u16 count first
constexpr uint8_t kRequestLogEntry = 0x1F;     // get: 8 bytes, wValue is the index
constexpr uint8_t kRequestInformation = 0x20;  // get: the 78-byte information record
// The firmware-update products only (UpdateDevice.h).
constexpr uint8_t kRequestIdentify = 0x23;  // get: the identification message
constexpr uint8_t kRequestGetReady = 0x24;  // set: restart into the boot loader
// The Wi-Fi products' network record.
constexpr uint8_t kRequestGetNetwork = 0x25;    // get: the 188-byte network record
constexpr uint8_t kRequestSetNetwork = 0x26;    // set: 188 bytes that replace it
constexpr uint8_t kRequestResetNetwork = 0x28;  // set: back to the factory record

constexpr size_t kInformationRecordSize = 78;
constexpr size_t kLogEntrySize = 8;
constexpr size_t kLogCountSize = 4;
constexpr size_t kNetworkRecordSize = 188;
using NetworkRecordBytes = std::array<uint8_t, kNetworkRecordSize>;
using InformationRecordBytes = std::array<uint8_t, kInformationRecordSize>;
using LogEntryBytes = std::array<uint8_t, kLogEntrySize>;

struct LogEntry {
    uint32_t pages = 0;
    uint16_t event = 0;
    uint16_t flash = 0;
    bool operator==(const LogEntry&) const = default;
};

struct InformationFields {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;         // at most 16 characters kept
    std::string firmware;       // at most 8
    std::string bootVersion;    // at most 8
    std::string firmwareCheck;  // 4 characters, NUL-padded
    std::string bootCheck;      // 4 characters
    uint32_t photoCounter1 = 0;
    uint32_t photoCounter2 = 0;
    std::string headResistor;  // 4 characters
    uint32_t internalCounter1 = 0;
    uint16_t internalCounter2 = 0;
    uint16_t internalCounter3 = 0;
    uint16_t internalCounter4 = 0;
};

// Little-endian, text fields NUL-padded, the unread bytes 0.
InformationRecordBytes BuildInformationRecord(const InformationFields& fields);
LogEntryBytes BuildLogEntry(const LogEntry& entry);
std::array<uint8_t, kLogCountSize> BuildLogCount(uint16_t count);

// The network record a printer leaves the factory with: ad hoc on channel 10
// without encryption, automatic IP, both NetBIOS names "VQ" and the serial's
// last eight characters. The bytes the host never interprets are not zero, so that
// a host that spoils them shows.
NetworkRecordBytes BuildFactoryNetworkRecord(const std::string& serial);

// A control transfer's setup packet (8 bytes, little-endian fields).
struct ControlSetup {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    bool DeviceToHost() const { return requestType & 0x80; }
    bool Vendor() const { return (requestType & 0x60) == 0x40; }
    bool Class() const { return (requestType & 0x60) == 0x20; }
};
ControlSetup ParseSetup(const uint8_t* bytes);

}  // namespace emu
