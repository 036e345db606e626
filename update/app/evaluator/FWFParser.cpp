/*
 * Takes a firmware file apart in memory and decides whether it suits the device. Evaluate skips an
 * optional prefix, checks the magic, has the checker load the parameter block and verify the
 * signature, and only then reads the compatibility block; what is left is the image. The small
 * readers share one cursor and check the bytes left before they move it, so a short file ends in
 * an error code. Nothing is copied out of the file, so the results last only as long as its
 * buffer.
 */
#include "FWFParser.h"

#include <cstring>

namespace {

// Read with the low byte first, so the file holds AE FF AE FF.
constexpr std::uint32_t kMagic = 0xFFAEFFAE;
constexpr std::uint32_t kPrefixLength = 12;

// An entry matches when each byte equals the device's or either of the two is 0xFF.
bool Matches(std::uint32_t entry, std::uint32_t deviceType) {
    // Entry 0x01FF0203 matches device 0x01050203, because its third byte from the right is 0xFF;
    // entry 0x01060203 does not.
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t a = (entry >> shift) & 0xFF;
        const std::uint32_t b = (deviceType >> shift) & 0xFF;
        if (a != b && a != 0xFF && b != 0xFF) return false;
    }
    return true;
}

}  // namespace

CFWFParser::CFWFParser(const FWF_TrustedKeys& trusted) : m_checker(trusted) {}

bool CFWFParser::ReadU8(std::uint8_t* value) {
    if (Remaining() < 1) return false;
    *value = *m_cursor++;
    return true;
}

bool CFWFParser::ReadU16(std::uint16_t* value) {
    if (Remaining() < 2) return false;
    *value = static_cast<std::uint16_t>(m_cursor[0] | m_cursor[1] << 8);
    m_cursor += 2;
    return true;
}

bool CFWFParser::ReadU32(std::uint32_t* value) {
    if (Remaining() < 4) return false;
    *value = std::uint32_t{m_cursor[0]} | std::uint32_t{m_cursor[1]} << 8 |
             std::uint32_t{m_cursor[2]} << 16 | std::uint32_t{m_cursor[3]} << 24;
    m_cursor += 4;
    return true;
}

// The search for the closing zero stops at the end of the file, so a text without one is refused.
// The pointer returned leads into the file itself.
bool CFWFParser::ReadText(const char** text) {
    const void* zero = std::memchr(m_cursor, 0, Remaining());
    if (zero == nullptr) return false;
    *text = reinterpret_cast<const char*>(m_cursor);
    m_cursor = static_cast<const std::uint8_t*>(zero) + 1;
    return true;
}

int CFWFParser::Evaluate(const std::uint8_t* file, std::uint32_t length,
                         const FWF_DeviceInfo& device, FWF_Output* out, int* warning) {
    *out = FWF_Output{};
    *warning = FWF_NoWarning;
    m_names.clear();
    // A null file is treated as an empty one and fails the length check below.
    if (file == nullptr) length = 0;
    m_cursor = file;
    m_end = file + length;

    if (length >= 4 && std::memcmp(file, "CRYP", 4) == 0) {
        if (length < kPrefixLength) return FWF_ErrNotAValidFirmwareFile;
        m_cursor += kPrefixLength;
    }
    const std::uint8_t* start = m_cursor;
    const std::uint64_t remaining = Remaining();

    std::uint32_t magic = 0;
    std::uint16_t paramLength = 0;
    if (remaining < 6 || !ReadU32(&magic) || magic != kMagic || !ReadU16(&paramLength)) {
        return FWF_ErrNotAValidFirmwareFile;
    }
    // The 10 is the magic's 4 bytes, the length field's 2 and the 4 between the parameter block
    // and the signature. The sum is made in 64 bits so that it cannot wrap.
    if (remaining < std::uint64_t{paramLength} + 10) return FWF_ErrNotAValidFirmwareFile;

    std::uint32_t signatureLength = 0;
    const int loaded = m_checker.LoadParameterBlock(m_cursor, paramLength, &signatureLength);
    if (loaded != FWF_Success) return loaded;
    // Two more bytes are needed for the version after the signature. With 100 bytes of parameters
    // and a signature of 256, the signature starts at 110, the signed data at 366, and at least
    // 368 bytes must be there.
    if (remaining < std::uint64_t{paramLength} + signatureLength + 12) {
        return FWF_ErrNotAValidFirmwareFile;
    }

    const std::uint8_t* signature = start + 10 + paramLength;
    m_cursor = signature + signatureLength;
    // The check covers everything from the end of the signature to the end of the file, and comes
    // before any of it is interpreted.
    if (!m_checker.Verify(m_cursor, Remaining(), signature)) return FWF_ErrNotAValidFirmwareFile;

    std::uint16_t compatVersion = 0;
    if (!ReadU16(&compatVersion)) return FWF_ErrNotAValidFirmwareFile;
    if (compatVersion != 1) return FWF_ErrCompatVersNotSupported;

    const int parsed = ParseCompatibilityBlock(device, out, warning);
    if (parsed != FWF_Success) return parsed;
    out->image = m_cursor;
    out->imageLength = Remaining();
    return FWF_Success;
}

int CFWFParser::ParseCompatibilityBlock(const FWF_DeviceInfo& device, FWF_Output* out,
                                        int* warning) {
    std::uint8_t imageType = 0;
    std::uint32_t imageVersion = 0;
    std::uint16_t count = 0;
    if (!ReadU8(&imageType) || !ReadU32(&imageVersion) || !ReadU16(&count)) {
        return FWF_ErrNotAValidFirmwareFile;
    }
    out->nameCount = count;

    bool matched = false;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint32_t entry = 0;
        if (!ReadU32(&entry)) return FWF_ErrNotAValidFirmwareFile;
        // The loop goes on after a match because every entry has to be read to bring the cursor to
        // the version text.
        if (!matched && Matches(entry, device.deviceType)) matched = true;
    }

    const char* versionText = nullptr;
    if (!ReadText(&versionText)) return FWF_ErrNotAValidFirmwareFile;
    out->versionText = versionText;
    m_names.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (!ReadText(&name)) return FWF_ErrNotAValidFirmwareFile;
        m_names.push_back(name);
    }
    // The array belongs to the parser and is cleared by the next Evaluate, so callers must use the
    // names before then.
    out->names = m_names.empty() ? nullptr : m_names.data();

    // Decided only after the whole block is read, so the version text and the names are filled in
    // even for a file that does not suit the device.
    if (!matched) return FWF_ErrFirmwareFileNotCompatible;
    if (imageType == 1) return FWF_Success;
    if (imageType == 2) {
        // An older file is still accepted: version 5 on a device with 7 succeeds with a warning,
        // and equal versions give none.
        if (imageVersion < device.mainFirmwareVersion) *warning = FWF_FileOlderThanDeviceFW;
        return FWF_Success;
    }
    return FWF_ErrImageTypeNotSupported;
}
