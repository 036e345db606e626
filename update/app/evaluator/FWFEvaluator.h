// The firmware-file evaluator: checks a signed firmware file held in memory against
// the connected device, trusting only the public keys it was made with.
#pragma once

#include <cstdint>

#include "FWFParser.h"
#include "FWFTypes.h"

class CFWFEvaluator {
public:
    explicit CFWFEvaluator(FWF_TrustedKeys trusted);
    CFWFEvaluator(const CFWFEvaluator&) = delete;
    CFWFEvaluator& operator=(const CFWFEvaluator&) = delete;

    static const char* GetVersion();

    // codes[0] receives the result code (also returned), codes[1] the warning code.
    // The output points into `file`; never throws.
    int Evaluate(const std::uint8_t* file, std::uint32_t length, const FWF_DeviceInfo* device,
                 FWF_Output* out, int codes[2]);

private:
    FWF_TrustedKeys m_trusted;
    CFWFParser m_parser;
};
