// The HTML debug output: each message a line of a page with the time of day,
// coloured by level, through an HTML log that a later run may continue.
#pragma once

#include "Debug.h"
#include "UnicodeFileHandler.h"

// An HTML page written line by line in text mode. In append mode a page this
// writer closed before goes on under a "NEW LOG" line; any other file starts anew.
class BASEWERK_API CLogFileHtml {
public:
    // Attribute bits of WriteString.
    enum : DWORD {
        HTML_BOLD = 0x1,
        HTML_ITALIC = 0x2,
        HTML_FACE_MASK = 0xFF00,
        HTML_TIMES = 0x100,
        HTML_ARIAL = 0x200,
        HTML_COURIER = 0x400,
        HTML_COLOR_MASK = 0xFF0000,
        HTML_RED = 0x10000,
        HTML_BLUE = 0x20000,
        HTML_GREEN = 0x40000,
    };

    explicit CLogFileHtml(CString path = CString(), int append = 0);
    CLogFileHtml(const CLogFileHtml&) = delete;
    CLogFileHtml& operator=(const CLogFileHtml&) = delete;
    virtual ~CLogFileHtml();

    bool Open(CString path, int append);
    bool IsOpen() const { return m_bOpen; }
    // Attributes 0 write the text as it is; others wrap it in the tags they name.
    bool WriteString(CString text, DWORD attributes);
    bool WriteENDL();
    bool WriteTime(DWORD attributes);
    // Writes the closing tags and closes the file; true.
    bool Close();
    CString GetLastError() const { return m_strLastError; }

private:
    bool ContinueOldPage();
    void StartPage(const CString& path);

    CString m_strLastError = _T("NO_ERROR");
    CUnicodeFileHandler m_file;  // used in text mode, as 8-bit text
    bool m_bOpen = false;
};

class BASEWERK_API CDebugHtml : public CDebug {
public:
    CDebugHtml() = default;
    ~CDebugHtml() override = default;

    // An empty path gives BuildFileNameFromModule().
    bool SetFileName(CString path, int append);
    // The program's name with ".htm" in the Windows folder.
    CString BuildFileNameFromModule();

protected:
    // False while no file is open. The message text is escaped, so it shows as
    // written.
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;

private:
    CLogFileHtml m_log;
    bool m_bOpen = false;
};
