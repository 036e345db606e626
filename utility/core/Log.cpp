/*
 * Forwards each line to the library's trace writer, together with the file name and the date and
 * time switches held here; a null text becomes an empty line.
 */
#include "Log.h"

#include "Utility.h"

CLog::CLog(LPCTSTR fileName, bool withDate, bool withTime)
    : m_bTime(withTime), m_bDate(withDate), m_strFileName(fileName ? fileName : _T("")) {}

void CLog::Log(LPCTSTR text) {
    // No name: the trace writer's own file.
    CUtility::DebugTrace(text ? text : _T(""),
                         m_strFileName.IsEmpty() ? nullptr : m_strFileName.GetString(), m_bDate,
                         m_bTime);
}

void CLog::UnderLine() { Log(_T("")); }

void CLog::ResetLog() { CUtility::DeleteFileW(m_strFileName); }
