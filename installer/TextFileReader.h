// A line reader over a C runtime text stream, for the searches in text files.
#pragma once

#include <afx.h>

#include <cstdio>

class CTextFileReader {
public:
    CTextFileReader();
    ~CTextFileReader();
    CTextFileReader(const CTextFileReader&) = delete;
    CTextFileReader& operator=(const CTextFileReader&) = delete;

    // Opens the file for reading as text; the name is kept and the line counter
    // starts again. A file already open is closed first.
    bool Open(LPCSTR path);
    bool Open(const CString& path);
    // Counts a line and reads the next one (at most 2047 characters, its line end
    // kept) into the line buffer; false without an open file or at its end.
    bool ReadLine();
    // False when no file was open.
    bool Close();

    const char* GetLine() const { return m_szLine; }
    int GetLineCount() const { return m_nLine; }
    const CString& GetFileName() const { return m_strFileName; }

private:
    char m_szLine[2048];
    int m_nLine;
    CString m_strFileName;
    FILE* m_pFile;
};
