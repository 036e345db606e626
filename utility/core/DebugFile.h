// The text-file debug output: each message a numbered line with the time of day,
// written through a plain text log that both builds keep in 8-bit text.
#pragma once

#include <cstdio>

#include "Debug.h"

// A text log over a C run-time stream, emptied at opening.
class BASEWERK_API CLogFileText {
public:
    CLogFileText() = default;
    CLogFileText(const CLogFileText&) = delete;
    CLogFileText& operator=(const CLogFileText&) = delete;
    virtual ~CLogFileText();

    // False for an empty path or when a file is already open.
    bool Open(LPCTSTR path);
    bool IsOpen() const { return m_pFile != nullptr; }
    // Mode 0: date and time, 1: time only, others: nothing.
    void WriteTime(int mode);
    void Write(LPCTSTR text, bool newline);
    // The time stamp, then " : " and the text on its own line.
    void WriteLine(LPCTSTR text, int mode);

private:
    FILE* m_pFile = nullptr;
};

class BASEWERK_API CDebugFile : public CDebug {
public:
    CDebugFile() = default;
    ~CDebugFile() override = default;

    // A second call while a file is open fails and stops the output.
    bool SetFileName(CString path);

protected:
    // False while no file is open.
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override;

private:
    bool m_bOpen = false;
    CLogFileText m_log;
    int m_nCount = 0;
};
