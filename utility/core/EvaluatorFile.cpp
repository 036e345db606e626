/*
 * Moves a position counter instead of transferring data: Read leaves the buffer untouched yet
 * reports all bytes as read, Write just counts, and Seek ignores an unknown origin and returns the
 * current position.
 */
#include "EvaluatorFile.h"

UINT CEvaluatorFile::Read(void*, UINT count) {
    m_dwPosition += count;
    return count;
}

void CEvaluatorFile::Write(const void*, UINT count) { m_dwPosition += count; }

ULONGLONG CEvaluatorFile::Seek(LONGLONG offset, UINT from) {
    switch (from) {
        case CFile::begin:
            m_dwPosition = static_cast<DWORD>(offset);
            break;
        case CFile::current:
            m_dwPosition += static_cast<DWORD>(offset);
            break;
        case CFile::end:
            // As an ordinary file does.
            m_dwPosition = m_dwLength + static_cast<DWORD>(offset);
            break;
        default:
            break;
    }
    return m_dwPosition;
}
