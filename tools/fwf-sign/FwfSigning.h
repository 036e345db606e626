// Makes signed firmware files: key pairs for each signature algorithm, the signed
// part from an image and its compatibility fields, and the framed file. The signing
// tool and the tests of the evaluator both build their files here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fwf {

using Bytes = std::vector<std::uint8_t>;

// Both halves BER-encoded: the private key as the scheme's signer loads it, the
// public key as its verifier does (the bytes a parameter block carries).
struct KeyPair {
    std::uint16_t algorithm = 0;
    Bytes privateKey;
    Bytes publicKey;
};

struct CompatibilityFields {
    std::uint16_t version = 1;
    std::uint8_t imageType = 2;
    std::uint32_t imageVersion = 0;
    std::vector<std::uint32_t> deviceTypes;
    std::string versionText;
    std::vector<std::string> names;  // one per device type in a well-formed file
    Bytes image;
};

// Throws std::invalid_argument for an algorithm outside 1 to 6.
KeyPair MakeKeyPair(std::uint16_t algorithm);
// The public half of a private key of the algorithm.
Bytes PublicKeyOf(std::uint16_t algorithm, const Bytes& privateKey);

Bytes SignedPart(const CompatibilityFields& fields);
Bytes ParameterBlock(std::uint16_t version, std::uint16_t algorithm, const Bytes& key);
Bytes Sign(std::uint16_t algorithm, const Bytes& privateKey, const Bytes& message);
// Magic, block, the unused word, signature and signed part; with `prefix`, "CRYP" and
// eight more bytes in front.
Bytes Frame(const Bytes& parameterBlock, const Bytes& signature, const Bytes& signedPart,
            bool prefix);

// A well-formed file signed with the pair, its public key in the parameter block.
Bytes SignedFile(const CompatibilityFields& fields, const KeyPair& keys, bool prefix = false);

// Inverts every bit of the byte at `offset` (which must lie inside the file).
void DamageByte(Bytes& file, std::size_t offset);

}  // namespace fwf
