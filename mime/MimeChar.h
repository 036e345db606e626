// The character classes of mail text: one flag set per ASCII code, none for bytes
// from 128 up.
#pragma once

#include <cstddef>

#include <Strovel/StringA.h>

class CMimeChar {
public:
    enum : unsigned char {
        CONTROL = 0x01,
        SPACE = 0x02,
        ALPHANUMERIC = 0x04,
        PUNCTUATION = 0x10,  // allowed in a token
        SPECIAL = 0x20,      // ends a token (always with PUNCTUATION)
        HEXDIGIT = 0x40,     // digits and A to F (always with ALPHANUMERIC)
    };

    static unsigned char Flags(unsigned char ch) { return ch < 128 ? s_flags[ch] : 0; }
    static bool IsControl(unsigned char ch) { return Flags(ch) & CONTROL; }
    // Space, tab, CR, LF, 11 and 12.
    static bool IsSpace(unsigned char ch) { return Flags(ch) & SPACE; }
    static bool IsAlphanumeric(unsigned char ch) { return Flags(ch) & ALPHANUMERIC; }
    static bool IsSpecial(unsigned char ch) { return Flags(ch) & SPECIAL; }
    // Upper-case hexadecimal only: lower-case a to f are letters, not hexadecimal digits.
    static bool IsHexDigit(unsigned char ch) { return Flags(ch) & HEXDIGIT; }
    static bool IsNonAscii(unsigned char ch) { return ch >= 128; }
    // The value of a digit or upper-case hexadecimal letter; any other letter reads as
    // its case-folded distance from "A" + 10, as the quoted-printable reader takes it.
    static int HexValue(unsigned char ch);

private:
    static const unsigned char s_flags[128];
};

// The text of n bytes of mail data, up to a zero byte among them: mail data may
// hold zeros, which a text cannot.
void AssignText(Strovel::CStringA& text, const char* bytes, size_t n);
