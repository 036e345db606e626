#include "CheckedFormat.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kMaxWidth = 255;

// One placeholder as read from the format.
struct Placeholder {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;  // "", "h", "hh", "l", "ll"
    char conversion = 0;
};

// One piece of the format: literal text, or a placeholder.
struct Piece {
    std::string literal;
    std::optional<Placeholder> placeholder;
};

// Up to three digits; a larger number is refused.
bool ReadNumber(const char*& p, int& number) {
    number = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        if (++digits > 3) return false;
        number = number * 10 + (*p++ - '0');
    }
    return number <= kMaxWidth;
}

// The pieces of the format, or nothing when a placeholder is not one we format.
std::optional<std::vector<Piece>> Parse(const char* p) {
    std::vector<Piece> pieces(1);
    while (*p) {
        if (*p != '%') {
            pieces.back().literal += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            pieces.back().literal += *p++;
            continue;
        }
        Placeholder ph;
        while (*p && std::strchr("-+ #0", *p)) ph.flags += *p++;
        if (*p >= '0' && *p <= '9' && !ReadNumber(p, ph.width)) return std::nullopt;
        if (*p == '.') {
            ++p;
            if (!ReadNumber(p, ph.precision)) return std::nullopt;
        }
        if (*p == 'h' || *p == 'l') {
            ph.length += *p++;
            if (*p == ph.length[0]) ph.length += *p++;
        }
        if (!*p || !std::strchr("sdiuxXoc", *p)) return std::nullopt;
        ph.conversion = *p++;
        pieces.back().placeholder = ph;
        pieces.emplace_back();
    }
    return pieces;
}

bool Fits(const Placeholder& ph, const CFormatArg& arg) {
    if (ph.conversion == 's') return arg.IsText() && (ph.length.empty() || ph.length == "h");
    return !arg.IsText();
}

// The value as the C formatter would see it through the length given (a plain or
// "l" integer is 32 bits, as on the system the texts were written for).
long long Narrowed(const Placeholder& ph, int64_t value) {
    const bool isSigned = ph.conversion == 'd' || ph.conversion == 'i';
    using LL = long long;
    if (ph.length == "ll") return value;
    if (ph.length == "hh")
        return isSigned ? LL{static_cast<signed char>(value)}
                        : LL{static_cast<unsigned char>(value)};
    if (ph.length == "h")
        return isSigned ? LL{static_cast<short>(value)} : LL{static_cast<unsigned short>(value)};
    return isSigned ? LL{static_cast<int32_t>(value)} : LL{static_cast<uint32_t>(value)};
}

std::string FormatOne(const Placeholder& ph, const CFormatArg& arg) {
    std::string spec = "%" + ph.flags;
    if (ph.width >= 0) spec += std::to_string(ph.width);
    if (ph.precision >= 0) spec += "." + std::to_string(ph.precision);
    std::vector<char> buffer(2 * kMaxWidth + 64);
    int n = 0;
    if (ph.conversion == 's') {
        spec += 's';
        n = std::snprintf(nullptr, 0, spec.c_str(), arg.GetText());
        if (n < 0) return {};
        buffer.resize(static_cast<size_t>(n) + 1);
        n = std::snprintf(buffer.data(), buffer.size(), spec.c_str(), arg.GetText());
    } else if (ph.conversion == 'c') {
        spec += 'c';
        n = std::snprintf(buffer.data(), buffer.size(), spec.c_str(),
                          static_cast<int>(static_cast<unsigned char>(arg.GetValue())));
    } else {
        // Every integer goes through "ll", so one argument type serves all lengths.
        spec += "ll";
        spec += ph.conversion;
        n = std::snprintf(buffer.data(), buffer.size(), spec.c_str(), Narrowed(ph, arg.GetValue()));
    }
    if (n < 0) return {};
    return std::string(buffer.data(), std::min(static_cast<size_t>(n), buffer.size() - 1));
}

}  // namespace

CString CheckedFormat(LPCSTR format, std::span<const CFormatArg> args) {
    if (!format) return CString();
    std::optional<std::vector<Piece>> pieces = Parse(format);
    if (!pieces || pieces->size() != args.size() + 1) return CString(format);
    auto arg = args.begin();
    for (const Piece& piece : *pieces)
        if (piece.placeholder && !Fits(*piece.placeholder, *arg++)) return CString(format);
    std::string text;
    arg = args.begin();
    for (const Piece& piece : *pieces) {
        text += piece.literal;
        if (piece.placeholder) text += FormatOne(*piece.placeholder, *arg++);
    }
    return CString(text.c_str());
}
