// Code pages: table-driven single- and double-byte pages and a hand-written UTF-8
// codec. The 437 and 932 tables are read once from the C library's converters,
// which carry the same assignments as the Windows pages.
#include <iconv.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "plat/CodePages.h"
#include "win32/errors.h"
#include "machine/Unicode.h"
#include "machine/Root.h"

namespace {

// Marks a character without a code in the encode table. It cannot be mistaken for a pair, since
// lead and trail bytes end at 0xFC.
constexpr uint16_t kUnmapped = 0xFFFF;
// What Windows gives for an undecodable sequence in the Japanese page.
constexpr char16_t kDbcsDefault = 0x30FB;

// The tables of one page. A Make function fills them once, and they are only read afterwards,
// through the const pointers FindPage hands out.
struct CodePage {
    UINT id = 0;
    bool dbcs = false;
    std::array<char16_t, 256> single{};  // decoding of a byte that is not a lead byte
    std::array<bool, 256> lead{};        // lead bytes of double-byte characters
    // Indexed by the whole 16-bit code, so it has 0x10000 entries in a double-byte page and stays
    // empty in the others.
    std::vector<char16_t> pairs;         // (lead << 8 | trail) -> WCHAR, 0 when undefined
    // A value above 0xFF is written as two bytes, lead first; kUnmapped means the page lacks the
    // character.
    std::vector<uint16_t> encode;        // WCHAR -> byte or (lead << 8 | trail)
};

// Inverts the decoding tables of a page that is already complete; later changes to single or pairs
// would not reach encode.
void BuildEncoding(CodePage& page) {
    page.encode.assign(0x10000, kUnmapped);
    // Pairs first, then single bytes, so a character that has both keeps its byte.
    if (page.dbcs) {
        for (size_t code = 0; code < page.pairs.size(); ++code) {
            char16_t w = page.pairs[code];
            // Codes are visited in rising order and a taken entry is left alone, so the lowest
            // pair wins when several decode to one character.
            if (w && page.encode[w] == kUnmapped) page.encode[w] = static_cast<uint16_t>(code);
        }
    }
    // Single bytes overwrite whatever is there, and counting down lets the lowest byte win among
    // those that share a character.
    for (int b = 255; b >= 0; --b) {
        if (!page.lead[b]) page.encode[page.single[b]] = static_cast<uint16_t>(b);
    }
}

// Decodes bytes with the C library; 0 when the converter refuses them.
char16_t IconvDecode(iconv_t cd, const unsigned char* bytes, size_t n) {
    // The input buffer holds two bytes, so n must be 1 or 2.
    char in[2];
    std::memcpy(in, bytes, n);
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = n, ol = sizeof out;
    // Puts the converter back into its initial state, so a sequence refused by an earlier call
    // cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
    if (sizeof out - ol != 2) return 0;  // outside the BMP: not part of these pages
    // The converter was opened for UTF-16LE, so the low byte comes first whatever the host's byte
    // order.
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 (static_cast<unsigned char>(out[1]) << 8));
}

// Encodes one character with the C library, for the pages where several byte
// codes decode to one character and the converter knows which one is canonical.
int IconvEncode(iconv_t cd, char16_t w) {
    // Returns the byte, or lead << 8 | trail, in the form the encode table stores, and -1 when the
    // converter refuses the character or gives some other length.
    char in[2] = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    unsigned char out[4];
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return -1;
    size_t n = sizeof out - ol;
    if (n == 1) return out[0];
    if (n == 2) return (out[0] << 8) | out[1];
    return -1;
}

// Each byte decodes to the code point of the same value, so all 256 bytes survive a round trip and
// U+0100 upwards is unmapped.
std::unique_ptr<CodePage> MakeLatin1() {
    auto page = std::make_unique<CodePage>();
    page->id = 28591;
    for (int b = 0; b < 256; ++b) page->single[b] = static_cast<char16_t>(b);
    BuildEncoding(*page);
    return page;
}

// Page 1252 is Latin-1 except for 0x80 to 0x9F, which k80 replaces: 0x80 becomes U+20AC. The
// positions without a printable character (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control
// code of the same value, so they too survive a round trip. No converter is involved, which is why
// this page can serve as the fallback for others.
std::unique_ptr<CodePage> Make1252() {
    static constexpr char16_t k80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    auto page = std::make_unique<CodePage>();
    page->id = 1252;
    for (int b = 0; b < 256; ++b) page->single[b] = static_cast<char16_t>(b);
    for (int b = 0; b < 32; ++b) page->single[0x80 + b] = k80[b];
    BuildEncoding(*page);
    return page;
}

// Gives null when the C library has no converter for the page; FindPage then reports the page as
// unknown.
std::unique_ptr<CodePage> Make437() {
    auto page = std::make_unique<CodePage>();
    page->id = 437;
    for (int b = 0; b < 128; ++b) page->single[b] = static_cast<char16_t>(b);
    iconv_t cd = iconv_open("UTF-16LE", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    for (int b = 128; b < 256; ++b) {
        unsigned char byte = static_cast<unsigned char>(b);
        char16_t w = IconvDecode(cd, &byte, 1);
        // A byte the converter refuses keeps its own value; a 0 here would make BuildEncoding map
        // U+0000 to that byte.
        page->single[b] = w ? w : static_cast<char16_t>(b);
    }
    iconv_close(cd);
    BuildEncoding(*page);
    return page;
}

std::unique_ptr<CodePage> Make932() {
    auto page = std::make_unique<CodePage>();
    page->id = 932;
    page->dbcs = true;
    // The gap between the two lead ranges, 0xA0 to 0xDF, belongs to single bytes, among them the
    // half-width katakana.
    for (int b = 0x81; b <= 0x9F; ++b) page->lead[b] = true;
    for (int b = 0xE0; b <= 0xFC; ++b) page->lead[b] = true;
    iconv_t dec = iconv_open("UTF-16LE", "CP932");
    iconv_t enc = iconv_open("CP932", "UTF-16LE");
    // Both directions are needed, so one missing converter gives up the page, after closing
    // whichever one did open.
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
        if (dec != reinterpret_cast<iconv_t>(-1)) iconv_close(dec);
        if (enc != reinterpret_cast<iconv_t>(-1)) iconv_close(enc);
        return nullptr;
    }
    for (int b = 0; b < 256; ++b) {
        if (page->lead[b]) continue;
        unsigned char byte = static_cast<unsigned char>(b);
        page->single[b] = b < 0x80 ? static_cast<char16_t>(b) : IconvDecode(dec, &byte, 1);
    }
    // Bytes the Windows page assigns that the C library's converter leaves out.
    page->single[0x80] = 0x0080;
    // These four bytes take private-use characters, so they round-trip. They must be set before
    // encode is filled: the converter's refusal leaves 0 in single, and U+0000 would then encode
    // to the last such byte.
    page->single[0xA0] = 0xF8F0;
    page->single[0xFD] = 0xF8F1;
    page->single[0xFE] = 0xF8F2;
    page->single[0xFF] = 0xF8F3;
    page->pairs.assign(0x10000, 0);
    for (int l = 0x81; l <= 0xFC; ++l) {
        if (!page->lead[l]) continue;
        // Trail bytes run from 0x40 to 0xFC without 0x7F; DecodeTable applies the same range when
        // it resynchronises after a bad pair, so the two must agree.
        for (int t = 0x40; t <= 0xFC; ++t) {
            if (t == 0x7F) continue;
            unsigned char pair[2] = {static_cast<unsigned char>(l), static_cast<unsigned char>(t)};
            page->pairs[(l << 8) | t] = IconvDecode(dec, pair, 2);
        }
    }
    page->encode.assign(0x10000, kUnmapped);
    // Single bytes go in first and the pair loop skips taken entries, so a character that has both
    // forms is encoded as one byte.
    for (int b = 0; b < 256; ++b) {
        if (!page->lead[b]) page->encode[page->single[b]] = static_cast<uint16_t>(b);
    }
    for (size_t code = 0; code < page->pairs.size(); ++code) {
        char16_t w = page->pairs[code];
        if (!w || page->encode[w] != kUnmapped) continue;
        // Several pairs can decode to the same character, and taking the first would not always
        // give the code the converter prefers. The pair's own code serves only when the converter
        // cannot encode the character; being met first, it is the lowest one.
        int canonical = IconvEncode(enc, w);
        page->encode[w] = static_cast<uint16_t>(canonical >= 0 ? canonical : code);
    }
    iconv_close(dec);
    iconv_close(enc);
    return page;
}

// The tables are never destroyed: a library that ends with the program may trace
// its unload through the debugger output after this library's static objects are
// gone.
const CodePage* FindPage(UINT id) {
    // Each table is built at the first request for its page. C++ initialises a local static once
    // even when threads race for it, so readers need no lock. A failed build of 437 or 932 is
    // remembered as null and not tried again.
    switch (id) {
        case 1252: {
            static const CodePage* page = Make1252().release();
            return page;
        }
        case 28591: {
            static const CodePage* page = MakeLatin1().release();
            return page;
        }
        case 437: {
            static const CodePage* page = Make437().release();
            return page;
        }
        case 932: {
            static const CodePage* page = Make932().release();
            return page;
        }
        default:
            return nullptr;
    }
}

// UTF-8 has a codec but no table, so it is known although FindPage returns null for it. Asking
// about a table page builds its table.
bool Known(UINT id) { return id == CP_UTF8 || FindPage(id) != nullptr; }

// Where converted text goes: counted always, stored while it fits.
template <class Ch>
struct Sink {
    // A null dst only counts, which is how sizes are asked for; overflow then stays false whatever
    // cap holds.
    Ch* dst;
    size_t cap;
    size_t count = 0;
    bool overflow = false;
    void Put(Ch c) {
        if (dst) {
            if (count < cap) {
                dst[count] = c;
            } else {
                overflow = true;
            }
        }
        // Counting goes on after the buffer is full, so count is the length of the whole converted
        // text, not of the stored part.
        ++count;
    }
};

// The glyphs the OEM page shows for its control bytes (MB_USEGLYPHCHARS).
constexpr char16_t kOemGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Returns false on an invalid sequence when strict.
bool DecodeTable(const CodePage& page, const unsigned char* s, size_t n, bool strict, bool glyphs,
                 Sink<char16_t>& out) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = s[i];
        if (!page.lead[b]) {
            // Only page 437 has glyphs for control bytes. Zero is left out so that terminators
            // stay terminators, and 0x7F is handled apart because it lies beyond the 32-entry
            // table.
            if (glyphs && page.id == 437 && (b < 0x20 || b == 0x7F) && b != 0) {
                out.Put(b == 0x7F ? 0x2302 : kOemGlyphs[b]);
            } else {
                out.Put(page.single[b]);
            }
            continue;
        }
        if (i + 1 < n) {
            unsigned char t = s[i + 1];
            // Reached only for lead bytes, which only a page with a filled pairs table has; a lead
            // flag in another page would index an empty vector.
            char16_t w = page.pairs[(b << 8) | t];
            if (w) {
                out.Put(w);
                ++i;
                continue;
            }
            // The pair is undefined: strict callers get a failure, others one kDbcsDefault in its
            // place.
            if (strict) return false;
            // A valid trail byte goes with its lead; anything else starts afresh.
            if (t >= 0x40 && t <= 0xFC && t != 0x7F) ++i;
            // With 0x81 0x20 in page 932 the 0x20 is no trail byte, so the output is U+30FB
            // followed by a space; swallowing both bytes would lose the space.
            out.Put(kDbcsDefault);
            continue;
        }
        // A lead byte at the very end of the input has no trail to look up.
        if (strict) return false;
        out.Put(kDbcsDefault);
    }
    return true;
}

// UTF-8 with each maximal ill-formed subpart becoming one U+FFFD.
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, Sink<char16_t>& out) {
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out.Put(b);
            ++i;
            continue;
        }
        size_t need;
        uint32_t c;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation
        // 0xC0 and 0xC1 are not accepted as leads, since they could only start overlong forms of
        // ASCII characters.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, c = b & 0x0F;
            // A smaller second byte would be an overlong form of a character below U+0800; the
            // 0xF0 case below does the same for those below U+10000.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            if (strict) return false;
            out.Put(0xFFFD);
            ++i;
            continue;
        }
        size_t j = 1;
        // On leaving the loop j is the number of bytes that fit together, lead included; it
        // reaches need + 1 only for a complete character.
        for (; j <= need && i + j < n; ++j) {
            unsigned char t = s[i + j];
            unsigned char tlo = j == 1 ? lo : 0x80, thi = j == 1 ? hi : 0xBF;
            if (t < tlo || t > thi) break;
            c = (c << 6) | (t & 0x3F);
        }
        if (j != need + 1) {
            if (strict) return false;
            out.Put(0xFFFD);
            // The byte that broke the sequence is not consumed. E2 82 41 stops with j = 2, gives
            // one U+FFFD for the first two bytes, and 41 is then decoded as 'A'.
            i += j;
            continue;
        }
        i += j;
        if (c >= 0x10000) {
            // Splits the character into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
            // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            c -= 0x10000;
            out.Put(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.Put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.Put(static_cast<char16_t>(c));
        }
    }
    return true;
}

bool EncodeUtf8(const char16_t* s, size_t n, bool strict, Sink<char>& out) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        // A high surrogate joins only with a low one directly behind it, so a pair cut by the end
        // of the input falls through to the lone-surrogate case.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) return false;
            // A lone surrogate has no UTF-8 form; U+FFFD takes its place and costs three bytes, EF
            // BF BD.
            c = 0xFFFD;
        }
        // The value picks the shortest form, one to four bytes. U+20AC falls in the three-byte
        // range and becomes E2 82 AC.
        if (c < 0x80) {
            out.Put(static_cast<char>(c));
        } else if (c < 0x800) {
            out.Put(static_cast<char>(0xC0 | (c >> 6)));
            out.Put(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.Put(static_cast<char>(0xE0 | (c >> 12)));
            out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.Put(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.Put(static_cast<char>(0xF0 | (c >> 18)));
            out.Put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.Put(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Looks each UTF-16 unit up on its own, so a surrogate pair in page 1252 yields two default
// characters. usedDefault is only ever set here, never cleared: the caller initialises it.
void EncodeTable(const CodePage& page, const char16_t* s, size_t n, const char* defaultChar,
                 bool* usedDefault, Sink<char>& out) {
    unsigned char def[2] = {'?', 0};
    size_t defLen = 1;
    if (defaultChar) {
        def[0] = static_cast<unsigned char>(defaultChar[0]);
        // The second byte of the default counts only when the first is a lead byte of this page;
        // otherwise just the first byte is used.
        if (page.lead[def[0]] && defaultChar[1]) {
            def[1] = static_cast<unsigned char>(defaultChar[1]);
            defLen = 2;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        uint16_t code = page.encode[s[i]];
        if (code == kUnmapped) {
            if (usedDefault) *usedDefault = true;
            for (size_t k = 0; k < defLen; ++k) out.Put(static_cast<char>(def[k]));
        } else if (code > 0xFF) {
            out.Put(static_cast<char>(code >> 8));
            out.Put(static_cast<char>(code & 0xFF));
        } else {
            out.Put(static_cast<char>(code));
        }
    }
}

// The 0 serves both kinds of caller: a character count of none for the conversions, and FALSE for
// the BOOL functions.
int Fail(DWORD code) {
    SetLastError(code);
    return 0;
}

}  // namespace

namespace plat {

UINT AnsiCodePage() {
    UINT cp = GetSettingNumber("codepage", 1252);
    // An unknown page falls back to 1252, whose table is built in. UTF-8 is refused too: the ANSI
    // functions walk text in characters of one or two bytes, which UTF-8 does not keep to.
    return cp != CP_UTF8 && Known(cp) ? cp : 1252;
}

UINT OemCodePage() {
    UINT cp = GetSettingNumber("oemcodepage", 437);
    // The fallback 437 can itself lack a table, unlike 1252, so callers must not take the result
    // as usable before checking it.
    return cp != CP_UTF8 && Known(cp) ? cp : 437;
}

// Turns the pseudo pages into real ones. The result is CP_UTF8, a page FindPage has a table for,
// or 0 when the page is not supported, so a nonzero result other than CP_UTF8 can go straight to
// FindPage.
UINT ResolveCodePage(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_THREAD_ACP:
            return AnsiCodePage();
        case CP_OEMCP: {
            UINT oem = OemCodePage();
            return Known(oem) ? oem : 0;  // no OEM table on a system without converters
        }
        default:
            return Known(codePage) ? codePage : 0;
    }
}

bool IsLeadByteOf(UINT codePage, unsigned char byte) {
    const CodePage* page = FindPage(ResolveCodePage(codePage));
    // UTF-8 and unsupported pages have no table and so no lead bytes.
    return page && page->lead[byte];
}

// Converts the whole view, embedded zeros included, and does not fail: malformed input becomes
// replacement characters. The decoder runs twice with the same arguments, first to count and then
// to fill a string of exactly that size, so both passes must stay identical.
std::u16string MultiByteToWide(std::string_view text, UINT codePage) {
    UINT cp = ResolveCodePage(codePage);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    Sink<char16_t> count{nullptr, 0};
    std::u16string out;
    if (cp == CP_UTF8) {
        DecodeUtf8(s, text.size(), false, count);
        out.resize(count.count);
        Sink<char16_t> sink{out.data(), out.size()};
        DecodeUtf8(s, text.size(), false, sink);
        return out;
    }
    // An unsupported page is read as 1252, which keeps the table pointer from being null.
    const CodePage* page = FindPage(cp ? cp : 1252);
    DecodeTable(*page, s, text.size(), false, false, count);
    out.resize(count.count);
    Sink<char16_t> sink{out.data(), out.size()};
    DecodeTable(*page, s, text.size(), false, false, sink);
    return out;
}

// The same two passes as MultiByteToWide. usedDefault reports only characters missing from a table
// page; for UTF-8 it stays false even when a lone surrogate was replaced.
std::string WideToMultiByte(std::u16string_view text, UINT codePage, bool* usedDefault) {
    UINT cp = ResolveCodePage(codePage);
    if (usedDefault) *usedDefault = false;
    Sink<char> count{nullptr, 0};
    std::string out;
    if (cp == CP_UTF8) {
        EncodeUtf8(text.data(), text.size(), false, count);
        out.resize(count.count);
        Sink<char> sink{out.data(), out.size()};
        EncodeUtf8(text.data(), text.size(), false, sink);
        return out;
    }
    const CodePage* page = FindPage(cp ? cp : 1252);
    EncodeTable(*page, text.data(), text.size(), nullptr, nullptr, count);
    out.resize(count.count);
    Sink<char> sink{out.data(), out.size()};
    EncodeTable(*page, text.data(), text.size(), nullptr, usedDefault, sink);
    return out;
}

}  // namespace plat

UINT WINAPI GetACP(void) { return plat::AnsiCodePage(); }

UINT WINAPI GetOEMCP(void) { return plat::OemCodePage(); }

BOOL WINAPI IsValidCodePage(UINT CodePage) {
    // The pseudo pages (CP_ACP and friends) are not code pages of their own.
    return CodePage > CP_THREAD_ACP && Known(CodePage);
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
    UINT cp = plat::ResolveCodePage(CodePage);
    // An unsupported page and a byte that is no lead byte both give FALSE; only the first sets the
    // last error here.
    if (!cp) return Fail(ERROR_INVALID_PARAMETER);
    return plat::IsLeadByteOf(cp, TestChar) ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) {
    return plat::IsLeadByteOf(CP_ACP, TestChar) ? TRUE : FALSE;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    // A length of -1 means zero-terminated text, while 0 is an error. A null output is allowed
    // only with size 0, and converting a buffer onto itself is refused because the output would
    // overwrite input not yet read.
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr) ||
        static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    UINT cp = plat::ResolveCodePage(CodePage);
    if (!cp) return Fail(ERROR_INVALID_PARAMETER);
    if (cp == CP_UTF8) {
        // UTF-8 accepts the strict flag alone.
        if (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    } else {
        constexpr DWORD allowed =
            MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
        // Precomposed and composite contradict each other. Either one alone is accepted but does
        // not change the decoding, which uses just the strict and glyph flags.
        if ((dwFlags & ~allowed) || ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE))) {
            return Fail(ERROR_INVALID_FLAGS);
        }
    }
    // With -1 the terminator is converted and counted as well: "abc" gives 4, whereas an explicit
    // length of 3 gives 3 and leaves the output unterminated.
    size_t n =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const auto* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
    // Size 0 asks for the needed length, so the pointer is dropped even if one was given and the
    // sink only counts.
    Sink<char16_t> out{cchWideChar ? lpWideCharStr : nullptr, static_cast<size_t>(cchWideChar)};
    bool ok = cp == CP_UTF8 ? DecodeUtf8(s, n, strict, out)
                            : DecodeTable(*FindPage(cp), s, n, strict,
                                          (dwFlags & MB_USEGLYPHCHARS) != 0, out);
    // An invalid sequence is reported ahead of a short buffer. In both cases units converted so
    // far may already be in the caller's buffer.
    if (!ok) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (out.overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (out.count > INT_MAX) return Fail(ERROR_INVALID_PARAMETER);
    return static_cast<int>(out.count);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr) ||
        static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    UINT cp = plat::ResolveCodePage(CodePage);
    if (!cp) return Fail(ERROR_INVALID_PARAMETER);
    if (cp == CP_UTF8) {
        // UTF-8 can encode every character, so asking for a default character, or whether one was
        // used, is an error and not ignored.
        if (lpDefaultChar || lpUsedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
        if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    } else {
        constexpr DWORD allowed =
            WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
        if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
        constexpr DWORD composite = WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR;
        // These flags only refine WC_COMPOSITECHECK and are refused without it. No accepted flag
        // changes the table encoding, which knows exact matches only.
        if ((dwFlags & composite) && !(dwFlags & WC_COMPOSITECHECK)) {
            return Fail(ERROR_INVALID_FLAGS);
        }
    }
    // As in the other direction, -1 includes the terminator in both the output and the count.
    size_t n =
        cchWideChar == -1 ? plat::WideLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    Sink<char> out{cbMultiByte ? lpMultiByteStr : nullptr, static_cast<size_t>(cbMultiByte)};
    if (cp == CP_UTF8) {
        if (!EncodeUtf8(lpWideCharStr, n, (dwFlags & WC_ERR_INVALID_CHARS) != 0, out)) {
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        }
    } else {
        bool used = false;
        EncodeTable(*FindPage(cp), lpWideCharStr, n, lpDefaultChar, &used, out);
        // Written before the overflow check, so the caller learns about default characters even
        // when the buffer is too short or only the size was asked for.
        if (lpUsedDefaultChar) *lpUsedDefaultChar = used ? TRUE : FALSE;
    }
    if (out.overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (out.count > INT_MAX) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(out.count);
}
