/*
 * Splits a file into lines through one block buffer, with a running byte position that drives both
 * the place in the buffer and the moment of the next read. Nothing else may move the file pointer
 * between calls.
 */
#include "EmlLexer.h"

#include <windows.h>

#include <new>
#include <string>

#include "Trace.h"

CEmlLexer::CEmlLexer(HANDLE hFile) : m_hFile(hFile) {
    m_pBuffer.reset(new (std::nothrow) char[kBufferSize]);
    if (!m_pBuffer) {
        NettroveTrace("CEmlLexer::CEmlLexer() : Unable to allocate m_pBuffer. Required size = %d\n",
                      static_cast<int>(kBufferSize));
        throw CExcept(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL CEmlLexer::ReadLine() {
    std::string line;
    for (;;) {
        // Offset 0 means a new block is due. In a 5000-byte file the second read gives 904 bytes,
        // and at position 5000 the offset 904 reaches that count and ends the loop, on later calls
        // too.
        const DWORD offset = static_cast<DWORD>(m_nPosition % kBufferSize);
        if (offset == 0) {
            // The next block; a read of nothing is the end.
            m_nBytes = 0;
            if (!ReadFile(m_hFile, m_pBuffer.get(), kBufferSize, &m_nBytes, nullptr)) m_nBytes = 0;
        }
        if (offset >= m_nBytes) break;
        const char c = m_pBuffer[offset];
        ++m_nPosition;
        if (c == '\n') {
            m_sLine = line.c_str();
            return TRUE;
        }
        if (c != '\r') line += c;
    }
    // A blank line inside the file returned TRUE above, so an empty text here means the end.
    m_sLine = line.c_str();
    return !line.empty();
}
