// The LAN printer set-up's log: a text file in the Windows folder, created when
// missing and appended to, which each installer opens and marks with a dated
// banner.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CLogPrinter {
public:
    // Opens "<windir>\<fileName>" and writes the banner; a file that cannot be
    // opened is reported to the debugger output and leaves the log closed.
    explicit CLogPrinter(LPCTSTR fileName);
    CLogPrinter(const CLogPrinter&) = delete;
    CLogPrinter& operator=(const CLogPrinter&) = delete;
    ~CLogPrinter();

    BOOL IsOpen() const { return m_bOpen; }
    // The path the log was opened at (or would have been).
    const CString& GetPath() const { return m_Path; }

private:
    CStdioFile m_File;
    BOOL m_bOpen = FALSE;
    CString m_Path;
};
