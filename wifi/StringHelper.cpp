/*
 * Converts text between the ANSI code page and UTF-16 by asking Windows for the converted size
 * first and then filling a buffer of that size. The functions share no state: those returning
 * CString hand back a value, the other two a new array that the caller owns.
 */
#include "StringHelper.h"

#include <cstring>

CString CStringHelper::WstrToString(LPCWSTR text) {
    if (!text) return CString();
    int units = 0;
    while (text[units]) ++units;
    if (units == 0) return CString();
    // Passing the length instead of -1 keeps the terminator out of the count, so bytes is exactly
    // the length the CString gets.
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return CString();
    CString result;
    LPSTR buffer = result.GetBufferSetLength(bytes);
    ::WideCharToMultiByte(CP_ACP, 0, text, units, buffer, bytes, nullptr, nullptr);
    result.ReleaseBufferSetLength(bytes);
    return result;
}

CString CStringHelper::MbcsToString(LPCSTR text) { return CString(text ? text : ""); }

LPWSTR CStringHelper::StringToWstr(const CString& text) {
    int bytes = text.GetLength();
    int units =
        bytes ? ::MultiByteToWideChar(CP_ACP, 0, static_cast<LPCSTR>(text), bytes, nullptr, 0) : 0;
    if (units < 0) units = 0;
    auto* result = new WCHAR[static_cast<size_t>(units) + 1];
    if (units) ::MultiByteToWideChar(CP_ACP, 0, static_cast<LPCSTR>(text), bytes, result, units);
    result[units] = 0;
    return result;
}

LPSTR CStringHelper::StringToMbcs(const CString& text) {
    size_t bytes = static_cast<size_t>(text.GetLength());
    auto* result = new char[bytes + 1];
    std::memcpy(result, static_cast<LPCSTR>(text), bytes);
    result[bytes] = 0;
    return result;
}
