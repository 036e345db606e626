/*
 * Reads a text file line by line into one fixed buffer, which the next successful read overwrites,
 * and closes the stream at the latest on destruction.
 */
#include "TextFileReader.h"

#include <tchar.h>

#include <cstring>

CTextFileReader::CTextFileReader() : m_nLine(0), m_strFileName("NO_NAME"), m_pFile(nullptr) {
    std::strcpy(m_szLine, "NO_LINE");
}

CTextFileReader::~CTextFileReader() { Close(); }

bool CTextFileReader::Open(LPCSTR path) {
    if (!path) return false;
    Close();
    m_pFile = _tfopen(path, "r");
    m_strFileName = path;
    m_nLine = 0;
    return m_pFile != nullptr;
}

bool CTextFileReader::Open(const CString& path) { return Open(static_cast<LPCSTR>(path)); }

bool CTextFileReader::ReadLine() {
    if (!m_pFile) return false;
    // Counted before the read, so the attempt that meets the end of the file counts too.
    ++m_nLine;
    return std::fgets(m_szLine, sizeof m_szLine, m_pFile) != nullptr;
}

bool CTextFileReader::Close() {
    if (!m_pFile) return false;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    return true;
}
