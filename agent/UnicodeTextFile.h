// A text file whose lines the agent hands over as 8-bit text and which stores
// them as UTF-16LE behind a byte-order mark.
#pragma once

#include <afx.h>

class CUnicodeTextFile : public CStdioFile {
public:
    CUnicodeTextFile() = default;
    ~CUnicodeTextFile() override;

    // Closes only an open file.
    void Close() override;
    // As CStdioFile::Open; the answer is also kept as the open state.
    virtual bool Open(const CString& path, UINT flags, CFileException* error);
    // One line (kept with its end) converted to the ANSI code page; false at the end
    // of the file or when the line cannot be converted.
    virtual bool ReadLine(CString& line);
    // The text converted from the ANSI code page, after the byte-order mark when the
    // file is at its start. False when the conversion fails; a failed write throws
    // as CFile::Write does.
    virtual bool WriteLine(const CString& text);

    bool IsOpen() const { return m_bOpen; }

private:
    bool m_bOpen = false;
};
