/*
 * Turns a parameter block of version, algorithm number and encoded public key into a loaded
 * verifier, then checks signatures with it. Loading builds the verifier first and compares the raw
 * key bytes with the trusted set afterwards, dropping the verifier on a mismatch. Verify works
 * with whatever the last load left and gives false when that is nothing.
 */
#include "FWFSignatureChecker.h"

#include <crypto++/asn.h>
#include <crypto++/filters.h>

#include <algorithm>

#include "FWFSchemes.h"

// Only a reference to the key set is kept, so the set must outlive this object.
CFWFSignatureChecker::CFWFSignatureChecker(const FWF_TrustedKeys& trusted) : m_trusted(trusted) {}

// Defined here because the header only forward-declares PK_Verifier, which unique_ptr must see
// complete to delete.
CFWFSignatureChecker::~CFWFSignatureChecker() = default;

int CFWFSignatureChecker::LoadParameterBlock(const std::uint8_t* bytes, std::uint32_t length,
                                             std::uint32_t* signatureLength) {
    // Cleared before the first check, so a refused block cannot leave the previous file's verifier
    // in use.
    m_verifier.reset();
    m_signatureLength = 0;
    if (length < 2) return FWF_ErrParamBlockInvalid;
    const std::uint16_t version = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    if (version != 1) return FWF_ErrParamVersNotSupported;
    if (length < 4) return FWF_ErrParamBlockInvalid;
    const std::uint16_t algorithm = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    if (algorithm < fwf::kFirstAlgorithm || algorithm > fwf::kLastAlgorithm) {
        return FWF_ErrSigAlgoNotSupported;
    }
    const std::uint8_t* key = bytes + 4;
    const std::size_t keyLength = length - 4;
    try {
        CryptoPP::ArraySource source(key, keyLength, true);
        const int result = CreateVerifier(algorithm, source, signatureLength);
        if (result != FWF_Success) return result;
    } catch (const CryptoPP::BERDecodeErr&) {
        // Decoding throws before m_verifier is assigned, so it is still empty here.
        return FWF_ErrParamBlockInvalid;
    } catch (...) {
        m_verifier.reset();
        return FWF_ErrOther;
    }
    if (!IsTrusted(algorithm, key, keyLength)) {
        m_verifier.reset();
        return FWF_ErrParamBlockInvalid;
    }
    return FWF_Success;
}

int CFWFSignatureChecker::CreateVerifier(std::uint16_t algorithm,
                                         CryptoPP::BufferedTransformation& source,
                                         std::uint32_t* signatureLength) {
    m_verifier.reset();
    const bool known = fwf::WithScheme(algorithm, [&](auto tag) {
        using Scheme = typename decltype(tag)::type;
        m_verifier = std::make_unique<typename Scheme::Verifier>(source);
    });
    if (!known) return FWF_ErrSigAlgoNotSupported;
    m_signatureLength = static_cast<std::uint32_t>(m_verifier->SignatureLength());
    *signatureLength = m_signatureLength;
    return FWF_Success;
}

bool CFWFSignatureChecker::Verify(const std::uint8_t* message, std::size_t length,
                                  const std::uint8_t* signature) const {
    if (!m_verifier) return false;
    try {
        // The caller must supply at least m_signatureLength readable bytes at `signature`; no
        // length is passed in to check.
        return m_verifier->VerifyMessage(message, length, signature, m_signatureLength);
    } catch (...) {
        return false;
    }
}

bool CFWFSignatureChecker::IsTrusted(std::uint16_t algorithm, const std::uint8_t* key,
                                     std::size_t length) const {
    return std::any_of(m_trusted.begin(), m_trusted.end(), [&](const FWF_TrustedKey& trusted) {
        // The size test comes first, so std::equal cannot run past `key`.
        return trusted.algorithm == algorithm && trusted.key.size() == length &&
               std::equal(trusted.key.begin(), trusted.key.end(), key);
    });
}
