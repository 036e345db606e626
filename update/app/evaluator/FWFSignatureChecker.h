// Reads a firmware file's parameter block: makes the verifier its algorithm names,
// loads the public key into it and accepts the key only when it is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FWFTypes.h"

namespace CryptoPP {
class PK_Verifier;
class BufferedTransformation;
}  // namespace CryptoPP

class CFWFSignatureChecker {
public:
    explicit CFWFSignatureChecker(const FWF_TrustedKeys& trusted);
    ~CFWFSignatureChecker();
    CFWFSignatureChecker(const CFWFSignatureChecker&) = delete;
    CFWFSignatureChecker& operator=(const CFWFSignatureChecker&) = delete;

    // The block of `length` bytes; `signatureLength` receives the verifier's signature
    // length on success. Never throws.
    int LoadParameterBlock(const std::uint8_t* bytes, std::uint32_t length,
                           std::uint32_t* signatureLength);
    // Makes the verifier of `algorithm` with the key read from `source`.
    int CreateVerifier(std::uint16_t algorithm, CryptoPP::BufferedTransformation& source,
                       std::uint32_t* signatureLength);
    // Whether `signature` (of the loaded verifier's length) signs the message.
    bool Verify(const std::uint8_t* message, std::size_t length,
                const std::uint8_t* signature) const;

private:
    bool IsTrusted(std::uint16_t algorithm, const std::uint8_t* key, std::size_t length) const;

    const FWF_TrustedKeys& m_trusted;
    std::unique_ptr<CryptoPP::PK_Verifier> m_verifier;
    std::uint32_t m_signatureLength = 0;
};
