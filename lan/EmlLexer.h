// Reads a stored mail file line by line, 4096 bytes at a time: a line is every
// byte up to the next line feed, carriage returns left out.
#pragma once

#include <afx.h>

#include <memory>

#include "Strovel/StringA.h"

class CEmlLexer {
public:
    class CExcept {
    public:
        explicit CExcept(DWORD dwError) : m_dwError(dwError) {}
        DWORD m_dwError;
    };

    static constexpr DWORD kBufferSize = 4096;

    // The file stays the caller's.
    explicit CEmlLexer(HANDLE hFile);
    CEmlLexer(const CEmlLexer&) = delete;
    CEmlLexer& operator=(const CEmlLexer&) = delete;

    // TRUE for a line ended by a line feed, and for a last line that is not
    // empty; FALSE at the end of the file (or when it cannot be read).
    BOOL ReadLine();
    const Strovel::CStringA& GetLine() const { return m_sLine; }

private:
    HANDLE m_hFile;
    Strovel::CStringA m_sLine;
    std::unique_ptr<char[]> m_pBuffer;
    DWORD m_nBytes = 0;
    unsigned long long m_nPosition = 0;
};
