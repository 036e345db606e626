/*
 * Builds signed firmware files in memory. SignedFile turns the fields and the image into bytes,
 * signs those bytes with the private key and frames them behind a parameter block that carries the
 * public key. Steps that depend on the algorithm go through Dispatch, which maps the number to a
 * Crypto++ scheme. Numbers are written low byte first.
 */
#include "FwfSigning.h"

#include <crypto++/filters.h>
#include <crypto++/osrng.h>
#include <crypto++/queue.h>

#include <stdexcept>

#include "FWFSchemes.h"

namespace fwf {

namespace {

void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// No length is written, so the closing zero is what separates one text from the next.
void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

Bytes Saved(const CryptoPP::CryptoMaterial& key) {
    CryptoPP::ByteQueue queue;
    key.Save(queue);
    Bytes bytes(static_cast<std::size_t>(queue.MaxRetrievable()));
    queue.Get(bytes.data(), bytes.size());
    return bytes;
}

template <class F>
void Dispatch(std::uint16_t algorithm, F&& f) {
    // WithScheme hands f a tag whose type is the scheme, and a false answer means that the number
    // has none.
    if (!WithScheme(algorithm, std::forward<F>(f))) {
        throw std::invalid_argument("signature algorithm " + std::to_string(algorithm) +
                                    " is not one of 1 to 6");
    }
}

}  // namespace

KeyPair MakeKeyPair(std::uint16_t algorithm) {
    KeyPair pair;
    pair.algorithm = algorithm;
    Dispatch(algorithm, [&](auto tag) {
        using Scheme = typename decltype(tag)::type;
        CryptoPP::AutoSeededRandomPool rng;
        typename Scheme::Signer signer;
        signer.AccessKey().GenerateRandomWithKeySize(rng, KeyBits<Scheme>());
        // The verifier is built from the signer, so the two saved halves belong together.
        typename Scheme::Verifier verifier(signer);
        pair.privateKey = Saved(signer.GetKey());
        pair.publicKey = Saved(verifier.GetKey());
    });
    return pair;
}

Bytes PublicKeyOf(std::uint16_t algorithm, const Bytes& privateKey) {
    Bytes key;
    Dispatch(algorithm, [&](auto tag) {
        using Scheme = typename decltype(tag)::type;
        // The last argument pumps the whole array at once, so the signer can load the key from it
        // directly.
        CryptoPP::ArraySource source(privateKey.data(), privateKey.size(), true);
        typename Scheme::Signer signer(source);
        typename Scheme::Verifier verifier(signer);
        key = Saved(verifier.GetKey());
    });
    return key;
}

Bytes SignedPart(const CompatibilityFields& fields) {
    Bytes out;
    PutU16(out, fields.version);
    out.push_back(fields.imageType);
    PutU32(out, fields.imageVersion);
    // The count goes ahead of the device types; the names further down get no count of their own.
    PutU16(out, static_cast<std::uint16_t>(fields.deviceTypes.size()));
    for (std::uint32_t type : fields.deviceTypes) PutU32(out, type);
    PutText(out, fields.versionText);
    for (const std::string& name : fields.names) PutText(out, name);
    // The image comes last and without a length, so it runs to the end of the signed part.
    out.insert(out.end(), fields.image.begin(), fields.image.end());
    return out;
}

Bytes ParameterBlock(std::uint16_t version, std::uint16_t algorithm, const Bytes& key) {
    Bytes out;
    PutU16(out, version);
    PutU16(out, algorithm);
    out.insert(out.end(), key.begin(), key.end());
    return out;
}

Bytes Sign(std::uint16_t algorithm, const Bytes& privateKey, const Bytes& message) {
    Bytes signature;
    Dispatch(algorithm, [&](auto tag) {
        using Scheme = typename decltype(tag)::type;
        CryptoPP::AutoSeededRandomPool rng;
        CryptoPP::ArraySource source(privateKey.data(), privateKey.size(), true);
        typename Scheme::Signer signer(source);
        // The buffer is first made large enough for the longest signature and then cut to the
        // length that SignMessage reports.
        signature.resize(signer.MaxSignatureLength());
        signature.resize(signer.SignMessage(rng, message.data(), message.size(), signature.data()));
    });
    return signature;
}

Bytes Frame(const Bytes& parameterBlock, const Bytes& signature, const Bytes& signedPart,
            bool prefix) {
    // The block's length is stored in 16 bits, so 65535 bytes is the most it can state.
    if (parameterBlock.size() > 0xFFFF) throw std::invalid_argument("parameter block too long");
    Bytes out;
    // 12 bytes for the optional prefix, and 10 for the magic (4), the block length (2) and the
    // unused word (4).
    out.reserve(12 + 10 + parameterBlock.size() + signature.size() + signedPart.size());
    if (prefix) {
        const char head[12] = {'C', 'R', 'Y', 'P', 0, 0, 0, 0, 0, 0, 0, 0};
        out.insert(out.end(), head, head + sizeof head);
    }
    PutU32(out, 0xFFAEFFAE);
    PutU16(out, static_cast<std::uint16_t>(parameterBlock.size()));
    out.insert(out.end(), parameterBlock.begin(), parameterBlock.end());
    PutU32(out, 0);
    out.insert(out.end(), signature.begin(), signature.end());
    out.insert(out.end(), signedPart.begin(), signedPart.end());
    return out;
}

Bytes SignedFile(const CompatibilityFields& fields, const KeyPair& keys, bool prefix) {
    // The fields are turned into bytes once, so the bytes that are signed are the very ones that
    // go into the file.
    const Bytes part = SignedPart(fields);
    return Frame(ParameterBlock(1, keys.algorithm, keys.publicKey),
                 Sign(keys.algorithm, keys.privateKey, part), part, prefix);
}

void DamageByte(Bytes& file, std::size_t offset) {
    // An offset equal to the size is already outside. Inside, a byte 0x0F becomes 0xF0, and a
    // second call restores it.
    if (offset >= file.size()) throw std::out_of_range("offset past the end of the file");
    file[offset] = static_cast<std::uint8_t>(~file[offset]);
}

}  // namespace fwf
