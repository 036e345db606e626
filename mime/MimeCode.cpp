/*
 * Turns content bytes into their transfer-coded form and back, as a plain copy, as
 * quoted-printable or as base64. SetInput comes first; a caller then sizes a buffer by the length
 * for its direction and passes it to the matching call. For quoted-printable and base64 that
 * length is an estimate, so the count answered by the call is the one to use. A buffer that fills
 * early is no error: the call stops and answers what it has written.
 */
#include "MimeCode.h"

#include <algorithm>
#include <cstring>

#include "MimeChar.h"

namespace {

const char kHex[] = "0123456789ABCDEF";
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lengths are ints like the buffers they size; a huge input must not wrap them.
int Clamp(long long n) { return static_cast<int>(std::min<long long>(n, 0x7FFFFFFF)); }

// The longest quoted-printable line before its soft break's "=".
constexpr int kMaxQpLine = 75;

struct Base64Table {
    signed char value[256];
    Base64Table() {
        std::memset(value, -1, sizeof value);
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kBase64[i])] = static_cast<signed char>(i);
    }
};

// Built on the first call and shared by all decoders afterwards; nothing changes it once built.
const Base64Table& TheBase64Table() {
    static const Base64Table table;
    return table;
}

}  // namespace

// Keeps the pointer and not a copy, so the input must outlive the coding calls. A null input or a
// negative length counts as empty, and the loops of the codings then never touch the pointer.
void CMimeCodeBase::SetInput(const BYTE* input, int length, bool encoding) {
    m_pInput = input;
    m_nInputSize = input && length > 0 ? length : 0;
    m_bEncoding = encoding;
}

int CMimeCodeBase::GetEncodeLength() const { return m_nInputSize; }

int CMimeCodeBase::GetDecodeLength() const { return m_nInputSize; }

int CMimeCodeBase::Encode(BYTE* output, int size) const {
    int n = std::clamp(size, 0, m_nInputSize);
    if (n) std::memcpy(output, m_pInput, n);
    return n;
}

int CMimeCodeBase::Decode(BYTE* output, int size) const {
    // The qualified call bypasses virtual dispatch, so this stays a plain copy even in a class
    // that overrides Encode.
    return CMimeCodeBase::Encode(output, size);
}

int CMimeCodeQP::GetEncodeLength() const {
    long long length = m_nInputSize;
    for (int i = 0; i < m_nInputSize; ++i)
        if (!CMimeChar::IsAlphanumeric(m_pInput[i])) length += 2;
    // Allows six bytes for every 74, twice what a soft break takes, because breaking at a space
    // leaves shorter lines. 100 letters give 100 + 1 * 6 = 106, of which Encode uses 103.
    length += length / 74 * 6;
    return Clamp(length);
}

int CMimeCodeQP::GetDecodeLength() const { return m_nInputSize; }

int CMimeCodeQP::Encode(BYTE* output, int size) const {
    const BYTE* in = m_pInput;
    const int count = m_nInputSize;
    int n = 0;
    int line = 0;
    int breakAt = -1;  // output index just after the last space of the line, or none
    for (int i = 0; i < count; ++i) {
        const BYTE ch = in[i];
        const bool last = i + 1 == count;
        bool encode = false;
        bool space = false;
        if (ch == ' ' || ch == '\t') {
            // Mail transport may strip blanks at the end of a line, so a blank there is written as
            // "=20" or "=09".
            encode = last || (!m_bHeaderMode && in[i + 1] == '\r');
            space = true;
        } else if (!m_bHeaderMode && (ch == '\r' || ch == '\n')) {
            if (n >= size) break;
            output[n++] = ch;
            line = 0;
            breakAt = -1;
            continue;
        } else if (!m_bHeaderMode && ch == '.' && i >= 2 && in[i - 2] == '\r' &&
                   in[i - 1] == '\n' && i + 2 < count && in[i + 1] == '\r' && in[i + 2] == '\n') {
            // A line of a lone full stop would end the mail in the SMTP exchange.
            encode = true;
        } else {
            encode = ch < '!' || ch > '~' || ch == '=';
        }
        const int item = encode ? 3 : 1;
        // One pass may not be enough: when the last space is the second character of a full line,
        // 73 characters move to the new line, and an escape of three would make 76. The second
        // pass then breaks at the end of the output.
        while (line + item > kMaxQpLine) {
            if (n + 3 > size) return n;
            if (breakAt >= 0) {
                // Moves the text after the last space up by three to make room for the soft break;
                // the ranges overlap, hence memmove.
                std::memmove(output + breakAt + 3, output + breakAt, n - breakAt);
                std::memcpy(output + breakAt, "=\r\n", 3);
                n += 3;
                line = n - (breakAt + 3);
                breakAt = -1;
            } else {
                std::memcpy(output + n, "=\r\n", 3);
                n += 3;
                line = 0;
            }
        }
        // Checked for the whole item, so a full buffer never ends in half an escape.
        if (n + item > size) break;
        if (encode) {
            output[n++] = '=';
            output[n++] = kHex[ch >> 4];
            output[n++] = kHex[ch & 0x0F];
        } else {
            output[n++] = ch;
        }
        line += item;
        // A blank that opens a line is no break point, as breaking there would leave a line of
        // that blank alone.
        if (space && line > item) breakAt = n;
    }
    return n;
}

int CMimeCodeQP::Decode(BYTE* output, int size) const {
    const BYTE* in = m_pInput;
    const int count = m_nInputSize;
    int n = 0;
    int i = 0;
    while (i < count && n < size) {
        const BYTE ch = in[i];
        if (ch != '=') {
            output[n++] = ch;
            ++i;
            continue;
        }
        // An "=" without two bytes after it ends the decoding and is dropped.
        if (count - i < 3) break;
        const BYTE first = in[i + 1];
        const BYTE second = in[i + 2];
        if (CMimeChar::IsHexDigit(first)) {
            // "=3D" gives 3 << 4 | 13 = 61, the "=" itself.
            output[n++] =
                static_cast<BYTE>(CMimeChar::HexValue(first) << 4 | CMimeChar::HexValue(second));
            i += 3;
        } else if (first == '\r' && second == '\n') {
            i += 3;
        } else {
            output[n++] = first;
            i += 2;
        }
    }
    return n;
}

int CMimeCodeBase64::GetEncodeLength() const {
    long long length = (static_cast<long long>(m_nInputSize) + 2) / 3 * 4;
    // Two bytes for each full line and two for a last short one: 58 bytes make 80 characters, so
    // 80 + 2 + 2 = 84.
    if (m_bLineBreaks) length += length / 76 * 2 + 2;
    return Clamp(length);
}

int CMimeCodeBase64::GetDecodeLength() const {
    return Clamp(static_cast<long long>(m_nInputSize) * 3 / 4 + 2);
}

int CMimeCodeBase64::Encode(BYTE* output, int size) const {
    const BYTE* in = m_pInput;
    const int count = m_nInputSize;
    int n = 0;
    int line = 0;
    for (int i = 0; i < count; i += 3) {
        const int left = std::min(3, count - i);
        const unsigned group = unsigned(in[i]) << 16 | (left > 1 ? unsigned(in[i + 1]) << 8 : 0) |
                               (left > 2 ? unsigned(in[i + 2]) : 0);
        // Missing input bytes count as zero bits and their characters become "=": "Ma" is
        // 0x4D6100, which splits into 19, 22 and 4 and gives "TWE=".
        const BYTE chars[4] = {BYTE(kBase64[group >> 18]), BYTE(kBase64[(group >> 12) & 63]),
                               BYTE(left > 1 ? kBase64[(group >> 6) & 63] : '='),
                               BYTE(left > 2 ? kBase64[group & 63] : '=')};
        if (n + 4 > size) return n;
        std::memcpy(output + n, chars, 4);
        n += 4;
        line += 4;
        if (m_bLineBreaks && line >= 76) {
            if (n + 2 > size) return n;
            output[n++] = '\r';
            output[n++] = '\n';
            line = 0;
        }
    }
    if (m_bLineBreaks && line > 0 && n + 2 <= size) {
        output[n++] = '\r';
        output[n++] = '\n';
    }
    return n;
}

int CMimeCodeBase64::Decode(BYTE* output, int size) const {
    const signed char* table = TheBase64Table().value;
    unsigned bits = 0;
    int held = 0;
    int n = 0;
    for (int i = 0; i < m_nInputSize && n < size; ++i) {
        const BYTE ch = m_pInput[i];
        if (ch == '\r' || ch == '\n') continue;
        const int value = table[ch];
        // The padding "=" is not in the table either, so it ends the decoding like any foreign
        // byte; leftover bits are dropped.
        if (value < 0) break;
        bits = (bits << 6 | unsigned(value)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            // The cast drops the bits already written: after "TW" twelve bits are held, 1238 >> 4
            // = 77 gives "M", and four stay for the next byte.
            output[n++] = static_cast<BYTE>(bits >> held);
        }
    }
    return n;
}
