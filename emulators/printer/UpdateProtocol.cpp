/*
 * Encodes the printer's identification record, messages and answers, and cuts incoming requests
 * out of a byte stream. The builders keep no state and write integers byte by byte, low byte
 * first, whatever the machine's own byte order. The reader alternates between two states:
 * collecting an eight-byte head, then consuming the body that head announces. Its progress stays
 * in members between calls, so a request may be split at any byte, and one call may complete
 * several.
 */
#include "UpdateProtocol.h"

#include <algorithm>

namespace emu {

namespace {

// The longest text the record carries, so that seven of them with their
// terminators stay within the bytes a PC reads.
constexpr size_t kTextMax = 20;
// 38 fixed bytes and seven texts of 20 characters plus terminator make 185, within the 196
// allowed.
static_assert(kIdentificationFixedSize + kIdentificationTexts * (kTextMax + 1) <=
              kIdentificationMax);

void Put16(Bytes& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append32(Bytes& out, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

std::string VersionText(uint32_t version) {
    std::string text =
        std::to_string((version >> 16) & 0xFF) + "." + std::to_string((version >> 8) & 0xFF);
    if ((version & 0xFF) != 0) text += "." + std::to_string(version & 0xFF);
    return text;
}

Bytes BuildIdentification(const Identification& id) {
    Bytes record(kIdentificationFixedSize, 0);
    Put16(record, 6, id.opCode);
    Put16(record, 8, id.flashSize);
    Put16(record, 10, id.sdramSize);
    Put32(record, 12, id.deviceType);
    Put32(record, 16, id.bootVersion);
    Put32(record, 20, id.firmwareVersion);
    for (size_t i = 0; i < kIdentificationTexts; ++i) {
        size_t field = kIdentificationTextOffsets + 2 * i;
        // The offset counts from its own field, and the text starts at the current end of the
        // record: the first field is at 24 and its text at 38, so it holds 14.
        Put16(record, field, static_cast<uint16_t>(record.size() - field));
        const std::string& text = id.texts[i];
        size_t length = std::min(text.size(), kTextMax);
        record.insert(record.end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(length));
        record.push_back(0);
    }
    // Written last, since the total is known only after the texts are appended.
    Put32(record, 0, static_cast<uint32_t>(record.size()));
    return record;
}

// The payload must already begin with its own count; none is added here.
Bytes BuildMessage(uint8_t type, uint8_t code, const Bytes& payload) {
    Bytes message = {type, code, 0, 0};
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

Bytes EmptyPayload() { return Bytes(4, 0); }

Bytes PhasePayload(uint16_t phase, uint16_t count) {
    Bytes payload;
    Append32(payload, 4);
    payload.push_back(static_cast<uint8_t>(phase));
    payload.push_back(static_cast<uint8_t>(phase >> 8));
    payload.push_back(static_cast<uint8_t>(count));
    payload.push_back(static_cast<uint8_t>(count >> 8));
    return payload;
}

Bytes PrefixedAnswer(const Bytes& bytes) {
    // The cap keeps the 16-bit count equal to the bytes that follow; longer input is cut.
    size_t size = std::min<size_t>(bytes.size(), 0xFFFF);
    Bytes answer = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)};
    answer.insert(answer.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
    return answer;
}

Bytes PrefixedAnswer(const std::string& text) {
    return PrefixedAnswer(Bytes(text.begin(), text.end()));
}

void UpdateRequestReader::Reset() {
    headHave_ = 0;
    current_ = {};
    remaining_ = 0;
    taken_ = 0;
    inBody_ = false;
    inImage_ = false;
}

void UpdateRequestReader::Feed(const uint8_t* data, size_t size, std::vector<UpdateRequest>* out) {
    // The second condition finishes a request with an empty body when its head ends the input;
    // without it the request would wait for the next byte to arrive.
    while (size > 0 || (inBody_ && remaining_ == 0)) {
        if (!inBody_) {
            size_t take = std::min(size, sizeof(head_) - headHave_);
            std::copy(data, data + take, head_ + headHave_);
            headHave_ += take;
            data += take;
            size -= take;
            if (headHave_ < sizeof(head_)) return;
            current_ = {};
            current_.type = head_[0];
            current_.code = head_[1];
            current_.payloadCount = Get32(head_ + kMessageHeaderSize);
            uint16_t key = static_cast<uint16_t>(current_.code << 8 | current_.type);
            // The identification record's length counts its own four bytes.
            remaining_ = key == (kCodeAck << 8 | kMsgWhoAreYou)
                             ? current_.payloadCount - std::min<uint32_t>(current_.payloadCount, 4)
                             : current_.payloadCount;
            inImage_ = current_.type == kMsgUpdateFirmware && current_.code == kCodeRequest;
            // A body over the limit is still consumed to its end, so that the next head is found
            // in the right place.
            current_.imageTooLong = inImage_ && current_.payloadCount > imageLimit_;
            taken_ = 0;
            inBody_ = true;
            continue;
        }
        // Bytes beyond this request stay in the input and begin the next head.
        size_t take = static_cast<size_t>(std::min<uint64_t>(remaining_, size));
        if (inImage_ && !current_.imageTooLong)
            current_.image.insert(current_.image.end(), data, data + take);
        data += take;
        size -= take;
        remaining_ -= take;
        taken_ += take;
        if (remaining_ > 0) return;
        out->push_back(std::move(current_));
        current_ = {};
        headHave_ = 0;
        inBody_ = false;
        inImage_ = false;
        taken_ = 0;
    }
}

}  // namespace emu
