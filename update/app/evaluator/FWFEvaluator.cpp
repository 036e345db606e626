/*
 * Wraps the parser so that callers get result codes and no exceptions: a missing device is
 * replaced by an empty one, and an exception becomes an error code with the output cleared.
 */
#include "FWFEvaluator.h"

#include <utility>

CFWFEvaluator::CFWFEvaluator(FWF_TrustedKeys trusted)
    : m_trusted(std::move(trusted)), m_parser(m_trusted) {}

const char* CFWFEvaluator::GetVersion() { return "1.0.0"; }

int CFWFEvaluator::Evaluate(const std::uint8_t* file, std::uint32_t length,
                            const FWF_DeviceInfo* device, FWF_Output* out, int codes[2]) {
    const FWF_DeviceInfo none{};
    int warning = FWF_NoWarning;
    // Remains the result when the parser throws, because the assignment below is then not
    // completed.
    int result = FWF_ErrOther;
    try {
        result = m_parser.Evaluate(file, length, device ? *device : none, out, &warning);
    } catch (...) {
        *out = FWF_Output{};
        warning = FWF_NoWarning;
    }
    codes[0] = result;
    codes[1] = warning;
    return result;
}
