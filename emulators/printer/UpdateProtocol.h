// The firmware-update protocol as the emulated printer speaks it, encoded by the
// device itself from the documented byte tables (little-endian, packed): the
// update-mode messages, the identification record, the normal-mode commands and
// their length-prefixed answers, and a reader that cuts the PC's update-mode
// requests out of a byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emu {

using Bytes = std::vector<uint8_t>;

// Message types (byte 0) and codes (byte 1) of an update-mode message.
constexpr uint8_t kMsgWhoAreYou = 1;
constexpr uint8_t kMsgGetReady = 2;
constexpr uint8_t kMsgUpdateFirmware = 3;
constexpr uint8_t kMsgReboot = 4;
constexpr uint8_t kCodeRequest = 0;
constexpr uint8_t kCodeAck = 16;
constexpr uint8_t kCodePhase = 32;
constexpr uint8_t kCodeIak = 48;
// The boot loader's refusal of an image it cannot take (too long to flash): a code
// the PC does not expect, so its upload fails.
constexpr uint8_t kCodeRefused = 0x40;
constexpr size_t kMessageHeaderSize = 4;

// The identification record's op-code when the boot loader runs.
constexpr uint16_t kOpCodeBootLoader = 0x0101;
// A PC reads at most this much of the record, its length field included.
constexpr size_t kIdentificationMax = 196;
constexpr size_t kIdentificationTexts = 7;
constexpr size_t kIdentificationTextOffsets = 24;
constexpr size_t kIdentificationFixedSize = 38;

// The normal-mode commands: six ASCII bytes, nothing around them.
constexpr size_t kCommandSize = 6;
inline const std::string kCommandWhoAreYou = "l2tstW";
inline const std::string kCommandGetReady = "l2tstU";
inline const std::string kAnswerOk = "OK";
inline const std::string kAnswerBusy = "GRU_DEVBUSY";

struct Identification {
    uint16_t opCode = 0;
    uint16_t flashSize = 0;
    uint16_t sdramSize = 0;
    uint32_t deviceType = 0;
    uint32_t bootVersion = 0;
    uint32_t firmwareVersion = 0;
    // [0] device type, [1] to [3] boot loader, [4] to [6] firmware.
    std::string texts[kIdentificationTexts];
};

// "major.minor" and ".build" when not 0, of (v >> 16), (v >> 8) & 0xFF, v & 0xFF.
std::string VersionText(uint32_t version);

// The record: length (the whole record's), reserved, op-code, sizes, numbers, the
// seven text offsets (each from its own position) and the zero-terminated texts.
// Texts are cut so the record stays within what a PC reads.
Bytes BuildIdentification(const Identification& id);
// Header (type, code, two zero bytes) and payload.
Bytes BuildMessage(uint8_t type, uint8_t code, const Bytes& payload);
// The payload of a message without content: a zero count.
Bytes EmptyPayload();
// u32 4, u16 phase id, u16 phase count.
Bytes PhasePayload(uint16_t phase, uint16_t count);
// A normal-mode answer: u16 count of the bytes that follow, then the bytes.
Bytes PrefixedAnswer(const Bytes& bytes);
Bytes PrefixedAnswer(const std::string& text);

// One request of the PC in update mode. For an upload the image is kept up to the
// reader's limit; a longer one is counted but not kept (`imageTooLong`).
struct UpdateRequest {
    uint8_t type = 0;
    uint8_t code = 0;
    uint32_t payloadCount = 0;  // the payload's leading count as sent
    Bytes image;                // UPDATE_FW requests only
    bool imageTooLong = false;
};

// Cuts requests out of the update channel's byte stream, whatever the pieces they
// arrive in. Every payload begins with a 32-bit count of the bytes after it (the
// identification record's counts itself); the reader takes that many, so garbage
// can never make it allocate more than the image limit.
class UpdateRequestReader {
public:
    explicit UpdateRequestReader(size_t imageLimit) : imageLimit_(imageLimit) {}
    // Takes the bytes; the completed requests are appended to `out`.
    void Feed(const uint8_t* data, size_t size, std::vector<UpdateRequest>* out);
    // Image bytes taken so far of the upload being received (0 outside one).
    uint64_t ImageBytesSoFar() const { return inImage_ ? taken_ : 0; }
    // Forgets a partly received request (a new connection starts clean).
    void Reset();

private:
    size_t imageLimit_;
    uint8_t head_[kMessageHeaderSize + 4] = {};
    size_t headHave_ = 0;
    UpdateRequest current_;
    uint64_t remaining_ = 0;  // payload bytes still to come
    uint64_t taken_ = 0;
    bool inBody_ = false;
    bool inImage_ = false;
};

}  // namespace emu
