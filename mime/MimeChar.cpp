/*
 * Holds the table behind the class tests of mail characters, and turns hexadecimal digits and raw
 * mail bytes into numbers and texts. The table is indexed by the byte's own code, so its rows must
 * stay in ASCII order, and a code from 128 up must not reach it, which Flags sees to.
 */
#include "MimeChar.h"

#include <cstring>
#include <string>

namespace {

constexpr unsigned char C = CMimeChar::CONTROL;
constexpr unsigned char S = CMimeChar::SPACE;
constexpr unsigned char CS = CMimeChar::CONTROL | CMimeChar::SPACE;
constexpr unsigned char A = CMimeChar::ALPHANUMERIC;
constexpr unsigned char X = CMimeChar::ALPHANUMERIC | CMimeChar::HEXDIGIT;
constexpr unsigned char P = CMimeChar::PUNCTUATION;
constexpr unsigned char Q = CMimeChar::PUNCTUATION | CMimeChar::SPECIAL;

}  // namespace

// clang-format off
const unsigned char CMimeChar::s_flags[128] = {
    C, C, C, C, C, C, C, C, C, CS, CS, CS, CS, CS, C, C,   // 0-15
    C, C, C, C, C, C, C, C, C, C, C, C, C, C, C, C,        // 16-31
    S, P, Q, P, P, P, P, P, Q, Q, P, P, Q, P, Q, P,        // space ! " # $ % & ' ( ) * + , - . /
    X, X, X, X, X, X, X, X, X, X, Q, Q, Q, Q, Q, P,        // 0-9 : ; < = > ?
    Q, X, X, X, X, X, X, A, A, A, A, A, A, A, A, A,        // @ A-O
    A, A, A, A, A, A, A, A, A, A, A, Q, Q, Q, P, P,        // P-Z [ \ ] ^ _
    P, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A,        // ` a-o
    A, A, A, A, A, A, A, A, A, A, A, P, P, P, P, C,        // p-z { | } ~ DEL
};
// clang-format on

int CMimeChar::HexValue(unsigned char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    // The mask keeps the result within four bits for any byte: "F" gives 70 - 65 + 10 = 15, while
    // "G" gives 16, which wraps to 0.
    return (ch - 'A' + 10) & 0x0F;
}

void AssignText(Strovel::CStringA& text, const char* bytes, size_t n) {
    const void* zero = n ? std::memchr(bytes, 0, n) : nullptr;
    if (zero) n = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
    // Goes through a zero-terminated copy, since the n bytes need no zero after them.
    text = std::string(bytes, n).c_str();
}
