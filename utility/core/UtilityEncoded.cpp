// CUtility: the scrambled text form (XOR with a caller's key) and its files.
#include <new>
#include <string>
#include <vector>

#include "Utility.h"
#include "Utf16Units.h"

namespace {

// The library's fixed mask for the odd units of the alternate form; the writer
// and the reader must agree on it, so it never changes.
const WORD kAlternateMask = 0x5A3C;

#ifdef UNICODE
const TCHAR kCannotDecode[] = u"Impossible de d\u00e9crypter le fichier...";
#else
// The literal is split because "c" is a hex digit and would otherwise be read as part of the \xE9
// escape.
const TCHAR kCannotDecode[] =
    "Impossible de d\xE9"
    "crypter le fichier...";  // code page 1252
#endif

// XOR undoes itself, so one routine both scrambles and restores, given the same key and the same
// alternate flag. Source and target may be one buffer, as each unit is read before it is written.
// With char units only the low byte of the key has effect.
template <typename Unit>
bool Scramble(const Unit* source, Unit* target, WORD key, int count, bool alternate) {
    if (!source || !target) return false;
    for (int i = 0; i < count; ++i) {
        WORD unit = static_cast<WORD>(static_cast<WORD>(source[i]) ^ key);
        // With key 0x0001, "A" (0x0041) becomes 0x0040 at an even index and 0x5A7C at an odd one.
        if (alternate && (i % 2) == 1) unit ^= kAlternateMask;
        target[i] = static_cast<Unit>(unit);
    }
    return true;
}

CString FromUnits(const char16_t* units) {
#ifdef UNICODE
    return CString(units);
#else
    return CString(CStringW(units));
#endif
}

}  // namespace

// The target needs room for count units; no terminator is added.
bool CUtility::EncodeStr(LPCTSTR source, LPTSTR target, WORD key, int count, bool alternate) {
    return Scramble(source, target, key, count, alternate);
}

bool CUtility::DecodeStr(LPCTSTR source, LPTSTR target, WORD key, int count, bool alternate) {
    return Scramble(source, target, key, count, alternate);
}

CString CUtility::Encode(LPCTSTR text, WORD key) {
    if (!text) return CString();
    const int length = static_cast<int>(_tcslen(text));
    CString result;
    Scramble(text, result.GetBufferSetLength(length), key, length, false);
    // The length is given because a unit equal to the key becomes zero, and a search for the
    // terminator would cut the text there.
    result.ReleaseBufferSetLength(length);
    return result;
}

CString CUtility::Decode(LPCTSTR text, WORD key) { return Encode(text, key); }

bool CUtility::SaveStringToEncodedFile(LPCTSTR path, LPCTSTR text, WORD key) {
    if (!path || !text) return false;
    // Both builds go through UTF-16, so the file has the same layout in each: bare units, low byte
    // first, with no header or length. 0x5A7C is written as 7C 5A.
    const std::u16string units = Utf16Units(text);
    std::u16string scrambled(units.size(), u'\0');
    Scramble(units.c_str(), scrambled.data(), key, static_cast<int>(units.size()), true);
    std::vector<BYTE> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : scrambled) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    CFile file;
    // modeCreate empties an existing file, so a failed write does not leave the old text behind.
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    try {
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
    } catch (CFileException* e) {
        // MFC throws this exception by pointer, so the handler must free it.
        e->Delete();
        return false;
    }
    return true;
}

CString CUtility::LoadStringFromEncodedFile(LPCTSTR path, WORD key) {
    // An empty result can mean a null path, a failed read or a file with no text; callers cannot
    // tell them apart.
    if (!path) return CString();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return CString();
    std::u16string plain;
    try {
        // Read to the end in pieces, so the file's stated length sizes nothing.
        std::vector<BYTE> bytes;
        BYTE chunk[16 * 1024];
        for (UINT got; (got = file.Read(chunk, sizeof chunk)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + got);
        // An odd last byte is ignored: 5 bytes give 2 units.
        const size_t count = bytes.size() / 2;
        std::u16string units(count, u'\0');
        for (size_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        plain.assign(count, u'\0');
        if (!Scramble(units.c_str(), plain.data(), key, static_cast<int>(count), true)) {
            ::MessageBox(nullptr, kCannotDecode, _T(""), MB_OK);
            return CString();
        }
    } catch (CFileException* e) {
        e->Delete();
        return CString();
    } catch (const std::bad_alloc&) {
        ::MessageBox(nullptr, _T("Erreur dans la conversion fichier..."), _T(""), MB_OK);
        return CString();
    }
    // The text ends at the first zero unit.
    return FromUnits(plain.c_str());
}
