// printf-style formatting with the Windows rules: one engine on the character
// type, behind the C run-time's bounded and unbounded forms and wsprintf.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/CodePages.h"
#include "plat/Format.h"

namespace {

// A va_list that can be handed down by reference on every ABI.
struct Args {
    // Each helper advances this one list, so every conversion starts at the argument after the
    // last one taken. Where va_list is an array type, a plain va_list parameter decays to a
    // pointer, and wrapping it in a struct gives one reference type everywhere.
    va_list ap;
};

// Where formatted text goes: a bounded buffer (or none, to count) or a string.
// Everything is counted; nothing is stored past the bound.
template <class Ch>
class Output {
public:
    // A null buffer forces the bound to zero whatever cap says, so counting mode never reaches a
    // store.
    Output(Ch* buffer, size_t cap) : buffer_(buffer), cap_(buffer ? cap : 0) {}
    explicit Output(std::basic_string<Ch>* text) : text_(text) {}

    void Put(Ch c) { Fill(c, 1); }
    // Stores only the part that fits but adds the full n to the count, so Count() gives the length
    // the whole text needs. With a cap of 4 and 3 characters already counted, putting "abc" stores
    // "a" and leaves the count at 6.
    void Put(const Ch* s, size_t n) {
        size_t room = Room();
        size_t k = n < room ? n : room;
        if (text_) {
            text_->append(s, k);
        } else if (k) {
            std::memcpy(buffer_ + count_, s, k * sizeof(Ch));
        }
        count_ += n;
    }
    void Fill(Ch c, size_t n) {
        size_t room = Room();
        size_t k = n < room ? n : room;
        if (text_) {
            text_->append(k, c);
        } else {
            for (size_t i = 0; i < k; ++i) buffer_[count_ + i] = c;
        }
        count_ += n;
    }
    size_t Count() const { return count_; }

private:
    // Once the count passes the bound this returns 0 for good, because count_ never goes down. The
    // comparison comes first, as cap - count_ would wrap around.
    size_t Room() const {
        // A string stops growing where the result could no longer be reported.
        size_t cap = text_ ? static_cast<size_t>(INT_MAX) : cap_;
        return count_ < cap ? cap - count_ : 0;
    }

    // Either buffer_ with cap_ or text_ is in use; text_ being null selects the buffer form.
    Ch* buffer_ = nullptr;
    size_t cap_ = 0;
    std::basic_string<Ch>* text_ = nullptr;
    size_t count_ = 0;
};

// The size prefix as written, with a meaning that depends on the conversion. kL and kWide select
// wide text for strings and characters, while an integer with kL is read as a plain int, since
// long has 32 bits on Windows.
enum class Size { kNone, kHH, kH, kL, kLL, k32, k64, kPtr, kLongDouble, kWide };

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    size_t width = 0;
    // -1 means that no precision was given, which differs from 0: the value 0 prints as "0" with
    // %d but as nothing with %.0d.
    long precision = -1;
    Size size = Size::kNone;
};

// The old run-time's limit on floating-point precision.
constexpr long kMaxFloatPrecision = 512;
constexpr size_t kMaxNumber = 100000000;  // width and precision stop growing here

// Tests the bound before reading, so text with a precision needs no terminator as long as it holds
// that many characters.
template <class Ch>
size_t Length(const Ch* s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

// Writes body with the sign / prefix, precision zeros and padding of a number.
template <class Ch>
void EmitNumber(Output<Ch>& out, const Spec& spec, const char* prefix, size_t zeros,
                const char* digits, size_t ndigits, bool zeroPad) {
    // The order of output is spaces, prefix, padding zeros, precision zeros, digits, trailing
    // spaces. For %+08d with 42 the prefix is "+", the body is 3 long and the padding 5, giving
    // "+0000042". Left alignment wins over zero padding, since zeros on the right would change the
    // number.
    size_t plen = std::strlen(prefix);
    size_t body = plen + zeros + ndigits;
    size_t pad = spec.width > body ? spec.width - body : 0;
    if (!spec.left && !zeroPad) out.Fill(Ch(' '), pad);
    for (size_t i = 0; i < plen; ++i) out.Put(static_cast<Ch>(prefix[i]));
    if (!spec.left && zeroPad) out.Fill(Ch('0'), pad);
    out.Fill(Ch('0'), zeros);
    for (size_t i = 0; i < ndigits; ++i) out.Put(static_cast<Ch>(digits[i]));
    if (spec.left) out.Fill(Ch(' '), pad);
}

// Pads text to the width, counted in output characters. The 0 flag pads text with zeros too, but
// only on the left side; left-aligned text gets spaces.
template <class Ch>
void EmitText(Output<Ch>& out, const Spec& spec, const Ch* s, size_t n) {
    size_t pad = spec.width > n ? spec.width - n : 0;
    if (!spec.left) out.Fill(spec.zero ? Ch('0') : Ch(' '), pad);
    out.Put(s, n);
    if (spec.left) out.Fill(Ch(' '), pad);
}

// Reads one integer of the size given by the prefix, splits it into sign and magnitude, and builds
// the digits without any padding. EmitNumber then adds the prefix, zeros and width.
template <class Ch>
void FormatInteger(Output<Ch>& out, const Spec& spec, char conv, Args& args) {
    bool isSigned = conv == 'd' || conv == 'i';
    unsigned long long magnitude;
    bool negative = false;
    if (isSigned) {
        long long v;
        switch (spec.size) {
            case Size::kHH:
                // Arguments narrower than int arrive promoted to int, so they are read as int and
                // then cut down: %hhd with 300 prints 44.
                v = static_cast<signed char>(va_arg(args.ap, int));
                break;
            case Size::kH:
                v = static_cast<short>(va_arg(args.ap, int));
                break;
            case Size::kLL:
            case Size::k64:
                v = va_arg(args.ap, long long);
                break;
            case Size::kPtr:
                v = va_arg(args.ap, intptr_t);
                break;
            default:
                v = va_arg(args.ap, int);
                break;
        }
        negative = v < 0;
        // Subtracting in unsigned arithmetic also works for the lowest long long, whose positive
        // counterpart does not fit the signed type.
        magnitude = negative ? 0ull - static_cast<unsigned long long>(v)
                             : static_cast<unsigned long long>(v);
    } else {
        switch (spec.size) {
            case Size::kHH:
                magnitude = static_cast<unsigned char>(va_arg(args.ap, unsigned));
                break;
            case Size::kH:
                magnitude = static_cast<unsigned short>(va_arg(args.ap, unsigned));
                break;
            case Size::kLL:
            case Size::k64:
                magnitude = va_arg(args.ap, unsigned long long);
                break;
            case Size::kPtr:
                magnitude = va_arg(args.ap, uintptr_t);
                break;
            default:
                magnitude = va_arg(args.ap, unsigned);
                break;
        }
    }
    unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* alphabet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // The longest case is a 64-bit value in octal, with 22 digits.
    char digits[32];
    size_t n = 0;
    // Digits come out lowest first and are reversed below. Zero gives no digits at all; the
    // default precision of 1 supplies its "0".
    for (unsigned long long v = magnitude; v; v /= base) digits[n++] = alphabet[v % base];
    for (size_t i = 0; i < n / 2; ++i) std::swap(digits[i], digits[n - 1 - i]);
    // Precision is the minimum number of digits: %.5d with -42 has 2 digits and gets 3 zeros,
    // giving "-00042".
    size_t precision = spec.precision < 0 ? 1 : static_cast<size_t>(spec.precision);
    size_t zeros = precision > n ? precision - n : 0;
    // The # flag promises a leading zero in octal, so 8 prints as "010". When the precision has
    // already added zeros, no more are needed.
    if (base == 8 && spec.alt && zeros == 0) zeros = 1;
    const char* prefix = "";
    if (isSigned) {
        prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    } else if (base == 16 && spec.alt && magnitude) {
        prefix = conv == 'X' ? "0X" : "0x";
    }
    // A given precision turns the 0 flag off, so %08.3d with 5 is padded with spaces to "
    // 005".
    EmitNumber(out, spec, prefix, zeros, digits, n, spec.zero && spec.precision < 0);
}

// Prints every hexadecimal digit of the pointer in upper case with no 0x, so the length is fixed
// by the pointer size: 0x1A2B gives "0000000000001A2B" with 64-bit pointers. The digits are filled
// from the right, lowest four bits first, and only the width and the - flag affect the result.
template <class Ch>
void FormatPointer(Output<Ch>& out, const Spec& spec, Args& args) {
    uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(args.ap, void*));
    char digits[2 * sizeof(uintptr_t)];
    for (size_t i = 0; i < sizeof digits; ++i) {
        digits[sizeof digits - 1 - i] = "0123456789ABCDEF"[(v >> (4 * i)) & 0xF];
    }
    EmitNumber(out, spec, "", 0, digits, sizeof digits, false);
}

// The C library's digits for one floating-point conversion (flags + precision).
template <class T>
int FloatDigits(char* buffer, size_t size, const char* f, long precision, T v) {
    // The precision argument may be passed only when the format holds ".*", so this test must
    // match the one that builds the format in FloatText. The result is the full length needed,
    // even when the buffer is too small.
    return precision >= 0 ? std::snprintf(buffer, size, f, static_cast<int>(precision), v)
                          : std::snprintf(buffer, size, f, v);
}

// Builds a small format for the C library, for example "%+.*f", and returns its text. Width, - and
// 0 are left out because EmitNumber applies them. A precision above the limit is cut to it and not
// made up with zeros, so %.600f prints 512 decimals.
template <class T>
std::string FloatText(const Spec& spec, char conv, T v) {
    long precision = spec.precision > kMaxFloatPrecision ? kMaxFloatPrecision : spec.precision;
    // Windows writes every hexadecimal digit of the mantissa unless told otherwise.
    if (precision < 0 && (conv == 'a' || conv == 'A')) precision = 13;
    char f[16];
    size_t k = 0;
    f[k++] = '%';
    if (spec.plus) f[k++] = '+';
    if (spec.space) f[k++] = ' ';
    if (spec.alt) f[k++] = '#';
    if (precision >= 0) f[k++] = '.', f[k++] = '*';
    // L is added only where long double is really wider than double; otherwise the value is
    // formatted like a double.
    if (sizeof(T) > sizeof(double)) f[k++] = 'L';
    f[k++] = conv;
    f[k] = 0;
    char small[128];
    int n = FloatDigits(small, sizeof small, f, precision, v);
    if (n < 0) return {};
    // A result equal to the buffer size has lost its last character to the terminator, so only a
    // smaller one is complete. Longer text, such as a large value with %f, is formatted again into
    // a string of the exact size.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string large(static_cast<size_t>(n) + 1, '\0');
    FloatDigits(large.data(), large.size(), f, precision, v);
    large.resize(static_cast<size_t>(n));
    return large;
}

template <class Ch>
void FormatFloat(Output<Ch>& out, const Spec& spec, char conv, Args& args) {
    // Splits the library's text into a prefix and the rest, so that EmitNumber can put zeros
    // between them: %08.2f with -3.5 gives "-3.50", which becomes "-" and "3.50" and prints as
    // "-0003.50".
    std::string text;
    bool finite;
    if (spec.size == Size::kLongDouble) {
        long double v = va_arg(args.ap, long double);
        finite = std::isfinite(v);
        text = FloatText(spec, conv, v);
    } else {
        double v = va_arg(args.ap, double);
        finite = std::isfinite(v);
        text = FloatText(spec, conv, v);
    }
    // Zero padding goes after the sign and the 0x of hexadecimal forms.
    size_t head = 0;
    if (head < text.size() && (text[head] == '-' || text[head] == '+' || text[head] == ' ')) {
        ++head;
    }
    // Infinity and NaN do not start with a 0, so nothing is cut from them here.
    if ((conv == 'a' || conv == 'A') && head + 1 < text.size() && text[head] == '0') head += 2;
    std::string prefix = text.substr(0, head);
    // Infinity and NaN are padded with spaces even with the 0 flag, as zeros before a word would
    // make no sense.
    EmitNumber(out, spec, prefix.c_str(), 0, text.data() + head, text.size() - head,
               spec.zero && finite);
}

// A text argument of either width, converted to the output's width.
template <class Ch>
void FormatString(Output<Ch>& out, const Spec& spec, bool wideArg, Args& args) {
    // The precision limits the characters read from an argument of the output's own width, and the
    // bytes when either side is narrow. Without one the limit is SIZE_MAX and the text runs to its
    // terminator.
    constexpr bool wideOut = sizeof(Ch) == sizeof(WCHAR);
    const void* p = va_arg(args.ap, const void*);
    size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<size_t>(spec.precision);
    // A null pointer prints as "(null)", cut by the precision like other text: %.3s gives "(nu".
    if (!p) {
        static const Ch kNull[] = {'(', 'n', 'u', 'l', 'l', ')'};
        EmitText(out, spec, kNull, limit < 6 ? limit : 6);
        return;
    }
    // All branches are compiled for both character types, so the casts to Ch are needed even where
    // a branch can never run for that type.
    if (wideArg == wideOut) {
        const Ch* s = static_cast<const Ch*>(p);
        EmitText(out, spec, s, Length(s, limit));
    } else if (wideOut) {
        const char* s = static_cast<const char*>(p);
        size_t n = Length(s, limit);
        UINT cp = plat::AnsiCodePage();
        // A precision that cuts a double-byte character leaves its lead byte out.
        size_t keep = 0;
        // Walks from the start because a trail byte cannot be recognised on its own. With a
        // precision of 2 and text made of one single-byte and one double-byte character, the
        // second step would end at 3, so only 1 byte is kept.
        for (size_t i = 0; i < n;) {
            size_t step = plat::IsLeadByteOf(cp, static_cast<unsigned char>(s[i])) ? 2 : 1;
            if (i + step > n) break;
            i += step;
            keep = i;
        }
        std::u16string w = plat::MultiByteToWide(std::string_view(s, keep), cp);
        EmitText(out, spec, reinterpret_cast<const Ch*>(w.data()), w.size());
    } else {
        const WCHAR* s = static_cast<const WCHAR*>(p);
        UINT cp = plat::AnsiCodePage();
        std::string a = plat::WideToMultiByte(std::u16string_view(s, Length(s, limit)), cp);
        // The limit has so far counted wide characters, and each may have become more than one
        // byte, so the bytes are measured again and cut at a whole character.
        if (a.size() > limit) {
            size_t keep = 0;
            for (size_t i = 0; i < a.size();) {
                size_t step = plat::IsLeadByteOf(cp, static_cast<unsigned char>(a[i])) ? 2 : 1;
                if (i + step > limit) break;
                i += step;
                keep = i;
            }
            a.resize(keep);
        }
        EmitText(out, spec, reinterpret_cast<const Ch*>(a.data()), a.size());
    }
}

// The character is printed with an explicit length, so a zero character is written like any other
// and does not end the text.
template <class Ch>
void FormatChar(Output<Ch>& out, const Spec& spec, bool wideArg, Args& args) {
    constexpr bool wideOut = sizeof(Ch) == sizeof(WCHAR);
    int v = va_arg(args.ap, int);
    if (wideArg == wideOut) {
        Ch c = static_cast<Ch>(v);
        EmitText(out, spec, &c, 1);
    } else if (wideOut) {
        char c = static_cast<char>(v);
        // A converted character need not be exactly one unit long, so the padding is worked out
        // from the converted size.
        std::u16string w = plat::MultiByteToWide(std::string_view(&c, 1));
        EmitText(out, spec, reinterpret_cast<const Ch*>(w.data()), w.size());
    } else {
        WCHAR c = static_cast<WCHAR>(v);
        std::string a = plat::WideToMultiByte(std::u16string_view(&c, 1));
        EmitText(out, spec, reinterpret_cast<const Ch*>(a.data()), a.size());
    }
}

// Leaves p on the first character that is not a digit, and returns 0 when there are none, which is
// why "%.f" means a precision of 0.
template <class Ch>
size_t ReadNumber(const Ch*& p) {
    size_t n = 0;
    while (*p >= Ch('0') && *p <= Ch('9')) {
        // Growth stops once n reaches the limit, so the largest result is 99999999 * 10 + 9 =
        // 999999999, which fits both int and a 32-bit long. Further digits are still skipped, or
        // they would be taken for the conversion.
        if (n < kMaxNumber) n = n * 10 + static_cast<size_t>(*p - Ch('0'));
        ++p;
    }
    return n;
}

// Copies plain text in runs and reads each conversion in the fixed order flags, width, precision,
// size, letter. The arguments are taken in that same order, so a * width comes off the list before
// a * precision, and both before the value.
template <class Ch>
void Format(Output<Ch>& out, const Ch* p, Args& args, bool wsprintfRules) {
    constexpr bool wideOut = sizeof(Ch) == sizeof(WCHAR);
    while (*p) {
        if (*p != Ch('%')) {
            const Ch* run = p;
            while (*p && *p != Ch('%')) ++p;
            out.Put(run, static_cast<size_t>(p - run));
            continue;
        }
        ++p;
        Spec spec;
        // Flags may come in any order and may repeat. A 0 is a flag only here, before the width:
        // in %010d the first 0 is the flag and 10 is the width.
        for (;; ++p) {
            if (*p == Ch('-')) {
                spec.left = true;
            } else if (*p == Ch('+')) {
                spec.plus = true;
            } else if (*p == Ch(' ')) {
                spec.space = true;
            } else if (*p == Ch('#')) {
                spec.alt = true;
            } else if (*p == Ch('0')) {
                spec.zero = true;
            } else {
                break;
            }
        }
        if (*p == Ch('*')) {
            int w = va_arg(args.ap, int);
            // A negative width from the arguments means left alignment with its absolute value.
            // INT_MIN has no positive counterpart in int, so it is replaced before the sign is
            // changed.
            if (w < 0) {
                spec.left = true;
                w = w == INT_MIN ? INT_MAX : -w;
            }
            spec.width = static_cast<size_t>(w) < kMaxNumber ? static_cast<size_t>(w) : kMaxNumber;
            ++p;
        } else {
            spec.width = ReadNumber(p);
        }
        if (*p == Ch('.')) {
            ++p;
            if (*p == Ch('*')) {
                int prec = va_arg(args.ap, int);
                // A negative precision from the arguments counts as not given, and does not mean
                // 0.
                spec.precision = prec < 0 ? -1 : static_cast<long>(prec);
                if (spec.precision > static_cast<long>(kMaxNumber)) spec.precision = kMaxNumber;
                ++p;
            } else {
                spec.precision = static_cast<long>(ReadNumber(p));
            }
        }
        if (*p == Ch('h')) {
            ++p;
            spec.size = Size::kH;
            if (*p == Ch('h')) ++p, spec.size = Size::kHH;
        } else if (*p == Ch('l')) {
            ++p;
            spec.size = Size::kL;
            if (*p == Ch('l')) ++p, spec.size = Size::kLL;
        } else if (*p == Ch('w')) {
            ++p;
            spec.size = Size::kWide;
        } else if (*p == Ch('L')) {
            ++p;
            spec.size = Size::kLongDouble;
        } else if (*p == Ch('q')) {
            ++p;
            spec.size = Size::k64;
        } else if (*p == Ch('z') || *p == Ch('t') || *p == Ch('j')) {
            ++p;
            spec.size = Size::kPtr;
        } else if (*p == Ch('I')) {
            ++p;
            if (p[0] == Ch('6') && p[1] == Ch('4')) {
                p += 2, spec.size = Size::k64;
            } else if (p[0] == Ch('3') && p[1] == Ch('2')) {
                p += 2, spec.size = Size::k32;
            } else {
                spec.size = Size::kPtr;
            }
        }
        Ch conv = *p;
        if (!conv) break;  // a lone % at the end prints nothing
        ++p;
        bool narrowSize = spec.size == Size::kH || spec.size == Size::kHH;
        bool wideSize = spec.size == Size::kL || spec.size == Size::kWide;
        switch (conv) {
            case Ch('d'):
            case Ch('i'):
            case Ch('u'):
            case Ch('o'):
            case Ch('x'):
            case Ch('X'):
                FormatInteger(out, spec, static_cast<char>(conv), args);
                break;
            case Ch('p'):
                FormatPointer(out, spec, args);
                break;
            case Ch('e'):
            case Ch('E'):
            case Ch('f'):
            case Ch('F'):
            case Ch('g'):
            case Ch('G'):
            case Ch('a'):
            case Ch('A'):
                if (wsprintfRules) {
                    out.Put(conv);  // wsprintf has no floating point
                } else {
                    FormatFloat(out, spec, static_cast<char>(conv), args);
                }
                break;
            case Ch('s'):
            case Ch('S'): {
                // Without a size prefix, s means text of the output's own width and S the other
                // one: %S is narrow in a wide format and wide in a narrow one. An h or l prefix
                // overrides this, so %hs is narrow and %ls wide in both.
                bool wideArg = narrowSize ? false : wideSize ? true : (conv == Ch('s')) == wideOut;
                FormatString(out, spec, wideArg, args);
                break;
            }
            case Ch('c'):
            case Ch('C'): {
                bool wideArg = narrowSize ? false : wideSize ? true : (conv == Ch('c')) == wideOut;
                FormatChar(out, spec, wideArg, args);
                break;
            }
            case Ch('n'):
                // Refused: the target is consumed and left untouched.
                (void)va_arg(args.ap, void*);
                break;
            default:
                // This also handles %%, which prints a single %. Any flags, width or precision
                // before such a letter are dropped.
                out.Put(conv);
                break;
        }
    }
}

// Works on a copy of the list, so the caller's va_list is not advanced and the caller still has to
// end it.
template <class Ch>
size_t Run(Output<Ch>& out, const Ch* format, va_list args, bool wsprintfRules) {
    Args a;
    va_copy(a.ap, args);
    Format(out, format, a, wsprintfRules);
    va_end(a.ap);
    return out.Count();
}

// Follows the old C run-time's rules, in which the terminator is written only if there is room.
// With a count of 4, "abc" returns 3 and is terminated, "abcd" returns 4 without a terminator, and
// "abcde" returns -1 with "abcd" stored. A null buffer with a count of 0 returns the length
// needed.
template <class Ch>
int Bounded(Ch* buffer, size_t count, const Ch* format, va_list args) {
    if (!format || (!buffer && count)) return -1;
    Output<Ch> out(buffer, count);
    size_t n = Run(out, format, args, false);
    if (!buffer) return n > INT_MAX ? -1 : static_cast<int>(n);
    if (n < count) {
        buffer[n] = 0;
        return n > INT_MAX ? -1 : static_cast<int>(n);
    }
    if (n == count && n <= INT_MAX) return static_cast<int>(n);
    return -1;
}

// The caller must supply a buffer large enough for the whole text and its terminator, since
// nothing here limits the writing.
template <class Ch>
int Unbounded(Ch* buffer, const Ch* format, va_list args) {
    if (!format || !buffer) return -1;
    Output<Ch> out(buffer, SIZE_MAX);
    size_t n = Run(out, format, args, false);
    buffer[n] = 0;
    return n > INT_MAX ? -1 : static_cast<int>(n);
}

// Formats with nowhere to store, so the result is the exact length without the terminator. A
// length that does not fit an int gives -1.
template <class Ch>
int Counted(const Ch* format, va_list args) {
    if (!format) return -1;
    Output<Ch> out(nullptr, 0);
    size_t n = Run(out, format, args, false);
    return n > INT_MAX ? -1 : static_cast<int>(n);
}

// wsprintf's output buffer holds at most this many characters, terminator included.
constexpr size_t kWsprintfLimit = 1024;

template <class Ch>
int Wsprintf(Ch* buffer, const Ch* format, va_list args) {
    if (!buffer || !format) return 0;
    // One place is held back for the terminator, so at most 1023 characters are stored and the
    // buffer always ends in a zero.
    Output<Ch> out(buffer, kWsprintfLimit - 1);
    size_t n = Run(out, format, args, true);
    // The count includes characters that were dropped, so it must be cut before it is used as an
    // index and as the result. Longer text is therefore shortened and reported as 1023, not as an
    // error.
    if (n > kWsprintfLimit - 1) n = kWsprintfLimit - 1;
    buffer[n] = 0;
    return static_cast<int>(n);
}

// A null format gives an empty string, the same result as an empty format.
template <class Ch>
std::basic_string<Ch> ToString(const Ch* format, va_list args) {
    std::basic_string<Ch> text;
    if (!format) return text;
    Output<Ch> out(&text);
    Run(out, format, args, false);
    return text;
}

}  // namespace

namespace plat {

int FormatV(char* buffer, size_t count, const char* format, va_list args) {
    return Bounded(buffer, count, format, args);
}
int FormatV(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    return Bounded(buffer, count, format, args);
}
// The terminator is not counted, so a buffer sized from this needs one more character.
int FormatCount(const char* format, va_list args) { return Counted(format, args); }
int FormatCount(const WCHAR* format, va_list args) { return Counted(format, args); }
std::string FormatToString(const char* format, va_list args) { return ToString(format, args); }
std::u16string FormatToString(const WCHAR* format, va_list args) { return ToString(format, args); }
// The list is ended only after the text is built, since ToString reads the arguments through a
// copy of it.
std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = ToString(format, args);
    va_end(args);
    return text;
}
std::u16string FormatString(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string text = ToString(format, args);
    va_end(args);
    return text;
}

}  // namespace plat

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
    return Wsprintf(lpOut, lpFmt, arglist);
}
int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) {
    return Wsprintf(lpOut, lpFmt, arglist);
}
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
    va_list args;
    va_start(args, lpFmt);
    int n = Wsprintf(lpOut, lpFmt, args);
    va_end(args);
    return n;
}
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
    va_list args;
    va_start(args, lpFmt);
    int n = Wsprintf(lpOut, lpFmt, args);
    va_end(args);
    return n;
}

// Returns -1 when the text does not fit, unlike the standard vsnprintf, which returns the length
// needed. A caller that wants the length uses _vscprintf or passes a null buffer with a count of
// 0.
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
    return Bounded(buffer, count, format, args);
}
int _snprintf(char* buffer, size_t count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Bounded(buffer, count, format, args);
    va_end(args);
    return n;
}
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    return Bounded(buffer, count, format, args);
}
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Bounded(buffer, count, format, args);
    va_end(args);
    return n;
}
// Unlike the wsprintf family, this form has no 1024-character limit and accepts floating-point
// conversions.
int _vsprintf_win(char* buffer, const char* format, va_list args) {
    return Unbounded(buffer, format, args);
}
int _sprintf_win(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Unbounded(buffer, format, args);
    va_end(args);
    return n;
}
int _vswprintf_win(WCHAR* buffer, const WCHAR* format, va_list args) {
    return Unbounded(buffer, format, args);
}
int _swprintf_win(WCHAR* buffer, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Unbounded(buffer, format, args);
    va_end(args);
    return n;
}
int _vscprintf(const char* format, va_list args) { return Counted(format, args); }
int _vscwprintf(const WCHAR* format, va_list args) { return Counted(format, args); }
int _scprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Counted(format, args);
    va_end(args);
    return n;
}
int _scwprintf(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Counted(format, args);
    va_end(args);
    return n;
}
