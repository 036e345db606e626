// UTF-16 and UTF-8 conversions for the XML objects.
#include "XmlText.h"

#include <cstring>

#include "win32/text.h"

namespace plat::xml {

// Converts between UTF-16 and UTF-8, copying pure ASCII unit by unit and passing other text to the
// platform's conversion calls, once to measure and once to write.
std::string ToUtf8(const OLECHAR* text, size_t length) {
    std::string out;
    if (!text || length == 0) return out;
    // ASCII, as most names are, is the same in both forms.
    size_t ascii = 0;
    while (ascii < length && text[ascii] < 0x80) ++ascii;
    if (ascii == length) {
        out.resize(length);
        for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(text[i]);
        return out;
    }
    // The measuring call returns the bytes needed, without a terminator as the length is given:
    // U+00E9 alone gives 2.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
    return out;
}

HRESULT ToBstr(const char* utf8, BSTR* out) {
    if (!out) return E_POINTER;
    size_t len = utf8 ? std::strlen(utf8) : 0;
    size_t ascii = 0;
    while (ascii < len && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    // Null and empty text also end here, with both counts 0, and give an allocated empty BSTR
    // rather than a null one.
    if (ascii == len) {
        *out = SysAllocStringLen(nullptr, static_cast<UINT>(len));
        if (!*out) return E_OUTOFMEMORY;
        for (size_t i = 0; i < len; ++i) (*out)[i] = static_cast<OLECHAR>(utf8[i]);
        return S_OK;
    }
    // Measured in UTF-16 units: the two bytes C3 A9 give 1. A result of 0 leads to an empty
    // string.
    int n = len ? MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(len), nullptr, 0) : 0;
    *out = SysAllocStringLen(nullptr, static_cast<UINT>(n > 0 ? n : 0));
    if (!*out) return E_OUTOFMEMORY;
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(len), *out, n);
    return S_OK;
}

}  // namespace plat::xml
