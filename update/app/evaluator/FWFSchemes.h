// The signature schemes a firmware file may name, by their algorithm number. The
// evaluator verifies with them and the signing tool signs with them, so both sides
// agree on hash, encoding and key format by construction.
#pragma once

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/dsa.h>
#include <crypto++/esign.h>
#include <crypto++/md2.h>
#include <crypto++/md5.h>
#include <crypto++/pkcspad.h>
#include <crypto++/rsa.h>
#include <crypto++/sha.h>

#include <cstdint>
#include <type_traits>

namespace fwf {

using DsaSha1 = CryptoPP::DSA;
using RsaSha1 = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>;
using RsaMd2 = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::Weak::MD2>;
using RsaMd5 = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::Weak::MD5>;
using EsignSha1 = CryptoPP::ESIGN<CryptoPP::SHA1, CryptoPP::P1363_EMSA5>;
using EsignSha256 = CryptoPP::ESIGN<CryptoPP::SHA256, CryptoPP::P1363_EMSA5>;

inline constexpr std::uint16_t kFirstAlgorithm = 1;
inline constexpr std::uint16_t kLastAlgorithm = 6;

template <class Scheme>
struct SchemeTag {
    using type = Scheme;
};

// Calls f(SchemeTag<Scheme>{}) with the scheme of the algorithm and gives true, or
// gives false without calling it for a number outside 1 to 6.
template <class F>
bool WithScheme(std::uint16_t algorithm, F&& f) {
    switch (algorithm) {
        case 1:
            f(SchemeTag<DsaSha1>{});
            return true;
        case 2:
            f(SchemeTag<RsaSha1>{});
            return true;
        case 3:
            f(SchemeTag<RsaMd2>{});
            return true;
        case 4:
            f(SchemeTag<RsaMd5>{});
            return true;
        case 5:
            f(SchemeTag<EsignSha1>{});
            return true;
        case 6:
            f(SchemeTag<EsignSha256>{});
            return true;
        default:
            return false;
    }
}

// Key sizes the signing tool generates: the modulus (or DSA prime) in bits.
template <class Scheme>
constexpr unsigned KeyBits() {
    if constexpr (std::is_same_v<Scheme, EsignSha1> || std::is_same_v<Scheme, EsignSha256>) {
        return 1536;
    } else if constexpr (std::is_same_v<Scheme, DsaSha1>) {
        return 1024;
    } else {
        return 2048;
    }
}

}  // namespace fwf
