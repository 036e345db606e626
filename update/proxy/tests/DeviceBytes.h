// The device side of the wire, written by the tests from the byte tables of the
// protocol, so that a mistake shared with the library's codec cannot hide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace devbytes {

constexpr uint8_t kWhoAreYou = 1, kGetReady = 2, kUpdateFw = 3, kReboot = 4;
constexpr uint8_t kRequest = 0, kAck = 16, kPhase = 32, kIak = 48;

struct Identification {
    uint16_t opCode = 0;
    uint32_t deviceType = 0x80506;
    uint32_t bootloader = 0x10203;
    uint32_t firmware = 0xA1403;
    // [0] device type, [1] to [3] boot loader, [4] to [6] firmware.
    std::string texts[7] = {"8.5.6", "1.2.3", "", "", "10.20.3", "", ""};
};

inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

// An update-mode message: type, code, two reserved bytes, then the payload.
inline Bytes Message(uint8_t type, uint8_t code, const Bytes& payload) {
    Bytes b{type, code, 0, 0};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
inline Bytes Empty() { return {0, 0, 0, 0}; }
inline Bytes Phase(uint16_t id, uint16_t count) {
    Bytes b;
    Put32(b, 4);
    Put16(b, id);
    Put16(b, count);
    return b;
}
inline Bytes Iak(uint16_t id, uint16_t count) { return Message(kUpdateFw, kIak, Phase(id, count)); }
inline Bytes Ack(uint8_t type) { return Message(type, kAck, Empty()); }

// The identification record: the fixed fields, seven text offsets (each counted
// from its own position) and the zero-terminated texts.
inline Bytes Record(const Identification& id) {
    Bytes b;
    Put32(b, 0);  // the length, set below
    Put16(b, 0);
    Put16(b, id.opCode);
    Put16(b, 0);  // flash size
    Put16(b, 0);  // SDRAM size
    Put32(b, id.deviceType);
    Put32(b, id.bootloader);
    Put32(b, id.firmware);
    size_t text = 38;
    for (int i = 0; i < 7; ++i) {
        Put16(b, static_cast<uint16_t>(text - (24 + 2 * i)));
        text += id.texts[i].size() + 1;
    }
    for (const std::string& t : id.texts) {
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
    }
    const uint32_t n = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(n >> (8 * i));
    return b;
}
inline Bytes WhoAreYouAck(const Identification& id) {
    return Message(kWhoAreYou, kAck, Record(id));
}

// Normal-mode answers: a u16 count of the bytes that follow, then the bytes.
inline Bytes Counted(const Bytes& body) {
    Bytes b;
    Put16(b, static_cast<uint16_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
inline Bytes Text(const std::string& text) { return Counted(Bytes(text.begin(), text.end())); }

// A request of type 1, 2 or 4: eight bytes.
inline Bytes Request(uint8_t type) { return Message(type, kRequest, Empty()); }
inline Bytes UploadRequest(const Bytes& image) {
    Bytes payload;
    Put32(payload, static_cast<uint32_t>(image.size()));
    payload.insert(payload.end(), image.begin(), image.end());
    return Message(kUpdateFw, kRequest, payload);
}
inline Bytes Command(const std::string& command) { return Bytes(command.begin(), command.end()); }

}  // namespace devbytes
