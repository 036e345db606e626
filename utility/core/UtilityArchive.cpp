// CUtility: the archive byte forms of integers, bytes, Booleans and strings.
#include "Utility.h"

#include <algorithm>
#include <string>

namespace {

// Archive files come from outside: a string's stored count is only believed as far
// as bytes follow it, so a wild count neither allocates nor reads beyond the file.
std::string ReadUpTo(CArchive& ar, int count, int unitSize) {
    std::string bytes;
    if (count <= 0) return bytes;
    unsigned long long wanted = static_cast<unsigned long long>(count) * unitSize;
    const UINT step = 64 * 1024;
    while (bytes.size() < wanted) {
        UINT chunk = static_cast<UINT>(std::min<unsigned long long>(step, wanted - bytes.size()));
        size_t start = bytes.size();
        bytes.resize(start + chunk);
        UINT got = ar.Read(bytes.data() + start, chunk);
        bytes.resize(start + got);
        if (got < chunk) break;
    }
    bytes.resize(bytes.size() - bytes.size() % unitSize);
    return bytes;
}

void StoreCount(CArchive& ar, int count) { CUtility::ArStoreInt(ar, count); }

}  // namespace

void CUtility::ArStoreInt(CArchive& ar, int value) {
    if (!ar.IsStoring()) return;
    ar << static_cast<LONG>(value);
}

int CUtility::ArLoadInt(CArchive& ar) {
    if (!ar.IsLoading()) return 0;
    LONG value = 0;
    ar >> value;
    return static_cast<int>(value);
}

void CUtility::ArStoreByte(CArchive& ar, BYTE value) {
    if (!ar.IsStoring()) return;
    ar << value;
}

BYTE CUtility::ArLoadByte(CArchive& ar) {
    if (!ar.IsLoading()) return 0;
    BYTE value = 0;
    ar >> value;
    return value;
}

void CUtility::ArStoreBool(CArchive& ar, bool value) { ArStoreInt(ar, value ? 1 : 0); }

bool CUtility::ArLoadBool(CArchive& ar) { return ArLoadInt(ar) != 0; }

void CUtility::ArStoreString(CArchive& ar, LPCTSTR text) {
    if (!ar.IsStoring()) return;
    // The wide build stores the text in the ANSI code page, counting its bytes, so
    // that every character the code page holds survives the round trip.
    CStringA bytes(text ? text : _T(""));
    StoreCount(ar, bytes.GetLength());
    if (bytes.GetLength() > 0) ar.Write(bytes.GetString(), static_cast<UINT>(bytes.GetLength()));
    ar.Flush();
}

CString CUtility::ArLoadString(CArchive& ar) {
    if (!ar.IsLoading()) return CString();
    std::string bytes = ReadUpTo(ar, ArLoadInt(ar), 1);
    // The text ends at the first zero byte.
    return CString(CStringA(bytes.c_str()));
}

void CUtility::ArStoreStringUnicode(CArchive& ar, LPCTSTR text) {
    if (!ar.IsStoring()) return;
    CStringW units(text ? text : _T(""));
    StoreCount(ar, units.GetLength());
    for (int i = 0; i < units.GetLength(); ++i) {
        WORD unit = static_cast<WORD>(units[i]);
        BYTE le[2] = {static_cast<BYTE>(unit & 0xFF), static_cast<BYTE>(unit >> 8)};
        ar.Write(le, 2);
    }
    ar.Flush();
}

CString CUtility::ArLoadStringUnicode(CArchive& ar) {
    if (!ar.IsLoading()) return CString();
    std::string bytes = ReadUpTo(ar, ArLoadInt(ar), 2);
    CStringW units;
    units.Preallocate(static_cast<int>(bytes.size() / 2));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        WORD unit =
            static_cast<WORD>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8));
        units.AppendChar(static_cast<WCHAR>(unit));
    }
    return CString(units);
}

void CUtility::ArStoreStringStandard(CArchive& ar, LPCTSTR text) { ArStoreStringUnicode(ar, text); }

CString CUtility::ArLoadStringStandard(CArchive& ar) { return ArLoadStringUnicode(ar); }
