#include "Strovel/Converters.h"

#include <climits>
#include <cstring>
#include <string>

#include "Text.h"

namespace Strovel {

namespace {

// The last error of a conversion that reported failure. A conversion that fails
// without saying why must still not read as success.
DWORD ConversionError() {
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : static_cast<DWORD>(ERROR_INVALID_PARAMETER);
}

// Wide units to bytes of the code page; with the terminator counted when nUnits is -1.
// A buffer of the most bytes the units can take lets one pass convert them; only
// where that would not fit an int are they measured first.
DWORD ToBytes(UINT codePage, const WCHAR* text, int nUnits, text::TempBuffer<char>& bytes,
              int& nBytes) {
    size_t units = nUnits == -1 ? std::char_traits<WCHAR>::length(text) + 1 : size_t(nUnits);
    // UTF-8 takes at most three bytes for a unit (four for a pair), a code page two.
    size_t most = units * (codePage == CP_UTF8 ? 3 : 2);
    if (units > 0 && most <= INT_MAX) {
        bytes = text::TempAlloc<char>(most);
        if (!bytes) return ERROR_NOT_ENOUGH_MEMORY;
        nBytes = WideCharToMultiByte(codePage, 0, text, nUnits, bytes.get(), static_cast<int>(most),
                                     nullptr, nullptr);
        return nBytes > 0 ? ERROR_SUCCESS : ConversionError();
    }
    nBytes = WideCharToMultiByte(codePage, 0, text, nUnits, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return ConversionError();
    bytes = text::TempAlloc<char>(static_cast<size_t>(nBytes));
    if (!bytes) return ERROR_NOT_ENOUGH_MEMORY;
    nBytes = WideCharToMultiByte(codePage, 0, text, nUnits, bytes.get(), nBytes, nullptr, nullptr);
    if (nBytes <= 0) return ConversionError();
    return ERROR_SUCCESS;
}

// Bytes of the code page to a terminated wide text, in one pass: no byte makes more
// than one unit (a four-byte UTF-8 sequence makes two).
DWORD ToUnits(UINT codePage, const char* bytes, int nBytes, text::TempBuffer<WCHAR>& units) {
    size_t most = nBytes == -1 ? std::strlen(bytes) + 1 : size_t(nBytes);
    if (most > 0 && most < INT_MAX) {
        units = text::TempAlloc<WCHAR>(most + 1);
        if (!units) return ERROR_NOT_ENOUGH_MEMORY;
        int n =
            MultiByteToWideChar(codePage, 0, bytes, nBytes, units.get(), static_cast<int>(most));
        if (n <= 0) return ConversionError();
        units[n] = 0;
        return ERROR_SUCCESS;
    }
    int n = MultiByteToWideChar(codePage, 0, bytes, nBytes, nullptr, 0);
    if (n <= 0) return ConversionError();
    units = text::TempAlloc<WCHAR>(static_cast<size_t>(n) + 1);
    if (!units) return ERROR_NOT_ENOUGH_MEMORY;
    n = MultiByteToWideChar(codePage, 0, bytes, nBytes, units.get(), n);
    if (n <= 0) return ConversionError();
    units[n] = 0;
    return ERROR_SUCCESS;
}

// A length that the conversion functions' int counts can carry.
bool FitsInt(DWORD n) { return n <= 0x7FFFFFFFu; }

DWORD WideToBytes(UINT codePage, const CStringW& in, CStringB& out) {
    if (!FitsInt(in.StrLen())) return ERROR_INVALID_PARAMETER;
    text::TempBuffer<char> bytes;
    int n = 0;
    DWORD error = ToBytes(codePage, in, static_cast<int>(in.StrLen()), bytes, n);
    if (error == ERROR_SUCCESS) out.Copy(reinterpret_cast<const BYTE*>(bytes.get()), n);
    return error;
}

DWORD BytesToWide(UINT codePage, const CStringB& in, CStringW& out) {
    if (!FitsInt(in.StrLen())) return ERROR_INVALID_PARAMETER;
    text::TempBuffer<WCHAR> units;
    DWORD error = ToUnits(codePage, reinterpret_cast<const char*>(static_cast<const BYTE*>(in)),
                          static_cast<int>(in.StrLen()), units);
    if (error == ERROR_SUCCESS) out = units.get();
    return error;
}

}  // namespace

DWORD UTF16ToUTF8(const CStringW& in, CStringB& out) { return WideToBytes(CP_UTF8, in, out); }

DWORD UTF16ToISO_8859_1(const CStringW& in, CStringB& out) { return WideToBytes(28591, in, out); }

DWORD UTF16ToMBCS(const CStringW& in, CStringA& out) {
    text::TempBuffer<char> bytes;
    int n = 0;
    DWORD error = ToBytes(CP_ACP, in, -1, bytes, n);
    if (error == ERROR_SUCCESS) {
        bytes[n - 1] = 0;
        out = bytes.get();
    }
    return error;
}

DWORD UTF8ToUTF16(const CStringB& in, CStringW& out) { return BytesToWide(CP_UTF8, in, out); }

DWORD ISO_8859_1ToUTF16(const CStringB& in, CStringW& out) { return BytesToWide(28591, in, out); }

DWORD MBCSToUTF16(const CStringA& in, CStringW& out) {
    text::TempBuffer<WCHAR> units;
    DWORD error = ToUnits(CP_ACP, in, -1, units);
    if (error == ERROR_SUCCESS) out = units.get();
    return error;
}

}  // namespace Strovel
