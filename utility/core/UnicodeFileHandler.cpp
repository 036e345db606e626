/*
 * Reads and writes text lines behind the two-byte mark FF FE, which both directions handle only at
 * file position 0. Open records its success in a flag that Close and the destructor test before
 * they close.
 */
#include "UnicodeFileHandler.h"

namespace {

const BYTE kMark[2] = {0xFF, 0xFE};

}  // namespace

CUnicodeFileHandler::CUnicodeFileHandler() : m_open(FALSE) {}

CUnicodeFileHandler::~CUnicodeFileHandler() {
    if (!m_open) return;
    // A destructor must not throw: a failing close is dropped.
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
    }
}

void CUnicodeFileHandler::Close() {
    if (!m_open) return;
    // Cleared first, so that the destructor does not repeat a close that threw.
    m_open = FALSE;
    CStdioFile::Close();
}

BOOL CUnicodeFileHandler::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
    if (openFlags & typeBinary) openFlags |= typeUnicode;
    m_open = CStdioFile::Open(fileName, openFlags, error);
    return m_open;
}

BOOL CUnicodeFileHandler::ReadUnicodeString(CString& text) {
    text.Empty();
    if (GetPosition() == 0) {
        BYTE mark[2];
        // Without the mark these bytes are text, so reading starts again at 0.
        if (Read(mark, 2) != 2 || mark[0] != kMark[0] || mark[1] != kMark[1]) Seek(0, begin);
    }
    return ReadString(text);
}

BOOL CUnicodeFileHandler::WriteUnicodeString(const CString& text) {
    if (GetPosition() == 0) CFile::Write(kMark, 2);
    WriteString(text);
    return TRUE;
}

bool CUnicodeFileHandler::IsUnicode(CString path) {
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
        BYTE mark[2];
        // A file shorter than two bytes gives false.
        return file.Read(mark, 2) == 2 && mark[0] == kMark[0] && mark[1] == kMark[1];
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}
