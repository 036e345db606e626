// A line log bound to a file name: each line goes through the library's trace
// file writer, with the date and the time in front when asked, and only while the
// trace switch file exists.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CLog : public CObject {
public:
    CLog(LPCTSTR fileName, bool withDate, bool withTime);

    void Log(LPCTSTR text);
    // An empty line.
    void UnderLine();
    // Deletes the file.
    void ResetLog();

    bool GetDate() const { return m_bDate; }
    void SetDate(bool date) { m_bDate = date; }
    bool GetTime() const { return m_bTime; }
    void SetTime(bool time) { m_bTime = time; }
    CString GetFileName() const { return m_strFileName; }

private:
    bool m_bTime;
    bool m_bDate;
    CString m_strFileName;
};
