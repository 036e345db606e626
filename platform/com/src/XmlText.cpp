// UTF-16 and UTF-8 conversions for the XML objects.
#include "XmlText.h"

#include <cstring>

#include "win32/text.h"

namespace plat::xml {

std::string ToUtf8(const OLECHAR* text, size_t length) {
    std::string out;
    if (!text || length == 0) return out;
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
    int n = len ? MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(len), nullptr, 0) : 0;
    *out = SysAllocStringLen(nullptr, static_cast<UINT>(n > 0 ? n : 0));
    if (!*out) return E_OUTOFMEMORY;
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(len), *out, n);
    return S_OK;
}

}  // namespace plat::xml
