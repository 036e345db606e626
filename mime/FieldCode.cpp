/*
 * Turns header values into the raw bytes of their charset and back. Decode walks the value, hands
 * the text of B and Q encoded words to the base64 and quoted-printable coders and copies the plain
 * text around them. Encode and GetEncodeLength run the same EncodeWords pass, one with a CWriter
 * that writes and one with a CWriter that counts. SetInput has to come first. The charset links
 * both directions: Decode takes it from the value, and encoding uses it, or the environment's
 * default when it is empty.
 */
#include "FieldCode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "MimeChar.h"
#include "MimeCode.h"
#include "MimeEnvironment.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

// The longest content of one encoded word, less its charset's name.
constexpr int kMaxEncodedWord = 68;

// The search stops one byte before end, so p[1] can be read whenever first is found; a first
// character in the last byte is no match.
const char* FindPair(const char* from, const char* end, char first, char second) {
    for (const char* p = from; p + 1 < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, first, end - p - 1));
        if (!p) return nullptr;
        if (p[1] == second) return p;
    }
    return nullptr;
}

bool AllSpace(const char* from, const char* end) {
    for (const char* p = from; p < end; ++p)
        if (!CMimeChar::IsSpace(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Leaves out '=' (61), '?' (63) and '_' (95), which have a meaning inside a Q word, and the space;
// EncodeWords writes them as =3D, =3F, =5F and =20.
bool QLiteral(unsigned char ch) {
    return (ch >= 33 && ch <= 60) || ch == 62 || (ch >= 64 && ch <= 94) || (ch >= 96 && ch <= 126);
}

}  // namespace

// Writes into a bounded buffer, or only counts when it has none: one path gives
// both the encoding and its exact length.
class CFieldCodeBase::CWriter {
public:
    // A null output forces the size to 0 and Put then counts without limit. With a buffer, bytes
    // past its size are dropped and the count stops at the size.
    CWriter(BYTE* output, int size) : m_pOutput(output), m_nSize(output ? size : 0) {}

    void Put(char ch) {
        if (!m_pOutput) {
            ++m_nCount;
        } else if (m_nCount < m_nSize) {
            m_pOutput[m_nCount++] = static_cast<BYTE>(ch);
        }
    }
    void Put(const char* text, int n) {
        for (int i = 0; i < n; ++i) Put(text[i]);
    }
    void Put(const char* text) { Put(text, static_cast<int>(std::strlen(text))); }
    int Count() const { return m_nCount; }

private:
    BYTE* m_pOutput;
    int m_nSize;
    int m_nCount = 0;
};

// Keeps the pointer without copying, so the input must stay alive until the last coding call. A
// null input or a negative length counts as empty.
void CFieldCodeBase::SetInput(const char* input, int length, bool encoding) {
    m_pInput = input;
    m_nInputSize = input && length > 0 ? length : 0;
    m_bEncoding = encoding;
}

bool CFieldCodeBase::IsDelimiter(char) const { return false; }

unsigned char CFieldCodeBase::GetInitialQuote() const { return 0; }

// An upper bound for Decode: plain text is copied byte for byte, and B or Q text shrinks.
int CFieldCodeBase::GetDecodeLength() const { return m_nInputSize; }

int CFieldCodeBase::Decode(BYTE* output, int size) {
    m_charset.Empty();
    bool kept = false;
    const char* in = m_pInput;
    const char* end = in + m_nInputSize;
    const char* p = in;
    int n = 0;
    while (p < end && n < size) {
        if (p + 1 < end && p[0] == '=' && p[1] == '?') {
            const char* mark = static_cast<const char*>(std::memchr(p + 2, '?', end - p - 2));
            // Taken before the rest of the word is checked, so a word with an unknown coding
            // letter still names the charset. Later words do not change it.
            if (mark && !kept) {
                AssignText(m_charset, p + 2, static_cast<size_t>(mark - p - 2));
                kept = true;
            }
            // In "=?utf-8?Q?a?=" mark is the '?' after utf-8, mark[1] is the coding letter and the
            // text starts at mark + 3, which must still lie inside the value.
            const bool formed = mark && mark + 3 < end && mark[2] == '?';
            const char code =
                formed ? static_cast<char>(std::tolower(static_cast<unsigned char>(mark[1]))) : 0;
            if (code == 'b' || code == 'q') {
                const char* text = mark + 3;
                const char* close = FindPair(text, end, '?', '=');
                // A word without its closing "?=" is decoded up to the end of the value.
                const char* textEnd = close ? close : end;
                std::unique_ptr<CMimeCodeBase> coding;
                if (code == 'b')
                    coding = std::make_unique<CMimeCodeBase64>(false);
                else
                    coding = std::make_unique<CMimeCodeQP>(true);
                coding->SetInput(reinterpret_cast<const BYTE*>(text),
                                 static_cast<int>(textEnd - text), false);
                n += coding->Decode(output + n, size - n);
                p = close ? close + 2 : end;
                continue;
            }
        }
        // Plain text up to the next encoded word; a malformed "=?" is plain text too.
        const char* from = (p + 1 < end && p[0] == '=' && p[1] == '?') ? p + 2 : p + 1;
        // The search starts past p, so the run is at least one byte long and the loop moves on
        // even from a malformed "=?".
        const char* next = from < end ? FindPair(from, end, '=', '?') : nullptr;
        const char* runEnd = next ? next : end;
        // White space between two encoded words is not part of the text.
        if (!(p != in && next && AllSpace(p, runEnd))) {
            const int take = std::min<long long>(runEnd - p, size - n);
            std::memcpy(output + n, p, take);
            n += take;
        }
        p = runEnd;
    }
    return n;
}

int CFieldCodeBase::GetEncodeLength() const {
    CWriter counter(nullptr, 0);
    if (m_charset.IsEmpty() && !*CMimeEnvironment::GetDefaultCharset()) return m_nInputSize;
    EncodeWords(counter, m_charset.IsEmpty() ? CMimeEnvironment::GetDefaultCharset()
                                             : static_cast<const char*>(m_charset));
    return counter.Count();
}

int CFieldCodeBase::Encode(BYTE* output, int size) const {
    if (size <= 0) return 0;
    // Without a charset there is no name to put into an encoded word, so the bytes pass unchanged.
    // GetEncodeLength makes the same choice, and the two must stay in step.
    if (m_charset.IsEmpty() && !*CMimeEnvironment::GetDefaultCharset()) {
        const int n = std::min(size, m_nInputSize);
        if (n) std::memcpy(output, m_pInput, n);
        return n;
    }
    CWriter writer(output, size);
    EncodeWords(writer, m_charset.IsEmpty() ? CMimeEnvironment::GetDefaultCharset()
                                            : static_cast<const char*>(m_charset));
    return writer.Count();
}

void CFieldCodeBase::EncodeWords(CWriter& out, const char* charset) const {
    const int charsetLength = static_cast<int>(std::strlen(charset));
    // A long charset name leaves room for one group per word at least.
    const int room = std::max(kMaxEncodedWord - charsetLength, 4);
    const char* in = m_pInput;
    const int count = m_nInputSize;
    int i = 0;
    while (i < count) {
        const int start = i;
        // Holds the character that closes the current word: 0 while it is a plain word, 255 when
        // nothing closes it. The closing character belongs to the word, so "(a b)" stays one word
        // despite its space.
        unsigned char quote = GetInitialQuote();
        int high = 0;
        bool ended = false;  // by a space or special character, which is not part of it
        while (i < count) {
            const unsigned char ch = static_cast<unsigned char>(in[i]);
            if (quote == 0) {
                if (ch == '"' || ch == '(' || ch == '<') {
                    if (i > start) break;  // a quoted word of its own
                    quote = ch == '"' ? '"' : ch == '(' ? ')' : '>';
                } else if (ch == ' ' || CMimeChar::IsSpecial(ch)) {
                    ended = true;
                    break;
                }
            } else if (quote != 255 && ch == quote && i > start) {
                ++i;
                break;
            }
            if (CMimeChar::IsNonAscii(ch)) ++high;
            ++i;
        }
        const int length = i - start;
        const BYTE* word = reinterpret_cast<const BYTE*>(in + start);
        // B is chosen when it comes out shorter than Q, estimated at three characters for a high
        // byte and one for any other, and more than a fifth of the bytes are high. For 6 bytes
        // with 3 high, 8 < 12 and 6 < 15 give B; for 50 with 10 high, 68 < 70 holds but 50 < 50
        // does not, so Q is used.
        if (high == 0) {
            out.Put(in + start, length);
        } else if (4 * ((length + 2) / 3) < length + 2 * high && length < 5 * high) {
            // A multiple of 3, so that only the last piece can need padding. For "utf-8" room is
            // 63, which gives pieces of 45 bytes and 60 characters. Room is at most 68, so a piece
            // fits the buffer.
            const int chunk = room / 4 * 3;
            for (int at = 0; at < length; at += chunk) {
                if (at) out.Put(' ');
                out.Put("=?");
                out.Put(charset);
                out.Put("?B?");
                CMimeCodeBase64 coding(false);
                coding.SetInput(word + at, std::min(chunk, length - at), true);
                BYTE buffer[kMaxEncodedWord + 4];
                const int n = coding.Encode(buffer, sizeof buffer);
                out.Put(reinterpret_cast<const char*>(buffer), n);
                out.Put("?=");
            }
        } else {
            out.Put("=?");
            out.Put(charset);
            out.Put("?Q?");
            int used = 0;
            for (int k = 0; k < length; ++k) {
                const unsigned char ch = word[k];
                const int item = QLiteral(ch) ? 1 : 3;
                // Checked before writing, so that an =XX group is not split between two words.
                // With room 63, 21 groups fit and the next one opens a new word; Decode drops the
                // space between the two.
                if (used + item > room) {
                    out.Put("?= =?");
                    out.Put(charset);
                    out.Put("?Q?");
                    used = 0;
                }
                if (item == 1) {
                    out.Put(static_cast<char>(ch));
                } else {
                    out.Put('=');
                    out.Put(kHex[ch >> 4]);
                    out.Put(kHex[ch & 0x0F]);
                }
                used += item;
            }
            out.Put("?=");
        }
        // The character that ended the word (none after a closing quote or at the end).
        if (ended) {
            const char end = in[i++];
            out.Put(end);
            // Only a character that ended a word gets here, so a comma inside quotes does not fold
            // the line. The white space after the delimiter is replaced by the line break and tab,
            // not added to them.
            if (IsDelimiter(end)) {
                out.Put("\r\n\t");
                while (i < count && CMimeChar::IsSpace(static_cast<unsigned char>(in[i]))) ++i;
            }
        }
    }
}
