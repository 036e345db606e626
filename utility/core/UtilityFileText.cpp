// CUtility's whole-file texts, in a source of their own: the installer actions
// build it in (in 8-bit text) without the rest of the utility library.
#include "Utility.h"

CString CUtility::LoadStringFromFile(CFile* file) {
    if (!file) return CString();
    // The file's length in bytes from where it stands, so a member of an array
    // file gives its own bytes and not those of the members after it. Each byte
    // becomes the character of the same value, up to the first zero byte.
    CString text;
    BYTE chunk[16 * 1024];
    ULONGLONG left = file->GetLength();
    while (left) {
        UINT want = static_cast<UINT>(left < sizeof chunk ? left : sizeof chunk);
        UINT got = file->Read(chunk, want);
        for (UINT i = 0; i < got; ++i) {
            if (!chunk[i]) return text;
            text.AppendChar(static_cast<TCHAR>(chunk[i]));
        }
        if (got < want) break;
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
