// CUnicodeFileHandler: a text file of UTF-16LE lines that starts with the
// byte-order mark FF FE, over the framework's text-file class.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CUnicodeFileHandler : public CStdioFile {
public:
    CUnicodeFileHandler();
    // Closes the file when it is open.
    ~CUnicodeFileHandler() override;

    // Closes only an open file.
    void Close() override;
    // Opens through the text-file class and records whether that succeeded. In
    // binary mode the lines are UTF-16 units in either text width.
    BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    // One line into text (emptied first), its line feed removed; in a binary-mode
    // file a carriage return before it stays. The mark is skipped at position 0.
    // False when no line was read.
    virtual BOOL ReadUnicodeString(CString& text);
    // The text without a line end, after the mark when at position 0; true.
    virtual BOOL WriteUnicodeString(const CString& text);

    // Whether the file's first two bytes are FF FE.
    static bool IsUnicode(CString path);

private:
    BOOL m_open;
};
