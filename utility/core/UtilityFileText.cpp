// CUtility's whole-file texts, in a source of their own: the installer actions
// build it in (in 8-bit text) without the rest of the utility library.
#include "Utility.h"

#include <algorithm>
#include <cstring>

CString CUtility::LoadStringFromFile(CFile* file) {
    if (!file) return CString();
    // The file's length in bytes from where it stands, so a member of an array
    // file gives its own bytes and not those of the members after it. Each byte
    // becomes the character of the same value, up to the first zero byte.
    CString text;
    BYTE chunk[16 * 1024];
    ULONGLONG left = file->GetLength();
    // Room for the text at once (up to 64 MB): growing a long text step by step copies
    // it over and over.
    text.Preallocate(static_cast<int>(std::min<ULONGLONG>(left, ULONGLONG{1} << 26)));
    while (left) {
        UINT want = static_cast<UINT>(left < sizeof chunk ? left : sizeof chunk);
        UINT got = file->Read(chunk, want);
        const void* zero = std::memchr(chunk, 0, got);
        const UINT taken = zero ? static_cast<UINT>(static_cast<const BYTE*>(zero) - chunk) : got;
        // Added a chunk at a time: a character at a time costs a call each.
        if constexpr (sizeof(TCHAR) == 1) {
            text.Append(reinterpret_cast<LPCTSTR>(chunk), static_cast<int>(taken));
        } else {
            TCHAR wide[sizeof chunk];
            std::copy(chunk, chunk + taken, wide);
            text.Append(wide, static_cast<int>(taken));
        }
        if (zero || got < want) break;
        left -= got;
    }
    return text;
}

CString CUtility::LoadStringFromFile(LPCTSTR path) {
    if (!path) return CString();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return CString();
    try {
        return LoadStringFromFile(&file);
    } catch (CFileException* e) {
        e->Delete();
        return CString();
    }
}
