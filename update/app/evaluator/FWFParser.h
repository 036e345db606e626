// Walks one firmware file held in memory: framing, signature, compatibility block.
// Every read is checked against the end of the file.
#pragma once

#include <cstdint>
#include <vector>

#include "FWFSignatureChecker.h"
#include "FWFTypes.h"

class CFWFParser {
public:
    explicit CFWFParser(const FWF_TrustedKeys& trusted);

    // Result code; `warning` receives the warning code.
    int Evaluate(const std::uint8_t* file, std::uint32_t length, const FWF_DeviceInfo& device,
                 FWF_Output* out, int* warning);

    // Readers at the cursor; false (cursor unchanged) when the field runs past the end.
    bool ReadU8(std::uint8_t* value);
    bool ReadU16(std::uint16_t* value);
    bool ReadU32(std::uint32_t* value);
    // The zero-terminated text at the cursor; the cursor moves past its zero.
    bool ReadText(const char** text);

private:
    int ParseCompatibilityBlock(const FWF_DeviceInfo& device, FWF_Output* out, int* warning);
    std::uint32_t Remaining() const { return static_cast<std::uint32_t>(m_end - m_cursor); }

    const std::uint8_t* m_cursor = nullptr;
    const std::uint8_t* m_end = nullptr;
    std::vector<const char*> m_names;
    CFWFSignatureChecker m_checker;
};
