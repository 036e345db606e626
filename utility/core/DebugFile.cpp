/*
 * Writes debug messages to a text file, one numbered line each. The output composes number, level
 * tag and text; the log puts the time in front, converts the text to 8 bits and flushes, so that
 * finished lines are handed to the system even if the program ends abruptly. A file must be opened
 * through SetFileName before messages are accepted.
 */
#include "DebugFile.h"

#include <tchar.h>

// ---- CLogFileText

CLogFileText::~CLogFileText() {
    if (m_pFile) std::fclose(m_pFile);
}

bool CLogFileText::Open(LPCTSTR path) {
    if (!path || !*path || m_pFile) return false;
    m_pFile = _tfopen(path, _T("w"));
    return m_pFile != nullptr;
}

void CLogFileText::WriteTime(int mode) {
    if (!m_pFile) return;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // _snprintf adds no terminator when it fills its limit; the zeroed last byte supplies one.
    char stamp[64] = {};
    if (mode == 0) {
        _snprintf(stamp, sizeof stamp - 1, "%2.2d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d:%3.3dms ", now.wDay,
                  now.wMonth, now.wYear, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    } else if (mode == 1) {
        _snprintf(stamp, sizeof stamp - 1, "%2.2d:%2.2d:%2.2d:%3.3dms ", now.wHour, now.wMinute,
                  now.wSecond, now.wMilliseconds);
    }
    std::fputs(stamp, m_pFile);
    std::fflush(m_pFile);
}

void CLogFileText::Write(LPCTSTR text, bool newline) {
    if (!m_pFile) return;
    // Both builds write 8-bit text: the wide build's text goes through the ANSI page.
    const CStringA bytes(text ? text : _T(""));
    std::fwrite(bytes.GetString(), 1, static_cast<size_t>(bytes.GetLength()), m_pFile);
    if (newline) std::fputc('\n', m_pFile);
    std::fflush(m_pFile);
}

void CLogFileText::WriteLine(LPCTSTR text, int mode) {
    WriteTime(mode);
    Write(CString(_T(" : ")) + (text ? text : _T("")), true);
}

// ---- CDebugFile

bool CDebugFile::SetFileName(CString path) {
    m_bOpen = m_log.Open(path);
    return m_bOpen;
}

bool CDebugFile::PrintFormatted(DEBUG_LEVEL level, CString text) {
    if (!m_bOpen) return false;
    LPCTSTR tag = level == DEBUG_ERROR     ? _T(">> ERROR << ")
                  : level == DEBUG_WARNING ? _T(">> WARNING << ")
                                           : _T("");
    CString line;
    // An error "full" as the third message gives "2 > >> ERROR << full", and in the file
    // "09:05:07:042ms  : 2 > >> ERROR << full".
    line.Format(_T("%d > %s%s"), m_nCount, tag, text.GetString());
    ++m_nCount;
    m_log.WriteLine(line, 1);
    return true;
}
